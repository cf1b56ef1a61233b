#include "monitor/clsResponseMonitor.h"

#include "MonitorFixture.h"
#include "platform/net/MailMessage.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSenderJobs.h"
#include "support/ProcessStop.h"
#include "support/Servers.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"
#include "support/UserCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlRecord>

#include <functional>
#include <map>

namespace {

using M = clsResponseMonitor;

constexpr int kEach = 25;

QString address(const char *kind, int i)
{
    return QStringLiteral("%1%2@example.org").arg(QLatin1String(kind)).arg(i);
}

// The real Brevwatch processing the replies of list 1 and the real Brevsend, which it starts,
// mailing the confirmations to the test's SMTP server: removals and subscriptions asking for a
// confirmation, and bounces from members bounced once and not before. A first Brevwatch is
// killed at one moment of its Process Mail, or cannot write its job; a second one then processes
// the list again.
class ProcessMailRun : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        Clock::install(nullptr); // the programs run on the real clock
        ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
        saveList(1, [&](clsSettings &s) { sendingSettings(s); });
        if (!seeded)
            return openMainWindow();
        Db::Transaction m(main);
        Db::Transaction r(reply);
        for (int i = 0; i < kEach; ++i) {
            main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), address("leaver", i)}});
            main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), address("once", i)},
                                                {QStringLiteral("_Status"), 1}});
            main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), address("fresh", i)}});
            addReply(address("leaver", i), 2, true);
            addReply(address("joiner", i), 3, true);
            addReply(address("once", i), 4, false);
            addReply(address("fresh", i), 4, false);
        }
        m.commit();
        r.commit();
        openMainWindow();
    }

    void TearDown() override
    {
        for (QProcess *p : {&first, &second})
            if (p->state() != QProcess::NotRunning)
                ProcessStop::killNow(*p);
        MonitorFixture::TearDown();
    }

    void sendingSettings(clsSettings &s) const
    {
        s.m_sSendingSMTPServer = QStringLiteral("127.0.0.1");
        s.m_lSendingSMTPPort = smtp.port();
        s.m_sSendingEmail = QStringLiteral("news@example.org");
        s.m_sSendingOrgName = QStringLiteral("Garden Club");
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 0;
    }

    void addReply(const QString &from, int type, bool confirm)
    {
        reply.add(QStringLiteral("Activity"), {{QStringLiteral("MailingListID"), 1},
                                               {QStringLiteral("Received"), QDateTime(QDate(2026, 3, 1), QTime(8, 0))},
                                               {QStringLiteral("From"), from},
                                               {QStringLiteral("MessageID"), from},
                                               {QStringLiteral("SenderName"), QStringLiteral("Pat Doe")},
                                               {QStringLiteral("EmailTypeID"), type},
                                               {QStringLiteral("SendResponse"), confirm ? -1 : 0},
                                               {QStringLiteral("Processed"), 0}});
    }

    // A reply as the monitor stores a message without a Message-ID and without a Date.
    void addBareReply(const QString &from, int type, bool confirm)
    {
        const QString body = QStringLiteral("Please take %1 off the list.\r\n").arg(from);
        reply.add(QStringLiteral("Activity"), {{QStringLiteral("MailingListID"), 1},
                                               {QStringLiteral("Received"), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                                               {QStringLiteral("From"), from},
                                               {QStringLiteral("Headers"), QStringLiteral("From: %1\r\n").arg(from)},
                                               {QStringLiteral("Body"), body},
                                               {QStringLiteral("BodyLength"), body.size()},
                                               {QStringLiteral("EmailTypeID"), type},
                                               {QStringLiteral("SendResponse"), confirm ? -1 : 0},
                                               {QStringLiteral("Processed"), 0}});
    }

    // response.mdb goes with every connection to it; `replace` puts another in its place.
    void replaceReplyDatabase(const std::function<void()> &replace)
    {
        reply.close();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(dataFolder + modSchema::ReplyDatabaseName + QLatin1String(suffix));
        replace();
        reply = Db::open(dataFolder + modSchema::ReplyDatabaseName, QStringLiteral("test.reply"));
    }

    // One whole Process Mail of list 1 by Brevwatch, with the mailing of its confirmations; a
    // fetch of the list's mailbox first when asked.
    void processAll(QProcess &program, bool fetchFirst = false)
    {
        startMonitor(program, QString(), fetchFirst);
        ASSERT_TRUE(program.waitForFinished(120000));
        TRY_ASSERT_WITH_TIMEOUT(senderDone(), 120000);
    }

    // Brevwatch asked to process list 1 (to fetch its mailbox first when asked); stopped at
    // `moment` when one is named.
    void startMonitor(QProcess &program, const QString &moment, bool fetchFirst = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVANT_BOX_LOG"), TestEnvironment::home() + QStringLiteral("boxes.txt"));
        if (!moment.isEmpty())
            env.insert(ProcessStop::variable(), moment);
        program.setProcessEnvironment(env);
        program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevwatch"));
        program.start();
        ASSERT_TRUE(program.waitForStarted());
        qint32 handle = -1;
        TRY_ASSERT_WITH_TIMEOUT((handle = Ipc::findWindow(M::Caption())) > 0, 30000);
        if (fetchFirst) {
            ASSERT_TRUE(Ipc::postMessage(handle, M::MailCheckMessage, 0, 1)); // fetch list 1
        }
        ASSERT_TRUE(Ipc::postMessage(handle, M::MailCheckMessage, 1, 1)); // process list 1
    }

    // The sender has ended and left no job behind.
    static bool senderDone()
    {
        if (QFile::exists(modHandOver::defaultPubPath()) || !modSenderJobs::numbers().isEmpty())
            return false;
        QLockFile claim(modHandOver::folder() + QStringLiteral("sender.lock"));
        claim.setStaleLockTime(0);
        if (!claim.tryLock(0))
            return false;
        claim.unlock();
        return true;
    }

    int count(const QString &sql) const { return main.scalar(sql).toInt(); }

    // Every reply marked, each confirmed once, and each change made once: the leavers and the
    // twice bounced removed, every bounce counted once.
    void expectEachReplyDoneOnce()
    {
        expectEachConfirmationOnce();
        EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0")).toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Removal")), 2 * kEach) << "the leavers and the twice bounced";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'fresh%' AND _Status = 1")), kEach)
            << "a bounce counted once";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'once%' AND _Status = 2")), kEach);
    }

    // Every removal and subscription confirmed once, by the sender, on the server.
    void expectEachConfirmationOnce()
    {
        std::map<std::string, int> confirmations;
        for (const SmtpServer::Message &m : smtp.messages()) {
            EXPECT_TRUE(MailMessage::parse(m.data).subject().endsWith(QLatin1String("Confirmation")));
            for (const QString &to : m.recipients)
                ++confirmations[to.toStdString()];
        }
        std::map<std::string, int> expected;
        for (int i = 0; i < kEach; ++i)
            expected[address("leaver", i).toStdString()] = expected[address("joiner", i).toStdString()] = 1;
        EXPECT_EQ(confirmations, expected);
    }

    // What a staged job leaves in the hand-over folder, whole or under a temporary name.
    // The user's own copies aside.
    static std::string stagedFiles()
    {
        QStringList staged = QDir(modHandOver::folder()).entryList({QStringLiteral("confirm*")}, QDir::Files | QDir::Hidden);
        staged.removeIf(UserCopies::isOne);
        return staged.join(u' ').toStdString();
    }

    SmtpServer smtp;
    QProcess first;
    QProcess second;
    bool seeded = true; // SetUp stores the replies above
};

class ProcessMailKilled : public ProcessMailRun, public ::testing::WithParamInterface<const char *>
{
};

// Replies on the test's Dovecot, left there by the list, read by Brevwatch over POP3 and over IMAP.
class ProcessMailOfFetchedReplies : public ProcessMailRun
{
protected:
    ProcessMailOfFetchedReplies() { seeded = false; }

    void SetUp() override
    {
        ProcessMailRun::SetUp();
        ASSERT_TRUE(dovecot.start()) << dovecot.errorString().toStdString();
    }

    void readOver(bool imap)
    {
        saveListReadingFrom(imap ? dovecot.imapPort() : dovecot.pop3Port(), imap, dovecot.user(), dovecot.password(),
                            [&](clsSettings &s) {
                                sendingSettings(s);
                                s.m_lAlwaysCleanServer = 0;
                                s.m_lResponseConfirmation = 1;
                            });
    }

    DovecotServer dovecot;
};

}

// Killed at any moment from the staged job to the replies' marks, the monitor leaves nothing
// that the next Process Mail does twice or not at all: every confirmation reaches the server
// once, every bounce counts once, every removal is made once.
TEST_P(ProcessMailKilled, TheNextRunDoesEachReplyOnce)
{
    startMonitor(first, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(ProcessStop::waitForStop(first)) << "stopped at " << GetParam();
    ProcessStop::killNow(first);
    // Files of the user's named as temporaries are, which the run takes nothing of.
    UserCopies::place(modHandOver::folder());

    startMonitor(second, QString());
    ASSERT_TRUE(second.waitForFinished(120000));
    TRY_ASSERT_WITH_TIMEOUT(senderDone(), 120000);

    expectEachReplyDoneOnce();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'joiner%'")), kEach);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ConfirmationJob")), 0);
    EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
    EXPECT_EQ(stagedFiles(), "") << "nothing staged is left, under any name";
    EXPECT_EQ(UserCopies::changed(modHandOver::folder()).join(u'\n').toStdString(), "") << "the user's own files stay";
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
    EXPECT_EQ(TestEnvironment::readFile(TestEnvironment::home() + QStringLiteral("boxes.txt")), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(AtEachMoment, ProcessMailKilled,
                         ::testing::Values("process-mail-job-writing", "process-mail-job-staged",
                                           "process-mail-changes-saved",
                                           "process-mail-job-placed"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param).mid(13);
                             name.remove(u'-');
                             return name.toStdString();
                         });

// The hand-over folder has room for its lock and not for the confirmations, the databases have
// room. The monitor tells the main window, which answers for it as "continue" without asking:
// the run saves no change and marks no reply, and says so; the next run, with room, does them
// all once.
TEST_F(ProcessMailRun, AJobWithoutRoomLeavesItsRepliesToTheNextRunThoughTheMainWindowGoesOn)
{
    SmallDisk disk(modHandOver::folder(), 4 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    // Removal confirmations far larger than the room left.
    saveList(1, [&](clsSettings &s) {
        sendingSettings(s);
        s.m_sSubscriptionRemoveConfirmation = QStringLiteral("You have been removed. ").repeated(400);
    });
    ASSERT_TRUE(disk.leaveFree(64 * 1024));

    startMonitor(first, QString());
    ASSERT_TRUE(first.waitForFinished(120000));
    TRY_ASSERT_WITH_TIMEOUT(!texts.isEmpty(), 10000);
    ASSERT_EQ(texts.size(), 1) << texts.join(u'\n').toStdString();
    for (const QString &part : {QStringLiteral("The disk is full: %1confirm1.dat could not be written.").arg(modHandOver::folder()),
                                QStringLiteral("No reply is processed and no member changed")})
        EXPECT_TRUE(texts[0].contains(part)) << texts[0].toStdString() << " lacks " << part.toStdString();
    EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0")).toInt(), 4 * kEach);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Removal")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'joiner%'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'leaver%' AND _Status <> 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'fresh%' AND _Status <> 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ProcessedReply")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ConfirmationJob")), 0);
    EXPECT_EQ(stagedFiles(), "");
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));

    disk.makeRoom();
    texts.clear();
    startMonitor(second, QString());
    ASSERT_TRUE(second.waitForFinished(120000));
    TRY_ASSERT_WITH_TIMEOUT(senderDone(), 120000);
    expectEachReplyDoneOnce();
    EXPECT_EQ(stagedFiles(), "");
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
}

// Replies without a Message-ID and a Date in a reply database made anew, numbered as those of the
// file it replaced were: each is another reply, and its removal is made and confirmed.
TEST_F(ProcessMailRun, ARepliesFileMadeAnewHasItsRepliesDoneThoughTheirNumbersRepeat)
{
    processAll(first);
    std::map<std::string, int> expected;
    for (int i = 0; i < kEach; ++i)
        expected[address("leaver", i).toStdString()] = expected[address("joiner", i).toStdString()] = 1;
    for (int round = 0; round < 2; ++round) {
        replaceReplyDatabase([&] {
            Db::OpenOptions options;
            options.create = true;
            Db made = Db::open(dataFolder + modSchema::ReplyDatabaseName, QStringLiteral("test.made"), options);
            modSchema::CreateReplyDatabase(made);
            made.close();
        });
        for (int i = round * 3; i < round * 3 + 3; ++i) {
            addBareReply(address("fresh", i), 2, true);
            expected[address("fresh", i).toStdString()] = 1;
        }
        processAll(round == 0 ? second : first);
    }
    std::map<std::string, int> confirmations;
    for (const SmtpServer::Message &m : smtp.messages())
        for (const QString &to : m.recipients)
            ++confirmations[to.toStdString()];
    EXPECT_EQ(confirmations, expected);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE Email LIKE 'fresh%' AND _Status = -1")), 6)
        << "every removal made";
    EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0")).toInt(), 0);
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
}

// An older copy of response.mdb put back after later runs: its replies, done since it was made,
// are only marked; no confirmation goes twice, no bounce counts twice.
TEST_F(ProcessMailRun, AnOlderRepliesFilePutBackHasNoReplyDoneTwice)
{
    const QString copy = TestEnvironment::home() + QStringLiteral("response-copy.mdb");
    reply.exec(QStringLiteral("VACUUM INTO ?"), {copy});
    processAll(first);
    processAll(second); // a later Process Mail, with nothing new
    replaceReplyDatabase([&] { ASSERT_TRUE(QFile::copy(copy, dataFolder + modSchema::ReplyDatabaseName)); });
    processAll(first);

    expectEachReplyDoneOnce();
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
}

// Replies read over POP3 and processed, then, after an older copy of response.mdb was put back,
// read again over IMAP: each is known as the reply done, whatever the route made of it (the whole
// From with its display name, the whole of a long subject, the text as the server keeps it without
// the line end a POP3 server adds), and is only marked. No confirmation goes twice, and no change
// the user made since is undone.
TEST_F(ProcessMailOfFetchedReplies, AReplyReadAgainOverTheOtherRouteIsDoneOnce)
{
    main.add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), 1}, {QStringLiteral("Email"), QStringLiteral("ann@x.org")}});
    addPhrase(3, QStringLiteral("subscribe"), false, true, false, false);
    addPhrase(2, QStringLiteral("remove"), false, true, false, false);
    const QString copy = TestEnvironment::home() + QStringLiteral("response-copy.mdb");
    reply.exec(QStringLiteral("VACUUM INTO ?"), {copy});
    const struct {
        const char *why;
        QByteArray message;
        const char *address;
        int statusAfter; // the member's status once the reply is done, which the user then changes
    } cases[] = {
        {"a sender with a display name", mail("Zed Kay <zed@x.org>", "news@example.org", "subscribe", "Please add me.\r\n", "zed@x"),
         "zed@x.org", 0},
        {"a subject past 150 characters",
         mail("yan@x.org", "news@example.org", QStringLiteral("subscribe ") + QString(160, u'y'), "Add me.\r\n", "yan@x"), "yan@x.org",
         0},
        {"a text without a line end at its end", mail("ann@x.org", "news@example.org", "remove", "Take me off", "ann@x"),
         "ann@x.org", -1},
    };
    for (const auto &c : cases)
        dovecot.addMessage(c.message);

    readOver(false);
    processAll(first, true);
    const auto confirmations = [&] {
        std::map<std::string, int> to;
        for (const SmtpServer::Message &m : smtp.messages())
            for (const QString &address : m.recipients)
                ++to[address.toStdString()];
        return to;
    };
    const std::map<std::string, int> once = {{"ann@x.org", 1}, {"yan@x.org", 1}, {"zed@x.org", 1}};
    ASSERT_EQ(confirmations(), once);
    // The user changes each member since: the removed one joins, the new ones leave.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(count(QStringLiteral("SELECT _Status FROM Member WHERE Email = '%1'").arg(QLatin1String(c.address))), c.statusAfter);
        main.exec(QStringLiteral("UPDATE Member SET _Status = ? WHERE Email = ?"), {c.statusAfter == 0 ? -1 : 0, QLatin1String(c.address)});
    }
    main.exec(QStringLiteral("DELETE FROM Removal"));

    replaceReplyDatabase([&] { ASSERT_TRUE(QFile::copy(copy, dataFolder + modSchema::ReplyDatabaseName)); });
    readOver(true);
    processAll(second, true);
    EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity")).toInt(), 3) << "each read again";
    EXPECT_EQ(reply.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0")).toInt(), 0);
    EXPECT_EQ(confirmations(), once) << "no confirmation a second time";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(count(QStringLiteral("SELECT _Status FROM Member WHERE Email = '%1'").arg(QLatin1String(c.address))),
                  c.statusAfter == 0 ? -1 : 0)
            << "as the user left it";
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Removal")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ProcessedReply")), 3);
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'\n').toStdString();
}
