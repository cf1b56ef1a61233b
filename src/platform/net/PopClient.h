#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/MailSessionClient.h"
#include "platform/net/ReadLimits.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <future>

// The POP3 client of the response monitor, the publish check, the account test and the
// sender's login before SMTP. Its calls block until the server has answered (letting
// events run), with protocol lines, progress and state changes raised meanwhile.
// Messages are addressed by their zero-based position in the list read at login; a
// message marked for deletion keeps its position and goes when the client logs out.
//
// A login that the server refuses raises nothing: connectToServer() returns false, the
// state stays 1 and the last error is 20007. Everything else that fails raises a
// BvnError: socket errors with their socket numbers (11001, 10061, 10060, 10101, ...),
// a refusal of the server (-ERR) as 20003 with the server's reply as text, a call while
// another runs as 20010, a message past the size limit as 20011 (see ReadLimits): one the list
// says is larger is never asked for, one that comes larger than that (or a list longer than
// that) ends the connection without a QUIT, so no mark takes effect. A refused RETR leaves the
// session as it was (the server answered for that message alone); any other refused command ends
// the session (with a QUIT, so the marks made so far take effect), and the state then reads 1.
//
// curl connects (STLS when the server offers it, also with a certificate that does not
// verify: see TlsCheck) and logs in; the client then speaks
// POP3 itself over that connection. When the server's CAPA lists PIPELINING, retrieve()
// sends the RETR commands of the next messages ahead (Window of them, of readAhead bytes
// together by the list's sizes) and reads their answers in order, so that fetching the
// mailbox in order waits for no round trips; a
// message read ahead is handed out when it is asked for, in whatever order. A refusal of
// one read ahead, or a connection that broke while it was read, is raised when that
// message is asked for; the messages that came whole before it are still handed out.
class PopClient : public MailSessionClient
{
    Q_OBJECT

public:
    // RETR commands sent ahead of their answers when the server pipelines, and of those
    // the answers read (and parsed, on other threads) ahead of the message asked for; both
    // also within the read limits' bytes.
    static constexpr int Window = 50;
    static constexpr int ReadAhead = 16;

    // What the client holds of the server's answers (see ReadLimits).
    ReadLimits readLimits() const { return m_limits; }
    void setReadLimits(const ReadLimits &limits) { m_limits = limits; }
    // Whether a message the list gives that size may be fetched.
    bool mayFetch(qint64 size) const { return size <= m_limits.messageSize; }

    explicit PopClient(QObject *parent = nullptr);
    explicit PopClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~PopClient() override;

    // Whether the login also reads the list of messages (their count and sizes). Without
    // it the login only checks the account, and positions address messages 1, 2, ...
    bool listOnLogin() const { return m_listOnLogin; }
    void setListOnLogin(bool on) { m_listOnLogin = on; }

    // Logs in; true when the state is then 3.
    bool connectToServer();
    // disconnectFromServer() logs out: the server then deletes the marked messages.
    QString stateText() const;

    int messageCount() const { return int(m_sizes.size()); }
    qint64 messageSize(int index) const { return m_sizes.value(index); }

    // Fetches the message at that position; progress() reports while it arrives.
    MailMessage retrieve(int index);
    // The same, the message as the server sent it (its dot-stuffing undone), for a caller
    // that reads the messages on threads of its own.
    QByteArray retrieveRaw(int index);
    // Whether the messages read ahead are parsed on other threads meanwhile, for retrieve();
    // a caller of retrieveRaw() turns it off. On at first.
    void setParseAhead(bool on) { m_parseAhead = on; }
    // The headers of the message at that position (TOP n 0), to name it without fetching it;
    // an empty message when the server's CAPA does not list TOP.
    MailMessage retrieveHeaders(int index);
    // The position of the message whose RETR the server refused in the last call of retrieve() or
    // retrieveRaw(), -1 when that call failed otherwise or did not fail.
    int refused() const { return m_refused; }
    // Marks the message at that position for deletion at logout.
    void deleteMessage(int index);
    bool isMarkedForDeletion(int index) const { return m_deleted.contains(index); }

Q_SIGNALS:
    // While a message arrives: its position, the percentage, the bytes so far and the
    // message's size from the list (0 when not known).
    void progress(int index, int percent, qint64 received, qint64 total);

protected:
    void onLineSent(const QString &line) override;
    void onLineReceived(const QString &line) override;

private:
    // A RETR answer read before its message was asked for.
    struct Answer {
        QByteArray data;
        bool refused = false;
        QString refusal; // the server's -ERR line
        std::shared_future<MailMessage> parsed; // under way on the thread pool
    };

    CURL *prepare(const QString &path);
    // The answer for the message at that position, the ones after it sent for and read ahead.
    Answer take(int index, const QString &source);
    NetFailure failureOf(int curlCode) const override;
    int goodbye() override;
    void afterGoodbye() override;
    int numberOf(int index, const QString &source) const;
    // The number of the message at that position, for a command of its own (DELE, TOP) on the
    // session; raises where the session cannot take one.
    int commandNumber(int index, const QString &source);

    // The conversation over the connection; each returns a CURLcode, CURLE_WEIRD_SERVER_REPLY
    // for a refusal, whose line is then in refusal.
    int command(const QByteArray &line, QString *refusal);
    int readStatus(QString *refusal);
    // A multi-line answer; progress for the message at index (-1: none). More than maxBytes
    // gives CURLE_FILESIZE_EXCEEDED, m_overrun saying so.
    int readBody(QByteArray &into, int index, qint64 maxBytes);
    int readList();
    int sendAhead(int from);
    int readNextAnswer(Answer &answer, int progressIndex);
    int readPending();
    void keepAhead(int position, Answer answer);
    qint64 aheadBytes() const; // of the answers read ahead
    // Ends the session after a failure and raises it: a refusal says goodbye first (its
    // deletions take effect), everything else closes the connection at once.
    [[noreturn]] void fail(int rc, const QString &refusal, const QString &source);
    void forgetConnection();

    bool m_listOnLogin = true;
    bool m_parseAhead = true;
    bool m_pipelining = false;
    bool m_top = false; // the server's CAPA lists TOP
    bool m_readingCapabilities = false;
    ReadLimits m_limits;
    QString m_overrun; // what the server sent past the limits, for the error that ends the connection
    QList<qint64> m_sizes;
    QList<int> m_numbers;
    QSet<int> m_deleted;
    QList<int> m_pending;         // positions whose RETR went out, their answers unread, in order
    int m_lastAsked = -1;         // the highest position whose RETR went out on this connection
    QHash<int, Answer> m_ahead;   // answers read before their messages were asked for
    int m_broken = 0;             // the failure that cut the connection while reading ahead
    int m_refused = -1;

};
