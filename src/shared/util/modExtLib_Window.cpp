#include "shared/util/modExtLib_Window.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/util/modExtLib_Fonts.h"

#include <QKeyEvent>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cerrno>

#include <signal.h>

namespace {

QList<modExtLib::WindowListEntry> g_windows{modExtLib::WindowListEntry{}};

// How long a started program is waited for beyond the first second, and how often it is looked for.
constexpr qint64 kStartWaitMs = 10000;
constexpr int kStartPollMs = 100;

QScreen *screenOf(const QWidget *form)
{
    if (form)
        if (QScreen *s = form->screen())
            return s;
    return QGuiApplication::primaryScreen();
}

// Whether a window placed at this rectangle (pixels) could be reached: its top-left corner
// lies on one of the screens.
bool onSomeScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *s : screens)
        if (s->geometry().contains(rect.topLeft()))
            return true;
    return false;
}

// The frame the window manager draws around a window: the window's own once it has been
// shown, else that of another shown window of the program (the same manager draws both),
// else none yet.
QMargins frameMargins(const QWidget *form)
{
    const auto marginsOf = [](const QWidget *w) {
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    if (form->isVisible())
        return marginsOf(form);
    QList<const QWidget *> others;
    if (const QWidget *owner = form->parentWidget())
        others << owner->window();
    for (const QWidget *w : QApplication::topLevelWidgets())
        others << w;
    for (const QWidget *w : std::as_const(others)) {
        if (w == form || !w->isVisible() || w->isMinimized() || w->isMaximized() || w->isFullScreen()
            || (w->windowFlags() & Qt::FramelessWindowHint) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        const QMargins m = marginsOf(w);
        if (!m.isNull())
            return m;
    }
    return QMargins();
}

// The size a form's layout asks for, its wrapped texts at their height for that width, and
// not capped at a part of the screen as the window system's first sizing would.
QSize ownSize(QWidget *form)
{
    form->ensurePolished();
    QLayout *layout = form->layout();
    if (layout)
        layout->activate();
    QSize size = form->sizeHint();
    if (layout && layout->hasHeightForWidth())
        size.setHeight(qMax(size.height(), layout->totalHeightForWidth(size.width())));
    return size.expandedTo(form->minimumSize()).boundedTo(form->maximumSize());
}

// A form that has not been shown yet takes its size only when it shows; its place is worked
// out with that size, so it takes it now.
void takeOwnSize(QWidget *form)
{
    if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized))
        form->resize(ownSize(form));
}

// Fits a window into the work area: a window larger than it is made as large as the work area
// (a dialog's content then scrolls; a main window shrinks as far as its layout lets it), and
// its frame is kept on the work area. Answers the window's place (inner rectangle) there.
QRect fitted(QWidget *form, const QRect &wanted, const QRect &area, const QMargins &frame)
{
    const QSize room = area.size().shrunkBy(frame);
    QSize size = wanted.size();
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.boundedTo(room);
        if (qobject_cast<QDialog *>(form) && form->layout()
            && !form->findChild<QScrollArea *>(QStringLiteral("scrFitted"), Qt::FindDirectChildrenOnly)) {
            // The layout and every control in it move into a scrolling page of the window.
            auto *page = new QWidget;
            page->setLayout(form->layout());
            auto *scroll = new QScrollArea(form);
            scroll->setObjectName(QStringLiteral("scrFitted"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(page);
            auto *outer = new QVBoxLayout(form);
            outer->setContentsMargins(0, 0, 0, 0);
            outer->addWidget(scroll);
            scroll->show();
        }
        if (qobject_cast<QDialog *>(form))
            form->setMinimumSize(form->minimumSize().boundedTo(size));
        form->setMaximumSize(form->maximumSize().expandedTo(size));
        size = size.expandedTo(form->minimumSize());
    }
    QRect outer(wanted.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size);
}

// Puts the form's inner rectangle at the place. The window system is told the inner
// rectangle, which every window manager honours alike; a frame position would be taken as
// the inner one by some of them before the window is first shown.
void placeForm(QWidget *form, const QRect &place)
{
    const QScreen *screen = QGuiApplication::screenAt(place.topLeft());
    if (!screen)
        screen = screenOf(form);
    const QMargins frame = frameMargins(form);
    form->setGeometry(screen ? fitted(form, place, screen->availableGeometry(), frame) : place);
}

// Sees every dialog of the program as it shows, before the window system maps it.
class DialogFrames : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
                frame(dialog);
        return false;
    }

private:
    static void frame(QDialog *dialog)
    {
        if (!dialog->objectName().startsWith(QLatin1String("frm")))
            return;
        const Qt::WindowFlags had = dialog->windowFlags();
        if (had & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            return;
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowCloseButtonHint | (had & Qt::WindowContextHelpButtonHint);
        // A caption chosen without a close button (the about box) stays so.
        if ((had & Qt::CustomizeWindowHint) && !(had & Qt::WindowCloseButtonHint))
            flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        if (flags != had) {
            // The window exists already: the window system is told the new frame directly, as
            // setting the flags on the dialog would hide it again.
            dialog->overrideWindowFlags(flags);
            if (QWindow *window = dialog->windowHandle())
                window->setFlags(flags);
        }
        if (dialog->minimumSize() != dialog->maximumSize())
            dialog->setFixedSize(dialog->size());
    }
};

void restoreNormalPointer()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// The text and the start of the selection (or the caret) of a text or combo box.
void textAndSelStart(QWidget *control, QString &text, int &selStart)
{
    text.clear();
    selStart = 0;
    QLineEdit *edit = qobject_cast<QLineEdit *>(control);
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (!combo->lineEdit()) {
            text = combo->currentText();
            return;
        }
        edit = combo->lineEdit();
    }
    if (edit) {
        text = edit->text();
        selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        return;
    }
    if (control) {
        text = control->property("text").toString();
        selStart = control->property("cursorPosition").toInt();
    }
}

class KeyFilterObject : public QObject
{
public:
    KeyFilterObject(QWidget *control, qint32 mode) : QObject(control), m_control(control), m_mode(mode) {}
    void setMode(qint32 mode) { m_mode = mode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        if (text.size() != 1 || text[0].unicode() < 32)
            return false;
        return modExtLib::FilterKey(m_control, text[0].unicode(), m_mode) == 0;
    }

private:
    QWidget *m_control;
    qint32 m_mode;
};

}

namespace modExtLib {

void RestoreFormPosition(QWidget *form, const QString &key, qint32 keepSize)
{
    using Registry::Root;
    const QString sub = key + '\\' + form->objectName();
    const QVariant maximizedValue = Registry::read(Root::CurrentUser, sub, QStringLiteral("Maximized"));
    if (!maximizedValue.isValid() || !VB::IsNumeric(maximizedValue)) {
        CenterForm(form);
        return;
    }
    const qint32 maximized = VB::CLng(maximizedValue);
    const qint32 top = VB::CLng(Registry::read(Root::CurrentUser, sub, QStringLiteral("Top")));
    const qint32 left = VB::CLng(Registry::read(Root::CurrentUser, sub, QStringLiteral("Left")));
    qint32 width = 0;
    qint32 height = 0;
    if (keepSize)
        takeOwnSize(form);
    if (keepSize) {
        width = Twips::fromPixelsX(form->width());
        height = Twips::fromPixelsY(form->height());
    } else {
        width = VB::CLng(Registry::read(Root::CurrentUser, sub, QStringLiteral("Width")));
        height = VB::CLng(Registry::read(Root::CurrentUser, sub, QStringLiteral("Height")));
    }

    if (!keepSize && maximized != 0) {
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    // Zero or less means a place at the screen's edge, a window saved while minimised or one
    // on a screen left of or above the primary one; a place off every screen is as good as none.
    if (left > 0 && top > 0 && width > 0 && height > 0) {
        const QRect place(Twips::toPixelsX(left), Twips::toPixelsY(top), Twips::toPixelsX(width),
                          Twips::toPixelsY(height));
        if (onSomeScreen(place)) {
            placeForm(form, keepSize ? QRect(place.topLeft(), form->size()) : place);
            return;
        }
    }
    CenterForm(form);
}

void SaveFormPosition(QWidget *form, const QString &key)
{
    using Registry::Root;
    const QString sub = key + '\\' + form->objectName();
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Maximized"), form->isMaximized() ? VB::True : VB::False,
                    Registry::DWord);
    // The inner rectangle, as it is put back: the frame around it is the window manager's.
    const QRect place = form->geometry();
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Left"), Twips::fromPixelsX(place.x()), Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Top"), Twips::fromPixelsY(place.y()), Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Width"), Twips::fromPixelsX(form->width()),
                    Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Height"), Twips::fromPixelsY(form->height()),
                    Registry::DWord);
    restoreNormalPointer();
}

void InstallDialogFrames()
{
    static QPointer<DialogFrames> installed;
    if (installed || !qApp)
        return;
    installed = new DialogFrames(qApp);
    qApp->installEventFilter(installed);
}

void CenterForm(QWidget *form)
{
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = screenOf(form);
    if (!screen)
        return;
    takeOwnSize(form);
    // The whole window with its frame goes to the middle.
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins(form);
    const QSize outer = form->size().grownBy(frame);
    const QPoint corner(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    placeForm(form, QRect(corner + QPoint(frame.left(), frame.top()), form->size()));
}

qint32 GetWorkArea(Rect &rect)
{
    rect = Rect();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        rect.Left = Twips::fromPixelsX(area.x());
        rect.Top = Twips::fromPixelsY(area.y());
        rect.Right = Twips::fromPixelsX(area.x() + area.width());
        rect.Bottom = Twips::fromPixelsY(area.y() + area.height());
    }
    return GetCaptionHeight();
}

qint32 GetCaptionHeight()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    return Twips::fromPixelsY(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

int CaptionWidth(const QString &caption)
{
    // A window manager's title bar: the window icon at the left, three buttons at the right.
    constexpr int TitleBarRoom = 140;
    QFont font = QApplication::font();
    font.setBold(true);
    return caption.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(caption) + TitleBarRoom;
}

void FitCaption(QWidget *form)
{
    form->setMinimumWidth(qMax(form->minimumWidth(), CaptionWidth(form->windowTitle())));
}

void GetCaptionFont(QString &faceName, qint32 &size, bool &bold, bool &italic, bool &underline)
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    faceName = font.family();
    // Points from the font's height in whole pixels, as the window system keeps it.
    const double pixelsPerPoint = 20.0 / Twips::perPixelY();
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * pixelsPerPoint);
    size = qint32(VB::RoundHalfEven(pixels * Twips::perPixelY() / 20.0));
    bold = font.weight() > QFont::Normal;
    italic = font.italic();
    underline = font.underline();
}

qint32 GetVisibleRowCount(QAbstractItemView *view)
{
    if (!view)
        return 0;
    int rowHeight = 0;
    if (view->model() && view->model()->rowCount(view->rootIndex()) > 0)
        rowHeight = view->visualRect(view->model()->index(0, 0, view->rootIndex())).height();
    if (rowHeight <= 0)
        rowHeight = view->fontMetrics().height();
    return rowHeight > 0 ? view->viewport()->height() / rowHeight : 0;
}

bool PointInRect(const Rect &rect, qint32 x, qint32 y)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

void SelectAllText(QWidget *control, bool force)
{
    if (!control)
        return;
    if (!control->property("Tag").toString().isEmpty() && !force)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        text->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        spin->selectAll();
}

qint32 FilterKey(QWidget *control, qint32 keyCode, qint32 mode)
{
    if (keyCode == 8)
        return keyCode;
    const bool digit = keyCode >= '0' && keyCode <= '9';
    const bool lower = keyCode >= 'a' && keyCode <= 'z';
    const bool upper = keyCode >= 'A' && keyCode <= 'Z';
    auto leadingMinusAllowed = [control] {
        QString text;
        int selStart = 0;
        textAndSelStart(control, text, selStart);
        return !text.contains('-') && selStart == 0;
    };
    bool ok = false;
    switch (mode) {
    case FilterLowerName: ok = digit || keyCode == '-' || keyCode == '_' || lower; break;
    case FilterName: ok = digit || keyCode == '-' || keyCode == '_' || lower || upper; break;
    case FilterWhole: ok = digit || (keyCode == '-' && leadingMinusAllowed()); break;
    case FilterDecimal:
        if (digit) {
            ok = true;
        } else if (keyCode == '.') {
            QString text;
            int selStart = 0;
            textAndSelStart(control, text, selStart);
            ok = !text.contains('.');
        } else if (keyCode == '-') {
            ok = leadingMinusAllowed();
        }
        break;
    case FilterHex:
        ok = digit || (keyCode >= 'A' && keyCode <= 'F') || (keyCode >= 'a' && keyCode <= 'f');
        break;
    default: break;
    }
    return ok ? keyCode : 0;
}

void InstallKeyFilter(QWidget *control, qint32 mode)
{
    if (!control)
        return;
    for (QObject *child : control->children()) {
        if (auto *existing = dynamic_cast<KeyFilterObject *>(child)) {
            existing->setMode(mode);
            return;
        }
    }
    control->installEventFilter(new KeyFilterObject(control, mode));
}

void LoadFontNames(QComboBox *combo)
{
    if (!combo)
        return;
    combo->clear();
    // The names go into templates that every reader gets: a foundry tag there names no font.
    combo->addItems(PlainFontFamilies(QFontDatabase::families()));
}

void SelectFontName(QComboBox *combo, const QString &name)
{
    if (!combo || name.isEmpty())
        return;
    int at = combo->findText(name, Qt::MatchFixedString);
    if (at < 0) {
        at = 0;
        while (at < combo->count() && combo->itemText(at).compare(name, Qt::CaseInsensitive) < 0)
            ++at;
        combo->insertItem(at, name);
    }
    combo->setCurrentIndex(at);
}

QPixmap CaptureClientArea(QWidget *window, qint32 left, qint32 top, qint32 width, qint32 height)
{
    return CaptureWindowArea(window, true, left, top, width, height);
}

QPixmap CaptureWindowArea(QWidget *window, bool client, qint32 left, qint32 top, qint32 width, qint32 height)
{
    if (!window || width <= 0 || height <= 0)
        return QPixmap();
    QRect area(left, top, width, height);
    if (!client && window->isWindow())
        area.translate(window->frameGeometry().topLeft() - window->geometry().topLeft());
    if (client)
        return window->grab(area);
    // Only the client part can be copied; the rest of the rectangle stays blank.
    QPixmap out(width, height);
    out.fill(Qt::black);
    const QRect inside = area.intersected(window->rect());
    if (!inside.isEmpty()) {
        QPainter painter(&out);
        painter.drawPixmap(inside.topLeft() - area.topLeft(), window->grab(inside));
    }
    return out;
}

void ListWindows()
{
    g_windows.clear();
    const QList<Ipc::WindowInfo> windows = Ipc::listWindows();
    for (const Ipc::WindowInfo &w : windows)
        if (!w.caption.isEmpty())
            g_windows.append({w.caption, w.handle});
    if (g_windows.isEmpty())
        g_windows.append(WindowListEntry{});
}

const QList<WindowListEntry> &WindowList()
{
    return g_windows;
}

namespace {

qint32 firstMatch(const QString &text, qint32 exclude)
{
    for (const WindowListEntry &w : std::as_const(g_windows))
        if (w.hWnd != 0 && w.hWnd != exclude && w.Caption.contains(text, Qt::CaseInsensitive))
            return w.hWnd;
    return -1;
}

}

qint32 FindWindowByCaption(const QString &text)
{
    ListWindows();
    return firstMatch(text, 0);
}

bool ActivateWindowByCaption(qint32 ownHandle, const QString &text)
{
    ListWindows();
    const qint32 handle = firstMatch(text, ownHandle);
    if (handle == -1)
        return false;
    Ipc::postMessage(handle, Ipc::BringForwardMessage);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    return true;
}

qint32 RunOrActivate(qint32 ownHandle, const QString &text, const QString &program, const QStringList &arguments)
{
    qint64 started = 0;
    if (!ActivateWindowByCaption(ownHandle, text)) {
        if (!Ipc::startProgram(program, arguments, &started))
            throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found"),
                           QStringLiteral("modExtLib_RunOrActivate"));
    }
    QCoreApplication::processEvents();
    WaitMilliseconds(1000);
    qint32 found = FindWindowByCaption(text);
    // A program started while its libraries are not yet in memory takes longer than the second
    // to open its window: it is waited for while it runs, so that the request made of it is not
    // lost and the program left idle.
    const qint64 waitedSince = Clock::msecsSinceStart();
    while (found == -1 && started > 0 && Clock::msecsSinceStart() - waitedSince < kStartWaitMs
           && (::kill(pid_t(started), 0) == 0 || errno == EPERM)) {
        WaitMilliseconds(kStartPollMs);
        found = FindWindowByCaption(text);
    }
    return found;
}

void WaitMilliseconds(qint32 ms)
{
    Clock::waitMs(ms);
}

Hourglass::Hourglass()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

OkCancelButtons AddOkCancel(QWidget *dialog)
{
    auto *box = new QDialogButtonBox(dialog);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    return {box, ok, cancel};
}

void MoveOnAsTab(QObject *context)
{
    QTimer::singleShot(0, context, [] {
        if (QWidget *focused = QApplication::focusWidget())
            QApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    });
}

void KeyHookFollowsActivation(QWidget *window, bool &hookOn)
{
    if (window->isActiveWindow() && !hookOn) {
        qApp->installEventFilter(window);
        hookOn = true;
    } else if (!window->isActiveWindow() && hookOn) {
        qApp->removeEventFilter(window);
        hookOn = false;
    }
}

bool HelpOnF1Release(QEvent *event, const std::function<void()> &help)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1)
        return false;
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
        help();
    return true;
}

}
