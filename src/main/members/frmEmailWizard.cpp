#include "main/members/frmEmailWizard.h"

#include "main/accounts/AccountsHelp.h"
#include "main/accounts/Email.h"
#include "main/accounts/frmAccountTest.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum Page { Welcome = 0, Identity = 1, Outgoing = 2, Incoming = 3, Login = 4, Finish = 5 };

QString trapName(const char *procedure)
{
    return QStringLiteral("frmEmailWizard_") + QLatin1String(procedure);
}

QFrame *etchedLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QComboBox *editableCombo(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

// The welcome and finish pages: a picture down the left, a title and a line of text.
QWidget *endPage(const char *name, const QString &title, const QString &text, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(page);
    auto *picture = new QLabel(page);
    picture->setPixmap(page->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(picture);
    auto *column = new QVBoxLayout;
    auto *titleLabel = new QLabel(title, page);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(12);
    big.setBold(true);
    titleLabel->setFont(big);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    auto *textLabel = new QLabel(text, page);
    textLabel->setWordWrap(true);
    column->addWidget(textLabel);
    column->addStretch();
    row->addLayout(column, 1);
    return page;
}

// A task page: its bold header over an etched line, the line that explains it, then the fields.
QGridLayout *taskPage(QWidget *frame, const char *name, const QString &headerText, const QString &about)
{
    frame->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(frame);
    auto *header = new QLabel(headerText, frame);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    column->addWidget(header);
    column->addWidget(etchedLine(frame));
    auto *aboutLabel = new QLabel(about, frame);
    aboutLabel->setWordWrap(true);
    column->addWidget(aboutLabel);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);
    column->addStretch();
    return grid;
}

// Puts the label's line above the field's and answers the field's row.
int labelAbove(QGridLayout *grid, const QString &caption, QWidget *field)
{
    const int row = grid->rowCount();
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    label->setWordWrap(true);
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
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
}

void emptyCombo(QComboBox *box)
{
    box->clear();
    box->setEditText(QString());
}

}

frmEmailWizard::frmEmailWizard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmailWizard"));
    setWindowTitle(QStringLiteral("Email Account Settings Wizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    m_pages->addWidget(endPage("fraWelcome", QStringLiteral("Welcome to the Email Account Settings Wizard!"),
                               QStringLiteral("This wizard helps you to setup an email account for use with Brevant."), this));

    auto *fraIdentity = new QWidget(this);
    auto *identity = taskPage(fraIdentity, "fraTask0", QStringLiteral("Email Identity"),
                              QStringLiteral("The organization/personal name and email address will be combined to "
                                             "create the identity given in the From line of the email that you send."));
    m_txtName = new QLineEdit(QStringLiteral("Your name here"), fraIdentity);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    labelAbove(identity, QStringLiteral("&Enter the organization/personal name for this email account."), m_txtName);
    m_EmailStandard = new ::Email(fraIdentity);
    m_EmailStandard->setObjectName(QStringLiteral("EmailStandard"));
    labelAbove(identity, QStringLiteral("Enter the e&mail address."), m_EmailStandard);
    m_pages->addWidget(fraIdentity);

    auto *fraOutgoing = new QWidget(this);
    auto *outgoing = taskPage(fraOutgoing, "fraTask1", QStringLiteral("Outgoing Email Server"),
                              QStringLiteral("This can be your hosted mail server (for example smtp.example.com) or "
                                             "the name of your Exchange server (for example mail01)."));
    m_cboOutgoingServer = editableCombo("cboOutgoingServer", fraOutgoing);
    const int outRow = labelAbove(outgoing, QStringLiteral("&Enter the name of your outgoing mail server."), m_cboOutgoingServer);
    m_chkAuthenticationRequired = new QCheckBox(QStringLiteral("This server requires &authentication"), fraOutgoing);
    m_chkAuthenticationRequired->setObjectName(QStringLiteral("chkAuthenticationRequired"));
    outgoing->addWidget(m_chkAuthenticationRequired, outRow, 1, 1, 2);
    m_txtSMTPPort = new QLineEdit(QStringLiteral("25"), fraOutgoing);
    m_txtSMTPPort->setObjectName(QStringLiteral("txtSMTPPort"));
    m_txtSMTPPort->setAlignment(Qt::AlignRight);
    labelAbove(outgoing, QStringLiteral("Enter the SMTP &Port"), m_txtSMTPPort);
    m_pages->addWidget(fraOutgoing);

    auto *fraIncoming = new QWidget(this);
    auto *incoming = taskPage(fraIncoming, "fraTask2", QStringLiteral("Incoming Email Server"),
                              QStringLiteral("This can be your hosted mail server (for example pop.example.com or "
                                             "imap.example.com) or the name of your Exchange server (for example mail01)."));
    m_cboIncomingServer = editableCombo("cboIncomingServer", fraIncoming);
    // The box is the only place a port is given: nothing else would tell the user so.
    m_cboIncomingServer->setToolTip(
        QStringLiteral("The server's name, such as pop.example.com.\nA server on another port than the usual one "
                       "(110 for POP, 143 for IMAP)\nis written with its port: pop.example.com:1110"));
    const int inRow = labelAbove(incoming, QStringLiteral("&Enter the name of your incoming mail server"), m_cboIncomingServer);
    m_optIMAP0 = new QRadioButton(QStringLiteral("&POP"), fraIncoming);
    m_optIMAP0->setObjectName(QStringLiteral("optIMAP0"));
    m_optIMAP0->setChecked(true);
    m_optIMAP1 = new QRadioButton(QStringLiteral("I&MAP"), fraIncoming);
    m_optIMAP1->setObjectName(QStringLiteral("optIMAP1"));
    incoming->addWidget(m_optIMAP0, inRow, 1);
    incoming->addWidget(m_optIMAP1, inRow, 2);
    m_pages->addWidget(fraIncoming);

    auto *fraLogin = new QWidget(this);
    auto *login = taskPage(fraLogin, "fraTask3", QStringLiteral("Login Information"),
                           QStringLiteral("The login name and password are required to gain access to the email account."));
    m_cboLoginName = editableCombo("cboLoginName", fraLogin);
    labelLeft(login, QStringLiteral("&Login Name:"), m_cboLoginName);
    m_txtPassword = new QLineEdit(fraLogin);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    labelLeft(login, QStringLiteral("&Password:"), m_txtPassword);
    m_cmdTestSettings = new QPushButton(QStringLiteral("&Test Settings"), fraLogin);
    m_cmdTestSettings->setObjectName(QStringLiteral("cmdTestSettings"));
    m_cmdTestSettings->setAutoDefault(false);
    login->addWidget(m_cmdTestSettings, login->rowCount(), 1, Qt::AlignLeft);
    m_pages->addWidget(fraLogin);

    m_pages->addWidget(endPage("fraFinish", QStringLiteral("Email Settings Wizard Completed!"),
                               QStringLiteral("Click 'Finish' to save these settings."), this));

    layout->addWidget(etchedLine(this));
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cmdBack = new QPushButton(QStringLiteral("< &Back"), this);
    m_cmdBack->setObjectName(QStringLiteral("cmdBack"));
    m_cmdBack->setEnabled(false);
    m_cmdNext = new QPushButton(QStringLiteral("&Next >"), this);
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdFinish = new QPushButton(QStringLiteral("&Finish"), this);
    m_cmdFinish->setObjectName(QStringLiteral("cmdFinish"));
    m_cmdFinish->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {m_cmdBack, m_cmdNext, m_cmdFinish, cancel})
        b->setAutoDefault(false);
    m_cmdNext->setDefault(true);
    row->addWidget(m_cmdBack);
    row->addWidget(m_cmdNext);
    row->addWidget(m_cmdFinish);
    row->addWidget(cancel);
    layout->addLayout(row);
    m_pages->setCurrentIndex(Welcome);

    connect(m_cmdNext, &QPushButton::clicked, this, &frmEmailWizard::cmdNext_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmEmailWizard::cmdBack_Click);
    connect(m_cmdFinish, &QPushButton::clicked, this, &frmEmailWizard::cmdFinish_Click);
    connect(cancel, &QPushButton::clicked, this, &frmEmailWizard::cmdCancel_Click);
    connect(m_cmdTestSettings, &QPushButton::clicked, this, &frmEmailWizard::cmdTestSettings_Click);
    connect(m_EmailStandard, &::Email::Change, this, &frmEmailWizard::EmailStandard_Change);
    for (QComboBox *box : {m_cboOutgoingServer, m_cboIncomingServer, m_cboLoginName}) {
        connect(box, &QComboBox::editTextChanged, this, &frmEmailWizard::TestSettingsRule);
        connect(box, &QComboBox::activated, this, &frmEmailWizard::TestSettingsRule);
    }
    // The window sees its keys before its controls do.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

int frmEmailWizard::exec()
{
    // At the font the window shows with: its layout and its caption set its least size.
    AccountsHelp::FitLayoutAndCaption(this);
    m_bUnloaded = false;
    Form_Load();
    return QDialog::exec();
}

void frmEmailWizard::Form_Load()
{
    ErrorTrap trap(trapName("Form_Load"));
    if (!trap.run([&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); }))
        return;
    if (Email.isEmpty()) {
        // The caller's other fields are not shown: the suggestions for the address the picker
        // starts with fill the boxes.
        trap.run([&] { EmailStandard_Change(); });
        return;
    }
    trap.steps({
        [&] { m_txtName->setText(UserName); },
        // The picker takes only a valid address; its Change makes the suggestions, which the
        // caller's values then replace.
        [&] { m_EmailStandard->setEmailAddress(Email); },
        [&] { m_cboOutgoingServer->setEditText(SMTPServer); },
        [&] { m_txtSMTPPort->setText(QString::number(SMTPPort)); },
        [&] { m_cboIncomingServer->setEditText(POPServer); },
        [&] { m_chkAuthenticationRequired->setChecked(Authenticated != 0); },
        [&] { (IMAP == 1 ? m_optIMAP1 : m_optIMAP0)->setChecked(true); },
        [&] { m_cboLoginName->setEditText(LoginName); },
        [&] { m_txtPassword->setText(LoginPassword); },
    });
}

int frmEmailWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void frmEmailWizard::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

void frmEmailWizard::cmdNext_Click()
{
    ErrorTrap(trapName("cmdNext_Click")).steps({
        [&] {
            const int page = currentPage();
            m_cmdBack->setEnabled(true);
            if (page == Welcome) {
                showPage(Identity);
                m_cmdFinish->setEnabled(true);
                m_cmdNext->setEnabled(true);
            } else if (page == Login) {
                showPage(Finish);
                m_cmdNext->setDefault(false);
                m_cmdFinish->setDefault(true);
                m_cmdNext->setEnabled(false);
            } else if (page < Login) {
                showPage(IncomingOnly && page == Identity ? Incoming : page + 1);
            }
        },
        [&] { SetMyFocus(); },
    });
}

void frmEmailWizard::cmdBack_Click()
{
    ErrorTrap(trapName("cmdBack_Click")).steps({
        [&] {
            m_cmdNext->setEnabled(true);
            const int page = currentPage();
            if (page == Finish) {
                m_cmdFinish->setDefault(false);
                m_cmdNext->setDefault(true);
                showPage(Login);
            } else if (page == Identity) {
                showPage(Welcome);
                m_cmdBack->setEnabled(false);
            } else if (page > Identity) {
                showPage(IncomingOnly && page == Incoming ? Identity : page - 1);
            }
        },
        [&] { SetMyFocus(); },
    });
}

void frmEmailWizard::SetMyFocus()
{
    ErrorTrap::call(trapName("SetMyFocus"), [&] {
        QWidget *target = nullptr;
        switch (currentPage()) {
        case Identity: target = m_txtName; break;
        case Outgoing: target = m_cboOutgoingServer; break;
        case Incoming: target = m_cboIncomingServer; break;
        case Login: target = m_cboLoginName; break;
        case Welcome: target = m_cmdNext; break;
        default: target = m_cmdFinish; break;
        }
        target->setFocus(Qt::TabFocusReason);
    });
}

void frmEmailWizard::TestSettingsRule()
{
    ErrorTrap::call(trapName("TestSettingsRule"), [&] {
        const QComboBox *server = IncomingOnly ? m_cboIncomingServer : m_cboOutgoingServer;
        m_cmdTestSettings->setEnabled(!m_cboLoginName->currentText().isEmpty() && !server->currentText().isEmpty());
    });
}

void frmEmailWizard::EmailStandard_Change()
{
    ErrorTrap::call(trapName("EmailStandard_Change"), [&] { CheckIsValid(); });
}

void frmEmailWizard::CheckIsValid()
{
    if (const clsEmailAccounts::Account account = m_EmailStandard->EmailAccount()) {
        emptyCombo(m_cboLoginName);
        m_cboLoginName->setEditText(account->LoginName);
        emptyCombo(m_cboOutgoingServer);
        m_cboOutgoingServer->setEditText(account->SMTPServer);
        emptyCombo(m_cboIncomingServer);
        m_cboIncomingServer->setEditText(account->POPServer);
        m_chkAuthenticationRequired->setChecked(account->Authenticated != 0);
        if (m_txtName->text().isEmpty())
            m_txtName->setText(account->RealName);
        return;
    }
    const QString address = m_EmailStandard->EmailAddress();
    const QString domain = modExtLib::TextAfterLast(address, QStringLiteral("@"));
    emptyCombo(m_cboOutgoingServer);
    emptyCombo(m_cboIncomingServer);
    emptyCombo(m_cboLoginName);
    m_cboLoginName->addItem(modExtLib::TextBeforeLast(address, QStringLiteral("@")));
    m_cboLoginName->addItem(address);
    const clsEmailAccounts &accounts = m_EmailStandard->Accounts();
    for (qint32 i = 1; i <= accounts.Count(); ++i) {
        const clsEmailAccounts::Account a = accounts.Item(i);
        if (a->SMTPServer.isEmpty() || !a->SMTPServer.contains(domain, Qt::CaseInsensitive))
            continue;
        m_cboOutgoingServer->addItem(a->SMTPServer);
        m_cboOutgoingServer->setCurrentIndex(0);
        m_cboIncomingServer->addItem(a->POPServer);
        m_cboIncomingServer->setCurrentIndex(0);
        m_cboLoginName->setCurrentIndex(a->LoginName.contains(QLatin1Char('@')) ? 1 : 0);
        return;
    }
    m_cboOutgoingServer->addItems({QStringLiteral("mail.") + domain, QStringLiteral("smtp.") + domain});
    m_cboOutgoingServer->setCurrentIndex(0);
    m_cboIncomingServer->addItems({QStringLiteral("mail.") + domain, QStringLiteral("pop.") + domain, QStringLiteral("pop3.") + domain});
    m_cboIncomingServer->setCurrentIndex(0);
    m_cboLoginName->setCurrentIndex(0);
}

qint32 frmEmailWizard::PortFromText(const QString &text)
{
    if (!VB::IsNumeric(text))
        return 25;
    return VB::CLng(text);
}

void frmEmailWizard::cmdTestSettings_Click()
{
    ErrorTrap::call(trapName("cmdTestSettings_Click"), [&] { TestSettings(); });
}

void frmEmailWizard::TestSettings()
{
    frmAccountTest test(this);
    test.FromEmail = m_EmailStandard->EmailAddress();
    test.ToEmail = ToEmail;
    test.OrgName = m_txtName->text();
    test.SMTPServer = m_cboOutgoingServer->currentText();
    test.SMTPPort = PortFromText(m_txtSMTPPort->text());
    test.POPServer = m_cboIncomingServer->currentText();
    test.Authenticated = m_chkAuthenticationRequired->isChecked() ? 1 : 0;
    test.IMAP = m_optIMAP1->isChecked() ? 1 : 0;
    test.LoginName = m_cboLoginName->currentText();
    test.LoginPassword = m_txtPassword->text();
    test.IncomingOnly = IncomingOnly;
    test.exec();
    m_cboOutgoingServer->setEditText(test.SMTPServer);
    m_cboIncomingServer->setEditText(test.POPServer);
    m_chkAuthenticationRequired->setChecked(test.Authenticated != 0);
    m_cboLoginName->setEditText(test.LoginName);
    m_txtPassword->setText(test.LoginPassword);
}

void frmEmailWizard::cmdFinish_Click()
{
    ErrorTrap trap(trapName("cmdFinish_Click"));
    // Texts go back as the controls hold them, neither trimmed nor checked.
    trap.steps({
        [&] { OK = true; },
        [&] { UserName = m_txtName->text(); },
        [&] { Email = m_EmailStandard->EmailAddress(); },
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

void frmEmailWizard::cmdHelp_Click()
{
    ErrorTrap::call(trapName("Form_KeyUp"), [&] { AccountsHelp::Show(QLatin1String(HelpTopic)); });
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

bool frmEmailWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    if (AccountsHelp::IsCtrlAOnly(event)) {
        for (QLineEdit *box : {m_txtName, m_txtSMTPPort, m_txtPassword}) {
            if (watched == box) {
                modExtLib::SelectAllText(box, true);
                return true;
            }
        }
    }
    AccountsHelp::SelectOnEntry(watched, event, m_txtName);
    AccountsHelp::SelectOnEntry(watched, event, m_txtPassword);
    if (event->type() == QEvent::FocusIn) {
        // A server or login box selects its whole text when it takes the focus.
        for (QComboBox *box : {m_cboOutgoingServer, m_cboIncomingServer, m_cboLoginName}) {
            if (watched == box || watched == box->lineEdit()) {
                QTimer::singleShot(0, box, [box] { box->lineEdit()->selectAll(); });
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
