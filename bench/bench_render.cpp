// Turning a long page into the text body of a mailing, next to w3m -dump on the same file;
// and the archive page of a publication with many archived issues, next to sqlite3 running
// the same queries.
//
//     build/bin/bench_render [bytes=2000000] [runs=5] [issues=2000]
//
// Makes a page of about that many bytes (paragraphs with links, entities and inline tags,
// lists, short and long table rows, comments and scripts), then times, best of the runs: the
// conversion to plain text, and w3m -dump writing to a pipe. Prints both and their ratio
// (aim: within 1.5x).
//
// Then makes a main database with that many archived issues of five articles each and times,
// best of the runs: the archive page with linked titles and previews of every issue's
// articles, read from the database and written to Preview; and the sqlite3 program running the
// issue query and every issue's article query on the same file, writing to a pipe. Prints both
// and their ratio (aim: within 3x). Neither side's start is timed: this program's connection is
// open (the schema read) before its timing starts, as the main window's is, and the best time
// of the tool reading the schema and nothing more is taken off the tool's.
//
// Last makes a main database with one issue of that many articles (default 300) over three
// content areas, with authors and merge defaults, and times, best of the runs: the issue's
// e-mail and web pages, the rows read from the database and both pages written to Preview; and
// the sqlite3 program running the same queries (each area's articles, the merge defaults, the
// member fields) on the same file, writing to a pipe; best of at least 20 runs. Prints both and
// their ratio (aim: within 3x).
//
//     build/bin/bench_render [bytes] [runs] [issues] [articles=300]

#include "main/render/modRenderArchive.h"
#include "main/render/modRenderHtml.h"
#include "main/render/modStripTags.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString makePage(qint64 bytes)
{
    QString html = QStringLiteral("<html><head><title>Bench issue</title><script>var a = 1 - 2;</script></head><body>\n");
    int n = 0;
    while (html.size() < bytes) {
        ++n;
        html += QStringLiteral("<p>The quick <b>brown</b> fox &amp; the caf&eacute; &#8364;12 &rarr; <a href=\"http://example.org/a/%1.htm\">"
                               "article %1</a> jumps over the lazy dog.\n  Another   line of text.</p>\n").arg(n);
        if (n % 10 == 0)
            html += QStringLiteral("<ul><li>one<li>two<li>three</ul><!-- a comment - with dashes -->\n");
        if (n % 25 == 0)
            html += QStringLiteral("<table><tr><td>A</td><td>B</td></tr><tr><td>long cell<br>broken</td><td>x</td></tr></table>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

void makeArchiveDatabase(const QString &path, int issues)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(path, QStringLiteral("bench.render.archive"), options);
    modSchema::CreateMainDatabase(db);
    Db::Transaction t(db);
    Db::Adder issue(db, QStringLiteral("Issue"), {QStringLiteral("IssueID"), QStringLiteral("PublicationID"),
                                                  QStringLiteral("IssueName"), QStringLiteral("IssueDate"),
                                                  QStringLiteral("PreviousIssuesPage"), QStringLiteral("LocationOnline")});
    Db::Adder content(db, QStringLiteral("Content"), {QStringLiteral("ContentID"), QStringLiteral("Text")});
    Db::Adder placement(db, QStringLiteral("IssueContent"), {QStringLiteral("IssueID"), QStringLiteral("ContentID"),
                                                             QStringLiteral("Title"), QStringLiteral("ContentArea"),
                                                             QStringLiteral("Order")});
    const QDate first(2000, 1, 3);
    const QString text = QStringLiteral("Some words of the article & more.\r\n").repeated(8);
    for (int i = 1; i <= issues; ++i) {
        issue.add({i, 1, QStringLiteral("Issue <%1>").arg(i), first.addDays(i).toString(Qt::ISODate) + QStringLiteral("T00:00:00"),
                   -1, QStringLiteral("2 http://example.org/past")});
        for (int a = 0; a < 5; ++a) {
            const int id = i * 10 + a;
            content.add({id, text});
            placement.add({i, id, QStringLiteral("Article %1 of issue %2").arg(a).arg(i),
                           a == 4 ? QVariant(QStringLiteral("Side")) : QVariant(QStringLiteral("(default)")), a});
        }
    }
    t.commit();
}

QByteArray runSqlite(const QString &sqlite3, const QString &dbPath, const QByteArray &script, qint64 &bytes)
{
    QProcess p;
    p.start(sqlite3, {QStringLiteral("-readonly"), dbPath});
    p.write(script);
    p.closeWriteChannel();
    QByteArray got;
    while (p.waitForReadyRead(-1))
        got += p.readAllStandardOutput();
    p.waitForFinished(-1);
    got += p.readAllStandardOutput();
    bytes = got.size();
    return got;
}

// The best time of the tool started on the file, reading its schema and nothing more: its
// start, which the timings of this program have no counterpart of.
double sqliteStart(const QString &sqlite3, const QString &dbPath, int runs)
{
    double best = 1e300;
    qint64 bytes = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        runSqlite(sqlite3, dbPath, "SELECT count(*) FROM sqlite_schema;\n", bytes);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A connection of this program's, opened and its schema read before a timing starts, as the
// main window's connection is open long before a page is built.
Db openRead(const QString &dbPath, const QString &connection)
{
    Db db = Db::open(dbPath, connection);
    db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    return db;
}

struct ArchiveTimes {
    double page = 0;
    double peer = -1;
    double peerStart = 0; // taken off peer
    qint64 pageBytes = 0;
    qint64 peerBytes = 0;
};

ArchiveTimes timeArchive(const QString &folder, int issues, int runs)
{
    ArchiveTimes out;
    const QString dbPath = folder + QStringLiteral("/bvn.mdb");
    makeArchiveDatabase(dbPath, issues);
    const QString preview = folder + QStringLiteral("/Preview/");
    QDir().mkpath(preview);

    modRenderArchive::Archive in;
    in.previewFolder = preview;
    in.publicationId = 1;
    in.publicationName = QStringLiteral("Bench");
    in.templateHtml = QStringLiteral("<html><body><!-- bvn_archive_issuedate bvn_archive_issuename "
                                     "bvn_archive_contentpreviewlinks --><h1>[bvn_publicationname]</h1>"
                                     "[bvn_contentarea]</body></html>");
    in.dateFormat = QStringLiteral("mmm d, yyyy");
    in.fontName = QStringLiteral("Arial");
    in.hasContentAreas = true;
    in.publicationExtension = QStringLiteral("htm");

    out.page = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        {
            Db db = openRead(dbPath, QStringLiteral("bench.render.archive.run"));
            t.start();
            in.issues = modRenderArchive::LoadIssues(db, 1);
            in.articles = [&db](qint32 issueId) { return modRenderArchive::LoadArticles(db, issueId); };
            const QString path = modRenderArchive::CreateArchive(in);
            out.pageBytes = QFileInfo(path).size();
        }
        out.page = std::min(out.page, t.nsecsElapsed() / 1e9);
    }

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return out;
    QByteArray script = "SELECT IssueID, IssueName, IssueDate, LocationOnline, WebFileName FROM Issue"
                        " WHERE PublicationID = 1 AND PreviousIssuesPage <> 0 ORDER BY IssueDate DESC, IssueID;\n";
    for (int i = 1; i <= issues; ++i)
        script += QStringLiteral("SELECT ic.ContentID, ic.Title, c.Text FROM IssueContent ic JOIN Content c ON c.ContentID = ic.ContentID"
                                 " WHERE ic.IssueID = %1 AND (ic.ContentArea = '(default)' OR ic.ContentArea IS NULL)"
                                 " ORDER BY ic.[Order];\n").arg(i).toUtf8();
    out.peer = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        runSqlite(sqlite3, dbPath, script, out.peerBytes);
        out.peer = std::min(out.peer, t.nsecsElapsed() / 1e9);
    }
    out.peerStart = sqliteStart(sqlite3, dbPath, runs);
    out.peer = std::max(0.0, out.peer - out.peerStart);
    return out;
}

const QStringList kAreas = {QStringLiteral("(default)"), QStringLiteral("Side"), QStringLiteral("Footer")};

void makeIssueDatabase(const QString &path, int articles)
{
    Db::OpenOptions options;
    options.create = true;
    Db db = Db::open(path, QStringLiteral("bench.render.issue"), options);
    modSchema::CreateMainDatabase(db);
    Db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO Issue (IssueID, PublicationID, IssueName, IssueDate, TemplateID, ContentStyle)"
                           " VALUES (1, 1, 'Bench issue', '2026-12-17 00:00:00', 1, 0)"));
    for (int a = 1; a <= 10; ++a)
        db.exec(QStringLiteral("INSERT INTO Author (AuthorID, AuthorName) VALUES (?, ?)"), {a, QStringLiteral("Author %1").arg(a)});
    db.exec(QStringLiteral("INSERT INTO MergeDefault (TemplateID, MergeDefaultField, MergeDefaultValue) VALUES (1, 'FirstName', 'Reader')"));
    Db::Adder content(db, QStringLiteral("Content"), {QStringLiteral("ContentID"), QStringLiteral("HTML"), QStringLiteral("Text"),
                                                      QStringLiteral("AuthorID"), QStringLiteral("DateCreated")});
    Db::Adder placement(db, QStringLiteral("IssueContent"), {QStringLiteral("IssueID"), QStringLiteral("ContentID"),
                                                             QStringLiteral("Title"), QStringLiteral("ContentArea"),
                                                             QStringLiteral("Order"), QStringLiteral("DisplayInHTMLContentAreaList"),
                                                             QStringLiteral("Link"), QStringLiteral("BackToTop"),
                                                             QStringLiteral("ShowTitle")});
    const QString html = QStringLiteral("<p><font face=\"Arial\" style=\"font-family:'Times'\">Dear [bvn_data_FirstName], "
                                        "some words of the article &amp; more, with a <a href=\"http://example.org/\">link</a>."
                                        "</font></p>\n").repeated(6);
    for (int i = 1; i <= articles; ++i) {
        content.add({i, html, QStringLiteral("Some words of the article & more.\r\n").repeated(6), i % 10 + 1,
                     QStringLiteral("2026-12-01 10:00:00")});
        placement.add({1, i, QStringLiteral("Article <%1>").arg(i), kAreas.at(i % kAreas.size()), i, -1, -1, -1, -1});
    }
    t.commit();
}

struct Times {
    double ours = 0;
    double peer = -1;
    double peerStart = 0; // taken off peer
    qint64 ourBytes = 0;
    qint64 peerBytes = 0;
};

Times timeIssue(const QString &folder, int articles, int runs)
{
    Times out;
    const QString dbPath = folder + QStringLiteral("/issue.mdb");
    makeIssueDatabase(dbPath, articles);
    const QString preview = folder + QStringLiteral("/IssuePreview/");
    QDir().mkpath(preview);

    modRenderHtml::Page page;
    page.previewFolder = preview;
    page.handOverFolder = preview;
    page.publicationId = 1;
    page.publicationName = QStringLiteral("Bench");
    page.templateId = 1;
    page.issueDate = QDate(2026, 12, 17);
    page.issueName = QStringLiteral("Bench issue");
    page.now = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    page.dateFormat = QStringLiteral("mmm d, yyyy");
    page.extension = QStringLiteral("htm");
    page.defaultFtpFolder = QStringLiteral("http://example.org/news/");
    page.removeMailto = QStringLiteral("leave@example.org");
    page.subscribeMailto = QStringLiteral("join@example.org");
    page.templateHtml = QStringLiteral("<html><head><title>[bvn_issuename]</title></head><body><h1>[bvn_publicationname]</h1>"
                                       "[bvn_contentarealist][bvn_contentarea]<div>[bvn_contentarealist_Side]"
                                       "[bvn_contentarea_Side]</div><div>[bvn_contentarea_Footer]</div>"
                                       "<a href=\"mailto:[bvn_responseemail]\">[bvn_responseaction]</a></body></html>");
    page.subtemplateHtml = [](const QString &) { return QString(); };

    out.ours = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        {
            Db db = openRead(dbPath, QStringLiteral("bench.render.issue.run"));
            t.start();
            page.mergeFields = modRenderHtml::MergeFields(db);
            page.mergeDefaults = modRenderHtml::MergeDefaults(db, page.templateId);
            page.areas.clear();
            for (const QString &name : kAreas) {
                modRenderAreas::Area area;
                area.name = name;
                area.rows = modRenderAreas::LoadRows(db, 1, name);
                page.areas.append(area);
            }
            const QString email = modRenderHtml::CreateHTML(page);
            out.ourBytes = QFileInfo(email).size() + QFileInfo(preview + QStringLiteral("1_20261217.htm")).size();
        }
        out.ours = std::min(out.ours, t.nsecsElapsed() / 1e9);
    }

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        return out;
    QByteArray script = "PRAGMA table_info(Member);\n"
                        "SELECT MergeDefaultField, MergeDefaultValue FROM MergeDefault WHERE TemplateID = 1;\n";
    for (const QString &name : kAreas)
        script += QStringLiteral(
                      "SELECT ic.ContentID, ic.Title, ic.HTMLSubtemplate, ic.DisplayInHTMLContentAreaList, ic.Link, ic.BackToTop,"
                      " ic.ShowTitle, c.ContentID AS Found, c.HTML, c.Text, c.DateCreated, c.KeepFont, a.AuthorName"
                      " FROM IssueContent ic LEFT JOIN Content c ON c.ContentID = ic.ContentID"
                      " LEFT JOIN Author a ON a.AuthorID = c.AuthorID AND c.AuthorID > 0"
                      " WHERE ic.IssueID = 1 AND (ic.ContentArea = '%1' COLLATE NOCASE%2)"
                      " ORDER BY ic.[Order], ic.IssueContentID;\n")
                      .arg(name, name == kAreas.first() ? QStringLiteral(" OR ic.ContentArea IS NULL") : QString())
                      .toUtf8();
    out.peer = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        runSqlite(sqlite3, dbPath, script, out.peerBytes);
        out.peer = std::min(out.peer, t.nsecsElapsed() / 1e9);
    }
    out.peerStart = sqliteStart(sqlite3, dbPath, runs);
    out.peer = std::max(0.0, out.peer - out.peerStart);
    return out;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int issues = argc > 3 ? std::max(1, atoi(argv[3])) : 2000;
    const int articles = argc > 4 ? std::max(1, atoi(argv[4])) : 300;

    QTemporaryDir dir;
    const QString html = makePage(bytes);
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    QFile f(path);
    const QByteArray utf8 = html.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(utf8) != utf8.size())
        return 1;
    f.close();

    double best = 1e300;
    qint64 textChars = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QString text = modStripTags::StripTags(QString::fromUtf8(in.readAll()));
        best = std::min(best, t.nsecsElapsed() / 1e9);
        textChars = text.size();
    }

    const QString w3m = QStandardPaths::findExecutable(QStringLiteral("w3m"));
    double peer = -1;
    qint64 peerBytes = 0;
    if (!w3m.isEmpty()) {
        peer = 1e300;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.start(w3m, {QStringLiteral("-dump"), QStringLiteral("-T"), QStringLiteral("text/html"), QStringLiteral("-cols"),
                          QStringLiteral("1000"), path});
            p.waitForFinished(-1);
            peerBytes = p.readAllStandardOutput().size();
            peer = std::min(peer, t.nsecsElapsed() / 1e9);
        }
    }

    std::printf("page: %lld bytes of HTML\n", (long long)utf8.size());
    std::printf("  to text (this program)   %8.3f s   %lld characters of text\n", best, (long long)textChars);
    if (peer >= 0) {
        std::printf("  w3m -dump                %8.3f s   %lld bytes of text\n", peer, (long long)peerBytes);
        std::printf("  ratio                    %8.2f  (aim: 1.50 or less)\n", best / peer);
    } else {
        std::printf("  w3m is not installed (scripts/setup.sh installs it)\n");
    }

    const ArchiveTimes archive = timeArchive(dir.path(), issues, runs);
    std::printf("archive page: %d archived issues, four listed articles each\n", issues);
    std::printf("  archive page (this program) %8.3f s   %lld bytes written\n", archive.page, (long long)archive.pageBytes);
    if (archive.peer >= 0) {
        std::printf("  sqlite3, the same queries   %8.3f s   %lld bytes of rows (its start, %.3f s, taken off)\n", archive.peer,
                    (long long)archive.peerBytes, archive.peerStart);
        std::printf("  ratio                       %8.2f  (aim: 3.00 or less)\n", archive.page / archive.peer);
    } else {
        std::printf("  sqlite3 is not installed (scripts/setup.sh installs it)\n");
    }

    // One build takes some hundredths of a second: the best of more runs evens out a busy machine.
    const Times issue = timeIssue(dir.path(), articles, std::max(runs, 20));
    std::printf("issue page: one issue of %d articles in three content areas\n", articles);
    std::printf("  e-mail and web pages (this program) %8.3f s   %lld bytes written\n", issue.ours, (long long)issue.ourBytes);
    if (issue.peer >= 0) {
        std::printf("  sqlite3, the same queries           %8.3f s   %lld bytes of rows (its start, %.3f s, taken off)\n", issue.peer,
                    (long long)issue.peerBytes, issue.peerStart);
        std::printf("  ratio                               %8.2f  (aim: 3.00 or less)\n", issue.ours / issue.peer);
    } else {
        std::printf("  sqlite3 is not installed (scripts/setup.sh installs it)\n");
    }
    return 0;
}
