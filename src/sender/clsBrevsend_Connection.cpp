/*
 * Sets up the links for a run from the job's settings, opens the SMTP connection and turns a
 * failure into what the user reads. Connection() reports success as a bool and leaves the reason
 * for a failure in m_connectError, m_connectHostLost and m_connectServer. connectionLost() reads
 * those three afterwards, words them through connectionFailureText() and hands the stop to
 * keepJobAndStop(). A false result with no error text and no lost host means there is nothing
 * further to tell.
 */
#include "sender/clsBrevsend.h"
#include "sender/clsBrevsend_Private.h"

#include "platform/MessageBox.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/ErrorTrap.h"

namespace {

// The mail server as the user reads it in a box.
QString serverText(const QString &host, int port)
{
    // A blank host hides the port too, so mailServerText() can pass port 0 when there are no
    // settings.
    if (host.trimmed().isEmpty())
        return QStringLiteral("(none: the mailing list names no mail server)");
    return QStringLiteral("%1, port %2").arg(host).arg(port);
}

}

// ---------------------------------------------------------------------------------------------
// The mail server

bool clsBrevsend::Connection()
{
    if (!m_oSettings)
        return false;
    clsSettings &s = *m_oSettings;
    bool result = false;
    // An earlier attempt's reason must not survive, since connectionLost() would report it as this
    // one's.
    m_connectError.clear();
    m_connectHostLost = false;
    m_connectServer.clear();
    // There are three ways through: Proxy, Auth, Connect with a login; Proxy, Auth, Pop, PopCheck,
    // AuthOff, Connect with a POP login first; and Proxy, Auth, AuthOff, Connect with neither.
    enum Step { Proxy, Auth, Pop, PopCheck, AuthOff, Connect, Done };
    int next = Proxy;
    bool authenticated = false;

    // The stop flag is looked at between steps only. Connect leads straight to Done, so a stop
    // that arrives while the server is being reached does not change the result.
    while (next != Done) {
        // Stopped meanwhile: nothing more is asked of a server, and no box about it comes.
        if (m_bStop) {
            m_connectError.clear();
            return false;
        }
        // The catch below needs the step that threw, and next has already moved on by the time the
        // links are called.
        const int current = next;
        try {
            switch (current) {
            case Proxy:
                if (s.m_lSMTPFirewallType > 0)
                    m_oSMTP->setProxy(s.m_lSMTPFirewallType, s.m_sSMTPFirewallHost, s.m_sSMTPFirewallLogin,
                                      s.m_sSMTPFirewallPassword, s.m_lSMTPFirewallPort);
                next = Auth;
                break;
            case Auth:
                // All three are needed. With a name and password filled in but the required flag
                // at 0, the SMTP login is skipped and the POP server decides the next step.
                authenticated = !s.m_sSendingLoginName.isEmpty() && !s.m_sSendingPassword.isEmpty()
                                && s.m_lSendingAuthenticationRequired == 1;
                if (authenticated) {
                    m_oSMTP->setAuthentication(true, s.m_sSendingLoginName, s.m_sSendingPassword, 1);
                    next = Connect;
                } else {
                    next = (!s.m_sSendingPOPServer.isEmpty() && s.m_lSendingIMAP == 0) ? Pop : AuthOff;
                }
                break;
            case Pop:
                next = PopCheck;
                m_oPOP->setMode(true);
                m_oPOP->setServer(s.m_sSendingPOPServer);
                m_oPOP->setLogin(s.m_sSendingLoginName, s.m_sSendingPassword);
                m_oPOP->connectToServer();
                break;
            case PopCheck:
                next = AuthOff;
                // Only the login matters here: no mail is fetched, and the POP session is closed
                // before the SMTP one is opened.
                if (m_oPOP->state() == PopLink::LoggedIn) {
                    m_oPOP->disconnectFromServer();
                } else {
                    // The window is not busy while the question stands; Yes makes it busy again
                    // before going on.
                    setBusy(false);
                    const int answer = MessageBox::show(
                        QStringLiteral("There's a problem with your POP account settings. This might have an effect on "
                                       "your ability to send out your newsletter.\r\n\r\nDo you wish to continue?"),
                        MessageBox::YesNo | MessageBox::DefaultButton2, QStringLiteral("POP Connection Error"));
                    if (answer == MessageBox::Yes) {
                        setBusy(true);
                    } else {
                        setStatus(QStringLiteral("Done."));
                        setProgress(0);
                        // The user has already answered a box, so m_connectError stays empty and
                        // connectionLost() builds no second text.
                        return false;
                    }
                }
                break;
            case AuthOff:
                // The link object is kept for the window's lifetime, so a login set on it earlier
                // has to be switched off explicitly.
                m_oSMTP->setAuthentication(false);
                next = Connect;
                break;
            case Connect:
                next = Done;
                m_oSMTP->setServer(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
                m_oSMTP->connectToServer();
                // A return without an exception is not yet a connection; the link's state decides.
                result = m_oSMTP->state() == SmtpLink::Connected;
                break;
            }
        } catch (const std::exception &e) {
            // One answer for every failure to reach the server (refused, not found, login or
            // encryption refused): the caller keeps the job and ends the run with one box.
            const ErrorTrap::Described d = ErrorTrap::describe(e);
            // In the Pop step the host-not-found number may stand in the POP link rather than in
            // the exception, so both are asked.
            m_connectHostLost = isHostNotFound(d.number) || (current == Pop && m_oPOP->lastErrorNumber() == kHostNotFound);
            m_connectError = d.description.isEmpty() ? QStringLiteral("error %1").arg(d.number) : d.description;
            m_connectServer = current == Pop ? s.m_sSendingPOPServer : mailServerText();
            setBusy(false);
            return false;
        }
    }
    // The connect came back without throwing but also without a connection. It needs some text, or
    // connectionLost() would take it for a failure already told.
    if (!result && m_connectError.isEmpty()) {
        m_connectError = m_oSMTP->lastErrorText().isEmpty() ? QStringLiteral("the connection was not made")
                                                             : m_oSMTP->lastErrorText();
        m_connectServer = mailServerText();
    }
    return result;
}

// Gives the link the same proxy, login and server as Connection() but opens nothing and leaves POP
// out. Form_Load() calls it before RunLines(), and it is here, not in Connection(), that both logs
// receive the password.
void clsBrevsend::applyAccount()
{
    if (!m_oSettings)
        return;
    clsSettings &s = *m_oSettings;
    if (s.m_lSMTPFirewallType > 0)
        m_oSMTP->setProxy(s.m_lSMTPFirewallType, s.m_sSMTPFirewallHost, s.m_sSMTPFirewallLogin,
                          s.m_sSMTPFirewallPassword, s.m_lSMTPFirewallPort);
    if (!s.m_sSendingLoginName.isEmpty() && !s.m_sSendingPassword.isEmpty() && s.m_lSendingAuthenticationRequired == 1)
        m_oSMTP->setAuthentication(true, s.m_sSendingLoginName, s.m_sSendingPassword, 1);
    else
        m_oSMTP->setAuthentication(false);
    m_oSMTP->setServer(s.m_sSendingSMTPServer, s.m_lSendingSMTPPort);
    m_smtpLog.setSecret(s.m_sSendingPassword);
    m_popLog.setSecret(s.m_sSendingPassword);
}

QString clsBrevsend::mailServerText() const
{
    return m_oSettings ? serverText(m_oSettings->m_sSendingSMTPServer, m_oSettings->m_lSendingSMTPPort)
                       : serverText(QString(), 0);
}

QString clsBrevsend::connectionFailureText(const QString &why) const
{
    // With m_lDone at 0 the text says nothing was sent; from 1 on it says nothing more was.
    const QString kept = m_lDone == 0 ? QStringLiteral("Nothing was sent. The mailing is kept and goes out the next "
                                                       "time Brevsend starts.")
                                      : QStringLiteral("Nothing more was sent. The rest of the mailing is kept and goes "
                                                       "out the next time Brevsend starts.");
    // The likely causes are spelled out here, so the text in why is not shown.
    if (m_connectHostLost)
        return QStringLiteral("It appears as though you can't connect to the server, which could be for a few "
                              "reasons.\r\n\r\nYou might not be connected to the Internet at the moment, or you "
                              "may have misspelled the name of your mail server.\r\n\r\nRe-check your Internet "
                              "connection and your mailing list settings and try again.\r\n\r\nMail server: %1\r\n\r\n%2")
            .arg(m_connectServer, kept);
    // The three values go in with one arg() call, so a percent sign in the server's error text is
    // not taken for a placeholder.
    return QStringLiteral("Brevsend cannot connect to the mail server %1: %2\r\n\r\n%3").arg(m_connectServer, why, kept);
}

void clsBrevsend::connectionLost(qint32 fromLine)
{
    // A Connection() that succeeded leaves the name empty, so a connection lost later in the run
    // gets its server named here.
    if (m_connectServer.isEmpty() && m_oSettings)
        m_connectServer = mailServerText();
    QString text;
    if (m_connectHostLost || !m_connectError.isEmpty()) {
        // Assigned, not added: with m_lLastLine at 10 and 4 successful, m_lFailure becomes 6,
        // whatever was counted before. A preview leaves the count alone.
        if (!m_bPreview)
            m_lFailure = m_lLastLine - m_lSuccessful;
        text = connectionFailureText(m_connectError);
    }
    // Another job may go through another server: this one waits, and the next one is taken.
    m_jobKept = m_bTaken;
    // The reason is recorded only when there is one to tell. recordKept() swallows a failed write,
    // so the stop below still follows.
    if (m_bTaken && !text.isEmpty())
        recordKept(modSenderJobs::KeptFor::Server, m_connectServer);
    keepJobAndStop(text, fromLine, QStringLiteral("Unable to Connect to Server"), true);
}
