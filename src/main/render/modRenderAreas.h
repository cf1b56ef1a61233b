#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Db;

// The content areas of an issue page: each area's articles laid out (through the article's
// subtemplate, the area's inline block in the template, or the built-in layout), joined, and
// put in place of the area's tag or inline block, with the area's list of titles. On a card
// each area shows the card's content. Titles and author names go in HTML-escaped; the
// articles' own HTML goes in as it stands.
namespace modRenderAreas {

struct Row {
    qint32 contentId = 0;
    QString title;             // as stored
    bool titleNull = false;    // a Null title reads "New Content" (empty on a card)
    QString subtemplate;       // HTMLSubtemplate: a file path, empty for none
    bool listed = false;       // DisplayInHTMLContentAreaList
    bool link = false;
    bool backToTop = false;
    bool showTitle = false;
    QString html;              // Content.HTML
    QString text;              // Content.Text
    QDateTime created;         // invalid when Null
    std::optional<QString> author;
    bool keepFont = false;
};

struct Area {
    QString name;              // "(default)" for the unnamed area
    QString fontName = QStringLiteral("Arial");
    qint32 fontSize = 10;
    qint32 textColor = -1;     // -1: none
    QList<Row> rows;
};

struct Context {
    QString templateFont = QStringLiteral("Arial");
    // The template's font size in points. The sample articles of the first start of earlier
    // versions carry the template bodies' placeholders (bvn_fontname, bvn_fontsize), which the
    // template's font and size fill.
    qint32 templateFontSize = 10;
    QString dateFormat;
    QString defaultFtpFolder;
    QString extension;
    QString webFileName;
    QDate issueDate;
    bool isCard = false;
    // The text of a subtemplate file as the cache holds it; empty when it has none.
    std::function<QString(const QString &)> subtemplateHtml;
};

// The issue's rows of the area in their Order (those without an area go to "(default)");
// a row whose article is gone is an error (BvnError 3021).
QList<Row> LoadRows(const Db &db, qint32 issueId, const QString &areaName);

// The font family named after "font-family:'" in each font tag set to the font name; the
// HTML comes back normalised (line breaks gone, runs of blanks single).
QString ReplaceFontFamily(const QString &html, const QString &fontName);

// The template bodies' placeholders (bvn_fontname, bvn_fontsize; letter case ignored) filled
// with the font and its size.
QString FillFontPlaceholders(const QString &html, const QString &fontName, qint32 fontSize);

// Fills every area of the page in turn.
void FillAreas(QString &page, const QList<Area> &areas, const Context &context);

}
