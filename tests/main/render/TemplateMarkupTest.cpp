/*
 * Runs single template tags through the text, feed, print and issue page renderers and records
 * which of them replace which tag. One small issue is set up in the input type of each renderer,
 * and a lambda per output passes the tag in as the whole template and looks for it in the result.
 * The table holds the expected answers, so a tag newly filled or no longer filled by a renderer
 * fails in its own row.
 */
#include "main/render/modRenderHtml.h"
#include "main/render/modRenderRss.h"
#include "main/render/modRenderRtf.h"
#include "main/render/modRenderText.h"

#include <QLocale>

#include <gtest/gtest.h>

// Which renderer fills which tag of the template markup. Each tag is written in capitals, as
// a user may write it; "fills" means the tag is gone from that renderer's output. On the
// issue page, -1 marks the tags of the articles' layout, which this table does not run.
TEST(TemplateMarkup, WhichRendererFillsWhichTag)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate date(2002, 7, 7);

    // The values are short and hold no tag themselves, so a tag found in the output can only come
    // from the template. The subtitle is left unset, yet its row expects "filled": an empty value
    // still removes the tag.
    modRenderText::Issue text;
    text.publicationId = 7;
    text.publicationName = QStringLiteral("P");
    text.issueDate = date;
    text.issueName = QStringLiteral("N");
    text.responseEmail = QStringLiteral("r@example.org");
    text.articles = {{QStringLiteral("T"), true, QStringLiteral("body")}};

    modRenderRss::Feed feed;
    feed.publicationId = 7;
    feed.issueDate = date;
    feed.today = date;
    // The item template shows up in the feed through an article, so the feed needs this one for
    // the item column to mean anything.
    modRenderRss::Article item;
    item.contentId = 1;
    item.title = QStringLiteral("T");
    item.text = QStringLiteral("body");
    item.dateCreated = QDateTime(date, QTime(9, 0));
    item.author = QStringLiteral("A");
    feed.articles = {item};

    modRenderRtf::Copy copy;
    copy.publicationId = 7;
    copy.publicationName = QStringLiteral("P");
    copy.issueDate = date;
    copy.issueName = QStringLiteral("N");
    copy.responseEmail = QStringLiteral("r@example.org");
    // The zero margins followed by \pard are the marker that PrepRTF looks for; the body after it
    // is just "body".
    copy.articles = {{QStringLiteral("T"), true, QStringLiteral("{\\rtf1\\margl0\\margt0\\margr0\\margb0\\pard body}")}};

    modRenderHtml::Page page;
    page.publicationId = 7;
    page.publicationName = QStringLiteral("P");
    page.issueDate = date;
    page.issueName = QStringLiteral("N");
    page.now = QDateTime(date, QTime(9, 0));
    page.removeMailto = QStringLiteral("r@example.org");
    // Greeting is a known merge field here, and still its row expects the tag to stay in the
    // e-mail version.
    page.mergeFields = {QStringLiteral("Greeting")};

    // The search ignores case, so a tag that comes back in small letters counts as not filled. An
    // empty output counts as filled.
    const auto fills = [](const QString &out, const QString &tag) { return !out.contains(tag, Qt::CaseInsensitive); };
    const auto inText = [&](const QString &t) { return fills(modRenderText::MergeTemplate(t, text), t); };
    // The item template is empty here, so only tags that the feed template itself supports can
    // disappear.
    const auto inFeed = [&](const QString &t) { return fills(modRenderRss::BuildFeed(t, QString(), feed), t); };
    // The roles are swapped: the feed template is nothing but the content area, and the tag stands
    // in the item template that is repeated there.
    const auto inItem = [&](const QString &t) {
        return fills(modRenderRss::BuildFeed(QStringLiteral("[bvn_contentarea]"), t, feed), t);
    };
    // The issue page's tags and the e-mail version; the articles' layout is not run here.
    const auto inPage = [&](const QString &t) {
        // IssueTags changes its argument in place, hence the copy. EmailVersion then works on that
        // result, so a tag counts as filled if either step replaces it.
        QString out = t;
        modRenderHtml::IssueTags(out, page);
        return fills(modRenderHtml::EmailVersion(out, page), t);
    };
    const auto inCopy = [&](const QString &t) { return fills(modRenderRtf::BuildCopy(t, copy), t); };

    // In the page column 1 means filled, 0 means left standing and -1 means not checked. The row
    // of [BVN_TODAY], for example, expects it to be filled on the issue page and in the feed
    // template, and to stay in the text version, the item template and the print copy.
    const struct { const char *tag; int page; bool text, feedTemplate, itemTemplate, printCopy; } cases[] = {
        {"[BVN_PUBLICATIONNAME]", 1, true, false, false, true},
        {"[BVN_ISSUENAME]", 1, true, false, false, true},
        {"[BVN_ISSUEDATE]", 1, true, false, false, true},
        {"[BVN_ISSUESUBTITLE]", 1, true, false, false, true},
        {"[BVN_ISSUEANCHOR]", 1, false, false, false, false},
        {"[BVN_TODAY]", 1, false, true, false, false},
        {"[BVN_TITLE]", -1, false, false, false, false},
        {"[BVN_CONTENTAREA]", -1, true, true, false, true},
        {"[BVN_CONTENTAREA_SIDE]", -1, false, false, false, false},   // text: every article goes to the default area
        {"[BVN_CONTENTAREALIST]", -1, true, false, false, true},
        {"[BVN_CONTENTAREALIST_SIDE]", -1, false, false, false, false},
        {"[BVN_CONTENTLIST]", 0, false, false, false, false},
        {"[BVN_CONTENT]", -1, false, false, true, false},              // text and print: in their own article block
        {"[BVN_CONTENTTITLE]", -1, false, false, true, false},
        {"[BVN_CONTENTANCHOR]", -1, false, false, true, false},
        {"[BVN_CONTENTLINK]", -1, false, false, true, false},
        {"[BVN_CONTENTDATE]", -1, false, false, true, false},
        {"[BVN_CONTENTTIME]", -1, false, false, true, false},
        {"[BVN_CONTENTREPLY]", -1, false, false, true, false},
        {"[BVN_AUTHOR]", -1, false, false, true, false},
        {"[BVN_RESPONSEACTIVITY]", 1, true, false, false, true},
        {"[BVN_RESPONSEACTION]", 1, true, false, false, true},
        {"[BVN_RESPONSEEMAIL]", 1, true, false, false, true},
        {"[BVN_DATA_GREETING]", 0, false, false, false, false},       // left for the sending program
        {"[BVN_CONTENTAUTHOR]", 0, false, false, false, false},       // offered by the editor, filled by none
    };
    for (const auto &c : cases) {
        const QString tag = QString::fromLatin1(c.tag);
        // Only the issue page check is skipped for -1; the other four run for every row.
        if (c.page >= 0) {
            EXPECT_EQ(inPage(tag), c.page == 1) << c.tag << " issue page, e-mail version";
        }
        EXPECT_EQ(inText(tag), c.text) << c.tag << " text version";
        EXPECT_EQ(inFeed(tag), c.feedTemplate) << c.tag << " feed template";
        EXPECT_EQ(inItem(tag), c.itemTemplate) << c.tag << " item template";
        EXPECT_EQ(inCopy(tag), c.printCopy) << c.tag << " print copy";
    }
}
