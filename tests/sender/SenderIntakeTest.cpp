#include "FakeMailLinks.h"
#include "SenderFixture.h"

#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "sender/clsSenderJob.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

class SenderIntake : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        saveList(1, [](clsSettings &s) {
            s.m_sSendingSMTPServer = "smtp.example.org";
            s.m_sSendingEmail = "news@example.org";
            s.m_lSendingSeconds = 0;
        });
    }

    std::unique_ptr<clsBrevsend> start()
    {
        auto run = makeRun(smtp, pop);
        QObject::connect(run.get(), &clsBrevsend::showRequested, [this] { ++shown; });
        run->Form_Load();
        return run;
    }

    FakeSmtpLink *smtp = nullptr;
    FakePopLink *pop = nullptr;
    int shown = 0;
};

TEST_F(SenderIntake, NoJobShowsTheWindowAndCloses)
{
    writeFile(appDataFolder() + "smtplog.txt", "\"older\"\r\n");
    auto run = start();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_FALSE(run->databaseOpen());
    EXPECT_TRUE(QFile::exists(appDataFolder() + "smtplog.txt")); // logs of the last run stay
    EXPECT_TRUE(sessions().isEmpty());
    EXPECT_EQ(smtp->connects, 0);
}

// Both programs put the recipients in place before the description: a description alone is a
// hand-over cut short. It is told and kept under the sender's names, out of the way of the next.
TEST_F(SenderIntake, JobWithoutRecipientsFileIsToldAndKeptOutOfTheWay)
{
    modHandOver::writeDefaultPub(issueJob());
    {
        ScopedAnswers answers;
        answers.expect("its recipients file, sending.dat, is missing", MessageBox::OK);
        auto run = start();
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_TRUE(run->jobKept());
        EXPECT_EQ(answers.count(), 1);
        EXPECT_EQ(smtp->connects, 0); // the link goes with its run
    }
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_TRUE(QFile::exists(clsSenderJob::pubPath()));
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(SenderIntake, EmptyRecipientsFileIsTakenRecordedAndTold)
{
    // A job of no lines ends as one whose every line was refused: one box, and a line in the
    // error file that says why.
    for (const QString &recipients : {QString(), QStringLiteral("\r\n\r\n")}) {
        SCOPED_TRACE(recipients.size());
        db.exec("DELETE FROM [Session]");
        QFile::remove(dataFolder() + "email_errors.dat");
        writeFile(appDataFolder() + "smtplog.txt", "\"older\"\r\n");
        writeFile(appDataFolder() + "poplog.txt", "\"older\"\r\n");
        writeJob(issueJob(5), recipients);
        ScopedAnswers answers;
        answers.expect("Nothing was sent: this mailing has no recipients.", MessageBox::OK);
        auto run = start();
        EXPECT_TRUE(run->isUnloaded());
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].title, "Unable to Send");
        EXPECT_TRUE(answers.seen()[0].text.contains(QDir::toNativeSeparators(dataFolder() + "email_errors.dat")))
            << answers.seen()[0].text.toStdString();
        EXPECT_EQ(TestEnvironment::readFile(dataFolder() + "email_errors.dat"), "publish.dat: not sent, the mailing has no recipient lines\r\n");
        EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
        EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
        EXPECT_FALSE(clsSenderJob::waiting());
        EXPECT_FALSE(QFile::exists(appDataFolder() + "smtplog.txt"));
        EXPECT_FALSE(QFile::exists(appDataFolder() + "poplog.txt"));
        EXPECT_EQ(sessions(), QStringList{"5 0 0"});
        EXPECT_EQ(smtp->connects, 0);
    }
}

TEST_F(SenderIntake, UpdateFolderDecidesTheMode)
{
    const QString update = Folders::programFolder() + "update/";
    struct Case {
        const char *name;
        QStringList files; // relative to the update folder; "" makes the folder only
        bool updateMode;
    };
    const Case cases[] = {
        {"empty update folder", {""}, false},
        {"file in a subfolder", {"sub/brevant.exe"}, true},
        {"file at the top", {"brevant.exe"}, true},
    };
    for (const Case &c : cases) {
        QDir(update).removeRecursively();
        QDir().mkpath(update);
        for (const QString &f : c.files)
            if (!f.isEmpty())
                writeFile(update + f, "new");
        writeJob(issueJob(), lines(7, {}));
        ScopedAnswers answers; // the job of no lines, taken in job mode, says so
        if (!c.updateMode)
            answers.expect("Nothing was sent", MessageBox::OK);
        auto run = start();
        EXPECT_EQ(run->updateMode(), c.updateMode) << c.name;
        if (c.updateMode) {
            EXPECT_EQ(run->caption(), "Updating Brevant");
            EXPECT_FALSE(run->stopVisible());
            EXPECT_TRUE(run->progressFullWidth());
            EXPECT_TRUE(run->timer3Active());
            EXPECT_FALSE(run->isUnloaded());
            EXPECT_TRUE(QFile::exists(modHandOver::defaultPubPath())) << "the job waits";
            EXPECT_TRUE(QFile::exists(modHandOver::publishDatPath()));
            EXPECT_FALSE(run->databaseOpen());
        } else {
            EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath())) << c.name;
        }
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
    }
}

TEST_F(SenderIntake, ReadsTheJobDescription)
{
    const QString preview = dataFolder() + "Preview/";
    writeFile(preview + "2_email_20050315.htm", Codec1252::fromUnicode(QString::fromUtf8("<p>Grüße</p>")));
    writeFile(preview + "2_email_20050315.txt", "Hello\r\n");
    writeFile(preview + "report.pdf", "%PDF");
    writeFile(preview + "2_email_20050316.htm", QString::fromUtf8("<p>Ω 中 Grüße</p>").toUtf8());

    struct Case {
        const char *name;
        std::function<void(modHandOver::JobDescription &)> edit;
        std::function<void(const clsBrevsend &)> check;
    };
    const Case cases[] = {
        {"issue with bodies and attachment",
         [&](auto &j) {
             j.html = preview + "2_email_20050315.htm";
             j.text = preview + "2_email_20050315.txt";
             j.attachment = preview + "report.pdf";
         },
         [&](const clsBrevsend &r) {
             EXPECT_EQ(r.caption(), "Garden News: Publish");
             EXPECT_EQ(r.issueID(), 7);
             EXPECT_EQ(r.templateID(), 3);
             EXPECT_EQ(r.publicationID(), 2);
             EXPECT_EQ(r.htmlBody(), QString::fromUtf8("<p>Grüße</p>"));
             EXPECT_EQ(r.textBody(), "Hello\r\n");
             EXPECT_EQ(r.attachment(), preview + "report.pdf");
             EXPECT_FALSE(r.isPreview());
         }},
        {"proof copy",
         [](auto &j) {
             j.subjectLine = "PREVIEW SAMPLE: Spring issue";
             j.issueID = 0;
         },
         [](const clsBrevsend &r) {
             EXPECT_TRUE(r.isPreview());
             EXPECT_EQ(r.issueID(), 0);
         }},
        {"proof words in small letters", [](auto &j) { j.subjectLine = "preview sample: Spring issue"; },
         [](const clsBrevsend &r) { EXPECT_FALSE(r.isPreview()); }},
        {"subject of 300 characters", [](auto &j) { j.subjectLine = QString(300, 'x'); },
         [](const clsBrevsend &r) { EXPECT_EQ(r.subjectLine(), QString(254, 'x')); }},
        {"UTF-8 subject and body, as the main program writes them",
         [&](auto &j) {
             j.subjectLine = QString::fromUtf8("Ω and 中");
             j.html = preview + "2_email_20050316.htm";
         },
         [](const clsBrevsend &r) {
             EXPECT_EQ(r.subjectLine(), QString::fromUtf8("Ω and 中"));
             EXPECT_EQ(r.htmlBody(), QString::fromUtf8("<p>Ω 中 Grüße</p>"));
         }},
        {"subject XXX", [](auto &j) { j.subjectLine = "XXX"; },
         [](const clsBrevsend &r) { EXPECT_EQ(r.subjectLine(), QString()); }},
        {"confirmation job",
         [](auto &j) { j = modHandOver::JobDescription(); j.mailingListID = 1; },
         [](const clsBrevsend &r) {
             EXPECT_EQ(r.caption(), "Publish") << "no publication, no separator";
             EXPECT_EQ(r.issueID(), 0);
             EXPECT_EQ(r.publicationID(), 0);
             EXPECT_EQ(r.templateID(), 0);
         }},
    };
    for (const Case &c : cases) {
        modHandOver::JobDescription job = issueJob();
        c.edit(job);
        // An empty recipient list: the job is taken in and the run ends at once, saying so.
        writeJob(job, QString());
        ScopedAnswers answers({{"Nothing was sent", MessageBox::OK}});
        auto run = start();
        SCOPED_TRACE(c.name);
        c.check(*run);
        EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    }
}

TEST_F(SenderIntake, IssueIdThatIsNoNumberWritesNoSession)
{
    writeJob(issueJob(), QString());
    modExtLib::WriteIniString("Publish", "IssueID", "seven", modHandOver::defaultPubPath());
    ScopedAnswers answers({{"Nothing was sent", MessageBox::OK}});
    auto run = start();
    EXPECT_EQ(run->issueID(), 0);
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(SenderIntake, DatabaseThatCannotBeUsedKeepsTheJobWhole)
{
    // Whatever the answer to the error, nothing goes out that could not be recorded. The job
    // waits whole under the sender's names, and the hand-over folder is free for the next.
    db.close();
    for (const QByteArray &file : {QByteArray(), QByteArray("this is no database, only text\n").repeated(200)}) {
        for (int answer : {MessageBox::Abort, MessageBox::Ignore}) {
            SCOPED_TRACE(file.isEmpty() ? "missing" : "damaged");
            SCOPED_TRACE(answer);
            QFile::remove(dataFolder() + "bvn.mdb");
            if (!file.isEmpty())
                writeFile(dataFolder() + "bvn.mdb", file);
            QFile::remove(clsSenderJob::pubPath());
            QFile::remove(clsSenderJob::datPath());
            QFile::remove(clsSenderJob::posPath());
            writeJob(issueJob(), lines(7, {"ann@example.org"}));
            const QByteArray pub = TestEnvironment::readFile(modHandOver::defaultPubPath());
            ScopedAnswers answers;
            answers.answerAll(answer);
            auto run = start();
            EXPECT_GE(answers.count(), 1);
            EXPECT_TRUE(run->isUnloaded());
            EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
            EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
            EXPECT_EQ(TestEnvironment::readFile(clsSenderJob::pubPath()), pub);
            EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), lines(7, {"ann@example.org"}));
            EXPECT_TRUE(smtp->sent.empty());
            EXPECT_EQ(smtp->connects, 0);
        }
    }
}

TEST_F(SenderIntake, NoMailConnectionShowsTheErrorAndEnds)
{
    // A factory that gives no link: the window shows, says so and closes, and the job waits
    // untouched.
    const QString job = lines(7, {"ann@example.org"});
    struct Case {
        const char *why;
        std::function<std::unique_ptr<clsBrevsend>()> make;
    };
    const Case cases[] = {
        {"no SMTP link", [] {
             return std::make_unique<clsBrevsend>([] { return std::unique_ptr<SmtpLink>(); },
                                                  [](bool) -> std::unique_ptr<PopLink> { return std::make_unique<FakePopLink>(); });
         }},
        {"no POP link", [] {
             return std::make_unique<clsBrevsend>([] { return std::make_unique<FakeSmtpLink>(); },
                                                  [](bool) { return std::unique_ptr<PopLink>(); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeJob(issueJob(), job);
        ScopedAnswers answers;
        answers.expect("Brevsend cannot connect to the mail server", MessageBox::OK);
        auto run = c.make();
        int shownHere = 0;
        QObject::connect(run.get(), &clsBrevsend::showRequested, [&] { ++shownHere; });
        run->Form_Load();
        EXPECT_EQ(shownHere, 1);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(run->status(), "Unable to send.");
        EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(modHandOver::publishDatPath())), job);
        EXPECT_TRUE(QFile::exists(modHandOver::defaultPubPath()));
    }
}

TEST_F(SenderIntake, SettingsThatCannotBeReadKeepTheJob)
{
    // Without the list's settings there is no server to send through: the job waits whole under
    // the sender's names, and the hand-over folder is free for the next.
    const QString job = lines(7, {"ann@example.org"});
    writeJob(issueJob(), job);
    const QByteArray pub = TestEnvironment::readFile(modHandOver::defaultPubPath());
    writeFile(dataFolder() + "Settings/m1.bvl", "100:garbage that does not uncompress");
    ScopedAnswers answers;
    answers.expect("Brevsend cannot read the settings of this mailing", MessageBox::OK);
    auto run = start();
    EXPECT_TRUE(run->isUnloaded());
    EXPECT_TRUE(smtp->sent.empty());
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), job);
    EXPECT_EQ(TestEnvironment::readFile(clsSenderJob::pubPath()), pub);
    EXPECT_TRUE(sessions().isEmpty());
}

// Network settings that cannot be read are told once a start, with the copy of the file kept
// beside it, and the mailing goes with their defaults, as in the other programs; the file itself
// stays as it is, the user's to mend. Left on that report, the run sends nothing and the mailing
// waits whole under the sender's names.
TEST_F(SenderIntake, DamagedNetworkSettingsAreToldOnceAndTheMailingGoes)
{
    const QByteArray damaged = "100:garbage that does not uncompress";
    const QString networkSettings = dataFolder() + "Settings/w.bvl";
    writeFile(networkSettings, damaged);
    struct Case {
        const char *name;
        bool newStart; // the error reporter forgets what it told, as a new start of the program
        int answer;    // to the report; 0: no report comes
        QString member;
        bool sent;
    };
    const Case cases[] = {
        {"told, answered Ignore", true, MessageBox::Ignore, "ann@example.org", true},
        {"a second mailing of the same start", false, 0, "bob@example.org", true},
        {"told at a new start, answered Abort", true, MessageBox::Abort, "zoe@example.org", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newStart)
            modBrevant::ResetErrorReporter();
        const QString job = lines(7, {c.member});
        writeJob(issueJob(), job);
        ScopedAnswers answers;
        if (c.answer)
            answers.expect("w.bvl is damaged", c.answer);
        auto run = start();
        EXPECT_TRUE(run->isUnloaded());
        ASSERT_EQ(answers.count(), c.answer ? 1 : 0);
        if (c.answer) {
            const QString text = answers.seen()[0].text;
            EXPECT_TRUE(text.contains("A copy of it is kept as " + networkSettings + ".damaged")) << text.toStdString();
        }
        EXPECT_EQ(smtp->recipients(), c.sent ? QStringList{c.member} : QStringList());
        EXPECT_EQ(clsSenderJob::waiting(), !c.sent);
        if (!c.sent) {
            // Waiting under the sender's names, the hand-over folder free for the next mailing.
            EXPECT_EQ(QString::fromUtf8(TestEnvironment::readFile(clsSenderJob::datPath())), job);
            EXPECT_TRUE(QFile::exists(clsSenderJob::pubPath()));
            EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
            EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
        }
        EXPECT_EQ(TestEnvironment::readFile(networkSettings + ".damaged"), damaged);
        EXPECT_EQ(TestEnvironment::readFile(networkSettings), damaged);
    }
}

TEST_F(SenderIntake, JobLeftUnderTheSendersNamesGoesOnWhereItStood)
{
    const QString three = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org"});
    const qint64 size = three.toUtf8().size();
    struct Case {
        const char *name;
        qint64 notedSize; // the position note's file size; 0: no note
        qint32 notedLine;
        bool pubTaken;    // the description under the sender's name too
        QStringList sent;
    };
    const Case cases[] = {
        {"killed after two lines", size, 2, true, {"zoe@example.org"}},
        {"no note", 0, 0, true, {"ann@example.org", "bob@example.org", "zoe@example.org"}},
        // Killed between the two renames of the take.
        {"description not yet renamed", 0, 0, false, {"ann@example.org", "bob@example.org", "zoe@example.org"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(clsSenderJob::datPath(), three.toUtf8());
        modHandOver::writeDefaultPub(issueJob());
        if (c.pubTaken) {
            ASSERT_TRUE(QFile::rename(modHandOver::defaultPubPath(), clsSenderJob::pubPath()));
        }
        if (c.notedSize > 0) {
            clsSenderJob note;
            note.notePosition(c.notedLine, c.notedSize);
        }
        auto run = start();
        EXPECT_EQ(smtp->recipients(), c.sent);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_FALSE(clsSenderJob::waiting()) << "the job is done and gone";
        EXPECT_FALSE(QFile::exists(clsSenderJob::posPath()));
    }
}

// A run was killed after ann and bob: both have their rows. What its files say afterwards never
// sends them again; a recipients file that no longer agrees with the note of how far the run came
// is named in a box and kept as it is, nothing of it sent.
TEST_F(SenderIntake, JobFilesChangedAfterAKilledRunSendNoMemberTwice)
{
    for (const char *a : {"ann@example.org", "bob@example.org", "zoe@example.org", "max@example.org"})
        addMember(1, a);
    const QString four = lines(7, {"ann@example.org", "bob@example.org", "zoe@example.org", "max@example.org"});
    const QByteArray whole = four.toUtf8();
    const QDateTime handedOver = QDateTime::currentDateTime().addSecs(-600);
    const QDateTime killed = handedOver.addSecs(60);
    struct Case {
        const char *why;
        QByteArray dat;   // the recipients file as the next start finds it
        bool note;        // the killed run's note of how far it came (two lines of the whole file)
        QStringList sent;
        bool box;
    };
    const Case cases[] = {
        {"cut to half its size", whole.left(whole.size() / 2), true, {}, true},
        {"written again whole, its note gone", whole, false, {"zoe@example.org", "max@example.org"}, false},
        {"as the killed run left it", whole, true, {"zoe@example.org", "max@example.org"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db.exec("DELETE FROM [IssueMember]");
        for (const char *a : {"ann@example.org", "bob@example.org"})
            db.add("IssueMember", {{"IssueID", 7}, {"Email", a}, {"When", killed}});
        modHandOver::writeDefaultPub(issueJob());
        ASSERT_TRUE(QFile::rename(modHandOver::defaultPubPath(), clsSenderJob::pubPath()));
        writeFile(clsSenderJob::datPath(), c.dat);
        {
            QFile pub(clsSenderJob::pubPath());
            ASSERT_TRUE(pub.open(QIODevice::ReadWrite));
            ASSERT_TRUE(pub.setFileTime(handedOver, QFileDevice::FileModificationTime));
        }
        QFile::remove(clsSenderJob::posPath());
        if (c.note) {
            clsSenderJob note;
            note.notePosition(2, whole.size());
        }
        ScopedAnswers answers;
        if (c.box)
            answers.expect("does not agree with the note of how far it was sent", MessageBox::OK);
        auto run = start();
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_EQ(smtp->recipients(), c.sent);
        if (c.box) {
            ASSERT_EQ(answers.count(), 1);
            EXPECT_TRUE(answers.seen()[0].text.contains(QDir::toNativeSeparators(clsSenderJob::datPath())))
                << answers.seen()[0].text.toStdString();
            EXPECT_TRUE(answers.seen()[0].text.contains("sending.pos"));
            EXPECT_TRUE(run->jobKept()) << "the jobs after it may go";
            EXPECT_EQ(TestEnvironment::readFile(clsSenderJob::datPath()), c.dat) << "kept as it is";
            EXPECT_TRUE(QFile::exists(clsSenderJob::posPath()));
            EXPECT_TRUE(QFile::exists(clsSenderJob::pubPath()));
        } else {
            EXPECT_FALSE(clsSenderJob::waiting());
        }
        for (const QString &f : {clsSenderJob::datPath(), clsSenderJob::pubPath(), clsSenderJob::posPath()})
            QFile::remove(f);
        smtp->sent.clear();
    }
}

TEST_F(SenderIntake, SplitsRecipientLines)
{
    struct Case {
        const char *recipients;
        int lastLine;
    };
    const Case cases[] = {
        {"1\x02" "a@x.org\r\n1\x02" "b@x.org\r\n1\x02" "c@x.org\r\n", 3},
        {"1\x02" "a@x.org\r\n1\x02" "b@x.org", 2}, // the last line lacks its CR LF and is a line all the same
        {"1\x02" "a@x.org", 1},
        {"\r\n", 1},
    };
    for (const Case &c : cases) {
        const QStringList split = modHandOver::splitRecipients(QString::fromLatin1(c.recipients));
        EXPECT_EQ(split.size() - 1, c.lastLine) << c.recipients;
        EXPECT_TRUE(split.last().isEmpty());
    }
}

}
