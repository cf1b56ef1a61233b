/*
 * Edits four texts held in public fields, working on copies in the boxes. Form_Load copies the
 * fields into the boxes and takeBoxes copies them back, with line ends converted in both
 * directions for the bodies. The flag m_bChanged decides whether closing asks about saving: typing
 * sets it, while the OK and Cancel handlers clear it before they close. The close paths meet in
 * done, which stores the window's position. The caller must set the fields before exec and read
 * them afterwards.
 */
#include "main/members/frmConfirmationText.h"

#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Window.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One hook serves all windows of this class. Being a local static, it is built on first use and so
// does not depend on the start-up order of other globals.
std::function<void(const QString &)> &helpHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The boxes hold lines the platform's way; the fields keep the CR LF the mails are sent with.
QString toBox(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Expects bare LF, which is what toPlainText returns: "a", LF, "b" becomes "a", CR LF, "b". Text
// that already held CR LF would end up with CR CR LF, so this must run only once on a text.
QString fromBox(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The bold font passes down to child widgets that set no weight of their own, which is why
// addFrame gives its labels and boxes a normal font.
QGroupBox *frame(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

}

frmConfirmationText::frmConfirmationText(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfirmationText"));
    setWindowTitle(QStringLiteral("Confirmation Text"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);

    // The last two parameters are references to the member pointers, so each call fills in two
    // members. Both calls must come before the tab order and the connections below, which use
    // those pointers.
    const auto addFrame = [&](const QString &name, const QString &caption, const QString &subjectLabel,
                              const QString &bodyLabel, const QString &subjectName, const QString &bodyName,
                              QLineEdit *&subject, QPlainTextEdit *&body) {
        QGroupBox *box = frame(name, caption, this);
        auto *inner = new QVBoxLayout(box);
        // Only the frame's caption is bold: a font without its weight set would take the frame's.
        QFont normal = font();
        normal.setBold(false);
        auto *l1 = new QLabel(subjectLabel, box);
        l1->setFont(normal);
        subject = new QLineEdit(box);
        subject->setObjectName(subjectName);
        subject->setFont(normal);
        l1->setBuddy(subject);
        auto *l2 = new QLabel(bodyLabel, box);
        l2->setFont(normal);
        body = new QPlainTextEdit(box);
        body->setObjectName(bodyName);
        body->setFont(normal);
        body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of entering a tab character, so the tab order
        // set below also works from inside a body.
        body->setTabChangesFocus(true);
        l2->setBuddy(body);
        inner->addWidget(l1);
        inner->addWidget(subject);
        inner->addWidget(l2);
        inner->addWidget(body);
        layout->addWidget(box);
    };
    addFrame(QStringLiteral("Frame1"), QStringLiteral("Subscription Confirmation Email Text"),
             QStringLiteral("&Subject line"), QStringLiteral("Subscription &message body"),
             QStringLiteral("txtSubscriptionSubscribeSubjectLine"), QStringLiteral("txtSubscriptionSubscribeConfirmation"),
             m_txtSubscribeSubject, m_txtSubscribeBody);
    addFrame(QStringLiteral("Frame2"), QStringLiteral("Removal Confirmation Email Text"), QStringLiteral("Subject &line"),
             QStringLiteral("Removal message &body"), QStringLiteral("txtSubscriptionRemoveSubjectLine"),
             QStringLiteral("txtSubscriptionRemoveConfirmation"), m_txtRemoveSubject, m_txtRemoveBody);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No default button: Enter in a subject box moves on, it never confirms the window.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    QPushButton *help = button(QStringLiteral("cmdHelp"), QStringLiteral("&Help <F1>"));
    QPushButton *cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    // Cancel stands before Help on the screen, after it in the tab order.
    buttons->removeWidget(cancel);
    // The position is looked up after Cancel has been taken out, so Cancel lands directly before
    // Help and the row reads OK, Cancel, Help.
    buttons->insertWidget(buttons->indexOf(help), cancel);
    layout->addLayout(buttons);
    // Each call only places its second widget after its first, so the pairs have to form one
    // chain, each starting where the previous one ended.
    setTabOrder(m_txtSubscribeSubject, m_txtSubscribeBody);
    setTabOrder(m_txtSubscribeBody, m_txtRemoveSubject);
    setTabOrder(m_txtRemoveSubject, m_txtRemoveBody);
    setTabOrder(m_txtRemoveBody, ok);
    setTabOrder(ok, help);
    setTabOrder(help, cancel);

    connect(ok, &QPushButton::clicked, this, &frmConfirmationText::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmConfirmationText::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmConfirmationText::cmdHelp_Click);
    connect(m_txtSubscribeSubject, &QLineEdit::textChanged, this, &frmConfirmationText::boxChanged);
    connect(m_txtRemoveSubject, &QLineEdit::textChanged, this, &frmConfirmationText::boxChanged);
    connect(m_txtSubscribeBody, &QPlainTextEdit::textChanged, this, &frmConfirmationText::boxChanged);
    connect(m_txtRemoveBody, &QPlainTextEdit::textChanged, this, &frmConfirmationText::boxChanged);
    connect(m_txtSubscribeSubject, &QLineEdit::returnPressed, m_txtSubscribeBody, [this] { m_txtSubscribeBody->setFocus(Qt::TabFocusReason); });
    connect(m_txtRemoveSubject, &QLineEdit::returnPressed, m_txtRemoveBody, [this] { m_txtRemoveBody->setFocus(Qt::TabFocusReason); });
    // The subject boxes are reached again by the loop over all children. Qt keeps a filter object
    // only once per watched object, so their events still arrive here once.
    for (QLineEdit *subject : {m_txtSubscribeSubject, m_txtRemoveSubject})
        subject->installEventFilter(this);
    // The window sees F1 before its controls do, whichever has the focus.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmConfirmationText::~frmConfirmationText() = default;

void frmConfirmationText::setHelpHook(std::function<void(const QString &)> hook)
{
    helpHook() = std::move(hook);
}

// Loads before the modal loop starts, so a window object used again shows the current fields and
// not the text left from its last showing.
int frmConfirmationText::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmConfirmationText::Form_Load()
{
    ErrorTrap::call(QStringLiteral("frmConfirmationText_Form_Load"), [&] {
        modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
        // setText and setPlainText raise textChanged, which leads to boxChanged; the flag keeps
        // these fills from counting as edits.
        m_bLoading = true;
        m_txtSubscribeSubject->setText(SubscriptionSubscribeSubjectLine);
        m_txtSubscribeBody->setPlainText(toBox(SubscriptionSubscribeConfirmation));
        m_txtRemoveSubject->setText(SubscriptionRemoveSubjectLine);
        m_txtRemoveBody->setPlainText(toBox(SubscriptionRemoveConfirmation));
        m_bLoading = false;
        m_txtSubscribeSubject->setFocus(Qt::OtherFocusReason);
        m_txtSubscribeSubject->selectAll();
    });
}

void frmConfirmationText::boxChanged()
{
    // Filling the boxes before the window shows is no change of the user's.
    if (!m_bLoading && isVisible())
        m_bChanged = true;
}

// The only place here that writes the four fields, reached from OK and from a Yes to the save
// question. Any other way out leaves the caller's texts as they were.
void frmConfirmationText::takeBoxes()
{
    SubscriptionSubscribeSubjectLine = m_txtSubscribeSubject->text();
    SubscriptionSubscribeConfirmation = fromBox(m_txtSubscribeBody->toPlainText());
    SubscriptionRemoveSubjectLine = m_txtRemoveSubject->text();
    SubscriptionRemoveConfirmation = fromBox(m_txtRemoveBody->toPlainText());
}

void frmConfirmationText::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmConfirmationText_cmdOK_Click"), [&] {
        // Cleared before close, because closeEvent would otherwise ask about changes that OK has
        // just accepted.
        m_bChanged = false;
        takeBoxes();
        // close ends in QDialog's reject, so exec returns Rejected after OK as well as after
        // Cancel. A caller learns the outcome from the fields, not from the return value.
        close();
    });
}

void frmConfirmationText::cmdCancel_Click()
{
    m_bChanged = false;
    close();
}

void frmConfirmationText::cmdHelp_Click()
{
    const QString topic = QStringLiteral("v2/incoming_email_settings.htm");
    if (helpHook())
        helpHook()(topic);
    else
        modBrevant::ShowHelp(topic);
}

// Handles F1 for the child controls and swallows the release, so it does not travel up to
// keyReleaseEvent and open help twice. Releases from auto-repeat are passed over while the key is
// held down.
bool frmConfirmationText::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: box->setProperty("Tag", QStringLiteral("m")); break;
        case QEvent::FocusIn:
            // Reached from the keyboard, the whole subject is selected for overtyping; a click
            // leaves the caret where it landed.
            QMetaObject::invokeMethod(box, [box] { modExtLib::SelectAllText(box, false); }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut: box->setProperty("Tag", QString()); break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Covers an F1 release that goes to the dialog itself, which the filter on the children does not
// see.
void frmConfirmationText::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Both answers let the window close: No drops the edits and does not return to them. No is also
// the default button, so Enter alone does not save.
void frmConfirmationText::closeEvent(QCloseEvent *event)
{
    if (m_bChanged) {
        const int answer = MessageBox::show(
            QStringLiteral("You changed the content in this window. Did you want to save your changes?"),
            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2, QStringLiteral("Save Changes?"), this);
        if (answer == MessageBox::Yes)
            takeBoxes();
        m_bChanged = false;
    }
    QDialog::closeEvent(event);
}

void frmConfirmationText::done(int result)
{
    // Reached without closeEvent only through Escape, which presses Cancel: no question.
    m_bChanged = false;
    // The position is saved while the window is still up, since QDialog::done hides it. Form_Load
    // restores it under the same key.
    ErrorTrap::call(QStringLiteral("frmConfirmationText_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
    QDialog::done(result);
}
