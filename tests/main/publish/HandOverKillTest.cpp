// The main window killed while it hands a mailing over, at each moment from its Publish Summary box
// to the description in place, with another mailing waiting that the user answers Yes to replace:
// what it leaves is the waiting mailing whole, the new one whole, or a mailing the sender keeps and
// tells, and never the recipients of one with the description of the other. The real sender then
// runs on what was left, and every member's message is of the issue the records say it got.

#include "PublishFixture.h"

#include "main/members/modMemberImport.h"
#include "main/templates/clsPreview.h"
#include "platform/StopPoint.h"
#include "platform/WholeFile.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modBrevant_Folders.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"
#include "support/UserCopies.h"

#include <QDir>
#include <QProcess>

namespace {

// What the child running the main window is given: the test's BREVANT_HOME, and the caption of
// the box it is killed at (its moment is then "message-box-shown").
const char *const kHomeVariable = "BVN_HANDOVER_KILL_HOME";
const char *const kBoxVariable = "BVN_HANDOVER_KILL_BOX";

const QStringList kMembers{QStringLiteral("m1@example.org"), QStringLiteral("m2@example.org"),
                           QStringLiteral("m3@example.org")};

// The main window publishing the issue to all the members of the Garden Club, on the data folder
// of the test that started it, answering Yes to the Publish Summary and to the replace.
class HandOverKillChild : public PublishTest
{
protected:
    void SetUp() override
    {
        if (!setUpAsChild(kHomeVariable))
            return;
        Folders::overrideProgramFolder(qEnvironmentVariable(kHomeVariable) + QStringLiteral("program"));
        PublishTest::SetUp();
    }
};

// The Spring issue of the sample newsletter to three members of the Garden Club, while the Autumn
// issue's mailing to them waits in the hand-over folder.
class HandOverKill : public PublishTest
{
protected:
    void SetUp() override
    {
        PublishTest::SetUp();
        mailThrough(smtp);
        for (const QString &m : kMembers)
            addMember(m);
        const QString preview = w->m_sWorkingFolder + QStringLiteral("Preview/");
        QDir().mkpath(preview);
        db().exec(QStringLiteral("UPDATE Issue SET SubjectLine = 'Spring news', WebFileName = 'spring.htm' WHERE IssueID = ?"),
                  {issue});
        openIssue();
        const QString date = child<ctlIssue>(w, "ctlIssue1")->IssueDate().toString(QStringLiteral("yyyyMMdd"));
        writeFile(preview + QStringLiteral("%1_email_spring.htm").arg(publication), "<p>Spring page</p>");
        writeFile(preview + QStringLiteral("%1_email_%2.txt").arg(publication).arg(date), "Spring text");

        autumn = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                          {QStringLiteral("IssueName"), QStringLiteral("Autumn")},
                                                          {QStringLiteral("SubjectLine"), QStringLiteral("Autumn news")}}));
        autumnJob.publicationTitle = QStringLiteral("Garden News");
        autumnJob.mailingListID = list;
        autumnJob.publicationID = publication;
        autumnJob.subjectLine = QStringLiteral("Autumn news");
        autumnJob.issueID = autumn;
        autumnJob.html = preview + QStringLiteral("autumn.htm");
        autumnJob.text = preview + QStringLiteral("autumn.txt");
        writeFile(autumnJob.html, "<p>Autumn page</p>");
        writeFile(autumnJob.text, "Autumn text");
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    // The Autumn mailing waiting, as the main window handed it over, and nothing else there.
    void handOverAutumn()
    {
        for (const QString &f : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(modHandOver::folder() + f);
        QByteArray lines;
        for (const QString &m : kMembers)
            lines += modHandOver::ordinaryLine(autumn, m).toUtf8() + "\r\n";
        writeFile(modHandOver::publishDatPath(), lines);
        modHandOver::writeDefaultPub(autumnJob);
    }

    static QString boxLog() { return TestEnvironment::home() + QStringLiteral("boxes.txt"); }
    // The real sender started on what the hand-over folder holds, stopped at `stopAt` when given.
    static void startSender(QProcess &p, const char *stopAt = nullptr)
    {
        QFile::remove(boxLog());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVANT_HOME"), QDir(TestEnvironment::home()).absolutePath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BREVANT_BOX_LOG"), boxLog());
        if (stopAt)
            env.insert(ProcessStop::variable(), QString::fromLatin1(stopAt));
        p.setProcessEnvironment(env);
        p.start(Folders::resourceFolder() + QStringLiteral("Brevsend"), {});
    }
    // The real sender on what the hand-over folder holds, to its end; the boxes it showed.
    QStringList runSender()
    {
        const QString boxLog = HandOverKill::boxLog();
        QProcess p;
        startSender(p);
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList shown = QString::fromUtf8(readFile(boxLog)).split(u'\n');
        shown.removeAll(QString());
        if (shown == QStringList{QStringLiteral("<missing>")})
            shown.clear();
        return shown;
    }

    // The leftovers of a recipients file written under a temporary name.
    static QStringList temporaries()
    {
        return QDir(modHandOver::folder()).entryList({QStringLiteral("publish.dat.*")}, QDir::Files | QDir::Hidden);
    }

    SmtpServer smtp;
    qint32 autumn = 0;
    modHandOver::JobDescription autumnJob;
};

}

TEST_F(HandOverKillChild, PublishesTheIssue)
{
    if (qEnvironmentVariableIsEmpty(kHomeVariable))
        GTEST_SKIP() << "the child side of HandOverKill";
    const QString stopAt = qEnvironmentVariable(kBoxVariable);
    MessageBox::setAnswerer([this, stopAt](const MessageBox::Request &r) {
        if (r.title == stopAt)
            StopPoint::reach("message-box-shown"); // the box is up: the test kills the window here
        return answer(r);
    });
    // The issue as a user opens it, in the lists the window loaded at its start.
    click(w, QStringLiteral("!issue%1").arg(issue));
    for (QComboBox *box : {child<QComboBox>(w, "cboPublishMailingList"), child<QComboBox>(w, "cboPreviewMailingList")})
        box->setCurrentIndex(box->findData(list));
    chooseRecipients("cboPublishGroup", QStringLiteral("All Members"));
    expectSummary(QStringLiteral("You've selected 3 members"), 0);
    w->PublishIt(false);
}

TEST_F(HandOverKill, WhateverMomentItIsKilledAtEachMemberGetsTheIssueTheRecordsName)
{
    struct Case {
        const char *why;
        const char *moment; // where the main window is killed; none: it hands the mailing over
        const char *box;    // the box up at that moment
        QString got;        // the subject every member got; empty: nothing went out
        QStringList told;   // what the sender's one box names of the mailing it keeps
    };
    const Case cases[] = {
        {"killed while its Publish Summary box is up", "message-box-shown", "Publish Summary",
         QStringLiteral("Autumn news"), {}},
        {"killed while it asks whether to replace the waiting mailing", "message-box-shown", "Mailing Waiting",
         QStringLiteral("Autumn news"), {}},
        {"killed once the waiting mailing's description is gone", "hand-over-description-removed", nullptr, QString(),
         {QStringLiteral("its description, sending.pub, is missing"), QStringLiteral("Issue: Autumn news")}},
        {"killed once the new recipients are in place, before their description", "hand-over-recipients-placed",
         nullptr, QString(), {QStringLiteral("its description, sending.pub, is missing"), QStringLiteral("Issue: Spring news")}},
        {"not killed: the new mailing replaces the waiting one", nullptr, nullptr, QStringLiteral("Spring news"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        db().exec(QStringLiteral("DELETE FROM IssueMember"));
        handOverAutumn();
        const qsizetype before = smtp.messages().size();
        close(w);

        QProcess window;
        std::vector<std::pair<const char *, QString>> env{{kHomeVariable, TestEnvironment::home()}};
        if (c.moment)
            env.push_back({"BREVANT_STOP_AT", QString::fromLatin1(c.moment)});
        if (c.box)
            env.push_back({kBoxVariable, QString::fromLatin1(c.box)});
        ASSERT_TRUE(ChildTest::start(window, QStringLiteral("HandOverKillChild.PublishesTheIssue"), env));
        if (c.moment) {
            ASSERT_TRUE(ProcessStop::waitForStop(window)) << c.moment;
            ProcessStop::killNow(window);
        } else {
            ASSERT_TRUE(window.waitForFinished(60000));
            EXPECT_EQ(window.exitCode(), 0);
        }

        // The next start clears away the recipients the killed window wrote for its summary.
        w = start();
        EXPECT_EQ(temporaries(), QStringList());

        const QStringList shown = runSender();
        EXPECT_EQ(shown.size(), c.told.isEmpty() ? 0 : 1) << shown.join(u'\n').toStdString();
        for (const QString &part : c.told)
            EXPECT_TRUE(shown.value(0).contains(part)) << shown.value(0).toStdString() << " lacks " << part.toStdString();

        // What each member got is what the records say it got.
        QMap<QString, qint32> recorded;
        for (const QSqlRecord &r : db().rows(QStringLiteral("SELECT IssueID, Email FROM IssueMember")))
            recorded.insert(r.value(1).toString(), r.value(0).toInt());
        QMap<QString, qint32> got;
        for (const SmtpServer::Message &m : smtp.messages().mid(before)) {
            const QString subject = MailMessage::parse(m.data).subject();
            EXPECT_EQ(subject, c.got);
            for (const QString &to : m.recipients)
                got.insert(to, subject == QLatin1String("Spring news") ? issue : autumn);
        }
        EXPECT_EQ(got, recorded);
        EXPECT_EQ(got.keys(), c.got.isEmpty() ? QStringList() : kMembers);
    }
}

// ---- A kill inside the write of a file of the hand-over folder ----
//
// Every file written whole into the hand-over folder, each written by the program that writes it
// and killed inside that write: the next start of the program that may take its temporary away
// does, and everything in place stays, a mailing waiting whole among it, and the user's own files
// named like temporaries.

namespace {

// What the child writes when it does not publish (its moment is "whole-file-<file name>").
const char *const kWriteVariable = "BVN_HANDOVER_KILL_WRITE";

struct KilledWrite {
    const char *name;
    enum How {
        Publishes,      // the main window publishes the issue, its list sending by SMTP
        PublishesByTheService, // the same, its list sending through the delivery service
        Writes,         // the child writes the file as its program does (kWriteVariable)
        Sends,          // the real sender takes the Autumn mailing
    } how;
    const char *file; // the file whose write is killed
    const char *write; // what the child writes, for Writes; for Sends, a line it leaves out
    const char *left;  // the hand-over folder after the kill, temporary names as NAME.XXXXXX
    const char *kept;  // after the next start of the one that takes the temporary away
};
void PrintTo(const KilledWrite &write, std::ostream *os)
{
    *os << write.name;
}
const KilledWrite kKilledWrites[] = {
    // The Autumn mailing waits whole (default.pub, publish.dat) in every case but the first two,
    // where the main window would replace it, and the last two, where the sender takes it.
    {"TheRecipientsOfAMailing", KilledWrite::Publishes, "publish.dat", nullptr, "publish.dat.XXXXXX", ""},
    {"TheDescriptionOfAMailing", KilledWrite::Publishes, "default.pub", nullptr, "default.pub.XXXXXX publish.dat",
     "publish.dat"}, // the recipients alone: a mailing the sender keeps and tells
    {"TheRecipientsForTheDeliveryService", KilledWrite::PublishesByTheService, "email.pvn", nullptr,
     "default.pub email.pvn.XXXXXX publish.dat", "default.pub publish.dat"},
    {"TheParametersForTheDeliveryService", KilledWrite::PublishesByTheService, "params.txt", nullptr,
     "default.pub email.pvn params.txt.XXXXXX publish.dat", "default.pub email.pvn publish.dat"},
    {"TheRecipientsOfStagedConfirmations", KilledWrite::Writes, "confirm7.dat", "stage",
     "confirm7.dat.XXXXXX default.pub publish.dat", "default.pub publish.dat"},
    {"TheDescriptionOfStagedConfirmations", KilledWrite::Writes, "confirm7.pub", "stage",
     "confirm7.dat confirm7.pub.XXXXXX default.pub publish.dat",
     "confirm7.dat default.pub publish.dat"}, // staged without a mark: response processing drops it
    {"TheImportsHandOver", KilledWrite::Writes, "~import.txt", "import", "default.pub publish.dat ~import.txt.XXXXXX",
     "default.pub publish.dat"},
    {"TheTemplateWizardsPage", KilledWrite::Writes, "~preview.htm", "preview",
     "default.pub publish.dat ~preview.htm.XXXXXX", "default.pub publish.dat"},
    {"TheSendersNoteOfAJobItTakes", KilledWrite::Sends, "sending.pos", nullptr,
     "default.pub sending.dat sending.pos.XXXXXX", ""},
    {"TheRestOfAJobTheSenderKeeps", KilledWrite::Sends, "sending.dat", "not-an-address",
     "sending.dat sending.dat.XXXXXX sending.pos sending.pub", ""},
};

// The files of the hand-over folder, temporary names as NAME.XXXXXX, the locks, the sender's
// own records of a run (its journal and report) and the user's own copies aside, in order.
QString handOverFiles()
{
    static const QStringList records{QStringLiteral("sending.jnl"), QStringLiteral("email_errors.txt")};
    QStringList names;
    for (QString name : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(QLatin1String(".lock")) || records.contains(name) || UserCopies::isOne(name))
            continue;
        const QString written = WholeFile::writtenAs(name);
        if (!written.isEmpty())
            name = written + QStringLiteral(".XXXXXX");
        names << name;
    }
    names.sort();
    return names.join(QLatin1Char(' '));
}

class HandOverLeftovers : public HandOverKill, public ::testing::WithParamInterface<KilledWrite>
{
protected:
    // The temporary of the file's write is there, its writer stopped inside it.
    static bool temporaryThere(const QString &file)
    {
        return QTest::qWaitFor([&] {
            return handOverFiles().split(QLatin1Char(' ')).contains(file + QStringLiteral(".XXXXXX"));
        }, 10000);
    }
};

}

TEST_F(HandOverKillChild, WritesOneFile)
{
    const QString what = qEnvironmentVariable(kWriteVariable);
    if (qEnvironmentVariableIsEmpty(kHomeVariable) || what.isEmpty())
        GTEST_SKIP() << "the child side of HandOverLeftovers";
    if (what == QLatin1String("stage")) {
        // Response processing stages its confirmations under the hand-over lock.
        clsHandOverLock lock;
        modHandOver::stageConfirmationJob(7, list, {modHandOver::customLine(QStringLiteral("m1@example.org"),
                                                                            QStringLiteral("Welcome"), QString(),
                                                                            QStringLiteral("Welcome"))});
    } else if (what == QLatin1String("import")) {
        modMemberImport::WriteHandOver(QStringLiteral("m1@example.org\r\n"));
    } else if (what == QLatin1String("preview")) {
        clsPreview().BuildTemplate(modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm"));
    }
    ADD_FAILURE() << "the write of " << what.toStdString() << " came to its end";
}

TEST_P(HandOverLeftovers, TheNextStartTakesAwayWhatAKillInsideTheWriteLeft)
{
    const KilledWrite &c = GetParam();
    const bool publishes = c.how == KilledWrite::Publishes || c.how == KilledWrite::PublishesByTheService;
    if (c.how == KilledWrite::PublishesByTheService)
        sendThroughTheService(4);
    if (c.how != KilledWrite::Publishes)
        handOverAutumn();
    if (c.how == KilledWrite::Sends && c.write) {
        QFile dat(modHandOver::publishDatPath());
        ASSERT_TRUE(dat.open(QIODevice::Append));
        dat.write(modHandOver::ordinaryLine(autumn, QLatin1String(c.write)).toUtf8() + "\r\n");
    }
    const QByteArray waitingPub = readFile(modHandOver::defaultPubPath());
    const QByteArray waitingDat = readFile(modHandOver::publishDatPath());
    const QString moment = QStringLiteral("whole-file-") + QLatin1String(c.file);
    const qsizetype before = smtp.messages().size();
    close(w);

    QProcess writer;
    if (c.how == KilledWrite::Sends) {
        startSender(writer, moment.toLatin1().constData());
    } else {
        std::vector<std::pair<const char *, QString>> env{{kHomeVariable, TestEnvironment::home()},
                                                          {"BREVANT_STOP_AT", moment}};
        if (!publishes)
            env.push_back({kWriteVariable, QLatin1String(c.write)});
        ASSERT_TRUE(ChildTest::start(writer, publishes ? QStringLiteral("HandOverKillChild.PublishesTheIssue")
                                                       : QStringLiteral("HandOverKillChild.WritesOneFile"),
                                     env));
    }
    ASSERT_TRUE(ProcessStop::waitForStop(writer)) << c.file;
    ASSERT_TRUE(temporaryThere(QLatin1String(c.file))) << handOverFiles().toStdString();
    ProcessStop::killNow(writer);
    EXPECT_EQ(handOverFiles().toStdString(), c.left);
    // Files of the user's named as temporaries are, which no start takes away.
    UserCopies::place(modHandOver::folder());

    w = start();
    if (c.how == KilledWrite::Sends) {
        // The window's start leaves the sender's files: a sender may be writing them.
        EXPECT_EQ(handOverFiles().toStdString(), c.left);
        runSender();
        EXPECT_TRUE(senderEnded());
        // The mailing the killed sender took goes out whole, once to each member.
        QStringList got;
        for (const SmtpServer::Message &m : smtp.messages().mid(before)) {
            EXPECT_EQ(MailMessage::parse(m.data).subject(), QStringLiteral("Autumn news"));
            got << m.recipients;
        }
        got.sort();
        EXPECT_EQ(got, kMembers);
    } else if (c.how != KilledWrite::Publishes) {
        EXPECT_EQ(readFile(modHandOver::defaultPubPath()), waitingPub) << "the waiting mailing's description";
        EXPECT_EQ(readFile(modHandOver::publishDatPath()), waitingDat) << "the waiting mailing's recipients";
    }
    EXPECT_EQ(handOverFiles().toStdString(), c.kept);
    EXPECT_EQ(UserCopies::changed(modHandOver::folder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Files, HandOverLeftovers, ::testing::ValuesIn(kKilledWrites),
                         [](const ::testing::TestParamInfo<KilledWrite> &info) { return std::string(info.param.name); });
