#pragma once

#include "platform/net/MimeMessage.h"
#include "platform/net/MailSessionClient.h"

// The SMTP client through which the sender, the publish check and the account test send
// mail. Its calls block until the exchange with the server is over (letting events run);
// protocol lines arrive meanwhile through protocolLine(). One connection carries any
// number of messages. STARTTLS is used when the server offers it (see setRequireTls()).
//
// Failures raise a BvnError and are kept as the last error: socket errors with their
// socket numbers (11001 host not found, 10061 refused, 10060 timed out, 10101 closed by
// the server), a refusal by the server with 20000 plus its reply code (20535 for a
// refused login, 20550 for a refused recipient) and the server's reply as the text.
class SmtpClient : public MailSessionClient
{
    Q_OBJECT

public:
    explicit SmtpClient(QObject *parent = nullptr);
    explicit SmtpClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~SmtpClient() override;


    // Authentication: the switch (0 off, 1 on) and the mode (1 = log in with the user
    // name and password, by whichever mechanism the server offers; 0 = none). The client
    // logs in when both are on and the user name is not empty.
    int authentication() const { return m_authentication; }
    void setAuthentication(int on) { m_authentication = on; }
    int authenticationMode() const { return m_authenticationMode; }
    void setAuthenticationMode(int mode) { m_authenticationMode = mode; }

    // With TLS required, a server that offers no STARTTLS is left before anything else is
    // said, and one whose certificate does not verify likewise: for accounts whose login
    // must never cross the network in the clear. Without, STARTTLS is taken when offered,
    // also with a certificate that does not verify (see TlsCheck).
    bool requiresTls() const { return m_requireTls; }
    void setRequireTls(bool on) { m_requireTls = on; }

    // Greets the server (and logs in) on a new connection; state 3 afterwards.
    void connectToServer();

    // The one-call send: a plain text message, with the file at attachmentPath attached
    // when it is not empty. from may carry a name ("Name" <address>).
    void sendMail(const QString &from, const QString &to, const QString &subject, const QString &body,
                  const QString &attachmentPath = QString());
    // Sends a prepared message over the open connection, to every address of its recipient.
    // The envelope's addresses go in the form SmtpAddress gives for this server; one the
    // server cannot take raises 10022 with the reason as its text, before anything is sent.
    void sendMessage(const MimeMessage &message);

    // What the server's greeting (EHLO) of the open connection offered.
    bool offersSmtpUtf8() const { return m_smtpUtf8; }

    // Whether the whole content of the last message sent went to the transfer: after a
    // connection lost then, the server may have the message; before, it cannot.
    bool lastContentWent() const { return m_contentWent; }

private:
    struct Login {
        QString server;
        int port = 25;
        bool authenticate = false;
        QString user;
        QString password;
    };

    CURL *prepare(const Login &login);
    void finish(int curlCode, const QString &source);
    NetFailure failureOf(int curlCode) const override;
    CURL *prepareGoodbye() override;
    void onLineSent(const QString &line) override;
    void onLineReceived(const QString &line) override;

    int m_authentication = 0;
    int m_authenticationMode = 0;
    bool m_requireTls = false;
    bool m_smtpUtf8 = false;
    bool m_inEhlo = false; // the server's lines answer an EHLO
    bool m_contentWent = false;
    Login m_connection; // the settings the open connection was made with
};
