#include "monitor/clsResponseMonitor.h"

#include "ResponseMonitorFixture.h"
#include "support/NameCases.h"

#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

QString address(int n)
{
    return QStringLiteral("n%1@x.org").arg(n);
}

}

// A subscription by mail keeps the sender's name whole, over either route, and the member it
// makes is named from all of it by the rule every road uses. The lists of replies show who
// wrote: the sender as received, name and address, over POP3 as over IMAP.
TEST_F(ResponseMonitor, ASendersNameIsKeptWholeAndNamesTheMemberItMakesOverEitherRoute)
{
    const auto &cases = NameCases::kFullNames;
    for (int n = 0; n < int(std::size(cases)); ++n) {
        // Written as mail programs write a name with full stops or other letters: encoded.
        const QString from = QStringLiteral("=?utf-8?b?%1?= <%2>")
                                 .arg(QString::fromLatin1(QByteArray(cases[n].full).toBase64()), address(n));
        dovecot.addMessage(mail(from, "join@news.example", "hello", "Please add me.\r\n", QStringLiteral("m%1@x").arg(n).toLatin1()));
    }
    for (const bool imap : {true, false}) { // IMAP first: it leaves the messages for POP3
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        errors.clear();
        reply.exec(QStringLiteral("DELETE FROM [Activity]"));
        main.exec(QStringLiteral("DELETE FROM [Member]"));
        main.exec(QStringLiteral("DELETE FROM [ProcessedReply]")); // the same messages, done afresh
        // No confirmation is asked for: the run makes members and hands nothing to the sender.
        saveListOn(dovecot, imap, true, [](clsSettings &s) {
            s.m_lResponseConfirmation = 0;
            s.m_lResponseNewsletter = 0;
        });
        ASSERT_NO_FATAL_FAILURE(fetchList());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        const QList<QSqlRecord> rows = replies();
        ASSERT_EQ(rows.size(), int(std::size(cases)));
        for (const QSqlRecord &row : rows) {
            const int n = row.value("EmailCollection").toString().mid(1).section(u'@', 0, 0).toInt();
            ASSERT_LT(n, int(std::size(cases)));
            const NameCases::FullName &c = cases[n];
            SCOPED_TRACE(c.full);
            const QString sender = QString::fromUtf8(c.full) + QStringLiteral(" <") + address(n) + u'>';
            EXPECT_EQ(row.value("SenderName").toString(), QString::fromUtf8(c.full)) << "kept whole";
            EXPECT_EQ(row.value("Greeting").toString(), QString::fromUtf8(c.greeting)) << c.why;
            EXPECT_EQ(row.value("From").toString(), sender) << "the Old Mail list's sender";
            EXPECT_EQ(row.value("RecognizedEmail").toString(), sender) << "the New Mail list's sender, no member yet";
        }

        clsResponseMonitor monitor(reporter());
        ASSERT_TRUE(monitor.Form_Load());
        monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 1, 1);
        ASSERT_NO_FATAL_FAILURE(runToEnd(monitor));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        for (int n = 0; n < int(std::size(cases)); ++n) {
            const NameCases::FullName &c = cases[n];
            SCOPED_TRACE(c.full);
            const QSqlRecord m = main.rows(QStringLiteral("SELECT * FROM [Member] WHERE [Email] = ?"), QVariantList{address(n)}).value(0);
            EXPECT_EQ(m.value("FirstName").toString(), QString::fromUtf8(c.first)) << c.why;
            EXPECT_EQ(m.value("LastName").toString(), QString::fromUtf8(c.last)) << c.why;
            EXPECT_EQ(m.value("Greeting").toString(), QString::fromUtf8(c.greeting)) << c.why;
        }
    }
}

