#include "platform/net/FtpClient.h"

#include "platform/net/CurlSession.h"

#include "support/Servers.h"
#include "FtpTestClient.h"
#include "NetTestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using NetTest::FtpTestClient;
using NetTest::op;

namespace {

// The alert a server sends for a TLS version it will not speak, as one record of TLS 1.0.
QString protocolVersionAlert()
{
    return QStringLiteral("sendraw ") + QString::fromLatin1("\x15\x03\x01\x00\x02\x02\x46", 7);
}

// A log-on inside TLS as curl holds it (AUTH, the handshake, USER, PASS, PBSZ, PROT P, PWD).
QStringList protectedLogOn()
{
    return {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
            QStringLiteral("tls"), QStringLiteral("recv"), QStringLiteral("send 331 go on"), QStringLiteral("recv"),
            QStringLiteral("send 230 in"), QStringLiteral("recv"), QStringLiteral("send 200 PBSZ=0"),
            QStringLiteral("recv"), QStringLiteral("send 200 protected"), QStringLiteral("recv"),
            QStringLiteral("send 257 \"/\" here")};
}

// What someone on the way plays on the next connection: AUTH TLS and AUTH SSL refused, then a
// server that would take the name and password in the clear.
QStringList refusedTls()
{
    return {QStringLiteral("connection"),      QStringLiteral("send 220 ready"),   QStringLiteral("recv"),
            QStringLiteral("send 502 not here"), QStringLiteral("recv"),           QStringLiteral("send 502 not here"),
            QStringLiteral("recv"),            QStringLiteral("send 331 go on"),   QStringLiteral("recv"),
            QStringLiteral("send 230 in"),     QStringLiteral("recv"),             QStringLiteral("send 257 \"/\" here")};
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
    const struct {
        const char *why;
        QStringList first; // the first connection's part of the script
        bool passive;
        Again again;
    } cases[] = {
        {"a protocol-version alert on the first handshake, passive mode",
         {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
          protocolVersionAlert(), QStringLiteral("sleep 3000")},
         true, Again::AfterBrokenHandshake},
        {"a protocol-version alert on the first handshake, active mode",
         {QStringLiteral("send 220 ready"), QStringLiteral("recv"), QStringLiteral("send 234 go ahead"),
          protocolVersionAlert(), QStringLiteral("sleep 3000")},
         false, Again::AfterBrokenHandshake},
        {"a protected log-on whose connection the server ends; the next command logs on again",
         protectedLogOn() + QStringList{QStringLiteral("close")}, true, Again::AfterTheServerEndedTheConnection},
        {"a protected log-on ended with a goodbye; the same client logs on anew",
         protectedLogOn() + QStringList{QStringLiteral("recv"), QStringLiteral("send 200 ok"), QStringLiteral("recv"),
                                        QStringLiteral("send 221 bye")},
         true, Again::ANewLogOn},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        ScriptedServer scripted;
        scripted.offerTls(NetTest::fixture(QStringLiteral("selfsigned.crt")), NetTest::fixture(QStringLiteral("selfsigned.key")));
        ASSERT_TRUE(scripted.start(k.first + refusedTls())) << scripted.errorString().toStdString();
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
        for (const QString &words : {QStringLiteral("127.0.0.1 (port %1)").arg(scripted.port()),
                                     QStringLiteral("the protected log-on could not be made"),
                                     QStringLiteral("(\"502 not here\")"),
                                     QStringLiteral("The user name and password were not sent")})
            EXPECT_TRUE(text.contains(words)) << text.toStdString();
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
