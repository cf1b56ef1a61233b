/*
 * Checks the settings kept for each publication and the upload target worked out from them. The
 * tests put files on disk under dataFolder() and read them back through a new clsSettings, so a
 * value has to survive the trip through its file. For an upload three sources must be in place
 * before LoadUploadTarget runs: the registry value naming the database folder, the Issue table in
 * that folder, and the saved publication and site files. The results land in members of the same
 * object, while failures arrive as BvnError.
 */
#include "support/SettingsFileFixture.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shared/settings/clsSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

namespace {

// Setting the id is what loads the values, so the working folder has to be set before it. The
// tests read the members straight away, with no load call in between.
std::unique_ptr<clsSettings> publication(qint32 id)
{
    auto s = std::make_unique<clsSettings>();
    s->setWorkingFolder(dataFolder());
    s->setPublicationID(id);
    return s;
}

// Only the host is filled in, because the upload tests tell one site from another by its host.
void saveSite(qint32 id, const QString &host)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setFTPID(id);
    s.m_sHost = host;
    s.SaveFTP();
}

// A main database holding just the issue fields an upload reads.
void makeDatabase(const QString &path)
{
    // SQLite makes a missing database file when it is opened, but not a missing folder.
    QDir().mkpath(QFileInfo(path).path());
    {
        // The inner block ends the life of db and q before removeDatabase below. Qt wants no open
        // query or connection object left when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "publication-test");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Issue (IssueID INTEGER PRIMARY KEY AUTOINCREMENT, LocationOnline TEXT, "
                           "WebFileName TEXT, IssueDate TEXT)"));
        // The locations cover a site id with a folder, Null, an empty text, an id that is no
        // number, and an id alone. Null and empty are separate rows because the column can hold
        // either.
        const struct {
            int id;
            QVariant location, file, date;
        } rows[] = {
            {1, "3 /news/2025", QVariant(), "2025-03-07 00:00:00"},
            {2, QVariant(), "spring.html", "2025-04-01 00:00:00"},
            {3, "", "", "2025-12-31 10:00:00"},
            {4, "x /folder", "", "2025-01-01 00:00:00"},
            {5, "3", "", "2025-01-02 00:00:00"},
        };
        for (const auto &r : rows) {
            q.prepare("INSERT INTO Issue (IssueID, LocationOnline, WebFileName, IssueDate) VALUES (?, ?, ?, ?)");
            // The values are bound by position, so these calls must keep the column order of the
            // INSERT.
            q.addBindValue(r.id);
            q.addBindValue(r.location);
            q.addBindValue(r.file);
            q.addBindValue(r.date);
            ASSERT_TRUE(q.exec());
        }
    }
    // Frees the connection name, since one test calls this helper more than once.
    QSqlDatabase::removeDatabase("publication-test");
}

}

TEST(PublicationSettings, MissingFileGivesTheDefaults)
{
    const auto s = publication(5);
    EXPECT_EQ(s->PublicationID(), 5);
    EXPECT_EQ(s->m_sDateFormat, "mmm d, yyyy");
    EXPECT_EQ(s->m_sExtension, "htm");
    // Pointers to members let one loop cover the number fields. The get() is needed because
    // unique_ptr has no ->* operator.
    for (auto m : {&clsSettings::m_lDefaultMailingList, &clsSettings::m_lDefaultTemplate, &clsSettings::m_lDefaultFTP,
                   &clsSettings::m_lCalendarMonths, &clsSettings::m_lArticleEntry, &clsSettings::m_lWeekly})
        EXPECT_EQ(s.get()->*m, 0);
    EXPECT_EQ(s->m_sDefaultFTPFolder, QString());
    EXPECT_EQ(s->m_sWebFileName, QString());
}

TEST(PublicationSettings, SaveAndLoadGiveBackTheTenMembersAndArchiveIdsUseTheirOwnFile)
{
    // The sign of the id picks the file: 7 goes to p7.bvl and -7 to a7.bvl. Zero counts as a
    // publication and goes to p0.bvl.
    const struct {
        qint32 id;
        const char *file;
    } cases[] = {{7, "p7.bvl"}, {0, "p0.bvl"}, {-7, "a7.bvl"}};
    for (const auto &c : cases) {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setPublicationID(c.id);
        s.m_sDateFormat = "d mmmm yyyy";
        s.m_sExtension = "html";
        s.m_lDefaultMailingList = 2;
        // The one value that differs between the cases: 10, 3 and -4 for the ids 7, 0 and -7. It
        // shows when a record was read from another case's file.
        s.m_lDefaultTemplate = 3 + c.id;
        s.m_lDefaultFTP = 4;
        s.m_sDefaultFTPFolder = "/news";
        s.m_sWebFileName = "index.html";
        s.m_lCalendarMonths = 12;
        s.m_lArticleEntry = 1;
        s.m_lWeekly = -1;
        s.SavePublication();
        // The lists are compared in sequence, so the order of the keys in the file is checked as
        // well as their names.
        EXPECT_EQ(keysInFile(c.file),
                  QStringList({"DateFormat", "Extension", "DefaultMailingList", "DefaultTemplate", "DefaultFTP",
                               "DefaultFTPFolder", "WebFileName", "CalendarMonths", "ArticleEntry", "Weekly"}))
            << c.file;
    }
    // Loading waits until all three files are written, so a save that had overwritten another id's
    // file would be noticed here.
    for (const auto &c : cases) {
        const auto t = publication(c.id);
        EXPECT_EQ(t->m_sDateFormat, "d mmmm yyyy");
        EXPECT_EQ(t->m_sExtension, "html");
        EXPECT_EQ(t->m_lDefaultMailingList, 2);
        EXPECT_EQ(t->m_lDefaultTemplate, 3 + c.id) << c.file;
        EXPECT_EQ(t->m_lDefaultFTP, 4);
        EXPECT_EQ(t->m_sDefaultFTPFolder, "/news");
        EXPECT_EQ(t->m_sWebFileName, "index.html");
        EXPECT_EQ(t->m_lCalendarMonths, 12);
        EXPECT_EQ(t->m_lArticleEntry, 1);
        EXPECT_EQ(t->m_lWeekly, -1);
    }
}

TEST(PublicationSettings, StoredValuesThatAreEmptyOrNoNumbers)
{
    writeRecords("p2.bvl", {{"ArticleEntry", "top"}, {"DateFormat", ""}, {"CalendarMonths", "6"},
                            {"CalendarMonths", "many"}, {"extension", "html"}});
    const auto s = publication(2);
    EXPECT_EQ(s->m_lArticleEntry, 0);
    EXPECT_EQ(s->m_sDateFormat, QString()); // empty is taken, not the default
    EXPECT_EQ(s->m_lCalendarMonths, 6);     // a later value that is no number is skipped
    // Keys are matched with their case: "extension" is not taken for Extension, and the default
    // stays.
    EXPECT_EQ(s->m_sExtension, "htm");
}

TEST(PublicationSettings, DamagedFileIsReported)
{
    QDir().mkpath(dataFolder() + "Settings");
    QFile f(settingsPath("p4.bvl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("99:nonsense");
    f.close();
    // Has to exist before the load, because the report is made while setPublicationID reads the
    // file.
    ScopedReporter reporter;
    const auto s = publication(4);
    // A damaged file does not throw here: it gives one report and leaves the defaults. The ASSERT
    // also keeps the index in the next line within range.
    ASSERT_EQ(reporter.reports().size(), 1u);
    EXPECT_EQ(reporter.reports()[0].procedure, "ctlPublicationSettings_PublicationID");
    EXPECT_EQ(s->m_sExtension, "htm");
}

TEST(PublicationSettings, UploadTargetOfAnIssue)
{
    // dataFolder() ends in a separator, which is cut off before storing. The later comparison of
    // DatabaseFolder() with dataFolder() thus shows that it is put back.
    Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder",
                    dataFolder().chopped(1), Registry::String);
    makeDatabase(dataFolder() + "bvn.mdb");
    saveSite(3, "site3.example.com");
    saveSite(8, "site8.example.com");
    {
        // Publication 1 points to site 8 and its archive, -1, to site 3, so the host found tells
        // which record was used.
        clsSettings p;
        p.setWorkingFolder(dataFolder());
        p.setPublicationID(1);
        p.m_lDefaultFTP = 8;
        p.m_sDefaultFTPFolder = "/pub";
        p.m_sExtension = "html";
        p.SavePublication();
        p.setPublicationID(-1);
        p.m_lDefaultFTP = 3;
        p.m_sDefaultFTPFolder = "/archive";
        p.SavePublication();
    }

    // Issue 1 has the location "3 /news/2025", so site 3 and that folder win over site 8 and /pub.
    // It has no web file name, so its date 2025-03-07 and the extension html give 20250307.html. A
    // Null or empty location falls back to the publication's own site and folder.
    const struct {
        const char *what;
        qint32 publication, issue;
        QString host, folder, file;
    } cases[] = {
        {"issue with its own location", 1, 1, "site3.example.com", "/news/2025", "20250307.html"},
        {"issue with a web file name", 1, 2, "site8.example.com", "/pub", "spring.html"},
        {"issue with empty fields", 1, 3, "site8.example.com", "/pub", "20251231.html"},
        {"location without a folder", 1, 5, "site3.example.com", "", "20250102.html"},
        {"archive page", -1, 0, "site3.example.com", "/archive", "kept"},
    };
    for (const auto &c : cases) {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.UploadPublication = c.publication;
        s.UploadIssue = c.issue;
        // A starting value that the look-up of an issue must replace. Issue 0 has no row to read,
        // so there it stays.
        s.UploadIssueFile = "kept";
        s.LoadUploadTarget();
        EXPECT_EQ(s.m_sHost, c.host) << c.what;
        EXPECT_EQ(s.UploadFolder, c.folder) << c.what;
        EXPECT_EQ(s.UploadIssueFile, c.file) << c.what;
        EXPECT_EQ(s.DatabaseFolder(), dataFolder()) << c.what;
        EXPECT_EQ(s.DatabaseName(), "bvn.mdb") << c.what;
    }
    for (const QString &name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(name.startsWith("clsSettings_")) << name.toStdString(); // each look-up closes its own
}

TEST(PublicationSettings, UploadTargetFailuresReachTheCaller)
{
    Registry::write(Registry::Root::CurrentUser, "Software\\BVN\\2.0\\Settings", "DatabaseFolder",
                    dataFolder().chopped(1), Registry::String);
    // Issue 4 has the location "x /folder", whose first part cannot be read as a site id.
    const struct {
        const char *what;
        bool database;
        qint32 issue;
        long number;
    } cases[] = {
        {"no database", false, 1, 3024},
        {"no such issue", true, 99, 3021},
        {"site id is no number", true, 4, BvnErr::TypeMismatch},
    };
    for (const auto &c : cases) {
        // Removes what the case before left behind. Otherwise the table would already exist when
        // makeDatabase creates it.
        QFile::remove(dataFolder() + "bvn.mdb");
        if (c.database)
            makeDatabase(dataFolder() + "bvn.mdb");
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.UploadPublication = 1;
        s.UploadIssue = c.issue;
        try {
            s.LoadUploadTarget();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
        EXPECT_EQ(QFile::exists(dataFolder() + "bvn.mdb"), c.database) << c.what; // never made by the look-up
    }
}

TEST(PublicationSettings, UploadTargetWithoutStoredFolderUsesTheAppDataFolder)
{
    // No folder is written to the registry and no database is made. With issue 0 the call still
    // succeeds, so only the folder's fallback is checked.
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.UploadPublication = 1;
    s.UploadIssue = 0;
    s.LoadUploadTarget();
    EXPECT_EQ(s.DatabaseFolder(), Folders::documentsFolder());
}
