#include "PublishFixture.h"

#include "main/pictures/frmUploadPicture.h"
#include "main/templates/clsPreview.h"
#include "main/templates/modTemplatePictures.h"
#include "shared/settings/modBrevant_Folders.h"
#include "platform/net/MailMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

// "Publish Now..." on the sample issue: what is rendered, uploaded and mailed for each choice.
class cmdPublish : public PublishTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the members, the merge default and the answerer all
        // build on what it prepares. A failed ASSERT here keeps the test body from running.
        PublishTest::SetUp();
        ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
        useServer(smtp);
        // The three members cover the three greetings: Ann has a plain name, Bob has no FirstName
        // and so gets the merge default, and Tom's name holds characters that HTML must escape.
        addMember(QStringLiteral("ann@example.org"), 0, 0, {{QStringLiteral("FirstName"), QStringLiteral("Ann")}});
        addMember(QStringLiteral("bob@example.org"), 1);
        addMember(QStringLiteral("tom@example.org"), 0, 0, {{QStringLiteral("FirstName"), QStringLiteral("Tom & <Jerry>")}});
        db().add(QStringLiteral("MergeDefault"), {{QStringLiteral("TemplateID"), templateOf(issue)},
                                                  {QStringLiteral("MergeDefaultField"), QStringLiteral("FirstName")},
                                                  {QStringLiteral("MergeDefaultValue"), QStringLiteral("<b>friend</b>")}});
        cacheIssueTemplate();
        openIssue();
        // The upload windows are recorded as they open: the publication and issue each was given.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            // Only the upload window is handled here, with an empty answer.
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadProgress")) {
                auto *window = qobject_cast<frmUploadProgress *>(r.extra.value<QObject *>());
                // Publication 5 with issue 12 is noted as "5 12", so one string comparison checks
                // both numbers and the order in which windows opened.
                uploads << QStringLiteral("%1 %2").arg(window->Publication).arg(window->Issue);
                return {};
            }
            return answer(r);
        });
    }

    // The e-mail versions in Preview.
    QStringList mailVersions() const
    {
        // The folder name is appended without a separator, so m_sWorkingFolder has to end with
        // one. The result holds bare file names; a caller that opens a file must put the path in
        // front again.
        return QDir(w->m_sWorkingFolder + QStringLiteral("Preview")).entryList({QStringLiteral("*_email_*")}, QDir::Files);
    }

    SmtpServer smtp;
    QStringList uploads;
};

}

// All cases run on the same window, so files and noted uploads are cleared for each case, while
// render and sender counts go on growing and are compared with that in mind.
TEST_F(cmdPublish, RendersUploadsAndMailsWhatIsTicked)
{
    struct Case {
        const char *why;
        bool archive, upload, email;
        QStringList uploads;
        int htmlRenders; // of the issue
        // These files come with the rendering, not with the mailing: the case that only uploads
        // the issue expects two as well.
        int mailVersions; // HTML and text
        bool mailed;
    };
    // The archive page goes by the negated publication number and issue 0: for publication 5 this
    // is "-5 0".
    const QString archivePage = QStringLiteral("-%1 0").arg(publication);
    const QString issuePage = QStringLiteral("%1 %2").arg(publication).arg(issue);
    const Case cases[] = {
        {"only e-mail: HTML and text, no upload", false, false, true, {}, 1, 2, true},
        {"upload and e-mail: rendered once, then uploaded, then mailed", false, true, true, {issuePage}, 1, 2, true},
        {"only the upload", false, true, false, {issuePage}, 1, 2, false},
        {"only the archive", true, false, false, {archivePage}, 0, 0, false},
        {"both uploads: the archive page first", true, true, false, {archivePage, issuePage}, 1, 2, false},
    };
    installStandInSender();
    int starts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Files left by the case before would be counted by mailVersions(). The removal takes the
        // folder itself too, so it is made again.
        QDir(w->m_sWorkingFolder + QStringLiteral("Preview")).removeRecursively();
        QDir().mkpath(w->m_sWorkingFolder + QStringLiteral("Preview"));
        uploads.clear();
        tick("chkUploadArchive", c.archive);
        tick("chkUploadIssue", c.upload);
        tick("chkEmailIssue", c.email);
        child<QComboBox>(w, "cboPublishMailingList")->setCurrentIndex(child<QComboBox>(w, "cboPublishMailingList")->findData(list));
        chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
        child<QCheckBox>(w, "chkDupes")->setChecked(true);
        if (c.mailed)
            expectSummary(QStringLiteral("You've selected 3 members"), 0);
        // The counter is read just before the click, so only the difference counts and renders of
        // earlier cases drop out.
        const int renders = w->previewRenderCount(0);
        auto *button = child<QPushButton>(w, "cmdPublish");
        // QPushButton::click() does nothing on a disabled button. The handler runs within click(),
        // so the results can be checked on the next lines without a wait.
        button->setEnabled(true);
        button->click();
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(w->previewRenderCount(0) - renders, c.htmlRenders);
        EXPECT_EQ(mailVersions().size(), c.mailVersions) << mailVersions().join(u' ').toStdString();
        // The expected total runs 1, 2, 2, 2, 2 over the five cases; an unchanged total shows that
        // a case without e-mail started no sender.
        if (c.mailed)
            ++starts;
        EXPECT_EQ(senderStarts(starts), starts);
        EXPECT_TRUE(button->isEnabled()) << "enabled again at the end";
    }
}

// The whole road: the issue rendered, the job handed over, the real Brevsend started from the
// program folder, and each member's message at the real SMTP server with its send record.
TEST_F(cmdPublish, PublishesThroughBrevsendToTheServer)
{
    // The link is made in the program folder and points to the Brevsend beside the test binary.
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    tick("chkUploadArchive", false);
    tick("chkUploadIssue", false);
    tick("chkEmailIssue", true);
    child<QComboBox>(w, "cboPublishMailingList")->setCurrentIndex(child<QComboBox>(w, "cboPublishMailingList")->findData(list));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 3 members to receive this message."), 0);
    child<QPushButton>(w, "cmdPublish")->click();
    EXPECT_FALSE(unsent(issue));

    ASSERT_TRUE(smtp.waitForMessages(3, 30000));
    // Keys are sorted by address, so the order of arrival does not matter. A message sent to
    // several members at once would get a joined key and fail the comparison of keys below.
    QMap<QString, QString> html;
    QMap<QString, QString> text;
    for (const SmtpServer::Message &m : smtp.messages()) {
        EXPECT_EQ(m.mailFrom, QStringLiteral("news@example.org"));
        const MailMessage mail = MailMessage::parse(m.data);
        EXPECT_EQ(mail.subject(), QStringLiteral("Our New Newsletter"));
        // Part 1 is the plain text and part 2 the HTML.
        text.insert(m.recipients.join(u','), mail.partText(QStringLiteral("1")));
        html.insert(m.recipients.join(u','), mail.partText(QStringLiteral("2")));
    }
    EXPECT_EQ(html.keys(), (QStringList{"ann@example.org", "bob@example.org", "tom@example.org"}));
    // A member's value is text in the HTML part; the template's merge default is HTML.
    EXPECT_TRUE(html.value("ann@example.org").contains(QStringLiteral("Hello Ann!"))) << html.value("ann@example.org").toStdString();
    EXPECT_TRUE(html.value("bob@example.org").contains(QStringLiteral("Hello <b>friend</b>!")))
        << html.value("bob@example.org").toStdString();
    EXPECT_TRUE(html.value("tom@example.org").contains(QStringLiteral("Hello Tom &amp; &lt;Jerry&gt;!")))
        << html.value("tom@example.org").toStdString();
    // The text part greets the member as the HTML part does, and both offer removal, never a
    // new subscription.
    const QStringList ann{text.value("ann@example.org"), html.value("ann@example.org")};
    const QStringList tom{text.value("tom@example.org"), html.value("tom@example.org")};
    EXPECT_TRUE(ann.at(0).contains(QStringLiteral("Hello Ann!"))) << ann.at(0).toStdString();
    // The stored name appears unchanged in plain text, where the HTML part needs &amp;, &lt; and
    // &gt;.
    EXPECT_TRUE(tom.at(0).contains(QStringLiteral("Hello Tom & <Jerry>!"))) << tom.at(0).toStdString();
    for (const QString &part : ann + tom) {
        EXPECT_TRUE(part.contains(QStringLiteral("?subject=remove"))) << part.toStdString();
        EXPECT_TRUE(part.contains(QStringLiteral("stop my subscription"))) << part.toStdString();
        EXPECT_FALSE(part.contains(QStringLiteral("subject=Subscribe"))) << part.toStdString();
    }
    // Brevsend records each message and the run, then ends.
    QDeadlineTimer deadline(20000);
    // The messages can reach the server before Brevsend has written its records, so the Session
    // row is awaited before the counts are read. After 20 seconds the loop gives up and the checks
    // below fail instead of hanging.
    while (db().scalar(QStringLiteral("SELECT COUNT(*) FROM Session WHERE IssueID = ?"), {issue}).toInt() == 0
           && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueMember WHERE IssueID = ?"), {issue}).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Successful FROM Session WHERE IssueID = ?"), {issue}).toInt(), 3);
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath())) << "Brevsend took the job";
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));

    // Published again without resending: everyone has it.
    expectSummary(QStringLiteral("All members have received this message."), 1);
    // This click must follow the wait above: the box can only say that all have the message once
    // their sending is recorded.
    child<QPushButton>(w, "cmdPublish")->click();
}

// An issue drawn with a template whose page shows a picture from this computer only takes the
// picture to the web before anything is uploaded or mailed; without it nothing goes.
TEST_F(cmdPublish, APictureOnlyHereGoesToTheWebBeforeTheIssueIsUploadedOrMailed)
{
    // The issue's template is the wizard's again, with the sample picture as its logo.
    clsSettings look;
    look.setWorkingFolder(w->m_sWorkingFolder);
    look.setTemplateID(templateOf(issue));
    look.m_sHTMLFile = QStringLiteral("my_template.htm");
    look.BVNUseLogo = 1;
    look.BVNLogo = modTemplatePictures::LocalAddress(w->m_sWorkingFolder, QStringLiteral("thankyou.jpg"));
    look.SaveTemplate();
    // Both copies of the page are built from the same settings, so they agree on the logo.
    for (const QString &page : {modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("my_template.htm"),
                                w->m_sWorkingFolder + QStringLiteral("Cache/my_template.htm")})
        clsPreview::BuildFromSettings(look, page);
    // Captured by reference, so setting it later changes what the same answerer does. While it is
    // false, the picture window would close without a web address.
    bool uploaded = false;
    QStringList pictures;
    // This replaces the answerer from SetUp, so it has to note the upload windows itself.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadProgress")) {
            uploads << QStringLiteral("%1 %2").arg(qobject_cast<frmUploadProgress *>(r.extra.value<QObject *>())->Publication)
                           .arg(qobject_cast<frmUploadProgress *>(r.extra.value<QObject *>())->Issue);
            return {};
        }
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadPicture")) {
            auto *upload = static_cast<frmUploadPicture *>(r.extra.value<QObject *>());
            pictures << QFileInfo(upload->TempName).fileName();
            if (uploaded) {
                // The published name differs from the local thankyou.jpg, so the check of the
                // mailed page shows that the address comes from these two fields: the location, a
                // slash and the name.
                upload->PublishLocation = QStringLiteral("http://www.example.org/pics");
                upload->PublishName = QStringLiteral("thanks.jpg");
            }
            return {};
        }
        return answer(r);
    });
    installStandInSender();
    tick("chkUploadArchive", false);
    tick("chkUploadIssue", true);
    tick("chkEmailIssue", true);
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    child<QCheckBox>(w, "chkDupes")->setChecked(true);
    const QString question = QStringLiteral("This issue shows the picture thankyou.jpg from this computer only.");
    auto *button = child<QPushButton>(w, "cmdPublish");

    // Cancel at the question must stop everything: no picture window, no upload and no sender
    // start.
    expect(question, MessageBox::Cancel);
    button->setEnabled(true);
    button->click();
    EXPECT_TRUE(pictures.isEmpty());
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_EQ(senderStarts(0), 0);
    EXPECT_TRUE(button->isEnabled());

    uploaded = true;
    // Preview is emptied so that the single HTML file expected below can only come from the second
    // click.
    QDir(w->m_sWorkingFolder + QStringLiteral("Preview")).removeRecursively();
    QDir().mkpath(w->m_sWorkingFolder + QStringLiteral("Preview"));
    // The question about the picture is queued ahead of the summary, as the picture has to be
    // settled before mailing.
    expect(question, MessageBox::OK);
    expectSummary(QStringLiteral("You've selected 3 members"), 0);
    button->click();
    EXPECT_EQ(pictures, QStringList{"thankyou.jpg"});
    EXPECT_EQ(uploads, QStringList{QStringLiteral("%1 %2").arg(publication).arg(issue)});
    EXPECT_EQ(senderStarts(1), 1);
    // The e-mail versions are HTML and text; the filter keeps the HTML one. The ASSERT on its size
    // guards the call to first().
    const QStringList html = mailVersions().filter(QStringLiteral(".htm"));
    ASSERT_EQ(html.size(), 1) << mailVersions().join(u' ').toStdString();
    const QString mailed = QString::fromUtf8(readFile(w->m_sWorkingFolder + QStringLiteral("Preview/") + html.first()));
    EXPECT_TRUE(mailed.contains(QLatin1String("src=\"http://www.example.org/pics/thanks.jpg\""))) << mailed.toStdString();
    // No local address may remain anywhere in the mailed page, not only in the logo.
    EXPECT_FALSE(mailed.contains(QLatin1String("file:")));
}
