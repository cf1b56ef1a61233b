// The main window killed while it hands a mailing over, at each moment from its Publish Summary box
// to the description in place, with another mailing waiting that the user answers Yes to replace:
// what it leaves is the waiting mailing whole, the new one whole, or a mailing the sender keeps and
// tells, and never the recipients of one with the description of the other. The real sender then
// runs on what was left, and every member's message is of the issue the records say it got.

#include "PublishFixture.h"

#include "platform/StopPoint.h"
#include "platform/net/MailMessage.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"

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
        const QString home = qEnvironmentVariable(kHomeVariable);
        if (home.isEmpty()) {
            BrevantTest::SetUp(); // run on its own it has nothing to do
            return;
        }
        qputenv("BREVANT_HOME", home.toLocal8Bit());
        Folders::overrideProgramFolder(home + QStringLiteral("program"));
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

    // The real sender on what the hand-over folder holds; the boxes it showed.
    QStringList runSender()
    {
        const QString boxLog = TestEnvironment::home() + QStringLiteral("boxes.txt");
        QFile::remove(boxLog);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVANT_HOME"), QDir(TestEnvironment::home()).absolutePath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BREVANT_BOX_LOG"), boxLog);
        p.setProcessEnvironment(env);
        p.start(Folders::resourceFolder() + QStringLiteral("Brevsend"), {});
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
