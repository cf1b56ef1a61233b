#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Db;

// The plain-text version of an issue: the text body of its mailing. It is written to
// Preview/<publication>_email_<yyyymmdd>.txt, where the hand-over to the sending program
// names it, and given back for the text preview box.
namespace modRenderText {

// One row of the issue's articles, in the order of their areas and then of their Order.
struct Article {
    QString title;
    bool listed = false;   // DisplayInTextContentAreaList
    QString text;          // the content's plain text
};

struct Issue {
    QString previewFolder;     // ends in '/'
    qint32 publicationId = 0;
    QString publicationName;
    QDate issueDate;
    QString issueName;
    QString issueSubtitle;
    qint32 contentStyle = 0;   // 0 template and articles, 1 own HTML and text, 2 text with attachment
    QString webFileName;
    QString ownText;           // the issue's Text
    // From the settings of the publication, its list and the template.
    QString textFile;          // TextFile: the text template, empty for none
    qint32 textWidth = 0;      // 0: no wrapping
    QString dateFormat;
    QString extension;
    QString responseEmail;     // clsSettings::RemoveMailto
    QList<Article> articles;
};

// The issue's articles; an article whose content row is gone is an error (BvnError 3021).
QList<Article> LoadArticles(const Db &db, qint32 issueId);

// The text file's path for the issue; without a date (a greeting card may have none) the
// date's place in the name stays empty, as in the page's name.
QString TextFilePath(const Issue &issue);

// The template's text converted from HTML where it is HTML, then filled with the issue's
// values and its articles, wrapped, and the response tags filled last.
QString MergeTemplate(const QString &templateText, const Issue &issue);

// Builds the text from the source the content style names, writes the text file and returns
// the text; empty, with an earlier file left in place, when there is no source.
QString CreateText(const Issue &issue);

}
