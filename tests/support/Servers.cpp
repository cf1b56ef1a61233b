/*
 * Runs local mail, FTP, web and proxy servers for tests, each in a temporary folder of its own
 * that holds its configuration, data and logs. A test sets the options, calls start(), lets the
 * program under test talk to the port, and then reads back the files the server has written. The
 * Python servers go through launchScript() and report the port they chose; proftpd, vsftpd and
 * pure-ftpd go through launchInGroup(), which picks a port and tries again when it is taken.
 * Dovecot has its own start along the same lines, with two ports. Since the results come from
 * files another process writes, a test may have to wait for them, which the waiting methods do by
 * polling.
 */
#include "support/Servers.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <crypt.h>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether a log that a server writes holds the text `count` times within the time given: polled,
// as the server writes it from its own processes.
bool waitForText(const std::function<QString()> &log, const QString &text, int count, int timeoutMs)
{
    // `log` is called again at each look, so it must read the file afresh and not hand back a kept
    // text. The time is checked only after a look has failed, so a text that is already there is
    // found even with a timeout of 0.
    QElapsedTimer waited;
    waited.start();
    while (log().count(text) < count) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

}

namespace {

const char *const Python = "/usr/bin/python3";
// The limit for one attempt, not for a whole start: launchInGroup() and Dovecot's start() make up
// to three attempts, so a server that runs but never listens can hold a test for about 45 seconds.
const int StartTimeoutMs = 15000;

QString serversDir()
{
    return QStringLiteral(BVN_TEST_SERVERS_DIR) + QLatin1Char('/');
}

// A server must not outlive the test program, even one that crashes.
void dieWithParent(QProcess &process)
{
    // The modifier runs in the child between fork and exec, where only simple system calls are
    // allowed; the setting outlives the exec. Linux sends the signal when the thread that started
    // the child ends, so a server has to be started from a thread that lives as long as the server
    // is needed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stopProcess(QProcess *process)
{
    // Covers a server never started and one already gone. Without it, processId() would be 0, and
    // kill() on 0 signals the caller's own process group, the test program included.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process->processId()), SIGTERM);
    // SIGTERM lets the server end in its own way; one that has not gone after 5 seconds is killed.
    // The second wait collects the ended process, so that QProcess is not destroyed while its
    // child runs.
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

// A server whose master starts processes of its own (sessions, logins) runs in a process group
// of its own, whose processes end with the master: stopProcessGroup() ends them all at once.
void ownProcessGroup(QProcess &process)
{
    // setpgid(0, 0) makes the child's process id the id of a new group, which is why
    // stopProcessGroup() can pass the negated process id to kill(). Processes the server forks
    // later join the same group unless they leave it themselves.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

void stopProcessGroup(QProcess *process)
{
    // The same guard as in stopProcess(): a process id of 0 stays 0 when negated, and the signal
    // would go to the test's own group.
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process->processId()), SIGKILL);
    // SIGKILL to the group leaves nothing to tidy up by itself, so the wait is normally short. If
    // the master is still there after 5 seconds, it is killed singly before the last wait.
    if (!process->waitForFinished(5000))
        process->kill();
    process->waitForFinished(2000);
}

int freePort()
{
    // Listening on port 0 makes the system choose a free port. The probe closes as the function
    // returns, so the number is free at that moment but not reserved; callers must allow for
    // someone else taking it. 0 means that no port could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool portAccepts(int port)
{
    // A completed connection is the proof that the server listens. The server sees it as a client
    // that connects and leaves without a word, so its log may hold such a session before the
    // test's first one.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(200);
}

}

// ---------------------------------------------------------------- ClosedPort

ClosedPort::ClosedPort()
{
    // No SO_REUSEADDR: a bind of anyone else to this port fails while the socket is held, and a
    // connection to it is refused since nothing listens.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port at the bind; getsockname() below then overwrites
    // `address` with the one given.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The order of the conditions matters: each call needs the one before it to have worked, and
    // `||` stops at the first failure, so errno still belongs to that call when the message is
    // built. The test program ends here, as a test with no port to refuse connections has nothing
    // to run against.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("ClosedPort: no loopback port can be held: %s", std::strerror(errno));
    // The address holds the port in network byte order; ntohs() turns it into the number a client
    // is given.
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

// ---------------------------------------------------------------- ServerProcess

ServerProcess::ServerProcess() : m_dir(std::make_unique<QTemporaryDir>()) {}

// The server is stopped in the body, before the members go: the temporary folder deletes itself
// with its member, and a server still running would be left writing into it.
ServerProcess::~ServerProcess()
{
    stop();
}

QString ServerProcess::folder() const
{
    // Ends with a slash, and callers append file names directly; a path built from it must not add
    // another.
    return m_dir->path() + QLatin1Char('/');
}

bool ServerProcess::isRunning() const
{
    // Also false while the process is still starting, and when none was ever launched.
    return m_process && m_process->state() == QProcess::Running;
}

void ServerProcess::stop()
{
    stopProcess(m_process.get());
}

// Gives the caller its return value, so that a failing step is a plain `return fail(...)`. The
// server's own output is added to the message, separated by a line break, and the process is
// stopped, so a failed start leaves nothing running.
bool ServerProcess::fail(const QString &why)
{
    m_error = why;
    const QString err = output();
    if (!err.isEmpty())
        m_error += QStringLiteral("\n") + err;
    stop();
    return false;
}

// Starts a server that cannot report its port. For each attempt it picks a port, lets `configure`
// write that port into the server's files and fill in the arguments, starts the program and
// connects until the port answers. `configure` can therefore run up to three times and must give a
// complete result each time.
bool ServerProcess::launchInGroup(const QString &name, const QString &program,
                                  const std::function<bool(QStringList &)> &configure)
{
    // A free port; another test may take it between the probe and the server's bind, so a start
    // that fails is tried again on another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Ends what is left of the attempt before; on the first attempt there is no process and
        // this does nothing.
        stopGroup();
        m_port = freePort();
        QStringList arguments;
        // Runs after the port is chosen, as it needs m_port. It has to set the error itself,
        // through fail(), since false is passed on here without a message and without another
        // attempt.
        if (!configure(arguments))
            return false;
        m_process = std::make_unique<QProcess>();
        ownProcessGroup(*m_process); // the sessions it forks go with it
        // Both streams go to one file: opening it for standard output clears what an earlier
        // attempt left, and standard error is appended. output() thus shows the attempt that
        // failed last.
        m_process->setStandardOutputFile(folder() + QStringLiteral("server.log"));
        m_process->setStandardErrorFile(folder() + QStringLiteral("server.log"), QIODevice::Append);
        m_process->start(program, arguments);
        // A program that cannot be started at all fails at once: another port would change
        // nothing.
        if (!m_process->waitForStarted(StartTimeoutMs))
            return fail(QStringLiteral("%1 did not start: %2").arg(name, m_process->errorString()));
        QElapsedTimer timer;
        timer.start();
        // A server that could not bind its port ends, and the state check then leaves the loop for
        // the next attempt without waiting out the time.
        while (timer.elapsed() < StartTimeoutMs && m_process->state() == QProcess::Running) {
            if (portAccepts(m_port))
                return true;
            // Serves as the pause between two tries to connect, and lets QProcess notice that the
            // server has ended, since no event loop runs here to tell it.
            m_process->waitForFinished(50);
        }
    }
    // The group goes first, because the stop() inside fail() signals the master alone and would
    // leave its sessions behind.
    stopGroup();
    return fail(QStringLiteral("%1 did not listen on port %2").arg(name).arg(m_port));
}

void ServerProcess::stopGroup()
{
    stopProcessGroup(m_process.get());
}

QString ServerProcess::output() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("server.log"))).trimmed();
}

// Starts one of the Python servers, which chooses its port itself and prints it as a line "PORT
// <number>" on standard output. That leaves no gap between choosing and binding, so one attempt is
// enough.
bool ServerProcess::launchScript(const QString &script, const QStringList &args)
{
    if (!m_dir->isValid())
        return fail(QStringLiteral("no temporary folder"));
    m_process = std::make_unique<QProcess>();
    dieWithParent(*m_process);
    m_process->setWorkingDirectory(m_dir->path());
    // A file, not a pipe: a chatty server must never block on a full pipe.
    m_process->setStandardErrorFile(folder() + QStringLiteral("server.log"));
    m_process->start(QString::fromLatin1(Python), QStringList{serversDir() + script} + args);
    if (!m_process->waitForStarted(StartTimeoutMs))
        return fail(QStringLiteral("%1 did not start: %2").arg(script, m_process->errorString()));
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    while (timer.elapsed() < StartTimeoutMs) {
        // Nothing to read within 200 ms is no failure as long as the process runs; Python may
        // still be loading. Only a process that has ended makes further waiting pointless.
        if (!m_process->waitForReadyRead(200)) {
            if (m_process->state() != QProcess::Running)
                return fail(QStringLiteral("%1 ended before it listened").arg(script));
            continue;
        }
        // Output is collected across reads, as the line may arrive in pieces.
        out += m_process->readAllStandardOutput();
        const qsizetype at = out.indexOf("PORT ");
        const qsizetype end = out.indexOf('\n', at);
        // The number is taken only once its line end is there, or "PORT 401" could be read from a
        // line that goes on to 40123. For "PORT 40123\n", `at` is 0 and `end` is 10, so mid(5, 5)
        // gives "40123".
        if (at >= 0 && end > at) {
            m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
            if (m_port > 0)
                return true;
        }
    }
    return fail(QStringLiteral("%1 did not report its port").arg(script));
}

// ---------------------------------------------------------------- SmtpServer

bool SmtpServer::start(const Options &options)
{
    // Turns the options into the script's arguments, with the folder for received mail first. They
    // are read only here, so a change to the options after the start has no effect on the running
    // server.
    QStringList args{folder() + QStringLiteral("maildir")};
    // The password is handed over only together with a user; with an empty user it is ignored.
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    for (const QString &r : options.rejectRecipients)
        args << QStringLiteral("--reject") << r;
    for (auto it = options.replies.cbegin(); it != options.replies.cend(); ++it)
        args << QStringLiteral("--reply") << it.key() << it.value();
    for (auto it = options.cuts.cbegin(); it != options.cuts.cend(); ++it)
        args << QStringLiteral("--cut") << it.key() << it.value();
    if (options.exitAtCut)
        args << QStringLiteral("--exit-at-cut");
    for (const QString &h : options.holds)
        args << QStringLiteral("--hold") << h;
    if (options.holdGreeting)
        args << QStringLiteral("--hold-greeting");
    if (!options.tlsCertificate.isEmpty())
        args << QStringLiteral("--tls") << options.tlsCertificate << options.tlsKey;
    if (options.pipelining)
        args << QStringLiteral("--pipelining");
    if (options.smtpUtf8)
        args << QStringLiteral("--smtputf8");
    return launchScript(QStringLiteral("smtp_server.py"), args);
}

QList<SmtpServer::Message> SmtpServer::messages() const
{
    QList<Message> result;
    const QString root = folder() + QStringLiteral("maildir/");
    // Sorted by file name, so the order of the result is that of the names the server gives its
    // files.
    const QStringList names = QDir(root + QStringLiteral("new")).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        Message m;
        m.data = TestEnvironment::readFile(root + QStringLiteral("new/") + name);
        // The envelope lies in a second file with the message's name and ".json" added. Where it
        // cannot be parsed, the object is empty and the message comes back with its data but an
        // empty sender, no recipients and connection 0.
        const QJsonObject meta = QJsonDocument::fromJson(TestEnvironment::readFile(root + QStringLiteral("envelopes/") + name + QStringLiteral(".json"))).object();
        m.mailFrom = meta.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &v : meta.value(QStringLiteral("rcpt_tos")).toArray())
            m.recipients << v.toString();
        m.login = meta.value(QStringLiteral("login")).toString();
        m.smtpUtf8 = meta.value(QStringLiteral("smtputf8")).toBool();
        m.connection = meta.value(QStringLiteral("connection")).toInt();
        result << m;
    }
    return result;
}

QStringList SmtpServer::conversation() const
{
    QStringList events = QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("maildir/conversation.txt"))).split(u'\n');
    // Splitting leaves an empty entry after the last line end; it is taken out so that the entries
    // can be counted and compared as events.
    events.removeAll(QString());
    return events;
}

void SmtpServer::release()
{
    QFile f(folder() + QStringLiteral("maildir/release"));
    // Nothing is written: opening for writing is what creates the file.
    f.open(QIODevice::WriteOnly);
}

bool SmtpServer::waitForMessages(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (messages().size() >= count)
            return true;
        QThread::msleep(20);
    }
    // One more look after the time is up, so that a message which came during the last 20 ms pause
    // still counts.
    return messages().size() >= count;
}

// ---------------------------------------------------------------- FtpServer

bool FtpServer::start(const QString &user, const QString &password)
{
    // Kept for later readers of the object as well as passed to the script. The certificate and
    // the m_fullAfter limit must be set before this call, as they reach the server only as
    // arguments.
    m_user = user;
    m_password = password;
    // The folder is made before the server starts, so it is there for files a test puts in place
    // as well as for uploads.
    QDir().mkpath(root());
    QStringList args{root(), user, password, QStringLiteral("--commands"), folder() + QStringLiteral("commands.txt")};
    if (!m_tlsCertificate.isEmpty())
        args << QStringLiteral("--tls") << m_tlsCertificate << m_tlsKey;
    if (m_fullAfter > 0)
        args << QStringLiteral("--full-after") << QString::number(m_fullAfter);
    return launchScript(QStringLiteral("ftp_server.py"), args);
}

QString FtpServer::root() const
{
    return folder() + QStringLiteral("home/");
}

QStringList FtpServer::commands() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("commands.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool FtpServer::dropConnections()
{
    // Beyond having no one to signal, a process that is not running has the id 0, and kill() would
    // then send SIGUSR1 to the test program's own group.
    if (!isRunning())
        return false;
    // Counted before the signal, so that the mark of an earlier drop is not taken for this one:
    // with one mark already in the file, the loop waits for the second. Taken after the signal,
    // the count might include the new mark and the wait would run out.
    const qsizetype before = commands().count(QStringLiteral("-- dropped"));
    ::kill(pid_t(m_process->processId()), SIGUSR1);
    QElapsedTimer waited;
    waited.start();
    while (commands().count(QStringLiteral("-- dropped")) == before) {
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// ---------------------------------------------------------------- TlsStrippingRelay

bool TlsStrippingRelay::start(int serverPort)
{
    // The relay is told the port of a server that is already chosen, so that server is started
    // first and its port() passed in.
    return launchScript(QStringLiteral("ftp_relay.py"), {QString::number(serverPort), folder() + QStringLiteral("clear.bin")});
}

QByteArray TlsStrippingRelay::receivedInTheClear() const
{
    // Raw bytes, not decoded as text, so that whatever passed through the relay can be searched as
    // it was.
    return TestEnvironment::readFile(folder() + QStringLiteral("clear.bin"));
}

// ---------------------------------------------------------------- ProftpdServer

namespace {

const char *const Proftpd = "/usr/sbin/proftpd";
const char *const ProftpdTls = "/usr/lib/proftpd/mod_tls.so";

}

ProftpdServer::~ProftpdServer()
{
    // Runs before the base class's destructor, whose stop() would signal the master alone. After
    // this the process is gone and stop() finds nothing to do.
    stopGroup();
}

QString ProftpdServer::unavailableReason()
{
    // Both are checked, as the program can be installed without the module. The text returned can
    // serve a test as the reason to skip; an empty one means that the server can be run.
    if (!QFileInfo(QString::fromLatin1(Proftpd)).isExecutable() || !QFileInfo::exists(QString::fromLatin1(ProftpdTls)))
        return QStringLiteral("proftpd with mod_tls is not installed (Debian's proftpd-core and proftpd-mod-crypto, "
                              "which scripts/setup.sh installs)");
    return QString();
}

QString ProftpdServer::root() const
{
    return folder() + QStringLiteral("home/");
}

QString ProftpdServer::tlsLog() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("tls.log")));
}

QStringList ProftpdServer::commands() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("commands.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ProftpdServer::systemLog() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("server.log")));
}

bool ProftpdServer::waitForLog(const QString &text, int count, int timeoutMs) const
{
    // The log is read through a function so that each poll sees what the sessions have added
    // since.
    return waitForText([this] { return systemLog(); }, text, count, timeoutMs);
}

bool ProftpdServer::start(const QString &certificate, const QString &key)
{
    if (!m_dir->isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString why = unavailableReason();
    if (!why.isEmpty())
        return fail(why);
    QString conf = QString::fromUtf8(TestEnvironment::readFile(serversDir() + QStringLiteral("proftpd.conf.in")));
    if (conf.isEmpty())
        return fail(QStringLiteral("tests/servers/proftpd.conf.in is missing"));
    // A directive replaces the template's line of the same name or, where there is none, is added
    // at the end. The name is the text up to the first blank.
    for (const QString &directive : std::as_const(m_directives)) {
        const QString name = directive.section(QLatin1Char(' '), 0, 0);
        // Anchored at both ends of a line: "Umask 022" replaces "Umask 077" but leaves a line that
        // begins with "UmaskX", and an indented line, as they are. escape() keeps signs in the
        // name from acting as pattern.
        const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(name) + QStringLiteral("( .*)?$"),
                                     QRegularExpression::MultilineOption);
        if (conf.contains(own))
            conf.replace(own, directive);
        else
            conf += directive + QLatin1Char('\n');
    }
    QDir().mkpath(root());
    // The sessions run as the user the test runs as, who then owns what the server stores.
    const passwd *self = ::getpwuid(::geteuid());
    const group *own = ::getgrgid(::getegid());
    if (!self || !own)
        return fail(QStringLiteral("the test's own user and group have no names"));
    // The leading $6$ selects SHA-512. The result lies in storage that the next crypt() call
    // overwrites, so it is copied into the users file before anything else hashes. Besides null, a
    // failure can show as a text that starts with '*', which is no hash.
    const char *hash = ::crypt(password().toUtf8().constData(), "$6$brevant$");
    if (!hash || *hash == '*')
        return fail(QStringLiteral("crypt() cannot hash the password"));
    // proftpd reads its users only from a file that no one else may read.
    QFile users(folder() + QStringLiteral("users"));
    // The permissions are narrowed before the hash is written, so that the file never holds it
    // while others could read it.
    if (!users.open(QIODevice::WriteOnly) || !users.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("cannot write the users file"));
    // The layout is that of /etc/passwd with an empty comment field. The ids are the test's own,
    // matching the user and group put in the configuration, and cleanPath() takes the slash off
    // the end of the home folder.
    users.write(QStringLiteral("%1:%2:%3:%4::%5:/bin/sh\n")
                    .arg(user(), QString::fromLatin1(hash))
                    .arg(::geteuid())
                    .arg(::getegid())
                    .arg(QDir::cleanPath(root()))
                    .toUtf8());
    // Closed before the launch, as the text may still be in the buffer and proftpd would read an
    // incomplete file.
    users.close();
    // Everything that does not depend on the port is done once above; this function runs for each
    // attempt. Its references to locals are good because launchInGroup() calls it only before
    // returning.
    return launchInGroup(QStringLiteral("proftpd"), QString::fromLatin1(Proftpd), [&](QStringList &arguments) {
        // A copy, so that `conf` keeps its placeholders: replaced in place, the first attempt's
        // port would stay in the file for the second.
        QString text = conf;
        text.replace(QStringLiteral("@DIR@"), m_dir->path())
            .replace(QStringLiteral("@PORT@"), QString::number(m_port))
            .replace(QStringLiteral("@USER@"), QString::fromLocal8Bit(self->pw_name))
            .replace(QStringLiteral("@GROUP@"), QString::fromLocal8Bit(own->gr_name))
            .replace(QStringLiteral("@CERT@"), certificate)
            .replace(QStringLiteral("@KEY@"), key);
        QFile file(folder() + QStringLiteral("proftpd.conf"));
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write proftpd.conf"));
        file.write(text.toUtf8());
        file.close();
        // -n keeps proftpd in the foreground. Were it to detach, the process started here would
        // end at once, and the group signal would have no master to go by.
        arguments = {QStringLiteral("-n"), QStringLiteral("-c"), file.fileName()};
        return true;
    });
}

// ---------------------------------------------------------------- StrictFtpServer

namespace {

const char *const StrictFtpServers = BVN_TEST_FTP_SERVERS_DIR;

// The packages are unpacked, not installed, so their usual paths are found below the test's server
// folder.
QString strictFtpProgram(StrictFtpServer::Kind kind)
{
    return QLatin1String(StrictFtpServers)
           + (kind == StrictFtpServer::Vsftpd ? QStringLiteral("vsftpd/usr/sbin/vsftpd") : QStringLiteral("pure-ftpd/usr/sbin/pure-ftpd"));
}

}

StrictFtpServer::~StrictFtpServer()
{
    // As for proftpd, the whole group has to go before the base class stops the master alone.
    stopGroup();
}

QString StrictFtpServer::unavailableReason(Kind kind)
{
    if (!QFileInfo(strictFtpProgram(kind)).isExecutable())
        return QStringLiteral("%1 is not unpacked in %2 (scripts/test-servers.sh unpacks it from Debian's package)")
            .arg(kind == Vsftpd ? QStringLiteral("vsftpd") : QStringLiteral("pure-ftpd"), QLatin1String(StrictFtpServers));
    return QString();
}

QString StrictFtpServer::log() const
{
    // Only the vsftpd configuration below names this file, so commands() and waitForLog() have
    // something to read for that kind alone.
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("vsftpd.log")));
}

// Picks the client's commands out of the protocol log in the order they came; the line shown below
// gives "MKD news". The server's replies do not match the pattern and are left out.
QStringList StrictFtpServer::commands() const
{
    // [pid 12] [anonymous] FTP command: Client "127.0.0.1", "MKD news"
    static const QRegularExpression command(QStringLiteral("FTP command: Client \"[^\"]*\", \"(.*)\"$"),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    // The pattern takes all up to the last quote on the line, so a quote within a command is kept:
    // "STOR a"b" gives STOR a"b.
    for (const QRegularExpressionMatch &m : command.globalMatch(log()))
        out << m.captured(1);
    return out;
}

bool StrictFtpServer::waitForLog(const QString &text, int count, int timeoutMs) const
{
    return waitForText([this] { return log(); }, text, count, timeoutMs);
}

QString StrictFtpServer::root() const
{
    return folder() + QStringLiteral("home/");
}

// Called by launchInGroup() for each attempt, after the port has been chosen, and writes its files
// anew each time. vsftpd gets a configuration file; pure-ftpd gets a user database and
// command-line arguments.
bool StrictFtpServer::writeConfiguration(const QString &certificate, const QString &key, QStringList &arguments)
{
    if (m_kind == Vsftpd) {
        // Run as the user who starts it, vsftpd needs no system user of its own and changes no root.
        QDir().mkpath(folder() + QStringLiteral("empty"));
        QFile conf(folder() + QStringLiteral("vsftpd.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write vsftpd.conf"));
        // The port fills %1; the four paths go in through one arg() call, so a percent sign in a
        // path is not taken for a place of the next, and both uses of %2 get the folder.
        // background=NO keeps vsftpd as the process that was started. Log-ons may be in the clear
        // here, while data connections must be encrypted.
        conf.write(QStringLiteral("listen=YES\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                                  "run_as_launching_user=YES\nseccomp_sandbox=NO\nsecure_chroot_dir=%2empty\n"
                                  "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nanon_root=%3\n"
                                  "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                  "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=NO\nforce_anon_data_ssl=YES\n"
                                  "rsa_cert_file=%4\nrsa_private_key_file=%5\n"
                                  "xferlog_enable=YES\nvsftpd_log_file=%2vsftpd.log\nlog_ftp_protocol=YES\n")
                       .arg(m_port)
                       .arg(folder(), root(), certificate, key)
                       .toUtf8());
        // Written last because vsftpd takes its settings line by line, and a later line replaces
        // an earlier one of the same name. A test can thus change a setting above as well as add
        // one.
        for (const QString &line : std::as_const(m_settings))
            conf.write(line.toUtf8() + '\n');
        arguments = {conf.fileName()};
        return true;
    }
    // pure-ftpd's own user, whose sessions run as nobody where the test runs as root.
    const bool root = ::geteuid() == 0;
    // The ids go both into the user database and to the home folder. The local `root` hides the
    // method of that name, which is why the folder is reached as this->root() from here on.
    const uid_t uid = root ? 65534 : ::geteuid();
    const gid_t gid = root ? 65534 : ::getegid();
    // The folder was made by root, and sessions that run as nobody could not store anything in it.
    // Where the test runs as an ordinary user, that user owns it already.
    if (root && ::chown(QFile::encodeName(this->root()).constData(), uid, gid) != 0)
        return fail(QStringLiteral("cannot give the home folder to nobody"));
    const char *hash = ::crypt(password().toUtf8().constData(), "$6$brevant$");
    // As with proftpd's users, a null pointer and a text that starts with '*' both mean that there
    // is no hash to write.
    if (!hash || *hash == '*')
        return fail(QStringLiteral("crypt() cannot hash the password"));
    QFile users(folder() + QStringLiteral("passwd"));
    if (!users.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the users file"));
    users.write(QStringLiteral("%1:%2:%3:%4::%5::::::::::::\n")
                    .arg(user(), QString::fromLatin1(hash))
                    .arg(uid)
                    .arg(gid)
                    .arg(QDir::cleanPath(this->root()))
                    .toUtf8());
    // pure-pw is a separate process and sees only what has left the buffer, so the file is closed
    // before it runs.
    users.close();
    QProcess makeDb;
    makeDb.start(QLatin1String(StrictFtpServers) + QStringLiteral("pure-ftpd/usr/bin/pure-pw"),
                 {QStringLiteral("mkdb"), folder() + QStringLiteral("users.pdb"), QStringLiteral("-f"), users.fileName()});
    // The server reads the database and not the text file, so it cannot start without this step. A
    // program that could not be started also ends here, as waitForFinished() then gives false.
    if (!makeDb.waitForFinished(StartTimeoutMs) || makeDb.exitCode() != 0)
        return fail(QStringLiteral("pure-pw mkdb failed: ") + QString::fromUtf8(makeDb.readAllStandardError()));
    // --tls=3 refuses clear connections for commands and data alike, unlike the vsftpd settings
    // above. -E shuts out anonymous users, so the one account in the database is the only way in,
    // and -H leaves out host name lookups.
    arguments = {QStringLiteral("-S"), QStringLiteral("127.0.0.1,%1").arg(m_port),
                 QStringLiteral("-l"), QStringLiteral("puredb:") + folder() + QStringLiteral("users.pdb"),
                 QStringLiteral("-E"), QStringLiteral("-H"), QStringLiteral("-f"), QStringLiteral("none"),
                 QStringLiteral("--tls=3"), QStringLiteral("-2"), certificate + QLatin1Char(',') + key};
    return true;
}

bool StrictFtpServer::start(const QString &certificate, const QString &key)
{
    if (!m_dir->isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString why = unavailableReason(m_kind);
    if (!why.isEmpty())
        return fail(why);
    // Made before the launch, since writeConfiguration() may have to change its owner and both
    // servers use it as the home folder.
    QDir().mkpath(root());
    return launchInGroup(name(), strictFtpProgram(m_kind),
                         [&](QStringList &arguments) { return writeConfiguration(certificate, key, arguments); });
}

// ---------------------------------------------------------------- HttpServer

bool HttpServer::start()
{
    // The web folder exists from here on, and files can be put into it for the server to give out.
    QDir().mkpath(root());
    return launchScript(QStringLiteral("http_server.py"), {root(), folder() + QStringLiteral("posts.jsonl")});
}

bool HttpServer::startTls(const QString &certificate, const QString &key)
{
    QDir().mkpath(root());
    // Remembered for url(), which gives https addresses from now on. start() leaves the flag
    // alone, so an object is meant for one kind of start.
    m_tls = true;
    return launchScript(QStringLiteral("http_server.py"),
                        {root(), folder() + QStringLiteral("posts.jsonl"), QStringLiteral("--tls"), certificate, key});
}

QString HttpServer::root() const
{
    return folder() + QStringLiteral("www/");
}

QString HttpServer::url(const QString &path) const
{
    // `path` follows a slash that is already there, so it is given without one: "a.txt" ends the
    // address in "/a.txt".
    return QStringLiteral("%1://127.0.0.1:%2/%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port()).arg(path);
}

void HttpServer::setReply(const QByteArray &body)
{
    // The folder is made by start() or startTls(), and a file that cannot be opened is passed over
    // without an error, so this is called after the start.
    QFile f(root() + QStringLiteral("reply.txt"));
    if (f.open(QIODevice::WriteOnly))
        f.write(body);
}

void HttpServer::setReplyTo(int post, const QByteArray &body, int status)
{
    // The number is part of the file names: setReplyTo(2, body, 503) writes the body to
    // reply-2.txt and "503" to status-2.txt. Like setReply(), it needs the folder that the start
    // has made.
    QFile f(root() + QStringLiteral("reply-%1.txt").arg(post));
    if (f.open(QIODevice::WriteOnly))
        f.write(body);
    QFile s(root() + QStringLiteral("status-%1.txt").arg(post));
    if (s.open(QIODevice::WriteOnly))
        s.write(QByteArray::number(status));
}

QList<QJsonObject> HttpServer::posts() const
{
    QList<QJsonObject> result;
    // One JSON object to a line. The empty piece after the last line end is skipped; a line that
    // does not parse still gives an empty object, so the number of entries stays that of the
    // lines.
    for (const QByteArray &line : TestEnvironment::readFile(folder() + QStringLiteral("posts.jsonl")).split('\n')) {
        if (!line.trimmed().isEmpty())
            result << QJsonDocument::fromJson(line).object();
    }
    return result;
}

// ---------------------------------------------------------------- ProxyServer

bool ProxyServer::start(const QString &user, const QString &password)
{
    QStringList args{folder() + QStringLiteral("proxy.log")};
    // Without a user the script gets no credentials at all, and the password is ignored.
    if (!user.isEmpty())
        args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    return launchScript(QStringLiteral("proxy_server.py"), args);
}

QStringList ProxyServer::requests() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("proxy.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// ---------------------------------------------------------------- ScriptedServer

bool ScriptedServer::start(const QStringList &steps)
{
    // The steps go to the script in a file, one to a line, so a step must not hold a line feed of
    // its own.
    QFile script(folder() + QStringLiteral("script.txt"));
    if (!script.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the script"));
    script.write(steps.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closed before the launch, so that the script finds every step on disk.
    script.close();
    QStringList args{script.fileName(), folder() + QStringLiteral("transcript.txt")};
    // The certificate and key go by position after the two file names, not behind an option as
    // with the other scripts.
    if (!m_tlsCertificate.isEmpty())
        args << m_tlsCertificate << m_tlsKey;
    return launchScript(QStringLiteral("scripted_server.py"), args);
}

// Makes one "send" step for each line of `text`, with LF or CR LF taken off. "a\r\nb\r\n" splits
// into "a\r", "b\r" and an empty piece, which become "send a", "send b" and a last step that is
// removed. The text must end with a line end, or its last real line is lost.
QStringList ScriptedServer::sendLines(const QByteArray &text)
{
    QStringList steps;
    for (const QByteArray &line : text.split('\n'))
        steps << QStringLiteral("send ") + QString::fromUtf8(line.chopped(line.endsWith('\r') ? 1 : 0));
    steps.removeLast(); // after the last line end
    return steps;
}

// The server's side of a protected FTP log-on, to be followed by further steps. The six "recv"
// steps stand for AUTH, USER, PASS, PBSZ, PROT and PWD in that order; "tls" comes straight after
// the 234 reply, where the client begins its handshake. The replies are fixed, so a client that
// sends its commands in another order gets the wrong answers.
QStringList ScriptedServer::ftpProtectedLogOn()
{
    return {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
            QStringLiteral("tls"), QStringLiteral("recv"), QStringLiteral("send 331 go on"), QStringLiteral("recv"),
            QStringLiteral("send 230 in"), QStringLiteral("recv"), QStringLiteral("send 200 PBSZ=0"),
            QStringLiteral("recv"), QStringLiteral("send 200 protected"), QStringLiteral("recv"),
            QStringLiteral("send 257 \"/\" here")};
}

// The log-on without encryption: the first two commands are refused with 500, then user, password
// and folder are answered as usual. There is no "tls" step, so the connection stays in the clear
// throughout.
QStringList ScriptedServer::ftpClearLogOn()
{
    return {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 500 no"), QStringLiteral("recv"),
            QStringLiteral("send 500 no"),    QStringLiteral("recv"), QStringLiteral("send 331 go on"),
            QStringLiteral("recv"),           QStringLiteral("send 230 in"), QStringLiteral("recv"),
            QStringLiteral("send 257 \"/\" here")};
}

// The steps for one upload, to be added after a log-on: three commands are read, for the passive
// port, the type and the store, and the file then comes over the data connection.
QStringList ScriptedServer::ftpStore(bool tls)
{
    QStringList steps{QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 type set"),
                      QStringLiteral("recv"), QStringLiteral("send 150 go ahead")};
    // The data connection is encrypted only after the 150 reply and before a byte is read; without
    // this step a client that protects its data would start a handshake no one answers.
    if (tls)
        steps << QStringLiteral("datatls");
    return steps << QStringLiteral("datarecv") << QStringLiteral("send 226 done");
}

// The length of 7 is given because the fourth byte is zero, at which fromLatin1() would otherwise
// stop after three. The bytes are below 0x80, so start() writes each as one byte of UTF-8, and
// none is a line end, so the step stays on one line of the script.
QString ScriptedServer::tlsProtocolVersionAlert()
{
    // One record of TLS 1.0: an alert, fatal, protocol version.
    return QStringLiteral("sendraw ") + QString::fromLatin1("\x15\x03\x01\x00\x02\x02\x46", 7);
}

// Begins with "connection", so the steps after it belong to a new connection and an earlier one
// must come before them. Two commands are refused with 502, the log-on then goes through in the
// clear, and one further command after the folder reply is refused too.
QStringList ScriptedServer::ftpTlsRefusedOnTheNextConnection()
{
    return {QStringLiteral("connection"),        QStringLiteral("send 220 ready"),    QStringLiteral("recv"),
            QStringLiteral("send 502 not here"), QStringLiteral("recv"),              QStringLiteral("send 502 not here"),
            QStringLiteral("recv"),              QStringLiteral("send 331 go on"),    QStringLiteral("recv"),
            QStringLiteral("send 230 in"),       QStringLiteral("recv"),              QStringLiteral("send 257 \"/\" here"),
            QStringLiteral("recv"),              QStringLiteral("send 502 not here")};
}

// The first connection agrees to TLS with 234 but sends an alert where the handshake should be
// answered; the list above then serves the connection the client makes next. A test can see from
// it what a client does when protection fails and a clear log-on is on offer.
QStringList ScriptedServer::ftpTlsStrippedOnTheNextLogOn()
{
    return QStringList{QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
                       tlsProtocolVersionAlert(), QStringLiteral("sleep 3000")}
           + ftpTlsRefusedOnTheNextConnection();
}

QStringList ScriptedServer::received() const
{
    return QString::fromUtf8(TestEnvironment::readFile(folder() + QStringLiteral("transcript.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray ScriptedServer::receivedInTheClear() const
{
    // The script's transcript has a second file beside it, with ".bytes" added to the name; it is
    // returned undecoded.
    return TestEnvironment::readFile(folder() + QStringLiteral("transcript.txt.bytes"));
}

// ---------------------------------------------------------------- DovecotServer

namespace {

// The mail owner: Dovecot will not hand a mailbox to root.
const uid_t MailUid = 65534;
// The ids are written into the users file and given to the mailbox folders and messages; the two
// have to agree, or the mail processes could not open what the test puts there.
const gid_t MailGid = 65534;

}

// The mailbox is prepared here and not in start(), so that a test can add messages before the
// server runs. A constructor cannot return a failure, so it is kept in m_prepared and reported by
// start().
DovecotServer::DovecotServer() : m_dir(std::make_unique<QTemporaryDir>())
{
    m_prepared = prepareFolder();
}

DovecotServer::~DovecotServer()
{
    // Stopped before the members go, as the temporary folder deletes itself together with the
    // mailbox Dovecot has open.
    stop();
}

QString DovecotServer::maildir() const
{
    return m_dir->path() + QStringLiteral("/mail/alice/Maildir/");
}

bool DovecotServer::prepareFolder()
{
    if (!m_dir->isValid())
        return false;
    const QString root = m_dir->path();
    // The mail processes run as the mail owner and must reach the mailbox.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir() + QLatin1String(sub));
    // Each level of the path is listed, the outer ones first, because mkpath() makes the folders
    // in between with the test's own user and mode.
    for (const QString &p : {root + QStringLiteral("/mail"), root + QStringLiteral("/mail/alice"), maildir(),
                             maildir() + QStringLiteral("cur"), maildir() + QStringLiteral("new"),
                             maildir() + QStringLiteral("tmp")}) {
        ::chmod(QFile::encodeName(p).constData(), 0755);
        if (::chown(QFile::encodeName(p).constData(), MailUid, MailGid) != 0 && ::geteuid() == 0)
            return false;
    }
    QFile users(root + QStringLiteral("/users"));
    if (!users.open(QIODevice::WriteOnly))
        return false;
    // {PLAIN} tells Dovecot that the password stands there as it is, not hashed. The ids are those
    // its mail processes take on, and the home folder is the parent of the Maildir. The file is
    // closed as `users` goes out of scope.
    users.write(QStringLiteral("alice:{PLAIN}secret:%1:%2::%3/mail/alice::\n").arg(MailUid).arg(MailGid).arg(root).toUtf8());
    return true;
}

void DovecotServer::addMessage(const QByteArray &raw, const QString &mailbox)
{
    // Counted for each message, whatever its mailbox, since the number makes the file name below
    // unique and sets its time stamp.
    ++m_added;
    // Other mailboxes are Maildir++ folders: ".Name" inside the Maildir.
    QString folder = maildir();
    if (!mailbox.isEmpty()) {
        // A mailbox "Archive" becomes the folder ".Archive/" with its own cur, new and tmp.
        // mkpath() does nothing for a folder that exists, so later messages can go to the same
        // mailbox.
        folder += QLatin1Char('.') + mailbox + QLatin1Char('/');
        for (const QString &p : {folder, folder + QStringLiteral("cur"), folder + QStringLiteral("new"), folder + QStringLiteral("tmp")}) {
            QDir().mkpath(p);
            ::chown(QFile::encodeName(p).constData(), MailUid, MailGid);
        }
    }
    // Dovecot numbers new messages by the time stamp in their names.
    const qint64 stamp = QDateTime::currentSecsSinceEpoch() - 100000 + m_added;
    // The stamp rises by one with each message even within a second, which keeps the order of
    // adding. At time 1000000 the second message gets 900002, well in the past, and its name
    // begins "900002.M2P".
    const QString name = QStringLiteral("%1.M%2P%3.brevant").arg(stamp).arg(m_added).arg(::getpid());
    const QString path = folder + QStringLiteral("new/") + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(raw);
        f.close();
    }
    ::chown(QFile::encodeName(path).constData(), MailUid, MailGid);
}

// Puts a message in the inbox that Dovecot can list but not open. The sizes in its name let the
// server tell the message's size without reading the file, so the failure comes only when the text
// is fetched.
void DovecotServer::addUnreadableMessage(const QByteArray &raw)
{
    ++m_added;
    const qint64 stamp = QDateTime::currentSecsSinceEpoch() - 100000 + m_added;
    // The size of the file, and the size with every line ended by CR LF, as Dovecot names them.
    const qsizetype bareLineFeeds = raw.count('\n') - raw.count("\r\n");
    // S is the size on disk, W the size with a CR added to each bare line feed. For "a\r\nb\n"
    // there are 5 bytes, two line feeds and one CR LF pair, so S=5 and W=6. Wrong values would
    // make Dovecot complain about the size and hide the failure a test is after.
    const QString name = QStringLiteral("%1.M%2P%3.brevant,S=%4,W=%5")
                             .arg(stamp)
                             .arg(m_added)
                             .arg(::getpid())
                             .arg(raw.size())
                             .arg(raw.size() + bareLineFeeds);
    QFile f(maildir() + QStringLiteral("new/") + name);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(raw);
        f.close();
    }
    // An empty set of permissions takes away every right, after the text is written. The file also
    // keeps the test's user as its owner, so makeReadable() has to change both.
    f.setPermissions(QFileDevice::Permissions());
}

void DovecotServer::makeReadable()
{
    // Goes over all inbox messages and not only the unreadable ones; for the others the owner is
    // the same as before.
    for (const QString &file : messageFiles()) {
        const QString path = maildir() + file;
        ::chown(QFile::encodeName(path).constData(), MailUid, MailGid);
        // Only the owner may read after this, so the change of owner above is what lets the mail
        // processes in.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QStringList DovecotServer::messageFiles() const
{
    QStringList files;
    // The new messages come first, then those Dovecot has moved to cur. Within each folder the
    // order is by name, which for messages added here follows the time stamp. The result therefore
    // need not be the order of adding once some have been moved. Mailboxes other than the inbox
    // are not looked at.
    for (const char *sub : {"new", "cur"}) {
        for (const QString &name : QDir(maildir() + QLatin1String(sub)).entryList(QDir::Files, QDir::Name))
            files << QLatin1String(sub) + QLatin1Char('/') + name;
    }
    return files;
}

QStringList DovecotServer::messageSubjects() const
{
    QStringList subjects;
    for (const QString &file : messageFiles()) {
        const QByteArray text = TestEnvironment::readFile(maildir() + file);
        // Takes the first line that begins with "Subject: ", without any continuation lines. A
        // message with no such line gives an empty text, so the result keeps one entry for each
        // file, in the order of messageFiles().
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Subject: ([^\r\n]*)"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(text));
        subjects << m.captured(1);
    }
    return subjects;
}

QString DovecotServer::log() const
{
    return QString::fromUtf8(TestEnvironment::readFile(m_dir->path() + QStringLiteral("/dovecot.log")));
}

bool DovecotServer::start()
{
    if (!m_prepared) {
        m_error = QStringLiteral("cannot prepare the mailbox: it must belong to uid %1, which takes root").arg(MailUid);
        return false;
    }
    const QString root = m_dir->path();
    QString conf = QString::fromUtf8(TestEnvironment::readFile(serversDir() + QStringLiteral("dovecot.conf.in")));
    if (conf.isEmpty()) {
        m_error = QStringLiteral("tests/servers/dovecot.conf.in is missing");
        return false;
    }
    // Two free ports; another test may take one between the probe and Dovecot's bind,
    // so a start that fails is tried again on other ports.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_imapPort = freePort();
        m_pop3Port = freePort();
        // The first probe is closed before the second opens, so the system may give out the same
        // number twice; the two services need different ports.
        while (m_pop3Port == m_imapPort)
            m_pop3Port = freePort();
        // Filled in from the untouched template at each attempt, as the placeholders must still be
        // there for the new ports.
        QString text = conf;
        text.replace(QStringLiteral("@DIR@"), root)
            .replace(QStringLiteral("@IMAP_PORT@"), QString::number(m_imapPort))
            .replace(QStringLiteral("@POP3_PORT@"), QString::number(m_pop3Port));
        if (!m_tlsCertificate.isEmpty()) {
            // The template's line has to read exactly "ssl = no" for this to take effect. The "<"
            // makes Dovecot take the content of the named file as the value.
            text.replace(QStringLiteral("ssl = no\n"), QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n")
                                                           .arg(m_tlsCertificate, m_tlsKey));
        }
        QFile file(root + QStringLiteral("/dovecot.conf"));
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write dovecot.conf");
            return false;
        }
        file.write(text.toUtf8());
        file.close();

        m_process = std::make_unique<QProcess>();
        ownProcessGroup(*m_process); // so that stop() reaches every process Dovecot starts
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // -F keeps Dovecot's master in the foreground, so that it stays the process QProcess
        // watches and the leader of the group stop() signals.
        m_process->start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), file.fileName()});
        if (!m_process->waitForStarted(StartTimeoutMs)) {
            m_error = QStringLiteral("dovecot did not start: ") + m_process->errorString();
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < StartTimeoutMs && m_process->state() == QProcess::Running) {
            // Both services have to answer, as the master may open one before the other and a test
            // may use either at once.
            if (portAccepts(m_imapPort) && portAccepts(m_pop3Port))
                return true;
            m_process->waitForFinished(50);
        }
        // The output and the log are read before stop(), while the process object is still that of
        // this attempt. A later attempt overwrites the message, so after the third the caller gets
        // the last one's.
        m_error = QStringLiteral("dovecot did not listen on %1 and %2:\n%3\n%4")
                      .arg(m_imapPort)
                      .arg(m_pop3Port)
                      .arg(QString::fromUtf8(m_process->readAll()), log());
        stop();
    }
    return false;
}

void DovecotServer::stop()
{
    // Dovecot's master takes a second to end its children one by one; the whole
    // process group goes at once.
    stopProcessGroup(m_process.get());
}
