#pragma once

#include "platform/net/NetClient.h"

#include <QStringList>

#include <functional>
#include <memory>

class FtpDirectStore;
class QFile;
class QSocketNotifier;
struct curl_slist;

// The FTP client of the upload window and the web-site editor. Its operations return at
// once; done() reports the end of each with its operation code, so the next one is
// started from there. One operation runs at a time: another call meanwhile raises the
// busy error 20010 at once.
//
// The client keeps the current remote folder itself (relative to the folder the log-on
// lands in) and checks each change on the server, so a folder that does not exist fails
// its change. Errors in done(): socket errors with their socket numbers (11001 host not
// found, 10061, 10060, 10101), a refusal of the server as 20000 plus its reply code
// (20530 log-on refused, 20550 no such folder, 20426 a store it ended midway) with the reply
// as the text; TLS that fails (20002) and a server that will not take files in the clear (20000
// plus its code: 20534 at the log-on, 20521 or 20522 at a store in active mode, which then ends
// the log-on) are told in words, with the server and port.
//
// A server may end a connection left idle (most say "421" first): the client then says
// NotConnected at once, and the next operation logs on again with the same settings, walks
// back to the current folder and is sent once. An end that meets an operation on its way,
// before the server has begun it (it answered none of the operation's own command), makes the
// operation again in the same way, once; a new folder whose command went unanswered is not made
// twice, but told. Only connectToServer() and
// disconnectFromServer() end a log-on; operations raise 10057 only when none stands.
class FtpClient : public NetClient
{
    Q_OBJECT

public:
    // The codes done() reports.
    enum Operation { OpChangeFolder = 4, OpConnect = 5, OpMakeFolder = 6, OpDisconnect = 9, OpList = 11,
                     OpParentFolder = 14, OpStore = 15 };
    // The states that stateChanged() reports.
    enum State { NotConnected = 0, Connected = 1, Connecting = 2, UserSent = 3, PasswordSent = 4, AccountSent = 5,
                 Disconnecting = 6, ReadingData = 7, SendingData = 8, Allocating = 9, MakingFolder = 10,
                 ChangingFolder = 11, DeletingFile = 12, DeletingFolder = 13, ReadingFolderName = 14,
                 Negotiating = 15, Negotiated = 16, Listing = 17, Getting = 18, Storing = 19, RenameFrom = 20,
                 RenameTo = 21, Aborting = 22, SettingType = 23, RawCommand = 24 };

    explicit FtpClient(QObject *parent = nullptr);
    explicit FtpClient(const NetProxy &proxy, QObject *parent = nullptr);
    ~FtpClient() override;

    QString server() const { return m_server; }
    void setServer(const QString &host) { m_server = host; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &name) { m_userName = name; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString account() const { return m_account; }
    void setAccount(const QString &account) { m_account = account; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    // The connection-mode switch: true for passive data connections (the client
    // connects to the server), false for active ones (the server connects back).
    bool passive() const { return m_passive; }
    void setPassive(bool passive) { m_passive = passive; }

    int state() const { return m_state; }
    // Whether the next operation may start: connected and idle, or not connected since the
    // server ended the connection of a log-on that stands (after its idle time-out, say), when
    // the next operation logs on again and walks back to the current folder first.
    bool isReady() const;
    // The host and port of the last log-on tried, as taken from server() and port().
    QString connectionHost() const { return m_connection.server; }
    int connectionPort() const { return m_connection.port; }
    // The current remote folder below the log-on folder, its names joined by "/"
    // (starting with "/" once an absolute path was entered).
    QString currentFolder() const;

    // The server text may carry a port after a colon ("host:port"), which then wins over
    // port(). A host that cannot be found, or a text that names none, comes back through
    // done(5) with 11001 like every other failure of the log-on. TLS is used whenever
    // the server offers it (AUTH TLS), also with a certificate that does not verify (then a
    // line of the conversation says why; see TlsCheck). Once a server has taken AUTH, every
    // log-on to it made again requires TLS: one whose AUTH is refused fails
    // (20002) before the user name goes out, since a refusal there is what someone on the way
    // would forge to have the password in the clear. That memory is the program's, not the
    // client's (see FtpTlsServers): a client made later, in any window, requires TLS of a server
    // that took AUTH from another one.
    void connectToServer();                       // done(5)
    // One folder name, or several joined by "/", relative to the current folder (a
    // leading "/" starts at the server's root); ".." goes up. The path goes to the server as
    // it is, in one CWD; an empty name changes nothing and sends nothing.
    void changeFolder(const QString &path);       // done(4)
    void changeToParent();                        // done(14), with CDUP
    void list();                                  // dirItem() per line, then done(11)
    void makeFolder(const QString &name);         // done(6)
    // Stores a local file under the remote name in the current folder; raises error 53
    // at once when the local file cannot be read.
    void store(const QString &localPath, const QString &remoteName); // progress(), then done(15)
    // Ends a running operation too (without its own done()).
    void disconnectFromServer();                  // done(9)

Q_SIGNALS:
    void done(int operation, int errorCode, const QString &errorText);
    void progress(qint64 bytesTransferred);
    void stateChanged(int newState, int oldState);
    void dirItem(const QString &line);

private:
    struct Login {
        QString server;
        int port = 21;
        QString user;
        QString password;
        QString account;
        bool passive = true;
        long useSsl = 0; // a CURLUSESSL_ value
        bool anyTlsVersion = false; // TLS 1.3 as well: the server refused TLS 1.2
    };

    // The data connection a transfer opens: none, one it reads from (a listing), one it sends on.
    enum DataConnection { NoData, DataIn, DataOut };
    // A transfer on the file (none: the current folder), after these commands.
    CURL *prepare(const QString &file = QString(), const QList<QByteArray> &commands = {}, DataConnection data = NoData);
    bool connectionUsable();
    void watchIdleConnection();
    void stopWatchingIdleConnection();
    void idleConnectionEnded();
    NetFailure tlsVersionFailure() const;
    NetFailure tlsRefusedFailure() const;
    QString serverKey() const; // of the server of the log-on, as FtpTlsServers holds it
    void requireTls();
    NetFailure clearDataRefusedFailure(long code) const;
    NetFailure dataHandshakeFailure(int operation) const;
    bool filesRefusedInTheClear(int operation) const;
    NetFailure transferFailure(int operation, int curlCode) const;
    static QList<QByteArray> walkFromLogOn(const QStringList &folder);
    void begin(int state, const QString &source);
    void finish(int operation, int curlCode, const std::function<void()> &onSuccess);
    void complete(int operation, const NetFailure &failure, const std::function<void()> &onSuccess);
    void doneLater(int operation);
    void setState(int state);
    NetFailure failureOf(int curlCode) const;
    NetFailure failureOf(int curlCode, long replyCode, long osErrno, const QString &detail) const;
    int directSocket();
    void storeDirectly(int socket, const QString &remoteName);
    void retireDirect();
    void directStoreFinished(int curlCode, long replyCode, long osErrno);
    void onLineSent(const QString &line) override;
    void onLineReceived(const QString &line) override;
    QStringList resolve(const QString &path) const;
    void changeTo(int operation, const QStringList &folder, const QByteArray &command);
    void runCommand(int operation, const QByteArray &command, const std::function<void()> &onSuccess);
    void sendCommand(int operation, const QByteArray &command, const std::function<void()> &onSuccess);
    void listNow();
    void storeNow(std::unique_ptr<QFile> file, const QString &remoteName);
    // An operation that may be made again over a new log-on (see madeAgain()): its own command
    // (its first word counts) and how to make it again.
    void beginOperation(const QByteArray &command, std::function<void()> again);
    bool mayBeMadeAgain() const;
    bool madeAgain(const NetFailure &failure);
    void startConnect();

    QString m_server;
    QString m_userName;
    QString m_password;
    QString m_account;
    int m_port = 21;
    bool m_passive = true;
    int m_state = NotConnected;
    Login m_connection;
    QStringList m_folder;   // segments below the log-on folder; a leading "" marks the root
    curl_slist *m_commands = nullptr; // of the transfer under way
    QByteArray m_partialLine;
    std::unique_ptr<QFile> m_upload;
    qint64 m_uploadSize = 0;
    bool m_pendingDone = false;
    bool m_abandoned = false;
    bool m_tlsAccepted = false; // the server took AUTH on the last log-on
    bool m_loggedOn = false; // a log-on stands, to be made again when the server ends its connection
    QSocketNotifier *m_idleWatch = nullptr; // on the control connection while nothing runs
    QString m_lastSent; // the last line the client sent, for the answer to it
    // The data connection of the transfer failed after its command went (STOR, LIST): curl asked
    // for another data connection straight after it, or failed a handshake with it the last line.
    bool m_dataConnectionFailed = false;
    bool m_dataCommandUnanswered = false;
    bool m_dataAskedAgain = false; // curl has asked for another one, straight after the command

    long m_clearDataRefusal = 0; // the server's refusal of PROT C on the last log-on
    bool m_protectedDataRefused = false; // the server refused PROT P on a connection of the log-on
    // The operation under way, to be made again when the server turns out to have ended the kept
    // connection as it began: how, its own command (STOR, LIST, MKD, CWD, CDUP), whether that went
    // and had an answer other than 421, and whether the server said 421 meanwhile.
    std::function<void()> m_again;
    QString m_opCommand;
    bool m_opSent = false;
    bool m_opAnswered = false;
    bool m_serverEnded = false;
    bool m_onKeptConnection = false; // the transfer under way began on the connection of one before
    bool m_madeAgain = false;
    QString m_storeName; // the remote name of the store under way
    // Whether the last data connection of the kept connection was a store, after which curl holds a
    // TLS 1.3 session that was resumed already (see prepare()).
    bool m_sessionSpent = false;
    int m_generation = 0; // of the Done events queued by the client itself
    // Stores in the clear go over the idle connection without curl (see FtpDirectStore). For
    // that the client follows what curl does not tell: whether the last transfer of curl's
    // reached its folder (so the server stands in the current folder), the transfer type the
    // server is in and the one curl believes it in, and whether the server refused EPSV.
    FtpDirectStore *m_direct = nullptr;
    bool m_directRunning = false; // a store of its own, until its end is handed on
    bool m_walked = false;
    char m_serverType = 0;
    char m_curlType = 0;
    bool m_epsvRefused = false;
};
