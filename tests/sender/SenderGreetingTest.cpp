/*
 * Takes each entry of NameCases::kFullNames through one chain: a row in the reply database, then
 * ProcessMail, then a mailing received by a local SMTP server. The case index ties the stages
 * together, as it makes the address, sets the place in the recipient list and picks the message to
 * check. The database is closed before ProcessMail runs, and the body files are written before the
 * mailing starts.
 */
#include "BrevsendProgram.h"

#include "monitor/clsReplyStore.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/modSchema.h"
#include "support/NameCases.h"

namespace {

QString address(int n)
{
    return QStringLiteral("g%1@example.org").arg(n);
}

}

// A member who subscribed by mail is greeted in the mailing by the name as it was written: the
// reply stored as the monitor stores it, the member made by Process Mail, the mailing sent by
// the sender to the SMTP test server.
TEST_F(SenderEndToEnd, ASubscribersGreetingReachesTheMailingAsWritten)
{
    SmtpServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    setList(server.port(), [](clsSettings &s) {
        s.m_lResponseConfirmation = 0;
        s.m_lResponseNewsletter = 0;
    });
    const auto &cases = NameCases::kFullNames;
    {
        Db::OpenOptions create;
        create.create = true;
        Db reply = Db::open(dataFolder() + modSchema::ReplyDatabaseName, "test.greeting.reply", create);
        modSchema::CreateReplyDatabase(reply);
        for (int n = 0; n < int(std::size(cases)); ++n) {
            clsReplyStore::Reply r;
            r.displayName = QString::fromUtf8(cases[n].full);
            // Has to come before the row is built, which reads r.greeting; until here only the
            // display name is set.
            clsReplyStore::Prepare(r);
            reply.add("Activity", {{"MailingListID", 1}, {"Received", QDateTime(QDate(2025, 3, 1), QTime(9, 0))},
                                   {"Headers", QStringLiteral("Received: by mx.example.org id %1\r\n").arg(n)},
                                   {"From", r.displayName + " <" + address(n) + ">"}, {"SenderName", r.displayName},
                                   {"Greeting", r.greeting}, {"EmailTypeID", 3}, {"SendResponse", 0}, {"Processed", 0}});
        }
        reply.close();
    }
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    // The same list number as the MailingListID of the rows added above.
    s.setMailingListID(1);
    s.ProcessMail();

    const QString preview = dataFolder() + "Preview/";
    writeFile(preview + "2_email_20250315.htm", "<p>Hi [bvn_data_Greeting]!</p>");
    writeFile(preview + "2_email_20250315.txt", "Hi [bvn_data_Greeting]!");
    QStringList recipients;
    for (int n = 0; n < int(std::size(cases)); ++n)
        recipients << address(n);
    auto r = run(lines(7, recipients));
    EXPECT_TRUE(r->isUnloaded());

    const QList<SmtpServer::Message> messages = server.messages();
    // The loop below indexes messages by case, so a wrong count or order has to end the test here.
    ASSERT_EQ(recipientsOf(messages), recipients);
    for (int n = 0; n < int(std::size(cases)); ++n) {
        SCOPED_TRACE(cases[n].full);
        // A greeting of "Ann" is expected as "Hi Ann!" in part 1 and "<p>Hi Ann!</p>" in part 2.
        const QString hi = QStringLiteral("Hi ") + QString::fromUtf8(cases[n].greeting) + u'!';
        const MailMessage m = MailMessage::parse(messages[n].data);
        EXPECT_EQ(m.partText("1").trimmed(), hi) << cases[n].why;
        EXPECT_EQ(m.partText("2").trimmed(), "<p>" + hi + "</p>") << cases[n].why;
    }
}
