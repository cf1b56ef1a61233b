#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Db;

// The print copy of an issue: the print template bvndraft.rtf shipped with the program, with the
// issue's values, a numbered list of titles and the articles' own rich text put in place of
// its tags, written to Preview/<publication>_<yyyymmdd>.rtf for a word processor to open.
namespace modRenderRtf {

struct Article {
    QString title;
    bool listed = false;    // DisplayInHTMLContentAreaList
    QString rtf;            // the article's stored rich text
};

struct Copy {
    QString previewFolder;  // ends in '/'
    qint32 publicationId = 0;
    QString publicationName;
    QDate issueDate;
    QString issueName;
    QString issueSubtitle;
    QString dateFormat;
    QString responseEmail;  // clsSettings::RemoveMailto
    QList<Article> articles;
};

// The print template's path among the files shipped with the program.
QString TemplatePath();

// The placements of the issue in their Order, every area mixed; a placement whose article is
// gone is an error (BvnError 3021).
QList<Article> LoadArticles(const Db &db, qint32 issueId);

QString CopyFilePath(const Copy &copy);

// The font control word ("\f0") of the first style of the template's style sheet; empty
// when it names none from 0 to 50.
QString FindDefaultFont(const QString &templateText);

// The article's body: what follows the page set-up "\margl0\margt0\margr0\margb0\pard" (or,
// for rich text written elsewhere, the first "\pard") up to the document's closing brace,
// with fonts 0 to 20 moved to the default font. Empty when there is no body.
QString PrepRTF(const QString &articleRtf, const QString &defaultFont);

// The text as RTF text: "\", "{" and "}" escaped, characters beyond ASCII as \'xx or \uN.
QString EscapeRtf(const QString &value);

// The copy's text from the template's.
QString BuildCopy(const QString &templateText, const Copy &copy);

// Builds and writes the copy; false when the print template is missing.
bool CreateRTF(const Copy &copy);

}
