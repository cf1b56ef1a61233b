#include "platform/net/FtpClient.h"

#include "platform/net/CurlSession.h"

#include "support/Servers.h"
#include "support/TestEnvironment.h"
#include "FtpTestClient.h"
#include "NetTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using NetTest::FtpTestClient;
using NetTest::op;

namespace {

// A scripted server whose step "tls" takes the handshake with the tests' certificate.
bool startWithTls(ScriptedServer &scripted, const QStringList &script)
{
    scripted.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
    return scripted.start(script);
}

}

TEST(FtpClientTls, ALogOnMadeAgainAfterTheServerTookTlsNeverSendsTheNameOrPasswordInTheClear)
{
    // Once a server has taken AUTH, a refusal of it on a later connection is what someone on the
    // way would forge (after a broken handshake, say) to have the log-on in the clear. The log-on
    // made again fails there, naming the server and saying what failed, and neither the name nor
    // the password reaches the wire in the clear: not in the client's own writes, nor in what the
    // server got.
    enum class Again { AfterBrokenHandshake, AfterTheServerEndedTheConnection, ANewLogOn };
    const QStringList refused = ScriptedServer::ftpTlsRefusedOnTheNextConnection();
    const struct {
        const char *why;
        QStringList script;
        bool passive;
        Again again;
    } cases[] = {
        {"a protocol-version alert on the first handshake, passive mode", ScriptedServer::ftpTlsStrippedOnTheNextLogOn(),
         true, Again::AfterBrokenHandshake},
        {"a protocol-version alert on the first handshake, active mode", ScriptedServer::ftpTlsStrippedOnTheNextLogOn(),
         false, Again::AfterBrokenHandshake},
        // Ended as an idle server ends it, once the log-on is over on the client's side too.
        {"a protected log-on whose connection the server ends; the next command logs on again",
         ScriptedServer::ftpProtectedLogOn() + QStringList{QStringLiteral("idle 1000 421 Idle time-out, closing")} + refused, true,
         Again::AfterTheServerEndedTheConnection},
        {"a protected log-on ended with a goodbye; the same client logs on anew",
         ScriptedServer::ftpProtectedLogOn()
             + QStringList{QStringLiteral("recv"), QStringLiteral("send 200 ok"), QStringLiteral("recv"),
                           QStringLiteral("send 221 bye")}
             + refused,
         true, Again::ANewLogOn},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        ASSERT_TRUE(startWithTls(scripted, k.script)) << scripted.errorString().toStdString();
        FtpTestClient c(scripted);
        c.ftp.setPassive(k.passive);
        c.ftp.connectToServer();
        int failedOperation = FtpClient::OpConnect;
        if (k.again != Again::AfterBrokenHandshake) {
            ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.lines.join('\n').toStdString();
            if (k.again == Again::AfterTheServerEndedTheConnection) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return c.ftp.state() == FtpClient::NotConnected; }, 10000));
                c.ftp.makeFolder(QStringLiteral("news"));
                failedOperation = FtpClient::OpMakeFolder;
            } else {
                c.ftp.disconnectFromServer();
                ASSERT_EQ(c.next(), op(FtpClient::OpDisconnect));
                c.ftp.connectToServer();
            }
        }
        EXPECT_EQ(c.next(), op(failedOperation, NetErr::InternalError)) << c.lines.join('\n').toStdString();
        const QString text = c.ftp.lastErrorText();
        // Said as it is, also where the first handshake never finished: the server offered TLS.
        for (const QString &words : {QStringLiteral("127.0.0.1 (port %1) has offered this program a protected (TLS) "
                                                    "connection before").arg(scripted.port()),
                                     QStringLiteral("the protected log-on could not be made"),
                                     QStringLiteral("(\"502 not here\")"),
                                     QStringLiteral("The user name and password were not sent")})
            EXPECT_TRUE(text.contains(words)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("has taken"))) << text.toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);

        const QByteArray clear = scripted.receivedInTheClear();
        for (const QByteArray &secret : {QByteArray("USER"), QByteArray("PASS"), QByteArray("secret")})
            EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
        EXPECT_TRUE(clear.contains("AUTH SSL")) << "the refusals were met: " << clear.toStdString();
        const qsizetype refused = c.lines.indexOf(QStringLiteral("502 not here"));
        ASSERT_GE(refused, 0) << c.lines.join('\n').toStdString();
        EXPECT_TRUE(c.lines.mid(refused).filter(QRegularExpression(QStringLiteral("^(USER|PASS|ACCT) "))).isEmpty())
            << c.lines.join('\n').toStdString();
    }
}

TEST(FtpClientTls, AServerThatTakesClearDataButRefusesFilesInTheClearIsToldInWordsAndTakesThemInPassiveMode)
{
    // vsftpd with force_anon_data_ssl and pure-ftpd with --tls=3 take "PROT C", all that active
    // mode can ask for, and then refuse the STOR (522, 521). The store says what the server wants,
    // what to do and which server it is, as a refusal of PROT C does; the server keeps no file,
    // and the log-on ends, since no file can go in that mode. In passive mode the file goes protected.
    const struct {
        StrictFtpServer::Kind kind;
        long refusal;
    } servers[] = {{StrictFtpServer::Vsftpd, 522}, {StrictFtpServer::PureFtpd, 521}};
    QStringList skipped;
    for (const auto &k : servers) {
        const QString unavailable = StrictFtpServer::unavailableReason(k.kind);
        if (!unavailable.isEmpty()) {
            skipped << unavailable;
            continue;
        }
        StrictFtpServer server(k.kind);
        SCOPED_TRACE(server.name().toStdString());
        ASSERT_TRUE(server.start(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key"))))
            << server.errorString().toStdString();
        const QString local = server.folder() + QStringLiteral("index.htm");
        NetTest::writeFile(local, "<html>the new issue</html>");
        for (const bool passive : {false, true}) {
            SCOPED_TRACE(passive ? "passive" : "active");
            FtpTestClient c(server.port(), server.user(), server.password());
            c.ftp.setPassive(passive);
            c.ftp.connectToServer();
            ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString();
            c.ftp.store(local, QStringLiteral("index.htm"));
            if (passive) {
                EXPECT_EQ(c.next(), op(FtpClient::OpStore)) << c.lines.join('\n').toStdString();
                EXPECT_TRUE(c.lines.contains(QStringLiteral("PROT P")));
                EXPECT_EQ(TestEnvironment::readFile(server.root() + QStringLiteral("index.htm")),
                          QByteArray("<html>the new issue</html>"));
                continue;
            }
            EXPECT_EQ(c.next(), op(FtpClient::OpStore, int(NetErr::ReplyBase + k.refusal))) << c.lines.join('\n').toStdString();
            const QString text = c.ftp.lastErrorText();
            for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(server.port()),
                                         QStringLiteral("requires protected data connections"),
                                         QStringLiteral("(\"%1 ").arg(k.refusal), QStringLiteral("No file was sent."),
                                         QStringLiteral("Use passive mode")})
                EXPECT_TRUE(text.contains(words)) << text.toStdString();
            EXPECT_TRUE(c.lines.contains(QStringLiteral("PROT C")));
            EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("index.htm")));
            // No file can go in this mode: the log-on has ended.
            EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
            EXPECT_EQ(NetTest::errorOf([&] { c.ftp.store(local, QStringLiteral("index.htm")); }), NetErr::NotConnected);
        }
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

TEST(FtpClientTls, AFailedHandshakeIsToldAsTheProtectedConnectionThatCouldNotBeMade)
{
    // The server takes AUTH and then answers the handshake with words in the clear: on the log-on
    // (where the client tries once more before it gives up), or on the data connection of a store
    // or a listing, which curl meets after the command went and would tell as "Bad PASV/EPSV
    // response: 150" (it takes the server's answer to the command for the answer to its next
    // try). What failed is said in words, with the server and port, and that nothing was sent;
    // after a data connection that failed, the control connection is given up, its replies out of
    // step.
    const QString garbage = QStringLiteral("data this is no TLS");
    // After the way to the data connection: TYPE, the command and its go-ahead, then the words
    // on the data connection, and whatever curl says after.
    const auto dataConnection = [&](const QStringList &opening) {
        return ScriptedServer::ftpProtectedLogOn() + opening
               + QStringList{QStringLiteral("recv"), QStringLiteral("send 200 type set"), QStringLiteral("recv"),
                             QStringLiteral("send 150 go ahead"), garbage, QStringLiteral("recv"), QStringLiteral("recv")};
    };
    const QStringList epsv{QStringLiteral("recv"), QStringLiteral("epsv")};
    const QStringList pasv{QStringLiteral("recv"), QStringLiteral("send 500 no EPSV here"), QStringLiteral("recv"),
                           QStringLiteral("pasv")};
    enum class Step { LogOn, Store, List };
    const struct {
        const char *why;
        QStringList script;
        Step step;
        QStringList words;
    } cases[] = {
        {"the log-on's handshake",
         {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
          QStringLiteral("send this is no TLS"), QStringLiteral("sleep 3000")},
         Step::LogOn,
         {QStringLiteral("The protected (TLS) connection to the web server 127.0.0.1 (port %1) could not be made"),
          QStringLiteral("its TLS handshake failed (wrong version number)"),
          QStringLiteral("neither the user name nor the password")}},
        {"a store's data connection after EPSV", dataConnection(epsv), Step::Store,
         {QStringLiteral("The file \"page.htm\" was not sent to the web server 127.0.0.1 (port %1)"),
          QStringLiteral("the protected (TLS) data connection for it could not be made"),
          QStringLiteral("Nothing of it was sent")}},
        {"a store's data connection after PASV", dataConnection(pasv), Step::Store,
         {QStringLiteral("The file \"page.htm\" was not sent to the web server 127.0.0.1 (port %1)"),
          QStringLiteral("the protected (TLS) data connection for it could not be made")}},
        {"a listing's data connection after EPSV", dataConnection(epsv), Step::List,
         {QStringLiteral("The folder's list could not be read from the web server 127.0.0.1 (port %1)"),
          QStringLiteral("the protected (TLS) data connection for it could not be made")}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        ASSERT_TRUE(startWithTls(scripted, k.script)) << scripted.errorString().toStdString();
        FtpTestClient c(scripted);
        c.ftp.connectToServer();
        int failed = FtpClient::OpConnect;
        if (k.step != Step::LogOn) {
            ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.lines.join('\n').toStdString();
            const QString local = scripted.folder() + QStringLiteral("page.htm");
            NetTest::writeFile(local, "<html>page</html>");
            if (k.step == Step::Store)
                c.ftp.store(local, QStringLiteral("page.htm"));
            else
                c.ftp.list();
            failed = k.step == Step::Store ? FtpClient::OpStore : FtpClient::OpList;
        }
        EXPECT_EQ(c.next(), op(failed, NetErr::InternalError)) << c.lines.join('\n').toStdString();
        const QString text = c.ftp.lastErrorText();
        for (const QString &words : k.words)
            EXPECT_TRUE(text.contains(QString(words).replace(QStringLiteral("%1"), QString::number(scripted.port()))))
                << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("PASV"))) << text.toStdString();
        // Nothing went: the server took no file or request.
        EXPECT_FALSE(text.contains(QStringLiteral("took the"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("error:"))) << text.toStdString();
        EXPECT_EQ(c.ftp.state(), FtpClient::NotConnected);
    }
}

TEST(FtpClientTls, ALogOnMadeAgainToAServerThatRefusesProtectedFilesStillRequiresTlsAndSendsFilesAsBefore)
{
    // A server that takes AUTH and refuses PROT P has its files in the clear on the first log-on,
    // its commands inside TLS. A log-on made anew requires TLS, which asks for protected files too:
    // refused again, it is made once more asking for files in the clear, still inside TLS.
    // The log-on up to the answer to PROT, which the last step gives.
    const auto logOnUntilProt = [](const QString &answer) {
        return QStringList{QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
                           QStringLiteral("tls"), QStringLiteral("recv"), QStringLiteral("send 331 go on"),
                           QStringLiteral("recv"), QStringLiteral("send 230 in"), QStringLiteral("recv"),
                           QStringLiteral("send 200 PBSZ=0"), QStringLiteral("recv"), QStringLiteral("send ") + answer};
    };
    const QString refused = QStringLiteral("534 not protected here");
    const QStringList folder = {QStringLiteral("recv"), QStringLiteral("send 257 \"/\" here")};
    const QStringList first = logOnUntilProt(refused) + folder
                              + QStringList{QStringLiteral("recv"), QStringLiteral("send 200 ok"), QStringLiteral("recv"),
                                            QStringLiteral("send 221 bye")};
    const QStringList again = logOnUntilProt(refused) + QStringList{QStringLiteral("recv")};
    const QStringList onceMore = logOnUntilProt(QStringLiteral("200 clear")) + folder + QStringList{QStringLiteral("recv")};
    ScriptedServer scripted;
    ASSERT_TRUE(startWithTls(scripted, first + QStringList{QStringLiteral("connection")} + again
                                           + QStringList{QStringLiteral("connection")} + onceMore))
        << scripted.errorString().toStdString();
    FtpTestClient c(scripted);
    c.ftp.connectToServer();
    ASSERT_EQ(c.next(), op(FtpClient::OpConnect)) << c.lines.join('\n').toStdString();
    c.ftp.disconnectFromServer();
    ASSERT_EQ(c.next(), op(FtpClient::OpDisconnect));
    c.lines.clear();
    c.ftp.connectToServer();
    EXPECT_EQ(c.next(), op(FtpClient::OpConnect)) << c.ftp.lastErrorText().toStdString() << "\n"
                                                  << c.lines.join('\n').toStdString();
    EXPECT_EQ(c.lines.filter(QStringLiteral("PROT ")), QStringList({QStringLiteral("PROT P"), QStringLiteral("PROT C")}))
        << c.lines.join('\n').toStdString();
    EXPECT_EQ(c.lines.filter(QRegularExpression(QStringLiteral("^AUTH "))).size(), 2) << c.lines.join('\n').toStdString();
    EXPECT_EQ(c.ftp.state(), FtpClient::Connected);
    const QByteArray clear = scripted.receivedInTheClear();
    for (const QByteArray &secret : {QByteArray("USER"), QByteArray("PASS"), QByteArray("secret")})
        EXPECT_FALSE(clear.contains(secret)) << clear.toStdString();
}
