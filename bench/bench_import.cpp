// The member import at 100,000 lines: a CSV file of addresses, names, a number and a date read
// through the import dialog (its preview, mapping and hand-over) and imported by the record step
// into an empty list, then the same file again as updates of those members. Beside it, the
// sqlite3 command-line tool does the same on a file of its own: .import of the file into Member
// with its indexes, then the same file's values written over the same members. Each run on files
// of its own; who goes first alternates from run to run.
//
//   bench_import [lines=100000] [runs=3] [folder]

#include "BenchTool.h"
#include "main/members/frmImport.h"
#include "main/members/modMemberImport.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/modSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>

#include <sys/resource.h>

namespace {

using BenchTool::runTool;
using BenchTool::writeFile;

struct Stages {
    double dialog = 0; // reading, preview, mapping and hand-over
    double records = 0;
    double paused = 0;    // of the records' time, the pauses left to the other programs
    double processor = 0; // the records' processor time, user and system
    double end = 0;       // the end's look-up of every record in the list
    int leftOut = 0;
    int imported = 0;
    int batches = 0;
};

double processorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One import as the command runs it, without the main window: the dialog loaded and confirmed
// with the number and date columns mapped to new fields (first run only), then every record.
Stages importOnce(const Db &db, const QString &file, qint32 list, bool newFields)
{
    Stages s;
    QElapsedTimer t;
    t.start();
    int asked = 0;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.formName == QLatin1String("frmNewField"))
            return QVariantMap{{QStringLiteral("FieldName"), asked++ == 0 ? QStringLiteral("Visits") : QStringLiteral("Joined")},
                               {QStringLiteral("FieldType"), asked == 1 ? 1 : 3}};
        return int(MessageBox::Yes);
    });
    frmImport dialog;
    dialog.FileName = file;
    dialog.MailingListID = list;
    dialog.Form_Load();
    auto *field = dialog.findChild<QComboBox *>(QStringLiteral("cboField"));
    for (int column : {3, 4}) {
        dialog.ListView1_ColumnClick(column);
        field->setCurrentIndex(newFields ? field->findText(QStringLiteral("New Field"))
                                         : field->findText(column == 3 ? QStringLiteral("Visits") : QStringLiteral("Joined")));
    }
    dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    s.dialog = t.nsecsElapsed() / 1e9;

    // Each pause between two transactions is the import's fixed gift of time to the other
    // programs; whatever the import does beyond that in a pause counts as work.
    int pauses = 0;
    DbBatch::setBetweenBatches([&] { ++pauses; });
    t.restart();
    const double cpu = processorSeconds();
    QStringList mapping = dialog.Fields.split(modMemberImport::ValueSeparator);
    modMemberImport::AddNewColumns(db, mapping);
    const QStringList records = modMemberImport::ReadHandOver().split(modMemberImport::RecordSeparator);
    modMemberImport::Run run(db, list, 0, mapping, QDate::currentDate());
    run.AskUpdate = [] { return true; };
    run.Track(file, int(records.size()) - dialog.IgnoreFirstRow);
    for (int i = dialog.IgnoreFirstRow; i < records.size(); ++i)
        if (!records.at(i).isEmpty() && run.ImportRecord(records.at(i)) == modMemberImport::Run::Imported)
            ++s.imported;
    run.Finish();
    s.batches = run.Batches();
    s.records = t.nsecsElapsed() / 1e9;
    s.processor = processorSeconds() - cpu;
    s.paused = pauses * DbBatch::pauseSeconds();
    DbBatch::setBetweenBatches({});
    // What the command's end tells is what the list holds: every record looked for in it.
    t.restart();
    s.leftOut = int(modMemberImport::LeftOutOf(db, list, 0, modMemberImport::EmailPositionOf(mapping), records, dialog.IgnoreFirstRow,
                                               VB::IsoDay(QDate::currentDate()), {})
                        .records()
                        .size());
    s.end = t.nsecsElapsed() / 1e9;
    MessageBox::setAnswerer({});
    return s;
}

// The sqlite3 tool's side: a file with the same schema and the two new columns; the file's
// members inserted through a staging table, then, from the same state the program's updates
// start in (entry dates of 2020), the values the program's update writes written over the same
// rows. Each timed script starts with the terms the record step sets for its run: the same page
// cache, the log in WAL mode and commits that do not wait for the disk (synchronous=NORMAL);
// the tool copies the log into the file and sends it to the disk when it closes, as the run's
// last copy does.
struct ToolTimes {
    double insert = 0;
    double update = 0;
};

ToolTimes toolRun(const QString &tool, const QString &folder, const QString &file)
{
    const QString cli = folder + QStringLiteral("cli.mdb");
    QByteArray schema = "PRAGMA journal_mode=WAL;\n";
    for (const QString &sql : modSchema::MainSchemaSql())
        schema += sql.toUtf8() + ";\n";
    schema += "ALTER TABLE Member ADD COLUMN Visits INTEGER DEFAULT 0;\nALTER TABLE Member ADD COLUMN Joined DATETIME;\n"
              "CREATE TABLE Staging (c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT);\n"; // the file's columns by position
    writeFile(folder + QStringLiteral("schema.sql"), schema);
    runTool(tool, {QStringLiteral("-batch"), cli}, folder + QStringLiteral("schema.sql"));
    const QByteArray terms = "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nPRAGMA cache_size = -65536;\n";
    const QByteArray load = QStringLiteral(".import --csv --skip 1 %1 Staging\n").arg(file).toUtf8();
    // The entry date as the program writes it: the day of the run at midnight.
    const QString today = VB::IsoDay(QDate::currentDate());
    writeFile(folder + QStringLiteral("insert.sql"),
              terms + load
                  + QStringLiteral("INSERT INTO Member (MailingListID, Email, FirstName, LastName, Greeting, Visits, Joined, "
                                   "_DateEntered, _SourceID) SELECT 1, c1, c2, c3, c2, c4, c5, '%1', 2 FROM Staging;\n")
                        .arg(today)
                        .toUtf8());
    ToolTimes t;
    t.insert = runTool(tool, {QStringLiteral("-batch"), cli}, folder + QStringLiteral("insert.sql"));
    runTool(tool, {QStringLiteral("-batch"), cli,
                   QStringLiteral("UPDATE Member SET _DateEntered = '2020-01-01 00:00:00'; DELETE FROM Staging;")});
    // The member of each address of the file gets what the program's update writes to it: the
    // entry date and the source. The file's other values are the ones it holds, which the
    // program compares and leaves alone. The member is found by an index seek for each line
    // of the file, as the program finds it: without the unary plus the planner, knowing nothing
    // of the file, walks the whole list for every line instead.
    writeFile(folder + QStringLiteral("update.sql"),
              terms + load
                  + QStringLiteral("UPDATE Member SET _DateEntered = '%1', _SourceID = 2 FROM Staging AS s "
                                   "WHERE +Member.MailingListID = 1 AND Member.Email = s.c1;\n")
                        .arg(today)
                        .toUtf8());
    t.update = runTool(tool, {QStringLiteral("-batch"), cli}, folder + QStringLiteral("update.sql"));
    return t;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? Spread{} : Spread{values.first(), values.at(values.size() / 2), values.last()};
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QTemporaryDir temp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_import-XXXXXX") : QString());
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    try {
        QByteArray csv = "Email,First Name,Last Name,Visits,Joined\r\n";
        csv.reserve(qsizetype(lines) * 70);
        for (int i = 0; i < lines; ++i)
            csv += QStringLiteral("member%1@example%2.org,First%3,Last%4,%5,%6/%7/20%8\r\n")
                       .arg(i, 7, 10, QLatin1Char('0'))
                       .arg(i % 97)
                       .arg(i % 5000)
                       .arg((quint64(i) * 2654435761u) % 100000)
                       .arg(i % 1000)
                       .arg(i % 12 + 1)
                       .arg(i % 28 + 1)
                       .arg(i % 25 + 10)
                       .toUtf8();
        const QString file = temp.path() + QStringLiteral("/members.csv");
        writeFile(file, csv);
        if (tool.isEmpty())
            out << "sqlite3 not found: only this program's figures are shown." << Qt::endl;
        out << QStringLiteral("%1 members, %2 runs; load average %3 at the start").arg(lines).arg(runs).arg(loadAverage())
            << Qt::endl;

        const auto seconds = [](double value) { return QStringLiteral("%1 s").arg(value, 0, 'f', 3); };
        const auto header = [&] {
            // The ratio is the aim's, pauses and all; the one beside the pauses leaves them out.
            // The processor time is the record step's.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg("work", -28)
                       .arg("dialog", 9)
                       .arg("records", 9)
                       .arg("total", 9)
                       .arg("sqlite3", 9)
                       .arg("ratio", 6)
                       .arg("pauses", 9)
                       .arg("without", 8)
                       .arg("processor", 10)
                << Qt::endl;
        };
        QList<double> ratios[2], without[2], records[2], ends[2];
        const auto row = [&](int kind, const QString &what, const Stages &s, std::optional<double> toolTime) {
            const double total = s.dialog + s.records;
            const auto ratio = [&](double value) {
                return toolTime ? QStringLiteral("%1").arg(value / *toolTime, 0, 'f', 2) : QStringLiteral("-");
            };
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(what, -28)
                       .arg(seconds(s.dialog), 9)
                       .arg(seconds(s.records), 9)
                       .arg(seconds(total), 9)
                       .arg(toolTime ? seconds(*toolTime) : QStringLiteral("-"), 9)
                       .arg(ratio(total), 6)
                       .arg(seconds(s.paused), 9)
                       .arg(ratio(total - s.paused), 8)
                       .arg(seconds(s.processor), 10)
                << Qt::endl;
            records[kind] << s.records;
            ends[kind] << s.end;
            if (toolTime) {
                ratios[kind] << total / *toolTime;
                without[kind] << (total - s.paused) / *toolTime;
            }
        };

        for (int run = 0; run < runs; ++run) {
            // Each run on files of its own; who goes first alternates.
            const QString folder = temp.path() + QStringLiteral("/run%1/").arg(run + 1);
            QDir().mkpath(folder);
            const bool toolFirst = run % 2 == 1;
            std::optional<ToolTimes> toolTimes;
            if (toolFirst && !tool.isEmpty())
                toolTimes = toolRun(tool, folder, file);

            Db::OpenOptions options;
            options.create = true;
            const QString connection = QStringLiteral("bench%1").arg(run);
            Stages fresh, again;
            {
                const Db db = Db::open(folder + QStringLiteral("bvn.mdb"), connection, options);
                modSchema::CreateMainDatabase(db);
                modBrevant::m_oMainDatabase = db;
                const qint32 list =
                    qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Bench")}}));
                fresh = importOnce(db, file, list, true);
                db.exec(QStringLiteral("UPDATE Member SET _DateEntered = '2020-01-01 00:00:00'"));
                again = importOnce(db, file, list, false);
                modBrevant::m_oMainDatabase = Db();
            }
            Db(connection).close();
            if (!toolFirst && !tool.isEmpty())
                toolTimes = toolRun(tool, folder, file);

            out << QStringLiteral("run %1 (%2 first): %3 and %4 imported, transactions %5 and %6; the end's look-up %7 and %8 "
                                  "(%9 and %10 left out)")
                       .arg(run + 1)
                       .arg(toolFirst ? QStringLiteral("sqlite3") : QStringLiteral("this program"))
                       .arg(fresh.imported)
                       .arg(again.imported)
                       .arg(fresh.batches)
                       .arg(again.batches)
                       .arg(seconds(fresh.end), seconds(again.end))
                       .arg(fresh.leftOut)
                       .arg(again.leftOut)
                << Qt::endl;
            header();
            row(0, QStringLiteral("import into an empty list"), fresh,
                toolTimes ? std::optional<double>(toolTimes->insert) : std::nullopt);
            row(1, QStringLiteral("the same file as updates"), again,
                toolTimes ? std::optional<double>(toolTimes->update) : std::nullopt);
        }
        out << QStringLiteral("load average %1 at the end").arg(loadAverage()) << Qt::endl;
        const auto summary = [&](const QString &what, const QList<double> &values) {
            if (values.isEmpty())
                return;
            const Spread s = spreadOf(values);
            out << QStringLiteral("%1 %2 %3 %4").arg(what, -44).arg(s.min, 8, 'f', 2).arg(s.median, 8, 'f', 2).arg(s.max, 8, 'f', 2)
                << Qt::endl;
        };
        out << QStringLiteral("%1 %2 %3 %4").arg(QString(), -44).arg("min", 8).arg("median", 8).arg("max", 8) << Qt::endl;
        summary(QStringLiteral("ratio new members (aim: 1.25 or less)"), ratios[0]);
        summary(QStringLiteral("ratio updates"), ratios[1]);
        summary(QStringLiteral("ratio new members, without the pauses"), without[0]);
        summary(QStringLiteral("ratio updates, without the pauses"), without[1]);
        summary(QStringLiteral("records, new members (s)"), records[0]);
        summary(QStringLiteral("records, updates (s)"), records[1]);
        summary(QStringLiteral("the end's look-up, new members (s)"), ends[0]);
        summary(QStringLiteral("the end's look-up, updates (s)"), ends[1]);
    } catch (const BvnError &e) {
        out << "failed: " << e.description() << Qt::endl;
        return 1;
    }
    return 0;
}
