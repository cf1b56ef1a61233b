// The first start on a data folder made by the set-up tool: the whole sample set with its rows,
// decoded settings files, Cache rows and files; a second start that does nothing; a second set
// beside the first that replaces none of its files; a hostile or missing clip-art archive; and a
// failure half way through that leaves nothing behind.

#include "main/templates/clsPreview.h"
#include "main/templates/modTemplatePictures.h"

#include "main/shell/frmBrevant.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "shared/settings/Db.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_System.h"
#include "support/SettingsFileFixture.h"
#include "support/TestEnvironment.h"
#include "support/ZipFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlRecord>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
// Compared as a list with the keys found in a file, so their order counts as well as their number.
const QStringList kPublicationKeys = {"DateFormat",   "Extension",   "DefaultMailingList", "DefaultTemplate", "DefaultFTP",
                                      "DefaultFTPFolder", "WebFileName", "CalendarMonths", "ArticleEntry", "Weekly"};
// The tables the sample set puts rows in; state() counts each of them.
const QStringList kSetTables = {"Template", "Cache", "MailingList", "Member", "Publication", "Issue", "Content", "IssueContent"};

// A file that cannot be opened gives the same empty result as an empty file, so two missing files
// would compare as equal. Checks that matter also test for the file or for some content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives paths relative to the folder, hidden files included so that leftovers with a dot name show
// up. QDirIterator promises no order, hence the sort, without which two listings of the same
// folder might differ.
QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Gives each test a prepared data folder, an open main database and the application data folder.
// Both paths end in a separator, so tests append file names directly. The tested code reaches the
// database through modBrevant::m_oMainDatabase, while the checks use db.
class FirstRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before the samples are made, because the sample member's e-mail address is
        // built on this domain.
        modBrevant::m_sWebDomain = QStringLiteral("brevant.example");
        data = modSetup::PrepareDataFolder().folder;
        db = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("firstrun.main"));
        modBrevant::m_oMainDatabase = db;
        appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    }
    void TearDown() override
    {
        // The answerers set by tests capture local variables by reference. Removing them here also
        // covers a test that an assertion ended early.
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
    }

    // Uses a new clsPreview on each call, so a second call stands for another start of the
    // program: nothing carries over in the object, only what the first call left in the database,
    // the files and the registry. Returns true when a set was made.
    bool initialSetup()
    {
        clsPreview preview;
        preview.WorkingFolder = data;
        return preview.InitialSetup();
    }
    int count(const QString &table) const
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toInt();
    }
    // The newest row wins. That matters once two sets exist: "Happy Birthday" is then the name of
    // two templates and the second set's is returned. Table and field names are put into the text
    // because SQL cannot bind them; the name searched for is bound. No match gives 0.
    qint32 idOf(const QString &table, const QString &keyField, const QString &nameField, const QString &name) const
    {
        return db.scalar(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%3] = ? ORDER BY [%1] DESC").arg(keyField, table, nameField),
                         {name})
            .toInt();
    }
    // Invalid while the value does not exist, which is how the tests see that no set has been
    // recorded.
    QVariant initialSetupValue() const
    {
        return Registry::read(Registry::Root::LocalMachine, kSettingsKey, QStringLiteral("InitialSetup"));
    }
    // Every row of the set's tables and every file below the data and application data folders.
    QString state() const
    {
        // Holds the number of rows and the names of files, not their contents. Equal states
        // therefore mean that nothing was added or removed, while a changed field or byte would go
        // unnoticed.
        QStringList out;
        for (const QString &t : kSetTables)
            out << QStringLiteral("%1=%2").arg(t).arg(count(t));
        // The dashes keep the two folders apart, as a page has the same name in both and a file
        // that moved from one to the other should show.
        out << filesIn(data) << QStringLiteral("--") << filesIn(appData);
        return out.join(QLatin1Char('\n'));
    }

    QString data;
    QString appData;
    Db db;
};

TEST_F(FirstRun, FirstStartMakesTheWholeSet)
{
    // The value must be missing beforehand, or finding it afterwards would prove nothing.
    ASSERT_FALSE(initialSetupValue().isValid());
    ASSERT_TRUE(initialSetup());
    EXPECT_EQ(initialSetupValue(), QVariant(qint32(-1)));

    // The mailing list and its member, the rest of whose fields are the table's defaults.
    ASSERT_EQ(count("MailingList"), 1);
    const qint32 list = idOf("MailingList", "MailingListID", "MailingListName", "My Mailing List");
    const QList<QSqlRecord> members = db.rows("SELECT * FROM Member");
    ASSERT_EQ(members.size(), 1);
    const QSqlRecord m = members.first();
    EXPECT_EQ(m.value("MailingListID").toInt(), list);
    // The member's fields are checked against each other, so the sample's name can change without
    // touching the test. The address is the lower-case first name, a dot, the lower-case last name
    // and the domain set in SetUp().
    EXPECT_EQ(m.value("FullName").toString(), m.value("FirstName").toString() + " " + m.value("LastName").toString());
    EXPECT_EQ(m.value("Greeting").toString(), m.value("FirstName").toString());
    EXPECT_EQ(m.value("Email").toString(),
              m.value("FirstName").toString().toLower() + "." + m.value("LastName").toString().toLower() + "@brevant.example");
    EXPECT_EQ(m.value("BirthMonth").toInt(), 11);
    EXPECT_EQ(m.value("BirthDay").toInt(), 4);
    EXPECT_TRUE(m.value("DateOfBirth").isNull());
    EXPECT_EQ(m.value("_Status").toInt(), modSchema::MemberStatus::Subscribed);
    EXPECT_TRUE(m.value("_DateEntered").isNull());

    // The templates, with their ids where the publications use them.
    std::map<QString, qint32> templates;
    for (const QSqlRecord &r : db.rows("SELECT TemplateID, TemplateName FROM Template ORDER BY TemplateID"))
        templates[r.value(1).toString()] = r.value(0).toInt();
    ASSERT_EQ(templates.size(), 4u);
    // The ids rise in the order in which the templates are made, so these comparisons fix that
    // order.
    EXPECT_LT(templates["My Template"], templates["Happy Birthday"]);
    EXPECT_LT(templates["Happy Birthday"], templates["Thanks!"]);
    EXPECT_LT(templates["Thanks!"], templates["Get Well Soon"]);

    // The publications, each but the calendar with one issue holding one article.
    const struct {
        QString name;
        int type;
        QString issue, subject, templateName, title, text;
        bool card;
    } publications[] = {
        {"My Newsletter", 0, "Issue 1", "Our New Newsletter", "My Template", "My First Article",
         "This article is an example of what you can enter into Brevant.", false},
        {"Get Well Soon", 2, "Get Well Soon", "I hear you're down and out", "Get Well Soon", "Get Well Soon",
         "Hope you have a speedy recovery!", true},
        {"Happy Birthday", 2, "Happy Birthday", "Happy Birthday!", "Happy Birthday", "It's your special day!",
         "May the next year bring great success and happiness to you.", true},
        {"Thank You", 2, "Thank You", "Thank You!", "Thanks!", "You were great!",
         "Just wanted to drop you a line and thank you for all that you've done.", true},
    };
    // The four rows of the table and the calendar, which is checked on its own further down
    // because it has no issue.
    ASSERT_EQ(count("Publication"), 5);
    clsSettings settings;
    settings.setWorkingFolder(data);
    for (const auto &p : publications) {
        SCOPED_TRACE(p.name.toStdString());
        const qint32 id = idOf("Publication", "PublicationID", "PublicationName", p.name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(db.scalar("SELECT PublicationTypeID FROM Publication WHERE PublicationID = ?", {id}).toInt(), p.type);
        const QList<QSqlRecord> issues = db.rows("SELECT * FROM Issue WHERE PublicationID = ?", {id});
        ASSERT_EQ(issues.size(), 1);
        const QSqlRecord issue = issues.first();
        EXPECT_EQ(issue.value("IssueName").toString(), p.issue);
        EXPECT_EQ(issue.value("SubjectLine").toString(), p.subject);
        EXPECT_EQ(issue.value("TemplateID").toInt(), templates[p.templateName]);
        EXPECT_TRUE(issue.value("IssueDate").toString().endsWith(" 00:00:00")) << "no time of day";
        const QList<QSqlRecord> placed = db.rows("SELECT * FROM IssueContent WHERE IssueID = ?", {issue.value("IssueID")});
        ASSERT_EQ(placed.size(), 1);
        const QSqlRecord ic = placed.first();
        EXPECT_EQ(ic.value("Title").toString(), p.title);
        EXPECT_TRUE(ic.value("ContentArea").isNull());
        EXPECT_EQ(ic.value("Order").toInt(), 1);
        // These flags are stored as -1 when they are on, so a test for 1 would fail.
        for (const char *flag : {"DisplayInHTMLContentAreaList", "BackToTop", "Link", "ShowTitle"})
            EXPECT_EQ(ic.value(flag).toInt(), -1) << flag;
        EXPECT_EQ(ic.value("BackColor").toInt(), 16777215);
        EXPECT_EQ(ic.value("TextColor").toInt(), 0);
        const QSqlRecord content = db.rows("SELECT * FROM Content WHERE ContentID = ?", {ic.value("ContentID")}).first();
        EXPECT_EQ(content.value("ContentName").toString(), p.title);
        EXPECT_EQ(content.value("Text").toString(), p.text);
        // Written in the sample templates' font (Arial, 10 points): no placeholder of the template bodies.
        const QString font = QStringLiteral(R"(<font style="font-family:'Arial';font-size:10pt;">)") + p.text.toHtmlEscaped() + "</font>";
        // A card's text is the same font element inside a centred div. toHtmlEscaped() leaves
        // apostrophes as they are, so "all that you've done" appears unchanged in the HTML.
        EXPECT_EQ(content.value("HTML").toString(), p.card ? R"(<div align="center">)" + font + "</div>" : font);
        const QString rtf = content.value("RTF").toString();
        // RTF gives font sizes in half points, so the 10 points of the HTML are \fs20 here. The
        // \r\n pairs are part of what is compared. For a card \qc centres the paragraph, and \pard
        // resets the format after it.
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0{\\fonttbl\r\n{\\f0\\fswiss\\fcharset0\\fprq2 Arial;}\r\n"));
        EXPECT_TRUE(rtf.endsWith(p.card ? "\\qc\\plain\\f0\\fs20 " + p.text + "\\par\\pard\\par }" : "\\plain\\f0\\fs20 " + p.text + "\\par }"));
        // Asks the database whether the field is NULL, since toInt() would turn both NULL and 0
        // into 0.
        EXPECT_EQ(db.scalar("SELECT AuthorID IS NULL FROM Content WHERE ContentID = ?", {ic.value("ContentID")}).toInt(), 1);

        // The settings files: exactly the ten keys; the list and the template named.
        EXPECT_EQ(SettingsFileFixture::keysInFile(QStringLiteral("p%1.bvl").arg(id)), kPublicationKeys);
        // One clsSettings object is taken from id to id, so a value left over from the publication
        // before would fail the checks that follow.
        settings.setPublicationID(id);
        EXPECT_EQ(settings.m_lDefaultMailingList, list);
        EXPECT_EQ(settings.m_lDefaultTemplate, templates[p.templateName]);
        EXPECT_EQ(settings.m_sWebFileName, QString());
        EXPECT_EQ(settings.m_sDateFormat, "mmm d, yyyy");
        // The second settings file, with the letter a, belongs to the newsletter alone; the three
        // cards must not have one.
        EXPECT_EQ(QFileInfo::exists(SettingsFileFixture::settingsPath(QStringLiteral("a%1.bvl").arg(id))), !p.card);
    }
    const qint32 newsletter = idOf("Publication", "PublicationID", "PublicationName", "My Newsletter");
    EXPECT_EQ(SettingsFileFixture::keysInFile(QStringLiteral("a%1.bvl").arg(newsletter)), kPublicationKeys);
    // A negative id selects the settings of the publication's archive. If the newsletter had id 2,
    // then 2 would give an empty web file name and the mailing list, while -2 gives "archive.htm"
    // and no list.
    settings.setPublicationID(-newsletter);
    EXPECT_EQ(settings.m_sWebFileName, "archive.htm");
    EXPECT_EQ(settings.m_lDefaultMailingList, 0);
    EXPECT_EQ(settings.m_lDefaultTemplate, templates["My Template"]);

    // The calendar: its ten keys, no list, no web site, calendar.htm; no issue.
    const qint32 calendar = idOf("Publication", "PublicationID", "PublicationName", "My Calendar");
    EXPECT_EQ(db.scalar("SELECT PublicationTypeID FROM Publication WHERE PublicationID = ?", {calendar}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Issue WHERE PublicationID = ?", {calendar}).toInt(), 0);
    EXPECT_EQ(SettingsFileFixture::keysInFile(QStringLiteral("p%1.bvl").arg(calendar)), kPublicationKeys);
    settings.setPublicationID(calendar);
    EXPECT_EQ(settings.m_lDefaultMailingList, 0);
    EXPECT_EQ(settings.m_lDefaultFTP, 0);
    EXPECT_EQ(settings.m_lDefaultTemplate, templates["My Template"]);
    EXPECT_EQ(settings.m_sWebFileName, "calendar.htm");
    EXPECT_EQ(settings.m_lCalendarMonths, 0);

    // The list has no settings file: its settings are those of a list without one.
    EXPECT_FALSE(QFileInfo::exists(SettingsFileFixture::settingsPath(QStringLiteral("m%1.bvl").arg(list))));
    settings.setMailingListID(list);
    // Values that come from no file, as the line above has shown: clsSettings fills them in for a
    // list without one.
    EXPECT_EQ(settings.m_lSMTPPort, 25);
    EXPECT_EQ(settings.m_sSubscriptionSubscribeSubjectLine, "Subscription Confirmation");
}

TEST_F(FirstRun, TemplatesCacheRowsAndFiles)
{
    ASSERT_TRUE(initialSetup());
    // The clip art came out of the archive and is on no web site yet: each card shows its
    // picture from the copy in Cache until the picture goes to the user's web site.
    const QString archive = data + "graphics.zip";
    const QList<QSqlRecord> cache = db.rows("SELECT * FROM Cache ORDER BY CacheID");
    // Three pictures and four template pages. Sorted by CacheID the pictures come first, so their
    // rows are made before those of the pages that show them.
    ASSERT_EQ(cache.size(), 7);
    // Type 1 is a picture taken from the archive, type 2 a page taken from the application data
    // folder. The folder is stored without its final separator, hence chopped(1).
    const struct {
        QString name;
        int type;
        QString location;
    } rows[] = {
        {"sick.jpg", 1, archive},
        {"happybirthday.jpg", 1, archive},
        {"thankyou.jpg", 1, archive},
        {"my_template.htm", 2, appData.chopped(1)},
        {"birthday.htm", 2, appData.chopped(1)},
        {"thanks.htm", 2, appData.chopped(1)},
        {"getwell.htm", 2, appData.chopped(1)},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].name.toStdString());
        const QSqlRecord &r = cache[i];
        EXPECT_EQ(r.value("CacheName").toString(), rows[i].name);
        EXPECT_EQ(r.value("SourceName").toString(), rows[i].name);
        EXPECT_EQ(r.value("CacheType").toInt(), rows[i].type);
        EXPECT_EQ(r.value("SourceLocation").toString(), rows[i].location);
        const bool picture = rows[i].type == 1;
        // Nothing has been published yet, so the location is empty for both types. A picture
        // already has the name it will be published under, while a page has none.
        EXPECT_EQ(r.value("PublishLocation").toString(), QString());
        EXPECT_EQ(r.value("PublishName").toString(), picture ? rows[i].name : QString());
        // Rows of pages name this computer, on which their source folder lies; rows of pictures
        // leave the field NULL.
        if (picture)
            EXPECT_TRUE(r.value("MachineName").isNull());
        else
            EXPECT_EQ(r.value("MachineName").toString(), modExtLib::GetMachineName());
        EXPECT_TRUE(QFileInfo(data + "Cache/" + rows[i].name).isFile());
    }
    // The pictures are those of the shipped archive.
    EXPECT_EQ(readAll(data + "Cache/sick.jpg").left(3), QByteArray("\xff\xd8\xff"));

    const struct {
        QString name, file;
        qint32 selection, accent;
        QString logo, display;
    } templates[] = {
        {"My Template", "my_template.htm", 4, 16711680, "", ""},
        {"Happy Birthday", "birthday.htm", 1, 16711680, "file://" + data + "Cache/happybirthday.jpg",
         data + "Cache/happybirthday.jpg"},
        {"Thanks!", "thanks.htm", 1, 10498208, "file://" + data + "Cache/thankyou.jpg", data + "Cache/thankyou.jpg"},
        {"Get Well Soon", "getwell.htm", 1, 16711680, "file://" + data + "Cache/sick.jpg", data + "Cache/sick.jpg"},
    };
    clsSettings settings;
    settings.setWorkingFolder(data);
    for (const auto &t : templates) {
        SCOPED_TRACE(t.name.toStdString());
        const qint32 id = idOf("Template", "TemplateID", "TemplateName", t.name);
        settings.setTemplateID(id);
        EXPECT_EQ(settings.m_sHTMLFile, t.file);
        EXPECT_EQ(settings.BVNSelection, t.selection);
        EXPECT_EQ(settings.BVNAccentColor, t.accent);
        // The link colour starts out equal to the accent colour, so a single column of the table
        // serves both.
        EXPECT_EQ(settings.BVNLinkColor, t.accent);
        EXPECT_EQ(settings.BVNBackColor, 16777215);
        EXPECT_EQ(settings.BVNUseLogo, 1);
        EXPECT_EQ(settings.BVNLogo, t.logo);
        EXPECT_EQ(settings.BVNLogoDisplay, t.display);
        EXPECT_EQ(settings.BVNLogoAlignment, 1);
        EXPECT_EQ(settings.m_sFontName, "Arial");
        EXPECT_EQ(settings.m_lFontSize, 10);
        EXPECT_EQ(settings.BVNGreetingPhrase, "Hi [name]!");
        EXPECT_EQ(settings.BVNIssueSubtitle, 0);
        EXPECT_EQ(settings.BVNArchiveIssueDate, 1);
        EXPECT_EQ(settings.BVNIncludeLink, 1);
        EXPECT_EQ(settings.BVNUseBackground, 1);
        EXPECT_EQ(settings.BVNNewsletterBody, TemplateDefaults::NewsletterBody());
        EXPECT_EQ(settings.BVNHTMLCardBody, TemplateDefaults::HTMLCardBody());
        EXPECT_EQ(settings.BVNArchiveOptions, TemplateDefaults::ArchiveOptions());
        // The page twice: in the application data folder and its copy in Cache.
        const QByteArray page = readAll(appData + t.file);
        // Finding the marker also proves that the page could be read; otherwise the comparison
        // below might hold for two empty results.
        EXPECT_TRUE(page.contains("<!-- bvn_templatewizard -->"));
        EXPECT_EQ(readAll(data + "Cache/" + t.file), page);
        // With a logo both sides are true only if the page contains its address. Without one,
        // contains() finds the empty text in any page, but the second condition makes the left
        // side false, equal to the right.
        EXPECT_EQ(page.contains(t.logo.toUtf8()) && !t.logo.isEmpty(), !t.logo.isEmpty());
        // The page shows a picture that is there.
        if (!t.logo.isEmpty()) {
            EXPECT_TRUE(QFileInfo(QUrl(t.logo).toLocalFile()).isFile());
        }
        EXPECT_TRUE(page.contains("font-family:'Arial'"));
    }
}

// Once a sample picture is on the web, every template that showed its copy here names it there,
// its pages written anew, and shows no picture from this computer any more; a template showing
// another picture keeps it.
TEST_F(FirstRun, APictureOnTheWebIsNamedThereByEveryTemplateThatShowedItsCopy)
{
    ASSERT_TRUE(initialSetup());
    // The address by which a page shows the copy in Cache. It is used both to set the background
    // and to prove later that the address is gone.
    const QString local = modTemplatePictures::LocalAddress(data, "happybirthday.jpg");
    const QString web = QStringLiteral("http://web.example/pics/happybirthday.jpg");
    clsSettings settings;
    settings.setWorkingFolder(data);
    const qint32 birthday = idOf("Template", "TemplateID", "TemplateName", "Happy Birthday");
    const qint32 thanks = idOf("Template", "TemplateID", "TemplateName", "Thanks!");
    // The newsletter's template shows the same picture as its background, its page written as
    // the template editor writes it.
    const qint32 newsletter = idOf("Template", "TemplateID", "TemplateName", "My Template");
    // Selects the template first, because SaveTemplate() stores the settings of the id set last.
    settings.setTemplateID(newsletter);
    settings.BVNBackground = local;
    settings.SaveTemplate();
    // Saving the settings does not stand in for writing the pages, so both copies are built here.
    // They have to show the picture beforehand, or the later check that it is gone would be empty.
    for (const QString &path : {appData + "my_template.htm", data + "Cache/my_template.htm"})
        clsPreview::BuildFromSettings(settings, path);
    // Confirms the starting point: one template shows the picture as its logo and the other as its
    // background, and both count as local use.
    EXPECT_EQ(modTemplatePictures::LocalPictures(data, birthday), QStringList{"happybirthday.jpg"});
    EXPECT_EQ(modTemplatePictures::LocalPictures(data, newsletter), QStringList{"happybirthday.jpg"});

    modTemplatePictures::Published(data, "happybirthday.jpg", web);
    const QSqlRecord row = db.rows("SELECT PublishLocation, PublishName FROM Cache WHERE CacheName = 'happybirthday.jpg'").first();
    EXPECT_EQ(row.value(0).toString(), "http://web.example/pics");
    EXPECT_EQ(row.value(1).toString(), "happybirthday.jpg");
    const struct {
        qint32 id;
        QString file;
        bool logo;
    } named[] = {{birthday, "birthday.htm", true}, {newsletter, "my_template.htm", false}};
    for (const auto &t : named) {
        SCOPED_TRACE(t.file.toStdString());
        // Loads the template again, since Published() was given the folder, the picture and the
        // address but not this settings object.
        settings.setTemplateID(t.id);
        EXPECT_EQ(t.logo ? settings.BVNLogo : settings.BVNBackground, web);
        EXPECT_TRUE(modTemplatePictures::LocalPictures(data, t.id).isEmpty());
        for (const QString &path : {appData + t.file, data + "Cache/" + t.file}) {
            const QByteArray page = readAll(path);
            EXPECT_TRUE(page.contains(web.toUtf8())) << path.toStdString();
            // Checks the old address as well as the new one, because a page naming both would
            // still depend on this computer.
            EXPECT_FALSE(page.contains(local.toUtf8())) << path.toStdString();
        }
    }
    // The template with another picture must keep both its setting and its page.
    EXPECT_EQ(modTemplatePictures::LocalPictures(data, thanks), QStringList{"thankyou.jpg"});
    EXPECT_TRUE(readAll(data + "Cache/thanks.htm").contains(modTemplatePictures::LocalAddress(data, "thankyou.jpg").toUtf8()));
}

TEST_F(FirstRun, SecondStartDoesNothing)
{
    ASSERT_TRUE(initialSetup());
    const QString before = state();
    // Removed so that the samples already present have to stop the second start by themselves. It
    // also lets the last line show that a start which makes nothing writes no value.
    Registry::deleteValue(Registry::Root::LocalMachine, kSettingsKey, QStringLiteral("InitialSetup"));
    EXPECT_FALSE(initialSetup());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(initialSetupValue().isValid());
}

TEST_F(FirstRun, AnyPublicationStopsTheSet)
{
    // A single card with no issue, template or list is enough, so the condition is any row in
    // Publication and not the presence of the samples.
    db.add("Publication", {{"PublicationName", "Cards"}, {"PublicationTypeID", modSchema::PublicationType::GreetingCard}});
    const QString before = state();
    EXPECT_FALSE(initialSetup());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(initialSetupValue().isValid());
}

TEST_F(FirstRun, SecondSetBesideTheFirstReplacesNoFile)
{
    // A list of the same name already exists. The set neither reuses nor replaces it, which is why
    // three are expected at the end: this one and one from each set.
    db.add("MailingList", {{"MailingListName", "My Mailing List"}});
    ASSERT_TRUE(initialSetup());
    std::map<QString, QByteArray> first;
    for (const QString &f : filesIn(data + "Cache"))
        first[f] = readAll(data + "Cache/" + f);
    // The page has the same name in both folders, so the copy outside Cache gets a prefix to keep
    // the two apart in the map.
    first["appdata:my_template.htm"] = readAll(appData + "my_template.htm");
    // The user removes every publication; the next start makes a further set.
    db.exec("DELETE FROM Publication");
    QFile::remove(data + "graphics.zip");
    modSetup::PrepareDataFolder(); // the archive comes back
    ASSERT_TRUE(initialSetup());

    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM MailingList WHERE MailingListName = 'My Mailing List'").toInt(), 3);
    EXPECT_EQ(count("Template"), 8);
    for (const auto &[file, bytes] : first) {
        // "appdata:" is eight characters long, so mid(8) leaves the file name.
        const QString path = file.startsWith("appdata:") ? appData + file.mid(8) : data + "Cache/" + file;
        EXPECT_EQ(readAll(path), bytes) << file.toStdString();
    }
    // The second set's rows and settings name its own files.
    const QList<QSqlRecord> second = db.rows("SELECT CacheName, SourceName FROM Cache ORDER BY CacheID LIMIT 7 OFFSET 7");
    QStringList names;
    for (const QSqlRecord &r : second)
        names << r.value(0).toString();
    // A taken name gets its number before the extension, as in "sick_2.jpg", so the file type is
    // kept.
    EXPECT_EQ(names, (QStringList{"sick_2.jpg", "happybirthday_2.jpg", "thankyou_2.jpg", "my_template_2.htm",
                                  "birthday_2.htm", "thanks_2.htm", "getwell_2.htm"}));
    EXPECT_EQ(second.first().value(1).toString(), "sick.jpg") << "the web site's name stays";
    clsSettings settings;
    settings.setWorkingFolder(data);
    // idOf() returns the newest template of this name, the one from the second set.
    settings.setTemplateID(idOf("Template", "TemplateID", "TemplateName", "Happy Birthday"));
    EXPECT_EQ(settings.m_sHTMLFile, "birthday_2.htm");
    EXPECT_EQ(settings.BVNLogoDisplay, data + "Cache/happybirthday_2.jpg");
    EXPECT_TRUE(QFileInfo(appData + "birthday_2.htm").isFile());
    // The renamed copy holds the same picture as the first.
    EXPECT_EQ(readAll(data + "Cache/sick_2.jpg"), first["sick.jpg"]);
}

// One archive and what it should leave behind. When present is false no file is written and
// entries is not used. An entry with true as its third value is a link, and its second value is
// then the target.
struct ArchiveCase {
    const char *why;
    std::vector<ZipFixture::Entry> entries;
    bool present;
    QStringList pictures; // in Cache afterwards, each with its row
};

TEST_F(FirstRun, HostileOrMissingArchiveLeavesThePicturesOut)
{
    const ArchiveCase cases[] = {
        {"escapes with ..", {{"sick.jpg", "x"}, {"../../evil.jpg", "evil"}}, true, {}},
        {"absolute path", {{"/tmp/brevant-evil.jpg", "evil"}}, true, {}},
        {"link out of Cache", {{"thankyou.jpg", "/etc/passwd", true}}, true, {}},
        {"no archive at all", {}, false, {}},
        {"an archive with one of the pictures", {{"sick.jpg", "x"}}, true, {"sick.jpg"}},
    };
    for (const ArchiveCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one data folder, so what would affect the next pass is cleared first. A
        // remaining publication would stop the set, and old Cache rows or pictures would be taken
        // for new ones. Templates stay, since nothing below counts them.
        db.exec("DELETE FROM Publication");
        db.exec("DELETE FROM Cache");
        QDir(data + "Cache").removeRecursively();
        QFile::remove(data + "graphics.zip");
        if (c.present)
            ZipFixture::write(data + "graphics.zip", c.entries);
        // The set counts as made even without its pictures.
        ASSERT_TRUE(initialSetup());
        // Nothing else came out of the archive, nothing landed outside Cache, and only a
        // picture that is there has a row: the rest of the set is made all the same.
        QStringList pictures;
        // Leaves out the template pages, which are made without the archive and also lie in Cache.
        for (const QString &f : filesIn(data + "Cache"))
            if (!f.endsWith(".htm"))
                pictures << f;
        EXPECT_EQ(pictures, c.pictures);
        // Seen from Cache, "../../" leads to the folder above data. The data folder is checked as
        // well, in case only one of the two steps were taken.
        EXPECT_FALSE(QFileInfo::exists(TestEnvironment::home() + "evil.jpg"));
        EXPECT_FALSE(QFileInfo::exists(data + "evil.jpg"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/brevant-evil.jpg"));
        QStringList rows;
        for (const QSqlRecord &r : db.rows("SELECT CacheName FROM Cache WHERE CacheType = 1 ORDER BY CacheID"))
            rows << r.value(0).toString();
        // Rows and files must agree: a row without its file would name a picture that cannot be
        // shown.
        EXPECT_EQ(rows, c.pictures);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Cache WHERE CacheType = 2").toInt(), 4);
        EXPECT_EQ(count("Publication"), 5);
    }
}

// The answer goes to the one error box, and made tells whether initialSetup() should then succeed.
struct FailureCase {
    const char *why;
    int answer; // to the error box
    bool made;
};

TEST_F(FirstRun, FailureHalfWayLeavesNothing)
{
    // Retry has to come last. It leaves a finished set behind, whose publications would stop any
    // further pass before the failure is reached.
    const FailureCase cases[] = {
        {"abort", MessageBox::Abort, false},
        {"ignore: the set is not made in part", MessageBox::Ignore, false},
        {"retry once the cause is gone", MessageBox::Retry, true},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The last card's issue cannot be stored: every earlier row and file is made by then.
        db.exec("CREATE TRIGGER fail_thanks BEFORE INSERT ON Issue WHEN NEW.IssueName = 'Thank You' "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        const QString before = state();
        std::vector<MessageBox::Request> boxes;
        // For Retry the trigger is dropped while the box is being answered, so the cause is gone
        // before the next attempt begins. With the other answers it stays.
        MessageBox::setAnswerer([&](const MessageBox::Request &r) {
            boxes.push_back(r);
            if (c.answer == MessageBox::Retry)
                db.exec("DROP TRIGGER IF EXISTS fail_thanks");
            return QVariant(c.answer);
        });
        EXPECT_EQ(initialSetup(), c.made);
        MessageBox::setAnswerer({});
        // One box for each pass: neither Abort nor Ignore leads to a second message, and the
        // attempt after Retry runs without one.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains("disk is full")) << boxes[0].text.toStdString();
        if (c.made) {
            // The numbers of a single set, four issues because the calendar has none. Rows left by
            // the failed attempt would make them higher.
            EXPECT_EQ(count("Publication"), 5);
            EXPECT_EQ(count("Issue"), 4);
            EXPECT_EQ(count("Cache"), 7);
            EXPECT_EQ(initialSetupValue(), QVariant(qint32(-1)));
        } else {
            // The state includes both folders, so files written before the failure must be gone as
            // well as the rows.
            EXPECT_EQ(state(), before);
            EXPECT_FALSE(initialSetupValue().isValid());
        }
        // After Abort or Ignore the trigger still exists, and creating it again in the next pass
        // would fail.
        db.exec("DROP TRIGGER IF EXISTS fail_thanks");
    }
}

// A settings file of an earlier database under the id a sample takes, damaged: the user hears of
// it, and the sample's settings written over it leave the damaged bytes beside it, where the box
// said they are.
TEST_F(FirstRun, ADamagedSettingsFileUnderASamplesIdIsKeptBesideIt)
{
    const QString settings = data + "Settings/";
    QDir().mkpath(settings);
    const QByteArray damaged = "not a settings file";
    // The name ending in ".damaged" is already taken, so the copy made now has to go to
    // ".damaged.1" and must not replace the older one.
    for (const auto &[name, bytes] : {std::pair{"p1.bvl", damaged}, {"p1.bvl.damaged", QByteArray("an older copy")}}) {
        QFile f(settings + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::vector<MessageBox::Request> boxes;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        boxes.push_back(r);
        return QVariant(int(MessageBox::Ignore));
    });
    ASSERT_TRUE(initialSetup());
    // One message for one damaged file, although the set writes several settings files.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("The settings file " + settings + "p1.bvl is damaged")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith("A copy of it is kept as " + settings + "p1.bvl.damaged.1.")) << boxes[0].text.toStdString();
    // Both copies are compared by content: the new one holds the damaged bytes and the older one
    // is untouched.
    EXPECT_EQ(readAll(settings + "p1.bvl.damaged.1"), damaged);
    EXPECT_EQ(readAll(settings + "p1.bvl.damaged"), "an older copy");
    // The sample calendar's settings are in place.
    clsSettings calendar;
    calendar.setWorkingFolder(data);
    calendar.setPublicationID(idOf("Publication", "PublicationID", "PublicationName", "My Calendar"));
    // Shows that the test met its case: the calendar is the first publication made in the empty
    // table and gets id 1, the number in "p1.bvl".
    EXPECT_EQ(calendar.PublicationID(), 1);
    EXPECT_EQ(calendar.m_sWebFileName, "calendar.htm");
    // Loading the new settings raised no further box, so the file written over the damaged one can
    // be read.
    EXPECT_EQ(boxes.size(), 1u);
}

// The welcome page calls CreateFirstMailingList() by itself, without InitialSetup(). It returns
// the id of the new list, to which the one sample member belongs, and makes none of the rest of
// the set.
TEST_F(FirstRun, WelcomePageMakesOnlyTheList)
{
    clsPreview preview;
    preview.WorkingFolder = data;
    const qint32 id = preview.CreateFirstMailingList();
    EXPECT_GT(id, 0);
    EXPECT_EQ(count("MailingList"), 1);
    EXPECT_EQ(count("Member"), 1);
    EXPECT_EQ(db.scalar("SELECT MailingListID FROM Member").toInt(), id);
    for (const char *t : {"Template", "Cache", "Publication", "Issue"})
        EXPECT_EQ(count(t), 0) << t;
    // The list gets no settings file, just as in the full set.
    EXPECT_TRUE(QDir(data + "Settings").entryList({"*.bvl"}, QDir::Files).isEmpty());
}

}
