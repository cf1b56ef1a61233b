#include "shared/util/modExtLib_Window.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QWidget>

namespace {

QList<modExtLib::WindowListEntry> g_windows{modExtLib::WindowListEntry{}};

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
            form->move(place.topLeft());
            form->resize(place.size());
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
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Left"), Twips::fromPixelsX(form->x()), Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Top"), Twips::fromPixelsY(form->y()), Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Width"), Twips::fromPixelsX(form->width()),
                    Registry::DWord);
    Registry::write(Root::CurrentUser, sub, QStringLiteral("Height"), Twips::fromPixelsY(form->height()),
                    Registry::DWord);
    restoreNormalPointer();
}

void CenterForm(QWidget *form)
{
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = screenOf(form);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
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
    combo->addItems(QFontDatabase::families());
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
    if (!ActivateWindowByCaption(ownHandle, text)) {
        if (!Ipc::startProgram(program, arguments))
            throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found"),
                           QStringLiteral("modExtLib_RunOrActivate"));
    }
    QCoreApplication::processEvents();
    WaitMilliseconds(1000);
    return FindWindowByCaption(text);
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

}
