// Sends a mailing of many members through the real Brevsend program into Postfix's
// smtp-sink on loopback, with pacing off, and sets the rate beside smtp-source sending the
// same number of messages of the same size over one connection.
//
//   build/bin/bench_sender [messages=10000] [message size in bytes=20480]

#include "shared/settings/modHandOver.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

const char *kSink = "/usr/sbin/smtp-sink";
const char *kSource = "/usr/sbin/smtp-source";

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool waitForPort(int port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// About `size` bytes of text in lines of 70, with a merge tag now and then.
QString body(int size, bool html)
{
    QString out;
    int n = 0;
    while (out.size() < size) {
        QString line = QStringLiteral("Line %1 of the spring issue for [bvn_data_FirstName], with news of the garden.").arg(n++);
        out += html ? QStringLiteral("<p>") + line + QStringLiteral("</p>\r\n") : line + QStringLiteral("\r\n");
    }
    out.truncate(size);
    return out;
}

void fail(const char *what)
{
    std::fprintf(stderr, "bench_sender: %s\n", what);
    std::exit(1);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 20480;
    if (!QFile::exists(kSink) || !QFile::exists(kSource))
        fail("smtp-sink and smtp-source come with the postfix package");

    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    const QString data = modSetup::PrepareDataFolder().folder;

    const int port = freePort();
    QProcess sink;
    sink.start(kSink, {"-u", "nobody", QStringLiteral("127.0.0.1:%1").arg(port), "256"});
    if (!sink.waitForStarted() || !waitForPort(port))
        fail("smtp-sink did not start");

    // The list, its members and the job.
    {
        Db db = Db::open(data + "bvn.mdb", "bench");
        Db::Transaction t(db);
        Db::Adder members(db, "Member", {"MailingListID", "Email", "FirstName", "LastName"});
        QString recipients;
        for (int i = 0; i < count; ++i) {
            const QString address = QStringLiteral("member%1@example.org").arg(i);
            members.add({1, address, QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i)});
            recipients += modHandOver::ordinaryLine(42, address) + QStringLiteral("\r\n");
        }
        t.commit();
        db.close();

        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(1);
        s.m_sSendingSMTPServer = "127.0.0.1";
        s.m_lSendingSMTPPort = port;
        s.m_sSendingEmail = "news@example.org";
        s.m_sSendingOrgName = "Garden Club";
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 0;
        s.SaveMailingList();

        const QString preview = data + "Preview/";
        QDir().mkpath(preview);
        QFile html(preview + "1_email_20250315.htm");
        QFile text(preview + "1_email_20250315.txt");
        if (!html.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
            fail("cannot write the mail versions");
        html.write(Codec1252::fromUnicode(body(size / 2, true)));
        text.write(Codec1252::fromUnicode(body(size / 2, false)));
        html.close();
        text.close();

        QFile dat(modHandOver::publishDatPath());
        if (!dat.open(QIODevice::WriteOnly))
            fail("cannot write publish.dat");
        dat.write(Codec1252::fromUnicode(recipients));
        dat.close();

        modHandOver::JobDescription job;
        job.publicationTitle = "Bench News";
        job.mailingListID = 1;
        job.publicationID = 1;
        job.templateID = 1;
        job.issueID = 42;
        job.subjectLine = "Spring issue for [bvn_data_FirstName]";
        job.html = html.fileName();
        job.text = text.fileName();
        modHandOver::writeDefaultPub(job);
    }

    // Brevsend, as the main program starts it.
    QProcess sender;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVANT_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    sender.setProcessEnvironment(env);
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    sender.start(Folders::resourceFolder() + "Brevsend", {});
    if (!sender.waitForStarted() || !sender.waitForFinished(30 * 60 * 1000))
        fail("Brevsend did not run to its end");
    const double senderSeconds = timer.elapsed() / 1000.0;

    qint64 recorded = 0;
    {
        Db db = Db::open(data + "bvn.mdb", "bench.check");
        recorded = db.scalar("SELECT COUNT(*) FROM [IssueMember] WHERE [IssueID] = 42").toLongLong();
        db.close();
    }
    if (recorded != count)
        std::fprintf(stderr, "bench_sender: %lld of %d messages recorded\n", static_cast<long long>(recorded), count);

    // smtp-source: the same count and size over one kept connection.
    QProcess source;
    timer.restart();
    source.start(kSource, {"-d", "-s", "1", "-m", QString::number(count), "-l", QString::number(size), "-f",
                           "news@example.org", "-t", "member@example.org", QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!source.waitForStarted() || !source.waitForFinished(30 * 60 * 1000) || source.exitCode() != 0)
        fail("smtp-source failed");
    const double sourceSeconds = timer.elapsed() / 1000.0;

    sink.kill();
    sink.waitForFinished();

    const double senderRate = count / senderSeconds;
    const double sourceRate = count / sourceSeconds;
    std::printf("%d messages of about %d bytes, pacing off, one connection\n", count, size);
    std::printf("  Brevsend      %8.2f s  %8.0f messages/s  (%lld recorded)\n", senderSeconds, senderRate,
                static_cast<long long>(recorded));
    std::printf("  smtp-source   %8.2f s  %8.0f messages/s\n", sourceSeconds, sourceRate);
    std::printf("  ratio         %8.2f  (aim: 0.50 or more)\n", senderRate / sourceRate);
    return 0;
}
