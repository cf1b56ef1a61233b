#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

// A loopback port that refuses every connection for as long as the object lives. The port is
// bound without listening (and without address sharing), so neither a server of this test nor
// one of a test running beside it can take it while a client is sent there:
//     ClosedPort closed;
//     client.setServer("127.0.0.1", closed.port());   // ConnectionRefused
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Real servers on 127.0.0.1 for the tests, one set per test: each runs in a temporary
// folder of its own on a free port, dies with the test program, and is stopped by its
// process id when the object goes (or on stop()). start() returns false with a reason in
// errorString() when the server cannot be started; tests then fail, they never skip:
//     SmtpServer smtp;
//     ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
class ServerProcess
{
public:
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;
    virtual ~ServerProcess();

    int port() const { return m_port; }
    QString errorString() const { return m_error; }
    QString folder() const; // the server's temporary folder, with a trailing '/'
    bool isRunning() const;
    void stop();

protected:
    ServerProcess();
    // Starts a Python server script of tests/servers and waits for its "PORT n" line.
    bool launchScript(const QString &script, const QStringList &args);
    // Starts a server that forks its sessions, in a process group of its own (ended at once by
    // stopGroup()), on a free port, and waits until it takes connections there. configure()
    // writes its configuration for port() and gives its arguments; false when it has failed.
    bool launchInGroup(const QString &name, const QString &program, const std::function<bool(QStringList &)> &configure);
    void stopGroup();
    bool fail(const QString &why);
    QString output() const; // what the server wrote to its error output

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

// SMTP server that stores every message it accepts, byte for byte, with its envelope.
class SmtpServer : public ServerProcess
{
public:
    struct Options {
        QString user;      // with a user, AUTH is offered and required
        QString password;
        QStringList rejectRecipients; // RCPT TO of these addresses gets 550
        QString tlsCertificate;       // with both, STARTTLS is offered
        QString tlsKey;
        bool pipelining = false;      // PIPELINING is offered
        bool smtpUtf8 = false;        // SMTPUTF8 is offered (else a command outside ASCII gets 500)
        QMap<QString, QString> replies = {}; // RCPT TO of the address gets that reply (421 then closes)
        // The connection is lost, without a word, the first time the address comes: at its RCPT
        // TO ("rcpt"), or after its content, before the answer to its end of data ("dot"; the
        // message is not stored).
        QMap<QString, QString> cuts = {};
        bool exitAtCut = false; // the server also goes at the cut: nothing can connect afterwards
        // The first message to one of these addresses, once it has come whole, waits for its
        // answer until release() ("... held <address>" in the conversation meanwhile).
        QStringList holds = {};
        // The first connection waits for the server's greeting until release() ("... greeting
        // held" in the conversation meanwhile), as with a slow or distant server.
        bool holdGreeting = false;
    };
    struct Message {
        QByteArray data;        // as received after DATA, CR LF line ends
        QString mailFrom;
        QStringList recipients;
        QString login;          // the user name of the session's AUTH, if any
        bool smtpUtf8 = false;  // MAIL FROM said SMTPUTF8
        int connection = 0;     // the connection it came on, from 1 in the order they were made
    };

    bool start() { return start(Options()); }
    bool start(const Options &options);
    QList<Message> messages() const; // in the order received
    bool waitForMessages(int count, int timeoutMs = 10000) const;
    // What the connections did, in order, one event a line: "<connection> connect", "... MAIL",
    // "... RCPT <address> <reply code>", "... held <address>", "... message" (one taken),
    // "... RSET", "... QUIT", "... greeting held", "... closed".
    QStringList conversation() const;
    // The message or greeting held (Options::holds, holdGreeting) goes on, and so does any held
    // after.
    void release();
};

// FTP server with one user who may do everything in root().
class FtpServer : public ServerProcess
{
public:
    // Before start(): the server offers AUTH TLS with this certificate.
    void offerTls(const QString &certificate, const QString &key)
    {
        m_tlsCertificate = certificate;
        m_tlsKey = key;
    }
    // Before start(): every upload is cut off after this many bytes, as on a full disk, with
    // "426 No space left on device; transfer aborted.".
    void fillDiskAfter(qint64 bytes) { m_fullAfter = bytes; }
    bool start(const QString &user = QStringLiteral("web"), const QString &password = QStringLiteral("secret"));
    QString root() const; // the user's home folder on disk, with a trailing '/'
    // Every command the clients sent, in order, one a line as it came in ("PASS ****" for a
    // password), and "-- dropped" where dropConnections() came in.
    QStringList commands() const;
    // Closes every client connection at once, as a server does that drops idle ones; returns
    // once they are closed (false when the server did not get to it within seconds).
    bool dropConnections();
    QString user() const { return m_user; }
    QString password() const { return m_password; }

private:
    QString m_user;
    QString m_password;
    QString m_tlsCertificate;
    QString m_tlsKey;
    qint64 m_fullAfter = 0;
};

// A stock proftpd of Debian's packages in the foreground with a configuration of its own
// (tests/servers/proftpd.conf.in): mod_tls at its defaults, as many hosting servers run it, so
// TLS is offered but not required and a data connection inside TLS is taken only when it reuses
// the TLS session of its control connection. One user who may do everything in root(). Tests
// skip with unavailableReason() where proftpd is not installed; a start that fails fails them.
class ProftpdServer : public ServerProcess
{
public:
    ~ProftpdServer() override;
    // Empty when proftpd and its mod_tls are there.
    static QString unavailableReason();
    // Before start(): configuration lines that take the place of the file's own of the same name,
    // or are added to it, as a server of a host may be set ("TimeoutIdle 2", "TLSEngine off",
    // "TLSRequired on", "TLSProtocol TLSv1.3").
    void setDirectives(const QStringList &directives) { m_directives = directives; }
    bool start(const QString &certificate, const QString &key);
    QString root() const; // the user's home folder on disk, with a trailing '/'
    QString user() const { return QStringLiteral("web"); }
    QString password() const { return QStringLiteral("secret"); }
    // What mod_tls noted of each connection ("client did not reuse TLS session, ...").
    QString tlsLog() const;
    // Every command the clients sent, in order, one a line ("PASS (hidden)" for a password).
    QStringList commands() const;
    // What the server noted of its sessions on its error output, where it logs in the foreground
    // ("FTP session opened.", "Client session idle timeout, disconnected", "FTP session closed.").
    QString systemLog() const;
    // Waits until that log holds the text at least count times; false after the time given.
    bool waitForLog(const QString &text, int count = 1, int timeoutMs = 15000) const;

private:
    QStringList m_directives;
};

// vsftpd or pure-ftpd of Debian's packages, set as hosts that want files protected set them:
// TLS offered, and files in the clear refused, though "PROT C" is taken (vsftpd with
// force_anon_data_ssl answers the STOR 522, pure-ftpd with --tls=3 521); protected files in
// passive mode go through. They conflict with proftpd as packages, so scripts/test-servers.sh
// unpacks them (never installs them) into the user's cache folder, from where they run in the
// foreground with a configuration of the test's own. vsftpd takes the anonymous user, any
// password; pure-ftpd one user of its own. Tests skip with unavailableReason() where a server is
// not unpacked; a start that fails fails them.
class StrictFtpServer : public ServerProcess
{
public:
    enum Kind { Vsftpd, PureFtpd };
    explicit StrictFtpServer(Kind kind) : m_kind(kind) {}
    ~StrictFtpServer() override;
    // Empty when the server of that kind is there.
    static QString unavailableReason(Kind kind);
    QString name() const { return m_kind == Vsftpd ? QStringLiteral("vsftpd") : QStringLiteral("pure-ftpd"); }
    bool start(const QString &certificate, const QString &key);
    QString root() const; // the log-on folder on disk, with a trailing '/'
    QString user() const { return m_kind == Vsftpd ? QStringLiteral("anonymous") : QStringLiteral("web"); }
    QString password() const { return QStringLiteral("secret"); }
    // vsftpd: lines added to its configuration before start(), as a host may set it
    // ("idle_session_timeout=2").
    void setSettings(const QStringList &lines) { m_settings = lines; }
    // vsftpd: the commands it got, in order (its protocol log), and the whole log.
    QStringList commands() const;
    QString log() const;
    bool waitForLog(const QString &text, int count = 1, int timeoutMs = 15000) const;

private:
    bool writeConfiguration(const QString &certificate, const QString &key, QStringList &arguments);
    Kind m_kind;
    QStringList m_settings;
};

// HTTP server: GET serves files put into root(), POST records its form fields.
class HttpServer : public ServerProcess
{
public:
    bool start();
    // HTTPS only, with this certificate.
    bool startTls(const QString &certificate, const QString &key);
    QString root() const;                 // files to serve, with a trailing '/'
    QString url(const QString &path) const; // http(s)://127.0.0.1:port/path
    void setReply(const QByteArray &body); // the answer to every POST
    // The answer to the post-th POST (from 1) alone, with its status.
    void setReplyTo(int post, const QByteArray &body, int status = 200);
    QList<QJsonObject> posts() const;      // {"path", "fields": [{"name", "value"|"filename"+"content"}]}

private:
    bool m_tls = false;
};

// HTTP CONNECT / plain HTTP / SOCKS5 proxy that logs what it was asked to do.
class ProxyServer : public ServerProcess
{
public:
    bool start(const QString &user = QString(), const QString &password = QString());
    // "CONNECT host:port user", "GET url user", "SOCKS4 host:port user", "SOCKS5 host:port user"
    QStringList requests() const;
};

// What someone on the way can do in front of a real FTP server (tests/servers/ftp_relay.py): the
// first connection goes through as it stands, and from the second on AUTH is refused in the
// clear, with the rest of the connection relayed. The server is reached at port() (data
// connections go to the server itself):
//     TlsStrippingRelay relay;
//     relay.start(server.port());
class TlsStrippingRelay : public ServerProcess
{
public:
    bool start(int serverPort);
    // Every byte the clients sent on the connections whose AUTH the relay refused, as it came.
    QByteArray receivedInTheClear() const;
};

// A server that plays a script on every connection (see tests/servers/scripted_server.py
// for the steps: send, sendraw, recv, recvuntil, sleep, note, flood, floodraw, idle, tls, close,
// and those of a data connection).
class ScriptedServer : public ServerProcess
{
public:
    // Before start(): the certificate of the handshakes that the step "tls" takes.
    void offerTls(const QString &certificate, const QString &key)
    {
        m_tlsCertificate = certificate;
        m_tlsKey = key;
    }
    bool start(const QStringList &steps);
    QStringList received() const; // every line the clients sent, and every note, in order
    // Every byte the clients sent in the clear that the steps read, as it came, whole lines or not.
    QByteArray receivedInTheClear() const;
    // The steps that send a text of CR LF lines (a message) line by line, as it stands.
    static QStringList sendLines(const QByteArray &text);
    // An FTP log-on inside TLS as curl makes it (AUTH, the handshake, USER, PASS, PBSZ, PROT P,
    // PWD), for a server with offerTls().
    static QStringList ftpProtectedLogOn();
    // The log-on in the clear to a server without TLS (both AUTH refused, USER, PASS, PWD).
    static QStringList ftpClearLogOn();
    // A store of one file after either log-on: the data connection asked for with EPSV, TYPE I,
    // STOR and the go-ahead, the file read whole (inside TLS after a protected log-on), and 226.
    static QStringList ftpStore(bool tls);
    // What someone on the way can play an FTP client: the first handshake after AUTH meets a
    // protocol-version alert, and the next connection refuses AUTH TLS and AUTH SSL and would take
    // the name and password in the clear.
    static QStringList ftpTlsStrippedOnTheNextLogOn();
    // The alert of that first handshake, as a step.
    static QString tlsProtocolVersionAlert();
    // The next connection's part alone, to follow a first connection's part of a script.
    static QStringList ftpTlsRefusedOnTheNextConnection();

private:
    QString m_tlsCertificate;
    QString m_tlsKey;
};

// Dovecot with IMAP and POP3 for one user whose Maildir the test seeds.
class DovecotServer
{
public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer &) = delete;
    DovecotServer &operator=(const DovecotServer &) = delete;

    // Before start(): IMAP and POP3 offer STARTTLS with this certificate.
    void offerTls(const QString &certificate, const QString &key)
    {
        m_tlsCertificate = certificate;
        m_tlsKey = key;
    }
    bool start();
    void stop();
    int imapPort() const { return m_imapPort; }
    int pop3Port() const { return m_pop3Port; }
    QString errorString() const { return m_error; }
    QString user() const { return QStringLiteral("alice"); }
    QString password() const { return QStringLiteral("secret"); }

    // Puts a message into the inbox, or into the mailbox of that name (made when missing),
    // before or after start; messages are numbered in the order they were added.
    void addMessage(const QByteArray &raw, const QString &mailbox = QString());
    // Puts a message into the inbox that Dovecot lists (its sizes are in its file name) but cannot
    // read (the file is root's, and no one may read it): Dovecot answers RETR and TOP of it with
    // -ERR. As root only.
    void addUnreadableMessage(const QByteArray &raw);
    // Lets Dovecot read every message of the inbox.
    void makeReadable();
    // The message files of the Maildir, new and cur, sorted by name.
    QStringList messageFiles() const;
    // The Subject line of each of them, in the same order, as written in the file.
    QStringList messageSubjects() const;
    QString log() const;

private:
    QString maildir() const;
    bool prepareFolder();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_imapPort = 0;
    int m_pop3Port = 0;
    int m_added = 0;
    bool m_prepared = false;
    QString m_error;
    QString m_tlsCertificate;
    QString m_tlsKey;
};
