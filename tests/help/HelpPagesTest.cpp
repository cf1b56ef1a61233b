// The help pages as the program ships them: every topic the code can open has its page, and
// every page is one the help window can show whole (title, charset, links that lead somewhere).

#include "platform/Folders.h"
#include "shared/settings/modBrevant_Help.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(BVN_TEST_FIXTURES_DIR "/../.."));
}

QString builtHelp()
{
    return QDir::cleanPath(Folders::resourcePath(QStringLiteral("help")));
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Every help topic named in the program's sources: a literal "v2/...htm", with its anchor if it
// has one. The pane-to-topic table of the main window and each window's Help button name their
// topics this way, so a new topic is found here as soon as it is written.
QSet<QString> topicsInSources()
{
    static const QRegularExpression literal(QStringLiteral(R"re("(v2/[A-Za-z0-9_./-]+\.htm(?:#[A-Za-z0-9_-]+)?)")re"));
    QSet<QString> topics;
    QDirIterator it(sourceRoot() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = readText(it.next());
        for (auto m = literal.globalMatch(text); m.hasNext();)
            topics.insert(m.next().captured(1));
    }
    return topics;
}

QStringList helpPages()
{
    QStringList pages;
    QDirIterator it(builtHelp(), {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << QDir::cleanPath(it.next());
    pages.sort();
    return pages;
}

bool hasAnchor(const QString &pagePath, const QString &anchor)
{
    const QString text = readText(pagePath);
    const QString id = QRegularExpression::escape(anchor);
    return QRegularExpression(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"%1")re").arg(id)).match(text).hasMatch();
}

// The elements of a page must close in the order they opened (void elements excepted), or the
// page shows other than it was written.
QString unbalancedTag(const QString &text)
{
    static const QSet<QString> voidElements{"meta", "link", "br", "hr", "img", "input", "col", "area", "base", "wbr"};
    static const QRegularExpression tag(QStringLiteral(R"re(<(/?)([A-Za-z][A-Za-z0-9]*)\b[^>]*?(/?)>)re"));
    QStringList open;
    for (auto m = tag.globalMatch(text); m.hasNext();) {
        const auto t = m.next();
        const QString name = t.captured(2).toLower();
        if (voidElements.contains(name) || !t.captured(3).isEmpty())
            continue;
        if (t.captured(1).isEmpty()) {
            open << name;
        } else if (open.isEmpty() || open.takeLast() != name) {
            return QStringLiteral("</%1>").arg(name);
        }
    }
    return open.isEmpty() ? QString() : QStringLiteral("<%1> never closed").arg(open.last());
}

}

TEST(HelpTopics, EveryTopicTheCodeOpensHasItsPage)
{
    QSet<QString> topics = topicsInSources();
    // The scan must see what is known to be there, or a broken scan would pass with nothing:
    // the home page's Quick Tour (F1 with no pane of its own shows the contents), the panes of
    // the main window's help table and the Help buttons of the member windows.
    for (const char *known : {"v2/contents.htm", "v2/member_data_entry.htm", "v2/calendars.htm", "v2/article_entry.htm",
                              "v2/greeting_cards.htm", "v2/creating_template.htm", "v2/mailing_list_settings.htm",
                              "v2/incoming_email_settings.htm"})
        EXPECT_TRUE(topics.contains(QLatin1String(known))) << known;
    topics.insert(QString()); // an empty topic opens the help's own home page

    for (const QString &topic : topics) {
        const QUrl url = modBrevant::HelpTopicUrl(topic);
        ASSERT_TRUE(url.isLocalFile()) << topic.toStdString();
        const QString page = url.toLocalFile();
        EXPECT_TRUE(QFileInfo(page).isFile()) << topic.toStdString() << " -> " << page.toStdString();
        if (url.hasFragment()) {
            EXPECT_TRUE(hasAnchor(page, url.fragment())) << topic.toStdString();
        }
    }
}

TEST(HelpTopics, BuildCopiesEveryHelpFileBesideThePrograms)
{
    const QString source = sourceRoot() + QStringLiteral("/resources/help");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = QDir(source).relativeFilePath(from);
        QFile a(from), b(builtHelp() + QLatin1Char('/') + rel);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << "not copied: " << rel.toStdString();
        EXPECT_EQ(a.readAll(), b.readAll()) << "stale copy: " << rel.toStdString();
        ++files;
    }
    EXPECT_GT(files, 2); // index, stylesheet and the topics below v2/
}

TEST(HelpPages, EachPageHasTitleCharsetAndBalancedTags)
{
    const QStringList pages = helpPages();
    ASSERT_FALSE(pages.isEmpty());
    static const QRegularExpression title(QStringLiteral(R"re(<title>\s*([^<]*\S)\s*</title>)re"));
    static const QRegularExpression charset(QStringLiteral(R"re(<meta\s+charset="utf-8">)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString &page : pages) {
        const QString text = readText(page);
        const std::string name = page.toStdString();
        EXPECT_TRUE(text.startsWith(QLatin1String("<!DOCTYPE html>"))) << name;
        EXPECT_TRUE(charset.match(text).hasMatch()) << name;
        EXPECT_TRUE(title.match(text).hasMatch()) << name;
        EXPECT_EQ(unbalancedTag(text), QString()) << name;
        // The help window loads local files only; a page must not count on anything else.
        EXPECT_FALSE(text.contains(QLatin1String("<script"), Qt::CaseInsensitive)) << name;
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral(R"re((?:href|src)\s*=\s*"(?:[a-z]+:|//))re")))) << name;
    }
}

TEST(HelpPages, LinksLeadToPagesAndAnchorsThatExist)
{
    static const QRegularExpression link(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"));
    const QString root = builtHelp();
    for (const QString &page : helpPages()) {
        const QString text = readText(page);
        int links = 0;
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            const qsizetype hash = target.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? target : target.left(hash);
            const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
            const QString path = file.isEmpty() ? page : QDir::cleanPath(QFileInfo(page).absolutePath() + QLatin1Char('/') + file);
            const std::string where = page.toStdString() + " -> " + target.toStdString();
            EXPECT_TRUE(path.startsWith(root + QLatin1Char('/'))) << where;
            EXPECT_TRUE(QFileInfo(path).isFile()) << where;
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(hasAnchor(path, anchor)) << where;
            }
            ++links;
        }
        EXPECT_GT(links, 0) << page.toStdString() << " leads nowhere";
        EXPECT_TRUE(text.contains(QLatin1String("help.css\""))) << page.toStdString() << " without the stylesheet";
    }
}

TEST(HelpPages, ContentsListsEveryTopicAndCarriesTheQuickTour)
{
    const QString contents = builtHelp() + QStringLiteral("/v2/contents.htm");
    const QString text = readText(contents);
    ASSERT_FALSE(text.isEmpty());
    // The home page promises a Quick Tour behind F1, which opens the contents.
    EXPECT_TRUE(hasAnchor(contents, QStringLiteral("quick_tour")));
    EXPECT_TRUE(text.contains(QLatin1String("Quick Tour")));
    for (const QString &page : helpPages()) {
        const QString rel = QDir(builtHelp() + QStringLiteral("/v2")).relativeFilePath(page);
        if (page == contents || rel.startsWith(QLatin1String("..")))
            continue;
        EXPECT_TRUE(text.contains(QStringLiteral("href=\"%1\"").arg(rel))) << rel.toStdString();
    }
    EXPECT_TRUE(readText(builtHelp() + QStringLiteral("/index.htm")).contains(QLatin1String("href=\"v2/contents.htm")));
}

// A setting whose effect differs by the protocol of the account says what it does for each one:
// a help row that promises one effect for all would tell an IMAP user of deletions that never
// happen.
TEST(HelpPages, ASettingThatActsByProtocolSaysWhatHappensForEach)
{
    const struct {
        const char *page;
        const char *setting;
        QStringList protocols;
    } cases[] = {
        {"v2/incoming_email_settings.htm", "Clear all messages off the mail server", {"POP3", "IMAP"}},
    };
    static const QRegularExpression row(QStringLiteral(R"re(<tr>.*?</tr>)re"), QRegularExpression::DotMatchesEverythingOption);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        QString found;
        for (auto m = row.globalMatch(readText(builtHelp() + u'/' + QLatin1String(c.page))); m.hasNext();) {
            const QString text = m.next().captured();
            if (text.contains(QLatin1String(c.setting)))
                found = text;
        }
        ASSERT_FALSE(found.isEmpty());
        for (const QString &protocol : c.protocols)
            EXPECT_TRUE(found.contains(protocol)) << protocol.toStdString() << " in " << found.toStdString();
    }
}
