#include "UploadFixture.h"

#include "main/publish/frmUploadProgress.h"
#include "platform/net/FtpClient.h"

namespace {

using UploadIssuePage = UploadTest;

// Upload Issue sends the page of that issue, made from the issue itself, whatever Preview holds
// under the page's name (which is the publication and the date, shared by every issue of that
// day): a page another issue of the same day left there, or this issue's page as it was before an
// edit. An issue without a web page says so and sends nothing, nor logs on.
TEST_F(UploadIssuePage, EachKindOfIssueSendsItsOwnPageMadeFromItOrSaysItHasNone)
{
    enum class Preview { Empty, NeighboursPage, OwnPageBeforeAnEdit };
    struct Kind {
        const char *why;
        qint32 style;
        bool templated;
        QString html;       // of an own-HTML issue
        QByteArray inPage;  // what its own page holds; empty where it has no page
        QString told;       // where it has none, why
    };
    const qint32 look = addTemplate("<html><body><h1>[bvn_issuename]</h1>[bvn_contentarea]</body></html>",
                                    "<rss><title>feed of the look</title>[bvn_contentarea]</rss>");
    const QList<Kind> kinds = {
        {"an issue of articles: its template filled with it, and its feed", 0, true, QString(), "<h1>Spring \xce\xa9</h1>",
         QString()},
        {"an issue of its own HTML: that HTML", 1, false, QStringLiteral("<html><p>own words \u03a9</p></html>"),
         "<p>own words \xce\xa9</p>", QString()},
        {"a text e-mail with an attachment has no web page", 2, false, QString(), QByteArray(),
         QStringLiteral("it is a text e-mail with an attachment, which is sent by e-mail only and has no web page")},
        {"an issue of its own HTML without any has none", 1, false, QString(), QByteArray(),
         QStringLiteral("its web page is its own HTML, and it has none (write it on its Content tab)")},
        {"an issue of articles without a template has none", 0, false, QString(), QByteArray(),
         QStringLiteral("its web page is made from its template, and it has no template (choose one on its Content tab)")},
    };
    const qint32 site = addSite();
    setPublication(12, site, QStringLiteral("http://www.example.org/"));
    for (const Kind &k : kinds) {
        for (const Preview preview : {Preview::Empty, Preview::NeighboursPage, Preview::OwnPageBeforeAnEdit}) {
            SCOPED_TRACE(k.why);
            SCOPED_TRACE(preview == Preview::Empty            ? "nothing in Preview"
                         : preview == Preview::NeighboursPage ? "the page and feed of another issue of the same day in Preview"
                                                              : "this issue's page in Preview as it was before an edit");
            QDir(ftp.root()).removeRecursively();
            QDir().mkpath(ftp.root());
            QDir(data + QStringLiteral("Preview")).removeRecursively();
            const qsizetype commands = ftp.commands().size();
            db().exec(QStringLiteral("DELETE FROM Issue"));
            // Another issue of the same publication and day, whose page was made.
            addIssue(12, QStringLiteral("2005-03-14 00:00:00"), QString(), QString(),
                     {{QStringLiteral("IssueName"), QStringLiteral("Neighbour")}, {QStringLiteral("HTML"), QStringLiteral("<html>neighbour</html>")}});
            const qint32 issue = addIssue(12, QStringLiteral("2005-03-14 00:00:00"), QString(), QString(),
                                          {{QStringLiteral("IssueName"), QStringLiteral("Spring \u03a9")},
                                           {QStringLiteral("ContentStyle"), k.style},
                                           {QStringLiteral("TemplateID"), k.templated ? look : 0},
                                           {QStringLiteral("HTML"), k.html}});
            if (preview == Preview::NeighboursPage) {
                addPage(QStringLiteral("12_20050314.htm"), "<html>neighbour</html>");
                addPage(QStringLiteral("12_20050314.rdf"), "<rss>neighbour</rss>");
            } else if (preview == Preview::OwnPageBeforeAnEdit) {
                addPage(QStringLiteral("12_20050314.htm"), "<html>Spring before the edit</html>");
            }
            const size_t before = seen.size();
            if (!k.told.isEmpty())
                expect(k.told, int(MessageBox::OK));
            const Outcome o = upload(12, issue);
            EXPECT_TRUE(o.closedByItself);
            if (k.inPage.isEmpty()) {
                ASSERT_EQ(seen.size(), before + 1);
                EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Upload"));
                EXPECT_EQ(seen.back().text, QStringLiteral("The page of the issue \"Spring \u03a9\" was not uploaded: %1.").arg(k.told));
                EXPECT_TRUE(stored().isEmpty()) << stored().join(u' ').toStdString();
                EXPECT_EQ(ftp.commands().size(), commands) << ftp.commands().join('\n').toStdString();
                continue;
            }
            EXPECT_EQ(seen.size(), before) << seen.back().text.toStdString();
            QStringList expected{QStringLiteral("20050314.htm")};
            if (k.templated)
                expected << QStringLiteral("20050314.rdf");
            EXPECT_EQ(stored(), expected);
            const QByteArray page = readFile(ftp.root() + QStringLiteral("20050314.htm"));
            EXPECT_TRUE(page.contains(k.inPage)) << page.toStdString();
            EXPECT_TRUE(page.contains("charset=\"utf-8\"")) << page.toStdString();
            EXPECT_FALSE(page.contains("neighbour") || page.contains("before the edit")) << page.toStdString();
            if (k.templated) {
                const QByteArray feed = readFile(ftp.root() + QStringLiteral("20050314.rdf"));
                EXPECT_TRUE(feed.contains("feed of the look")) << feed.toStdString();
            }
            // Preview is left as it was: the upload made the page for itself.
            if (preview == Preview::NeighboursPage) {
                EXPECT_EQ(readFile(data + QStringLiteral("Preview/12_20050314.htm")), "<html>neighbour</html>12_20050314.htm");
            }
        }
    }
}


// The page goes as the start of the job made it: an edit of the issue while the upload logs on
// and stores reaches the web site with the next upload, never half into this one.
TEST_F(UploadIssuePage, AnEditOfTheIssueDuringTheSendLeavesThePageAsTheJobMadeIt)
{
    const qint32 site = addSite();
    setPublication(12, site, QStringLiteral("http://www.example.org/"));
    const qint32 issue = addIssue(12, QStringLiteral("2005-03-14 00:00:00"), QString(), QString(),
                                  {{QStringLiteral("HTML"), QStringLiteral("<html>as made</html>")}});
    frmUploadProgress w;
    w.Publication = 12;
    w.Issue = issue;
    w.show();
    auto *client = w.findChild<FtpClient *>();
    ASSERT_NE(client, nullptr);
    QList<int> editedAt;
    QObject::connect(client, &FtpClient::stateChanged, [&](int state, int) {
        if (state != FtpClient::Connecting && state != FtpClient::Storing)
            return;
        editedAt << state;
        db().exec(QStringLiteral("UPDATE Issue SET HTML = ? WHERE IssueID = ?"),
                  {QStringLiteral("<html>edited as the state was %1</html>").arg(state), issue});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 40000)) << "the upload never ended";
    EXPECT_TRUE(editedAt.contains(FtpClient::Connecting) && editedAt.contains(FtpClient::Storing))
        << "edited as it logged on and as it stored";
    const QByteArray page = readFile(ftp.root() + QStringLiteral("20050314.htm"));
    EXPECT_TRUE(page.contains("<html>as made</html>")) << page.toStdString();
}

}
