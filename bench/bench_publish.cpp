// Recipient selection at a million members: "All Members" of a list, members who already
// received the issue and excluded addresses left out, written into publish.dat, beside the
// sqlite3 tool running the same query into a file.
//
//   bench_publish [members=1000000] [sent=300000] [excluded=10000] [--folder DIR]

#include "main/members/clsPublishRecipients.h"
#include "main/members/clsRecipientWriter.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// The same two numbers go into the rows fill() inserts and into both selections. They need only
// agree with each other: with another issue number on one side, the send records would match
// nothing and nobody would be left out as already sent.
constexpr qint32 kList = 1;
constexpr qint32 kIssue = 7;

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The list, its send records and its excluded addresses, made by SQL inside the database (the
// set-up is not what is timed). Every third member of each ten has the issue already; one
// member in a hundred has an excluded address, in capitals, as users type them.
void fill(const Db &db, int members, int sent, int excluded)
{
    // One transaction covers all three inserts, so their rows are committed together and not
    // statement by statement.
    Db::Transaction t(db);
    // Counts from 0 to %1, both included, which is why the callers pass members - 1: a million
    // members are numbered 0 to 999999.
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const QString address = QStringLiteral("'m' || printf('%07d', i) || '@example' || (i % 97) || '.org'");
    // The first CASE branch that fits decides the status. Of each hundred members 5 get -1, 10 get
    // 1, 2 get 2 and the other 83 get 0.
    db.exec(numbers.arg(members - 1)
            + QStringLiteral("INSERT INTO Member (MailingListID, Email, FirstName, LastName, _Status, _DateEntered) "
                             "SELECT %1, %2, 'First' || (i % 5000), 'Last' || ((i * 2654435761) % %3), "
                             "CASE WHEN i % 20 = 0 THEN -1 WHEN i % 10 = 1 THEN 1 WHEN i % 50 = 2 THEN 2 ELSE 0 END, "
                             "'2024-01-15 00:00:00' FROM n")
                  .arg(kList)
                  .arg(address)
                  .arg(members));
    // Spread over the list: the members i % 10 < 3, up to `sent` of them.
    db.exec(numbers.arg(members - 1)
            + QStringLiteral("INSERT INTO IssueMember (IssueID, Email, [When]) SELECT %1, %2, '2024-02-01 08:00:00' "
                             "FROM n WHERE i % 10 < 3 LIMIT %3")
                  .arg(kIssue)
                  .arg(address)
                  .arg(sent));
    // Numbers ending in 07 have status 0 and no send record, so the exclusion is the one thing
    // that can leave these members out. A million members hold exactly 10,000 of them, the default
    // limit.
    db.exec(numbers.arg(members - 1)
            + QStringLiteral("INSERT INTO Removal (MailingListID, Email) SELECT %1, upper(%2) FROM n WHERE i % 100 = 7 "
                             "LIMIT %3")
                  .arg(kList)
                  .arg(address)
                  .arg(excluded));
    t.commit();
    // The statistics are stored in the database file, so the query planner has them for the
    // program's queries and the tool's alike. They have to be gathered after the rows are in.
    db.exec(QStringLiteral("ANALYZE"));
}

// The tool's runs leave alreadySent at 0, since its query does not count the members it skips.
struct Result {
    double seconds = 0;
    qint32 lines = 0;
    qint32 alreadySent = 0;
    qint64 bytes = 0;
};

// What the main window does for "All Members" of an issue mailing, resend unticked.
Result ourSelection(const Db &db, const QString &path)
{
    // The clock covers opening the file, the selection and the commit; the size is read after it
    // has stopped.
    Result r;
    QElapsedTimer t;
    t.start();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw BvnError(75, QStringLiteral("cannot write ") + path);
    clsRecipientWriter writer(db, &file, kList, 0, kIssue, 0);
    clsPublishRecipients recipients(db, writer, kList);
    recipients.List(kIssue);
    // QSaveFile writes to a temporary file and gives it its final name here, so the size at that
    // path is right only after the commit.
    if (!file.commit())
        throw BvnError(75, QStringLiteral("cannot write ") + path);
    r.seconds = seconds(t);
    r.lines = recipients.Recipients();
    r.alreadySent = recipients.AlreadySent();
    r.bytes = QFileInfo(path).size();
    return r;
}

// The same selection by the tool: one query, its rows written to a file.
Result toolSelection(const QString &tool, const QString &database, const QString &path)
{
    // The status test keeps 0 and 1. With the default numbers that is 930,000 members; the send
    // records bring it down to 700,000, and the excluded addresses to 690,000 if the comparison
    // ignores case. Each row ends in a carriage return, to which the tool adds its own line feed.
    const QString sql = QStringLiteral(
        "SELECT '%1' || char(2) || m.Email || char(13) FROM Member m WHERE m.MailingListID = %2 AND m._Status > -1 "
        "AND m._Status < 2 AND NOT EXISTS (SELECT 1 FROM Removal r WHERE r.MailingListID = m.MailingListID AND "
        "r.Email = m.Email) AND NOT EXISTS (SELECT 1 FROM IssueMember i WHERE i.IssueID = %1 AND i.Email = m.Email)")
                            .arg(kIssue)
                            .arg(kList);
    Result r;
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(tool, {QStringLiteral("-batch"), database, QStringLiteral(".output ") + path, sql});
    // -1 waits without a time limit; the default of 30 seconds could cut off a long run.
    p.waitForFinished(-1);
    r.seconds = seconds(t);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BvnError(1, QStringLiteral("sqlite3 failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
    r.bytes = QFileInfo(path).size();
    // Counting the line feeds gives one per row, and it happens after the clock has stopped.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        r.lines = qint32(f.readAll().count('\n'));
    return r;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    QString parent;
    if (const int i = int(args.indexOf(QStringLiteral("--folder"))); i >= 0 && i + 1 < args.size()) {
        parent = args[i + 1];
        // The option and its value are taken out, so the numbers keep their places wherever
        // --folder stands: "500 --folder /tmp 100" means 500 members and 100 send records.
        args.remove(i, 2);
    }
    const int members = args.value(0, QStringLiteral("1000000")).toInt();
    const int sent = args.value(1, QStringLiteral("300000")).toInt();
    const int excluded = args.value(2, QStringLiteral("10000")).toInt();
    // An empty template lets QTemporaryDir choose a name in the system's temporary folder. The
    // folder is deleted when main ends, after the database object declared inside the try block is
    // gone.
    QTemporaryDir temp(parent.isEmpty() ? QString() : parent + QStringLiteral("/bench_publish-XXXXXX"));
    const QString folder = temp.path() + QLatin1Char('/');
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    try {
        out << "Members: " << members << ", send records: " << sent << ", excluded: " << excluded
            << ", folder: " << folder << Qt::endl;
        Db::OpenOptions create;
        create.create = true;
        Db db = Db::open(folder + QStringLiteral("bvn.mdb"), QStringLiteral("bench"), create);
        modSchema::CreateMainDatabase(db);
        QElapsedTimer t;
        t.start();
        fill(db, members, sent, excluded);
        out << QStringLiteral("set-up: %1 s").arg(seconds(t), 0, 'f', 1) << Qt::endl;

        // Best of three runs each, taken in turn so that both see the same cache.
        Result ours, theirs;
        // Higher than any real run, so the first run of each side replaces it.
        ours.seconds = theirs.seconds = 1e18;
        double startUp = 0;
        if (!tool.isEmpty()) {
            QProcess p;
            QElapsedTimer s;
            s.start();
            p.start(tool, {QStringLiteral("-batch"), QStringLiteral(":memory:"), QStringLiteral("SELECT 1")});
            p.waitForFinished(-1);
            // A trivial query on an empty in-memory database costs little more than starting the
            // process.
            startUp = seconds(s);
        }
        for (int run = 0; run < 3; ++run) {
            const Result o = ourSelection(db, folder + QStringLiteral("publish.dat"));
            // The whole result is kept, so the counts printed belong to the fastest run.
            if (o.seconds < ours.seconds)
                ours = o;
            if (!tool.isEmpty()) {
                Result r = toolSelection(tool, folder + QStringLiteral("bvn.mdb"), folder + QStringLiteral("sqlite3.out"));
                // A run of 0.905 s with a start-up of 0.005 s counts as 0.900 s. The start-up was
                // measured only once, so the difference is kept from falling below zero.
                r.seconds = std::max(0.0, r.seconds - startUp);
                if (r.seconds < theirs.seconds)
                    theirs = r;
            }
        }

        out << Qt::endl;
        out << QStringLiteral("\"All Members\" into publish.dat, best of 3 runs") << Qt::endl;
        out << QStringLiteral("  this program   %1 s   %2 lines   %3 bytes   %4 already sent")
                   .arg(ours.seconds, 7, 'f', 3)
                   .arg(ours.lines, 8)
                   .arg(ours.bytes, 9)
                   .arg(ours.alreadySent)
            << Qt::endl;
        // Without the tool its time is still the starting 1e18, so the program ends before a ratio
        // is formed.
        if (tool.isEmpty()) {
            out << "sqlite3 not found (Debian package sqlite3): no ratio." << Qt::endl;
            return 0;
        }
        out << QStringLiteral("  sqlite3        %1 s   %2 lines   %3 bytes   (start-up %4 s taken off)")
                   .arg(theirs.seconds, 7, 'f', 3)
                   .arg(theirs.lines, 8)
                   .arg(theirs.bytes, 9)
                   .arg(startUp, 0, 'f', 3)
            << Qt::endl;
        // A ratio means something only if both sides selected the same members. A difference is
        // printed but does not change the exit code.
        if (ours.lines != theirs.lines)
            out << "  the two wrote different numbers of lines!" << Qt::endl;
        out << QStringLiteral("  ratio          %1  (aim: 2.00 or less)").arg(ours.seconds / theirs.seconds, 7, 'f', 2)
            << Qt::endl;
    } catch (const BvnError &e) {
        out << "failed: " << e.description() << Qt::endl;
        return 1;
    }
    return 0;
}
