#include "shared/settings/clsSettings.h"

#include "DbFixture.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/modHandOver.h"
#include "support/NameCases.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kAnn = QStringLiteral("ann@example.org");

// A data folder with both databases, one list (id 1) with one member, a stand-in for the sender
// in the program folder that notes each start, and the errors of a run recorded.
class ProcessMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = DbFixture::createMain();
        reply = DbFixture::createReply();
        main.add("MailingList", {{"MailingListName", "News"}});
        annId = main.add("Member", {{"MailingListID", 1}, {"Email", kAnn}, {"FirstName", "Old"}, {"LastName", "Name"},
                                    {"Greeting", "Hi Old"}, {"_Status", 0}, {"_SourceID", 1}});
        QDir().mkpath(Folders::programFolder());
        const QString sender = Folders::programFolder() + "Brevsend";
        writeFile(sender, "#!/bin/sh\necho started >> \"$BREVANT_HOME/sender-starts\"\n");
        QFile::setPermissions(sender, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SettingsErrors::setReporter([this](qint32 number, const QString &description, const QString &procedure,
                                           const QString &) {
            errors << QStringLiteral("%1 %2 %3").arg(number).arg(procedure, description);
            return answer;
        });
    }

    void TearDown() override
    {
        SettingsErrors::setReporter({});
        main.close();
        reply.close();
    }

    // A reply of list 1; From, collection, category (invalid: none), SendResponse.
    qint64 addReply(const QString &from, const QString &collection, const QVariant &category, bool sendResponse,
                    const QString &senderName = QStringLiteral("J. Robert Smith"), qint32 list = 1, int processed = 0)
    {
        // Each a message of its own, as the monitor stores no message twice: its header block
        // tells it from another with the same sender and date.
        return reply.add("Activity", {{"MailingListID", list},
                                      {"Received", QDateTime(QDate(2024, 3, 5), QTime(8, 30))},
                                      {"Headers", QStringLiteral("Received: by mx.example.org id %1\r\n").arg(++replies)},
                                      {"From", from},
                                      {"EmailCollection", collection},
                                      {"SenderName", senderName},
                                      {"Greeting", "Dear Robert"},
                                      {"EmailTypeID", category},
                                      {"SendResponse", sendResponse ? -1 : 0},
                                      {"Processed", processed}});
    }

    int replies = 0;

    // A reply as the monitor stores a message without a Message-ID and without a Date: its
    // header block and text tell it from another.
    qint64 addBareReply(const QString &from, int category, bool sendResponse)
    {
        const QString headers = "From: " + from + "\r\nSubject: remove\r\nReceived: by mx.example.org\r\n";
        const QString body = "Please take " + from + " off the list.\r\n";
        return reply.add("Activity", {{"MailingListID", 1},
                                      {"Received", QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                                      {"From", from},
                                      {"Subject", "remove"},
                                      {"Headers", headers},
                                      {"Body", body},
                                      {"BodyLength", body.size()},
                                      {"EmailTypeID", category},
                                      {"SendResponse", sendResponse ? -1 : 0},
                                      {"Processed", 0}});
    }

    // The addresses of the job in the hand-over folder, which goes as the sender takes it.
    static QStringList takeJob()
    {
        const QByteArray dat = TestEnvironment::readFile(modHandOver::publishDatPath());
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
        QStringList lines = modHandOver::splitRecipients(QString::fromUtf8(dat));
        QStringList addresses;
        for (const QString &l : lines)
            if (!l.isEmpty())
                addresses << modHandOver::parseCustomLine(l).address;
        return addresses;
    }

    // response.mdb goes with every connection to it, and `replace` puts another in its place.
    void replaceReplyDatabase(const std::function<void()> &replace)
    {
        reply.close();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(DbFixture::folder() + "response.mdb" + suffix);
        replace();
    }

    void run(const std::function<void(clsSettings &)> &settings = {})
    {
        clsSettings s;
        s.setWorkingFolder(DbFixture::folder());
        s.setMailingListID(1);
        if (settings)
            settings(s);
        s.ProcessMail();
    }

    int processed(qint64 emailId) const
    {
        return reply.scalar("SELECT Processed FROM Activity WHERE EmailID = ?", {emailId}).toInt();
    }
    QSqlRecord member(qint64 id) const { return main.rows("SELECT * FROM Member WHERE MemberID = ?", {id}).value(0); }
    int count(const QString &sql, const QVariantList &values = {}) const { return main.scalar(sql, values).toInt(); }
    int removals(const QString &address) const
    {
        return count("SELECT COUNT(*) FROM Removal WHERE MailingListID = 1 AND Email = ?", {address});
    }

    // How often the stand-in sender was started, waiting a moment for a start under way.
    static int senderStarts(int expected)
    {
        const QString path = TestEnvironment::home() + "sender-starts";
        for (int i = 0; i < 750 && TestEnvironment::readFile(path).count('\n') < expected; ++i)
            QTest::qWait(20);
        if (expected == 0)
            QTest::qWait(200);
        return int(TestEnvironment::readFile(path).count('\n'));
    }

    static QByteArray line(const QString &address, const QString &text, const QString &subject)
    {
        return ("!bvncustom!" + address + QChar(2) + text + QChar(2) + QChar(2) + subject + "\r\n").toUtf8();
    }

    Db main;
    Db reply;
    qint64 annId = 0;
    QStringList errors;
    qint32 answer = 0;
};

TEST_F(ProcessMail, EachCategoryBySenderFoundOrNot)
{
    enum Match { BySender, ByCollection, NoMember };
    const QString added = "You've been added to our mailing list.";
    const QString removed = "You've been removed from our mailing list.";
    const struct Case {
        const char *why;
        QVariant category;
        Match match;
        const char *email;   // member 1 afterwards
        int status;          // member 1 afterwards
        int members;
        int annRemovals;
        const char *confirmTo; // "" none
        const char *firstName; // member 1 afterwards
    } cases[] = {
        {"a subscription from a member renews the row", 3, BySender, "ann@example.org", 0, 1, 0, "ann@example.org", "Robert"},
        {"found through a collected address, the member takes the sender's address", 3, ByCollection,
         "ann.smith@work.example", 0, 1, 0, "ann@example.org", "Robert"},
        {"a subscription from a stranger adds a member", 3, NoMember, "ann@example.org", 0, 2, 1, "zed@example.org", "Old"},
        {"a removal request removes and excludes", 2, BySender, "ann@example.org", -1, 1, 1, "ann@example.org", "Old"},
        {"a removal through a collected address", 2, ByCollection, "ann@example.org", -1, 1, 1, "ann@example.org", "Old"},
        {"a removal from a stranger changes nothing", 2, NoMember, "ann@example.org", 0, 1, 0, "", "Old"},
        {"a first bounce only counts", 4, BySender, "ann@example.org", 1, 1, 0, "", "Old"},
        {"a bounce through a collected address", 4, ByCollection, "ann@example.org", 1, 1, 0, "", "Old"},
        {"a bounce from a stranger changes nothing", 4, NoMember, "ann@example.org", 0, 1, 0, "", "Old"},
        {"ignored replies are only marked", 1, BySender, "ann@example.org", 0, 1, 0, "", "Old"},
        {"office replies are only marked", 5, BySender, "ann@example.org", 0, 1, 0, "", "Old"},
        {"an unknown category is only marked", 9, BySender, "ann@example.org", 0, 1, 0, "", "Old"},
        {"an unrecognised reply is only marked", QVariant(), BySender, "ann@example.org", 0, 1, 0, "", "Old"},
    };
    for (const Case &c : cases) {
        for (const bool sendResponse : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (sendResponse ? ", confirmation asked" : ", no confirmation"));
            main.exec("DELETE FROM Member WHERE MemberID <> ?", {annId});
            main.update("Member", "MemberID", annId,
                        {{"Email", kAnn}, {"FirstName", "Old"}, {"_Status", 0}, {"_DateRemoved", QVariant()}});
            main.exec("DELETE FROM Removal");
            // An exclusion that a subscription lifts: of Ann when the stranger does not subscribe.
            if (c.category == 3)
                main.add("Removal", {{"MailingListID", 1}, {"Email", kAnn}});
            reply.exec("DELETE FROM Activity");
            QFile::remove(modHandOver::defaultPubPath());
            QFile::remove(modHandOver::publishDatPath());

            const QString from = c.match == BySender       ? "Ann Smith <ann@example.org>"
                                 : c.match == ByCollection ? "Ann Smith <ann.smith@work.example>"
                                                           : "Zed Jones <zed@example.org>";
            const QString collection = c.match == ByCollection ? "other@example.org;ann@example.org" : "nobody@example.org";
            const qint64 id = addReply(from, collection, c.category, sendResponse);
            run();

            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_EQ(processed(id), -1);
            const QSqlRecord m = member(annId);
            EXPECT_EQ(m.value("Email").toString(), c.email);
            EXPECT_EQ(m.value("_Status").toInt(), c.status);
            EXPECT_EQ(m.value("FirstName").toString(), c.firstName);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Member"), c.members);
            EXPECT_EQ(removals(kAnn), c.annRemovals);
            if (c.status == -1) {
                EXPECT_EQ(m.value("_DateRemoved").toString(), "2024-03-05 08:30:00");
            }
            if (c.category == 3) {
                const QSqlRecord sub = main.rows("SELECT * FROM Member WHERE Email = ?", {c.match == NoMember ? "zed@example.org" : c.email}).value(0);
                EXPECT_EQ(sub.value("LastName").toString(), "Smith");
                EXPECT_EQ(sub.value("Greeting").toString(), "Dear Robert");
                EXPECT_EQ(sub.value("_SourceID").toInt(), 0);
                EXPECT_EQ(sub.value("_DateEntered").toString(), QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00");
                EXPECT_TRUE(sub.value("_DateRemoved").isNull());
            }
            const bool confirmation = sendResponse && *c.confirmTo;
            const QString text = c.category == 3 ? added : removed;
            const QString subject = c.category == 3 ? "Subscription Confirmation" : "Removal Confirmation";
            EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), confirmation ? line(c.confirmTo, text, subject) : QByteArray());
            EXPECT_EQ(QFile::exists(modHandOver::defaultPubPath()), confirmation);
        }
    }
}

// The member a reply concerns is found by the first of its collected addresses that is a member's,
// however many came before it (a reply of address after address collects millions); empty parts
// are passed over and the others looked up as they stand.
TEST_F(ProcessMail, TheCollectedAddressOfAMemberIsFoundAmongManyOthers)
{
    QStringList others;
    for (int i = 0; i < 50000; ++i)
        others << QStringLiteral("reader%1@example.net").arg(i);
    const qint64 id = addReply("nobody", ";; " + others.join(u';') + "; ;" + kAnn + ";zed@example.org;", 2, true);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(processed(id), -1);
    EXPECT_EQ(member(annId).value("_Status").toInt(), -1);
    EXPECT_EQ(removals(kAnn), 1);
    EXPECT_EQ(takeJob(), QStringList{kAnn});
}

TEST_F(ProcessMail, ASubscribersNameIsNeverDroppedIntoNothing)
{
    const struct {
        const char *senderName;
        const char *first;
        const char *last;
        const char *why;
    } cases[] = {
        {"J. Robert Smith", "Robert", "Smith", "an initial gives way to the middle name after it"},
        {"J.R. Smith", "J.R.", "Smith", "initials with no middle name are the first name"},
        {"J.R.", "J.R.", "", "a name of initials alone is the first name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        main.exec("DELETE FROM Member WHERE MemberID <> ?", {annId});
        reply.exec("DELETE FROM Activity");
        addReply("Zed Jones <zed@example.org>", "nobody@example.org", 3, false, QString::fromUtf8(c.senderName));
        run();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const QSqlRecord sub = main.rows("SELECT * FROM Member WHERE Email = ?", {"zed@example.org"}).value(0);
        EXPECT_EQ(sub.value("FirstName").toString(), QString::fromUtf8(c.first));
        EXPECT_EQ(sub.value("LastName").toString(), QString::fromUtf8(c.last));
    }
    // The sender's name whole, as the monitor keeps it, names the member as every road does.
    for (const NameCases::FullName &c : NameCases::kFullNames) {
        SCOPED_TRACE(c.full);
        main.exec("DELETE FROM Member WHERE MemberID <> ?", {annId});
        reply.exec("DELETE FROM Activity");
        addReply("Zed Jones <zed@example.org>", "nobody@example.org", 3, false, QString::fromUtf8(c.full));
        run();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const QSqlRecord sub = main.rows("SELECT * FROM Member WHERE Email = ?", {"zed@example.org"}).value(0);
        EXPECT_EQ(sub.value("FirstName").toString(), QString::fromUtf8(c.first)) << c.why;
        EXPECT_EQ(sub.value("LastName").toString(), QString::fromUtf8(c.last)) << c.why;
    }
}

TEST_F(ProcessMail, TwoConfirmationsMakeOneJobAndOneSenderStart)
{
    main.add("Member", {{"MailingListID", 1}, {"Email", "bob@example.org"}, {"_Status", 0}});
    addReply("bob@example.org", "", 2, true);
    addReply("Zed <zed@example.org>", "", 3, true);
    addReply("ann@example.org", "", 1, true); // nothing to confirm for an ignored reply
    run([](clsSettings &s) {
        s.m_sSubscriptionSubscribeConfirmation = "Welcome aboard.\r\n\r\nThe editors";
        s.m_sSubscriptionSubscribeSubjectLine = QString::fromUtf8("Willkommen – Grüße");
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::defaultPubPath()), QByteArray("[Publish]\r\nMailingListID=1\r\n"));
    const QByteArray expected =
        line("bob@example.org", "You've been removed from our mailing list.", "Removal Confirmation")
        + line("zed@example.org", QString("Welcome aboard.") + QChar(0) + QChar(0) + "The editors",
               QString::fromUtf8("Willkommen – Grüße"));
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), expected);
    EXPECT_EQ(senderStarts(1), 1);
    EXPECT_FALSE(QFile::exists(clsHandOverLock::path())) << "the lock is given back";
}

TEST_F(ProcessMail, TextsCannotBreakTheirLine)
{
    // Our text boxes give lone line feeds; a Chr(2) would cut the fields where it stands.
    addReply("Ann <ann@example.org>", "", 3, true);
    run([](clsSettings &s) {
        s.m_sSubscriptionSubscribeConfirmation = QString("one\r\ntwo\rthree\nfour") + QChar(2) + "five";
        s.m_sSubscriptionSubscribeSubjectLine = QString("Sub") + QChar(2) + "ject\r\n";
    });
    const QByteArray dat = TestEnvironment::readFile(modHandOver::publishDatPath());
    EXPECT_EQ(dat.count("\r\n"), 1);
    EXPECT_EQ(dat.count('\r'), 1);
    EXPECT_EQ(dat.count('\n'), 1);
    const QChar nul(0);
    EXPECT_EQ(dat, line(kAnn, QString("one") + nul + "two" + nul + "three" + nul + "fourfive", "Subject"));
    const modHandOver::CustomLine parsed = modHandOver::parseCustomLine(modHandOver::splitRecipients(QString::fromUtf8(dat))[0]);
    EXPECT_EQ(parsed.text, "one\r\ntwo\r\nthree\r\nfourfive");
}

// A job waiting in the hand-over folder is never replaced, and holds no reply back: every removal
// and subscription is made, and the confirmations they owe wait staged under their own number,
// with their mark, until the folder is free; the next run then puts them in place once.
TEST_F(ProcessMail, AWaitingJobIsNeverReplacedAndHoldsNoReplyBack)
{
    struct Case {
        const char *name;
        QByteArray pub; // what waits in the hand-over folder; empty: no such file
        QByteArray dat;
    };
    const Case cases[] = {
        {"an issue mailing the sender has not taken", "[Publish]\r\nMailingListID=1\r\nIssueID=7\r\n",
         "7\x02reader@example.org\r\n"},
        {"confirmations of an earlier run", "[Publish]\r\nMailingListID=1\r\n",
         line("early@example.org", "You've been added to our mailing list.", "Subscription Confirmation")},
        // One file alone is a job waiting all the same, never an empty place to write over.
        {"the recipients of a hand-over cut short", "", "7\x02reader@example.org\r\n"},
        {"the description of a hand-over cut short", "[Publish]\r\nMailingListID=1\r\nIssueID=7\r\n", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString leaver = QStringLiteral("bob%1@example.org").arg(n);
        const QString joiner = QStringLiteral("zed%1@example.org").arg(n);
        const QString quiet = QStringLiteral("cy%1@example.org").arg(n);
        if (!c.pub.isEmpty())
            writeFile(modHandOver::defaultPubPath(), c.pub);
        if (!c.dat.isEmpty())
            writeFile(modHandOver::publishDatPath(), c.dat);
        main.add("Member", {{"MailingListID", 1}, {"Email", leaver}, {"_Status", 0}});
        const qint64 owes = addReply("Zed <" + joiner + ">", "", 3, true);
        const qint64 owesRemoval = addReply(leaver, "", 2, true);
        const qint64 owesNothing = addReply("Cy <" + quiet + ">", "", 3, false);
        run();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::defaultPubPath()), c.pub) << "never replaced";
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), c.dat);
        for (qint64 id : {owes, owesRemoval, owesNothing})
            EXPECT_EQ(processed(id), -1) << "processed whatever waits";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = ? AND _Status = 0", {joiner}), 1);
        EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = ?", {leaver}), -1);
        EXPECT_EQ(removals(leaver), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = ?", {quiet}), 1);
        const QByteArray owed = line(joiner, "You've been added to our mailing list.", "Subscription Confirmation")
                                + line(leaver, "You've been removed from our mailing list.", "Removal Confirmation");
        const QList<qint64> staged = modHandOver::stagedJobs();
        ASSERT_EQ(staged.size(), 1) << "the confirmations wait under their own number";
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::stagedJobPath(staged[0], "dat")), owed);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ConfirmationJob WHERE ConfirmationJobID = ?", {staged[0]}), 1);

        // Once the sender has taken the job that waited, the next run puts them in place, once.
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
        run();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), owed);
        EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
        EXPECT_EQ(count("SELECT COUNT(*) FROM ConfirmationJob"), 0);
        run();
        EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()), owed) << "put in place once";
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
    }
}

// No box of a run waits for its answer while the run holds the hand-over lock: the sender and the
// main window's Publish go on meanwhile.
TEST_F(ProcessMail, NoBoxHoldsTheHandOverLock)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a reply that cannot be saved",
         [&] {
             main.exec("CREATE TRIGGER refuse BEFORE INSERT ON Member WHEN NEW.Email = 'bad@example.org' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
             addReply("bad@example.org", "", 3, true);
         }},
        {"confirmations that cannot be staged",
         [&] {
             main.exec("DROP TRIGGER IF EXISTS refuse");
             addReply("Zed <zed@example.org>", "", 3, true);
             const qint64 next = main.scalar("SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence "
                                             "WHERE name = 'ConfirmationJob'")
                                     .toLongLong();
             QDir().mkpath(modHandOver::stagedJobPath(next, "dat")); // a folder where the file goes
         }},
    };
    QStringList lockedAt;
    SettingsErrors::setReporter([&](qint32 number, const QString &description, const QString &procedure,
                                    const QString &) {
        errors << QStringLiteral("%1 %2 %3").arg(number).arg(procedure, description);
        try {
            clsHandOverLock probe(0);
        } catch (const std::exception &) {
            lockedAt << description;
        }
        return 0; // leave
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        lockedAt.clear();
        c.fail();
        run();
        EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(lockedAt.isEmpty()) << "held while the box asked: " << lockedAt.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(clsHandOverLock::path())) << "the lock is given back";
        EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE Processed <> 0").toInt(), 0) << "left, it saves nothing";
    }
}

TEST_F(ProcessMail, NoReplyMeansNoJobAndAWaitingJobStays)
{
    writeFile(modHandOver::defaultPubPath(), "[Publish]\r\nMailingListID=3\r\n");
    addReply(kAnn, "", 3, true, "", 2);     // another list's
    addReply(kAnn, "", 2, true, "", 1, -1); // processed already
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
    EXPECT_EQ(senderStarts(1), 1) << "a job left waiting gets the sender started";
    EXPECT_EQ(member(annId).value("_Status").toInt(), 0);
    EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE Processed = 0").toInt(), 1) << "the other list's stays";
}

TEST_F(ProcessMail, ASenderWithoutAValidAddressAddsNobody)
{
    const qint64 a = addReply("Undisclosed recipients", "", 3, true);
    const qint64 b = addReply("two <x@example.org>, <y@example.org>", "", 3, true);
    // Found through a collected address: the member keeps the address it has.
    const qint64 c = addReply("MAILER-DAEMON", "postmaster;ann@example.org", 3, true, "");
    // A list of senders, however parted, names no one sender.
    const qint64 d = addReply("x@example.org, y@example.org", "", 3, true);
    const qint64 e = addReply("x@example.org,y@example.org", "", 3, true);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (qint64 id : {a, b, c, d, e})
        EXPECT_EQ(processed(id), -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Member"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = ''"), 0);
    EXPECT_EQ(member(annId).value("Email").toString(), kAnn);
    EXPECT_EQ(member(annId).value("FirstName").toString(), "") << "a reply without a name empties the names";
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()),
              line(kAnn, "You've been added to our mailing list.", "Subscription Confirmation"));
}

TEST_F(ProcessMail, BouncesCountOnWithinOneRun)
{
    for (int i = 0; i < 3; ++i)
        addReply(kAnn, "", 4, false);
    run();
    const QSqlRecord m = member(annId);
    EXPECT_EQ(m.value("_Status").toInt(), 3);
    EXPECT_EQ(m.value("_DateRemoved").toString(), "2024-03-05 08:30:00") << "dated at the second";
    EXPECT_EQ(removals(kAnn), 1) << "excluded once";

    // A member who asked to leave stays removed, not subscribed again by a bounce.
    main.update("Member", "MemberID", annId, {{"_Status", -1}, {"_DateRemoved", QDateTime(QDate(2023, 1, 2), QTime(3, 4))}});
    const qint64 id = addReply(kAnn, "", 4, false);
    run();
    EXPECT_EQ(member(annId).value("_Status").toInt(), -1);
    EXPECT_EQ(member(annId).value("_DateRemoved").toString(), "2023-01-02 03:04:00");
    EXPECT_EQ(processed(id), -1);
}

TEST_F(ProcessMail, ARunThatLeavesSavesNothingAndLosesNothing)
{
    // The second reply fails; the user answers leave, then (next run) continue.
    main.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Member WHEN NEW.Email = 'bad@example.org' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    main.add("Member", {{"MailingListID", 1}, {"Email", "bad@example.org"}, {"_Status", 0}});
    const qint64 first = addReply(kAnn, "", 2, true);
    const qint64 bad = addReply("bad@example.org", "", 3, true);
    const qint64 third = addReply("Zed <zed@example.org>", "", 3, true);

    answer = 0; // leave
    run();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("3000 clsSettings_ProcessMail")) << errors[0].toStdString();
    for (qint64 id : {first, bad, third})
        EXPECT_EQ(processed(id), 0);
    EXPECT_EQ(member(annId).value("_Status").toInt(), 0) << "the first reply's change went with the run";
    EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
    EXPECT_EQ(senderStarts(0), 0);

    errors.clear();
    answer = 3; // continue: the failing reply waits, the others go through
    run();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(processed(first), -1);
    EXPECT_EQ(processed(bad), 0);
    EXPECT_EQ(processed(third), -1);
    EXPECT_EQ(member(annId).value("_Status").toInt(), -1);
    EXPECT_EQ(TestEnvironment::readFile(modHandOver::publishDatPath()),
              line(kAnn, "You've been removed from our mailing list.", "Removal Confirmation")
                  + line("zed@example.org", "You've been added to our mailing list.", "Subscription Confirmation"));
    EXPECT_EQ(senderStarts(1), 1);
}

// Rows of a reply database made anew are numbered from 1 again: a reply without a Message-ID and
// a Date under the number of one processed from the file before is another reply, and is done.
TEST_F(ProcessMail, ARepliesFileMadeAnewHasEachNewReplyDoneThoughItsNumberRepeats)
{
    QStringList members = {"one@example.org", "two@example.org", "three@example.org", "four@example.org",
                           "five@example.org"};
    for (const QString &m : members)
        main.add("Member", {{"MailingListID", 1}, {"Email", m}, {"_Status", 0}});
    const qint64 first = addBareReply(members[0], 2, true);
    addBareReply(members[1], 2, true);
    run();
    EXPECT_EQ(takeJob(), members.mid(0, 2));

    replaceReplyDatabase([&] { reply = DbFixture::createReply(); });
    EXPECT_EQ(addBareReply(members[2], 2, true), first) << "the numbers start again";
    addBareReply(members[3], 2, true);
    addBareReply(members[4], 2, true);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(takeJob(), members.mid(2));
    EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0").toInt(), 0);
    for (const QString &m : members) {
        SCOPED_TRACE(m.toStdString());
        EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = ?", {m}), -1);
        EXPECT_EQ(removals(m), 1);
    }
}

// A reply database made anew fetches again what the server still holds (over IMAP nothing is
// deleted), in another order and so under other numbers: a reply done before is only marked.
TEST_F(ProcessMail, AReplyFetchedAgainIntoARepliesFileMadeAnewIsDoneOnce)
{
    const QStringList members = {"stays@example.org", "leaves@example.org"};
    for (const QString &m : members)
        main.add("Member", {{"MailingListID", 1}, {"Email", m}, {"_Status", 0}});
    addBareReply(members[1], 2, true);
    run();
    EXPECT_EQ(takeJob(), QStringList{members[1]});

    replaceReplyDatabase([&] { reply = DbFixture::createReply(); });
    addBareReply("joins@example.org", 3, true);
    const qint64 again = addBareReply(members[1], 2, true);
    EXPECT_EQ(again, 2) << "fetched again under another number";
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(takeJob(), QStringList{"joins@example.org"}) << "no second confirmation";
    EXPECT_EQ(processed(again), -1);
    EXPECT_EQ(removals(members[1]), 1);
    EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = ?", {members[0]}), 0);
}

// An older copy of response.mdb put back after later runs holds as unprocessed the replies they
// did: each is only marked, and makes no change and no confirmation a second time.
TEST_F(ProcessMail, AnOlderRepliesFilePutBackHasNoReplyDoneTwice)
{
    main.add("Member", {{"MailingListID", 1}, {"Email", "leaver@example.org"}, {"_Status", 0}});
    main.add("Member", {{"MailingListID", 1}, {"Email", "once@example.org"}, {"_Status", 1}});
    main.add("Member", {{"MailingListID", 1}, {"Email", "fresh@example.org"}, {"_Status", 0}});
    addReply("leaver@example.org", "", 2, true);
    addReply("Joe <joiner@example.org>", "", 3, true);
    addReply("once@example.org", "", 4, false);
    addReply("fresh@example.org", "", 4, false);
    addBareReply("bare@example.org", 3, true);
    const QString copy = TestEnvironment::home() + "response-copy.mdb";
    reply.exec("VACUUM INTO ?", {copy});

    run();
    EXPECT_EQ(takeJob(), QStringList({"leaver@example.org", "joiner@example.org", "bare@example.org"}));
    run(); // a later Process Mail, with nothing new
    EXPECT_EQ(takeJob(), QStringList());
    const qint64 later = addReply("late@example.org", "", 3, true);
    run();
    EXPECT_EQ(takeJob(), QStringList({"late@example.org"}));

    replaceReplyDatabase([&] {
        ASSERT_TRUE(QFile::copy(copy, DbFixture::folder() + "response.mdb"));
        reply = Db::open(DbFixture::folder() + "response.mdb", "test.reply");
    });
    const qint64 inCopy = addReply("new@example.org", "", 3, true);
    EXPECT_EQ(inCopy, later) << "the copy numbers a new reply as the later one done was numbered";
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(takeJob(), QStringList({"new@example.org"})) << "only the reply that is new to the copy";
    EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0").toInt(), 0);
    EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = 'once@example.org'"), 2) << "a bounce counted once";
    EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = 'fresh@example.org'"), 1);
    for (const char *joined : {"joiner@example.org", "bare@example.org", "late@example.org", "new@example.org"})
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = ?", {joined}), 1) << joined;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Removal"), 2) << "the leaver and the twice bounced";
    run();
    EXPECT_EQ(takeJob(), QStringList());
}

// A reply that the version before processed is named in ProcessedReply by a digest of its fields
// as response.mdb stored them. Found unprocessed in an older copy of response.mdb put back, it is
// known by that and only marked; from then on it is known by the digest of this version, also in
// a reply database made anew.
TEST_F(ProcessMail, AReplyDoneByTheVersionBeforeStaysDone)
{
    const qint64 done = addReply("Joe <joe@example.org>", "", 3, true);
    // The message Joe sent, as the monitor stores it.
    const auto joe = [&](qint64 row) {
        reply.exec("UPDATE Activity SET Subject = 'subscribe', Headers = ?, Body = 'Add me.' WHERE EmailID = ?",
                   {"\r\nFrom: Joe <joe@example.org>\r\nSubject: subscribe", row});
    };
    joe(done);
    const QSqlRecord r = reply.rows("SELECT MailingListID, [From], Subject, MessageID, Received, Headers, Body FROM "
                                    "Activity WHERE EmailID = ?",
                                    {done})
                             .value(0);
    // Each field with its length, Null apart from empty.
    QCryptographicHash before(QCryptographicHash::Sha256);
    for (int i = 0; i < r.count(); ++i) {
        const QByteArray bytes = r.value(i).isNull() ? QByteArray() : r.value(i).toString().toUtf8();
        before.addData(r.value(i).isNull() ? QByteArray("-") : QByteArray::number(bytes.size()) + ':');
        before.addData(bytes);
    }
    const QString earlier = QString::fromLatin1(before.result().toHex());
    main.add("ProcessedReply", {{"EmailID", done}, {"MailingListID", 1}, {"MessageID", r.value("MessageID")},
                                {"Received", r.value("Received")}, {"Digest", earlier}});
    const qint64 open = addReply(kAnn, "", 2, true);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(processed(done), -1);
    EXPECT_EQ(processed(open), -1);
    EXPECT_EQ(takeJob(), QStringList({kAnn})) << "the reply done before is not confirmed again";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = 'joe@example.org'"), 0) << "nor is its change made";
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessedReply WHERE Digest = ?", {earlier}), 0) << "it is named anew";

    replaceReplyDatabase([&] { reply = DbFixture::createReply(); });
    const qint64 again = addReply("Joe <joe@example.org>", "", 3, true);
    joe(again);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(processed(again), -1);
    EXPECT_EQ(takeJob(), QStringList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email = 'joe@example.org'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessedReply"), 2);
}

// A main database that the main program has not brought up to date holds what response
// processing of the version before saved: a row naming a reply whose change is made and whose
// mark is not. That reply is only marked, and the database takes the field it lacked.
TEST_F(ProcessMail, AMainDatabaseOfTheVersionBeforeKeepsWorking)
{
    main.exec("DROP INDEX ProcessedReply_Digest");
    main.exec("ALTER TABLE ProcessedReply DROP COLUMN Digest");
    main.add("Member", {{"MailingListID", 1}, {"Email", "once@example.org"}, {"_Status", 1}});
    const qint64 done = addReply("once@example.org", "", 4, false);
    const QSqlRecord r = reply.rows("SELECT * FROM Activity WHERE EmailID = ?", {done}).value(0);
    main.add("ProcessedReply", {{"EmailID", done}, {"MailingListID", 1}, {"MessageID", r.value("MessageID")},
                                {"Received", r.value("Received")}});
    const qint64 open = addReply(kAnn, "", 2, true);
    run();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(processed(done), -1);
    EXPECT_EQ(processed(open), -1);
    EXPECT_EQ(count("SELECT _Status FROM Member WHERE Email = 'once@example.org'"), 1) << "counted before";
    EXPECT_EQ(member(annId).value("_Status").toInt(), -1);
    EXPECT_EQ(takeJob(), QStringList({kAnn}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessedReply WHERE Digest IS NULL"), 0);
    EXPECT_TRUE(main.hasIndex("ProcessedReply", "Digest")) << "a reply is looked up by its digest";
}

TEST_F(ProcessMail, MissingSenderOrDatabaseIsReported)
{
    answer = 3;
    QFile::remove(Folders::programFolder() + "Brevsend");
    addReply(kAnn, "", 2, true);
    run();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("53 clsSettings_ProcessMail")) << errors[0].toStdString();
    EXPECT_TRUE(QFile::exists(modHandOver::defaultPubPath())) << "the job waits for the sender's next start";
    EXPECT_EQ(member(annId).value("_Status").toInt(), -1);

    errors.clear();
    reply.close();
    QFile::remove(DbFixture::folder() + "response.mdb");
    run();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("3024 clsSettings_ProcessMail")) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(DbFixture::folder() + "response.mdb")) << "no empty file made in its place";
}

}

namespace {

// The data folder and the hand-over folder on one small file system of their own, which the
// test fills to leave only so much free before a run.
class ProcessMailOnAFullDisk : public ProcessMail, public ::testing::WithParamInterface<qint32>
{
protected:
    void SetUp() override
    {
        const QString home = TestEnvironment::home();
        disk = std::make_unique<SmallDisk>(home + "disk", 32 << 20);
        if (disk->mounted()) {
            for (const char *folder : {"data", "documents"}) {
                QDir().mkpath(disk->folder() + '/' + folder);
                ASSERT_TRUE(QFile::link(disk->folder() + '/' + folder, home + folder));
            }
        }
        ProcessMail::SetUp();
    }

    void TearDown() override
    {
        ProcessMail::TearDown();
        disk.reset();
    }

    // Both databases made afresh, with 4 x `each` replies to list 1: removals and subscriptions
    // that ask for a confirmation, and bounces from members bounced once and not before. With
    // `logInUse`, each file's write-ahead log is grown and taken back for reuse, as in a data
    // folder in use: a commit then needs no more room, and a new file does.
    void seed(int each, bool logInUse)
    {
        main.close();
        reply.close();
        for (const QString &name : QDir(DbFixture::folder()).entryList(QDir::Files))
            QFile::remove(DbFixture::folder() + name);
        for (const QString &name : QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(modHandOver::folder() + name);
        main = DbFixture::createMain();
        reply = DbFixture::createReply();
        Db::Transaction m(main);
        Db::Transaction r(reply);
        main.add("MailingList", {{"MailingListName", "News"}});
        for (int i = 0; i < each; ++i) {
            const auto address = [i](const char *kind) { return QStringLiteral("%1%2@example.org").arg(kind).arg(i); };
            main.add("Member", {{"MailingListID", 1}, {"Email", address("leaver")}, {"_Status", 0}});
            main.add("Member", {{"MailingListID", 1}, {"Email", address("once")}, {"_Status", 1}});
            main.add("Member", {{"MailingListID", 1}, {"Email", address("fresh")}, {"_Status", 0}});
            addReply(address("leaver"), "", 2, true);
            addReply(address("joiner"), "", 3, true);
            addReply(address("once"), "", 4, false);
            addReply(address("fresh"), "", 4, false);
        }
        m.commit();
        r.commit();
        if (logInUse)
            for (const Db *db : {&main, &reply})
                db->exec("PRAGMA wal_checkpoint(RESTART)");
    }

    // What a sender does: takes the job in the hand-over folder, and answers its recipient lines.
    QStringList takeWholeJob()
    {
        if (!QFile::exists(modHandOver::defaultPubPath()))
            return {};
        const QByteArray dat = TestEnvironment::readFile(modHandOver::publishDatPath());
        QFile::remove(modHandOver::defaultPubPath());
        QFile::remove(modHandOver::publishDatPath());
        QStringList lines = modHandOver::splitRecipients(QString::fromUtf8(dat));
        EXPECT_TRUE(dat.endsWith("\r\n")) << "a job's recipients are never cut short";
        if (!lines.isEmpty())
            lines.removeLast();
        QStringList addresses;
        for (const QString &l : lines) {
            const modHandOver::CustomLine c = modHandOver::parseCustomLine(l);
            EXPECT_TRUE(c.subject.endsWith("Confirmation")) << l.toStdString();
            addresses << c.address;
        }
        return addresses;
    }

    std::unique_ptr<SmallDisk> disk;
};

}

// Whatever the space left, each reply changes its member once and is confirmed once: a run
// that cannot save its changes, write its job or mark its replies says so once and leaves the
// rest to the next run, which does it without doing any of it again. A job that cannot be
// written saves none of its replies' changes, answered leave or continue (as the main window
// answers for the monitor), and its box says so.
TEST_P(ProcessMailOnAFullDisk, EachReplyIsMadeAndConfirmedOnceWhateverTheSpaceLeft)
{
    SKIP_UNLESS_MOUNTED(*disk);
    constexpr int each = 40;
    answer = GetParam();
    int failedRuns = 0;
    int jobsNotWritten = 0;
    // Every page from none to more than a run needs, with new logs and with logs in use.
    QList<std::pair<bool, qint64>> spaces;
    for (const bool logInUse : {false, true})
        for (qint64 free = 0; free <= 320 * 1024; free += 4096)
            spaces.append({logInUse, free});
    for (const auto &[logInUse, free] : spaces) {
        if (HasFailure())
            break; // one space that shows a fault is enough to read
        SCOPED_TRACE(QStringLiteral("%1 KB free%2").arg(free / 1024).arg(logInUse ? ", logs in use" : "").toStdString());
        seed(each, logInUse);
        errors.clear();
        ASSERT_TRUE(disk->leaveFree(free));
        run();
        EXPECT_LE(errors.size(), 1) << "told once: " << errors.join('\n').toStdString();
        if (!errors.isEmpty()) {
            ++failedRuns;
            EXPECT_TRUE(errors[0].contains("full")) << "the full disk is named: " << errors[0].toStdString();
        }
        if (!errors.isEmpty() && errors[0].contains(modHandOver::folder() + "confirm")) {
            ++jobsNotWritten;
            EXPECT_TRUE(errors[0].contains("No reply is processed and no member changed"))
                << errors[0].toStdString();
            EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0").toInt(), 4 * each);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Removal"), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email LIKE 'joiner%' OR (Email LIKE 'once%' AND _Status <> 1) "
                            "OR (Email NOT LIKE 'once%' AND _Status <> 0)"),
                      0)
                << "no member changed";
            EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessedReply"), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM ConfirmationJob"), 0);
        }
        QStringList confirmed = takeWholeJob();
        disk->makeRoom();
        for (int again = 0; again < 2; ++again) {
            errors.clear();
            run();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            confirmed += takeWholeJob();
        }

        EXPECT_EQ(reply.scalar("SELECT COUNT(*) FROM Activity WHERE COALESCE(Processed, 0) = 0").toInt(), 0);
        confirmed.sort();
        QStringList expected;
        for (int i = 0; i < each; ++i)
            expected << QStringLiteral("joiner%1@example.org").arg(i) << QStringLiteral("leaver%1@example.org").arg(i);
        expected.sort();
        EXPECT_EQ(confirmed, expected) << "every confirmation once";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Removal"), 2 * each) << "the leavers and the twice bounced";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email LIKE 'once%' AND _Status = 2"), each);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email LIKE 'fresh%' AND _Status = 1"), each)
            << "a bounce counted once";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email LIKE 'leaver%' AND _Status = -1"), each);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Member WHERE Email LIKE 'joiner%'"), each);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ConfirmationJob"), 0);
        EXPECT_TRUE(modHandOver::stagedJobs().isEmpty());
        const QStringList left = QDir(modHandOver::folder()).entryList({"confirm*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
    EXPECT_GT(failedRuns, 0) << "the smallest spaces leave a run without room";
    EXPECT_GT(jobsNotWritten, 0) << "some space leaves room for the databases and none for the job";
}

INSTANTIATE_TEST_SUITE_P(Answered, ProcessMailOnAFullDisk, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<qint32> &info) {
                             return std::string(info.param == 0 ? "Leave" : "Continue");
                         });
