// Groups and member selection at 100,000 members: opening Select Members to its first rows,
// Select All then ">>", and the groups manager putting every chosen member into a group, beside
// the sqlite3 tool running the same SELECT and an INSERT ... SELECT of the memberships.
//
//   bench_groups [members=100000] [--folder DIR]

#include "main/members/clsMemberIdModel.h"
#include "main/members/frmGroups.h"
#include "main/members/frmSelect.h"
#include "main/members/modGroups.h"
#include "platform/BvnError.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <optional>

namespace {

// Fractional milliseconds from the nanosecond counter, so that short steps aren't rounded to whole
// ones.
double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Fills the list with members that all count as sendable: the status is 0 or 1, and nothing is put
// into Removal. main relies on this when it expects the offered, chosen and stored counts to equal
// the number asked for.
void fill(const Db &db, qint32 list, int count)
{
    Db::Transaction t(db);
    Db::Adder adder(db, QStringLiteral("Member"),
                    {QStringLiteral("MailingListID"), QStringLiteral("Email"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
                     QStringLiteral("_Status"), QStringLiteral("_DateEntered")});
    for (int i = 0; i < count; ++i) {
        // Names in no particular order, as a list grown over the years holds them.
        const int scrambled = int((quint64(i) * 2654435761u) % quint64(count));
        adder.add({list, QStringLiteral("m%1@example%2.org").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97),
                   QStringLiteral("First%1").arg(scrambled % 5000), QStringLiteral("Last%1").arg(scrambled), i % 10 == 1 ? 1 : 0,
                   QStringLiteral("2024-01-15 00:00:00")});
    }
    t.commit();
}

// Wall time of one run of the tool, in milliseconds.
double runTool(const QString &tool, const QString &file, const QString &sql)
{
    QProcess p;
    // The tool still formats each row it selects, but no time goes into passing the rows through a
    // pipe. Standard error stays readable for the message below.
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    // Started before the process is, so the figure includes launching the tool and opening the
    // file; bestOfTool subtracts that part.
    t.start();
    p.start(tool, {QStringLiteral("-batch"), file, sql});
    p.waitForFinished(-1);
    const double took = ms(t);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw BvnError(1, QStringLiteral("sqlite3 failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
    return took;
}

// The best of three runs, the tool's start-up taken off.
double bestOfTool(const QString &tool, const QString &file, const QString &sql, double startUp, const QString &undo = QString())
{
    // Larger than any real run, so the first run always replaces it.
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        // The undo runs outside the timed call. It puts the file back after each run, the last
        // included, so that all three runs insert the same rows into an empty group.
        best = std::min(best, runTool(tool, file, sql) - startUp);
        if (!undo.isEmpty())
            runTool(tool, file, undo);
    }
    return best;
}

void drawn(QWidget *w)
{
    // Handles the pending events first, then paints at once: repaint() doesn't wait for the event
    // loop as update() would, so a timer read after this call includes the painting.
    QCoreApplication::processEvents();
    w->repaint();
}

// Answers the next modal dialog as soon as it is up.
void onNextModal(std::function<void(QWidget *)> act)
{
    // Has to be called before the code that opens the dialog, since that code blocks until the
    // dialog closes. The timer fires in the dialog's own event loop, or earlier, in which case it
    // arms itself again until a modal widget is up. act is captured by copy because this function
    // has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            onNextModal(act);
            return;
        }
        act(dialog);
    });
}

void press(QWidget *dialog, const char *name)
{
    // click() runs the connected slots before it returns, so successive presses happen in order
    // and can be timed. The name must be the object name of a button in the dialog.
    dialog->findChild<QAbstractButton *>(QLatin1String(name))->click();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int members = 100000;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--folder") && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else
            members = a.toInt();
    }
    QTemporaryDir temp((folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("/bench_groups-XXXXXX"));
    // Window places go to a registry of the run's own.
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    // Created only after the environment is set, because Qt picks its platform plugin here.
    QApplication app(argc, argv);

    const QString file = temp.path() + QStringLiteral("/bvn.mdb");
    Db::OpenOptions options;
    options.create = true;
    const Db db = Db::open(file, QStringLiteral("bench"), options);
    modSchema::CreateMainDatabase(db);
    // Set before the first dialog is created: both dialogs are handed a list ID but no database.
    modBrevant::m_oMainDatabase = db;
    const qint32 list = qint32(db.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), QStringLiteral("Bench")}}));
    QElapsedTimer t;
    t.start();
    fill(db, list, members);
    std::printf("%d sendable members added in %.1f s (set-up)\n\n", members, ms(t) / 1000.0);

    // Select Members: from creating the dialog to its first rows drawn.
    t.restart();
    auto select = std::make_unique<frmSelect>();
    select->MailingListID = list;
    select->Form_Load();
    select->show();
    drawn(select.get());
    const double open = ms(t);
    // Counted after the time is taken, so that it adds nothing to the figure.
    const int offered = select->findChild<QTreeView *>(QStringLiteral("lvwSending"))->model()->rowCount();

    // Select All, then ">>", the recipients drawn.
    t.restart();
    press(select.get(), "cmdSelectAll");
    press(select.get(), "cmdAdd");
    drawn(select.get());
    const double move = ms(t);
    // Read before the reset below destroys the dialog.
    const int chosen = select->Members.Count();
    select.reset();

    // The groups manager: Add Members, Select All, ">>", OK; then the memberships stored and the
    // new rows drawn, timed from OK.
    const qint32 group = modGroups::AddGroup(db, list, QStringLiteral("Everyone"), false);
    frmGroups manager;
    manager.MailingListID = list;
    manager.Form_Load();
    manager.show();
    drawn(&manager);
    QElapsedTimer fromOK;
    // Armed ahead of cmdAddToGroup_Click, which returns only once the dialog has closed; the
    // captured references therefore outlive their use. fromOK starts after the selection, so
    // "store" covers OK to the redrawn manager, while "whole" also includes opening the dialog and
    // choosing.
    onNextModal([&](QWidget *dialog) {
        press(dialog, "cmdSelectAll");
        press(dialog, "cmdAdd");
        fromOK.start();
        press(dialog, "cmdOK");
    });
    t.restart();
    manager.cmdAddToGroup_Click();
    drawn(&manager);
    const double whole = ms(t);
    const double store = ms(fromOK);
    const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember WHERE GroupID = ?"), {group}).toInt();

    // The groups manager opened again on the full group, and the group ordered by address.
    manager.close();
    t.restart();
    frmGroups reopened;
    reopened.MailingListID = list;
    reopened.Form_Load();
    reopened.show();
    drawn(&reopened);
    const double reopen = ms(t);
    t.restart();
    reopened.lvwMembers_ColumnClick(clsMemberIdModel::Email);
    drawn(&reopened);
    const double sortByEmail = ms(t);
    reopened.close();

    // The store alone, once more into a second group.
    QList<qint32> ids = modGroups::SendableMemberIds(db, list, {});
    const qint32 second = modGroups::AddGroup(db, list, QStringLiteral("Again"), false);
    // Restarted after the IDs are fetched, so only the storing is measured.
    t.restart();
    modGroups::AddMembers(db, second, ids);
    const double addMembers = ms(t);
    // Empties the second group again, as the tool's INSERT below fills that same group.
    modGroups::RemoveMembers(db, second, ids);

    std::printf("%-52s %12s %10s %7s\n", "work", "this program", "sqlite3", "ratio");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::optional<double> select3, insert3;
    if (!tool.isEmpty()) {
        // A trivial statement with nothing subtracted yields the start-up cost itself, which the
        // two calls below take off.
        const double startUp = bestOfTool(tool, file, QStringLiteral("SELECT 1;"), 0);
        select3 = bestOfTool(tool, file,
                             QStringLiteral("SELECT MemberID, FirstName, LastName, Email FROM Member WHERE MailingListID = %1 "
                                            "AND _Status > -1 AND _Status < 2 AND NOT EXISTS (SELECT 1 FROM Removal "
                                            "WHERE Removal.MailingListID = Member.MailingListID AND Removal.Email = Member.Email) "
                                            "ORDER BY LastName, MemberID;")
                                 .arg(list),
                             startUp);
        insert3 = bestOfTool(tool, file,
                             QStringLiteral("BEGIN; INSERT INTO GroupMember (GroupID, MemberID) SELECT %1, MemberID FROM Member "
                                            "WHERE MailingListID = %2 AND _Status > -1 AND _Status < 2 AND NOT EXISTS (SELECT 1 "
                                            "FROM Removal WHERE Removal.MailingListID = Member.MailingListID AND Removal.Email = "
                                            "Member.Email); COMMIT;")
                                 .arg(second)
                                 .arg(list),
                             startUp, QStringLiteral("DELETE FROM GroupMember WHERE GroupID = %1;").arg(second));
    } else {
        std::printf("(sqlite3 not found: only this program's figures are shown)\n");
    }
    // The ratio is this program's time over the tool's: 300 ms against 100 ms prints 3.00, just at
    // the aim. Without a peer figure, only the program's own time is shown.
    const auto line = [](const char *work, double ours, const std::optional<double> &peer) {
        if (peer)
            std::printf("%-52s %9.1f ms %7.1f ms %7.2f\n", work, ours, *peer, ours / *peer);
        else
            std::printf("%-52s %9.1f ms\n", work, ours);
    };
    line("Select Members opened, first rows drawn", open, select3);
    line("Select All, then \">>\", recipients drawn", move, select3);
    line("groups manager: from OK to all in the group, drawn", store, insert3);
    line("  the memberships stored alone (one transaction)", addMembers, insert3);
    line("  the whole Add Members command", whole, std::nullopt);
    line("groups manager opened on the full group, drawn", reopen, std::nullopt);
    line("the full group ordered by address, drawn", sortByEmail, std::nullopt);
    std::printf("\noffered %d, chosen %d, stored in the group %d\n", offered, chosen, stored);
    std::printf("aim: within 3x of the tool\n");
    // The exit code tells whether the counts are right, not whether the aim was met: a ratio above
    // 3 still returns 0.
    return offered == members && chosen == members && stored == members ? 0 : 1;
}
