#pragma once

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

class Db;

// What the renderers share: the names of the files they write into the Preview folder, the
// date text of the issue tags, and the replacement of a tag.
namespace modRender {

// Error number of a file name that would leave the Preview folder.
constexpr long BadFileName = 52;

// The issue's own file name when it has one, else the issue date "yyyymmdd", "." and the
// publication's extension ("htm" when that is empty). A name with "/", "\", ".." or a
// control character is refused with BadFileName, so that nothing is written outside Preview.
QString IssueFileName(const QString &webFileName, const QDate &issueDate, const QString &extension);

// The date in the publication's date pattern ("mmm d, yyyy" when empty). With the capitals
// rule, a pattern that holds "MMM" in capitals turns the whole text into capitals.
QString DateText(const QDate &date, const QString &pattern, bool capitalsRule);

// Every occurrence of the tag, found without regard to letter case, in one pass: what the
// value brings in is not searched again.
void ReplaceTag(QString &text, const QString &tag, const QString &value);
// Where the tag stands in the text from `from` on, found without regard to letter case; -1 when
// it does not.
qsizetype FindTag(QStringView text, QStringView tag, qsizetype from = 0);

// The system's own sentence before the response link, "To remove yourself from this mailing
// list," as the default and generated templates (and the body editor after them) write it, reads
// "To join this mailing list," instead: for the pages made for visitors, whose response link asks
// to join. Only those words, and only right before a link to [bvn_responseemail], with nothing
// but markup between; any other words are the template's own and stay as written.
void InviteToJoin(QString &page);

// The folder of an issue's page on the web site, ending in "/" when not empty: what follows the
// first blank of the issue's online location, else the publication's default FTP folder.
QString PublishFolder(const QString &locationOnline, const QString &defaultFtpFolder);

// The whole file as text (UTF-8 when valid, else Windows-1252), for files others wrote.
QString ReadText(const QString &path);
// The file replaced by the text in UTF-8, without byte-order mark. Throws BvnError on failure.
void WriteText(const QString &path, const QString &text);
// The file replaced by the bytes. Throws BvnError on failure.
void WriteBytes(const QString &path, const QByteArray &bytes);

// The issue's placed articles as the query reads them: it joins the content row as "Found", and
// a placement whose content row is gone fails the render with 3021 naming that content.
QList<QSqlRecord> PlacedArticles(const Db &db, const QString &sql, const QVariantList &values);

}
