/*
 * Gathers what the page and feed renderers need, without rendering anything itself. Read turns a
 * database row into an Issue; PageOf and FeedOf combine an Issue with the settings of its
 * publication and template and return a filled Page or Feed. Both load the settings from the
 * general to the particular, since later values build on earlier ones. Articles are loaded only
 * for content style 0, and the template's text comes through clsContent, which checks the cached
 * copy on the way.
 */
#include "main/render/modIssuePage.h"

#include "main/render/clsContent.h"
#include "main/render/modRenderAreas.h"
#include "platform/Clock.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"

#include <QFileInfo>

namespace modIssuePage {

namespace {

QString text(const QVariant &v)
{
    return modExtLib::ValueOrDefault(v, QString()).toString();
}

}

std::optional<Issue> Read(const Db &db, qint32 issueId)
{
    // The LEFT JOIN keeps an issue whose publication row is missing; its publication name is then
    // empty. The columns are read by position below, so a change in this list must be carried over
    // to the numbers there.
    const QList<QSqlRecord> rows = db.rows(
        QStringLiteral("SELECT Issue.PublicationID, Publication.PublicationName, Issue.IssueDate, Issue.IssueName, "
                       "Issue.IssueSubtitle, Issue.ContentStyle, Issue.TemplateID, Issue.WebFileName, "
                       "Issue.LocationOnline, Issue.HTML "
                       "FROM Issue LEFT JOIN Publication ON Publication.PublicationID = Issue.PublicationID "
                       "WHERE Issue.IssueID = ?"),
        {issueId});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.front();
    Issue issue;
    issue.publicationId = r.value(0).toInt();
    issue.publicationName = text(r.value(1));
    issue.issueId = issueId;
    // Keeps the date and drops the time of day.
    issue.issueDate = VB::FromIsoDateTime(text(r.value(2))).date();
    issue.issueName = text(r.value(3));
    issue.issueSubtitle = text(r.value(4));
    issue.contentStyle = r.value(5).toInt();
    // A null column becomes 0, which PageOf treats as having no template.
    issue.templateId = r.value(6).toInt();
    issue.webFileName = text(r.value(7));
    issue.locationOnline = text(r.value(8));
    issue.ownHtml = text(r.value(9));
    // isCard keeps its default of false, as this query reads newsletter issues. Whoever builds an
    // Issue for a card sets it.
    return issue;
}

modRenderHtml::Page PageOf(const Db &db, const Issue &issue, const QString &dataFolder)
{
    // The renderers' order: data folder, publication, its default list, then the template.
    clsSettings settings;
    settings.setWorkingFolder(dataFolder);
    settings.setPublicationID(issue.publicationId);
    // The default list is taken from the settings themselves, so the publication must have been
    // set first.
    settings.setMailingListID(settings.m_lDefaultMailingList);
    settings.setTemplateID(issue.templateId);

    modRenderHtml::Page page;
    // dataFolder must end in a slash: "/d/" gives "/d/Preview/", but "/d" would give "/dPreview/".
    page.previewFolder = dataFolder + QStringLiteral("Preview/");
    page.publicationId = issue.publicationId;
    page.publicationName = issue.publicationName;
    // Read back from the settings after setTemplateID. The merge defaults and the template test
    // below use this value, not the issue's own.
    page.templateId = settings.TemplateID();
    page.contentStyle = issue.contentStyle;
    page.issueDate = issue.issueDate;
    page.issueName = issue.issueName;
    // A card gets no subtitle, whatever the caller left in the field.
    page.issueSubtitle = issue.isCard ? QString() : issue.issueSubtitle;
    page.isCard = issue.isCard;
    page.webFileName = issue.webFileName;
    page.locationOnline = issue.locationOnline;
    page.ownHtml = issue.ownHtml;
    page.now = Clock::now();
    page.dateFormat = settings.m_sDateFormat;
    page.extension = settings.m_sExtension;
    page.defaultFtpFolder = settings.m_sDefaultFTPFolder;
    page.removeMailto = settings.RemoveMailto();
    page.subscribeMailto = settings.SubscribeMailto();
    page.mergeFields = modRenderHtml::MergeFields(db);
    page.mergeDefaults = modRenderHtml::MergeDefaults(db, page.templateId);
    page.templateFont = settings.m_sFontName.isEmpty() ? QStringLiteral("Arial") : settings.m_sFontName;
    // A size of 0 or less counts as not set and becomes 10.
    page.templateFontSize = settings.m_lFontSize > 0 ? settings.m_lFontSize : 10;
    // For any other style, or without a template, the template text, the areas and the subtemplate
    // function keep their initial values.
    if (page.contentStyle == 0 && page.templateId > 0) {
        clsContent cached;
        // The default `warn` applies, so making a page can bring up the missing content-area
        // warning.
        cached.setCacheName(settings.m_sHTMLFile);
        page.templateHtml = cached.HTML();
        for (const auto &area : settings.ContentAreas()) {
            modRenderAreas::Area a;
            a.name = area->ContentAreaName;
            a.fontName = area->FontName;
            a.fontSize = area->FontSize;
            a.textColor = area->TextColor;
            // Articles are fetched area by area, following the template's list and using the
            // area's name.
            a.rows = modRenderAreas::LoadRows(db, issue.issueId, a.name);
            page.areas.append(a);
        }
        // Captures nothing, so it stays valid after this function has returned. Each call checks
        // the cached copy afresh in a record of its own, and naming the kind keeps a template
        // registered for the same source from being picked.
        page.subtemplateHtml = [](const QString &path) {
            clsContent sub;
            sub.setSource(path, clsContent::CacheSubtemplate);
            return sub.HTML();
        };
    }
    return page;
}

modRenderRss::Feed FeedOf(const Db &db, const Issue &issue, const QString &dataFolder)
{
    // Same order as in PageOf, but no mailing list is set, as no field taken from the settings
    // here is meant to depend on one.
    clsSettings settings;
    settings.setWorkingFolder(dataFolder);
    settings.setPublicationID(issue.publicationId);
    settings.setTemplateID(issue.templateId);
    modRenderRss::Feed feed;
    feed.previewFolder = dataFolder + QStringLiteral("Preview/");
    feed.publicationId = issue.publicationId;
    feed.contentStyle = issue.contentStyle;
    feed.issueDate = issue.issueDate;
    feed.webFileName = issue.webFileName;
    feed.today = Clock::now().date();
    feed.rssFile = settings.m_sRSSFile;
    feed.itemFile = settings.m_sItemFile;
    feed.dateFormat = settings.m_sDateFormat;
    feed.defaultFtpFolder = settings.m_sDefaultFTPFolder;
    feed.extension = settings.m_sExtension;
    // Only an issue of articles with a feed template has a feed.
    if (feed.contentStyle == 0 && !feed.rssFile.isEmpty() && QFileInfo::exists(feed.rssFile))
        feed.articles = modRenderRss::LoadArticles(db, issue.issueId);
    // When the issue has no feed the articles stay empty, but the other fields are filled all the
    // same.
    return feed;
}

QString NoPageReason(const Issue &issue)
{
    // Looks at the style alone and does not test whether a template or HTML is present, so it is
    // meant for an issue already found to have no page. The texts start in lower case and end
    // without a full stop because they continue a sentence of the caller's.
    switch (issue.contentStyle) {
    case 0:
        return QStringLiteral("its web page is made from its template, and it has no template (choose one on its "
                              "Content tab)");
    case 1:
        return QStringLiteral("its web page is its own HTML, and it has none (write it on its Content tab)");
    case 2:
        return QStringLiteral("it is a text e-mail with an attachment, which is sent by e-mail only and has no web "
                              "page");
    default:
        return QStringLiteral("it is of a kind that has no web page");
    }
}

}
