/*
 * Checks which folder path each numeric kind yields, and how help topics become local URLs shown
 * in a single window. The data folder tests set up three inputs, the registry value, the default
 * folder and a database beside the program, then read back both the returned path and the
 * registry, since a lookup may also write. The tests share one home folder and registry, so each
 * puts in place the state it depends on.
 */
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shared/settings/HelpViewer.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modBrevant_Help.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

using modBrevant::GetFolder;
using Registry::Root;

namespace {

const QString kKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

QVariant storedDataFolder()
{
    return Registry::read(Root::CurrentUser, kKey, "DatabaseFolder");
}

}

TEST(GetFolder, DataFolderFromTheRegistryWhenItExists)
{
    // Stored without a trailing slash, while GetFolder returns it with one; the registry must keep
    // the form it had.
    const QString mine = TestEnvironment::home() + "mydata";
    QDir().mkpath(mine);
    Registry::write(Root::CurrentUser, kKey, "DatabaseFolder", mine, Registry::String);
    // The default folder exists as well, so the result shows that an existing stored folder wins
    // over it.
    QDir().mkpath(Folders::defaultDataFolder());
    EXPECT_EQ(GetFolder(1), mine + "/");
    EXPECT_EQ(storedDataFolder().toString(), mine); // left alone
}

TEST(GetFolder, DataFolderFallsBackAndIsWrittenBackWithoutTrailingSlash)
{
    const QString programDatabase = Folders::programFolder() + "bvn.mdb";
    // The column written is what the registry must hold after the call: the expected path less its
    // last character, the slash. An absent value and an empty one both read back as an empty
    // string, so QString() stands for "nothing recorded".
    const struct {
        const char *what;
        QVariant stored;
        bool defaultExists;
        bool programHoldsDatabase;
        QString expected;
        QString written;
    } cases[] = {
        {"nothing stored, set-up made the data folder", QVariant(), true, false, Folders::defaultDataFolder(),
         Folders::defaultDataFolder().chopped(1)},
        {"stored folder gone, set-up made the data folder", TestEnvironment::home() + "gone", true, false,
         Folders::defaultDataFolder(), Folders::defaultDataFolder().chopped(1)},
        {"nothing stored, the databases beside the program", QVariant(), false, true, Folders::programFolder(),
         Folders::programFolder().chopped(1)},
        // Before set-up has run the program folder is only borrowed: recorded, it would send
        // set-up's databases there as well.
        {"nothing stored, set-up not yet run", QVariant(), false, false, Folders::programFolder(), QString()},
        {"empty value stored, set-up not yet run", QString(), false, false, Folders::programFolder(), QString()},
    };
    for (const auto &c : cases) {
        Registry::deleteValue(Root::CurrentUser, kKey, "DatabaseFolder");
        // An invalid QVariant means no value at all, while QString() makes a valid one and is
        // stored as an empty value; the first and last rows differ in this.
        if (c.stored.isValid())
            Registry::write(Root::CurrentUser, kKey, "DatabaseFolder", c.stored, Registry::String);
        // Rows run in one home folder, so the default folder made for an earlier row has to go
        // when a later row needs it absent.
        if (c.defaultExists)
            QDir().mkpath(Folders::defaultDataFolder());
        else
            QDir(Folders::defaultDataFolder()).removeRecursively();
        QDir().mkpath(Folders::programFolder());
        QFile::remove(programDatabase);
        if (c.programHoldsDatabase) {
            // Opening for writing creates an empty file, and that is enough here: the lookup is
            // expected to go by the file being there.
            QFile f(programDatabase);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(GetFolder(1), c.expected) << c.what;
        EXPECT_EQ(storedDataFolder().toString(), c.written) << c.what;
        // Guards the rows themselves: a stored folder must still be missing after the call,
        // otherwise the fallback was not what got tested.
        EXPECT_FALSE(QFileInfo::exists(c.stored.toString()) && !c.stored.toString().isEmpty()) << c.what;
    }
    QFile::remove(programDatabase);
}

TEST(GetFolder, AppDataKindsAreCreatedPrivateAndEndInSlash)
{
    const QString docs = Folders::documentsFolder();
    // The folder must not exist yet, because the permissions checked below are those GetFolder
    // gives on creation. If something made it earlier, the test stops here.
    ASSERT_FALSE(QFileInfo::exists(docs));
    EXPECT_EQ(GetFolder(11), docs + "Temp/");
    EXPECT_TRUE(QFileInfo(docs + "Temp").isDir());
    // The parent is checked along with Temp, since asking for kind 11 creates both levels and
    // neither may be readable by group or others.
    for (const QString &folder : {docs, docs + "Temp"})
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
                  QFile::Permissions())
            << folder.toStdString();
    EXPECT_EQ(GetFolder(12), docs);
    EXPECT_EQ(GetFolder(13), docs);
    EXPECT_TRUE(QFileInfo(docs).isDir());
}

TEST(GetFolder, OtherKindsAreEmpty)
{
    // Values on both sides of the kinds tested above (1 and 11 to 13), plus a negative and a large
    // one.
    for (int kind : {0, 2, 5, 10, 14, -1, 100})
        EXPECT_EQ(GetFolder(kind), QString()) << kind;
}

TEST(ShowHelp, TopicsResolveInsideTheHelpFolder)
{
    const QString help = QDir::cleanPath(Folders::resourcePath("help"));
    const struct {
        QString topic;
        QString path;
        QString fragment;
    } cases[] = {
        {"v2/contents.htm", help + "/v2/contents.htm", QString()},
        {"v2/incoming_email_settings.htm#phrases", help + "/v2/incoming_email_settings.htm", "phrases"},
        {"", help + "/index.htm", QString()},
        {"../../etc/passwd", QString(), QString()},
        {"v2/../../outside.htm", QString(), QString()},
    };
    // A topic that climbs out gives an empty URL, hence an empty path. "v2/../../outside.htm"
    // starts inside, but its first ".." returns to the help folder and the second leaves it, so
    // looking at the start of the topic would not be enough.
    for (const auto &c : cases) {
        const QUrl url = modBrevant::HelpTopicUrl(c.topic);
        EXPECT_EQ(url.toLocalFile(), c.path) << c.topic.toStdString();
        EXPECT_EQ(url.fragment(), c.fragment) << c.topic.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(help + "/index.htm"));
}

TEST(ShowHelp, OpensOneWindowWithScriptsOff)
{
    modBrevant::ShowHelp("index.htm");
    modBrevant::ShowHelp("v2/contents.htm");
    HelpViewer *viewer = nullptr;
    int count = 0;
    // The cast gives null for other top-level widgets, so only help windows are counted; the
    // second ShowHelp must have reused the first window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<HelpViewer *>(w)) {
            viewer = v;
            ++count;
        }
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->topic(), modBrevant::HelpTopicUrl("v2/contents.htm"));
    EXPECT_FALSE(viewer->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_FALSE(viewer->page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    viewer->close();
    // Lets events pending after the close be handled before the next test.
    QApplication::processEvents();
}
