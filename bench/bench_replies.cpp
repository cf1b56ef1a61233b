// bench_replies: the processing of fetched replies (see README.md).
//
//     build/bin/bench_replies [replies=10000] [members=100000]
//
// A fresh data folder in a temporary BREVANT_HOME with one mailing list of that many members and
// that many unprocessed replies of the list in response.mdb, as the monitor leaves them: 40 %
// subscriptions (half from members, half from new addresses), 30 % removal requests and 30 %
// bounces of members, every subscription and removal asking for a confirmation. Then
// clsSettings::ProcessMail is timed over them, from the call to its job in the hand-over folder
// (the sender it starts is a stand-in that ends at once).

#include "BenchMembers.h"

#include "platform/Folders.h"
#include "shared/settings/Db.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString memberAddress(int i)
{
    return QStringLiteral("member%1@example.org").arg(i, 6, 10, QLatin1Char('0'));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int replies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int members = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    QTemporaryDir temp;
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    const QString data = temp.path() + QStringLiteral("/data/");
    const QString program = temp.path() + QStringLiteral("/program/");
    QDir().mkpath(data);
    QDir().mkpath(program);
    Folders::overrideProgramFolder(program);
    {
        QFile sender(program + QStringLiteral("Brevsend"));
        sender.open(QIODevice::WriteOnly);
        sender.write("#!/bin/sh\nexit 0\n");
        sender.close();
        sender.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int errors = 0;
    SettingsErrors::setReporter([&](qint32 number, const QString &description, const QString &, const QString &) {
        std::fprintf(stderr, "error %d: %s\n", number, qPrintable(description));
        ++errors;
        return 0;
    });

    Db::OpenOptions create;
    create.create = true;
    {
        Db db = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("bench.main"), create);
        modSchema::CreateMainDatabase(db);
        db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Bench")}});
        Db::Transaction t(db);
        Db::Adder adder(db, QStringLiteral("Member"),
                        {QStringLiteral("MailingListID"), QStringLiteral("Email"), QStringLiteral("FirstName"),
                         QStringLiteral("LastName"), QStringLiteral("_Status")});
        for (int i = 0; i < members; ++i)
            adder.add({1, memberAddress(i), QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                       benchStatusOf(i)});
        t.commit();
        db.close();
    }
    int subscriptions = 0;
    int removals = 0;
    int bounces = 0;
    {
        Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.reply"), create);
        modSchema::CreateReplyDatabase(db);
        Db::Transaction t(db);
        Db::Adder adder(db, QStringLiteral("Activity"),
                        {QStringLiteral("MailingListID"), QStringLiteral("Received"), QStringLiteral("From"),
                         QStringLiteral("MessageID"), QStringLiteral("SenderName"), QStringLiteral("Greeting"),
                         QStringLiteral("EmailCollection"), QStringLiteral("EmailTypeID"), QStringLiteral("SendResponse"),
                         QStringLiteral("Processed")});
        QRandomGenerator random(26);
        const QDateTime received(QDate(2026, 12, 1), QTime(8, 0));
        for (int i = 0; i < replies; ++i) {
            const int kind = i % 10; // 0-3 subscription, 4-6 removal, 7-9 bounce
            int category = 3;
            QString address;
            if (kind < 4) {
                ++subscriptions;
                address = kind % 2 == 0 ? memberAddress(random.bounded(members))
                                        : QStringLiteral("new%1@example.net").arg(i);
            } else {
                category = kind < 7 ? 2 : 4;
                ++(category == 2 ? removals : bounces);
                address = memberAddress(random.bounded(members));
            }
            adder.add({1, received.addSecs(i), QStringLiteral("Reader %1 <%2>").arg(i).arg(address),
                       QStringLiteral("<%1@mx.example.net>").arg(i), QStringLiteral("Reader Number%1").arg(i),
                       QStringLiteral("Dear Reader"), address, category, category == 4 ? 0 : -1, 0});
        }
        t.commit();
        db.close();
    }

    std::printf("%d replies (%d subscriptions, %d removals, %d bounces) on a list of %d members\n", replies,
                subscriptions, removals, bounces, members);
    QElapsedTimer timer;
    timer.start();
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setMailingListID(1);
        s.ProcessMail();
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    Db db = Db::open(data + modSchema::ReplyDatabaseName, QStringLiteral("bench.check"));
    const int left = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Activity WHERE Processed = 0")).toInt();
    db.close();
    QFile dat(modHandOver::publishDatPath());
    dat.open(QIODevice::ReadOnly);
    const int lines = int(dat.readAll().count("\r\n"));

    std::printf("  ProcessMail        %8.3f s   %8.0f replies/s   %d confirmations in the job, %d left unprocessed, "
                "%d errors\n",
                seconds, replies / seconds, lines, left, errors);
    if (QStandardPaths::findExecutable(QStringLiteral("mbsync")).isEmpty())
        std::printf("  mbsync             not installed (Debian package isync): no fetch rate to set beside it;\n"
                    "                     the fetch half of this benchmark comes with the response monitor\n");
    else
        std::printf("  mbsync             installed, but the fetch half of this benchmark comes with the response "
                    "monitor\n");
    return errors == 0 && left == 0 ? 0 : 1;
}
