#include "FakeMailLinks.h"
#include "SenderFixture.h"

#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "sender/clsSenderJob.h"
#include "shared/settings/clsSettings.h"

#include <QFile>

namespace {

const QString kStopQuestion = "The last 3 emails sent encountered errors.";
const QString kHostMessage = "It appears as though you can't connect to the server";

// A list of members with a template's merge defaults and a job with bodies to merge.
class SendLoop : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        saveList(1, [](clsSettings &s) {
            s.m_sSendingSMTPServer = "smtp.example.org";
            s.m_lSendingSMTPPort = 2525;
            s.m_sSendingEmail = "news@example.org";
            s.m_sSendingOrgName = "Garden Club";
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
        });
        addMember(1, "ann@example.org", {{"FirstName", "Ann"}, {"Greeting", "Dear Ann"}, {"BirthDay", 12}});
        addMember(1, "bob@example.org", {{"FirstName", "Bob"}, {"Greeting", "Hi Bob"}, {"_TextOnly", true}});
        addMember(1, "zoe@example.org",
                  {{"FirstName", QString::fromUtf8("Zoë")}, {"LastName", QString::fromUtf8("Müller")}, {"BirthDay", 0}});
        addMember(2, "ann@example.org", {{"FirstName", "Other list"}});
        addMergeDefault(3, "Greeting", "Friend");
        addMergeDefault(3, "BirthDay", "some day");

        const QString preview = dataFolder() + "Preview/";
        writeFile(preview + "2_email_20250315.htm",
                  "<p>[bvn_data_Greeting], [bvn_data_FirstName] [bvn_data_LastName] ([bvn_data_BirthDay])</p>");
        writeFile(preview + "2_email_20250315.txt", "[bvn_data_Greeting]\r\n[bvn_data__Status]x[bvn_data_Company]");
        job = issueJob();
        job.subjectLine = "News for [BVN_DATA_FIRSTNAME]";
        job.html = preview + "2_email_20250315.htm";
        job.text = preview + "2_email_20250315.txt";
    }

    void setList(const std::function<void(clsSettings &)> &edit)
    {
        saveList(1, [&](clsSettings &s) {
            s.m_sSendingSMTPServer = "smtp.example.org";
            s.m_lSendingSMTPPort = 2525;
            s.m_sSendingEmail = "news@example.org";
            s.m_sSendingOrgName = "Garden Club";
            s.m_lSendingSeconds = 0;
            s.m_lSendingBatchNumber = 0;
            edit(s);
        });
    }

    std::unique_ptr<clsBrevsend> start(const QString &recipients)
    {
        writeJob(job, recipients);
        auto run = makeRun(smtp, pop);
        scriptLinks();
        run->Form_Load();
        return run;
    }

    // Lets a test script the links before the run starts.
    std::function<void()> scriptLinks = [] {};

    QStringList errorFile() const
    {
        QStringList l = QString::fromUtf8(TestEnvironment::readFile(dataFolder() + "email_errors.dat")).split("\r\n");
        l.removeAll(QString());
        return l;
    }

    modHandOver::JobDescription job;
    clsBrevsend *runPtr = nullptr;
    FakeSmtpLink *smtp = nullptr;
    FakePopLink *pop = nullptr;
};

TEST_F(SendLoop, PersonalisesSendsAndRecordsEveryLine)
{
    db.add("IssueMember", {{"IssueID", 7}, {"Email", "ann@example.org"}, {"When", QDateTime(QDate(2024, 1, 1), QTime(8, 0))}});
    const QString custom = modHandOver::customLine("new@example.org", "Welcome!\r\n\r\nBye", QString(), "Subscription Confirmation");
    const QString recipients = lines(7, {"ann@example.org"}) + "\r\n" + lines(7, {"bob@example.org"}) + custom + "\r\n\r\n"
                               + lines(7, {"stranger@example.org", "ZOE@example.org"});
    auto run = start(recipients);

    ASSERT_EQ(smtp->recipients(),
              (QStringList{"ann@example.org", "bob@example.org", "new@example.org", "stranger@example.org", "ZOE@example.org"}));
    const OutgoingMail &ann = smtp->sent[0];
    EXPECT_EQ(ann.form, OutgoingMail::Alternative);
    EXPECT_EQ(ann.from, "\"Garden Club\" <news@example.org>");
    EXPECT_EQ(ann.subject, "News for Ann");
    EXPECT_EQ(ann.html, "<p>Dear Ann, Ann  (12)</p>");
    EXPECT_EQ(ann.text, "Dear Ann\r\nx[bvn_data_Company]"); // "_" fields go, unknown tags stay

    const OutgoingMail &bob = smtp->sent[1];
    EXPECT_EQ(bob.form, OutgoingMail::Plain) << "a text-only member gets plain text";
    EXPECT_EQ(bob.text, "Hi Bob\r\nx[bvn_data_Company]");

    const OutgoingMail &confirmation = smtp->sent[2];
    EXPECT_EQ(confirmation.form, OutgoingMail::Plain);
    EXPECT_EQ(confirmation.subject, "Subscription Confirmation");
    EXPECT_EQ(confirmation.text, "Welcome!\r\n\r\nBye");

    const OutgoingMail &stranger = smtp->sent[3];
    EXPECT_EQ(stranger.form, OutgoingMail::Alternative);
    EXPECT_EQ(stranger.subject, "News for ");
    EXPECT_EQ(stranger.html, "<p>Friend,   (some day)</p>") << "no member: merge defaults only";

    const OutgoingMail &zoe = smtp->sent[4];
    EXPECT_EQ(zoe.subject, QString::fromUtf8("News for Zoë"));
    EXPECT_EQ(zoe.html, QString::fromUtf8("<p>Friend, Zoë Müller (some day)</p>"));

    // One row per issue and address; the confirmation mail neither counts nor leaves a row.
    EXPECT_EQ(issueMembers(),
              (QStringList{"7 ann@example.org", "7 bob@example.org", "7 stranger@example.org", "7 ZOE@example.org"}));
    for (const QSqlRecord &r : rows("SELECT [When] FROM [IssueMember]"))
        EXPECT_EQ(r.value(0).toString(), "2025-03-15 10:00:00");
    EXPECT_EQ(run->successful(), 4);
    EXPECT_EQ(run->failures(), 0);
    EXPECT_EQ(run->progressMax(), 7);
    EXPECT_EQ(run->progressValue(), 5);
    EXPECT_EQ(smtp->connects, 1);
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(sessions(), QStringList{"7 4 0"});
    EXPECT_EQ(run->status(), "Disconnecting...");
}

// A merge default is written as HTML: the HTML part takes it as it stands, the text part and
// the subject the words it shows.
TEST_F(SendLoop, HtmlMergeDefaultsReachTheTextPartAndSubjectAsText)
{
    const struct {
        const char *stored;
        const char *html;
        const char *text;
    } cases[] = {
        {"Valued Customer", "Valued Customer", "Valued Customer"},
        {"Dear&nbsp;<b>Friend</b>", "Dear&nbsp;<b>Friend</b>", "Dear Friend"},
        {"Smith &amp; Sons<br>and family", "Smith &amp; Sons<br>and family", "Smith & Sons and family"},
        {"<p>Caf&eacute; &lt;Team&gt;</p>", "<p>Caf&eacute; &lt;Team&gt;</p>", "Caf\u00e9 <Team>"},
    };
    job.subjectLine = "News for [BVN_DATA_GREETING]";
    for (const auto &c : cases) {
        db.exec("DELETE FROM [MergeDefault] WHERE [MergeDefaultField] = 'Greeting'");
        addMergeDefault(3, "Greeting", QString::fromUtf8(c.stored));
        auto run = start(lines(7, {"stranger@example.org"}));
        ASSERT_EQ(smtp->sent.size(), 1u) << c.stored;
        const OutgoingMail &mail = smtp->sent[0];
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(mail.html, QString("<p>%1,   (some day)</p>").arg(QString::fromUtf8(c.html))) << c.stored;
        EXPECT_EQ(mail.text, text + "\r\nx[bvn_data_Company]") << c.stored;
        EXPECT_EQ(mail.subject, "News for " + text) << c.stored;
        smtp->sent.clear();
        db.exec("DELETE FROM [IssueMember]");
    }
}

TEST_F(SendLoop, WaitsBetweenMessages)
{
    for (int seconds : {0, 3}) {
        setList([&](clsSettings &s) { s.m_lSendingSeconds = seconds; });
        const QDateTime begin = clock.current;
        auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
        ASSERT_EQ(smtp->sent.size(), 3u);
        const qint64 waited = begin.msecsTo(clock.current);
        if (seconds == 0) {
            EXPECT_EQ(waited, 0);
        } else {
            // Each wait lasts more than the seconds set and at most one second more.
            EXPECT_GT(waited, 3 * 3000);
            EXPECT_LE(waited, 3 * 4000);
        }
    }
}

TEST_F(SendLoop, PausesBetweenBatches)
{
    setList([](clsSettings &s) {
        s.m_lSendingBatchNumber = 2;
        s.m_lSendingBatchMinutes = 3;
    });
    auto run = start(lines(7, {"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"}));

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(smtp->sent.size(), size_t(2 * (pass + 1)));
        EXPECT_TRUE(run->timer2Active());
        EXPECT_EQ(smtp->state(), SmtpLink::Closed) << "the connection is closed during the pause";
        EXPECT_EQ(run->status(), "3 minutes until next send...");
        run->Timer2_Timer();
        EXPECT_EQ(run->status(), "2 minutes until next send...");
        run->Timer2_Timer();
        EXPECT_EQ(run->status(), "1 minute until next send...");
        EXPECT_EQ(smtp->sent.size(), size_t(2 * (pass + 1)));
        run->Timer2_Timer(); // the pause is over: the next pass connects again
    }
    EXPECT_EQ(smtp->recipients(), (QStringList{"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"}));
    EXPECT_EQ(smtp->connects, 3);
    EXPECT_FALSE(run->timer2Active()) << "no pause after the last line";
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(sessions(), QStringList{"7 5 0"});
}

TEST_F(SendLoop, PauseOfNoMinutesLastsOneTick)
{
    setList([](clsSettings &s) {
        s.m_lSendingBatchNumber = 1;
        s.m_lSendingBatchMinutes = 0;
    });
    auto run = start(lines(7, {"a@x.org", "b@x.org"}));
    EXPECT_EQ(run->status(), "0 minutes until next send...");
    EXPECT_EQ(smtp->sent.size(), 1u);
    run->Timer2_Timer();
    EXPECT_EQ(smtp->sent.size(), 2u);
    EXPECT_TRUE(run->isUnloaded());
}

TEST_F(SendLoop, StopAndCloseRequests)
{
    setList([](clsSettings &s) {
        s.m_lSendingBatchNumber = 2;
        s.m_lSendingBatchMinutes = 3;
    });
    const QString three = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"});
    // A stopped run keeps what it did not send for the next start; each case starts afresh.
    auto keptAndDropped = [&] {
        const QString kept = QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath()));
        QFile::remove(clsSenderJob::datPath());
        QFile::remove(clsSenderJob::pubPath());
        QFile::remove(clsSenderJob::posPath());
        return kept;
    };

    {   // Stop during a batch pause closes the window at once.
        auto run = start(three);
        ASSERT_TRUE(run->timer2Active());
        run->cmdStop_Click();
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(sessions().last(), "7 2 0");
        EXPECT_EQ(keptAndDropped(), lines(7, {"zoe@example.org"}));
    }
    {   // A close request during the pause only asks to stop: the pause runs out, nothing more goes.
        auto run = start(three);
        EXPECT_FALSE(run->Form_Unload());
        EXPECT_TRUE(run->stopChecked());
        EXPECT_FALSE(run->isUnloaded());
        for (int tick = 0; tick < 3; ++tick)
            run->Timer2_Timer();
        EXPECT_EQ(smtp->sent.size(), 2u);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(sessions().last(), "7 2 0");
        EXPECT_EQ(keptAndDropped(), lines(7, {"zoe@example.org"}));
    }
    setList([](clsSettings &) {});
    {   // Stop while a message is in flight: that message counts, none follows.
        scriptLinks = [&] {
            smtp->onSend = [&](const OutgoingMail &m) {
                if (m.to == "bob@example.org")
                    runPtr->cmdStop_Click();
            };
        };
        auto run = makeRun(smtp, pop);
        runPtr = run.get();
        writeJob(job, three);
        scriptLinks();
        run->Form_Load();
        EXPECT_FALSE(run->stopEnabled());
        EXPECT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "bob@example.org"}));
        EXPECT_EQ(run->status(), "Disconnecting...");
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(sessions().last(), "7 2 0");
        EXPECT_EQ(keptAndDropped(), lines(7, {"zoe@example.org"}));
    }
    {   // The user's close while messages go out: refused, the loop stops and closes itself.
        scriptLinks = [&] {
            smtp->onSend = [&](const OutgoingMail &m) {
                if (m.to == "ann@example.org") {
                    EXPECT_FALSE(runPtr->Form_Unload());
                }
            };
        };
        auto run = makeRun(smtp, pop);
        runPtr = run.get();
        writeJob(job, three);
        scriptLinks();
        run->Form_Load();
        EXPECT_EQ(smtp->recipients(), QStringList{"ann@example.org"});
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(sessions().last(), "7 1 0");
        EXPECT_EQ(keptAndDropped(), lines(7, {"bob@example.org", "zoe@example.org"}));
    }
}

TEST_F(SendLoop, RefusedMessagesAndFailuresInARow)
{
    for (int answer : {MessageBox::No, MessageBox::Yes}) {
        SCOPED_TRACE(answer == MessageBox::Yes ? "stop" : "go on");
        QFile::remove(dataFolder() + "email_errors.dat");
        db.exec("DELETE FROM [IssueMember]");
        scriptLinks = [&] { smtp->refuse = {"r1@x.org", "r2@x.org", "r3@x.org", "r4@x.org"}; };
        ScopedAnswers answers;
        answers.expect(kStopQuestion, answer);
        if (answer == MessageBox::No)
            answers.expect(kStopQuestion, MessageBox::No); // r4 fails too: asked again before ann
        auto run = start(lines(7, {"r1@x.org", "r2@x.org", "r3@x.org", "r4@x.org", "ann@example.org"}));
        if (answer == MessageBox::Yes) {
            EXPECT_TRUE(smtp->sent.empty());
            EXPECT_EQ(run->failures(), 3);
            EXPECT_EQ(errorFile().size(), 3);
        } else {
            EXPECT_EQ(smtp->recipients(), QStringList{"ann@example.org"});
            EXPECT_EQ(run->failures(), 4);
            EXPECT_EQ(run->failuresInRow(), 0) << "a message that goes out ends the row";
            EXPECT_EQ(issueMembers(), QStringList{"7 ann@example.org"}) << "no row for a refused message";
            ASSERT_EQ(errorFile().size(), 4);
            EXPECT_EQ(errorFile()[0], "r1@x.org: 550 5.1.1 <r1@x.org>: Recipient address rejected");
        }
        EXPECT_TRUE(run->errors().isEmpty());
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_FALSE(QFile::exists(modHandOver::folder() + "email_errors.txt")) << "the loop moved the lines";
    }
}

TEST_F(SendLoop, RefusedAddressIsNamedAsItIsWhateverItsScript)
{
    const QStringList addresses = {QString::fromUtf8("пётр@пример.рф"), QString::fromUtf8("李@例子.中国"),
                                   QString::fromUtf8("zoë@example.org")};
    // The main program writes the job in UTF-8.
    modHandOver::writeDefaultPub(job);
    writeFile(modHandOver::publishDatPath(), lines(7, addresses).toUtf8());
    auto run = makeRun(smtp, pop);
    smtp->refuse = QSet<QString>(addresses.begin(), addresses.end());
    run->Form_Load();
    QStringList expected;
    for (const QString &a : addresses)
        expected << a + ": 550 5.1.1 <" + a + ">: Recipient address rejected";
    EXPECT_EQ(errorFile(), expected);
}

TEST_F(SendLoop, MessageTheServerTookIsRecordedWhateverFollows)
{
    // A 450 line during the exchange, and a connection that is gone after the message: the
    // server took both messages, so both are on record; the connection is renewed for the next.
    scriptLinks = [&] {
        smtp->replyWithError = {"ann@example.org"};
        smtp->dropAfter = {"bob@example.org"};
    };
    auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(smtp->recipients(), (QStringList{"ann@example.org", "bob@example.org", "zoe@example.org"}));
    EXPECT_EQ(issueMembers(), (QStringList{"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}));
    EXPECT_EQ(smtp->connects, 3) << "renewed after the 450 and after the drop";
    EXPECT_EQ(sessions(), QStringList{"7 3 0"});
}

TEST_F(SendLoop, ConnectionIsRenewedOnlyForAMessageToSend)
{
    // After a complaint of the server the connection is renewed before the next message, but
    // not for a line that sends nothing: no connection is opened only to say goodbye.
    struct Case {
        const char *why;
        QString recipients;
        QString complainedOf;
        bool handedOnAhead; // the link takes prepared bytes, so the next message goes out early
        int connects;
        size_t sent;
    };
    const Case cases[] = {
        {"a message follows", lines(7, {"ann@example.org", "bob@example.org"}), "ann@example.org", false, 2, 2},
        {"the message handed on ahead was the last", lines(7, {"ann@example.org", "bob@example.org"}),
         "bob@example.org", true, 1, 2},
        {"only an empty line follows", lines(7, {"ann@example.org"}) + "\r\n", "ann@example.org", false, 1, 1},
        {"an empty line, then a message", lines(7, {"ann@example.org"}) + "\r\n" + lines(7, {"bob@example.org"}),
         "ann@example.org", false, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("DELETE FROM [IssueMember]");
        scriptLinks = [&] {
            smtp->replyWithError = {c.complainedOf};
            smtp->wire = c.handedOnAhead;
        };
        auto run = start(c.recipients);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(smtp->connects, c.connects);
        EXPECT_EQ(smtp->sent.size(), c.sent);
        EXPECT_EQ(smtp->state(), int(SmtpLink::Closed));
    }
}

TEST_F(SendLoop, ErrorWithoutAComponentNumberGoesToTheReporter)
{
    scriptLinks = [&] { smtp->raiseWithoutNumber = {"bob@example.org"}; };
    ScopedAnswers answers;
    answers.expect("Invalid procedure call", MessageBox::Ignore);
    auto run = start(lines(7, {"bob@example.org", "ann@example.org"}));
    EXPECT_EQ(smtp->recipients(), QStringList{"ann@example.org"});
    EXPECT_EQ(run->failures(), 1);
    EXPECT_TRUE(errorFile().isEmpty());
}

TEST_F(SendLoop, ServerThatCannotBeFound)
{
    for (bool proof : {false, true}) {
        SCOPED_TRACE(proof ? "proof" : "issue");
        if (proof) {
            job.subjectLine = "PREVIEW SAMPLE: Spring";
            job.issueID = 0;
        }
        scriptLinks = [&] { smtp->hostNotFound = true; };
        ScopedAnswers answers;
        answers.expect(kHostMessage, MessageBox::OK);
        const QString job = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"});
        auto run = start(job);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen().at(0).title, "Unable to Connect to Server");
        EXPECT_TRUE(answers.seen().at(0).text.contains("smtp.example.org, port 2525"));
        EXPECT_TRUE(answers.seen().at(0).text.contains("kept"));
        EXPECT_TRUE(run->isUnloaded()) << "no window is left waiting";
        EXPECT_EQ(run->failures(), proof ? 0 : 3);
        EXPECT_EQ(sessions(), QStringList{"7 0 3"}) << "a proof leaves no row";
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), job) << "the mailing waits for the next start";
        QFile::remove(clsSenderJob::datPath());
        QFile::remove(clsSenderJob::pubPath());
        QFile::remove(clsSenderJob::posPath());
    }
}

TEST_F(SendLoop, MailingKeptForItsServerIsNamedAndDroppedOnlyOnYes)
{
    db.add("MailingList", {{"MailingListName", "Friends"}});
    const QString all = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"});
    struct Case {
        const char *name;
        bool afterAnn;    // the connection drops after ann's message and cannot be made again
        int answer;
        QString members;  // what the box counts
        QString waiting;  // the job's recipients file afterwards; empty: gone
    };
    const Case cases[] = {
        {"refused at once, kept", false, MessageBox::No, "Members still to receive it: 3", all},
        {"refused at once, dropped on yes", false, MessageBox::Yes, "Members still to receive it: 3", QString()},
        {"refused after a message, kept", true, MessageBox::No, "Members still to receive it: 2",
         lines(7, {"bob@example.org", "zoe@example.org"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptLinks = [&] {
            if (c.afterAnn) {
                smtp->dropAfter = {"ann@example.org"};
                smtp->onSend = [this](const OutgoingMail &) { smtp->refuseConnect = true; };
            } else {
                smtp->refuseConnect = true;
            }
        };
        ScopedAnswers answers;
        answers.expect("Do you want to drop this mailing instead?", c.answer);
        auto run = start(all);
        ASSERT_EQ(answers.count(), 1);
        const MessageBox::Request &box = answers.seen().at(0);
        EXPECT_EQ(box.title, "Unable to Connect to Server");
        EXPECT_EQ(box.style & 7, MessageBox::YesNo);
        EXPECT_TRUE(box.style & MessageBox::DefaultButton2) << "keeping it is the answer given by default";
        for (const QString &part : {QString("smtp.example.org, port 2525"), QString("kept"),
                                    QString("Publication: Garden News"), QString("Issue: News for [BVN_DATA_FIRSTNAME]"),
                                    QString("Mailing list: Friends"), c.members})
            EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString() << " lacks " << part.toStdString();
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_TRUE(run->jobKept()) << "the next job may follow";
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), c.waiting);
        EXPECT_EQ(QFile::exists(clsSenderJob::pubPath()), !c.waiting.isEmpty());
        EXPECT_EQ(clsSenderJob::waiting(), !c.waiting.isEmpty());
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
    }
}

TEST_F(SendLoop, ErrorsOfARunThatEndsEarlyReachTheErrorFile)
{
    // Three refusals, then, while the user is asked whether to stop, the server's name no
    // longer resolves: the run ends at once, before the pass moved the refused addresses to
    // email_errors.dat. They go there at the close all the same, after the report an earlier run
    // could not move, which is then gone.
    const QString report = modHandOver::folder() + "email_errors.txt";
    writeFile(report, "old@x.org: 550 left by an earlier run");
    scriptLinks = [&] { smtp->refuse = {"r1@x.org", "r2@x.org", "r3@x.org"}; };
    QStringList asked;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        asked << r.title;
        if (r.text.contains(kStopQuestion)) {
            smtp->hostNotFound = true;
            return MessageBox::No;
        }
        return MessageBox::OK;
    });
    auto run = start(lines(7, {"r1@x.org", "r2@x.org", "r3@x.org", "ann@example.org"}));
    EXPECT_EQ(asked, (QStringList{"There may be a problem...", "Unable to Connect to Server"}));
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_EQ(errorFile(), (QStringList{"old@x.org: 550 left by an earlier run",
                                        "r1@x.org: 550 5.1.1 <r1@x.org>: Recipient address rejected",
                                        "r2@x.org: 550 5.1.1 <r2@x.org>: Recipient address rejected",
                                        "r3@x.org: 550 5.1.1 <r3@x.org>: Recipient address rejected"}));
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_EQ(sessions(), QStringList{"7 0 4"});
}

// A connection lost in the middle of a message: before its content went, the message goes
// again, on a new connection or with the rest of the mailing kept when none can be made; once
// its content went whole, it may have arrived, so it is recorded, named and never sent again.
TEST_F(SendLoop, MessageOfALostConnectionGoesAgainUnlessItMayHaveArrived)
{
    const QString kept = "Do you want to drop this mailing instead?";
    struct Case {
        const char *why;
        bool afterDot;  // the connection goes once bob's content went, else before it did
        bool gone;      // no connection can be made afterwards
        QStringList sent;
        QStringList rows;
        QString keptJob; // the job's recipients file afterwards; empty: done and gone
    };
    const Case cases[] = {
        {"before the content, the server answers again", false, false,
         {"ann@example.org", "bob@example.org", "zoe@example.org"},
         {"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}, QString()},
        {"after the content, the server answers again", true, false, {"ann@example.org", "zoe@example.org"},
         {"7 ann@example.org", "7 bob@example.org", "7 zoe@example.org"}, QString()},
        {"before the content, the server is gone", false, true, {"ann@example.org"}, {"7 ann@example.org"},
         lines(7, {"bob@example.org", "zoe@example.org"})},
        {"after the content, the server is gone", true, true, {"ann@example.org"},
         {"7 ann@example.org", "7 bob@example.org"}, lines(7, {"zoe@example.org"})},
    };
    for (const bool endOfData : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("%1, %2").arg(c.why, endOfData ? "note at the end of data" : "note before").toStdString());
            db.exec("DELETE FROM [IssueMember]");
            db.exec("DELETE FROM [Session]");
            QFile::remove(dataFolder() + "email_errors.dat");
            scriptLinks = [&] {
                smtp->endOfData = endOfData;
                smtp->wire = endOfData;
                (c.afterDot ? smtp->dropAfterDot : smtp->dropBefore) = {"bob@example.org"};
                smtp->goneAfterDrop = c.gone;
            };
            ScopedAnswers answers;
            if (c.gone)
                answers.expect(kept, MessageBox::No);
            auto run = start(lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"}));
            EXPECT_TRUE(run->isUnloaded());
            EXPECT_EQ(answers.count(), c.gone ? 1 : 0);
            EXPECT_EQ(smtp->recipients(), c.sent);
            EXPECT_EQ(smtp->maybeArrived, c.afterDot ? QStringList{"bob@example.org"} : QStringList());
            EXPECT_EQ(issueMembers(), c.rows);
            const QStringList errors = errorFile();
            if (c.afterDot) {
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors[0].startsWith("bob@example.org: Delivery uncertain")) << errors[0].toStdString();
                EXPECT_TRUE(errors[0].contains("not sent again")) << errors[0].toStdString();
            } else {
                EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            }
            EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), c.keptJob);
            EXPECT_FALSE(QFile::exists(modHandOver::folder() + "email_errors.txt"));
            for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
                QFile::remove(f);
        }
    }
}

// After three failures in a row the user is asked before anything more goes to the server:
// the connection they came on is closed, and a new one is made only when the run goes on.
TEST_F(SendLoop, QuestionAfterThreeFailuresComesBeforeAnyNewConnection)
{
    for (const int answer : {MessageBox::Yes, MessageBox::No}) {
        SCOPED_TRACE(answer == MessageBox::Yes ? "stop" : "go on");
        // Three messages refused by a reply of the server that keeps the connection open.
        scriptLinks = [&] { smtp->refuseAndStay = {"r1@x.org", "r2@x.org", "r3@x.org"}; };
        int connectsWhenAsked = -1;
        int stateWhenAsked = 0;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            EXPECT_TRUE(r.text.contains(kStopQuestion)) << r.text.toStdString();
            connectsWhenAsked = smtp->connects;
            stateWhenAsked = smtp->state();
            return answer;
        });
        auto run = start(lines(7, {"r1@x.org", "r2@x.org", "r3@x.org", "ann@example.org"}));
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(connectsWhenAsked, 3) << "the connection of the third failure is the last before the question";
        EXPECT_EQ(stateWhenAsked, int(SmtpLink::Closed)) << "no connection waits while the user reads";
        EXPECT_EQ(smtp->connects, answer == MessageBox::Yes ? 3 : 4);
        EXPECT_EQ(smtp->recipients(), answer == MessageBox::Yes ? QStringList() : QStringList{"ann@example.org"});
        MessageBox::setAnswerer({});
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
        db.exec("DELETE FROM [IssueMember]");
    }
}

TEST_F(SendLoop, ProofCopiesAreNeitherCountedNorRecorded)
{
    job.subjectLine = "PREVIEW SAMPLE: News for [bvn_data_FirstName]";
    job.issueID = 0;
    scriptLinks = [&] { smtp->refuse = {"bob@example.org"}; };
    auto run = start(lines(7, {"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(smtp->sent.at(0).subject, "PREVIEW SAMPLE: News for Ann");
    EXPECT_EQ(run->successful(), 0);
    EXPECT_EQ(run->failures(), 1);
    EXPECT_TRUE(issueMembers().isEmpty());
    EXPECT_TRUE(sessions().isEmpty());
}

// Connections that fail before a message goes out (a server that lets the wait for its answer
// to RCPT run out, say) send the message again on a new one, and three in a row bring the
// question whether to stop. The question speaks of errors: by the time it comes, email_errors.dat
// names each of them with its cause and the mail server and port; a try that goes out later
// adds nothing.
TEST_F(SendLoop, FailedConnectionsAreNamedBeforeTheQuestionTheyBring)
{
    const QString failure = "ann@example.org: Not sent: the connection to the mail server smtp.example.org, port 2525 "
                            "failed before the message went out (The current connection has timed out). It stays to "
                            "be sent again.";
    const QString both = lines(7, {"ann@example.org", "bob@example.org"});
    struct Case {
        const char *name;
        int answer;
        QStringList sent;
        QString kept; // the job's recipients file afterwards; empty: done and gone
    };
    const Case cases[] = {
        {"stopped at the question", MessageBox::Yes, {}, both},
        {"gone on, and the server answers again", MessageBox::No, {"ann@example.org", "bob@example.org"}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataFolder() + "email_errors.dat");
        scriptLinks = [&] { smtp->timeOutBefore = {"ann@example.org"}; };
        QStringList namedWhenAsked;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            EXPECT_TRUE(r.text.contains(kStopQuestion)) << r.text.toStdString();
            namedWhenAsked = errorFile();
            smtp->timeOutBefore.clear();
            return c.answer;
        });
        auto run = start(both);
        MessageBox::setAnswerer({});
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(namedWhenAsked, QStringList(3, failure));
        EXPECT_EQ(errorFile(), QStringList(3, failure));
        EXPECT_EQ(smtp->recipients(), c.sent);
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), c.kept);
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
    }
}

TEST_F(SendLoop, AttachmentGoesToEveryMember)
{
    writeFile(dataFolder() + "Preview/report.pdf", "%PDF");
    job.attachment = dataFolder() + "Preview/report.pdf";
    auto run = start(lines(7, {"ann@example.org", "bob@example.org"}));
    ASSERT_EQ(smtp->sent.size(), 2u);
    for (const OutgoingMail &m : smtp->sent) {
        EXPECT_EQ(m.form, OutgoingMail::WithAttachment);
        EXPECT_EQ(m.attachment, dataFolder() + "Preview/report.pdf");
    }
}

TEST_F(SendLoop, HeaderValuesStayOnOneLine)
{
    addMember(1, "eve@example.org", {{"FirstName", "Eve\r\nBcc: victim@example.org"}});
    auto run = start(lines(7, {"eve@example.org"}));
    ASSERT_EQ(smtp->sent.size(), 1u);
    EXPECT_EQ(smtp->sent[0].subject, "News for EveBcc: victim@example.org");
    EXPECT_EQ(smtp->sent[0].html.count("\r\n"), 1) << "bodies keep the member's line breaks";
}

TEST_F(SendLoop, ConnectionSetUp)
{
    struct Case {
        const char *name;
        std::function<void(clsSettings &)> list;
        QStringList smtpCalls; // what Connection gives the SMTP link, after the start-up's own
        QStringList popCalls;
    };
    const Case cases[] = {
        {"authentication wins over POP",
         [](clsSettings &s) {
             s.m_sSendingLoginName = "alice";
             s.m_sSendingPassword = "secret";
             s.m_lSendingAuthenticationRequired = 1;
             s.m_sSendingPOPServer = "pop.example.org";
         },
         {"auth on alice secret 1", "server smtp.example.org:2525", "connect"},
         {}},
        {"no password: POP before SMTP",
         [](clsSettings &s) {
             s.m_sSendingLoginName = "alice";
             s.m_lSendingAuthenticationRequired = 1;
             s.m_sSendingPOPServer = "pop.example.org";
         },
         {"auth off", "server smtp.example.org:2525", "connect"},
         {"mode 1", "server pop.example.org", "login alice ", "connect", "disconnect"}},
        {"IMAP: no POP login",
         [](clsSettings &s) {
             s.m_sSendingPOPServer = "imap.example.org";
             s.m_lSendingIMAP = 1;
         },
         {"auth off", "server smtp.example.org:2525", "connect"},
         {}},
        {"proxy",
         [](clsSettings &) {},
         {"proxy 2 proxy.example.org pl pp 1080", "auth off", "server smtp.example.org:2525", "connect"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setList(c.list);
        {
            clsSettings net;
            net.setWorkingFolder(dataFolder());
            const bool proxy = QString(c.name) == "proxy";
            net.m_lSMTPFirewallType = proxy ? 2 : 0;
            net.m_sSMTPFirewallHost = "proxy.example.org";
            net.m_sSMTPFirewallLogin = "pl";
            net.m_sSMTPFirewallPassword = "pp";
            net.m_lSMTPFirewallPort = 1080;
            net.SaveNetworkSettings();
        }
        auto run = start(lines(7, {"ann@example.org"}));
        QStringList calls;
        for (const auto &call : smtp->calls)
            calls << (call.detail.isEmpty() ? call.what : call.what + " " + call.detail);
        const qsizetype connection = calls.indexOf("server smtp.example.org:2525") + 1; // after the start-up's
        EXPECT_EQ(calls.mid(connection, c.smtpCalls.size()), c.smtpCalls);
        EXPECT_EQ(pop->calls, c.popCalls);
        EXPECT_EQ(smtp->sent.size(), 1u);
    }
}

TEST_F(SendLoop, FailedPopLogin)
{
    setList([](clsSettings &s) {
        s.m_sSendingLoginName = "alice";
        s.m_sSendingPassword = "secret";
        s.m_sSendingPOPServer = "pop.example.org";
    });
    {   // Yes: SMTP without authentication.
        scriptLinks = [&] { pop->loginFails = true; };
        ScopedAnswers answers;
        answers.expect("There's a problem with your POP account settings.", MessageBox::Yes);
        auto run = start(lines(7, {"ann@example.org"}));
        EXPECT_EQ(answers.seen().at(0).title, "POP Connection Error");
        EXPECT_EQ(answers.seen().at(0).style & 0x300, int(MessageBox::DefaultButton2)) << "No is the default";
        EXPECT_EQ(smtp->sent.size(), 1u);
        EXPECT_TRUE(run->isUnloaded());
    }
    {   // No: nothing is sent, the run ends without another box and the mailing waits.
        scriptLinks = [&] { pop->loginFails = true; };
        ScopedAnswers answers;
        answers.expect("There's a problem with your POP account settings.", MessageBox::No);
        auto run = start(lines(7, {"ann@example.org"}));
        EXPECT_EQ(smtp->connects, 0);
        EXPECT_EQ(run->status(), "Done.");
        EXPECT_EQ(run->progressValue(), 0);
        EXPECT_EQ(run->failures(), 0);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(sessions().last(), "7 0 0");
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), lines(7, {"ann@example.org"}));
    }
    // The password of the PASS command never reaches the log.
    const QByteArray popLog = TestEnvironment::readFile(appDataFolder() + "poplog.txt");
    EXPECT_TRUE(popLog.contains("\"PASS ********\"\r\n")) << popLog.constData();
    EXPECT_FALSE(popLog.contains("secret"));
}

TEST_F(SendLoop, ProtocolLogsHoldTheLatestRun)
{
    scriptLinks = [&] { smtp->refuse = {"bob@example.org"}; };
    auto first = start(lines(7, {"bob@example.org"}));
    scriptLinks = [] {};
    auto second = start(lines(7, {"ann@example.org"}));
    const QString log = Codec1252::toUnicode(TestEnvironment::readFile(appDataFolder() + "smtplog.txt"));
    EXPECT_TRUE(log.startsWith("\"220 fake ESMTP\"\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("\"250 2.0.0 Ok: queued\"\r\n"));
    EXPECT_FALSE(log.contains("550")) << "the first run's lines are gone";
}

}
