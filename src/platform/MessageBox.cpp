#include "platform/MessageBox.h"

#include "platform/StopPoint.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

MessageBox::Answerer g_answerer;
QString g_title = QStringLiteral("Brevant");

// The boxes and dialogs waiting for an answer now, the innermost last, and whether the program
// has been told to end (closeAll).
QList<QPointer<QDialog>> g_open;
bool g_closing = false;
constexpr const char *kClosedByProgram = "bvnClosedByProgram";

// The answer of a box closed by its title bar: Cancel where offered, else No, Abort or the only
// button.
int closedAnswer(int style)
{
    using namespace MessageBox;
    switch (style & 0x7) {
    case OKOnly: return OK;
    case YesNo: return No;
    case AbortRetryIgnore: return Abort;
    default: return Cancel;
    }
}

// Runs the dialog modally while it is one of those closeAll closes; true when closeAll closed it.
bool execClosable(QDialog &dialog)
{
    g_open.append(&dialog);
    dialog.exec();
    g_open.removeAll(&dialog);
    return dialog.property(kClosedByProgram).toBool();
}

struct Button {
    const char *caption;
    int answer;
    QMessageBox::ButtonRole role;
};

// The buttons of a box, left to right: DefaultButton1 is the first of them.
QList<Button> buttonsOf(int style)
{
    using namespace MessageBox;
    switch (style & 0x7) {
    case OKCancel: return {{"OK", OK, QMessageBox::AcceptRole}, {"Cancel", Cancel, QMessageBox::RejectRole}};
    case AbortRetryIgnore:
        return {{"&Abort", Abort, QMessageBox::RejectRole}, {"&Retry", Retry, QMessageBox::AcceptRole},
                {"Ig&nore", Ignore, QMessageBox::AcceptRole}};
    case YesNoCancel:
        return {{"&Yes", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole},
                {"Cancel", Cancel, QMessageBox::RejectRole}};
    case YesNo: return {{"&Yes", Yes, QMessageBox::YesRole}, {"&No", No, QMessageBox::NoRole}};
    case RetryCancel: return {{"&Retry", Retry, QMessageBox::AcceptRole}, {"Cancel", Cancel, QMessageBox::RejectRole}};
    default: return {{"OK", OK, QMessageBox::AcceptRole}};
    }
}

// The place of the default button among a box's buttons; a default beyond the last button
// falls back to the first, as it does in the system's own boxes.
int defaultIndex(int style, int buttonCount)
{
    using namespace MessageBox;
    const int index = (style & 0x300) == DefaultButton3 ? 2 : (style & 0x300) == DefaultButton2 ? 1 : 0;
    return index < buttonCount ? index : 0;
}

// The width the window manager's title bar needs to show the caption whole: the caption in the
// bold face title bars commonly use, its window icon and three buttons, each about a line high
// and a little wider, and the frame's margins.
int titleBarWidth(const QString &title, const QWidget &window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 4 * (metrics.height() + 8) + 2 * metrics.height();
}

// A box whose text is taller than its screen has room for would stand past the screen's edge, its
// buttons out of reach (a list of many mailings): its text is then shown in a frame as high as the
// screen leaves room for, which scrolls, and the buttons stay on the screen.
void fitTextToScreen(QMessageBox &box, QWidget *parent, int minimumWidth)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int at = grid && label ? grid->indexOf(label) : -1;
    if (at < 0)
        return;
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The width the box takes for a text that wraps (half the screen, at most 500 pixels, or what
    // its caption needs), less its margins and its icon.
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    const QLabel *icon = nullptr;
    for (const QLabel *l : box.findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (l != label && !l->pixmap().isNull())
            icon = l;
    const int iconWidth = icon ? icon->sizeHint().width() + qMax(grid->horizontalSpacing(), 0) : 0;
    const int textWidth = qMax(qMin(room.width() / 2, 500), minimumWidth) - left - right - iconWidth;
    label->setWordWrap(true);
    const int textHeight = label->heightForWidth(textWidth);
    // Beside the text: the margins, the buttons' row, and the window manager's title bar and frame.
    int buttons = 0;
    for (const QPushButton *b : box.findChildren<QPushButton *>())
        buttons = qMax(buttons, b->sizeHint().height());
    const int around = top + bottom + 2 * qMax(grid->verticalSpacing(), 0) + buttons + 2 * box.fontMetrics().height() + 16;
    if (textHeight <= room.height() - around)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("bvnMessageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    scroll->setFixedSize(textWidth + scroll->verticalScrollBar()->sizeHint().width(), room.height() - around);
    grid->addWidget(scroll, row, column, rows, columns);
}

}

namespace MessageBox {

void setAnswerer(Answerer answerer) { g_answerer = std::move(answerer); }
bool hasAnswerer() { return bool(g_answerer); }
QVariant askAnswerer(const Request &request) { return g_answerer ? g_answerer(request) : QVariant(); }
QString defaultTitle() { return g_title; }
void setDefaultTitle(const QString &title) { g_title = title; }

int show(const QString &text, int style, const QString &title, QWidget *parent)
{
    Request r;
    r.kind = Request::Message;
    r.text = text;
    r.title = title.isEmpty() ? g_title : title;
    r.style = style;
    if (g_answerer)
        return g_answerer(r).toInt();
    if (g_closing)
        return closedAnswer(style);

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(r.title);
    // Texts may carry what a server or a file said: they are shown as they stand, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const QList<Button> buttons = buttonsOf(style);
    QList<QPushButton *> made;
    for (const Button &b : buttons)
        made << box.addButton(QString::fromLatin1(b.caption), b.role);
    box.setDefaultButton(made[defaultIndex(style, int(buttons.size()))]);
    // A box of few words is narrower than its caption, which the title bar then cuts short: the
    // box is made as wide as its caption needs (a QMessageBox keeps no minimum width of its own,
    // so the room is a spacer across its grid).
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(r.title, box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    fitTextToScreen(box, box.parentWidget(), titleBarWidth(r.title, box));
    // The moment a box waits for its answer, for the tests of what ends a program meanwhile.
    QTimer::singleShot(0, &box, [] { StopPoint::reach("message-box-shown"); });
    if (execClosable(box))
        return closedAnswer(style);
    const int idx = made.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    if (idx < 0) // closed by the title bar
        return closedAnswer(style);
    return buttons[idx].answer;
}

int defaultAnswer(int style)
{
    const QList<Button> buttons = buttonsOf(style);
    return buttons[defaultIndex(style, int(buttons.size()))].answer;
}

void logBoxesTo(const QString &file, const QList<int> &answers)
{
    setAnswerer([file, answers, given = qsizetype(0)](const Request &r) mutable -> QVariant {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((r.title + QLatin1Char('\t') + QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                     + QLatin1Char('\n'))
                        .toUtf8());
        if (r.kind != Request::Message)
            return QVariant();
        if (given < answers.size())
            return answers.at(given++);
        return defaultAnswer(r.style);
    });
}

void closeAll()
{
    g_closing = true;
    // Innermost first: an outer box's wait ends once the inner one's has.
    const QList<QPointer<QDialog>> open = g_open;
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (!open[i])
            continue;
        open[i]->setProperty(kClosedByProgram, true);
        open[i]->reject();
    }
}

void execOrAnswer(QDialog *dialog)
{
    if (!hasAnswerer()) {
        if (!g_closing)
            execClosable(*dialog);
        return;
    }
    dialog->setModal(true);
    dialog->show();
    Request request;
    request.kind = Request::Custom;
    request.formName = dialog->objectName();
    request.title = dialog->windowTitle();
    request.extra = QVariant::fromValue<QObject *>(dialog);
    askAnswerer(request);
    if (dialog->isVisible())
        dialog->reject();
}

QString input(const QString &prompt, const QString &title, const QString &defaultText, bool *ok, QWidget *parent)
{
    Request r;
    r.kind = Request::Input;
    r.text = prompt;
    r.title = title.isEmpty() ? g_title : title;
    r.defaultText = defaultText;
    if (g_answerer) {
        const QVariant a = g_answerer(r);
        if (ok)
            *ok = a.isValid();
        return a.isValid() ? a.toString() : QString();
    }
    if (g_closing) {
        if (ok)
            *ok = false;
        return QString();
    }
    QInputDialog box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(r.title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // The prompt may name what a server sent (a folder's name): text as it stands.
    // As wide as its caption needs: its prompt sets the box's width.
    const int room = titleBarWidth(r.title, box) - 2 * box.fontMetrics().height();
    for (QLabel *label : box.findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(room);
    }
    const bool accepted = !execClosable(box) && box.result() == QDialog::Accepted;
    const QString text = box.textValue();
    if (ok)
        *ok = accepted;
    return accepted ? text : QString();
}

}
