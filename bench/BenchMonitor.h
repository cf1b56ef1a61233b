#pragma once

#include "monitor/clsResponseMonitor.h"
#include "platform/Folders.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

// What the benchmarks that run the response monitor share.
namespace BenchMonitor {

// The data folder of the BREVANT_HOME set, made with both databases and one mailing list (id 1),
// as set-up makes them; its path, ending in "/".
inline QString freshDataFolder()
{
    QDir().mkpath(Folders::defaultDataFolder());
    const QString data = modBrevant::GetFolder(modBrevant::DataFolder);
    QDir().mkpath(data);
    Db::OpenOptions create;
    create.create = true;
    Db db = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.main"), create);
    modSchema::CreateMainDatabase(db);
    db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("News")}});
    db.close();
    Db reply = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.reply"), create);
    modSchema::CreateReplyDatabase(reply);
    reply.close();
    return data;
}

// List 1 of that data folder reads its replies from alice's mailbox (password secret, as the tests'
// servers have her) at 127.0.0.1:port, over IMAP or POP3, and leaves them on the server.
inline void saveList(const QString &data, int port, bool imap)
{
    clsSettings s;
    s.setWorkingFolder(data);
    s.setMailingListID(1);
    s.m_lSubscriptionUseBVN = 1;
    s.m_sSendingPOPServer = QStringLiteral("127.0.0.1:%1").arg(port);
    s.m_sSendingLoginName = QStringLiteral("alice");
    s.m_sSendingPassword = QStringLiteral("secret");
    s.m_lSendingIMAP = imap ? 1 : 0;
    s.m_lAlwaysCleanServer = 0;
    s.SaveMailingList();
}

// An error reporter that prints each error, counts it in `errors` and answers continue.
inline ErrorTrap::Reporter countingReporter(int &errors)
{
    return [&errors](qint32 number, const QString &description, const QString &, const QString &) {
        std::fprintf(stderr, "  error %d: %s\n", number, qPrintable(description.left(300)));
        ++errors;
        return 3; // continue
    };
}

// A fresh BREVANT_HOME for one run, set in the environment while it lasts, with the data folder
// of freshDataFolder, and the errors of the run printed and counted.
struct FreshHome {
    FreshHome()
    {
        qputenv("BREVANT_HOME", home.path().toLocal8Bit());
        data = freshDataFolder();
        reporter = countingReporter(errors);
        SettingsErrors::setReporter(reporter);
    }
    QTemporaryDir home;
    QString data;
    int errors = 0;
    ErrorTrap::Reporter reporter;
};

// One mail check of list `list`, asked for as the main window asks, worked tick by tick as the
// timer would call it, until the monitor has ended its run.
inline void runCheck(clsResponseMonitor &monitor, int list)
{
    monitor.Form_Load();
    monitor.SubClass1_WndMessage(clsResponseMonitor::MailCheckMessage, 0, list);
    while (!monitor.isUnloaded()) {
        QCoreApplication::processEvents();
        if (monitor.timerEnabled())
            monitor.timStart_Timer();
    }
}

}
