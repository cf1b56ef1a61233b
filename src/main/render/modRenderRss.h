#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Db;

// The RSS feed of an issue: one item per article of its default content area, from the
// feed and item templates its template names, written to Preview/<publication>_<base>.rdf.
// Values are escaped for XML where they land (a "]]>" inside a CDATA section is split), and
// the file is written in the encoding its XML declaration names, UTF-8 when it names none.
namespace modRenderRss {

struct Article {
    qint32 contentId = 0;
    QString title;                    // "New Content" when the placement has none
    QString text;
    QDateTime dateCreated;
    std::optional<QString> author;    // only when the article has an author that exists
};

struct Feed {
    QString previewFolder;            // ends in '/'
    qint32 publicationId = 0;
    qint32 contentStyle = 0;
    QDate issueDate;
    QString webFileName;
    QDate today;
    // From the settings of the publication and the template.
    QString rssFile;                  // RSSFile: the feed template
    QString itemFile;                 // ItemFile: the item template, built-in when missing or empty
    QString dateFormat;
    QString defaultFtpFolder;
    QString extension;
    QList<Article> articles;
};

// The built-in item, used when the template names no item file.
QString BuiltInItem();

// The placements of the issue's default area (those without an area first), with their
// articles and authors; a placement whose article is gone is an error (BvnError 3021).
QList<Article> LoadArticles(const Db &db, qint32 issueId);

// The feed file's path: the page name up to its last ".", else the issue date.
QString FeedFilePath(const Feed &feed);

// The feed text before encoding.
QString BuildFeed(const QString &feedTemplate, const QString &itemTemplate, const Feed &feed);

// The bytes of the feed in the encoding its declaration names; a declaration naming an
// encoding the program cannot write is changed to UTF-8.
QByteArray EncodeFeed(const QString &feedText);

// The feed's bytes as CreateRSS writes them, without writing anything; none where the issue has
// no feed.
std::optional<QByteArray> FeedBytes(const Feed &feed);

// Builds and writes the feed. False when nothing was written: the issue is not made of
// articles, or the feed template is missing.
bool CreateRSS(const Feed &feed);

}
