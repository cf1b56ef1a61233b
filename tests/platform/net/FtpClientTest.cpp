#include "platform/net/FtpClient.h"

#include "platform/net/CurlSession.h"
#include "platform/net/FtpTlsServers.h"

#include "support/Servers.h"
#include "FtpTestClient.h"
#include "NetTestSupport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using NetTest::errorOf;
using NetTest::FtpTestClient;
using NetTest::op;
using NetTest::writeFile;

namespace {

// A scripted server's log-on as curl holds it (AUTH TLS and AUTH SSL refused, USER, PASS, PWD),
// then the steps given.
QStringList afterLogOn(const QStringList &steps)
{
    return ScriptedServer::ftpClearLogOn() + steps;
}

// The folder changes, stores, listings and new folders the server got after the last log-on.
QStringList folderCommands(const FtpServer &server)
{
    const QStringList all = server.commands();
    return all.mid(all.lastIndexOf(QStringLiteral("PASS ****")) + 1)
        .filter(QRegularExpression(QStringLiteral("^(CWD|XCWD|CDUP|XCUP|MKD|STOR|LIST)( |$)")));
}


}

TEST(FtpClient, UploadMakesFoldersAndStoresFilesThatAListingThenShows)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDir().mkpath(server.root() + QStringLiteral("www"));
    const QString local = server.folder() + QStringLiteral("12_news.htm");
    QByteArray page;
    for (int i = 0; i < 20000; ++i)
        page += "<p>line</p>\n";
    writeFile(local, page);

    FtpTestClient c(server);
    QSignalSpy progress(&c.ftp, &FtpClient::progress);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
    EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
    c.ftp.changeFolder(QStringLiteral("www"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    c.ftp.makeFolder(QStringLiteral("news"));
    EXPECT_EQ(c.next(), op(FtpClient::OpMakeFolder));
    c.ftp.changeFolder(QStringLiteral("news"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    c.ftp.makeFolder(QStringLiteral("2004"));
    EXPECT_EQ(c.next(), op(FtpClient::OpMakeFolder));
    c.ftp.changeFolder(QStringLiteral("2004"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("www/news/2004"));
    c.ftp.store(local, QStringLiteral("news.htm"));
    EXPECT_EQ(c.next(), op(FtpClient::OpStore));
    c.ftp.store(local, QStringLiteral("Übersicht.htm"));
    EXPECT_EQ(c.next(), op(FtpClient::OpStore));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), page.size());

    c.ftp.changeToParent();
    EXPECT_EQ(c.next(), op(FtpClient::OpParentFolder));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("www/news"));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    ASSERT_EQ(c.items.size(), 1) << c.items.join('\n').toStdString();
    EXPECT_TRUE(c.items.first().startsWith(QLatin1Char('d')));
    EXPECT_TRUE(c.items.first().endsWith(QStringLiteral(" 2004")));

    c.items.clear();
    c.ftp.changeFolder(QStringLiteral("2004"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    EXPECT_EQ(c.items.size(), 2);
    EXPECT_EQ(c.items.filter(QRegularExpression(QStringLiteral("^-.* %1 .* news\\.htm$").arg(page.size()))).size(), 1)
        << c.items.join('\n').toStdString();
    EXPECT_EQ(c.items.filter(QStringLiteral("Übersicht.htm")).size(), 1);

    c.ftp.disconnectFromServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpDisconnect));
    EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("QUIT")));
    EXPECT_TRUE(c.lines.contains(QStringLiteral("PASS ****")));
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, server.password()));

    // Each step goes from where the one before left the server.
    EXPECT_EQ(folderCommands(server),
              QStringList({"CWD www", "MKD news", "CWD news", "MKD 2004", "CWD 2004", "STOR news.htm",
                           "STOR Übersicht.htm", "CDUP", "LIST", "CWD 2004", "LIST"}));
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("www/news/2004/news.htm")), page);
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("www/news/2004/Übersicht.htm")), page);
    // The states the upload window shows, in the order they came.
    for (int s : {FtpClient::Connecting, FtpClient::UserSent, FtpClient::PasswordSent, FtpClient::Connected,
                  FtpClient::ChangingFolder, FtpClient::MakingFolder, FtpClient::Negotiating, FtpClient::Negotiated,
                  FtpClient::Listing, FtpClient::Storing, FtpClient::Disconnecting, FtpClient::NotConnected})
        EXPECT_TRUE(c.states.contains(s)) << s;
}

TEST(FtpClient, ActiveModeWorksToo)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QString local = server.folder() + QStringLiteral("page.htm");
    writeFile(local, "<html></html>");
    FtpTestClient c(server);
    c.ftp.setPassive(false);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
    c.ftp.store(local, QStringLiteral("index.htm"));
    EXPECT_EQ(c.next(), op(FtpClient::OpStore));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^(EPRT|PORT) "))).isEmpty()) << c.lines.join('\n').toStdString();
    EXPECT_TRUE(c.lines.filter(QRegularExpression(QStringLiteral("^(EPSV|PASV)"))).isEmpty());
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("index.htm")), QByteArray("<html></html>"));
    EXPECT_EQ(c.items.filter(QStringLiteral("index.htm")).size(), 1);
}

TEST(FtpClient, FolderChangesFollowTheServerAndAMissingFolderFailsOnlyThatStep)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDir().mkpath(server.root() + QStringLiteral("a/b/c"));
    FtpTestClient c(server);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));

    c.ftp.changeFolder(QStringLiteral("a/b/c"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    c.ftp.changeToParent();
    EXPECT_EQ(c.next(), op(FtpClient::OpParentFolder));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("a/b"));

    c.ftp.changeFolder(QStringLiteral("missing"));
    const QPair<int, int> failed = c.next();
    EXPECT_EQ(failed, op(FtpClient::OpChangeFolder, 20550));
    EXPECT_TRUE(c.ftp.lastErrorText().startsWith(QStringLiteral("550 "))) << c.ftp.lastErrorText().toStdString();
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("a/b"));
    EXPECT_EQ(c.ftp.state(), FtpClient::Connected);

    // An empty name changes nothing, and Done still comes from the event loop.
    c.ftp.changeFolder(QString());
    EXPECT_EQ(c.done.size(), 0);
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("a/b"));

    c.ftp.changeFolder(QStringLiteral("/a"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("/a"));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    ASSERT_EQ(c.items.size(), 1);
    EXPECT_TRUE(c.items.first().endsWith(QStringLiteral(" b")));
    // One command a change, the path as given; nothing for the empty name.
    EXPECT_EQ(folderCommands(server), QStringList({"CWD a/b/c", "CDUP", "CWD missing", "CWD /a", "LIST"}));
}

TEST(FtpClient, ANewConnectionIsWalkedBackToTheCurrentFolderFirst)
{
    // The server drops the connection between two operations; the next one logs on again.
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDir().mkpath(server.root() + QStringLiteral("www/pics"));
    const QString local = server.folder() + QStringLiteral("logo.jpg");
    writeFile(local, "picture");
    FtpTestClient c(server);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
    c.ftp.changeFolder(QStringLiteral("www"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
    ASSERT_TRUE(server.dropConnections());
    c.ftp.store(local, QStringLiteral("logo.jpg"));
    EXPECT_EQ(c.next(), op(FtpClient::OpStore)) << c.ftp.lastErrorText().toStdString();
    EXPECT_EQ(folderCommands(server), QStringList({"CWD www", "STOR logo.jpg"}));
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("www/logo.jpg")), QByteArray("picture"));

    // A change goes from the current folder too.
    ASSERT_TRUE(server.dropConnections());
    c.ftp.changeFolder(QStringLiteral("pics"));
    EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder)) << c.ftp.lastErrorText().toStdString();
    EXPECT_EQ(folderCommands(server), QStringList({"CWD www", "CWD pics"}));
    EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("www/pics"));
}

TEST(FtpClient, ANewFolderReachesTheServerWhateverBecameOfTheConnectionMeanwhile)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDir().mkpath(server.root() + QStringLiteral("www"));
    writeFile(server.root() + QStringLiteral("www/notes"), "a file"); // MKD of its name is refused
    struct Case {
        const char *why;
        QString name;
        std::function<bool(FtpTestClient &)> before;
        int expected;
    };
    const QList<Case> cases = {
        {"a refusal keeps the connection", QStringLiteral("notes"), {}, 20550},
        {"the server dropped the connection: a new one is walked back first", QStringLiteral("news"),
         [&](FtpTestClient &) { return server.dropConnections(); }, 0},
        {"the connection was idle longer than the time-out", QStringLiteral("pics"),
         [](FtpTestClient &c) {
             c.ftp.setTimeout(1); // the idle spell outlasts it without a long wait
             QTest::qWait(1500);
             return true;
         },
         0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        FtpTestClient c(server);
        c.ftp.connectToServer();
        ASSERT_EQ(c.next(), op(FtpClient::OpConnect));
        c.ftp.changeFolder(QStringLiteral("www"));
        ASSERT_EQ(c.next(), op(FtpClient::OpChangeFolder));
        if (k.before) {
            ASSERT_TRUE(k.before(c));
        }
        const qsizetype logOns = server.commands().count(QStringLiteral("PASS ****"));
        c.ftp.makeFolder(k.name);
        EXPECT_EQ(c.next(), op(FtpClient::OpMakeFolder, k.expected)) << c.ftp.lastErrorText().toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
        // Sent, and from the folder the client stands in.
        EXPECT_EQ(folderCommands(server), QStringList({QStringLiteral("CWD www"), QStringLiteral("MKD ") + k.name}));
        if (k.expected == 0) {
            EXPECT_TRUE(QFileInfo(server.root() + QStringLiteral("www/") + k.name).isDir());
        } else {
            EXPECT_TRUE(c.ftp.lastErrorText().startsWith(QStringLiteral("550 "))) << c.ftp.lastErrorText().toStdString();
            // The next command goes over the same connection.
            c.ftp.list();
            EXPECT_EQ(c.next(), op(FtpClient::OpList));
            EXPECT_EQ(server.commands().count(QStringLiteral("PASS ****")), logOns);
        }
    }
}

TEST(FtpClient, AnAnswerThatIsThereAtOnceDoesNotLeaveTheTransferWaiting)
{
    // The server's answer to EPSV is there the moment curl looks for it (here it comes with the
    // answer before, as a quick server's does): curl then leaves the data connection unopened
    // until something makes it look again. The session's heartbeat, which would, is made too
    // long to matter.
    struct Heartbeat {
        Heartbeat() { CurlSession::setHeartbeatInterval(600000); }
        ~Heartbeat() { CurlSession::setHeartbeatInterval(100); }
    } heartbeat;
    ScriptedServer scripted;
    ASSERT_TRUE(scripted.start(afterLogOn({QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("recv"),
                                           QStringLiteral("send 200 ascii"), QStringLiteral("recv"),
                                           QStringLiteral("send 150 here it comes"),
                                           QStringLiteral("data -rw-r--r-- 1 web web 13 Mar 14 2005 index.htm"),
                                           QStringLiteral("dataclose"), QStringLiteral("send 226 done"),
                                           QStringLiteral("sleep 2000")})))
        << scripted.errorString().toStdString();
    FtpTestClient c(scripted);
    c.ftp.setTimeout(60);
    c.ftp.connectToServer();
    ASSERT_EQ(c.next(), op(FtpClient::OpConnect));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList)) << c.lines.join('\n').toStdString();
    EXPECT_EQ(c.items, QStringList{QStringLiteral("-rw-r--r-- 1 web web 13 Mar 14 2005 index.htm")});
}

TEST(FtpClient, AListingAfterStoresIsInTextModeAgain)
{
    // Stores set the server to binary mode without curl's knowledge; curl, believing the server
    // still in text mode after its first listing, would not ask for it again.
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QString local = server.folder() + QStringLiteral("page.htm");
    writeFile(local, "<html>\r\n</html>\n");
    FtpTestClient c(server);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    for (const QString &name : {QStringLiteral("a.htm"), QStringLiteral("b.htm")}) {
        c.ftp.store(local, name);
        EXPECT_EQ(c.next(), op(FtpClient::OpStore));
    }
    c.ftp.list();
    EXPECT_EQ(c.next(), op(FtpClient::OpList));
    const QStringList types = c.lines.filter(QRegularExpression(QStringLiteral("^(TYPE [AI]|LIST|STOR .*)$")));
    EXPECT_EQ(types, (QStringList{QStringLiteral("TYPE A"), QStringLiteral("LIST"), QStringLiteral("TYPE I"),
                                  QStringLiteral("STOR a.htm"), QStringLiteral("STOR b.htm"), QStringLiteral("TYPE A"),
                                  QStringLiteral("LIST")}));
    EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("b.htm")), QByteArray("<html>\r\n</html>\n"));
}

TEST(FtpClient, AStoreThatFailsOnTheWayTellsWhyAndKeepsTheConnectionOnlyAfterARefusal)
{
    FtpServer server; // only for its folder
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    // Larger than the connection holds on its way: a server that drops the data connection
    // finds the client still sending.
    const QString local = server.folder() + QStringLiteral("page.htm");
    writeFile(local, QByteArray(16 * 1024 * 1024, 'x'));
    struct Case {
        const char *why;
        QStringList steps; // after the log-on
        int expected;
        int stateAfter;
    };
    const QList<Case> cases = {
        {"the server refuses the file: its words, and the connection stays",
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 binary"),
          QStringLiteral("recv"), QStringLiteral("send 553 not allowed here"), QStringLiteral("sleep 3000")},
         20553, FtpClient::Connected},
        {"the server hangs up instead of answering", {QStringLiteral("recv"), QStringLiteral("close")},
         NetErr::Disconnected, FtpClient::NotConnected},
        {"no answer within the time-out", {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"),
                                           QStringLiteral("send 200 binary"), QStringLiteral("recv"), QStringLiteral("sleep 5000")},
         NetErr::TimedOut, FtpClient::NotConnected},
        {"an answer to EPSV without a port", {QStringLiteral("recv"), QStringLiteral("send 229 Entering Extended Passive Mode"),
                                              QStringLiteral("sleep 3000")},
         NetErr::InternalError, FtpClient::NotConnected},
        {"the server drops the data connection, then says why: its words, and the connection stays",
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 binary"),
          QStringLiteral("recv"), QStringLiteral("send 150 go ahead"), QStringLiteral("dataclose"), QStringLiteral("sleep 200"),
          QStringLiteral("send 426 No space left on device; transfer aborted."), QStringLiteral("sleep 3000")},
         20426, FtpClient::Connected},
        {"the server drops the data connection and says nothing: the drop, once the time-out has passed",
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 binary"),
          QStringLiteral("recv"), QStringLiteral("send 150 go ahead"), QStringLiteral("dataclose"), QStringLiteral("sleep 5000")},
         NetErr::ConnectionReset, FtpClient::NotConnected},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        ASSERT_TRUE(scripted.start(afterLogOn(k.steps))) << scripted.errorString().toStdString();
        FtpTestClient c(scripted);
        c.ftp.setTimeout(1);
        c.ftp.connectToServer();
        ASSERT_EQ(c.next(), op(FtpClient::OpConnect));
        c.ftp.store(local, QStringLiteral("page.htm"));
        EXPECT_EQ(c.next(), op(FtpClient::OpStore, k.expected)) << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.state(), k.stateAfter);
        if (k.expected > NetErr::ReplyBase + 100) {
            EXPECT_TRUE(c.ftp.lastErrorText().startsWith(QString::number(k.expected - NetErr::ReplyBase)));
        }
    }
}

TEST(FtpClient, FailuresArriveInDoneWithTheirNumbers)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const ClosedPort closed;
    struct Case {
        const char *name;
        QStringList script; // a scripted server instead of the real one
        QString host;
        int port;
        QString password;
        int expected;
    };
    const QList<Case> cases = {
        {"wrong password", {}, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("wrong"), 20530},
        {"unknown host", {}, NetTest::unknownHost(), 21, server.password(), NetErr::HostNotFound},
        {"refused", {}, QStringLiteral("127.0.0.1"), closed.port(), server.password(), NetErr::ConnectionRefused},
        {"no greeting", {QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), 0, server.password(), NetErr::TimedOut},
        {"closes after USER", {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 500 no AUTH"),
                               QStringLiteral("recv"), QStringLiteral("send 500 no AUTH"), QStringLiteral("recv"),
                               QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), 0, server.password(), NetErr::Disconnected},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer scripted;
        int port = k.port;
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(scripted.start(k.script)) << scripted.errorString().toStdString();
            port = scripted.port();
        }
        FtpTestClient c(port);
        c.ftp.setServer(k.host);
        c.ftp.setUserName(server.user());
        c.ftp.setPassword(k.password);
        c.ftp.setTimeout(1);
        c.ftp.connectToServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpConnect, k.expected));
        EXPECT_EQ(c.ftp.lastError(), k.expected);
        EXPECT_FALSE(c.ftp.lastErrorText().isEmpty());
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
    }

    // A text that cannot name a host is not found either, and is told the same way: through
    // Done, never raised from the call.
    FtpTestClient bad(21);
    bad.ftp.setServer(QStringLiteral("ftp://example.org"));
    EXPECT_EQ(errorOf([&] { bad.ftp.connectToServer(); }), 0);
    EXPECT_EQ(bad.next(), op(FtpClient::OpConnect, NetErr::HostNotFound));
    EXPECT_EQ(bad.ftp.lastError(), NetErr::HostNotFound);
    EXPECT_EQ(bad.ftp.state(), FtpClient::NotConnected);
}

TEST(FtpClient, OneOperationAtATimeAndALocalFileThatIsMissingFailsAtOnce)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QString local = server.folder() + QStringLiteral("big.bin");
    writeFile(local, QByteArray(2 * 1024 * 1024, 'x'));
    FtpTestClient c(server);
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect));

    EXPECT_EQ(errorOf([&] { c.ftp.store(server.folder() + QStringLiteral("missing.htm"), QStringLiteral("x.htm")); }), 53);
    EXPECT_EQ(c.ftp.state(), FtpClient::Connected);

    c.ftp.store(local, QStringLiteral("big.bin"));
    EXPECT_EQ(errorOf([&] { c.ftp.list(); }), NetErr::Busy);
    EXPECT_EQ(errorOf([&] { c.ftp.makeFolder(QStringLiteral("x")); }), NetErr::Busy);
    EXPECT_EQ(c.next(), op(FtpClient::OpStore)) << c.lines.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(server.root() + QStringLiteral("big.bin")).size(), 2 * 1024 * 1024);
    // Names that would add a command are refused before they reach the server.
    EXPECT_EQ(errorOf([&] { c.ftp.makeFolder(QStringLiteral("x\r\nDELE big.bin")); }), NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.ftp.changeFolder(QStringLiteral("x\r\nRMD y")); }), NetErr::InvalidArgument);
    EXPECT_TRUE(QFile::exists(server.root() + QStringLiteral("big.bin")));
}

TEST(FtpClient, DisconnectEndsARunningOperationWithOnlyItsOwnDone)
{
    FtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QString local = server.folder() + QStringLiteral("big.bin");
    writeFile(local, QByteArray(8 * 1024 * 1024, 'x'));
    for (const char *running : {"store", "empty folder change"}) {
        SCOPED_TRACE(running);
        FtpTestClient c(server);
        c.ftp.connectToServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
        if (QByteArray(running) == "store")
            c.ftp.store(local, QStringLiteral("big.bin"));
        else
            c.ftp.changeFolder(QString());
        c.ftp.disconnectFromServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpDisconnect));
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
        QCoreApplication::processEvents();
        EXPECT_TRUE(c.done.isEmpty());
        // The client is ready for the next connection.
        c.ftp.connectToServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpConnect));
    }
}

TEST(FtpClient, UsesTlsWhenOfferedWhateverItsCertificateAndTakesThePortFromTheHostText)
{
    FtpServer server;
    server.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QDir().mkpath(server.root() + QStringLiteral("www"));
    const QString local = server.folder() + QStringLiteral("page.htm");
    const QByteArray page = QByteArray("<html><body>").append(QByteArray(70000, 'x')).append("</body></html>");
    writeFile(local, page);

    // The log-on and the commands run inside TLS, with the data channel protected too in
    // passive mode (a file stored and the folder listed), also where the certificate does not
    // verify: then a line after the handshake says why, once for each connection (active mode
    // logs on twice, see below). The port comes with the host text.
    for (const NetTest::OfferedTls &k : NetTest::offeredTlsCases()) {
        CurlSession::setTrustedAuthorities(k.trusted ? NetTest::fixture(QStringLiteral("selfsigned.crt")) : QString());
        for (const bool passive : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (passive ? ", passive" : ", active"));
            // Each a first log-on of the program to the server (one known to take TLS is asked
            // for clear files inside TLS at once, in active mode).
            FtpTlsServers::forget();
            const QString name = QStringLiteral("%1-%2.htm").arg(k.host).arg(passive);
            FtpTestClient c(server);
            c.ftp.setServer(QStringLiteral("%1:%2").arg(k.host).arg(server.port()));
            c.ftp.setPort(21);
            c.ftp.setPassive(passive);
            c.ftp.connectToServer();
            EXPECT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
            c.ftp.changeFolder(QStringLiteral("www"));
            EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder));
            c.ftp.store(local, name);
            EXPECT_EQ(c.next(), op(FtpClient::OpStore)) << c.ftp.lastErrorText().toStdString();
            c.ftp.list();
            EXPECT_EQ(c.next(), op(FtpClient::OpList)) << c.ftp.lastErrorText().toStdString();
            c.ftp.disconnectFromServer();
            EXPECT_EQ(c.next(), op(FtpClient::OpDisconnect));
            const QString conversation = c.lines.join('\n');
            EXPECT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^AUTH (TLS|SSL)$"))).isEmpty());
            // A data connection the server opens cannot be protected by curl: the files go in
            // the clear, asked for as such, while the log-on stays inside TLS.
            EXPECT_TRUE(c.lines.contains(passive ? QStringLiteral("PROT P") : QStringLiteral("PROT C")))
                << conversation.toStdString();
            EXPECT_TRUE(c.lines.contains(QStringLiteral("CWD www")));
            EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("www/") + name), page);
            EXPECT_EQ(c.items.filter(name).size(), 1) << c.items.join('\n').toStdString();

            const QStringList unverified = NetTest::unverifiedTlsLines(c.lines);
            EXPECT_EQ(unverified.size(), k.unverified.isEmpty() ? 0 : passive ? 1 : 2) << conversation.toStdString();
            for (const QString &line : unverified)
                EXPECT_TRUE(line.contains(k.unverified)) << line.toStdString();
            if (!unverified.isEmpty()) {
                // Right after the handshake, before the name goes out.
                const qsizetype note = c.lines.indexOf(unverified.first());
                ASSERT_GT(note, 0);
                EXPECT_TRUE(c.lines.at(note - 1).startsWith(QLatin1String("234 "))) << conversation.toStdString();
                EXPECT_TRUE(c.lines.at(note + 1).startsWith(QLatin1String("USER "))) << conversation.toStdString();
            }
        }
    }
    CurlSession::setTrustedAuthorities(QString());
}

TEST(FtpClient, EveryFileOfAnUploadReachesAServerThatWantsItsTlsSessionReusedOnEachDataConnection)
{
    // A stock proftpd takes a protected data connection only when it resumes the TLS session of
    // the control connection, as do many hosting servers. One log-on stores several files, lists
    // the folder between them and stores again, in both modes: every file arrives whole. Also
    // from a server that takes TLS 1.3 alone, which refuses the TLS 1.2 the client otherwise
    // keeps to.
    const QString unavailable = ProftpdServer::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("news.htm"), QByteArray("<html><body>").append(QByteArray(70000, 'x')).append("</body></html>")},
        {QStringLiteral("news.rdf"), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss/>")},
        {QStringLiteral("archive.htm"), QByteArray("<html>archive</html>")},
    };
    const struct {
        const char *why;
        QStringList directives;
        QString version; // of every connection the server's TLS log tells of
    } servers[] = {
        {"TLS 1.2 and 1.3 offered: the client keeps to 1.2", {}, QStringLiteral("TLSv1.2")},
        {"TLS 1.3 alone", {QStringLiteral("TLSProtocol TLSv1.3")}, QStringLiteral("TLSv1.3")},
    };
    for (const auto &k : servers) {
        SCOPED_TRACE(k.why);
        ProftpdServer server;
        server.setDirectives(k.directives);
        ASSERT_TRUE(server.start(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
            << server.errorString().toStdString();
        QDir().mkpath(server.root() + QStringLiteral("www"));
        for (const bool passive : {true, false}) {
            SCOPED_TRACE(passive ? "passive" : "active");
            const QString prefix = passive ? QStringLiteral("passive-") : QStringLiteral("active-");
            FtpTestClient c(server.port(), server.user(), server.password());
            c.ftp.setPassive(passive);
            c.ftp.connectToServer();
            ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
            c.ftp.changeFolder(QStringLiteral("www"));
            EXPECT_EQ(c.next(), op(FtpClient::OpChangeFolder)) << c.ftp.lastErrorText().toStdString();
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (i == files.size() - 1) {
                    c.ftp.list();
                    EXPECT_EQ(c.next(), op(FtpClient::OpList)) << c.ftp.lastErrorText().toStdString();
                }
                const QString local = server.folder() + files.at(i).first;
                writeFile(local, files.at(i).second);
                c.ftp.store(local, prefix + files.at(i).first);
                EXPECT_EQ(c.next(), op(FtpClient::OpStore)) << files.at(i).first.toStdString() << ": "
                                                            << c.ftp.lastErrorText().toStdString();
            }
            c.ftp.disconnectFromServer();
            EXPECT_EQ(c.next(), op(FtpClient::OpDisconnect));
            // Inside TLS where curl can protect them (in passive mode), asked for in the clear else.
            EXPECT_TRUE(c.lines.contains(passive ? QStringLiteral("PROT P") : QStringLiteral("PROT C")))
                << c.lines.join('\n').toStdString();
            EXPECT_EQ(c.items.filter(prefix).size(), 2) << c.items.join('\n').toStdString();
            for (const auto &[name, bytes] : files)
                EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("www/") + prefix + name), bytes)
                    << name.toStdString();
        }
        const QString log = server.tlsLog();
        EXPECT_FALSE(log.contains(QStringLiteral("did not reuse"))) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral(" connection accepted")),
                  log.count(QRegularExpression(k.version + QStringLiteral(" (data )?connection accepted"))))
            << log.toStdString();
    }
}

TEST(FtpClient, AServerThatNeverAnswersTheGoodbyeHoldsTheDisconnectOnlyForTheTimeOut)
{
    ScriptedServer scripted;
    ASSERT_TRUE(scripted.start(afterLogOn({QStringLiteral("recv"), QStringLiteral("send 200 still here"),
                                           QStringLiteral("recv"), QStringLiteral("sleep 20000")})))
        << scripted.errorString().toStdString();
    FtpTestClient c(scripted);
    c.ftp.setTimeout(1);
    c.ftp.connectToServer();
    ASSERT_EQ(c.next(), op(FtpClient::OpConnect));
    QElapsedTimer waited;
    waited.start();
    c.ftp.disconnectFromServer();
    EXPECT_EQ(c.next().first, int(FtpClient::OpDisconnect));
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
    EXPECT_TRUE(scripted.received().contains(QStringLiteral("QUIT")));
}

TEST(FtpClient, AStoreTheServerCutsOffGivesTheServersReasonInEveryMode)
{
    // The server drops the data connection and then gives its reason on the control connection:
    // the store fails with that reply, whichever way the file goes, and the connection stays.
    struct Mode {
        const char *name;
        bool tls;
        bool passive;
    };
    const Mode modes[] = {{"plain, passive", false, true},
                          {"plain, active", false, false},
                          {"TLS, passive", true, true},
                          {"TLS, active", true, false}};
    CurlSession::setTrustedAuthorities(NetTest::fixture(QStringLiteral("selfsigned.crt")));
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.name);
        FtpServer server;
        if (m.tls)
            server.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
        server.fillDiskAfter(200000);
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // More than the connection holds on its way, so the client is still sending.
        const QString local = server.folder() + QStringLiteral("big.bin");
        writeFile(local, QByteArray(32 * 1024 * 1024, 'x'));
        FtpTestClient c(server);
        c.ftp.setPassive(m.passive);
        c.ftp.connectToServer();
        ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
        c.ftp.store(local, QStringLiteral("big.bin"));
        EXPECT_EQ(c.next(), op(FtpClient::OpStore, NetErr::ReplyBase + 426)) << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.lastErrorText(), QStringLiteral("426 No space left on device; transfer aborted."));
        EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
        EXPECT_EQ(m.tls, !c.lines.filter(QRegularExpression(QStringLiteral("^234 "))).isEmpty()); // AUTH taken
    }
    CurlSession::setTrustedAuthorities(QString());
}

TEST(FtpClient, ACommandAfterTheServerEndedTheIdleConnectionLogsOnAgainAndIsSentOnce)
{
    // Real servers end a connection left idle past their own time-out with "421" and close it:
    // a stock proftpd at a short TimeoutIdle, in the clear and inside TLS, a stock vsftpd at a
    // short idle_session_timeout inside TLS (it wants files protected, and its data connections to
    // resume the log-on's TLS session), and a scripted server
    // that says so and closes. curl alone would take those words for the answer to its next
    // command. The client says at once that it is no longer connected (in the clear, the server's
    // words go to the conversation's log); its next command logs on again, walks back to the folder
    // it stood in and goes to the server once. On proftpd a page is stored before the idle spell,
    // which in the clear goes over the connection without curl (see FtpDirectStore). Where the
    // first log-on was protected, the one made again is too.
    struct Server {
        const char *why;
        int port;
        bool clear;
        std::function<bool()> idleEnded;        // the server's own mark that it ended the session
        std::function<QStringList()> commands;  // every command it got, in order
        QString root;                           // where its folders are, if on disk
        std::function<QString()> log;
        QString user = QStringLiteral("web");
    };
    const QString certificate = NetTest::fixture(QStringLiteral("selfsigned.crt"));
    const QString key = NetTest::fixture(QStringLiteral("selfsigned.key"));
    const bool withProftpd = ProftpdServer::unavailableReason().isEmpty();
    ProftpdServer plain;
    ProftpdServer tls;
    ScriptedServer scripted;
    QList<Server> servers;
    for (ProftpdServer *p : {&plain, &tls}) {
        if (!withProftpd)
            break;
        p->setDirectives(p == &plain ? QStringList{"TimeoutIdle 2", "TLSEngine off"} : QStringList{"TimeoutIdle 2"});
        ASSERT_TRUE(p->start(certificate, key)) << p->errorString().toStdString();
        QDir().mkpath(p->root() + QStringLiteral("www"));
        servers.append({p == &plain ? "proftpd in the clear" : "proftpd inside TLS", p->port(), p == &plain,
                        [p] { return p->waitForLog(QStringLiteral("FTP session closed.")); },
                        [p] { return p->commands(); }, p->root(), [p] { return p->systemLog(); }});
    }
    const bool withVsftpd = StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd).isEmpty();
    StrictFtpServer vsftpd(StrictFtpServer::Vsftpd);
    if (withVsftpd) {
        // Asked for the password, so that each log-on shows as one.
        vsftpd.setSettings({QStringLiteral("idle_session_timeout=2"), QStringLiteral("no_anon_password=NO")});
        ASSERT_TRUE(vsftpd.start(certificate, key)) << vsftpd.errorString().toStdString();
        QDir().mkpath(vsftpd.root() + QStringLiteral("www"));
        servers.append({"vsftpd inside TLS", vsftpd.port(), false,
                        [&] { return vsftpd.waitForLog(QStringLiteral("Control connection terminated")); },
                        [&] { return vsftpd.commands(); }, vsftpd.root(), [&] { return vsftpd.log(); }, vsftpd.user()});
    }
    const QString goodbye = QStringLiteral("421 Idle timeout (2 seconds): closing control connection");
    ASSERT_TRUE(scripted.start(afterLogOn({"idle 2000 " + goodbye, QStringLiteral("send 250 CWD command successful"),
                                           "idle 2000 " + goodbye, QStringLiteral("send 257 \"/www/news\" created"),
                                           "idle 2000 " + goodbye})))
        << scripted.errorString().toStdString();
    servers.append({"a server that says 421 and closes", scripted.port(), true,
                    [&] {
                        QElapsedTimer waited;
                        waited.start();
                        while (!scripted.received().contains(QStringLiteral("-- idle time-out")) && waited.elapsed() < 15000)
                            QTest::qWait(5);
                        return scripted.received().contains(QStringLiteral("-- idle time-out"));
                    },
                    [&] { return scripted.received(); }, QString(), [&] { return scripted.received().join('\n'); }});

    for (const Server &s : servers) {
        SCOPED_TRACE(s.why);
        FtpTestClient c(s.port, s.user, QStringLiteral("secret"));
        c.ftp.connectToServer();
        ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
        c.ftp.changeFolder(QStringLiteral("www"));
        ASSERT_EQ(c.next(), op(FtpClient::OpChangeFolder)) << c.ftp.lastErrorText().toStdString();
        if (!s.root.isEmpty()) {
            const QString local = s.root + QStringLiteral("../page.htm");
            writeFile(local, "<html>page</html>");
            c.ftp.store(local, QStringLiteral("index.htm"));
            ASSERT_EQ(c.next(), op(FtpClient::OpStore)) << c.ftp.lastErrorText().toStdString();
        }
        ASSERT_TRUE(s.idleEnded()) << s.log().toStdString();
        QElapsedTimer waited;
        waited.start();
        while (c.ftp.state() != FtpClient::NotConnected && waited.elapsed() < 5000)
            QTest::qWait(5);
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected) << "the client still says it is connected";
        EXPECT_EQ(s.clear, !c.lines.filter(QRegularExpression(QStringLiteral("^421 Idle timeout "))).isEmpty())
            << c.lines.join('\n').toStdString();
        c.states.clear();

        c.ftp.makeFolder(QStringLiteral("news"));
        EXPECT_EQ(c.next(), op(FtpClient::OpMakeFolder)) << c.ftp.lastErrorText().toStdString() << "\n"
                                                         << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
        EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("www"));
        EXPECT_TRUE(c.states.contains(FtpClient::Connecting)) << "the log-on is shown as it is made again";
        const QStringList all = s.commands();
        EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^PASS "))).size(), 2) << all.join('\n').toStdString();
        qsizetype lastLogOn = all.size();
        while (lastLogOn > 0 && !all.at(lastLogOn - 1).startsWith(QLatin1String("PASS ")))
            --lastLogOn;
        EXPECT_EQ(all.mid(lastLogOn).filter(QRegularExpression(QStringLiteral("^(CWD|CDUP|MKD) "))),
                  QStringList({QStringLiteral("CWD www"), QStringLiteral("MKD news")}))
            << all.join('\n').toStdString();
        EXPECT_EQ(all.filter(QStringLiteral("MKD ")).size(), 1);
        if (!s.clear) {
            const qsizetype firstLogOn = all.indexOf(all.filter(QRegularExpression(QStringLiteral("^PASS "))).value(0));
            const QStringList between = all.mid(firstLogOn, lastLogOn - firstLogOn);
            EXPECT_FALSE(between.filter(QRegularExpression(QStringLiteral("^AUTH "))).isEmpty())
                << "the log-on made again is protected: " << all.join('\n').toStdString();
        }
        if (!s.root.isEmpty()) {
            EXPECT_TRUE(QFileInfo(s.root + QStringLiteral("www/news")).isDir());
            EXPECT_EQ(TestEnvironment::readFile(s.root + QStringLiteral("www/index.htm")), QByteArray("<html>page</html>"));
        }
    }
    if (!withProftpd || !withVsftpd)
        GTEST_SKIP() << "not against every real server: " << ProftpdServer::unavailableReason().toStdString() << " "
                     << StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd).toStdString();
}

TEST(FtpClient, AServerThatRequiresProtectedFilesIsToldOfInActiveModeBeforeAnyFileGoes)
{
    // A stock proftpd with TLSRequired on refuses "PROT C" (534). curl cannot protect a data
    // connection that the server opens and would store anyway, in the clear: the server refuses
    // it (425) and keeps an empty file in place of the page. In active mode the log-on fails
    // instead, saying why and what to do, and no command touches a file; in passive mode the
    // page goes protected.
    const QString unavailable = ProftpdServer::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    ProftpdServer server;
    server.setDirectives({QStringLiteral("TLSRequired on")});
    ASSERT_TRUE(server.start(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
        << server.errorString().toStdString();
    const QString page = server.root() + QStringLiteral("index.htm");
    writeFile(page, "<html>as published before</html>");
    const QString local = server.folder() + QStringLiteral("index.htm");
    writeFile(local, "<html>the new issue</html>");

    FtpTestClient active(server.port(), server.user(), server.password());
    active.ftp.setPassive(false);
    active.ftp.connectToServer();
    EXPECT_EQ(active.next(), op(FtpClient::OpConnect, NetErr::ReplyBase + 534)) << active.lines.join('\n').toStdString();
    const QString text = active.ftp.lastErrorText();
    for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(server.port()),
                                 QStringLiteral("requires protected data connections"),
                                 QStringLiteral("\"534 Unwilling to accept security parameters\""),
                                 QStringLiteral("No file was sent."), QStringLiteral("Use passive mode")})
        EXPECT_TRUE(text.contains(words)) << text.toStdString();
    EXPECT_EQ(active.ftp.state(), FtpClient::NotConnected);
    EXPECT_EQ(errorOf([&] { active.ftp.store(local, QStringLiteral("index.htm")); }), NetErr::NotConnected);
    EXPECT_TRUE(server.commands().filter(QRegularExpression(QStringLiteral("^(STOR|APPE|DELE|RNFR) "))).isEmpty())
        << server.commands().join('\n').toStdString();
    EXPECT_EQ(TestEnvironment::readFile(page), QByteArray("<html>as published before</html>"));

    FtpTestClient passive(server.port(), server.user(), server.password());
    passive.ftp.connectToServer();
    ASSERT_EQ(passive.next(), op(FtpClient::OpConnect)) << passive.ftp.lastErrorText().toStdString();
    passive.ftp.store(local, QStringLiteral("index.htm"));
    EXPECT_EQ(passive.next(), op(FtpClient::OpStore)) << passive.ftp.lastErrorText().toStdString();
    EXPECT_TRUE(passive.lines.contains(QStringLiteral("PROT P")));
    EXPECT_EQ(TestEnvironment::readFile(page), QByteArray("<html>the new issue</html>"));
}

TEST(FtpClient, AServerWithoutATlsVersionInCommonIsNamedWithWhatItAsksAndWhatTheClientOffers)
{
    // The server takes AUTH and then refuses every TLS version the client offers: with the alert
    // a server gives for it (here at once, as one that speaks only an older TLS does), or, as a
    // stock proftpd set to TLS 1.1 alone does under OpenSSL 3, with an "internal error" alert
    // written in TLS 1.1. The log-on is tried once more offering TLS 1.3 too, and then fails with
    // words rather than OpenSSL's.
    const bool withProftpd = ProftpdServer::unavailableReason().isEmpty();
    ProftpdServer proftpd;
    ScriptedServer scripted;
    ASSERT_TRUE(scripted.start({QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
                                ScriptedServer::tlsProtocolVersionAlert(), QStringLiteral("sleep 3000")}))
        << scripted.errorString().toStdString();
    QList<QPair<QString, int>> servers{{QStringLiteral("a protocol-version alert"), scripted.port()}};
    if (withProftpd) {
        proftpd.setDirectives({QStringLiteral("TLSProtocol TLSv1.1")});
        ASSERT_TRUE(proftpd.start(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
            << proftpd.errorString().toStdString();
        servers.append({QStringLiteral("proftpd with TLS 1.1 alone"), proftpd.port()});
    }
    for (const auto &[why, port] : servers) {
        SCOPED_TRACE(why.toStdString());
        FtpTestClient c(port, QStringLiteral("web"), QStringLiteral("secret"));
        c.ftp.connectToServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpConnect, NetErr::InternalError)) << c.lines.join('\n').toStdString();
        const QString text = c.ftp.lastErrorText();
        for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(port),
                                     QStringLiteral("asks for a version of TLS older than TLS 1.2"),
                                     QStringLiteral("this program offers TLS 1.2 and TLS 1.3")})
            EXPECT_TRUE(text.contains(words)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("error:"))) << text.toStdString();
        EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^AUTH "))).size(), 2) << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
    }
    if (!withProftpd)
        GTEST_SKIP() << "only against the scripted server: " << ProftpdServer::unavailableReason().toStdString();
}
