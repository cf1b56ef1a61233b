// What the sender program writes for the user as it runs a mailing: the run's errors and the
// protocol logs name members and what their servers said of them, so no other local user may
// read them, whatever default for new files the program was started with.

#include "SenderFixture.h"

#include "platform/Folders.h"
#include "shared/settings/clsSettings.h"
#include "support/Servers.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace {

class SenderProgramFiles : public SenderFixture
{
};

TEST_F(SenderProgramFiles, WhatTheRunWritesIsTheUsersAlone)
{
    SmtpServer server;
    SmtpServer::Options options;
    options.rejectRecipients = {"gone@example.org"};
    ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
    saveList(1, [&](clsSettings &s) {
        s.m_sSendingSMTPServer = "127.0.0.1";
        s.m_lSendingSMTPPort = server.port();
        s.m_sSendingEmail = "news@example.org";
        s.m_lSendingSeconds = 0;
        s.m_lSendingBatchNumber = 0;
    });
    addMember(1, "ann@example.org");
    modHandOver::JobDescription job = issueJob();
    job.html = dataFolder() + "Preview/2_email_20250315.htm";
    job.text = dataFolder() + "Preview/2_email_20250315.txt";
    writeFile(job.html, "<p>Spring</p>");
    writeFile(job.text, "Spring");
    writeJob(job, lines(7, {"ann@example.org", "gone@example.org"}));

    // Everything below the test's home that was there before the run; the rest is the run's.
    const auto everything = [] {
        QStringList all;
        QDirIterator it(QDir(TestEnvironment::home()).absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        return all;
    };
    const QStringList before = everything();

    const ScopedUmask usual(022);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BREVANT_HOME", QDir(TestEnvironment::home()).absolutePath());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BREVANT_BOX_LOG", TestEnvironment::home() + "boxes.txt");
    p.setProcessEnvironment(env);
    p.start(Folders::resourceFolder() + "Brevsend", {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    ASSERT_EQ(server.messages().size(), 1);

    QStringList made;
    for (const QString &path : everything())
        if (!before.contains(path))
            made << path;
    for (const QString &log : {dataFolder() + "email_errors.dat", appDataFolder() + "smtplog.txt"})
        EXPECT_TRUE(made.contains(QDir::cleanPath(log))) << made.join(' ').toStdString();
    for (const QString &path : made)
        EXPECT_EQ(TestEnvironment::fileMode(path) & 077, 0) << path.toStdString();
}

}
