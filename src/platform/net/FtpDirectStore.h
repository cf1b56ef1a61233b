#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <sys/socket.h>

class QSocketNotifier;

// Files stored over an FTP connection that curl has logged on and left idle, with the commands
// written on the connection's socket directly, in curl's order: the data connection asked for
// (EPSV, or PASV once the server has refused EPSV) and opened, TYPE I when the server is not in
// binary mode yet, STOR, the file, and the server's final answer. These are the round trips of
// any client; what is saved is curl's setting up of a transfer, about half a millisecond of
// processor for each, which a web site of many small pages pays once a page, and the event
// loop's turns for what is ready at once (on a near server the data connection, a small file's
// write and most answers are). Only for a connection in the clear, in passive mode and without
// a proxy. The connection stays in the folder curl left it in; the transfer type is
// the caller's to follow, through the lines sent.
//
// One object serves one connection for as many stores in a row as the caller likes, one at a
// time, and watches the connection's socket from the first store until it is deleted: the
// caller deletes it before curl talks on the connection again. store() returns at once and
// finished() comes later from the event loop, in curl's terms (a CURLcode, the server's last
// reply code and the system's error number), so that the client reports it as it reports
// curl's. Each wait is limited by the time-out: for an answer, for the data connection, for a
// write that does not move.
class FtpDirectStore : public QObject
{
    Q_OBJECT

public:
    // The control connection's socket stays the caller's.
    explicit FtpDirectStore(int controlSocket, QObject *parent = nullptr);
    ~FtpDirectStore() override;

    void setTimeout(int seconds) { m_timeoutSeconds = seconds; }

    // Stores the first size bytes of the open file under the remote name.
    void store(int file, qint64 size, const QByteArray &remoteName, bool sendType, bool useEpsv);

    // Stops watching the connection at once, a running store with it (without finished()), and
    // deletes the object from the event loop: for when curl is about to talk on the connection,
    // or the connection goes.
    void retire();
    int controlSocket() const { return m_control; }

    // After finished(): whether the server refused EPSV (ask with PASV from then on).
    bool epsvRefused() const { return m_epsvRefused; }

Q_SIGNALS:
    // Protocol lines as they went over the wire, without their line ends.
    void lineSent(const QByteArray &line);
    void lineReceived(const QByteArray &line);
    void progress(qint64 bytesSent);
    void finished(int curlCode, long replyCode, long osErrno);
    // The server ended the connection while no store ran (its last words came as lineReceived()).
    void idleEnded();

private:
    // Cut: the server dropped the data connection while the file went; its reply says why.
    enum Step { Idle, AskingEpsv, AskingPasv, Connecting, SettingType, Storing, Sending, Closing, Cut };

    void command(const QByteArray &line);
    void writeCommands();
    void readReplies();
    void awaitReply();
    void onReply(int code, const QByteArray &line);
    void openDataConnection(int port);
    void dataConnected();
    void onDataWritable();
    void sendData();
    void cancel();
    void fail(int curlCode, long replyCode = 0, long osErrno = 0);
    void end(int curlCode, long replyCode, long osErrno);
    void closeData();
    void watchData(bool on);
    void armTimer();

    int m_control;
    int m_timeoutSeconds = 0;
    bool m_epsvRefused = false;
    bool m_hungUp = false;
    bool m_retired = false;
    sockaddr_storage m_peer{}; // the server, as the control connection reached it
    socklen_t m_peerLength = 0;

    // The store under way.
    Step m_step = Idle;
    int m_file = -1;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QByteArray m_remoteName;
    bool m_sendType = false;
    bool m_inStore = false;  // inside store(): an early end is told from the event loop
    QByteArray m_out;        // commands not yet taken by the socket
    QByteArray m_in;         // what the server sent that is not a whole line yet
    int m_data = -1;
    QByteArray m_chunk;      // read from the source, not yet sent
    qsizetype m_chunkPos = 0;
    qint64 m_sent = 0;
    int m_cutErrno = 0;      // what sending said when the data connection was dropped

    QSocketNotifier *m_controlRead = nullptr;
    QSocketNotifier *m_controlWrite = nullptr;
    QSocketNotifier *m_dataWrite = nullptr;
    QTimer m_timer;
};
