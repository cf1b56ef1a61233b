#include "platform/net/FtpClient.h"

#include "support/Servers.h"
#include "FtpTestClient.h"
#include "NetTestSupport.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using NetTest::FtpTestClient;
using NetTest::op;

TEST(FtpClient, AnOperationThatMeetsTheServersEndOnItsWayIsMadeAgainOverANewLogOnOnceUnlessItMayHaveBeenDone)
{
    // A server's idle time-out can end the connection just as the next operation's first command
    // goes: it answers that command "421" and closes, or closes without a word. The server has
    // then done nothing of the operation: it is made again over a new log-on (inside TLS where the
    // first was), walked back to the current folder, and done once. A new folder whose command went
    // and had no answer may have been made: that failure is told, and no second log-on follows.
    const QString end = QStringLiteral("send 421 Idle timeout (2 seconds): closing control connection");
    enum class Step { Store, List, MakeFolder, ChangeFolder };
    const struct {
        const char *why;
        bool tls;
        Step step;
        QStringList met;   // the first connection's steps after the log-on: the end meeting the step
        QStringList again; // the next connection's steps after its log-on, when the step is made again
        int error;         // of the step; 0 when it is made again and done
    } cases[] = {
        {"a store whose data connection is asked for as the server ends, in the clear", false, Step::Store,
         {QStringLiteral("recv"), end}, ScriptedServer::ftpStore(false), 0},
        {"a store whose first command meets a close without a word, in the clear", false, Step::Store,
         {QStringLiteral("recv")}, ScriptedServer::ftpStore(false), 0},
        {"a store whose STOR goes unanswered as the server closes, inside TLS", true, Step::Store,
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 type set"),
          QStringLiteral("recv")},
         ScriptedServer::ftpStore(true), 0},
        {"a listing whose data connection is asked for as the server ends, inside TLS", true, Step::List,
         {QStringLiteral("recv"), end},
         {QStringLiteral("recv"), QStringLiteral("epsv"), QStringLiteral("recv"), QStringLiteral("send 200 ascii"),
          QStringLiteral("recv"), QStringLiteral("send 150 here it comes"), QStringLiteral("datatls"),
          QStringLiteral("data drwxr-xr-x 2 web web 512 Mar 14 2005 news"), QStringLiteral("dataclose"),
          QStringLiteral("send 226 done")},
         0},
        {"a new folder answered 421: not made, so made again", false, Step::MakeFolder, {QStringLiteral("recv"), end},
         {QStringLiteral("recv"), QStringLiteral("send 257 \"/news\" created")}, 0},
        {"a folder change answered 421, inside TLS", true, Step::ChangeFolder, {QStringLiteral("recv"), end},
         {QStringLiteral("recv"), QStringLiteral("send 250 in www")}, 0},
        {"a new folder whose command went without an answer: perhaps made, so told", false, Step::MakeFolder,
         {QStringLiteral("recv")}, {}, NetErr::Disconnected},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        scripted.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
        const QStringList logOn = k.tls ? ScriptedServer::ftpProtectedLogOn() : ScriptedServer::ftpClearLogOn();
        // The connection made again stays until the client's goodbye.
        QStringList script = logOn + k.met + QStringList{QStringLiteral("connection")} + logOn + k.again
                             + QStringList{QStringLiteral("recv")};
        if (k.again.isEmpty())
            script = logOn + k.met + QStringList{QStringLiteral("connection"), QStringLiteral("note -- logged on again")};
        ASSERT_TRUE(scripted.start(script)) << scripted.errorString().toStdString();
        FtpTestClient c(scripted);
        c.ftp.connectToServer();
        ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.lines.join('\n').toStdString();
        const QString local = scripted.folder() + QStringLiteral("page.htm");
        NetTest::writeFile(local, "<html>the page</html>");
        int operation = 0;
        switch (k.step) {
        case Step::Store:
            c.ftp.store(local, QStringLiteral("page.htm"));
            operation = FtpClient::OpStore;
            break;
        case Step::List:
            c.ftp.list();
            operation = FtpClient::OpList;
            break;
        case Step::MakeFolder:
            c.ftp.makeFolder(QStringLiteral("news"));
            operation = FtpClient::OpMakeFolder;
            break;
        case Step::ChangeFolder:
            c.ftp.changeFolder(QStringLiteral("www"));
            operation = FtpClient::OpChangeFolder;
            break;
        }
        EXPECT_EQ(c.next(), op(operation, k.error)) << c.ftp.lastErrorText().toStdString() << "\n"
                                                    << c.lines.join('\n').toStdString();
        const QStringList received = scripted.received();
        const int logOns = int(received.filter(QRegularExpression(QStringLiteral("^PASS "))).size());
        if (k.error != 0) {
            EXPECT_EQ(logOns, 1) << received.join('\n').toStdString();
            EXPECT_FALSE(received.contains(QStringLiteral("-- logged on again")));
            continue;
        }
        EXPECT_EQ(logOns, 2) << received.join('\n').toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
        if (k.tls) {
            EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^234 "))).size(), 2) << c.lines.join('\n').toStdString();
        }
        switch (k.step) {
        case Step::Store:
            EXPECT_EQ(received.filter(QStringLiteral("-- data ")),
                      QStringList{QStringLiteral("-- data 21 bytes: <html>the page</html>")})
                << received.join('\n').toStdString();
            break;
        case Step::List:
            EXPECT_EQ(c.items.filter(QStringLiteral("news")).size(), 1) << c.items.join('\n').toStdString();
            break;
        case Step::MakeFolder:
            EXPECT_EQ(c.lines.filter(QStringLiteral("257 \"/news\" created")).size(), 1);
            break;
        case Step::ChangeFolder:
            EXPECT_EQ(c.ftp.currentFolder(), QStringLiteral("www"));
            break;
        }
    }
}

TEST(FtpClient, AServerThatEndsALogOnWith421IsToldInItsOwnWordsNotAsATimeOut)
{
    // curl takes every 421 for a time-out; the server has said what it is, at the first log-on and
    // at one made again after it ended an idle connection.
    const QString refusal = QStringLiteral("421 Too many connections (8) from this IP");
    const struct {
        const char *why;
        bool again;
    } cases[] = {
        {"the first log-on", false},
        {"the log-on made again for a store", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        const QStringList refused{QStringLiteral("send ") + refusal};
        // The server ends the idle connection once the client has seen its log-on through.
        const QString loggedOn = scripted.folder() + QStringLiteral("logged-on");
        const QStringList script = k.again ? ScriptedServer::ftpClearLogOn()
                                                 + QStringList{QStringLiteral("waitfor ") + loggedOn,
                                                               QStringLiteral("send 421 Idle timeout"), QStringLiteral("connection")}
                                                 + refused
                                           : refused;
        ASSERT_TRUE(scripted.start(script)) << scripted.errorString().toStdString();
        FtpTestClient c(scripted);
        c.ftp.connectToServer();
        int operation = FtpClient::OpConnect;
        if (k.again) {
            ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.lines.join('\n').toStdString();
            NetTest::writeFile(loggedOn, "");
            // The server's end of the idle connection is seen before the store.
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.ftp.state() == FtpClient::NotConnected; }, 10000));
            const QString local = scripted.folder() + QStringLiteral("page.htm");
            NetTest::writeFile(local, "<html>the page</html>");
            c.ftp.store(local, QStringLiteral("page.htm"));
            operation = FtpClient::OpStore;
        }
        EXPECT_EQ(c.next(), op(operation, NetErr::ReplyBase + 421)) << c.ftp.lastErrorText().toStdString();
        EXPECT_EQ(c.ftp.lastErrorText(), refusal);
    }
}

TEST(FtpClient, AStockServerWithNoRoomForAnotherLogOnIsToldInItsOwnWords)
{
    // A stock vsftpd that takes one connection from an address answers the next one's greeting
    // "421" in words of its own; curl would call that a time-out. Tried at the first log-on and
    // at one made again after the server ended an idle connection that had taken TLS.
    if (const QString why = StrictFtpServer::unavailableReason(StrictFtpServer::Vsftpd); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    StrictFtpServer vsftpd(StrictFtpServer::Vsftpd);
    vsftpd.setSettings({QStringLiteral("max_per_ip=1"), QStringLiteral("idle_session_timeout=2")});
    ASSERT_TRUE(vsftpd.start(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
        << vsftpd.errorString().toStdString();
    const QString refusal = QStringLiteral("421 There are too many connections from your internet address.");
    // Another connection from this address, taken up by the server once it has been greeted. A
    // session that has just ended (the start's look at the port, the test's last) may still be
    // counted for a moment: the server refuses while it is, and is asked again.
    const auto holdTheRoom = [&](QTcpSocket &other) {
        for (int tries = 0; tries < 200; ++tries) {
            other.abort();
            other.connectToHost(QStringLiteral("127.0.0.1"), quint16(vsftpd.port()));
            QByteArray greeting;
            while (!greeting.contains('\n') && other.waitForReadyRead(10000))
                greeting += other.readAll();
            if (greeting.startsWith("220"))
                return true;
            if (!greeting.startsWith("421"))
                return false;
            other.waitForDisconnected(10000);
        }
        return false;
    };
    {
        SCOPED_TRACE("the first log-on");
        QTcpSocket other;
        ASSERT_TRUE(holdTheRoom(other));
        FtpTestClient c(vsftpd.port(), vsftpd.user(), vsftpd.password());
        c.ftp.connectToServer();
        EXPECT_EQ(c.next(), op(FtpClient::OpConnect, NetErr::ReplyBase + 421)) << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.lastErrorText(), refusal);
    }
    {
        SCOPED_TRACE("the log-on made again for a store");
        FtpTestClient c(vsftpd.port(), vsftpd.user(), vsftpd.password());
        // Until the server no longer counts the connection the first part held.
        QPair<int, int> logOn;
        for (int tries = 0; tries < 200; ++tries) {
            c.ftp.connectToServer();
            logOn = c.next();
            if (logOn != op(FtpClient::OpConnect, NetErr::ReplyBase + 421))
                break;
        }
        ASSERT_EQ(logOn, op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
        ASSERT_FALSE(c.lines.filter(QRegularExpression(QStringLiteral("^234 "))).isEmpty()) << "the log-on took TLS";
        // The server's end of the idle connection, then the room taken before the store.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.ftp.state() == FtpClient::NotConnected; }, 15000));
        QTcpSocket other;
        ASSERT_TRUE(holdTheRoom(other));
        const QString local = vsftpd.root() + QStringLiteral("../page.htm");
        NetTest::writeFile(local, "<html>the page</html>");
        c.ftp.store(local, QStringLiteral("page.htm"));
        EXPECT_EQ(c.next(), op(FtpClient::OpStore, NetErr::ReplyBase + 421)) << c.lines.join('\n').toStdString();
        EXPECT_EQ(c.ftp.lastErrorText(), refusal);
        EXPECT_FALSE(QFile::exists(vsftpd.root() + QStringLiteral("page.htm")));
    }
}
