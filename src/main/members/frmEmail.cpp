/*
 * Asks for one email address and lets OK through only while the input yields one. The caller puts
 * a starting value into EmailAddress, calls showModal, and reads the field back when the result is
 * true; on false the field is unchanged. showModal either puts the question to a registered
 * answerer or runs the real dialog, where exec prepares the size and contents and window
 * activation then sets the OK button and the selection.
 */
#include "main/members/frmEmail.h"

#include "main/accounts/AccountsHelp.h"
#include "main/accounts/Email.h"
#include "platform/MessageBox.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmEmail::frmEmail(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("Sample Issue Email Address"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("&What's your email address?"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(prompt);
    m_Email1 = new Email(this);
    m_Email1->setObjectName(QStringLiteral("Email1"));
    prompt->setBuddy(m_Email1);
    layout->addWidget(m_Email1);
    auto *note = new QLabel(QStringLiteral("Brevant can send a sample copy of each email you create to this address. You "
                                           "can change this address later from the Mailing List Settings window."),
                            this);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cmdClose = new QPushButton(QStringLiteral("OK"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setDefault(true);
    // Starts disabled although it is the default button, so Enter cannot confirm an empty box;
    // Email1_Change switches it on.
    m_cmdClose->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    row->addWidget(m_cmdClose);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);
    connect(m_Email1, &Email::Change, this, &frmEmail::Email1_Change);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmEmail::cmdClose_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmEmail::cmdHelp_Click);
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// With an answerer registered no window opens, and the answer has to pass the address check itself
// because no OK button guards it. An invalid answer is treated like Cancel.
bool frmEmail::showModal()
{
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmEmail");
        request.title = windowTitle();
        request.text = QStringLiteral("What's your email address?");
        request.defaultText = EmailAddress;
        request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        const QVariant answer = MessageBox::askAnswerer(request);
        // OK can only give a valid address.
        if (!answer.isValid() || !modExtLib::IsValidEmail(answer.toString()))
            return false;
        EmailAddress = answer.toString();
        return true;
    }
    return exec() == QDialog::Accepted;
}

int frmEmail::exec()
{
    // At the font the window shows with: its layout and its caption set its least size.
    AccountsHelp::FitLayoutAndCaption(this);
    Form_Load();
    return QDialog::exec();
}

// A starting address that fails the check is not shown, so the box is not filled from it. The size
// is adjusted before centring, because the centred position depends on the final size.
void frmEmail::Form_Load()
{
    ErrorTrap(QStringLiteral("frmEmail_Form_Load")).steps({
        [&] {
            if (modExtLib::IsValidEmail(EmailAddress))
                m_Email1->setEmailAddress(EmailAddress);
        },
        [&] {
            adjustSize();
            modExtLib::CenterForm(this);
        },
    });
}

// The event still goes on to QDialog after Form_Activate. This happens at each activation, so
// coming back from another window selects the text again.
bool frmEmail::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void frmEmail::Form_Activate()
{
    ErrorTrap(QStringLiteral("frmEmail_Form_Activate")).steps({
        // The first address found raised no Change when the picker chose it.
        [&] { Email1_Change(); },
        [&] {
            // Start 0 and the full text length select the whole address, so typing replaces it.
            // For a 7-character address the length is 7; for an empty box it is 0 and nothing is
            // selected.
            m_Email1->setSelStart(0);
            m_Email1->setSelLength(qint32(m_Email1->Text().size()));
        },
        [&] { m_Email1->setFocus(); },
    });
}

// The button depends on EmailAddress(), not on the raw Text(): OK is off whenever the control
// reports an empty address.
void frmEmail::Email1_Change()
{
    ErrorTrap::call(QStringLiteral("frmEmail_Email1_Change"),
                    [&] { m_cmdClose->setEnabled(!m_Email1->EmailAddress().isEmpty()); });
}

void frmEmail::cmdClose_Click()
{
    ErrorTrap::call(QStringLiteral("frmEmail_cmdClose_Click"), [&] {
        // Enter reaches the default button only while it is enabled; a valid address it is.
        if (!m_cmdClose->isEnabled())
            return;
        // Stored before accept ends the modal loop, so the field is ready when exec returns
        // Accepted and showModal reports true.
        EmailAddress = m_Email1->EmailAddress();
        accept();
    });
}

void frmEmail::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmEmail_cmdHelp_Click"), [&] { AccountsHelp::Show(QLatin1String(HelpTopic)); });
}

// Installed on the child controls by the constructor. When the helper reports the event as handled
// it stops here; everything else takes its normal course.
bool frmEmail::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
