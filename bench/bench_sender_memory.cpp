// Brevsend's peak resident size while it sends a mailing with a large attachment to a few
// members, into Postfix's smtp-sink on loopback, beside the size of one member's message and the
// peak of the same mailing without the attachment (the program's own memory).
//
//   build/bin/bench_sender_memory [megabytes of the attachment ...=20 200] [--members n=6]
//                                 [--program folder of another Brevsend] [--socks4 port]
//
// With --socks4 the mail goes through a SOCKS4 proxy on that port of 127.0.0.1 (the tests'
// tests/servers/proxy_server.py speaks it), which the sender's own SMTP client cannot use: the
// libcurl client then sends each member's message whole.
//
// The attachment is made of random bytes (nothing compresses or repeats). The peak is the
// process's own high-water mark as the system counts it (ru_maxrss of wait4), so nothing of the
// run escapes the figure. One member's message is
// made here with the sender's own message forms, from the same bytes, and measured whole.

#include "BenchPostfix.h"

#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/net/MimeMessage.h"
#include "sender/clsMessageForms.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace BenchPostfix;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_sender_memory: %s\n", qPrintable(what));
    std::exit(1);
}

QString address(int i)
{
    return QStringLiteral("member%1@example.org").arg(i);
}

struct Run {
    qint64 peakKb = 0;
    qint64 messageBytes = 0; // one member's message, whole
    int recorded = 0;
    QString boxes;
};

// Brevsend started as the main program starts it, waited for, and its own peak.
qint64 runSender(const QString &program, const QString &home)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "BREVANT_", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("BREVANT_HOME=" + home.toStdString());
    env.push_back("BREVANT_BOX_LOG=" + (home + "/boxes.txt").toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.toStdString();
    char *argv[] = {path.data(), nullptr};
    // Forked rather than spawned: a child that shares this program's memory until it runs
    // Brevsend (posix_spawn's) would count this program's high-water mark as its own, and a
    // forked one counts only what this program holds at the fork, which is less than Brevsend
    // holds (the attachment and the message made here are let go by then).
    const pid_t pid = fork();
    if (pid < 0)
        fail("Brevsend did not start: " + program);
    if (pid == 0) {
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail("Brevsend could not be waited for");
    return usage.ru_maxrss; // kB
}

Run sendOnce(const QString &program, qint64 megabytes, int members, int socks4)
{
    QTemporaryDir home;
    qputenv("BREVANT_HOME", home.path().toLocal8Bit());
    const int port = freePort();
    const QString data = modSetup::PrepareDataFolder().folder;
    {
        Db db = Db::open(data + "bvn.mdb", "bench");
        Db::Transaction t(db);
        Db::Adder adder(db, "Member", {"MailingListID", "Email", "FirstName"});
        for (int i = 0; i < members; ++i)
            adder.add({1, address(i), QStringLiteral("First%1").arg(i)});
        t.commit();
        db.close();
    }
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
    if (socks4 > 0) {
        clsSettings net;
        net.setWorkingFolder(data);
        net.m_lSMTPFirewallType = 1; // SOCKS4
        net.m_sSMTPFirewallHost = "127.0.0.1";
        net.m_lSMTPFirewallPort = socks4;
        net.SaveNetworkSettings();
    }

    const QString preview = data + "Preview/";
    QDir().mkpath(preview);
    modHandOver::JobDescription job;
    job.publicationTitle = "Bench News";
    job.mailingListID = 1;
    job.publicationID = 1;
    job.templateID = 1;
    job.issueID = 42;
    job.subjectLine = "Spring issue for [bvn_data_FirstName]";
    job.html = preview + "1_email_20250315.htm";
    job.text = preview + "1_email_20250315.txt";
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fail("cannot write " + path);
    };
    write(job.html, "<p>Dear [bvn_data_FirstName], the spring programme is attached.</p>");
    write(job.text, "Dear [bvn_data_FirstName], the spring programme is attached.");
    Run run;
    if (megabytes > 0) {
        job.attachment = preview + "programme.pdf";
        QByteArray bytes(megabytes * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator random(20261229);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        write(job.attachment, bytes);
        // One member's message as the sender's forms make it.
        clsMessageForms forms("\"Garden Club\" <news@example.org>", MimeMessage::attached(job.attachment, bytes));
        OutgoingMail mail;
        mail.form = OutgoingMail::WithAttachment;
        mail.from = "\"Garden Club\" <news@example.org>";
        mail.to = address(0);
        mail.subject = "Spring issue for First0";
        mail.text = "Dear First0, the spring programme is attached.";
        run.messageBytes = forms.build(mail, Clock::now()).size();
    }
    QString recipients;
    for (int i = 0; i < members; ++i)
        recipients += modHandOver::ordinaryLine(42, address(i)) + QStringLiteral("\r\n");
    write(modHandOver::publishDatPath(), recipients.toUtf8());
    modHandOver::writeDefaultPub(job);

    QProcess sink;
    sink.start(kSink, {"-u", "nobody", QStringLiteral("127.0.0.1:%1").arg(port), "16"});
    if (!sink.waitForStarted() || !waitForPort(port))
        fail("smtp-sink did not start");
    run.peakKb = runSender(program, home.path());
    sink.kill();
    sink.waitForFinished();

    Db db = Db::open(data + "bvn.mdb", "bench.check");
    run.recorded = db.scalar("SELECT COUNT(*) FROM [IssueMember] WHERE [IssueID] = 42").toInt();
    db.close();
    QFile boxes(home.path() + "/boxes.txt");
    if (boxes.open(QIODevice::ReadOnly))
        run.boxes = QString::fromUtf8(boxes.readAll()).trimmed();
    return run;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!QFile::exists(kSink))
        fail("smtp-sink comes with the postfix package");
    QList<qint64> sizes;
    int members = 6;
    int socks4 = 0;
    QString program = Folders::resourceFolder() + "Brevsend";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--members") == 0 && i + 1 < argc)
            members = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--socks4") == 0 && i + 1 < argc)
            socks4 = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            program = QDir(QString::fromLocal8Bit(argv[++i])).filePath("Brevsend");
        else
            sizes << std::atoll(argv[i]);
    }
    if (sizes.isEmpty())
        sizes = {20, 200};

    const Run own = sendOnce(program, 0, members, socks4);
    std::printf("Brevsend (%s), %d members, pacing off%s\n", qPrintable(program), members,
                socks4 > 0 ? ", through a SOCKS4 proxy" : "");
    std::printf("  %-12s %14s %12s %14s %10s\n", "attachment", "message", "peak", "above own", "messages");
    std::printf("  %-12s %14s %9.1f MB %14s %10s\n", "none", "", own.peakKb / 1024.0, "", "");
    int failed = own.recorded == members ? 0 : 1;
    for (const qint64 mb : sizes) {
        const Run r = sendOnce(program, mb, members, socks4);
        const double message = r.messageBytes / 1048576.0;
        const double above = (r.peakKb - own.peakKb) / 1024.0;
        std::printf("  %9lld MB %11.1f MB %9.1f MB %11.1f MB %10.2f  (%d of %d recorded)\n", static_cast<long long>(mb),
                    message, r.peakKb / 1024.0, above, above / message, r.recorded, members);
        if (!r.boxes.isEmpty())
            std::printf("    boxes: %s\n", qPrintable(r.boxes));
        if (r.recorded != members)
            failed = 1;
    }
    std::printf("  (aim: the peak above the program's own at most 4 messages)\n");
    return failed;
}
