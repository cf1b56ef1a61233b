#pragma once

#include "main/render/modRenderHtml.h"
#include "main/render/modRenderRss.h"

#include <QDate>
#include <QString>

#include <optional>

class Db;

// One issue (or greeting card) as the page and feed renderers take it, made from the issue's
// own fields: the preview, the publish command and the upload of the issue's page all make the
// page through here, so that the page on the web site is the one the issue's preview shows and
// never a file of another issue that happens to bear the same name.
namespace modIssuePage {

struct Issue {
    qint32 publicationId = 0;
    QString publicationName;
    qint32 issueId = 0;
    QDate issueDate;
    QString issueName;
    QString issueSubtitle;     // empty on a card
    qint32 contentStyle = 0;   // 0 template and articles, 1 own HTML, 2 text e-mail with attachment
    qint32 templateId = 0;
    QString webFileName;
    QString locationOnline;
    QString ownHtml;
    bool isCard = false;
};

// The newsletter issue's row with its publication's name; none when no issue has that id.
std::optional<Issue> Read(const Db &db, qint32 issueId);

// Everything the page renderer needs: the settings of the issue's publication, its default list
// and its template, the template's areas with the issue's articles. previewFolder is
// dataFolder's Preview folder; the hand-over folder is left to the caller.
modRenderHtml::Page PageOf(const Db &db, const Issue &issue, const QString &dataFolder);

// The issue's feed, as the feed renderer takes it; its feed template comes from the template.
modRenderRss::Feed FeedOf(const Db &db, const Issue &issue, const QString &dataFolder);

// Why an issue has no web page, in the words of a box that says its page was not uploaded.
QString NoPageReason(const Issue &issue);

}
