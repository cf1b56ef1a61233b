// The member table at a million rows: adding them in one transaction, finding one member by
// list and address typed in another case, counting members by status. Each figure is printed
// beside the same work done by the sqlite3 command-line tool on a file with the same table and
// indexes, with the ratio between them.
//
//   bench_db [members] [folder]

#include "BenchTool.h"
#include "BenchMembers.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QStringList kFields = {"MailingListID", "Email", "FullName", "FirstName", "LastName", "Greeting", "DateOfBirth",
                             "BirthMonth", "BirthDay", "Notes", "_TextOnly", "_Status", "_DateEntered", "_DateRemoved", "_SourceID"};

int listOf(int i) { return 1 + i % 5; }
QString emailOf(int i) { return QStringLiteral("member%1@example%2.org").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97); }

// One member's values in field order; the same text goes into the CSV file.
QStringList valuesOf(int i)
{
    const int month = 1 + i % 12;
    const int day = 1 + i % 28;
    return {QString::number(listOf(i)),
            emailOf(i),
            QStringLiteral("First%1 Last%2").arg(i % 5000).arg(i),
            QStringLiteral("First%1").arg(i % 5000),
            QStringLiteral("Last%1").arg(i),
            QStringLiteral("First%1").arg(i % 5000),
            QStringLiteral("%1-%2-%3 00:00:00").arg(1940 + i % 60).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')),
            QString::number(month),
            QString::number(day),
            QString(),
            QStringLiteral("0"),
            QString::number(benchStatusOf(i)),
            QStringLiteral("2024-01-15 00:00:00"),
            QString(),
            QStringLiteral("2")};
}

struct Timing {
    double ours = 0;
    std::optional<double> tool;
};

// Wall time of one run of the tool, in seconds.
using BenchTool::runTool;
using BenchTool::writeFile;

QString seconds(double s)
{
    return s < 0.01 ? QStringLiteral("%1 ms").arg(s * 1000, 0, 'f', 3) : QStringLiteral("%1 s").arg(s, 0, 'f', 3);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_db-XXXXXX") : QString());
    const QString folder = temp.path() + QLatin1Char('/');
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const int lookups = 10000;

    try {
        out << "Members: " << members << ", look-ups: " << lookups << ", folder: " << folder << Qt::endl;
        if (tool.isEmpty())
            out << "sqlite3 not found: only this program's figures are shown." << Qt::endl;

        // The same rows for both, and the same random look-ups (addresses in capitals).
        QList<int> picks;
        QRandomGenerator random(20250101);
        for (int i = 0; i < lookups; ++i)
            picks << int(random.bounded(members));

        Timing insert, lookup, count;

        // --- this program ---
        Db::OpenOptions create;
        create.create = true;
        Db db = Db::open(folder + QStringLiteral("bvn.mdb"), QStringLiteral("bench"), create);
        modSchema::CreateMainDatabase(db);
        // The rows are made in slices outside the timing, as the tool's file is made before its
        // run: only the adding and the commit are timed.
        QElapsedTimer t, making;
        double made = 0; // seconds spent making the rows, not timed
        {
            t.start();
            Db::Transaction transaction(db);
            Db::Adder adder(db, QStringLiteral("Member"), kFields);
            insert.ours = t.nsecsElapsed() / 1e9;
            constexpr int kSlice = 10000;
            QList<QVariantList> slice;
            for (int from = 0; from < members; from += kSlice) {
                making.start();
                slice.clear();
                for (int i = from; i < std::min(members, from + kSlice); ++i) {
                    const QStringList v = valuesOf(i);
                    QVariantList values;
                    values.reserve(v.size());
                    for (int f = 0; f < v.size(); ++f) {
                        // Numbers as numbers and an empty removal date as Null, as the programs write them.
                        if (f == 0 || f == 7 || f == 8 || f == 10 || f == 11 || f == 14)
                            values << v.at(f).toInt();
                        else if (f == 13)
                            values << QVariant();
                        else
                            values << v.at(f);
                    }
                    slice << values;
                }
                made += making.nsecsElapsed() / 1e9;
                t.restart();
                for (const QVariantList &values : std::as_const(slice))
                    adder.add(values);
                insert.ours += t.nsecsElapsed() / 1e9;
            }
            t.restart();
            transaction.commit();
            insert.ours += t.nsecsElapsed() / 1e9;
        }

        int found = 0;
        t.restart();
        for (int i : picks)
            if (db.seek(QStringLiteral("Member"), QStringLiteral("MailingListIDEmail"), {listOf(i), emailOf(i).toUpper()}))
                ++found;
        lookup.ours = t.nsecsElapsed() / 1e9 / lookups;
        if (found != lookups)
            throw BvnError(1, QStringLiteral("Only %1 of %2 members found").arg(found).arg(lookups));

        double best = 1e9;
        QString counts;
        for (int run = 0; run < 3; ++run) {
            t.restart();
            const auto rows = db.rows(QStringLiteral("SELECT [_Status], count(*) FROM [Member] GROUP BY [_Status]"));
            best = std::min(best, t.nsecsElapsed() / 1e9);
            counts.clear();
            for (const auto &r : rows)
                counts += QStringLiteral(" %1:%2").arg(r.value(0).toInt()).arg(r.value(1).toLongLong());
        }
        count.ours = best;
        db.close();
        out << "Members by status:" << counts << Qt::endl;
        out << "Making the rows took " << seconds(made) << ", outside the insert's time." << Qt::endl;

        // --- the sqlite3 tool on a file with the same table and indexes ---
        if (!tool.isEmpty()) {
            const QString file = folder + QStringLiteral("cli.mdb");
            QByteArray schema = "PRAGMA journal_mode=WAL;\n";
            for (const QString &sql : modSchema::MainSchemaSql())
                schema += sql.toUtf8() + ";\n";
            writeFile(folder + QStringLiteral("schema.sql"), schema);
            runTool(tool, {QStringLiteral("-batch"), file}, folder + QStringLiteral("schema.sql"));

            QByteArray csv;
            csv.reserve(qsizetype(members) * 160);
            for (int i = 0; i < members; ++i)
                csv += QByteArray::number(i + 1) + ',' + valuesOf(i).join(QLatin1Char(',')).toUtf8() + '\n';
            writeFile(folder + QStringLiteral("members.csv"), csv);
            csv.clear();
            // The tool's start (the process and the file opened) is no part of any figure: this
            // program's connection is open before its timings start.
            const double startUp = runTool(tool, {QStringLiteral("-batch"), file, QStringLiteral("SELECT 1;")});
            insert.tool = std::max(0.0, runTool(tool, {QStringLiteral("-batch"), file,
                                                       QStringLiteral(".import --csv %1 Member").arg(folder + QStringLiteral("members.csv"))})
                                            - startUp);
            QByteArray script;
            for (int i : picks)
                script += QStringLiteral("SELECT MemberID FROM Member WHERE MailingListID = %1 AND Email = '%2';\n")
                              .arg(listOf(i))
                              .arg(emailOf(i).toUpper())
                              .toUtf8();
            writeFile(folder + QStringLiteral("lookups.sql"), script);
            lookup.tool = std::max(0.0, runTool(tool, {QStringLiteral("-batch"), file}, folder + QStringLiteral("lookups.sql")) - startUp)
                / lookups;

            double bestTool = 1e9;
            for (int run = 0; run < 3; ++run)
                bestTool = std::min(bestTool, runTool(tool, {QStringLiteral("-batch"), file,
                                                             QStringLiteral("SELECT _Status, count(*) FROM Member GROUP BY _Status;")}) - startUp);
            count.tool = std::max(0.0, bestTool);
        }

        out << Qt::endl << QStringLiteral("%1 %2 %3 %4").arg("work", -34).arg("this program", 14).arg("sqlite3", 14).arg("ratio", 8) << Qt::endl;
        const std::pair<QString, const Timing *> lines[] = {
            {QStringLiteral("insert %1 members (one transaction)").arg(members), &insert},
            {QStringLiteral("look-up by (list, ADDRESS), each"), &lookup},
            {QStringLiteral("count members by _Status"), &count},
        };
        for (const auto &[what, timing] : lines) {
            const QString tools = timing->tool ? seconds(*timing->tool) : QStringLiteral("-");
            const QString ratio = timing->tool && *timing->tool > 0 ? QString::number(timing->ours / *timing->tool, 'f', 2) : QStringLiteral("-");
            out << QStringLiteral("%1 %2 %3 %4").arg(what, -34).arg(seconds(timing->ours), 14).arg(tools, 14).arg(ratio, 8) << Qt::endl;
        }
        out << Qt::endl;
        if (insert.tool)
            out << "Aim: insert within 2x of .import: " << (insert.ours <= 2 * *insert.tool ? "met" : "NOT met") << Qt::endl;
        out << "Aim: look-up under 1 ms: " << (lookup.ours < 0.001 ? "met" : "NOT met") << Qt::endl;
    } catch (const BvnError &e) {
        QTextStream(stderr) << "bench_db: " << e.description() << Qt::endl;
        return 1;
    }
    return 0;
}
