#pragma once

#include "main/render/modRenderAreas.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Db;

// The two pages of an issue or a greeting card: the e-mail version, which keeps the member
// merge fields for the sending program and carries the removal links, and the web version,
// with the template's merge defaults, the subscribe links (the words the system put before
// them inviting to join) and no "_blank" link targets. Both are written to Preview (the e-mail
// version alone to the hand-over folder in e-mail-only mode) in UTF-8 and say so.
namespace modRenderHtml {

struct Page {
    QString previewFolder;     // ends in '/'
    QString handOverFolder;    // ends in '/'
    qint32 publicationId = 0;
    QString publicationName;
    qint32 templateId = 0;
    qint32 contentStyle = 0;   // 0 template and articles, 1 own HTML; others render nothing
    QDate issueDate;
    QString issueName;
    QString issueSubtitle;     // empty on a card
    bool isCard = false;
    bool emailOnly = false;
    QString webFileName;
    QString locationOnline;    // the web site id, a blank, the web folder's address
    QString ownHtml;           // the issue's HTML, for an own-HTML issue
    QString templateHtml;      // the cached template's HTML
    QDateTime now;
    // From the settings of the publication, its default list and the template.
    QString dateFormat;
    QString extension;
    QString defaultFtpFolder;
    QString removeMailto;
    QString subscribeMailto;
    // The Member columns that are merge fields, in column order, and the template's
    // defaults by field name in lower case.
    QStringList mergeFields;
    QHash<QString, QString> mergeDefaults;
    // The template's areas with the issue's rows of each, its font, and its subtemplates.
    QList<modRenderAreas::Area> areas;
    QString templateFont = QStringLiteral("Arial");
    qint32 templateFontSize = 10;
    std::function<QString(const QString &)> subtemplateHtml;
};

// The Member columns that are merge fields: none beginning with "_", nor MailingListID,
// DateOfBirth or MemberID.
QStringList MergeFields(const Db &db);
// The template's merge defaults by field name in lower case.
QHash<QString, QString> MergeDefaults(const Db &db, qint32 templateId);

// Cuts out the sections of the other page kinds and opens the page's own.
QString ChooseSection(const QString &page, bool isCard);

// The issue-level tags: publication name, issue date, today, issue name, subtitle, anchor.
void IssueTags(QString &page, const Page &in);
// The e-mail version of the page text.
QString EmailVersion(const QString &page, const Page &in);
// The web version of the page text: the subscribe link, and the system's removal sentence before
// it reads as an invitation to join. An own-HTML page keeps its words, its response tags and the
// tags of fields without a default.
QString WebVersion(const QString &page, const Page &in, bool ownHtml);

// The page with a declaration that it is UTF-8: a charset the page names becomes utf-8,
// else <meta charset="utf-8"> goes in after the head tag (or in front of the page).
QString DeclareUtf8(const QString &html);
// The user's own HTML: kept as it stands when it names its charset, else declared UTF-8 as above.
QString DeclareCharsetIfMissing(const QString &html);

// The web version's name in Preview: "<publication>_<page name>".
QString WebPageName(const Page &in);
// The web version as CreateHTML writes it, without writing anything; none where the issue has
// no web page: a text e-mail with its attachment, an own-HTML issue without HTML, an issue of
// articles without its template.
std::optional<QString> WebPage(const Page &in);

// Renders and writes the pages; returns the e-mail version's path, or "" when nothing was
// rendered.
QString CreateHTML(const Page &in);

}
