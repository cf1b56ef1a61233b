// The content bank list and the select-content list over a large store of articles, next to
// sqlite3 running the same queries with its output discarded; and the content bank's preview
// tooltip per mouse move.
//
//     build/bin/bench_contentbank [content=50000] [placements=200000] [runs=5]
//
// Makes a data folder in a temporary BREVANT_HOME with that many Content rows (names and dates in
// no particular order, a few hundred characters of text each) placed that many times in the
// issues of 40 newsletters of 100 issues each, starts the main window on it (offscreen) and times,
// best of the runs:
//
// - the content bank's fill (LoadContent), to its list drawn;
// - the select-content dialog choosing a publication as its source: its issue list and the
//   placements in that publication's issues, listed and sorted;
// - the select-content dialog choosing "Content Bank": every article, listed and sorted;
// - the preview tooltip: one mouse move over a row (hit test, seek, text cut), averaged.
//
// Beside the lists, the sqlite3 tool runs the same queries on the same file with its output sent
// to /dev/null; its start-up is taken off. Aim: within 2x of the tool, and under 2 ms a move.

#include "main/issues/frmSelectContent.h"
#include "main/shell/frmBrevant.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int Newsletters = 40;
constexpr int IssuesEach = 100;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

int scrambled(int i, int n)
{
    return int((quint64(i) * 2654435761u) % quint64(n));
}

void fill(const QString &file, int content, int placements)
{
    Db db = Db::open(file, QStringLiteral("bench.contentbank.fill"));
    Db::Transaction t(db);
    for (const char *table : {"Publication", "Issue", "IssueContent", "Content", "MailingList", "Activity"})
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    Db::Adder publication(db, QStringLiteral("Publication"),
                          {QStringLiteral("PublicationID"), QStringLiteral("PublicationName"), QStringLiteral("PublicationTypeID")});
    Db::Adder issue(db, QStringLiteral("Issue"),
                    {QStringLiteral("IssueID"), QStringLiteral("PublicationID"), QStringLiteral("IssueName"),
                     QStringLiteral("IssueDate")});
    const QDate first(2000, 1, 3);
    int issueId = 0;
    for (int p = 1; p <= Newsletters; ++p) {
        publication.add({p, QStringLiteral("Newsletter %1").arg(scrambled(p, 101), 3, 10, QLatin1Char('0')), 0});
        for (int i = 1; i <= IssuesEach; ++i)
            issue.add({++issueId, p, QStringLiteral("Issue %1 of %2").arg(i).arg(p),
                       first.addDays(scrambled(i, IssuesEach) * 7).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")});
    }
    Db::Adder item(db, QStringLiteral("Content"),
                   {QStringLiteral("ContentID"), QStringLiteral("ContentName"), QStringLiteral("DateCreated"), QStringLiteral("Text")});
    const QString text = QStringLiteral("Some words of the article & more.\r\n").repeated(10);
    for (int c = 1; c <= content; ++c)
        item.add({c, QStringLiteral("Article %1").arg(scrambled(c, content * 3 + 1)),
                  first.addDays(scrambled(c, 9000)).toString(Qt::ISODate) + QStringLiteral(" 10:%1:00").arg(c % 60, 2, 10, QLatin1Char('0')),
                  text});
    Db::Adder placed(db, QStringLiteral("IssueContent"), {QStringLiteral("IssueID"), QStringLiteral("ContentID")});
    for (int i = 0; i < placements; ++i)
        placed.add({1 + i % issueId, 1 + scrambled(i, content)});
    t.commit();
}

// Wall time of one run of the tool on a script read from its input, its output discarded.
double runTool(const QString &tool, const QString &file, const QByteArray &script)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(tool, {QStringLiteral("-batch"), QStringLiteral("-readonly"), file});
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return ms(t);
}

double bestOfTool(const QString &tool, const QString &file, const QByteArray &script, double startUp, int runs)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, runTool(tool, file, script) - startUp);
    return best;
}

void drawn(QWidget *w)
{
    QCoreApplication::processEvents();
    w->repaint();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const int content = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int placements = argc > 2 ? std::max(0, atoi(argv[2])) : 200000;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench_contentbank-XXXXXX"));
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // No box may wait for an answer in a benchmark; the dialogs are worked where they stand.
    MessageBox::setAnswerer([](const MessageBox::Request &r) {
        if (r.kind == MessageBox::Request::Message)
            std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.kind == MessageBox::Request::Message ? QVariant(int(MessageBox::OK)) : QVariant();
    });
    frmBrevant::setEndHook([](int) {});

    modSetup::PrepareDataFolder();
    const QString file = Folders::defaultDataFolder() + modSchema::MainDatabaseName;
    QElapsedTimer t;
    t.start();
    fill(file, content, placements);
    std::printf("%d content items, %d placements in %d newsletters x %d issues, made in %.1f s (set-up)\n\n", content,
                placements, Newsletters, IssuesEach, ms(t) / 1000.0);

    auto w = std::make_unique<frmBrevant>();
    if (w->Form_Load() != frmBrevant::StartResult::Running) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    drawn(w.get());
    auto *bank = w->findChild<QTreeWidget *>(QStringLiteral("lvwContent"));

    double contentBank = 1e18;
    for (int r = 0; r < runs; ++r) {
        t.restart();
        w->LoadContent();
        drawn(w.get());
        contentBank = std::min(contentBank, ms(t));
    }
    const int bankListed = bank->topLevelItemCount();

    // The select-content dialog, its remembered sort cleared, so that each listing sorts newest
    // first as on a first opening. The publication chosen is the source list's second entry.
    const QString filterKey = frmSelectContent::FilterKey();
    double bySource = 1e18, byBank = 1e18;
    int sourceListed = 0, bankDialogListed = 0;
    qint32 publicationId = 0;
    for (int r = 0; r < runs; ++r) {
        Registry::deleteKey(Registry::Root::LocalMachine, filterKey);
        frmSelectContent d;
        d.Form_Load();
        d.show();
        drawn(&d);
        Registry::deleteKey(Registry::Root::LocalMachine, filterKey);
        t.restart();
        d.cboPublication->setCurrentIndex(2);
        drawn(&d);
        bySource = std::min(bySource, ms(t));
        sourceListed = d.lvwContent->topLevelItemCount();
        publicationId = d.cboPublication->currentData().toInt();
        Registry::deleteKey(Registry::Root::LocalMachine, filterKey);
        t.restart();
        d.cboPublication->setCurrentIndex(0);
        drawn(&d);
        byBank = std::min(byBank, ms(t));
        bankDialogListed = d.lvwContent->topLevelItemCount();
        d.reject();
    }

    // The preview: one mouse move over each of many rows.
    w->TreeView1_NodeClick(w->node(QStringLiteral("_contentbank")));
    drawn(w.get());
    const int rowHeight = std::max(1, bank->visualItemRect(bank->topLevelItem(0)).height());
    const int visibleRows = std::max(1, bank->viewport()->height() / rowHeight);
    const int moves = 5000;
    t.restart();
    for (int i = 0; i < moves; ++i)
        w->lvwContent_MouseMove(QPoint(10, (i % visibleRows) * rowHeight + rowHeight / 2));
    const double perMove = ms(t) / moves;
    const QString lastTip = bank->toolTip();
    w->close();
    w.reset();
    modBrevant::m_oMainDatabase.close();

    const QByteArray bankQuery = "SELECT ContentID, ContentName, DateCreated FROM Content ORDER BY ContentName;\n";
    const QByteArray sourceQuery =
        QStringLiteral("SELECT IssueID, IssueName FROM Issue WHERE PublicationID = %1 ORDER BY IssueDate DESC;\n"
                       "SELECT Content.ContentID, Content.ContentName, Content.DateCreated, Issue.IssueName, "
                       "Publication.PublicationName FROM Content INNER JOIN IssueContent ON Content.ContentID = "
                       "IssueContent.ContentID INNER JOIN Issue ON IssueContent.IssueID = Issue.IssueID INNER JOIN "
                       "Publication ON Issue.PublicationID = Publication.PublicationID WHERE "
                       "Publication.PublicationTypeID = 0 AND (Issue.PublicationID = %1) ORDER BY Content.DateCreated DESC;\n")
            .arg(publicationId)
            .toUtf8();

    std::printf("%-52s %12s %10s %7s\n", "work", "this program", "sqlite3", "ratio");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::optional<double> bank3, source3;
    if (!tool.isEmpty()) {
        double toolStart = 1e18;
        for (int i = 0; i < 3; ++i)
            toolStart = std::min(toolStart, runTool(tool, file, "SELECT 1;\n"));
        bank3 = bestOfTool(tool, file, bankQuery, toolStart, runs);
        source3 = bestOfTool(tool, file, sourceQuery, toolStart, runs);
    } else {
        std::printf("(sqlite3 not found: only this program's figures are shown)\n");
    }
    const auto line = [](const char *work, double ours, const std::optional<double> &peer) {
        if (peer)
            std::printf("%-52s %9.1f ms %7.1f ms %7.2f\n", work, ours, *peer, ours / *peer);
        else
            std::printf("%-52s %9.1f ms\n", work, ours);
    };
    line("content bank list (LoadContent), drawn", contentBank, bank3);
    line("select content: a publication chosen, listed", bySource, source3);
    line("select content: \"Content Bank\" chosen, listed", byBank, bank3);
    std::printf("%-52s %9.3f ms a move\n", "preview tooltip (hit test, seek, cut)", perMove);
    std::printf("\n%d items in the content bank, %d placements of one publication, %d items for \"Content Bank\"; "
                "last tooltip %lld characters\n",
                bankListed, sourceListed, bankDialogListed, (long long)lastTip.size());
    std::printf("aim: a ratio of 2.00 or less, and under 2 ms a move\n");
    return 0;
}
