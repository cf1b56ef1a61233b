#include "main/members/frmEmailWizard.h"

#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString trapName(const char *procedure)
{
    return QStringLiteral("frmEmailWizard_") + QLatin1String(procedure);
}

QLabel *header(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QComboBox *editableCombo(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A page of the account: its bold header and the line that explains it, then the fields.
QGridLayout *taskPage(QWidget *frame, const char *name, const QString &headerText, const QString &about)
{
    frame->setObjectName(QLatin1String(name));
    // The wrapped line stands in a column of its own: a grid gives a text spanning its columns
    // no more height than one line.
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header(headerText, frame));
    auto *aboutLabel = new QLabel(about, frame);
    aboutLabel->setWordWrap(true);
    column->addWidget(aboutLabel);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 1); // the boxes take the room the options beside them leave
    column->addLayout(grid);
    return grid;
}

// Puts the label's line above the field's and answers the field's row.
int labelAbove(QGridLayout *grid, const QString &caption, QWidget *field)
{
    const int row = grid->rowCount();
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, 0, 1, 3);
    grid->addWidget(field, row + 1, 0);
    return row + 1;
}

void labelLeft(QGridLayout *grid, const QString &caption, QWidget *field)
{
    const int row = grid->rowCount();
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, 2);
    // Beside its label the box takes the room.
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
}

}

frmEmailWizard::frmEmailWizard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmailWizard"));
    setWindowTitle(QStringLiteral("Email Account Settings Wizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The four parts of the account stand two by two, so the window fits a small screen: who
    // sends and through which server on the left, what comes in and the login on the right.
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QGridLayout;
    pages->setHorizontalSpacing(18);
    layout->addLayout(pages);

    // Identity
    auto *fraIdentity = new QWidget(this);
    auto *identity = taskPage(fraIdentity, "fraTask0", QStringLiteral("Email Identity"),
                              QStringLiteral("The organization/personal name and email address will be combined to "
                                             "create the identity given in the From line of the email that you send."));
    m_txtName = new QLineEdit(QStringLiteral("Your name here"), fraIdentity);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    labelAbove(identity, QStringLiteral("&Enter the organization/personal name for this email account."), m_txtName);
    m_EmailStandard = editableCombo("EmailStandard", fraIdentity);
    labelAbove(identity, QStringLiteral("Enter the e&mail address."), m_EmailStandard);
    pages->addWidget(fraIdentity, 0, 0, Qt::AlignTop);

    // Outgoing server: hidden as a whole when only the incoming mailbox is asked for.
    m_fraOutgoing = new QWidget(this);
    auto *outgoing = taskPage(m_fraOutgoing, "fraTask1", QStringLiteral("Outgoing Email Server"),
                              QStringLiteral("This can be your hosted mail server (for example smtp.example.com) or "
                                             "the name of your Exchange server (for example mail01)."));
    m_cboOutgoingServer = editableCombo("cboOutgoingServer", m_fraOutgoing);
    const int outRow = labelAbove(outgoing, QStringLiteral("&Enter the name of your outgoing mail server."), m_cboOutgoingServer);
    m_chkAuthenticationRequired = new QCheckBox(QStringLiteral("This server requires &authentication"), m_fraOutgoing);
    m_chkAuthenticationRequired->setObjectName(QStringLiteral("chkAuthenticationRequired"));
    outgoing->addWidget(m_chkAuthenticationRequired, outRow, 1);
    m_txtSMTPPort = new QLineEdit(QStringLiteral("25"), m_fraOutgoing);
    m_txtSMTPPort->setObjectName(QStringLiteral("txtSMTPPort"));
    m_txtSMTPPort->setAlignment(Qt::AlignRight);
    labelAbove(outgoing, QStringLiteral("Enter the SMTP &Port"), m_txtSMTPPort);
    pages->addWidget(m_fraOutgoing, 1, 0, Qt::AlignTop);

    // Incoming server
    auto *fraIncoming = new QWidget(this);
    auto *incoming = taskPage(fraIncoming, "fraTask2", QStringLiteral("Incoming Email Server"),
                              QStringLiteral("This can be your hosted mail server (for example pop.example.com or "
                                             "imap.example.com) or the name of your Exchange server (for example mail01)."));
    m_cboIncomingServer = editableCombo("cboIncomingServer", fraIncoming);
    const int inRow = labelAbove(incoming, QStringLiteral("&Enter the name of your incoming mail server"), m_cboIncomingServer);
    m_optIMAP0 = new QRadioButton(QStringLiteral("&POP"), fraIncoming);
    m_optIMAP0->setObjectName(QStringLiteral("optIMAP0"));
    m_optIMAP0->setChecked(true);
    m_optIMAP1 = new QRadioButton(QStringLiteral("I&MAP"), fraIncoming);
    m_optIMAP1->setObjectName(QStringLiteral("optIMAP1"));
    incoming->addWidget(m_optIMAP0, inRow, 1);
    incoming->addWidget(m_optIMAP1, inRow, 2);
    pages->addWidget(fraIncoming, 0, 1, Qt::AlignTop);

    // Login
    auto *fraLogin = new QWidget(this);
    auto *login = taskPage(fraLogin, "fraTask3", QStringLiteral("Login Information"),
                           QStringLiteral("The login name and password are required to gain access to the email account."));
    m_cboLoginName = editableCombo("cboLoginName", fraLogin);
    labelLeft(login, QStringLiteral("&Login Name:"), m_cboLoginName);
    m_txtPassword = new QLineEdit(fraLogin);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    labelLeft(login, QStringLiteral("&Password:"), m_txtPassword);
    pages->addWidget(fraLogin, 1, 1, Qt::AlignTop);

    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cmdFinish = new QPushButton(QStringLiteral("&Finish"), this);
    m_cmdFinish->setObjectName(QStringLiteral("cmdFinish"));
    m_cmdFinish->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    row->addWidget(m_cmdFinish);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(m_cmdFinish, &QPushButton::clicked, this, &frmEmailWizard::cmdFinish_Click);
    connect(cancel, &QPushButton::clicked, this, &frmEmailWizard::cmdCancel_Click);
}

int frmEmailWizard::exec()
{
    m_bUnloaded = false;
    Form_Load();
    return QDialog::exec();
}

void frmEmailWizard::Form_Load()
{
    ErrorTrap trap(trapName("Form_Load"));
    // The outgoing controls still take the caller's values when hidden, so Finish hands them back.
    // Hidden before the window is placed, so that it is placed at the size it shows with.
    m_fraOutgoing->setVisible(!IncomingOnly);
    if (!trap.run([&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); }))
        return;
    // Without an address the caller's other fields are not shown: the controls keep their
    // start values.
    if (Email.isEmpty())
        return;
    trap.steps({
        [&] { m_txtName->setText(UserName); },
        [&] {
            // The address control takes only a valid address.
            if (modExtLib::IsValidEmail(Email))
                m_EmailStandard->setEditText(Email);
        },
        [&] { m_cboOutgoingServer->setEditText(SMTPServer); },
        [&] { m_txtSMTPPort->setText(QString::number(SMTPPort)); },
        [&] { m_cboIncomingServer->setEditText(POPServer); },
        [&] { m_chkAuthenticationRequired->setChecked(Authenticated != 0); },
        [&] { (IMAP == 1 ? m_optIMAP1 : m_optIMAP0)->setChecked(true); },
        [&] { m_cboLoginName->setEditText(LoginName); },
        [&] { m_txtPassword->setText(LoginPassword); },
    });
}

QString frmEmailWizard::addressOf() const
{
    const QString text = m_EmailStandard->currentText();
    return modExtLib::IsValidEmail(text) ? text : QString();
}

qint32 frmEmailWizard::PortFromText(const QString &text)
{
    if (!VB::IsNumeric(text))
        return 25;
    return VB::CLng(text);
}

void frmEmailWizard::cmdFinish_Click()
{
    ErrorTrap trap(trapName("cmdFinish_Click"));
    // Texts go back as the controls hold them, neither trimmed nor checked.
    trap.steps({
        [&] { OK = true; },
        [&] { UserName = m_txtName->text(); },
        [&] { Email = addressOf(); },
        [&] { SMTPServer = m_cboOutgoingServer->currentText(); },
        [&] { POPServer = m_cboIncomingServer->currentText(); },
        [&] { Authenticated = m_chkAuthenticationRequired->isChecked() ? 1 : 0; },
        [&] { IMAP = m_optIMAP1->isChecked() ? 1 : 0; },
        [&] { SMTPPort = PortFromText(m_txtSMTPPort->text()); },
        [&] { LoginName = m_cboLoginName->currentText(); },
        [&] { LoginPassword = m_txtPassword->text(); },
        [&] { done(QDialog::Accepted); },
    });
}

void frmEmailWizard::cmdCancel_Click()
{
    ErrorTrap::call(trapName("cmdCancel_Click"), [&] { done(QDialog::Rejected); });
}

void frmEmailWizard::done(int result)
{
    // Esc and the close box end here too; every way out saves the window's place once.
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmEmailWizard::Form_Unload()
{
    ErrorTrap::call(trapName("Form_Unload"), [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
}
