#include "ResponseMonitorFixture.h"

#include "shared/settings/modSchema.h"

#include <QFile>
#include <QSqlRecord>

namespace {

using M = clsResponseMonitor;

// A notice as Postfix writes it, made the nth of its kind: its own queue id, message id and date.
QByteArray postfixNotice(const char *fixture, int nth)
{
    QFile f(QStringLiteral(BVN_TEST_FIXTURES_DIR "/replies/") + QLatin1String(fixture));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll()
        .replace("4F2A91C3B7", "4F2A91C3B" + QByteArray::number(nth))
        .replace(" 2026 13:00:05 ", " 2026 1" + QByteArray::number(nth) + ":00:05 ")
        .replace(" 2026 09:10:12 ", " 2026 0" + QByteArray::number(nth) + ":10:12 ");
}

}

// A member whose mail server is slow for a while: Postfix warns three times that the mail is
// delayed and still being tried, then tells three times that it failed. Fetched over IMAP or POP3,
// each notice in its turn and processed, a warning is kept unsorted and counts nothing against the
// member; each failure counts once, so that the member is removed at the second failure, not at the
// second warning. The list sorts by the phrases every new list starts with, which take any message
// from MAILER-DAEMON for a bounce. (Once each warning counted as a bounce: 6 in all, the member
// removed before any of its mail had failed.)
TEST_F(ResponseMonitor, ANoticeThatTheMailIsStillTriedCountsNothingAndEachFailureCountsOnce)
{
    reply.exec(QStringLiteral("INSERT INTO [Phrase] ([MailingListID], [EmailTypeID], [Phrase], [InSubjectLine], [InBodyFirstLine], "
                              "[InBody], [InSenderAddress]) SELECT 1, [EmailTypeID], [Phrase], [InSubjectLine], [InBodyFirstLine], "
                              "[InBody], [InSenderAddress] FROM [Phrase] WHERE [MailingListID] = ?"),
               {modSchema::DefaultPhrasesList});
    const qint64 slow = main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1},
                                                            {QStringLiteral("Email"), QStringLiteral("slow@x.org")},
                                                            {QStringLiteral("_Status"), 0}});
    const struct {
        const char *fixture;
        int nth;
        qint32 category; // as stored
        int status;      // the member's, once processed
    } steps[] = {
        {"postfix-delayed.eml", 1, modSchema::EmailType::NotRecognized, 0},
        {"postfix-delayed.eml", 2, modSchema::EmailType::NotRecognized, 0},
        {"postfix-delayed.eml", 3, modSchema::EmailType::NotRecognized, 0},
        {"postfix-failed.eml", 1, modSchema::EmailType::Bounceback, 1},
        {"postfix-failed.eml", 2, modSchema::EmailType::Bounceback, 2},
        {"postfix-failed.eml", 3, modSchema::EmailType::Bounceback, 3},
    };
    for (const bool imap : {true, false}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        main.exec(QStringLiteral("DELETE FROM [ProcessedReply]"));
        main.exec(QStringLiteral("DELETE FROM [Removal]"));
        main.exec(QStringLiteral("UPDATE [Member] SET [_Status] = 0, [_DateRemoved] = NULL"));
        DovecotServer server;
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        saveListOn(server, imap, true);
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.fixture) + " " + std::to_string(step.nth));
            errors.clear();
            const QByteArray notice = postfixNotice(step.fixture, step.nth);
            ASSERT_FALSE(notice.isEmpty());
            server.addMessage(notice);
            ASSERT_NO_FATAL_FAILURE(fetchList());
            const QList<QSqlRecord> rows = replies();
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_TRUE(rows.last().value("Subject").toString().startsWith(
                step.category == modSchema::EmailType::Bounceback ? "Undelivered" : "Delayed"));
            EXPECT_EQ(rows.last().value("EmailTypeID").toInt(), step.category);
            EXPECT_EQ(rows.last().value("RecognizedEmail").toString(), "slow@x.org");

            M monitor(reporter());
            ASSERT_TRUE(monitor.Form_Load());
            monitor.SubClass1_WndMessage(M::MailCheckMessage, 1, 1);
            ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT [_Status] FROM [Member] WHERE [MemberID] = ?"), {slow}).toInt(), step.status);
            EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM [Removal] WHERE [Email] = ?"), {QStringLiteral("slow@x.org")}).toInt(),
                      step.status >= 2 ? 1 : 0)
                << "excluded from the second failure on";
        }
        EXPECT_EQ(server.messageFiles().size(), imap ? 6 : 0) << "over POP3 every notice is stored and cleaned off";
    }
}
