#include "platform/net/PopClient.h"

#include "support/Servers.h"
#include "NetTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using NetTest::errorOf;

namespace {

struct Client {
    PopClient pop;
    QStringList lines;

    explicit Client(int port)
    {
        QObject::connect(&pop, &PopClient::protocolLine, [this](const QString &l) { lines << l; });
        pop.setServer(QStringLiteral("127.0.0.1"));
        pop.setPort(port);
        pop.setTimeout(10);
    }
    Client(const DovecotServer &server, const QString &password = QStringLiteral("secret")) : Client(server.pop3Port())
    {
        pop.setUserName(server.user());
        pop.setPassword(password);
    }
};

// Dovecot notices a dropped connection on its own time; wait for the files to settle.
QStringList filesAfterSettling(const DovecotServer &server, int expected)
{
    for (int i = 0; i < 50 && server.messageFiles().size() != expected; ++i)
        QThread::msleep(20);
    return server.messageFiles();
}

}

TEST(PopClient, ReadsTheSeededMailboxWithTheRightFields)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    server.addMessage(NetTest::bigReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    ASSERT_TRUE(c.pop.connectToServer()) << c.pop.lastErrorText().toStdString();
    EXPECT_EQ(c.pop.state(), PopClient::Connected);
    ASSERT_EQ(c.pop.messageCount(), 3);
    EXPECT_GT(c.pop.messageSize(2), 100000);

    const MailMessage plain = c.pop.retrieve(0);
    QStringList names;
    for (const auto &h : plain.headers())
        names << h.name;
    EXPECT_EQ(names, (QStringList{"Received", "Reply-To", "From", "To", "Subject", "Message-ID", "Date", "Content-Type",
                                  "Content-Transfer-Encoding"}));
    EXPECT_EQ(plain.header(QStringLiteral("reply-to")), QStringLiteral("\"Hans Meier\" <hans@example.org>"));
    EXPECT_EQ(plain.from(), QStringLiteral("Jörg Ünger <joerg@example.org>"));
    EXPECT_EQ(plain.fromAddress(), QStringLiteral("joerg@example.org"));
    EXPECT_EQ(plain.to(), QStringLiteral("\"News\" <news@example.net>, other@example.net"));
    EXPECT_EQ(plain.subject(), QStringLiteral("Abmelden bitte – danke"));
    EXPECT_EQ(plain.messageId(), QStringLiteral("<1@example.org>"));
    EXPECT_EQ(plain.date(), QDateTime(QDate(2004, 12, 14), QTime(10, 11, 12), Qt::OffsetFromUTC, -5 * 3600));
    EXPECT_EQ(plain.mainType(), QStringLiteral("text"));
    EXPECT_EQ(plain.contentType(), QStringLiteral("text/plain"));
    EXPECT_EQ(plain.bodyText(), QStringLiteral("Bitte streichen Sie mich. Grüße\r\n"));
    EXPECT_TRUE(plain.headerText().startsWith(QStringLiteral("Received: from mx.example.org")));
    EXPECT_TRUE(plain.headerText().endsWith(QStringLiteral("Content-Transfer-Encoding: quoted-printable")));

    const MailMessage alternative = c.pop.retrieve(1);
    EXPECT_EQ(alternative.mainType(), QStringLiteral("multipart"));
    // The line break before a boundary belongs to the boundary.
    EXPECT_EQ(alternative.partTexts(), (QStringList{QStringLiteral("Bitte aufnehmen ä"), QStringLiteral("<p>Bitte aufnehmen</p>")}));

    QSignalSpy progress(&c.pop, &PopClient::progress);
    const MailMessage big = c.pop.retrieve(2);
    EXPECT_EQ(big.subject(), QStringLiteral("Big"));
    ASSERT_FALSE(progress.isEmpty());
    const QList<QVariant> last = progress.last();
    EXPECT_EQ(last.at(0).toInt(), 2);
    EXPECT_EQ(last.at(3).toLongLong(), c.pop.messageSize(2));
    EXPECT_EQ(last.at(1).toInt(), 100);
    EXPECT_EQ(last.at(2).toLongLong(), NetTest::bigReply().size());
    EXPECT_EQ(c.pop.message(1).subject(), QStringLiteral("Subscribe"));

    c.pop.disconnectFromServer();
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_EQ(server.messageFiles().size(), 3); // nothing marked, nothing deleted
}

TEST(PopClient, DeletionsTakeEffectAtLogoutOnly)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    server.addMessage(NetTest::bigReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    // Marked, then the connection goes without a logout: nothing is deleted.
    {
        Client c(server);
        ASSERT_TRUE(c.pop.connectToServer());
        c.pop.deleteMessage(0);
        EXPECT_TRUE(c.pop.isMarkedForDeletion(0));
    }
    EXPECT_EQ(filesAfterSettling(server, 3).size(), 3);

    Client c(server);
    QSignalSpy states(&c.pop, &PopClient::stateChanged);
    ASSERT_TRUE(c.pop.connectToServer());
    c.pop.retrieve(0);
    c.pop.deleteMessage(0);
    c.pop.deleteMessage(2);
    EXPECT_EQ(c.pop.messageCount(), 3); // positions stay put until the logout
    EXPECT_EQ(server.messageFiles().size(), 3);
    c.pop.disconnectFromServer();
    EXPECT_EQ(filesAfterSettling(server, 1).size(), 1);
    EXPECT_TRUE(c.lines.contains(QStringLiteral("QUIT")));
    QList<int> seen;
    for (const auto &s : states)
        seen << s.at(0).toInt();
    EXPECT_EQ(seen, (QList<int>{PopClient::Connecting, PopClient::Connected, PopClient::Disconnecting, PopClient::Disconnected}));

    Client again(server);
    ASSERT_TRUE(again.pop.connectToServer());
    ASSERT_EQ(again.pop.messageCount(), 1);
    EXPECT_EQ(again.pop.retrieve(0).subject(), QStringLiteral("Subscribe"));
}

TEST(PopClient, RefusedLoginReturnsFalseWithoutRaising)
{
    DovecotServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server, QStringLiteral("wrong"));
    bool result = true;
    EXPECT_EQ(errorOf([&] { result = c.pop.connectToServer(); }), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_EQ(c.pop.lastError(), NetErr::InvalidPassword);
    EXPECT_EQ(c.pop.lastErrorText(), QStringLiteral("Invalid Password"));
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QString::fromLatin1(QByteArray("\0alice\0wrong", 12).toBase64())));
}

TEST(PopClient, MasksThePasswordOfAUserPassLogin)
{
    ScriptedServer server;
    ASSERT_TRUE(server.start({QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK"),
                              QStringLiteral("send USER"), QStringLiteral("send ."), QStringLiteral("recv"),
                              QStringLiteral("send +OK"), QStringLiteral("recv"), QStringLiteral("send +OK logged in"),
                              QStringLiteral("recv"), QStringLiteral("send +OK"), QStringLiteral("recv"),
                              QStringLiteral("send +OK 0 messages"), QStringLiteral("send ."), QStringLiteral("sleep 2000")}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("pa55word"));
    ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
    EXPECT_TRUE(c.lines.contains(QStringLiteral("USER alice")));
    EXPECT_TRUE(c.lines.contains(QStringLiteral("PASS ****"))) << c.lines.join('\n').toStdString();
    EXPECT_TRUE(NetTest::noLineHolds(c.lines, QStringLiteral("pa55word")));
    EXPECT_TRUE(server.received().contains(QStringLiteral("PASS pa55word")));
    EXPECT_EQ(c.pop.messageCount(), 0);
}

TEST(PopClient, FailuresCarryTheirNumbers)
{
    struct Case {
        const char *name;
        QStringList script; // empty: no server
        QString host;
        int expected;
    };
    const QList<Case> cases = {
        {"unknown host", {}, NetTest::unknownHost(), NetErr::HostNotFound},
        {"refused", {}, QStringLiteral("127.0.0.1"), NetErr::ConnectionRefused},
        {"no greeting", {QStringLiteral("sleep 10000")}, QStringLiteral("127.0.0.1"), NetErr::TimedOut},
        {"closes after CAPA", {QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("close")},
         QStringLiteral("127.0.0.1"), NetErr::Disconnected},
        {"refuses at the greeting", {QStringLiteral("send -ERR too busy")}, QStringLiteral("127.0.0.1"), NetErr::Pop3ProtocolError},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedServer server;
        int port = NetTest::closedPort();
        if (!k.script.isEmpty()) {
            ASSERT_TRUE(server.start(k.script)) << server.errorString().toStdString();
            port = server.port();
        }
        Client c(port);
        c.pop.setServer(k.host);
        c.pop.setUserName(QStringLiteral("alice"));
        c.pop.setPassword(QStringLiteral("secret"));
        c.pop.setTimeout(1);
        EXPECT_EQ(errorOf([&] { c.pop.connectToServer(); }), k.expected);
        EXPECT_EQ(c.pop.lastError(), k.expected);
        EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    }
}

TEST(PopClient, RefusedCommandsAndBadPositionsRaise)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::NotConnected);
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(1); }), NetErr::InvalidArgument);
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(-1); }), NetErr::InvalidArgument);
    c.pop.deleteMessage(0);
    c.pop.deleteMessage(0); // marking twice is marking once
    EXPECT_EQ(c.pop.state(), PopClient::Connected);
    // The server refuses to hand out a marked message.
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::Pop3ProtocolError);
    EXPECT_TRUE(c.pop.lastErrorText().startsWith(QStringLiteral("-ERR"))) << c.pop.lastErrorText().toStdString();
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
}

TEST(PopClient, WithoutTheListTheLoginOnlyChecksTheAccount)
{
    DovecotServer server;
    server.addMessage(NetTest::plainReply());
    server.addMessage(NetTest::alternativeReply());
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Client c(server);
    c.pop.setListOnLogin(false);
    ASSERT_TRUE(c.pop.connectToServer());
    EXPECT_EQ(c.pop.messageCount(), 0);
    EXPECT_TRUE(c.lines.filter(QRegularExpression(QStringLiteral("^LIST"))).isEmpty());
    EXPECT_EQ(c.pop.retrieve(1).subject(), QStringLiteral("Subscribe"));
}

TEST(PopClient, ProgressHandlerMayLetEventsRunButACallThereIsBusyAndCancelEndsTheFetch)
{
    // A server that stops in the middle of a message.
    ScriptedServer server;
    ASSERT_TRUE(server.start({QStringLiteral("send +OK ready"), QStringLiteral("recv"), QStringLiteral("send +OK"),
                              QStringLiteral("send USER"), QStringLiteral("send ."), QStringLiteral("recv"),
                              QStringLiteral("send +OK"), QStringLiteral("recv"), QStringLiteral("send +OK logged in"),
                              QStringLiteral("recv"), QStringLiteral("send +OK"), QStringLiteral("recv"),
                              QStringLiteral("send +OK 1 messages"), QStringLiteral("send 1 5000"), QStringLiteral("send ."),
                              QStringLiteral("recv"), QStringLiteral("send +OK 5000 octets"), QStringLiteral("send Subject: slow"),
                              QStringLiteral("send "), QStringLiteral("send line one"), QStringLiteral("sleep 5000"),
                              QStringLiteral("send line two"), QStringLiteral("send .")}))
        << server.errorString().toStdString();
    Client c(server.port());
    c.pop.setUserName(QStringLiteral("alice"));
    c.pop.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(c.pop.connectToServer()) << c.lines.join('\n').toStdString();
    ASSERT_EQ(c.pop.messageCount(), 1);

    int busy = 0;
    bool cancelled = false;
    QObject::connect(&c.pop, &PopClient::progress, [&] {
        QCoreApplication::processEvents();
        if (cancelled)
            return;
        cancelled = true;
        busy = errorOf([&] { c.pop.retrieve(0); });
        c.pop.cancel();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(errorOf([&] { c.pop.retrieve(0); }), NetErr::Interrupted);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(busy, NetErr::Busy);
    EXPECT_EQ(c.pop.state(), PopClient::Disconnected);
    EXPECT_FALSE(c.lines.contains(QStringLiteral("QUIT"))); // cancelled: no logout
}
