// The member import at 100,000 lines: a CSV file of addresses, names, a number and a date read
// through the import dialog (its preview, mapping and hand-over) and imported by the record step
// into an empty list, then the same file again as updates of those members. Beside it, the
// sqlite3 command-line tool's .import of the same file into Member with its indexes.
//
//   bench_import [lines=100000] [folder]

#include "BenchTool.h"
#include "main/members/frmImport.h"
#include "main/members/modMemberImport.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/modSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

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
    for (int i = dialog.IgnoreFirstRow; i < records.size(); ++i)
        if (!records.at(i).isEmpty() && run.ImportRecord(records.at(i)) == modMemberImport::Run::Imported)
            ++s.imported;
    run.Finish();
    s.batches = run.Batches();
    s.records = t.nsecsElapsed() / 1e9;
    s.processor = processorSeconds() - cpu;
    s.paused = pauses * DbBatch::pauseSeconds();
    DbBatch::setBetweenBatches({});
    MessageBox::setAnswerer({});
    return s;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_import-XXXXXX") : QString());
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString folder = temp.path() + QLatin1Char('/');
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
        const QString file = folder + QStringLiteral("members.csv");
        writeFile(file, csv);

        Db::OpenOptions options;
        options.create = true;
        const Db db = Db::open(folder + QStringLiteral("bvn.mdb"), QStringLiteral("bench"), options);
        modSchema::CreateMainDatabase(db);
        modBrevant::m_oMainDatabase = db;
        const qint32 list = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Bench")}}));

        const Stages fresh = importOnce(db, file, list, true);
        db.exec(QStringLiteral("UPDATE Member SET _DateEntered = '2020-01-01 00:00:00'"));
        const Stages again = importOnce(db, file, list, false);

        std::optional<double> toolTime;
        if (!tool.isEmpty()) {
            const QString cli = folder + QStringLiteral("cli.mdb");
            QByteArray schema = "PRAGMA journal_mode=WAL;\n";
            for (const QString &sql : modSchema::MainSchemaSql())
                schema += sql.toUtf8() + ";\n";
            schema += "ALTER TABLE Member ADD COLUMN Visits INTEGER DEFAULT 0;\nALTER TABLE Member ADD COLUMN Joined DATETIME;\n";
            writeFile(folder + QStringLiteral("schema.sql"), schema);
            runTool(tool, {QStringLiteral("-batch"), cli}, folder + QStringLiteral("schema.sql"));
            writeFile(folder + QStringLiteral("import.sql"),
                      QStringLiteral(".import --csv --skip 1 %1 Staging\n"
                                     
                                     "INSERT INTO Member (MailingListID, Email, FirstName, LastName, Greeting, Visits, Joined, _DateEntered, _SourceID) "
                                     "SELECT 1, c1, c2, c3, c2, c4, c5, date('now'), 2 FROM Staging;\n")
                          .arg(file)
                          .toUtf8());
            // The staging table takes the file's columns by position.
            runTool(tool, {QStringLiteral("-batch"), cli,
                           QStringLiteral("CREATE TABLE Staging (c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT);")});
            toolTime = runTool(tool, {QStringLiteral("-batch"), cli}, folder + QStringLiteral("import.sql"));
        } else {
            out << "sqlite3 not found: only this program's figures are shown." << Qt::endl;
        }

        const auto ratio = [&](double seconds) {
            return toolTime ? QStringLiteral("%1").arg(seconds / *toolTime, 0, 'f', 2) : QStringLiteral("-");
        };
        const auto seconds = [](double value) { return QStringLiteral("%1 s").arg(value, 0, 'f', 3); };
        const auto row = [&](const QString &what, const Stages &s) {
            const double total = s.dialog + s.records;
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(what, -28)
                       .arg(seconds(s.dialog), 9)
                       .arg(seconds(s.records), 9)
                       .arg(seconds(total), 9)
                       .arg(ratio(total), 6)
                       .arg(seconds(s.paused), 9)
                       .arg(ratio(total - s.paused), 8)
                       .arg(seconds(s.processor), 10)
                << Qt::endl;
        };
        out << QStringLiteral("%1 members, %2 and %3 imported").arg(lines).arg(fresh.imported).arg(again.imported) << Qt::endl;
        // The ratio is the aim's, pauses and all; the one beside the pauses leaves them out. The
        // processor time is the record step's.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg("work", -28)
                   .arg("dialog", 9)
                   .arg("records", 9)
                   .arg("total", 9)
                   .arg("ratio", 6)
                   .arg("pauses", 9)
                   .arg("without", 8)
                   .arg("processor", 10)
            << Qt::endl;
        row(QStringLiteral("import into an empty list"), fresh);
        row(QStringLiteral("the same file as updates"), again);
        // Between two transactions the import leaves the file to the other programs a moment.
        out << QStringLiteral("transactions: %1 and %2, each followed by the pause for the other programs")
                   .arg(fresh.batches)
                   .arg(again.batches)
            << Qt::endl;
        if (toolTime)
            out << QStringLiteral("%1 %2").arg("sqlite3 .import into Member", -28).arg(seconds(*toolTime), 29)
                << Qt::endl;
    } catch (const BvnError &e) {
        out << "failed: " << e.description() << Qt::endl;
        return 1;
    }
    return 0;
}
