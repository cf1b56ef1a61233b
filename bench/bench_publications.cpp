// The main window's start-up lists over a large newsletter history, next to sqlite3 running the
// same queries.
//
//     build/bin/bench_publications [publications=200] [issues=500] [content=20000] [runs=5]
//
// Makes a data folder in a temporary BREVANT_HOME with that many newsletter publications of that
// many issues each, that many content-bank items, 20 templates, 10 calendars and 50 greeting
// cards, and starts the main window on it (offscreen). Then times, best of the runs:
//
// - the start-up's list loaders (publications with their issues, cards, calendars, content bank,
//   templates), each emptying its list and its tree branch first, to a filled tree and filled
//   lists, drawn;
// - the content bank's loader alone, as opening the content bank runs it.
//
// Beside each, the sqlite3 tool runs the same queries on the same file and writes the rows to a
// pipe; its start-up is taken off. Prints both and their ratio (aim: within 4x).

#include "main/ground/NavigationTree.h"
#include "main/shell/frmBrevant.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"

#include <QApplication>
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

constexpr int Templates = 20;
constexpr int Calendars = 10;
constexpr int Cards = 50;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Names in no particular order, as a history grown over the years holds them.
int scrambled(int i, int n)
{
    return int((quint64(i) * 2654435761u) % quint64(n));
}

void fill(const QString &file, int publications, int issuesEach, int content)
{
    Db db = Db::open(file, QStringLiteral("bench.publications.fill"));
    Db::Transaction t(db);
    // No mailing list: the start-up then asks for no proof address.
    for (const char *table : {"Publication", "Issue", "IssueContent", "Content", "Template", "MailingList"})
        db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    Db::Adder templ(db, QStringLiteral("Template"), {QStringLiteral("TemplateID"), QStringLiteral("TemplateName")});
    for (int i = 1; i <= Templates; ++i)
        templ.add({i, QStringLiteral("Template %1").arg(scrambled(i, 97), 2, 10, QLatin1Char('0'))});
    Db::Adder publication(db, QStringLiteral("Publication"),
                          {QStringLiteral("PublicationID"), QStringLiteral("PublicationName"), QStringLiteral("PublicationTypeID")});
    Db::Adder issue(db, QStringLiteral("Issue"),
                    {QStringLiteral("IssueID"), QStringLiteral("PublicationID"), QStringLiteral("IssueName"),
                     QStringLiteral("IssueDate"), QStringLiteral("SubjectLine"), QStringLiteral("TemplateID")});
    const QDate first(2000, 1, 3);
    int issueId = 0;
    int publicationId = 0;
    for (int p = 1; p <= publications; ++p) {
        publication.add({++publicationId, QStringLiteral("Newsletter %1").arg(scrambled(p, 1009), 4, 10, QLatin1Char('0')), 0});
        for (int i = 1; i <= issuesEach; ++i)
            issue.add({++issueId, publicationId, QStringLiteral("Issue %1 of %2").arg(i).arg(p),
                       first.addDays(scrambled(i, issuesEach) * 7).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
                       QStringLiteral("News of week %1").arg(i), 1 + i % Templates});
    }
    for (int c = 1; c <= Calendars; ++c)
        publication.add({++publicationId, QStringLiteral("Calendar %1").arg(scrambled(c, 31)), 1});
    for (int c = 1; c <= Cards; ++c) {
        publication.add({++publicationId, QStringLiteral("Card %1").arg(scrambled(c, 53)), 2});
        issue.add({++issueId, publicationId, QStringLiteral("Greetings %1").arg(c), QVariant(), QStringLiteral("Hello"), 1});
    }
    Db::Adder item(db, QStringLiteral("Content"),
                   {QStringLiteral("ContentID"), QStringLiteral("ContentName"), QStringLiteral("DateCreated"),
                    QStringLiteral("Text"), QStringLiteral("HTML")});
    const QString text = QStringLiteral("Some words of the article & more.\r\n").repeated(20);
    const QString html = QStringLiteral("<p>Some words of the article &amp; more.</p>\r\n").repeated(20);
    for (int c = 1; c <= content; ++c)
        item.add({c, QStringLiteral("Article %1").arg(scrambled(c, content * 3 + 1)),
                  first.addDays(scrambled(c, 9000)).toString(Qt::ISODate) + QStringLiteral(" 10:00:00"), text, html});
    t.commit();
}

// Wall time of one run of the tool on a script read from its input, its rows read from a pipe.
double runTool(const QString &tool, const QString &file, const QByteArray &script, qint64 *bytes = nullptr)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(tool, {QStringLiteral("-batch"), QStringLiteral("-readonly"), file});
    p.write(script);
    p.closeWriteChannel();
    qint64 got = 0;
    while (p.waitForReadyRead(-1))
        got += p.readAllStandardOutput().size();
    p.waitForFinished(-1);
    got += p.readAllStandardOutput().size();
    if (bytes)
        *bytes = got;
    return ms(t);
}

double bestOfTool(const QString &tool, const QString &file, const QByteArray &script, double startUp, int runs,
                  qint64 *bytes)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, runTool(tool, file, script, bytes) - startUp);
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
    const int publications = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int issuesEach = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    const int content = argc > 3 ? std::max(1, atoi(argv[3])) : 20000;
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench_publications-XXXXXX"));
    qputenv("BREVANT_HOME", temp.path().toLocal8Bit());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // No box may wait for an answer in a benchmark.
    MessageBox::setAnswerer([](const MessageBox::Request &r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.kind == MessageBox::Request::Message ? QVariant(int(MessageBox::OK)) : QVariant();
    });
    frmBrevant::setEndHook([](int) {});

    modSetup::PrepareDataFolder();
    const QString file = Folders::defaultDataFolder() + modSchema::MainDatabaseName;
    QElapsedTimer t;
    t.start();
    fill(file, publications, issuesEach, content);
    const int issues = publications * issuesEach;
    std::printf("%d publications x %d issues (%d issues), %d content items, %d templates, %d calendars, %d cards "
                "made in %.1f s (set-up)\n\n",
                publications, issuesEach, issues, content, Templates, Calendars, Cards, ms(t) / 1000.0);

    // The whole start-up, once, for information.
    t.restart();
    auto w = std::make_unique<frmBrevant>();
    if (w->Form_Load() != frmBrevant::StartResult::Running) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    drawn(w.get());
    const double startUp = ms(t);

    auto *tree = w->TreeView1();
    auto count = [&](const char *list) { return w->findChild<QTreeWidget *>(QLatin1String(list))->topLevelItemCount(); };
    auto treeNodes = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++n;
        return n;
    };

    // The start-up's loaders again, as many times as asked: each empties its list and branch first.
    double loaders = 1e18;
    for (int r = 0; r < runs; ++r) {
        t.restart();
        w->LoadPublications();
        w->LoadCards();
        w->LoadCalendars();
        w->LoadContent();
        w->LoadTemplates();
        drawn(w.get());
        loaders = std::min(loaders, ms(t));
    }
    const int nodes = treeNodes();
    const int listed = count("lvwPublications") + count("lvwGreetingCards") + count("lvwCalendars") +
                       count("lvwContent") + count("lvwTemplates");

    double contentBank = 1e18;
    for (int r = 0; r < runs; ++r) {
        t.restart();
        w->LoadContent();
        drawn(w.get());
        contentBank = std::min(contentBank, ms(t));
    }
    const int contentListed = count("lvwContent");
    w->close();
    w.reset();
    modBrevant::m_oMainDatabase.close();

    // The same queries through the tool.
    QByteArray all = "SELECT * FROM Publication WHERE PublicationTypeID = 0 ORDER BY PublicationName;\n"
                     "SELECT PublicationID, PublicationName FROM Publication WHERE PublicationTypeID = 0 ORDER BY PublicationName;\n";
    for (int p = 1; p <= publications; ++p)
        all += QStringLiteral("SELECT IssueID, IssueName FROM Issue WHERE PublicationID = %1 ORDER BY IssueDate DESC, IssueID DESC;\n")
                   .arg(p)
                   .toUtf8();
    const QByteArray contentQuery = "SELECT ContentID, ContentName, DateCreated FROM Content ORDER BY ContentName;\n";
    all += "SELECT * FROM Publication WHERE PublicationTypeID = 2 ORDER BY PublicationName;\n"
           "SELECT * FROM Issue;\n"
           "SELECT * FROM Publication WHERE PublicationTypeID = 1 ORDER BY PublicationName;\n" +
           contentQuery + "SELECT * FROM Template ORDER BY TemplateName;\n";

    std::printf("%-48s %12s %10s %7s\n", "work", "this program", "sqlite3", "ratio");
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::optional<double> all3, content3;
    qint64 allBytes = 0, contentBytes = 0;
    if (!tool.isEmpty()) {
        double toolStart = 1e18;
        for (int i = 0; i < 3; ++i)
            toolStart = std::min(toolStart, runTool(tool, file, "SELECT 1;\n"));
        all3 = bestOfTool(tool, file, all, toolStart, runs, &allBytes);
        content3 = bestOfTool(tool, file, contentQuery, toolStart, runs, &contentBytes);
    } else {
        std::printf("(sqlite3 not found: only this program's figures are shown)\n");
    }
    const auto line = [](const char *work, double ours, const std::optional<double> &peer) {
        if (peer)
            std::printf("%-48s %9.1f ms %7.1f ms %7.2f\n", work, ours, *peer, ours / *peer);
        else
            std::printf("%-48s %9.1f ms\n", work, ours);
    };
    line("start-up list loaders, tree and lists filled", loaders, all3);
    line("content bank (LoadContent), list filled", contentBank, content3);
    line("  the whole start-up of the main window", startUp, std::nullopt);
    std::printf("\n%d tree nodes, %d list entries (%d content items); sqlite3 wrote %lld and %lld bytes of rows\n", nodes,
                listed, contentListed, (long long)allBytes, (long long)contentBytes);
    std::printf("aim: a ratio of 4.00 or less\n");
    return 0;
}
