#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/NetClient.h"

// The IMAP client of the response monitor, the main window's mail check and the account
// test. Its calls block until the server has answered (letting events run). A mailbox is
// opened read-only, so reading never flags or removes a message.
//
// The message of MessageSet is fetched once, whole, and read here: info, headers, parts
// and text then come from that one fetch.
//
// Failures raise a BvnError with the IMAP client's own numbers where the callers tell
// them apart: 26005 a server name that cannot be found, 20312 a refused login, 25062 no
// IMAP server reached while connecting (refused, unreachable, silent, or something else
// answering). Otherwise socket numbers (10060 a time-out after the login, 10101 closed by
// the server), a refused command as 20002, a call while another runs as 20010. A server's
// refusal gives its own words as the description ("[AUTHENTICATIONFAILED] Authentication
// failed."). curl ends the session after a refused command (with a LOGOUT); isConnected()
// then reads false.
class ImapClient : public NetClient
{
    Q_OBJECT

public:
    // The running operation, as action() reports it.
    enum Action { Idle = 0, Connecting = 1, Listing = 2, Selecting = 3, Fetching = 4, Disconnecting = 5 };

    explicit ImapClient(QObject *parent = nullptr);
    explicit ImapClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~ImapClient() override;

    QString mailServer() const { return m_server; }
    void setMailServer(const QString &host) { m_server = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString user() const { return m_user; }
    void setUser(const QString &user) { m_user = user; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    void connectToServer();
    // Logs out. Never raises.
    void disconnectFromServer();
    bool isConnected();

    int action() const { return m_action; }
    // 0 ends the running operation (the connection is closed without a logout).
    void setAction(int action);

    // Lists the account's mailboxes; mailboxList() is raised for each, with the name as
    // the server wrote it (quotes included) and its separator and flags.
    QStringList listMailboxes();

    QString mailbox() const { return m_mailbox; }
    void setMailbox(const QString &mailbox) { m_mailbox = mailbox; }
    void selectMailbox();
    int messageCount() const { return m_messageCount; }

    // The sequence number of the message to work on, as decimal text.
    QString messageSet() const { return m_messageSet; }
    void setMessageSet(const QString &set) { m_messageSet = set; }
    void fetchMessageInfo();
    void fetchMessageHeaders();
    QString partId() const { return m_partId; }
    void setPartId(const QString &id) { m_partId = id; }
    void fetchMessagePart();  // the text of part partId() into messageText()
    void fetchMessageText();  // the message's body into messageText()
    QString messageText() const { return m_messageText; }

    // The message of the last fetch.
    QString messageNetId() const { return m_message.messageId(); }
    QString messageContentType() const { return m_message.contentType(); }
    QString messageSubject() const { return m_message.subject(); }
    QString messageFrom() const { return m_message.from(); }
    QString messageDate() const { return m_message.dateText(); }
    QString messageReplyTo() const { return m_message.replyTo(); }
    QString messageHeaders() const { return m_message.headerText(); }
    QString messageTo(int index) const { return m_message.toList().value(index); }
    int messageToCount() const { return int(m_message.toList().size()); }
    MailMessage message() const { return m_message; }

Q_SIGNALS:
    void mailboxList(const QString &mailbox, const QString &separator, const QString &flags);

private:
    CURL *prepare(const QString &mailbox, const QByteArray &params = QByteArray());
    NetFailure failureOf(int curlCode, bool loggingIn) const;
    QByteArray runForBody(const QString &source, bool loggingIn = false);
    void ensureFetched(const QString &source);
    void ensureConnected(const QString &source);

    QString m_server;
    int m_port = 143;
    QString m_user;
    QString m_password;
    bool m_connected = false;
    int m_action = Idle;
    QString m_mailbox;
    int m_messageCount = 0;
    QString m_messageSet;
    QString m_partId;
    QString m_messageText;
    QString m_fetchedSet; // the MessageSet of m_message
    MailMessage m_message;
};
