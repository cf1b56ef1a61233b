/*
 * Follows two stored replies through two processes: ProcessMail reads them from a reply database
 * and hands a job to the sender, and the mails are read back from an SMTP server on loopback. The
 * list's settings, the replies and the link to the sender must all be in place before ProcessMail
 * runs. What the sender did shows only in the server's messages, the hand-over files and the
 * member table.
 */
#include "SenderFixture.h"

#include "platform/Folders.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modSchema.h"
#include "support/Servers.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Replies processed for real: response processing writes the confirmation job and starts the
// real sender program, which mails the confirmations to the SMTP test server.
class ConfirmationEndToEnd : public SenderFixture
{
};

TEST_F(ConfirmationEndToEnd, ProcessedRepliesAreConfirmedByTheSender)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    saveList(1, [&](clsSettings &s) {
        s.m_sSendingSMTPServer = "127.0.0.1";
        s.m_lSendingSMTPPort = server.port();
        s.m_sSendingEmail = "news@example.org";
        s.m_sSendingOrgName = "Garden Club";
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 0;
        s.m_sSubscriptionSubscribeConfirmation = "Welcome!\nSee you soon.";
    });
    addMember(1, "bob@example.org");

    Db::OpenOptions create;
    create.create = true;
    Db reply = Db::open(dataFolder() + modSchema::ReplyDatabaseName, "test.confirm.reply", create);
    modSchema::CreateReplyDatabase(reply);
    // Adds a reply still to be processed that asks for an answer; -1 is the True of a Yes/No
    // field.
    auto add = [&](const QString &from, int category) {
        reply.add("Activity", {{"MailingListID", 1}, {"Received", QDateTime(QDate(2025, 3, 1), QTime(9, 0))},
                               {"From", from}, {"SenderName", "Zed Jones"}, {"EmailTypeID", category},
                               {"SendResponse", -1}, {"Processed", 0}});
    };
    // Category 3 leads to the subscription confirmation and 2 to the removal one. The envelope
    // recipient is the bare address, with or without a display name here.
    add("Zed Jones <zed@example.org>", 3);
    add("bob@example.org", 2);
    reply.close();

    // The program folder holds the real sender, as it lies beside the main program.
    QDir().mkpath(Folders::programFolder());
    ASSERT_TRUE(QFile::link(Folders::resourceFolder() + "Brevsend", Folders::programFolder() + "Brevsend"));

    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setMailingListID(1);
    s.ProcessMail();

    // The sender runs on its own time, hence the wait of up to 30 seconds.
    ASSERT_TRUE(server.waitForMessages(2, 30000));
    const QList<SmtpServer::Message> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].recipients, QStringList{"zed@example.org"});
    EXPECT_EQ(messages[1].recipients, QStringList{"bob@example.org"});
    const MailMessage welcome = MailMessage::parse(messages[0].data);
    EXPECT_EQ(welcome.subject(), "Subscription Confirmation");
    EXPECT_TRUE(welcome.bodyText().contains("Welcome!\r\nSee you soon.")) << welcome.bodyText().toStdString();
    EXPECT_EQ(MailMessage::parse(messages[1].data).subject(), "Removal Confirmation");
    // The sender took the job.
    for (int i = 0; i < 100 && QFile::exists(modHandOver::defaultPubPath()); ++i)
        QTest::qWait(50);
    // The loop gives up after 100 waits of 50 ms, so the result is checked again here.
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
    EXPECT_EQ(rows("SELECT * FROM Member WHERE Email = 'zed@example.org'").size(), 1);
}

}
