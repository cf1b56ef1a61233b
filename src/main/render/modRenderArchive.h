#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Db;

// The archive page of a publication: one row per issue marked for it, newest first, each
// linking to the issue's page and, as the template asks, with its date and its articles,
// written to Preview/-<publication>_<archive file name> in UTF-8 and saying so. Names, dates
// and titles go into the page escaped; the template and its subtemplate stay markup.
namespace modRenderArchive {

struct Issue {
    qint32 issueId = 0;
    QString issueName;
    QDate issueDate;
    QString locationOnline;   // the web site id, a blank, the web folder's address
    QString webFileName;
};

struct Article {
    qint32 contentId = 0;
    QString title;
    QString text;             // the article's plain text
};

struct Archive {
    QString previewFolder;    // ends in '/'
    qint32 publicationId = 0;
    QString publicationName;
    QString templateHtml;     // the cached template of the archive page
    // From the archive settings and its template.
    QString webFileName;
    QString extension;        // of the archive page
    QString dateFormat;
    QString defaultFtpFolder;
    QString fontName;
    bool hasContentAreas = false;
    // The row of every issue when the default area has a default subtemplate (empty when its
    // file is missing).
    std::optional<QString> subtemplateRow;
    // From the publication settings.
    QString publicationExtension;
    QString subscribeMailto;
    QList<Issue> issues;      // newest first
    std::function<QList<Article>(qint32 issueId)> articles;
};

// The issues of the publication marked for the archive page, newest first.
QList<Issue> LoadIssues(const Db &db, qint32 publicationId);
// The articles of the issue's default area, in their order; a placement whose article is
// gone is left out.
QList<Article> LoadArticles(const Db &db, qint32 issueId);

// The archive page's file name: its own name, else "archive." and its extension ("htm" when
// empty). A name that would leave Preview is refused (BvnError modRender::BadFileName).
QString ArchiveFileName(const Archive &in);
// The web address of the issue's page.
QString IssueAddress(const Issue &issue, const Archive &in);
// The article list of a row that asks for one, in the form the row's first content tag asks,
// indented in a blockquote that it opens and closes.
QString ArticleList(const QString &row, const QList<Article> &articles, const QString &address);

// Deletes the earlier archive pages of the publication from Preview.
void DeleteEarlierPages(const QString &previewFolder, qint32 publicationId);
// The page text, before its charset is declared.
QString BuildPage(const Archive &in);
// Builds and writes the page; returns its path.
QString CreateArchive(const Archive &in);

}
