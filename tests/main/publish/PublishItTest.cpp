#include "PublishFixture.h"

#include "main/issues/ctlIssueContent.h"
#include "main/members/clsMembers.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modSenderJobs.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

// An issue mailing of the Garden Club through the list's own account: the test SMTP server
// answers the pre-flight check, the stand-in sender takes nothing, so the job can be read.
class PublishIt : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        mailThrough(smtp);
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1, SubjectLine = 'Spring news' WHERE IssueID = ?"), {issue});
        ann = addMember(QStringLiteral("ann@example.org"));
        bob = addMember(QStringLiteral("bob@example.org"), 1);
        cat = addMember(QStringLiteral("cat@example.org"), 2);   // bounced: not sendable
        dan = addMember(QStringLiteral("dan@example.org"), -1);  // removed: not sendable
        eve = addMember(QStringLiteral("eve@example.org"));      // her address is excluded
        exclude(QStringLiteral("EVE@example.org"));
        fay = addMember(QStringLiteral("fay at example"));        // no address
        addMember(QStringLiteral("gus@example.org"), 0, db().scalar(QStringLiteral("SELECT MIN(MailingListID) FROM MailingList")).toInt());
        openIssue();
    }

    SmtpServer smtp;
    qint32 ann = 0, bob = 0, cat = 0, dan = 0, eve = 0, fay = 0;
};

}

// "All Members" of a list: only sendable members with an address, never an excluded one or a
// member of another list; the summary names the lines written and the job goes to the sender.
TEST_F(PublishIt, AllMembersAreTheSendableOnes)
{
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members to receive this message. Would you like to continue?"), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(senderStarts(1), 1);
    EXPECT_FALSE(unsent(issue));
    const QStringList keys = jobKeys();
    ASSERT_GE(keys.size(), 6) << keys.join(u'|').toStdString();
    EXPECT_EQ(keys[0], QStringLiteral("PublicationTitle=My Newsletter"));
    EXPECT_TRUE(keys[1].startsWith(QStringLiteral("TemplateID=")));
    EXPECT_EQ(keys[2], QStringLiteral("MailingListID=%1").arg(list));
    EXPECT_EQ(keys[3], QStringLiteral("PublicationID=%1").arg(publication));
    EXPECT_EQ(keys[4], QStringLiteral("SubjectLine=Spring news"));
    EXPECT_EQ(keys[5], QStringLiteral("IssueID=%1").arg(issue));
}

// With both mail versions and an attachment there, the job names them after the ids, in their
// order; the issue's own file name names the HTML version.
TEST_F(PublishIt, JobNamesTheMailVersionsAndTheAttachment)
{
    const QString attachment = dataFolder() + QStringLiteral("/spring.pdf");
    db().exec(QStringLiteral("UPDATE Issue SET WebFileName = 'spring.htm', Attachment = ? WHERE IssueID = ?"),
              {attachment, issue});
    w->findChild<ctlIssueContent *>(QStringLiteral("ctlIssueContent1"))->setIssueID(issue); // reads the row again
    const QString date = w->findChild<ctlIssue *>(QStringLiteral("ctlIssue1"))->IssueDate().toString(QStringLiteral("yyyyMMdd"));
    const QString preview = w->m_sWorkingFolder + QStringLiteral("Preview/");
    const QString html = preview + QStringLiteral("%1_email_spring.htm").arg(publication);
    const QString text = preview + QStringLiteral("%1_email_%2.txt").arg(publication).arg(date);
    QDir().mkpath(preview);
    for (const QString &path : {html, text, attachment}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    w->PublishIt(false);
    const QStringList keys = jobKeys();
    ASSERT_EQ(keys.size(), 10) << keys.join(u'|').toStdString();
    EXPECT_EQ(keys[6], QStringLiteral("HTML=") + html);
    EXPECT_EQ(keys[7], QStringLiteral("Text=") + text);
    EXPECT_EQ(keys[8], QStringLiteral("Attachment=") + attachment);
    // Last, where a sender of an earlier version reads past it: the records' last row when the
    // members were chosen.
    EXPECT_EQ(keys[9], QStringLiteral("LastRecord=0"));
}

// A resend to those who have received the issue, handed over just after the rows of its first
// sending (within their second, as a user answering at once does), reaches every member again
// through the real Brevsend: none of those rows, written before the members were chosen, keeps
// anybody out.
TEST_F(PublishIt, AResendJustAfterTheFirstSendingReachesEveryMemberThroughBrevsend)
{
    QFile::remove(TestEnvironment::programFolder() + QStringLiteral("Brevsend"));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevsend"),
                            TestEnvironment::programFolder() + QStringLiteral("Brevsend")));
    // A box of the sender's would wait for an answer nobody gives: it is noted instead.
    const QString senderBoxes = TestEnvironment::home() + QStringLiteral("sender-boxes.txt");
    qputenv("BREVANT_BOX_LOG", QFile::encodeName(senderBoxes));
    const auto unset = qScopeGuard([] { qunsetenv("BREVANT_BOX_LOG"); });
    // The mail versions the renderer leaves.
    const QString date = w->findChild<ctlIssue *>(QStringLiteral("ctlIssue1"))->IssueDate().toString(QStringLiteral("yyyyMMdd"));
    const QString preview = w->m_sWorkingFolder + QStringLiteral("Preview/");
    QDir().mkpath(preview);
    for (const QString &path : {preview + QStringLiteral("%1_email_%2.htm").arg(publication).arg(date),
                                preview + QStringLiteral("%1_email_%2.txt").arg(publication).arg(date)}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Spring news");
    }
    QStringList members{"ann@example.org", "bob@example.org"};
    for (int i = 0; i < 150; ++i) {
        members << QStringLiteral("m%1@example.org").arg(i, 3, 10, QLatin1Char('0'));
        addMember(members.last());
    }
    members.sort();
    const int n = int(members.size());
    auto recorded = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM IssueMember WHERE IssueID = ?"), {issue}).toInt(); };
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected %1 members").arg(n), 0);
    w->PublishIt(false);
    // Every row written and the job done, so that the resend is chosen from all of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded() == n && modSenderJobs::numbers().isEmpty(); }, 60000))
        << recorded() << " of " << n << " recorded; the sender's boxes: " << readFile(senderBoxes).toStdString();
    ASSERT_EQ(smtp.messages().size(), n);

    expectSummary(QStringLiteral("All members have received this message."), 0);
    w->PublishIt(false);
    ASSERT_TRUE(smtp.waitForMessages(2 * n, 60000)) << smtp.messages().size() << " of " << 2 * n;
    ASSERT_TRUE(senderEnded());
    QStringList got;
    for (const SmtpServer::Message &m : smtp.messages())
        got << m.recipients;
    got.sort();
    QStringList twice;
    for (const QString &m : members)
        twice << m << m;
    EXPECT_EQ(got, twice) << "every member twice";
    EXPECT_EQ(recorded(), n) << "one row each, written again";
    EXPECT_EQ(readFile(senderBoxes), QByteArray("<missing>")) << "the sender showed no box";
}

// The already-served members and the resend question, with its counts and words.
TEST_F(PublishIt, ResendQuestionCountsNewAndServedMembers)
{
    struct Case {
        const char *why;
        QStringList served;
        QString question;
        int answer;
        QStringList written;
    };
    const Case cases[] = {
        {"No keeps the file of the members not yet served", {"ann@example.org"},
         "1 member will receive this message who has not received it before.\r\n\r\nYou've also selected 1 member to "
         "receive it, but it's already been sent to them.",
         1, {"bob@example.org"}},
        {"Yes writes everyone again without asking the summary", {"ann@example.org"}, "You've also selected 1 member", 0,
         {"ann@example.org", "bob@example.org"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("DELETE FROM IssueMember"));
        for (const QString &a : c.served)
            sent(a.toUpper()); // the send record is found without regard to case
        child<QCheckBox>(w, "chkDupes")->setChecked(false);
        chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
        expectSummary(c.question, c.answer);
        w->PublishIt(false);
        EXPECT_EQ(recipients(), c.written);
        EXPECT_EQ(child<QCheckBox>(w, "chkDupes")->isChecked(), c.answer == 0) << "a resend ticks the box";
    }
    EXPECT_EQ(senderStarts(2), 2);
}

// Everyone served: the question is asked whatever was silenced; No hands nothing over.
TEST_F(PublishIt, EveryoneServedAsksToResendToEveryone)
{
    sent(QStringLiteral("ann@example.org"));
    sent(QStringLiteral("bob@example.org"));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("All members have received this message."), 1);
    w->PublishIt(false);
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath())) << "a refused mailing leaves no recipients file";
    EXPECT_TRUE(unsent(issue));
    EXPECT_EQ(senderStarts(), 0);

    expectSummary(QStringLiteral("All members have received this message."), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
}

// Refusing the summary hands nothing over and replaces no job waiting for the sender.
TEST_F(PublishIt, RefusedSummaryLeavesTheWaitingJobAlone)
{
    QDir().mkpath(modHandOver::folder());
    QFile waiting(modHandOver::publishDatPath());
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write("!bvncustom!x@example.org\x02hi\x02\x02Welcome\r\n");
    waiting.close();
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members"), 1);
    w->PublishIt(false);
    EXPECT_EQ(readFile(modHandOver::publishDatPath()), QByteArray("!bvncustom!x@example.org\x02hi\x02\x02Welcome\r\n"));
    EXPECT_EQ(senderStarts(), 0);
    EXPECT_TRUE(unsent(issue));
}

// Members picked one by one pass the status and exclusion test too; with the resend box
// unticked the send record and the address test apply, ticked neither.
TEST_F(PublishIt, PickedMembersStillPassTheStatusAndExclusionTest)
{
    const qint32 gone = addMember(QStringLiteral("gone@example.org"));
    db().remove(QStringLiteral("Member"), QStringLiteral("MemberID"), gone);
    for (qint32 id : {cat, eve, bob, dan, gone, ann})
        w->Recipients()->Add(id);
    sent(QStringLiteral("bob@example.org"));
    chooseRecipients("cboPublishGroup", QStringLiteral("Selected Members"));
    expectSummary(QStringLiteral("1 member will receive this message who has not received it before."), 1);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), QStringList{"ann@example.org"});

    child<QCheckBox>(w, "chkDupes")->setChecked(true);
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), (QStringList{"bob@example.org", "ann@example.org"})) << "in the order picked";
}

// A member left out for an address the sender would refuse is not counted in the summary, is not
// written, and is named where the sender names the members that failed, once the mailing is
// handed over; with no one else left the box that says so names it.
TEST_F(PublishIt, MembersLeftOutForTheirAddressAreNamedNotCounted)
{
    const QString report = w->m_sWorkingFolder + QStringLiteral("email_errors.dat");
    const qint32 huge = addMember(QString(300, QLatin1Char('h')) + QStringLiteral("@example.org"));
    auto named = [&] { return QString::fromLatin1(readFile(report)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
    const QString fayNamed = QStringLiteral("fay at example: not sent, it is not a valid e-mail address");
    const QString hugeNamed = QString(60, QLatin1Char('h')) + QStringLiteral("... (312 characters): not sent, its part "
                                                                             "before the @ has 300 octets");
    child<QCheckBox>(w, "chkDupes")->setChecked(true); // picked members then get no address test of their own
    for (qint32 id : {fay, ann, huge})
        w->Recipients()->Add(id);
    chooseRecipients("cboPublishGroup", QStringLiteral("Selected Members"));
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), QStringList{"ann@example.org"});
    QStringList lines = named();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], fayNamed);
    EXPECT_TRUE(lines[1].startsWith(hugeNamed)) << lines[1].toStdString();

    QFile::remove(report);
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members to receive"), 1); // not confirmed: nothing is named
    w->PublishIt(false);
    EXPECT_FALSE(QFile::exists(report));

    w->Recipients()->Clear();
    w->Recipients()->Add(fay);
    chooseRecipients("cboPublishGroup", QStringLiteral("Selected Members"));
    expect(QStringLiteral("No one has been selected to receive your message.\r\n\r\n1 member is left out for the "
                          "address:\r\n")
               + fayNamed,
           MessageBox::OK);
    w->PublishIt(false);
    EXPECT_EQ(senderStarts(1), 1);
}

// The box that confirms a mailing says how many members it leaves out for their address and
// names the first five of them; one left out is named alone.
TEST_F(PublishIt, TheSummaryCountsAndNamesTheMembersLeftOutForTheirAddress)
{
    const QString summary = QStringLiteral("You've selected 2 members to receive this message. Would you like to continue?");
    const QString fayNamed = QStringLiteral("fay at example: not sent, it is not a valid e-mail address");
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(summary, 1);
    w->PublishIt(false);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text, summary + QStringLiteral("\r\n\r\n1 member is left out for the address:\r\n") + fayNamed);

    QStringList named{fayNamed};
    for (const char *bad : {"hal.example.org", "ida@", "@example.org", "jo@example", "kim@@example.org", "lou example.org"}) {
        addMember(QLatin1String(bad));
        named << QLatin1String(bad) + QStringLiteral(": not sent, it is not a valid e-mail address");
    }
    expectSummary(summary, 1);
    w->PublishIt(false);
    ASSERT_FALSE(seen.empty());
    QStringList lines = seen.back().text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9) << seen.back().text.toStdString();
    EXPECT_EQ(lines[0], summary);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("7 members are left out for their addresses:"));
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(named.removeOne(lines[i])) << lines[i].toStdString() << " is named once, as a member left out";
    EXPECT_EQ(lines[8], QStringLiteral("and 2 more"));
    EXPECT_EQ(senderStarts(), 0) << "not confirmed: nothing handed over";
}

// A group, a typed address, and texts that are none of the entries.
TEST_F(PublishIt, GroupsTypedAddressesAndWrongTexts)
{
    addGroup(QStringLiteral("Board"), {eve, bob, cat});
    w->cboPublishMailingList_Click();
    chooseRecipients("cboPublishGroup", QStringLiteral("'Board' Group"));
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), QStringList{"bob@example.org"});

    sent(QStringLiteral("someone@example.net"));
    chooseRecipients("cboPublishGroup", QStringLiteral("someone@example.net"));
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(false);
    EXPECT_EQ(recipients(), QStringList{"someone@example.net"}) << "a typed address has no send-record test";

    for (const char *text : {"All Members ", "someone at example", "Selected"}) {
        SCOPED_TRACE(text);
        chooseRecipients("cboPublishGroup", QString::fromLatin1(text));
        expect(QStringLiteral("The address to which you're sending this Issue doesn't appear to be valid."), MessageBox::OK);
        w->PublishIt(false);
    }
    chooseRecipients("cboPublishGroup", QStringLiteral("Selected Members"));
    expect(QStringLiteral("No one has been selected to receive your message."), MessageBox::OK);
    w->PublishIt(false);
    EXPECT_EQ(senderStarts(2), 2);
}

// The proof copy: the proof address, the list's preview groups, and an invalid proof address.
TEST_F(PublishIt, ProofCopy)
{
    w->ProofRecipients()->Add(cat); // a bounced member picked for the proof stays out all the same
    w->ProofRecipients()->Add(ann);
    chooseRecipients("cboPreviewGroup", QStringLiteral("Selected Members"));
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(true);
    EXPECT_EQ(recipients(), QStringList{"ann@example.org"});
    const QStringList keys = jobKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("SubjectLine=PREVIEW SAMPLE: Spring news"))) << keys.join(u'|').toStdString();
    EXPECT_FALSE(keys.join(u'|').contains(QStringLiteral("IssueID="))) << "a proof copy names no issue";
    EXPECT_FALSE(unsent(issue)) << "a proof copy marks the issue too";

    chooseRecipients("cboPreviewGroup", QStringLiteral("proof@example.org"));
    expectSummary(QStringLiteral("You've selected 1 member to receive"), 0);
    w->PublishIt(true);
    EXPECT_EQ(recipients(), QStringList{"proof@example.org"});

    useServer(smtp, [](clsSettings &s) { s.m_sSendingEmailPreview = QStringLiteral("not valid"); });
    chooseRecipients("cboPreviewGroup", QStringLiteral("not valid"));
    expect(QStringLiteral("Your preview email address doesn't appear to be valid."), MessageBox::No);
    expect(QStringLiteral("No one has been selected to receive your message."), MessageBox::OK);
    w->PublishIt(true);
}

// Values that reach default.pub carry no line break or TAB: a subject cannot add a key.
TEST_F(PublishIt, SubjectCannotAddKeysToTheJob)
{
    // A pasted subject can hold what a typed one cannot.
    w->findChild<ctlIssue *>(QStringLiteral("ctlIssue1"))
        ->findChild<QLineEdit *>(QStringLiteral("txtSubjectLine"))
        ->setText(QStringLiteral("Hello\r\nHTML=/etc/passwd\tand more"));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    w->PublishIt(false);
    const QStringList keys = jobKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("SubjectLine=Hello  HTML=/etc/passwd and more")) ||
                keys.contains(QStringLiteral("SubjectLine=Hello HTML=/etc/passwd and more")))
        << keys.join(u'|').toStdString();
    for (const QString &k : keys)
        EXPECT_FALSE(k.startsWith(QStringLiteral("HTML=/etc"))) << k.toStdString();
}

// Without Brevsend in the program folder the user is told and nothing is handed over.
TEST_F(PublishIt, MissingSenderIsTold)
{
    QFile::remove(TestEnvironment::programFolder() + QStringLiteral("Brevsend"));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 2 members"), 0);
    expect(QStringLiteral("Brevsend, the program that sends your mailings, cannot be found"), MessageBox::OK);
    w->PublishIt(false);
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_TRUE(unsent(issue));
}

// An issue set to send its own HTML goes out as that page: one that holds nothing (byte order
// marks, white space and line ends alone) is told here, in the words of the other Publish checks,
// and nothing is handed over, rather than reaching the sender as a mailing of no content.
TEST_F(PublishIt, AnIssueOfItsOwnHtmlThatHoldsNothingIsToldBeforeTheHandOver)
{
    struct Case {
        const char *name;
        QString html;
        bool sent;
    };
    const QChar bom(0xFEFF);
    const Case cases[] = {
        {"no HTML", QString(), false},
        {"white space and line ends", QStringLiteral(" \t\r\n\n\r "), false},
        {"a byte order mark", QString(bom), false},
        {"byte order marks among line ends", QString(bom) + QStringLiteral("\r\n  ") + bom + QStringLiteral("\n"), false},
        {"a page", QStringLiteral("<p>Spring is here</p>"), true},
    };
    auto *content = w->findChild<ctlIssueContent *>(QStringLiteral("ctlIssueContent1"));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
        QFile::remove(startsPath());
        db().exec(QStringLiteral("UPDATE Issue SET Unsent = -1, ContentStyle = 1, HTML = ? WHERE IssueID = ?"),
                  {c.html, issue});
        content->setIssueID(issue); // reads the row again
        ASSERT_EQ(content->ContentStyle(), 1);
        if (c.sent)
            expectSummary(QStringLiteral("You've selected 2 members"), 0);
        else
            expect(QStringLiteral("The HTML of this issue is empty"), MessageBox::OK);
        w->PublishIt(false);
        EXPECT_EQ(QFile::exists(modHandOver::defaultPubPath()), c.sent);
        EXPECT_EQ(QFile::exists(modHandOver::publishDatPath()), c.sent);
        EXPECT_EQ(senderStarts(c.sent ? 1 : 0), c.sent ? 1 : 0);
        EXPECT_EQ(unsent(issue), !c.sent);
    }
}

// A mailing whose files cannot be written whole on a full disk is told once, in a box that names
// the file and the full disk, and nothing of it is handed over: no job, no recipients file, no
// sender started, the issue still unsent.
TEST_F(PublishIt, AFullDiskIsToldOnceAndHandsNothingOver)
{
    SmallDisk disk(modHandOver::folder(), 1 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    const struct Case {
        const char *why;
        qint64 free;
        bool summary;     // the recipients were written and counted
        QString failing;  // the file the box names
    } cases[] = {
        {"no room for the recipients", 0, false, modHandOver::publishDatPath()},
        {"room for the recipients, none for the hand-over lock", 4096, true, clsHandOverLock::path()},
        {"room for the recipients and the lock, none for the job", 8192, true, modHandOver::defaultPubPath()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(disk.leaveFree(c.free));
        if (c.summary)
            expectSummary(QStringLiteral("You've selected 2 members"), 0);
        const QString told = QStringLiteral("The disk is full: %1 could not be written.").arg(c.failing);
        expect(told, MessageBox::Ignore);
        const size_t before = seen.size();
        w->PublishIt(false);
        checkAllShown();
        EXPECT_EQ(seen.size() - before, c.summary ? 2u : 1u) << "told once";
        EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
        EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
        EXPECT_EQ(QDir(modHandOver::folder()).entryList(QDir::Files), QStringList()) << "no temporary file is left";
        EXPECT_EQ(senderStarts(), 0);
        EXPECT_TRUE(unsent(issue));
    }
}

// The birthday window: today and the six days after it, across the end of a month or year.
TEST_F(PublishIt, BirthdayWindow)
{
    db().exec(QStringLiteral("DELETE FROM Member"));
    for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1))
        addMember(QStringLiteral("%1-%2@example.org").arg(d.day()).arg(d.month()), 0, 0,
                  {{QStringLiteral("BirthDay"), d.day()}, {QStringLiteral("BirthMonth"), d.month()}});
    addMember(QStringLiteral("nobirthday@example.org"));
    struct Case {
        const char *why;
        QDate today;
        QStringList days; // "day-month"
    };
    const Case cases[] = {
        {"the 26th of a 31-day month runs into the next", {2025, 3, 26}, {"26-3", "27-3", "28-3", "29-3", "30-3", "31-3", "1-4"}},
        {"the last day of the year", {2025, 12, 31}, {"31-12", "1-1", "2-1", "3-1", "4-1", "5-1", "6-1"}},
        {"February of a common year", {2025, 2, 23}, {"23-2", "24-2", "25-2", "26-2", "27-2", "28-2", "1-3"}},
        {"inside a 30-day month", {2025, 4, 20}, {"20-4", "21-4", "22-4", "23-4", "24-4", "25-4", "26-4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QVariantList values;
        const QString condition = frmBrevant::BirthdaySQL(c.today, values);
        QStringList found;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT m.Email FROM Member m WHERE ") + condition, values))
            found << r.value(0).toString().section(u'@', 0, 0);
        QStringList expectedDays = c.days;
        found.sort();
        expectedDays.sort();
        EXPECT_EQ(found, expectedDays);
    }
}
