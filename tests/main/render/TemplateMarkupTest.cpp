#include "main/render/modRenderRss.h"
#include "main/render/modRenderRtf.h"
#include "main/render/modRenderText.h"

#include <QLocale>

#include <gtest/gtest.h>

// Which renderer fills which tag of the template markup. Each tag is written in capitals, as
// a user may write it; "fills" means the tag is gone from that renderer's output.
TEST(TemplateMarkup, WhichRendererFillsWhichTag)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate date(2002, 7, 7);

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
    copy.articles = {{QStringLiteral("T"), true, QStringLiteral("{\\rtf1\\margl0\\margt0\\margr0\\margb0\\pard body}")}};

    const auto fills = [](const QString &out, const QString &tag) { return !out.contains(tag, Qt::CaseInsensitive); };
    const auto inText = [&](const QString &t) { return fills(modRenderText::MergeTemplate(t, text), t); };
    const auto inFeed = [&](const QString &t) { return fills(modRenderRss::BuildFeed(t, QString(), feed), t); };
    const auto inItem = [&](const QString &t) {
        return fills(modRenderRss::BuildFeed(QStringLiteral("[bvn_contentarea]"), t, feed), t);
    };
    const auto inCopy = [&](const QString &t) { return fills(modRenderRtf::BuildCopy(t, copy), t); };

    const struct { const char *tag; bool text, feedTemplate, itemTemplate, printCopy; } cases[] = {
        {"[BVN_PUBLICATIONNAME]", true, false, false, true},
        {"[BVN_ISSUENAME]", true, false, false, true},
        {"[BVN_ISSUEDATE]", true, false, false, true},
        {"[BVN_ISSUESUBTITLE]", true, false, false, true},
        {"[BVN_ISSUEANCHOR]", false, false, false, false},
        {"[BVN_TODAY]", false, true, false, false},
        {"[BVN_TITLE]", false, false, false, false},
        {"[BVN_CONTENTAREA]", true, true, false, true},
        {"[BVN_CONTENTAREA_SIDE]", false, false, false, false},   // text: every article goes to the default area
        {"[BVN_CONTENTAREALIST]", true, false, false, true},
        {"[BVN_CONTENTAREALIST_SIDE]", false, false, false, false},
        {"[BVN_CONTENTLIST]", false, false, false, false},
        {"[BVN_CONTENT]", false, false, true, false},              // text and print: in their own article block
        {"[BVN_CONTENTTITLE]", false, false, true, false},
        {"[BVN_CONTENTANCHOR]", false, false, true, false},
        {"[BVN_CONTENTLINK]", false, false, true, false},
        {"[BVN_CONTENTDATE]", false, false, true, false},
        {"[BVN_CONTENTTIME]", false, false, true, false},
        {"[BVN_CONTENTREPLY]", false, false, true, false},
        {"[BVN_AUTHOR]", false, false, true, false},
        {"[BVN_RESPONSEACTIVITY]", true, false, false, true},
        {"[BVN_RESPONSEACTION]", true, false, false, true},
        {"[BVN_RESPONSEEMAIL]", true, false, false, true},
        {"[BVN_DATA_GREETING]", false, false, false, false},       // left for the sending program
        {"[BVN_CONTENTAUTHOR]", false, false, false, false},       // offered by the editor, filled by none
    };
    for (const auto &c : cases) {
        const QString tag = QString::fromLatin1(c.tag);
        EXPECT_EQ(inText(tag), c.text) << c.tag << " text version";
        EXPECT_EQ(inFeed(tag), c.feedTemplate) << c.tag << " feed template";
        EXPECT_EQ(inItem(tag), c.itemTemplate) << c.tag << " item template";
        EXPECT_EQ(inCopy(tag), c.printCopy) << c.tag << " print copy";
    }
}
