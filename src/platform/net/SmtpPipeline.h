#pragma once

#include "platform/net/ProtocolMasker.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QEventLoop;
class QSslSocket;

// The sender's own SMTP client: one kept connection over which many messages go as fast as
// the server takes them. Where the server offers PIPELINING, a message's MAIL FROM, every
// RCPT TO and DATA go out in one write, and its content, its end of data and the next
// message's commands go out together, so that a message costs one round trip; replies are
// matched to the commands in the order they were sent. Without PIPELINING the client waits
// for each reply in turn. Every other caller keeps the libcurl client (SmtpClient); this one
// reports the same error numbers for the same situations and raises the same protocol lines:
//
//   11001 host (or proxy) not found, 10061 refused (also a proxy that will not tunnel),
//   10060 time-out, 10101 closed or reset by the server, 20000 + reply code for a refusal
//   (20535 a refused login, 20550 a refused recipient, 20554 refused content, 20421 a
//   server that closes the connection), 20002 for TLS failures and replies that are
//   not SMTP, 20007 when the server offers no login the client can do, 10022 for a value
//   that cannot go on the wire, 10057 when nothing is open, 10004 when the caller ended
//   the wait (abort() or the client deleted) and for a message held back after a refusal
//   (setHoldAfterRefusal), 20010 for open() while another call waits.
//
// Use from the window thread:
//
//   SmtpPipeline smtp;
//   smtp.setServer(host, port); smtp.setAuthentication(true, login, password);
//   smtp.open();                                  // throws BvnError
//   int t1 = smtp.submit(from, {to1}, message1);  // returns at once
//   int t2 = smtp.submit(from, {to2}, message2);  // goes out as soon as the pipeline allows
//   SmtpPipeline::Result r1 = smtp.waitFor(t1);   // lets events run until t1 is answered
//   ... build message 3 while message 2 is on the wire, submit it, then waitFor(t2) ...
//   smtp.quit();
//
// Fastest when the caller keeps two messages submitted beyond the one it waits for
// (submit n+2, then waitFor(n)): the next message's commands are then always at hand when
// the server invites a content, and go out with it. One ahead is nearly as fast; waiting
// for each message before building the next costs a round trip a message. On loopback
// against Postfix's smtp-sink (bench/bench_smtp_pipeline): one at a time 1.2 to 1.4, one
// ahead 1.5 to 1.8, two ahead about 1.8 times the rate of smtp-source.
//
// Every wait is a local event loop: the window keeps painting and a handler may call
// abort() (or delete the client) meanwhile; a wait so ended returns 10004. Handlers of the
// client's own signals may submit, wait, quit, abort or delete it.
//
// The interface is the one first committed, with two additions (setBeforeEndOfData, for a
// caller that must note a message before the server can have it; smtpUtf8()); otherwise only
// what it promises has been written down more exactly (results are kept across open() until
// taken, the envelope's addresses are put in the form the server takes).
// Unlike the
// libcurl client's, its MAIL FROM carries no SIZE= (the sender's messages are small, and
// the send log keeps the bare command).
class SmtpPipeline : public QObject
{
    Q_OBJECT

public:
    // The final answer for one message. ok when the server took the content for every
    // recipient; a message some of whose recipients were refused still goes to the others,
    // and fails with the first refusal.
    struct Result {
        bool ok = false;
        long errorNumber = 0; // 0 when ok
        QString errorText;    // the server's reply line (the last line of it) or the socket error
        // True when the server cannot have taken the message: the connection was lost or
        // ended before its end of data went out. The caller may submit it again on a new
        // connection; a message refused by the server has this false.
        bool notSent = false;
        // True when the connection was lost (or timed out) after the message's end of data went
        // out and before its answer came: the server may have taken it. Never with notSent.
        bool mayHaveArrived = false;
    };

    explicit SmtpPipeline(QObject *parent = nullptr);
    ~SmtpPipeline() override;

    // The proxy kinds are those of the network settings (NetProxy::Kind): 0 none,
    // 2 SOCKS5 and 3 "Use Proxy" / 4 "Use Pipe" (both an HTTP CONNECT tunnel) are
    // supported; 1 SOCKS4 and 5 SSL proxy are not, and open() then fails with 10022
    // before it connects: check first and use SmtpClient for those. An unknown kind
    // (above 5) connects directly, as it does for SmtpClient.
    static bool supportsProxyKind(int kind);

    void setServer(const QString &host, int port = 25);
    // kind 0 or a kind above 0 with an empty host: no proxy.
    void setProxy(int kind, const QString &host, const QString &login, const QString &password, int port);
    // Logs in (CRAM-MD5, PLAIN or LOGIN, whichever the server offers, in that order) when
    // on, kind is not 0 and the login is not empty, as SmtpClient does.
    void setAuthentication(bool on, const QString &login = QString(), const QString &password = QString(),
                           int kind = 1);
    // Seconds to wait for the connection and for each reply; 0 waits for ever. Default 30.
    void setTimeout(int seconds);
    // Extra TLS settings for STARTTLS (the tests add their own CA here). Certificates are
    // checked against the server's name; one that does not verify does not end the
    // connection, since STARTTLS is taken only because the server offers it: the conversation
    // then says why (see TlsCheck).
    void setSslConfiguration(const QSslConfiguration &configuration);

    // Connects, waits for the greeting, EHLO (HELO when EHLO is refused), STARTTLS when
    // offered (then EHLO again), and logs in. Blocks in a local event loop; throws BvnError
    // and keeps it as the last error. On an open connection the replies already there are
    // taken first; what is still unanswered then fails with 10004, and the old connection
    // is dropped without a goodbye (call quit() first for one).
    void open();
    // Open and not closed by the server (a server that hung up while idle reads as closed).
    bool isOpen() const;
    bool pipelining() const { return m_pipelining; } // what the server's EHLO offered
    bool smtpUtf8() const { return m_smtpUtf8; }     // likewise
    bool encrypted() const;                          // STARTTLS is in force

    // Queues a message and returns its ticket (1, 2, ...) at once. from and recipients are
    // bare addresses (the client adds the angle brackets; an empty from is the null sender
    // "<>"). message is the message as it is (headers, blank line, body): the client makes
    // every line end CR LF (a lone LF or CR included), doubles a leading dot and ends the
    // data, without copying a message that needs none of it. The addresses go into the
    // envelope as SmtpAddress gives them for this server (SMTPUTF8 in MAIL FROM where one of
    // them needs it). Throws BvnError 10057 when nothing is open, and 10022 for an address
    // holding a control character, for no recipient, and for an address the server cannot
    // take (then with the reason as its text).
    int submit(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message);
    // The same for a message in pieces that follow each other, each but the last ending with a
    // line end: a piece many messages share (an attachment every member gets) goes out from the
    // caller's bytes, never copied for the message or for the connection.
    int submit(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArrayList &pieces);
    // Lets events run until that message has its final answer and returns it (at once when
    // it has it already). Each ticket's result is kept until it is taken here, across
    // quit() and open(). An unknown or taken ticket gives 10022.
    Result waitFor(int ticket);
    // Messages submitted and not yet answered.
    int inFlight() const { return int(m_messages.size()); }

    // The protocol lines of one message (its commands and their replies, masked as the
    // signal's), in the order they went over the wire; gathered only while setCollectLines
    // is on, and kept until taken. Ticket 0 takes the lines outside any message (connect,
    // greeting, login, goodbye).
    void setCollectLines(bool on) { m_collect = on; }
    QStringList takeLines(int ticket);

    // Called with a message's ticket just before the write that carries its end of data (the
    // "." line) goes to the socket: once a message, in the order of the messages, each before
    // that write when one write carries the ends of several. A message that never gets that
    // far (refused before its content, or the connection lost first) is never named; one named
    // has, from then on, perhaps been taken by the server. The caller notes there what must
    // outlive the program should it end before the answer (the sender's note of the message in
    // flight). It runs while events run (in a wait, or the event loop), never inside submit().
    // It must not call the client. Returning false (or throwing) holds that write back: the
    // connection is dropped at once and every unanswered message fails with 10004, those whose
    // end of data had not gone out with notSent. Nothing is done per message while it is unset.
    using EndOfDataHook = std::function<bool(int ticket)>;
    void setBeforeEndOfData(EndOfDataHook hook) { m_beforeEndOfData = std::move(hook); }

    // For a caller that leaves a connection once the server has refused something on it. On,
    // a message the server refuses anything of (its MAIL FROM, a RCPT TO, DATA or its end of
    // data) is the last whose content goes out on its connection: the messages behind it fail
    // with 10004 and notSent, at once when their commands have not gone out (also one
    // submitted later), else by dropping the connection before their content. The refused
    // message itself is finished as usual (its RSET included) and the connection stays open
    // for quit(). The next open() lifts the hold. Off (the default), the next message goes
    // on the same connection.
    void setHoldAfterRefusal(bool on) { m_holdAfterRefusal = on; }

    // Waits for the messages in flight, says QUIT and closes. Never throws; a failure is
    // kept as the last error.
    void quit();
    // Drops the connection at once: every unanswered message fails with 10004.
    void abort();

    // The error of the last failure of open(), a message or quit(); 0 after open() succeeded.
    long lastErrorNumber() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }

    // The one-pass conversion submit() applies: CR LF line ends, leading dots doubled, and a
    // final CR LF. Returns the same (shared) bytes when nothing needed changing.
    static QByteArray toSmtpData(const QByteArray &message);

    // How much of the output the connection is given at a time: what it has not sent yet stays
    // the caller's, shared, rather than a copy in the socket's buffer.
    static constexpr qint64 OutputSlice = 256 * 1024;

Q_SIGNALS:
    // One line of the conversation in the form SmtpClient raises it: what the client sent
    // (credentials masked) and what the server answered, without line ends; not the content
    // nor its final ".". With PIPELINING, commands come before the replies to the ones
    // before them, as they went over the wire. No line is built while nothing listens.
    void protocolLine(const QString &line);
    // A message has its final answer (also when it failed with the connection).
    void messageDone(int ticket, bool ok, long errorNumber, const QString &errorText);

private:
    enum class Step : quint8 { Greeting, Ehlo, Helo, StartTls, Auth, Quit, Mail, Rcpt, Data, EndOfData, Rset };
    enum class Stage : quint8 { Queued, Commands, Content, Cleanup }; // in this order
    enum Mechanism { Plain = 1, Login = 2, CramMd5 = 4 };
    struct Pending {
        Step step;
        int ticket; // 0: a command of the connection, not of a message
    };
    struct Message {
        int ticket = 0;
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArrayList data; // ready for the wire, without the final "."
        Stage stage = Stage::Queued;
        int nextRecipient = 0; // without PIPELINING: the next RCPT TO to send
        int awaiting = 0;      // replies still to come
        int accepted = 0;      // recipients the server took
        bool mailTaken = false;
        bool smtpUtf8 = false;   // MAIL FROM says SMTPUTF8
        bool delivered = false; // the server took the content
        bool endWritten = false; // its end of data went to the socket
        Result result;          // the first refusal, if any
        QStringList lines;
    };
    struct Event {
        int ticket;
        QString line;
        bool done; // messageDone for ticket, else protocolLine(line)
    };

    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onTimerTick();
    void quickAck();
    void handleLine(const char *p, qsizetype size);
    void noteCapability(const QByteArray &line);
    void handleSessionReply(Step step, int code, const char *p, qsizetype size);
    void handleMessageReply(Step step, Message &m, int code, const char *line, qsizetype size);
    void sendEhlo();
    void startLogin();
    void continueLogin(const QByteArray &challengeLine);
    Message *message(int ticket);
    void advance();
    void writeCommands(Message &m);
    void appendCommand(Message &m, Step step, const char *verb, qsizetype verbSize, const QByteArray &arg);
    void finishMessage(Message &m);
    void holdBehind();
    void fail(long number, const QString &text);
    void emitLine(Message *m, const char *data, qsizetype size, bool outgoing);
    void sendLine(Step step, const QByteArray &line);
    void expect(Step step, int ticket);
    void flushOut();
    void queueOut(const QByteArray &bytes);
    void pumpOut();
    void flushEvents();
    void waitUntil(const std::function<bool()> &done);
    void wake();
    [[noreturn]] void raiseOpen(long number, const QString &text);
    void closeSocket();

    QSslSocket *m_socket = nullptr;
    QTimer m_timer; // one for the life of the client: checks the time since the server last spoke
    QElapsedTimer m_lastActivity;
    QString m_host;
    int m_port = 25;
    int m_proxyKind = 0;
    QNetworkProxy m_proxy{QNetworkProxy::NoProxy};
    bool m_authenticate = false;
    int m_authKind = 1;
    QString m_login;
    QString m_password;
    int m_timeout = 30;
    QSslConfiguration m_sslConfiguration;
    bool m_hasSslConfiguration = false;
    QString m_sslErrorText;

    ProtocolMasker m_masker{ProtocolMasker::Smtp};
    bool m_pipelining = false;
    bool m_smtpUtf8 = false;
    bool m_offersStartTls = false;
    bool m_offersAuth = false;
    int m_mechanisms = 0;
    Mechanism m_mechanism = Plain;
    int m_authStage = 0;
    bool m_open = false;
    bool m_connecting = false;
    bool m_handshaking = false;
    bool m_collect = false;
    bool m_endInOut = false; // m_out holds a message's end of data
    quint64 m_writes = 0;    // writes handed to the connection so far
    EndOfDataHook m_beforeEndOfData;
    bool m_holdAfterRefusal = false;
    int m_refusedTicket = 0; // with the hold on: the first message refused on this connection
    long m_lastError = 0;
    QString m_lastErrorText;

    QByteArray m_in; // bytes read and not yet taken as lines
    qsizetype m_inPos = 0;
    QByteArray m_out;              // what goes out in the next write
    // What has gone out as far as the client is concerned and the connection has not been given
    // yet, in order: pieces of messages' content as they were submitted, and the commands between.
    std::deque<QByteArray> m_queued;
    qsizetype m_queuedAt = 0; // of the first piece, given already
    bool m_pumping = false;
    std::deque<Pending> m_pending;  // replies awaited, in the order of the commands
    std::deque<Message> m_messages; // submitted, not yet answered, in order
    QHash<int, Result> m_results;   // answered, not yet taken
    QHash<int, QStringList> m_lines;
    QStringList m_sessionLines;
    std::deque<Event> m_events; // signals to raise once the client's own state is consistent
    int m_nextTicket = 1;
    QList<QEventLoop *> m_waits;
    std::shared_ptr<bool> m_alive;
};
