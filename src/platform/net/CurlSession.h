#pragma once

#include "platform/net/NetProxy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <memory>

class QEventLoop;
class QSocketNotifier;

// One client's line to its server: a curl easy handle whose connection stays open in the
// session's own connection cache between transfers, so that a login, many messages and a
// goodbye travel over one connection. curl's multi interface runs on the Qt event loop
// (socket notifiers and a timer), so a conversation never holds the window; run() waits
// in a local event loop for callers that treat an operation as one call.
//
// Nothing of the caller runs inside curl: protocol lines, progress and whatever a sink
// defers are handed on after curl has returned, so a handler may start, cancel or even
// delete the session.
class CurlSession : public QObject
{
    Q_OBJECT

public:
    explicit CurlSession(QObject *parent = nullptr);
    ~CurlSession() override;

    // The certificate authorities that TLS peers are checked against, for every session of
    // the program: a PEM file, or empty for the system's own store. Certificates are always
    // checked, name and chain; this only says whom to trust (a private authority of the
    // user's network, or the tests' own).
    static void setTrustedAuthorities(const QString &pemFile);
    static QString trustedAuthorities();
    // How often a running transfer gets a look although curl asked for none (100 ms), for
    // sessions made from now on: the last resort against a transfer curl left waiting on
    // nothing. Tests make it long, to show that no transfer waits for it.
    static void setHeartbeatInterval(int ms);

    // Resets the handle for the next transfer and sets the plumbing: callbacks, time-outs
    // (seconds, for connecting, for each server reply and for a stalled transfer) and the
    // proxy. The caller then sets the options of its own operation on the handle returned.
    CURL *prepare(const NetProxy &proxy, bool webRequest, int timeoutSeconds);

    // Where the body of the transfer goes and where an upload comes from; both are
    // called inside curl and must not call back into the session (use defer()).
    // A sink that returns false ends the transfer with a write error.
    void setWriteSink(std::function<bool(const char *data, size_t size)> sink);
    void setReadSource(std::function<size_t(char *buffer, size_t size)> source);
    void defer(std::function<void()> fn);
    // For an FTP store whose file has begun to go (the server has said to send it), until the next
    // prepare(): when the server drops the data connection before the file has gone (a full
    // disk, a file it will not take), the store ends there as one whose file is complete, so
    // that curl goes on to read the server's final reply, which says why. curl would otherwise
    // fail on the dropped connection and close the control connection with that reply unread
    // (inside TLS nobody else can read it). A server that says nothing within the time-out
    // leaves the drop to fail the store as before.
    void setEndOnDroppedData();

    // For TLS taken only because the server offers it (STARTTLS, AUTH TLS), until the next
    // prepare(): a certificate that does not verify does not end the transfer (see TlsCheck).
    // It is still checked, name and chain, against the same authorities, and when it does
    // not verify, noteRaised() says why, once for each connection, after its handshake. TLS
    // that the caller requires, or that the address asks for (https), stays verified.
    void setOpportunisticTls();

    // Starts the prepared transfer; onDone gets the CURLcode once it has ended.
    void start(std::function<void(int curlCode)> onDone);
    // Starts it and waits, letting events run, until it has ended. Returns the CURLcode.
    // When the session is deleted during the wait, returns at once: the caller must
    // check its aliveToken() before it touches anything of its own.
    int run();

    // Busy until the end of the transfer has been handed to its caller: a handler of the
    // transfer's last lines must not start another one in between. Also busy while the
    // client holds it so for a conversation of its own (see setConnectOnly()).
    bool isBusy() const { return m_running || m_finished || m_held; }
    bool isHeld() const { return m_held; }
    void setHeld(bool held) { m_held = held; }
    // Holds the session for the length of a client's own conversation, then gives it back as
    // it found it; release() gives it back early (before an error is raised, say).
    class Hold
    {
    public:
        explicit Hold(CurlSession *session)
            : m_session(session), m_alive(session->aliveToken()), m_was(session->isHeld())
        {
            session->setHeld(true);
        }
        ~Hold() { release(); }
        void release()
        {
            if (m_session && *m_alive)
                m_session->setHeld(m_was);
            m_session = nullptr;
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        CurlSession *m_session;
        std::shared_ptr<bool> m_alive;
        bool m_was;
    };
    // The handle of the transfers, for reading its information while one runs.
    CURL *handle() const { return m_easy; }
    // Ends the running transfer without a goodbye; its end is reported with
    // CURLE_ABORTED_BY_CALLBACK from the event loop, not from inside this call.
    void abort();

    // Whether the connection that the last transfer left open is still open: false once
    // curl has closed it or the server has hung up.
    bool connectionAlive();
    // Closes every open connection at once, without a goodbye to the server.
    void dropConnections();
    // The socket of the connection the last transfer left open, for a few commands of the
    // client's own while no transfer runs (the client holds the session meanwhile, and leaves
    // the connection as it found it); -1 when there is none or the server has hung up.
    int idleSocket();

    // Results of the transfer that ended last.
    long responseCode() const { return m_responseCode; }
    long osErrno() const { return m_osErrno; }
    QString errorDetail() const { return m_errorDetail; }
    // The TLS version the server's last record of a handshake or alert was written in (0x0303 for
    // TLS 1.2 and 1.3, 0x0302 for TLS 1.1), in the transfer that ended last; 0 when it sent none.
    // A server that answers the client's hello in an older version than the client offers speaks
    // only that one, also where its refusal does not say so (OpenSSL 3 alerts "internal error"
    // when its settings leave TLS 1.1 nothing to sign with).
    int peerTlsRecordVersion() const { return m_peerRecordVersion; }

    std::shared_ptr<bool> aliveToken() const { return m_alive; }

    // A conversation of the caller's own over a connection that curl opened and logged in:
    // after prepare(), setConnectOnly() makes the transfer stop once the login is done and
    // leave the connection open, and the client then writes commands with sendRaw() and
    // reads the answers with readLine() and readBytes(), in batches curl cannot send. The
    // next prepare() or dropConnections() closes that connection without a word to the
    // server: the client says its own goodbye first. Each call waits, letting events run,
    // at most the time-out given to prepare() for the server, and returns a CURLcode:
    // CURLE_OPERATION_TIMEDOUT, CURLE_RECV_ERROR when the server has hung up,
    // CURLE_ABORTED_BY_CALLBACK after abort() or when the session is deleted meanwhile
    // (check aliveToken()).
    void setConnectOnly();
    bool hasRawConnection() const { return m_attached; }
    int sendRaw(const QByteArray &data);
    //
    // What the server sends is held by bytes: a line is read only up to maxLength bytes, and one
    // that goes on past them gives CURLE_FILESIZE_EXCEEDED (the connection is then the caller's
    // to close), so a server that never ends its line costs no more than that.
    static constexpr qsizetype MaxLine = 1024 * 1024;
    // One line without its line end; lineReceived() reports it when log is true.
    int readLine(QByteArray &line, bool log = true, qsizetype maxLength = MaxLine);
    // Whether a whole line has arrived already, so that readLine() will not wait.
    bool hasLine() const { return m_rawIn.indexOf('\n', m_rawPos) >= 0; }
    // Appends exactly count bytes to into, as they come: they are held once, in into.
    int readBytes(qsizetype count, QByteArray &into);

Q_SIGNALS:
    // One protocol line as it went over the wire, without its line end, unmasked. Only
    // the owning client listens; it masks credentials before it hands lines on.
    void lineReceived(const QByteArray &line);
    void lineSent(const QByteArray &line);
    // A line of the session's own, in its place among the protocol lines: that the server's
    // certificate did not verify, on a connection with opportunistic TLS.
    void noteRaised(const QString &line);
    void transferProgress(qint64 downloaded, qint64 downloadTotal, qint64 uploaded, qint64 uploadTotal);

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int socketCallback(CURL *easy, curl_socket_t fd, int what, void *userp, void *socketp);
    static int timerCallback(CURLM *multi, long timeoutMs, void *userp);
    static int debugCallback(CURL *easy, curl_infotype type, char *data, size_t size, void *userp);
    static int progressCallback(void *userp, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static size_t writeCallback(char *data, size_t size, size_t count, void *userp);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *userp);
    static curl_socket_t openSocketCallback(void *userp, curlsocktype purpose, struct curl_sockaddr *address);
    static int closeSocketCallback(void *userp, curl_socket_t fd);

    void watch(int fd, int what);
    void unwatch(int fd);
    // The data connection of a store (see setEndOnDroppedData()).
    int droppedDataSocket() const;
    bool controlHasWords() const;
    bool mayLookAtTransfer();
    void endWaitForReply();
    void stopReplyWait();
    void replaceDroppedConnection(int fd);
    void stopWatchingDrops();
    void socketAction(int fd, int events);
    bool waitsOnSocket() const;
    void collectFinished();
    void flush();
    void collectLines(bool outgoing, const char *data, size_t size);
    void checkOpportunisticTls(CURL *easy);
    int fillRaw();
    int waitForSocket(bool forWriting);
    void detach();

    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    QTimer m_timer;
    QTimer m_heartbeat;
    static constexpr int AllSockets = -2; // socketAction(): every transfer, not one socket
    QHash<int, Watch> m_watches;
    QSet<int> m_openSockets;
    int m_lastSocket = -1;
    int m_controlSocket = -1; // the first socket of the open connection: FTP's commands

    bool m_opportunisticTls = false;
    const void *m_checkedTls = nullptr; // the TLS of the open connection, once checked

    bool m_running = false;
    bool m_finished = false;
    bool m_destroying = false;
    int m_result = 0;
    long m_responseCode = 0;
    long m_osErrno = 0;
    QString m_errorDetail;
    int m_peerRecordVersion = 0;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<void(int)> m_onDone;
    std::function<bool(const char *, size_t)> m_writeSink;
    std::function<size_t(char *, size_t)> m_readSource;

    struct PendingLine {
        bool outgoing;
        QByteArray line;
        bool note = false; // the session's own (noteRaised())
    };
    QList<PendingLine> m_lines;
    QByteArray m_partialIn;
    QList<std::function<void()>> m_deferred;
    bool m_progressDirty = false;
    qint64 m_progress[4] = {0, 0, 0, 0};

    // A store's data connection that the server dropped: not seen, waited on for the server's
    // reply, replaced (the upload ends and curl reads the reply), or left to curl unanswered.
    enum class Drop { None, Waiting, Replaced, Unanswered };
    bool m_endOnDroppedData = false;
    Drop m_drop = Drop::None;
    int m_droppedSocket = -1;
    int m_dropSink = -1;         // the far end of what took the dropped connection's place
    QSocketNotifier *m_replyWatch = nullptr;
    QTimer m_replyWait;
    bool m_connectOnly = false;
    bool m_attached = false;
    bool m_held = false;
    bool m_rawAborted = false;
    QByteArray m_rawIn;
    qsizetype m_rawPos = 0;
    QElapsedTimer m_sinceEvents; // since the event loop last ran during reading
    static constexpr int EventsEveryMs = 50;
    int m_timeoutSeconds = 0;

    QList<QEventLoop *> m_waits;
    std::shared_ptr<bool> m_alive;
};
