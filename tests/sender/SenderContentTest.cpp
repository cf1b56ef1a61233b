#include "BrevsendProgram.h"

#include "platform/net/MailMessage.h"
#include "platform/net/NetProxy.h"
#include "sender/clsSenderJob.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSenderJobs.h"
#include "support/Servers.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// Everything a mailing needs (its page, its text, its attachment) is read when the sender takes
// it: what cannot be read keeps the mailing, told in one box that names the file and why, and
// nothing of it goes to anybody; once the file can be read, every member gets the mailing once,
// with it. A member's message never fails for a file of the mailing.

namespace {

class BrevsendContent : public BrevsendWithServer
{
protected:
    void SetUp() override
    {
        BrevsendWithServer::SetUp();
        preview = dataFolder() + "Preview/";
        attachment = preview + "programme.pdf";
        page = TestEnvironment::readFile(job.html);
        text = TestEnvironment::readFile(job.text);
    }

    // The tests run as root, whom no permission holds back: the sender then runs as an ordinary
    // user, to whom the test's home is given before each start; a file made the root's own after
    // that stays out of its reach.
    void giveHomeAway()
    {
        if (::geteuid() == 0)
            startAsOrdinaryUser();
    }
    // A file or folder the sender may not read: the root's own, or without any permission where
    // the test is not root.
    static void forbid(const QString &path)
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 0), 0);
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        }
    }
    static void allow(const QString &path)
    {
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    struct Start {
        int exitCode = -1;
        QStringList boxes;
        QStringList got; // the recipients of its messages
        QList<SmtpServer::Message> messages;
    };
    Start runOnce()
    {
        Start s;
        QFile::remove(boxLog());
        const qsizetype before = server.messages().size();
        QProcess p;
        start(p);
        EXPECT_TRUE(p.waitForFinished(30000)) << "the sender ends by itself";
        s.exitCode = p.exitCode();
        s.boxes = boxes();
        s.messages = server.messages().mid(before);
        s.got = recipientsOf(s.messages);
        s.got.sort();
        return s;
    }

    QString preview;
    QString attachment;
    QByteArray page;
    QByteArray text;
};

}

TEST_F(BrevsendContent, WhatCannotBeReadAtTheTakeKeepsTheMailingUntilItCan)
{
    const QStringList members{"ann@example.org", "bob@example.org", "zoe@example.org"};
    const QString recipients = lines(7, members);
    const QByteArray pdf = "%PDF-1.4 the spring programme\n";
    const QString hidden = preview + "private/";
    struct Case {
        const char *name;
        bool attached;                // the mailing has the attachment
        std::function<void()> damage; // what stands where the description names a file
        std::function<void()> mend;   // the file as it should be
        QStringList box;              // what the one box names
    };
    auto putBack = [&](const QString &path, const QByteArray &bytes) {
        QFile::remove(path);
        QDir(path).removeRecursively();
        writeFile(path, bytes);
    };
    auto mendAttachment = [&] { putBack(attachment, pdf); };
    auto mendBodies = [&] {
        putBack(job.html, page);
        putBack(job.text, text);
    };
    const Case cases[] = {
        // The attachment, in every state that is not a file Brevsend can read.
        {"the attachment gone", true, [&] { QFile::remove(attachment); }, mendAttachment,
         {"programme.pdf (it is missing)", "the file is back"}},
        {"the attachment a link to nothing", true,
         [&] {
             QFile::remove(attachment);
             ASSERT_TRUE(QFile::link(preview + "gone.pdf", attachment));
         },
         mendAttachment, {"programme.pdf (it is missing)", "the file is back"}},
        {"the attachment another user's, which Brevsend may not read", true, [&] { forbid(attachment); },
         [&] { allow(attachment); }, {"programme.pdf (Brevsend is not allowed to read it: permission denied)",
                                      "the file can be read"}},
        {"the attachment in a folder Brevsend may not enter", true, [&] { forbid(hidden); }, [&] { allow(hidden); },
         {"private/programme.pdf (Brevsend is not allowed to read it: permission denied)", "the file can be read"}},
        {"a folder in the attachment's place", true,
         [&] {
             QFile::remove(attachment);
             ASSERT_TRUE(QDir().mkpath(attachment));
         },
         mendAttachment, {"programme.pdf (it is a folder, not a file)", "the file can be read"}},
        // Read as a file, a pipe would hold the sender up until something wrote into it.
        {"a named pipe in the attachment's place", true,
         [&] {
             QFile::remove(attachment);
             ASSERT_EQ(::mkfifo(QFile::encodeName(attachment).constData(), 0644), 0);
         },
         mendAttachment, {"programme.pdf (it is no ordinary file", "the file can be read"}},
        // The bodies, in the states a Preview folder cleaned or cut short leaves them in.
        {"the page and the text gone", false,
         [&] {
             QFile::remove(job.html);
             QFile::remove(job.text);
         },
         mendBodies, {"2_email_20250315.htm (it is missing)", "2_email_20250315.txt (it is missing)", "these files are back"}},
        // The members would get the text alone, another message than the one made.
        {"the page gone, its text there", false, [&] { QFile::remove(job.html); }, mendBodies,
         {"2_email_20250315.htm (it is missing)", "the file is back"}},
        // The main program never writes an empty page or text: what a clean-up cut short left.
        {"the page and the text empty", false,
         [&] {
             writeFile(job.html, "");
             writeFile(job.text, "");
         },
         mendBodies, {"2_email_20250315.htm (it is empty)", "2_email_20250315.txt (it is empty)", "these files can be read"}},
        // A byte order mark says how the text is written, and holds none.
        {"the page and the text a byte order mark alone", false,
         [&] {
             writeFile(job.html, "\xEF\xBB\xBF");
             writeFile(job.text, "\xEF\xBB\xBF");
         },
         mendBodies, {"2_email_20250315.htm (it is empty)", "2_email_20250315.txt (it is empty)", "these files can be read"}},
        // Nor does a byte order mark of another kind, or white space and line ends, with one or without.
        {"the page and the text a UTF-16 byte order mark alone, little and big endian", false,
         [&] {
             writeFile(job.html, "\xFF\xFE");
             writeFile(job.text, "\xFE\xFF");
         },
         mendBodies, {"2_email_20250315.htm (it is empty)", "2_email_20250315.txt (it is empty)", "these files can be read"}},
        {"the page and the text white space and line ends alone", false,
         [&] {
             writeFile(job.html, " \r\n\t\r\n");
             writeFile(job.text, "\n\n  \r");
         },
         mendBodies, {"2_email_20250315.htm (it is empty)", "2_email_20250315.txt (it is empty)", "these files can be read"}},
        {"the page and the text white space after a byte order mark", false,
         [&] {
             writeFile(job.html, "\xEF\xBB\xBF \r\n");
             writeFile(job.text, QByteArray("\xFF\xFE \0\r\0\n\0", 8));
         },
         mendBodies, {"2_email_20250315.htm (it is empty)", "2_email_20250315.txt (it is empty)", "these files can be read"}},
        {"the page another user's, which Brevsend may not read", false, [&] { forbid(job.html); },
         [&] { allow(job.html); }, {"2_email_20250315.htm (Brevsend is not allowed to read it: permission denied)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        mendBodies();
        QDir(hidden).removeRecursively();
        modHandOver::JobDescription mailing = job;
        if (c.attached) {
            mailing.attachment = QString(c.name).contains("folder Brevsend") ? hidden + "programme.pdf" : attachment;
            putBack(mailing.attachment, pdf);
        }
        writeJob(mailing, recipients);
        giveHomeAway();
        c.damage();

        const Start kept = runOnce();
        EXPECT_EQ(kept.boxes.size(), 1) << kept.boxes.join('\n').toStdString();
        QStringList words{"The content of this mailing cannot be read", "Nothing was sent", "kept"};
        words << c.box;
        for (const QString &part : words)
            EXPECT_TRUE(kept.boxes.value(0).contains(part)) << kept.boxes.value(0).toStdString() << " lacks " << part.toStdString();
        EXPECT_NE(kept.exitCode, 0) << "the mailing is not done";
        EXPECT_TRUE(kept.got.isEmpty()) << kept.got.join(' ').toStdString();
        EXPECT_TRUE(issueMembers().isEmpty());
        EXPECT_FALSE(QFile::exists(dataFolder() + "email_errors.dat")) << "nobody is left out";
        EXPECT_EQ(waitingLines(), recipients) << "kept whole";
        // Kept under its own number with its reason, as a mailing kept after its take is: the
        // hand-over folder is free for the next mailing.
        EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath()));
        EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
        const modSenderJobs::Note note = modSenderJobs::note(1);
        EXPECT_EQ(note.kept, modSenderJobs::KeptFor::Content);
        EXPECT_TRUE(note.keptDetail.contains(c.box.first())) << note.keptDetail.toStdString();

        c.mend();
        giveHomeAway();
        const Start sent = runOnce();
        EXPECT_TRUE(sent.boxes.isEmpty()) << sent.boxes.join('\n').toStdString();
        EXPECT_EQ(sent.exitCode, 0);
        EXPECT_EQ(sent.got, members) << "every member once";
        for (const SmtpServer::Message &m : sent.messages) {
            const MailMessage mail = MailMessage::parse(m.data);
            EXPECT_EQ(QString::fromLatin1(mail.raw()).contains(QRegularExpression("filename=\"?programme\\.pdf")), c.attached);
            if (c.attached) {
                EXPECT_EQ(mail.partText("2").toUtf8(), pdf);
            }
        }
        QStringList rows = issueMembers();
        rows.sort();
        EXPECT_EQ(rows.size(), 3);
        EXPECT_FALSE(clsSenderJob::waiting());
    }
}

// While a box about a mailing waits for its answer, nothing of the hand-over is held: the folder
// is free and its lock can be taken, so that the main window's Publish and response processing's
// confirmations go in meanwhile. The reason the mailing is kept is on record before the box asks.
TEST_F(BrevsendContent, NoBoxHoldsTheHandOverWhileItWaits)
{
    const QString recipients = lines(7, {"ann@example.org", "bob@example.org"});
    const QString networkSettings = dataFolder() + "Settings/w.bvl";
    const ClosedPort closed;
    struct Case {
        const char *name;
        std::function<void()> prepare; // after the hand-over
        modSenderJobs::KeptFor kept;    // what the record says while the box waits
    };
    const Case cases[] = {
        {"the page gone at the first take", [&] { QFile::remove(job.html); },
         modSenderJobs::KeptFor::Content},
        // A start before kept it; this one finds it still unreadable under the sender's names.
        {"the page still gone at a later start",
         [&] {
             QFile::remove(job.html);
             runOnce();
             ASSERT_TRUE(QFile::exists(clsSenderJob::pubPath(1)));
         },
         modSenderJobs::KeptFor::Content},
        {"a description that names no list",
         [&] {
             modHandOver::JobDescription noList = job;
             noList.mailingListID = 0;
             writeJob(noList, recipients);
         },
         modSenderJobs::KeptFor::File},
        // Not kept: the box asks whether to go on with the settings' defaults.
        {"the network settings damaged", [&] { writeFile(networkSettings, "100:garbage that does not uncompress"); },
         modSenderJobs::KeptFor::Nothing},
        // During the send, once the take is done.
        {"its mail server cannot be reached", [&] { setList(closed.port()); }, modSenderJobs::KeptFor::Server},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearHandOverFolder();
        QFile::remove(networkSettings);
        QFile::remove(networkSettings + ".damaged");
        setList(server.port());
        writeFile(job.html, page);
        writeJob(job, recipients);
        c.prepare();

        QProcess p;
        start(p, QString(), "message-box-shown", true);
        ASSERT_TRUE(ProcessStop::waitForStop(p)) << "the box is shown";
        EXPECT_FALSE(QFile::exists(modHandOver::defaultPubPath())) << "the hand-over folder is free";
        EXPECT_FALSE(QFile::exists(modHandOver::publishDatPath()));
        EXPECT_EQ(waitingLines(), recipients) << "the mailing is held whole under the sender's names";
        try {
            clsHandOverLock free(0);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the hand-over lock is held while the box waits: " << e.what();
        }
        EXPECT_EQ(modSenderJobs::note(1).kept, c.kept);
        ::kill(pid_t(p.processId()), SIGTERM);
        ProcessStop::resume(p);
        ASSERT_TRUE(p.waitForFinished(30000)) << "the sender ends though no one answers its box";
        EXPECT_TRUE(server.messages().isEmpty());
        EXPECT_EQ(waitingLines(), recipients) << "the mailing is still kept";
    }
}

namespace {

// A message as its member got it, less what differs from one making to the next: its Date and
// Message-Id, and the boundary GMime chose for the run.
QByteArray madeAlike(const QByteArray &raw)
{
    QString m = QString::fromLatin1(raw);
    static const QRegularExpression perMessage(QStringLiteral("^(Date|Message-Id): [^\r]*\r\n"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::MultilineOption);
    m.remove(perMessage);
    static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\"\r;]+)"));
    if (const QRegularExpressionMatch b = boundary.match(m); b.hasMatch())
        m.replace(b.captured(1), QStringLiteral("BOUNDARY"));
    return m.toLatin1();
}

}

// Whatever becomes of the mailing's files once the sender has taken it, each member gets the
// mailing as the take read it, once: while the sender waits for a slow server's greeting (before
// its first message is made) and while the server works on the first message (the rest are made
// meanwhile), whether the messages go straight to the server (made by the sender's own forms) or
// through a SOCKS4 proxy (made whole for each member and sent by the libcurl client). Nobody is
// told of an error, nobody is left out, and the mailing is done.
TEST_F(BrevsendContent, EachMemberGetsTheMailingAsTheTakeReadIt)
{
    // Its address is one the message forms do not write as it stands: its message is made whole
    // for it, apart from the others.
    const QString longAddress = "a.member.whose.address.is.longer.than.the.message.forms.keep@example.org";
    addMember(1, longAddress, {{"FirstName", "Lou"}});
    QStringList members{"ann@example.org", "bob@example.org", "zoe@example.org", longAddress};
    const QString recipients = lines(7, members);
    members.sort();
    const QByteArray pdf = "%PDF-1.4 the spring programme\n\x01\x02\xff binary\r\n";
    const QString moved = preview + "programme-old.pdf";
    auto mend = [&] {
        QFile::remove(moved);
        QFile::remove(attachment);
        QDir(attachment).removeRecursively();
        writeFile(attachment, pdf);
        writeFile(job.html, page);
        writeFile(job.text, text);
    };
    auto handOver = [&](bool attached) {
        clearHandOverFolder();
        db.exec("DELETE FROM [IssueMember]");
        mend();
        modHandOver::JobDescription mailing = job;
        if (attached)
            mailing.attachment = attachment;
        writeJob(mailing, recipients);
        giveHomeAway();
    };
    auto byMember = [](const QList<SmtpServer::Message> &messages) {
        QMap<QString, QByteArray> made;
        for (const SmtpServer::Message &m : messages)
            made.insert(m.recipients.value(0), madeAlike(m.data));
        return made;
    };

    // What each member gets of the mailing with and without the attachment, its files unchanged.
    QMap<QString, QByteArray> asRead[2];
    for (bool attached : {false, true}) {
        handOver(attached);
        const Start s = runOnce();
        ASSERT_EQ(s.exitCode, 0);
        ASSERT_EQ(s.got, members);
        asRead[attached] = byMember(s.messages);
        EXPECT_EQ(asRead[attached].first().contains("programme.pdf"), attached);
    }

    struct Moment {
        const char *name;
        SmtpServer::Options options;
        QString event; // what the server notes when it holds the sender there
    };
    SmtpServer::Options greeting;
    greeting.holdGreeting = true;
    SmtpServer::Options firstAnswer;
    firstAnswer.holds = {"ann@example.org"};
    const Moment moments[] = {
        {"after the take, while the server keeps its greeting", greeting, "1 greeting held"},
        {"while the server works on the first message", firstAnswer, "1 held ann@example.org"},
    };
    struct Change {
        const char *name;
        bool attached;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"the attachment removed", true, [&] { ASSERT_TRUE(QFile::remove(attachment)); }},
        {"the attachment renamed", true, [&] { ASSERT_TRUE(QFile::rename(attachment, moved)); }},
        {"a folder in the attachment's place", true,
         [&] {
             ASSERT_TRUE(QFile::remove(attachment));
             ASSERT_TRUE(QDir().mkpath(attachment));
         }},
        {"the attachment made another user's, which Brevsend may not read", true, [&] { forbid(attachment); }},
        {"the attachment written anew with other bytes", true, [&] { writeFile(attachment, "%PDF-1.4 another programme\n"); }},
        {"the page and the text written anew", false,
         [&] {
             writeFile(job.html, "<p>Another page</p>");
             writeFile(job.text, "Another text");
         }},
        {"the page and the text removed", false,
         [&] {
             ASSERT_TRUE(QFile::remove(job.html));
             ASSERT_TRUE(QFile::remove(job.text));
         }},
    };
    ProxyServer proxy;
    ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();
    auto sendThrough = [&](bool viaProxy) {
        clsSettings net;
        net.setWorkingFolder(dataFolder());
        net.m_lSMTPFirewallType = viaProxy ? int(NetProxy::Socks4) : 0;
        net.m_sSMTPFirewallHost = viaProxy ? "127.0.0.1" : "";
        net.m_lSMTPFirewallPort = viaProxy ? proxy.port() : 0;
        net.SaveNetworkSettings();
    };
    for (bool viaProxy : {false, true}) {
        for (const Moment &moment : moments) {
            for (const Change &c : changes) {
                SCOPED_TRACE(std::string(viaProxy ? "through a SOCKS4 proxy, " : "straight to the server, ") + moment.name
                             + ": " + c.name);
                SmtpServer slow;
                ASSERT_TRUE(slow.start(moment.options)) << slow.errorString().toStdString();
                setList(slow.port());
                sendThrough(viaProxy);
                handOver(c.attached);
                QFile::remove(boxLog());

                QProcess p;
                start(p);
                ASSERT_TRUE(waitWhileRunning(p, [&] { return slow.conversation().contains(moment.event); }))
                    << slow.conversation().join('\n').toStdString();
                c.change();
                slow.release();
                ASSERT_TRUE(p.waitForFinished(30000)) << "the sender ends by itself";

                EXPECT_EQ(p.exitCode(), 0) << "the mailing is done";
                EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
                EXPECT_FALSE(QFile::exists(dataFolder() + "email_errors.dat")) << "nobody is left out";
                QStringList got = recipientsOf(slow.messages());
                got.sort();
                EXPECT_EQ(got, members) << "every member once";
                const QMap<QString, QByteArray> made = byMember(slow.messages());
                for (auto it = made.cbegin(); it != made.cend(); ++it)
                    EXPECT_EQ(it.value().toStdString(), asRead[c.attached].value(it.key()).toStdString()) << it.key().toStdString();
                EXPECT_EQ(issueMembers().size(), members.size());
                EXPECT_FALSE(clsSenderJob::waiting());
                EXPECT_EQ(proxy.requests().contains(QStringLiteral("SOCKS4 127.0.0.1:%1 -").arg(slow.port())), viaProxy);
            }
        }
    }
}
