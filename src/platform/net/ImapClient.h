#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/NetClient.h"
#include "platform/net/ReadLimits.h"

#include <functional>
#include <memory>
#include <optional>

// The IMAP client of the response monitor, the main window's mail check and the account
// test. Its calls block until the server has answered (letting events run). A mailbox is
// opened read-only, so reading never flags or removes a message.
//
// curl connects, starts TLS where the server offers it (also with a certificate that does
// not verify: see TlsCheck) and logs in; the client then speaks
// IMAP itself over that connection, tagged commands and their answers, so that one command
// can fetch many messages whole. The message of MessageSet is fetched once, whole, and read
// here: info, headers, parts and text then come from that one fetch.
//
// Failures raise a BvnError with the IMAP client's own numbers where the callers tell
// them apart: 26005 a server name that cannot be found, 20312 a refused login, 25062 no
// IMAP server reached while connecting (refused, unreachable, silent for 15 seconds or the
// time-out when shorter, or something else answering, told at its first words). Otherwise
// socket numbers (10060 a time-out after the login, 10101 closed by the server, also when the
// server closed it between two calls), a refused
// command as 20002, a call while another runs as 20010, 10004 an operation ended by
// setAction(0), 20011 a message past the size limit or an answer longer than the client holds
// (see ReadLimits; the connection is then closed). A server's refusal gives its own words as the description
// ("[AUTHENTICATIONFAILED] Authentication failed."); the connection stays open after a
// refused command. After a time-out, a hang-up or an ended operation the
// connection is closed and isConnected() reads false.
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

    // What the client holds of the server's answers (see ReadLimits).
    ReadLimits readLimits() const { return m_limits; }
    void setReadLimits(const ReadLimits &limits) { m_limits = limits; }

    // The sizes the server tells for the messages first to last, in one command: entry i is
    // message first + i, -1 where it told none. They are the server's word, which
    // fetchRange() holds it to.
    QList<qint64> fetchSizes(int first, int last);
    // The From, Subject and Date headers of each message of the list (sequence numbers), to
    // name a message without fetching it; an empty message for one the server did not answer for.
    QList<MailMessage> fetchHeaders(const QList<int> &numbers);

    // The messages first to last (sequence numbers of the open mailbox) as the server
    // keeps them, whole, in one command; entry i is message first + i, empty for a number
    // the server did not answer for (expunged meanwhile). Flags stay untouched. A caller
    // that names the batch it asks for next (nextFirst to nextLast) has that command sent
    // at once, so that the server prepares it while this one is read and worked on; the
    // next call for that batch reads its answer, any other call first reads it away.
    // A caller asks for batches of readAhead bytes by fetchSizes() (or one message): a message
    // past messageSize, or a batch that comes far larger than that, ends the connection with
    // 20011, which names the message.
    QList<QByteArray> fetchRange(int first, int last, int nextFirst = 0, int nextLast = 0);
    // The message whose literal the server announced past messageSize in the answer that failed
    // last with 20011 (the connection closed before its bytes), and the size it announced;
    // number 0 when the last answer failed otherwise or not at all. A caller names that message
    // and reads the others over a new connection.
    struct Refused {
        int number = 0;
        qint64 size = 0;
    };
    Refused refused() const { return m_refused; }
    // The BYE the server sent in its answer to the last command, as it wrote it ("* BYE ..."):
    // why it then closed the connection. Empty when it sent none.
    QString goodbye() const { return m_goodbye; }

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

protected:
    void onLineSent(const QString &line) override;
    void onLineReceived(const QString &line) override;

private:
    // One response of the server: its lines joined, each literal left as its "{n}" in the
    // text and its bytes in literals, in order.
    struct Response {
        QByteArray text;
        QList<QByteArray> literals;
    };

    NetFailure failureOf(int curlCode, bool loggingIn) const;
    void ensureFetched(const QString &source);
    void ensureConnected(const QString &source);
    void ensureExamined(const QString &source);
    void examine(const QString &source);
    static QByteArray fetchCommand(int first, int last);
    QList<QByteArray> fetchMessages(int first, int last, const QString &source, int nextFirst = 0, int nextLast = 0);
    // Sends a tagged command and reads until its completion, handing each untagged response
    // to `untagged`. Raises on a refusal (the connection stays) and on a failure of the
    // connection (which is then closed).
    void command(const QByteArray &command, const QString &source,
                 const std::function<void(const Response &)> &untagged = {});
    // The two halves of a command: sending it (giving its tag), and reading until its
    // completion; a refusal raises only when raiseRefusal is set.
    QByteArray send(const QByteArray &command, const QString &source);
    // The answers of one command hold `allowance` bytes together at most (-1: messageSize).
    void awaitCompletion(const QByteArray &tag, const QString &source,
                         const std::function<void(const Response &)> &untagged, bool raiseRefusal = true,
                         qint64 allowance = -1);
    // What the answer to a fetch of whole messages may hold: the batch of readAhead bytes asked
    // for (or its one message), the next batch should the server send it early, and room for
    // sizes the server told a little short.
    qint64 fetchAllowance() const { return 2 * m_limits.readAhead + m_limits.messageSize; }
    // Reads the answer of a fetch sent ahead that nobody asked for after all.
    void readAheadAway(const QString &source);
    // One response, counted off the allowance; CURLE_FILESIZE_EXCEEDED, with m_overrun saying
    // why, for a line, a literal or an answer past what the client holds.
    int readResponse(Response &response, qint64 &allowance);
    // The result of an exchange on the raw connection, looked at once it has returned (alive
    // is read then): raises the interruption when the client was deleted meanwhile, and
    // gives a cancel as an abort.
    int rawResult(int rc, const std::shared_ptr<bool> &alive, const QString &source) const;
    [[noreturn]] void raiseRaw(int curlCode, const QString &source);
    void closeConnection();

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
    QString m_examined;   // the mailbox open on this connection
    struct Ahead {
        QByteArray tag;
        int first = 0;
        int last = 0;
        QList<QByteArray> messages; // those that came before their turn
    };
    std::optional<Ahead> m_ahead; // the fetch sent before its turn, its answer unread
    bool m_cancelled = false;
    ReadLimits m_limits;
    QString m_overrun; // what the server sent past the limits, for the error that ends the connection
    Refused m_refused;
    QString m_goodbye;
    bool m_foreignGreeting = false; // the server greeted in another protocol
    bool m_countTags = false; // while curl logs in: its tags are counted on from
    char m_tagLetter = 'A';
    int m_tagNumber = 0;
};
