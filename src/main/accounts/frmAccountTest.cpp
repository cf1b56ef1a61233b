#include "main/accounts/frmAccountTest.h"

#include "main/accounts/AccountsHelp.h"
#include "main/accounts/frmViewLog.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/net/ImapClient.h"
#include "platform/net/NetError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kSuccess = QStringLiteral("Success!");
const QString kCrLf = QStringLiteral("\r\n");
const QString kBadLogin = QStringLiteral("Incorrect password or account name.");
const QString kNotApplicable = QStringLiteral("n/a");
const QString kNotFound = QStringLiteral("Outgoing mail server cannot be found.");


// The list's rows are as tall as their texts wrapped in their columns (the tree view itself
// sizes a row by one line of text).
class WrappedRows : public QStyledItemDelegate
{
public:
    explicit WrappedRows(QTreeWidget *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        const int width = m_list->header()->sectionSize(index.column()) - 2 * margin;
        if (width > 0) {
            const QRect text = option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                                               index.data().toString());
            size.setHeight(qMax(size.height(), text.height() + size.height() - option.fontMetrics.height()));
        }
        return size;
    }

private:
    QTreeWidget *m_list;
};

bool startsWithCi(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}

frmAccountTest::frmAccountTest(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccountTest"));
    setWindowTitle(QStringLiteral("Test Settings"));
    m_oSMTP = modBrevant::NewSmtpClient();
    connect(m_oSMTP.get(), &SmtpClient::protocolLine, this, &frmAccountTest::SMTP_Debug);

    auto *layout = new QVBoxLayout(this);
    m_lvwTest = new QTreeWidget(this);
    m_lvwTest->setObjectName(QStringLiteral("lvwTest"));
    m_lvwTest->setColumnCount(2);
    m_lvwTest->setHeaderLabels({QStringLiteral("Action"), QStringLiteral("Result")});
    m_lvwTest->setRootIsDecorated(false);
    m_lvwTest->setSelectionMode(QAbstractItemView::NoSelection);
    m_lvwTest->setFocusPolicy(Qt::NoFocus);
    // A server's refusal is often longer than its column: the row grows to show it whole.
    m_lvwTest->setWordWrap(true);
    m_lvwTest->setTextElideMode(Qt::ElideNone);
    m_lvwTest->setUniformRowHeights(false);
    m_lvwTest->setItemDelegate(new WrappedRows(m_lvwTest));
    layout->addWidget(m_lvwTest, 1);
    auto *row = new QHBoxLayout;
    m_cmdViewLog = new QPushButton(QStringLiteral("&View Log"), this);
    m_cmdViewLog->setObjectName(QStringLiteral("cmdViewLog"));
    m_cmdViewLog->setAutoDefault(false);
    m_cmdViewLog->setVisible(false);
    row->addWidget(m_cmdViewLog);
    row->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    row->addWidget(close);
    row->addWidget(help);
    layout->addLayout(row);
    m_Timer1 = new QTimer(this);
    m_Timer1->setInterval(1000);
    connect(m_Timer1, &QTimer::timeout, this, &frmAccountTest::Timer1_Timer);
    connect(m_cmdViewLog, &QPushButton::clicked, this, &frmAccountTest::cmdViewLog_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &frmAccountTest::cmdHelp_Click);
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

frmAccountTest::~frmAccountTest() = default;

int frmAccountTest::exec()
{
    m_bUnloaded = false;
    Form_Load();
    return QDialog::exec();
}

void frmAccountTest::Form_Load()
{
    ErrorTrap(QStringLiteral("frmAccountTest_Form_Load")).steps({
        [&] {
            m_oPOP = modBrevant::NewPopClient(true);
            connect(m_oPOP.get(), &PopClient::protocolLine, this, &frmAccountTest::POP_Debug);
            m_IMAP1 = std::make_unique<ImapClient>();
            connect(m_IMAP1.get(), &ImapClient::mailboxList, this,
                    [this](const QString &mailbox) { IMAP1_MailboxList(mailbox); });
        },
        [&] {
            // Each column as wide as thirty letters "w".
            const int width = QFontMetrics(m_lvwTest->font()).horizontalAdvance(QString(30, QLatin1Char('w')));
            m_lvwTest->header()->resizeSection(0, width);
            m_lvwTest->header()->resizeSection(1, width);
            m_lvwTest->setMinimumWidth(2 * width + m_lvwTest->frameWidth() * 2 + 4);
            m_lvwTest->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_lvwTest->clear();
            m_lvwTest->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Connect to incoming mail server"), QString()}));
            if (!IncomingOnly) {
                m_lvwTest->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Connect to outgoing mail server"), QString()}));
                m_lvwTest->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Send test email"), QString()}));
            }
            // A step and its result start on one line however many lines the result takes.
            for (int i = 0; i < m_lvwTest->topLevelItemCount(); ++i)
                for (int column : {0, 1})
                    m_lvwTest->topLevelItem(i)->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop);
            fitRows();
            // The window takes the size the list now asks for before it is shown.
            AccountsHelp::FitLayoutAndCaption(this);
            adjustSize();
        },
        [&] { m_Timer1->start(); },
    });
}

void frmAccountTest::done(int result)
{
    if (!m_bUnloaded) {
        m_bUnloaded = true;
        // The components go with the window, without a goodbye.
        m_Timer1->stop();
        if (m_oPOP)
            m_oPOP->cancel();
    }
    QDialog::done(result);
}

int frmAccountTest::rowCount() const
{
    return m_lvwTest->topLevelItemCount();
}

QString frmAccountTest::result(int row) const
{
    const QTreeWidgetItem *item = m_lvwTest->topLevelItem(row - 1);
    return item ? item->text(1) : QString();
}

void frmAccountTest::setResult(int row, const QString &text)
{
    QTreeWidgetItem *item = m_lvwTest->topLevelItem(row - 1);
    if (!item)
        return;
    item->setText(1, text);
    item->setToolTip(1, text);
    fitRows();
}

void frmAccountTest::fitRows()
{
    // Every row in sight, however many lines its result takes; the window grows with the list.
    m_lvwTest->doItemsLayout();
    int rows = 0;
    for (int i = 0; i < m_lvwTest->topLevelItemCount(); ++i)
        rows += m_lvwTest->visualItemRect(m_lvwTest->topLevelItem(i)).height();
    // Room for four one-line rows at the least, as the window has always had.
    const int line = m_lvwTest->sizeHintForRow(0) > 0 ? m_lvwTest->sizeHintForRow(0) : fontMetrics().height() + 6;
    rows = qMax(rows, 3 * line) + line;
    m_lvwTest->setMinimumHeight(m_lvwTest->header()->sizeHint().height() + rows + m_lvwTest->frameWidth() * 2 + 4);
    if (isVisible() && height() < sizeHint().height())
        resize(width(), sizeHint().height());
}

void frmAccountTest::appendLog(const QString &text)
{
    m_sLog = m_sLog.isEmpty() ? text : m_sLog + kCrLf + text;
}

void frmAccountTest::Timer1_Timer()
{
    ErrorTrap::call(QStringLiteral("frmAccountTest_Timer1_Timer"), [&] {
        m_Timer1->stop();
        if (!m_bIncomingTested) {
            m_bIncomingTested = true;
            TestIncomingServer();
            return;
        }
        if (IncomingOnly) {
            m_bEnded = true;
            return;
        }
        TestOutgoingServer();
    });
    // Only an incoming test that ended normally has more to come.
    m_bEnded = !m_Timer1->isActive();
}

void frmAccountTest::TestIncomingServer()
{
    if (POPServer.isEmpty()) {
        setResult(1, QStringLiteral("n/a (no server named)"));
    } else {
        m_sLog = QStringLiteral("--start of incoming mail server log--") + kCrLf + kCrLf;
        const auto [host, port] = modBrevant::IncomingServer(POPServer, IMAP == 1 ? 143 : 110);
        try {
            if (IMAP == 1) {
                m_IMAP1->setMailServer(host);
                m_IMAP1->setPort(port);
                m_IMAP1->setUser(LoginName);
                m_IMAP1->setPassword(LoginPassword);
                m_IMAP1->connectToServer();
                m_IMAP1->setMailbox(QStringLiteral("*"));
                m_IMAP1->listMailboxes();
                m_IMAP1->setAction(ImapClient::Idle);
                m_IMAP1->disconnectFromServer();
            } else {
                m_oPOP->setServer(host);
                m_oPOP->setPort(port);
                m_oPOP->setUserName(LoginName);
                m_oPOP->setPassword(LoginPassword);
                m_oPOP->connectToServer();
                if (m_oPOP->state() != 3) {
                    QGuiApplication::restoreOverrideCursor();
                    setResult(1, kBadLogin);
                    m_cmdViewLog->setVisible(true);
                    m_bEnded = true;
                    return;
                }
                setResult(1, kSuccess);
                m_oPOP->disconnectFromServer();
            }
        } catch (const BvnError &e) {
            QString text = e.description();
            if (IMAP == 1 && e.number() == NetErr::ImapHostNotFound)
                text = QStringLiteral("No such server is known");
            else if (IMAP == 1 && e.number() == NetErr::ImapLoginRefused)
                text = QStringLiteral("Invalid user name or password");
            // A server that could not be reached is named with the port tried: a wrong one is a
            // common cause, and the row does not say which the test used.
            if (modBrevant::IsConnectionFailure(e.number()))
                text += QLatin1Char('\n') + modBrevant::ServerTried(QStringLiteral("Mail server"), host, port);
            if (result(1) != kSuccess) {
                setResult(1, text);
                if (rowCount() > 1)
                    setResult(2, kNotApplicable);
            }
            // Without the outgoing test the log is still worth reading.
            m_cmdViewLog->setVisible(true);
            m_bEnded = true;
            return;
        }
    }
    m_sLog += kCrLf + kCrLf + QStringLiteral("--end of incoming mail server log--") + kCrLf + kCrLf;
    m_Timer1->start();
}

void frmAccountTest::IMAP1_MailboxList(const QString &mailbox)
{
    QString name = mailbox;
    name.remove(QLatin1Char('"'));
    if (name.compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0)
        setResult(1, kSuccess);
}

bool frmAccountTest::holdsPassword(const QString &line) const
{
    if (LoginPassword.isEmpty())
        return false;
    const QByteArray password = LoginPassword.toUtf8();
    const QByteArray user = LoginName.toUtf8();
    const QString forms[] = {
        LoginPassword,
        QString::fromLatin1(password.toBase64()),
        QString::fromLatin1(QByteArray('\0' + user + '\0' + password).toBase64()),
        QString::fromLatin1(QByteArray(user + '\0' + user + '\0' + password).toBase64()),
    };
    for (const QString &form : forms) {
        if (line.contains(form))
            return true;
    }
    return false;
}

void frmAccountTest::POP_Debug(const QString &raw)
{
    ErrorTrap::call(QStringLiteral("frmAccountTest_m_oPOP_Debug"), [&] {
        QString line = raw;
        line.remove(kCrLf);
        const bool hidden = line.left(4).compare(QLatin1String("pass"), Qt::CaseInsensitive) == 0 || holdsPassword(line);
        appendLog(hidden ? QStringLiteral("PASS (hidden)") : line);
        if (result(1) != kSuccess)
            setResult(1, QStringLiteral("Connecting..."));
    });
}

QString frmAccountTest::ReplyText(long code, qint32 authenticated)
{
    switch (code) {
    case 200: return QStringLiteral("Non-standard response.");
    case 211: return QStringLiteral("System status, or system help reply.");
    case 214: return QStringLiteral("Help message.");
    case 220: return QStringLiteral("Service ready.");
    case 221: return QStringLiteral("Closing transmission channel.");
    case 251: return QStringLiteral("User not found.");
    case 354: return QStringLiteral("Mail sent.");
    case 421: return QStringLiteral("Service not available.");
    case 450: return QStringLiteral("Mailbox unavailable.");
    case 451: return QStringLiteral("Local error in processing.");
    case 452: return QStringLiteral("Insufficient system storage.");
    case 500:
        return authenticated == 1 ? QStringLiteral("Authentication unnecessary or invalid password.")
                                  : QStringLiteral("Bad command or password.");
    case 501: return QStringLiteral("Error.");
    case 502:
        return authenticated == 1 ? QStringLiteral("Authentication unnecessary.") : QStringLiteral("Command not implemented.");
    case 503: return QStringLiteral("Bad sequence of commands.");
    case 504: return QStringLiteral("Bad command parameter.");
    case 521: return QStringLiteral("Does not accept mail.");
    case 530: return QStringLiteral("Access denied.");
    case 535: return QStringLiteral("Authentication failed.");
    case 550: return QStringLiteral("Mailbox unavailable.");
    case 551: return QStringLiteral("User not known.");
    case 552: return QStringLiteral("Exceeded storage allocation.");
    case 553: return QStringLiteral("Mailbox not known.");
    case 554: return QStringLiteral("Transaction failed.");
    default: return QString();
    }
}

void frmAccountTest::SMTP_Debug(const QString &raw)
{
    ErrorTrap::call(QStringLiteral("frmAccountTest_m_oSMTP_Debug"), [&] {
        QString line = raw;
        line.remove(kCrLf);
        appendLog(holdsPassword(line) ? QStringLiteral("PASS (hidden)") : line);
        bool isNumber = false;
        const long code = modExtLib::TextBefore(line, QStringLiteral(" ")).toLong(&isNumber);
        if (!isNumber)
            return;
        const QString text = ReplyText(code, Authenticated);
        // The goodbye (221) answers the QUIT that the client sends after every conversation,
        // refused ones included: it is no outcome of the attempt, and must not hide the reply
        // that was.
        if (text.isEmpty() || code == 221)
            return;
        m_lReplyCode = code;
        if (result(2) != kSuccess)
            setResult(2, code == 220 ? kSuccess : text);
        else if (result(3) != kSuccess)
            setResult(3, code == 354 ? kSuccess : text);
    });
}

QString frmAccountTest::SenderOf(const QString &orgName, const QString &fromEmail)
{
    if (orgName.isEmpty())
        return fromEmail;
    QString name = orgName;
    name.replace(QLatin1String("\r\n"), QLatin1String(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + name + QStringLiteral("\" <") + fromEmail + QLatin1Char('>');
}

void frmAccountTest::TestOutgoingServer()
{
    modExtLib::Hourglass hourglass;
    m_sLog += kCrLf + kCrLf + QStringLiteral("--start of outgoing mail server log--") + kCrLf + kCrLf;
    if (m_oSMTP->state() == 3)
        m_oSMTP->disconnectFromServer();
    if (m_oPOP->state() == 3)
        m_oPOP->disconnectFromServer();

    struct Marks {
        bool popProvider = false, popMail = false, sharedMail = false, popEmptied = false;
        bool smtpMail = false, smtpProvider = false, authOn = false, authOff = false;
    } marks;
    enum class Next { Begin, Connect, End };
    Next next = Next::Begin;

    const auto end = [&] {
        m_bEnded = true;
        return Next::End;
    };
    const auto generalResult = [&](const QString &errorText) {
        if (result(2) != kSuccess) {
            setResult(2, errorText);
            setResult(3, kNotApplicable);
        } else if (result(3) == kSuccess) {
        } else if (!m_oSMTP->lastErrorText().isEmpty()) {
            setResult(3, m_oSMTP->lastErrorText());
        } else {
            setResult(3, errorText);
        }
        return end();
    };
    // After the replies 550 and 551: the incoming server made from the outgoing one.
    const auto derivePopServer = [&] {
        const QString n = m_oSMTP->server();
        POPServer = startsWithCi(n, "smtp.") ? QStringLiteral("pop.") + n.mid(5) : n;
    };
    const auto applySmtpAuthentication = [&](int on) {
        m_oSMTP->setAuthentication(on);
        m_oSMTP->setAuthenticationMode(on);
    };

    while (next != Next::End) {
        int errorNumber = 0;
        QString errorText;
        bool popTried = false;
        try {
            if (next == Next::Begin) {
                // B1
                if (SMTPServer.isEmpty()) {
                    end();
                    break;
                }
                // B2: POP before SMTP.
                if (!POPServer.isEmpty() && Authenticated == 0 && IMAP == 0) {
                    const auto [host, port] = modBrevant::IncomingServer(POPServer, 110);
                    m_oPOP->setServer(host);
                    m_oPOP->setPort(port);
                    m_oPOP->setUserName(LoginName);
                    m_oPOP->setPassword(LoginPassword);
                    popTried = true;
                    m_oPOP->connectToServer();
                    if (m_oPOP->state() == 3) {
                        m_oPOP->disconnectFromServer();
                    } else {
                        setResult(2, kBadLogin);
                        setResult(3, kNotApplicable);
                        m_cmdViewLog->setVisible(true);
                        end();
                        break;
                    }
                }
                // B3
                m_oSMTP->setUserName(LoginName);
                m_oSMTP->setPassword(LoginPassword);
                applySmtpAuthentication(!LoginName.isEmpty() && Authenticated == 1 ? 1 : 0);
                // B4
                m_oSMTP->setServer(SMTPServer);
                m_oSMTP->setPort(SMTPPort);
                m_oSMTP->setTimeout(60);
                marks.sharedMail = false;
            }
            // C1, C2: a connection still open from an attempt before is closed first.
            if (m_oSMTP->state() == 3)
                m_oSMTP->disconnectFromServer();
            m_oSMTP->connectToServer();
            if (m_oSMTP->state() == 3) {
                m_oSMTP->sendMail(SenderOf(OrgName, FromEmail), ToEmail, QStringLiteral("Brevant Email Settings Test"),
                                  QStringLiteral("If you received this email in your inbox, then everything is working just fine."));
                m_oSMTP->disconnectFromServer();
            }
        } catch (const BvnError &e) {
            errorNumber = int(e.number());
            errorText = e.description();
        }

        // C3: the evaluation.
        const int smtpError = m_oSMTP->lastError();
        if (popTried && m_oPOP->lastError() == NetErr::HostNotFound) {
            // E1: the POP rules.
            const QString n = POPServer;
            if (n.contains(QLatin1String(ProviderWord), Qt::CaseInsensitive) && !marks.popProvider) {
                marks.popProvider = true;
                POPServer.clear();
                next = Next::Begin;
            } else if (startsWithCi(n, "mail.") && !marks.popMail) {
                marks.popMail = true;
                POPServer = QStringLiteral("pop.") + n.mid(5);
                next = Next::Begin;
            } else if (startsWithCi(n, "pop.") && !marks.sharedMail) {
                marks.sharedMail = true;
                POPServer = QStringLiteral("mail.") + n.mid(4);
                next = Next::Begin;
            } else if (marks.popEmptied) {
                setResult(2, kNotFound);
                setResult(3, kNotApplicable);
                next = end();
            } else {
                POPServer.clear();
                marks.popEmptied = true;
                next = Next::Begin;
            }
        } else if (errorNumber == NetErr::TimedOut || smtpError == NetErr::HostNotFound
                   || smtpError == NetErr::NetworkUnreachable || smtpError == NetErr::ConnectionRefused) {
            // E2: the SMTP rules.
            const QString n = m_oSMTP->server();
            QString name;
            if (n.contains(QLatin1String(ProviderWord), Qt::CaseInsensitive) && !marks.smtpProvider) {
                marks.smtpProvider = true;
                name = QLatin1String(ProviderSmtpServer);
            } else if (startsWithCi(n, "mail.") && !marks.smtpMail) {
                marks.smtpMail = true;
                name = QStringLiteral("smtp.") + n.mid(5);
            } else if (startsWithCi(n, "smtp.") && !marks.sharedMail) {
                marks.sharedMail = true;
                name = QStringLiteral("mail.") + n.mid(5);
            } else if (startsWithCi(n, "www.")) {
                name = QStringLiteral("mail.") + n.mid(4);
            }
            if (name.isEmpty()) {
                setResult(2, kNotFound);
                setResult(3, kNotApplicable);
                next = end();
            } else {
                SMTPServer = name;
                m_oSMTP->setServer(name);
                next = Next::Connect;
            }
        } else if (m_lReplyCode > 0) {
            // E3: the reply code.
            m_cmdViewLog->setVisible(true);
            switch (m_lReplyCode) {
            case 354:
                MessageBox::show(QStringLiteral("Mail was sent from '") + FromEmail + QStringLiteral("' to '") + ToEmail
                                     + QStringLiteral("'. Now please check your inbox to see if you've received the test "
                                                      "email sent to your email address, '")
                                     + ToEmail + QStringLiteral("'.") + kCrLf + kCrLf
                                     + QStringLiteral("If you don't see an email right away, it may just imply that "
                                                      "there's a delay in the Internet at the moment, or there may be a "
                                                      "further problem."),
                                 MessageBox::OKOnly | MessageBox::Information,
                                 QStringLiteral("Check Your Preview Email Inbox"), this);
                next = end();
                break;
            case 500:
            case 502:
            case 503:
            case 535:
                if (Authenticated == 1 && !marks.authOff) {
                    marks.authOff = true;
                    Authenticated = 0;
                    applySmtpAuthentication(0);
                    next = Next::Connect;
                } else {
                    next = generalResult(errorText);
                }
                break;
            case 501:
                setResult(2, kBadLogin);
                setResult(3, kNotApplicable);
                next = end();
                break;
            case 530:
                if (Authenticated != 0 || marks.authOn) {
                    next = end();
                } else {
                    marks.authOn = true;
                    Authenticated = 1;
                    m_oSMTP->setUserName(LoginName);
                    m_oSMTP->setPassword(LoginPassword);
                    applySmtpAuthentication(1);
                    next = Next::Connect;
                }
                break;
            case 550:
                if (!POPServer.isEmpty()) {
                    if (result(3) != kSuccess)
                        setResult(3, QStringLiteral("Server unable to send email - check settings."));
                    next = end();
                } else {
                    derivePopServer();
                    next = Next::Begin;
                }
                break;
            case 551:
                if (!POPServer.isEmpty()) {
                    next = end();
                } else {
                    derivePopServer();
                    next = Next::Begin;
                }
                break;
            default:
                next = generalResult(errorText);
                break;
            }
        } else {
            // E4
            next = generalResult(errorText);
        }
    }
}

void frmAccountTest::cmdViewLog_Click()
{
    ErrorTrap::call(QStringLiteral("frmAccountTest_cmdViewLog_Click"), [&] {
        frmViewLog viewer(this);
        viewer.MyLog = m_sLog;
        viewer.exec();
    });
}

void frmAccountTest::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmAccountTest_cmdHelp_Click"), [&] { AccountsHelp::Show(QLatin1String(HelpTopic)); });
}

bool frmAccountTest::eventFilter(QObject *watched, QEvent *event)
{
    if (modExtLib::HelpOnF1Release(event, [this] { cmdHelp_Click(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
