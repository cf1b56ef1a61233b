#include "platform/net/SmtpClient.h"

#include "platform/BvnError.h"
#include "platform/net/MailMessage.h"
#include "support/Servers.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the client on the server; every line the client reports is kept.
struct Fixture {
    SmtpClient smtp;
    QStringList lines;

    Fixture()
    {
        QObject::connect(&smtp, &SmtpClient::protocolLine, [this](const QString &l) { lines << l; });
        smtp.setTimeout(10);
    }
    void connectTo(const SmtpServer &server)
    {
        smtp.setServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(server.port());
        smtp.connectToServer();
    }
};

int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const BvnError &e) {
        return int(e.number());
    }
    return 0;
}

}

TEST(SmtpClient, ConnectsSendsManyMessagesOnOneConnectionAndSaysGoodbye)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    Fixture f;
    QSignalSpy states(&f.smtp, &SmtpClient::stateChanged);
    f.connectTo(server);
    EXPECT_EQ(f.smtp.state(), SmtpClient::Connected);
    for (int i = 0; i < 3; ++i)
        f.smtp.sendMail(QStringLiteral("\"News\" <news@example.org>"), QStringLiteral("member%1@example.org").arg(i),
                        QStringLiteral("Issue %1").arg(i), QStringLiteral("Hello %1").arg(i));
    EXPECT_EQ(f.smtp.state(), SmtpClient::Connected);
    f.smtp.disconnectFromServer();
    EXPECT_EQ(f.smtp.state(), SmtpClient::Disconnected);
    EXPECT_EQ(f.smtp.lastError(), 0);

    ASSERT_TRUE(server.waitForMessages(3));
    const auto messages = server.messages();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].mailFrom, QStringLiteral("news@example.org"));
        EXPECT_EQ(messages[i].recipients, QStringList{QStringLiteral("member%1@example.org").arg(i)});
        const MailMessage m = MailMessage::parse(messages[i].data);
        EXPECT_EQ(m.subject(), QStringLiteral("Issue %1").arg(i));
        EXPECT_EQ(m.bodyText().trimmed(), QStringLiteral("Hello %1").arg(i));
    }
    // One greeting: all three went over the connection that connect opened.
    EXPECT_EQ(f.lines.filter(QRegularExpression(QStringLiteral("^EHLO "))).size(), 1) << f.lines.join('\n').toStdString();
    EXPECT_EQ(f.lines.filter(QStringLiteral("QUIT")).size(), 1);
    EXPECT_TRUE(f.lines.contains(QStringLiteral("RCPT TO:<member2@example.org>")));
    QList<int> seen;
    for (const auto &s : states)
        seen << s.at(0).toInt();
    EXPECT_EQ(seen, (QList<int>{2, 3, 4, 1}));
}
