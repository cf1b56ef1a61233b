/*
 * Drives the main window through its start, its use and its close, and checks the screen, the
 * files, the registry values and the message boxes that result. A typical test makes the data
 * folder with prepareData(), calls start() with the result it expects, acts on the window and
 * calls close(), often followed by a second start that shows what was kept. A box has to be
 * announced with expect() before the start that raises it, because the fixture answers boxes as
 * they come. Tests that loop over cases destroy the windows and reset the state between passes.
 * One test runs the built program as a process of its own to see its exit status.
 */
#include "BrevantFixture.h"

#include "main/replies/DataControl.h"
#include "main/ground/MyTab.h"
#include "main/ground/clsViews.h"
#include "platform/Twips.h"
#include "shared/util/modExtLib_Window.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"
#include "support/SmallDisk.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <iostream>
#include <memory>
#include "support/TryCheck.h"

TEST_F(BrevantTest, StartsOnAPreparedDataFolderWithTheHomePane)
{
    prepareData();
    frmBrevant *w = start();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Brevant 2.0"));
    EXPECT_EQ(w->m_sWorkingFolder, Folders::withSlash(dataFolder()));
    EXPECT_TRUE(modBrevant::m_oMainDatabase.isOpen());
    EXPECT_TRUE(modBrevant::m_oResponseDatabase.isOpen());

    // Each root node is looked up by its key, not by its position, so the order in the tree is not
    // tested here.
    const std::pair<const char *, const char *> roots[] = {{"_home", "Brevant"},
                                                           {"_publications", "Publications"},
                                                           {"_cards", "Greeting Cards"},
                                                           {"_mailinglists", "Mailing Lists"},
                                                           {"_calendars", "Calendars"},
                                                           {"_templates", "Templates"}};
    for (const auto &[key, text] : roots) {
        QTreeWidgetItem *n = w->node(QLatin1String(key));
        ASSERT_NE(n, nullptr) << key;
        EXPECT_EQ(n->text(0), QLatin1String(text));
    }
    EXPECT_EQ(w->node(QStringLiteral("_publications"))->parent(), w->node(QStringLiteral("_home")));

    // Without tree.dat the home node is selected and shown.
    EXPECT_EQ(NavigationTree::key(w->TreeView1()->currentItem()), QStringLiteral("_home"));
    QWidget *home = child(w, "picWizard");
    EXPECT_FALSE(home->isHidden());
    // Just one pane may be visible at a time. Going through panes() also covers a pane added
    // later, as long as it is in that list.
    for (QWidget *pane : w->panes())
        if (pane != home) {
            EXPECT_TRUE(pane->isHidden()) << pane->objectName().toStdString();
        }
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Brevant"));

    // The start makes these subfolders itself. The tests of a failed start rely on that when they
    // take a missing Preview folder as the sign that nothing was made.
    for (const char *sub : {"Preview", "Cache", "Settings", "Templates", "Temp"})
        EXPECT_TRUE(QFileInfo(w->m_sWorkingFolder + QLatin1String(sub)).isDir()) << sub;
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("Temp")).isDir());
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("Brevant")).isDir());

    // The running timer is how these tests recognise a start-up that went through to its end.
    // After an aborted start-up it is not active.
    EXPECT_TRUE(w->Timer1()->isActive());
    // Without a stored place the splitter gives the tree at least its 2550 twips.
    EXPECT_GE(w->m_lSplitterPos, 2550);
}

// The sample set is made by the first start, not by prepareData(), and so is the question for the
// proof address.
TEST_F(BrevantTest, AFreshDatabaseShowsTheSamplesAndAsksForTheProofAddressOnce)
{
    prepareData();
    frmBrevant *w = start();
    EXPECT_EQ(proofQuestions, 1);
    const std::pair<const char *, int> shown[] = {{"lvwPublications", 1}, {"lvwCalendars", 1}, {"lvwGreetingCards", 3},
                                                  {"lvwTemplates", 4}, {"lvwMailingLists", 1}};
    for (const auto &[list, items] : shown)
        EXPECT_EQ(child<QTreeWidget>(w, list)->topLevelItemCount(), items) << list;
    EXPECT_EQ(w->node(QStringLiteral("_mailinglists"))->childCount(), 1);

    // The address went into the first list's settings file: no question at the next start.
    const qint32 listId = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
    // A separate settings object reads the address back, so the check covers what was stored and
    // not what the window holds in memory.
    clsSettings settings;
    settings.setWorkingFolder(w->m_sWorkingFolder);
    settings.setMailingListID(listId);
    EXPECT_EQ(settings.m_sSendingEmailPreview, QStringLiteral("proof@example.com"));
    close(w);
    // The second start meets the stored address, so the count of questions stays at 1.
    start();
    EXPECT_EQ(proofQuestions, 1);
}

TEST_F(BrevantTest, AProofAddressThatIsNoAddressIsNotStoredAndAskedAgain)
{
    // The two ways of giving no usable address: an invalid QVariant, which carries no answer, and
    // a text that is no address.
    const QVariant answers[] = {QVariant(), QVariant(QStringLiteral("not an address"))};
    for (const QVariant &given : answers) {
        prepareData();
        proofAnswer = given;
        expect(QStringLiteral("You didn't set up the sample issue email address for Brevant. To enter this setting "
                              "later, right-click on the mailing list and choose Settings."),
               int(MessageBox::OK));
        frmBrevant *w = start();
        // The address question is recorded in seen as well. The notice follows it, so it is the
        // last entry.
        EXPECT_EQ(seen.back().title, QStringLiteral("Sample Issue Email Address"));
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Information);
        close(w);
        proofAnswer = QStringLiteral("proof@example.com");
        // The counter runs on through both passes, so the second start is measured against its
        // value just before. Each pass asks twice, which makes 4 in the end.
        const int asked = proofQuestions;
        w = start();
        EXPECT_EQ(proofQuestions, asked + 1);
        close(w);
        // The next answer has to meet a fresh database, or the address stored by the second start
        // would suppress the question.
        windows.clear();
        QDir(dataFolder()).removeRecursively();
    }
}

// Each of the two databases is needed for the start. When one is absent, the start ends before
// folders are made, and the later close stores nothing.
TEST_F(BrevantTest, AMissingDatabaseEndsTheStartBeforeAnythingIsMadeOrStored)
{
    for (const char *missing : {"bvn.mdb", "response.mdb"}) {
        prepareData();
        ASSERT_TRUE(QFile::remove(Folders::withSlash(dataFolder()) + QLatin1String(missing)));
        // A marker value: if any of the shut-down ran, the splitter position would be written over
        // it.
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main"),
                        QStringLiteral("Splitter"), 4000, Registry::DWord);
        expect(QStringLiteral("The database file cannot be found."), int(MessageBox::OK));
        frmBrevant *w = start(frmBrevant::StartResult::NoDatabase);
        EXPECT_EQ(seen.back().title, QStringLiteral("Shutting Down"));
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Exclamation);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Preview"))) << missing;
        EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Settings"))) << missing;
        // Called on the window directly, since the fixture's close() expects the program's end to
        // be reported, which must not happen here.
        w->close(); // nothing of the shut-down runs
        EXPECT_EQ(ends, 0);
        EXPECT_FALSE(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\frmBrevant"), QStringLiteral("Left")).isValid());
        EXPECT_EQ(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main"), QStringLiteral("Splitter")).toInt(),
                  4000);
        windows.clear();
        QDir(dataFolder()).removeRecursively();
    }
}

// A database that is there but is no database of its kind is named, left byte for byte as it
// was, and the program does not run on it.
TEST_F(BrevantTest, ADatabaseThatCannotBeReadIsNamedLeftAsItIsAndEndsTheStart)
{
    // Makes a valid SQLite file that has none of the program's tables, so that the check can't
    // stop at asking whether the file is a database at all.
    const auto sqliteWithout = [](const QString &path) {
        // The file set up by prepareData() has to go first, or opening would add the table to a
        // database that still has its own.
        QFile::remove(path);
        {
            Db::OpenOptions create;
            create.create = true;
            Db other = Db::open(path, QStringLiteral("test.other"), create);
            other.exec(QStringLiteral("CREATE TABLE Unrelated (x INTEGER)"));
            other.close();
        }
        // In WAL mode SQLite keeps these two files beside a database. Removing them leaves the
        // single file as the whole of what the start finds.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
    };
    const struct {
        const char *file;
        std::function<void(const QString &)> spoil;
        const char *why;
    } cases[] = {
        {"bvn.mdb", [](const QString &p) { QFile f(p); f.open(QIODevice::WriteOnly | QIODevice::Truncate); }, "empty"},
        {"bvn.mdb",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(8192, '\x5a'));
         },
         "garbage"},
        {"bvn.mdb",
         [&](const QString &p) {
             QFile f(p);
             // ReadWrite keeps the file's length and content. An SQLite header takes the first 100
             // bytes, so the write covers bytes 100 to 4099, where the schema begins, and the file
             // still looks like a database at its start.
             f.open(QIODevice::ReadWrite);
             f.seek(100);
             f.write(QByteArray(4000, '\xff')); // the header kept, the schema page overwritten
         },
         "damaged after its header"},
        {"bvn.mdb", sqliteWithout, "a database without the tables (no such table: Removal)"},
        {"response.mdb", sqliteWithout, "a reply database without its tables"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        prepareData();
        const QString path = Folders::withSlash(dataFolder()) + QLatin1String(c.file);
        c.spoil(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Taken after the damage and before the start, so the comparison below shows what the
        // start did and not what the test did.
        const QByteArray before = f.readAll();
        f.close();
        expect(path, int(MessageBox::OK));
        frmBrevant *w = start(frmBrevant::StartResult::NoDatabase);
        EXPECT_EQ(seen.back().text, QStringLiteral("The database file %1 cannot be read. It was left untouched.").arg(path));
        EXPECT_EQ(seen.back().title, QStringLiteral("Shutting Down"));
        // seen is cleared at the end of each pass, so this counts the boxes of the present case
        // only.
        EXPECT_EQ(seen.size(), 1u) << "one message";
        EXPECT_FALSE(w->isVisible());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "byte for byte as it was";
        f.close();
        EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Preview")));
        w->close();
        EXPECT_EQ(ends, 0);
        windows.clear();
        seen.clear();
        QDir(dataFolder()).removeRecursively();
    }
    // A data folder the set-up made still starts, its sample data made on the first run.
    prepareData();
    frmBrevant *w = start();
    EXPECT_TRUE(w->isVisible());
    close(w);
}

// A data folder on a disk with no room for the engine to read the database through: one message
// that the disk is full, naming the file, not that the file cannot be read; nothing is made.
TEST_F(BrevantTest, ADataFolderOnAFullDiskEndsTheStartWithOneMessage)
{
    // Mounts a 2 MiB disk over the data folder. It has to be there before prepareData(), so that
    // the databases are made on it.
    SmallDisk disk(dataFolder(), 2 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    prepareData();
    // The space is used up only now, because making the databases needs some of it.
    ASSERT_TRUE(disk.leaveFree(0));
    const QString path = Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb");
    // Only the path is announced here. The full wording is compared after the start, where a
    // difference shows both texts.
    expect(path, int(MessageBox::OK));
    frmBrevant *w = start(frmBrevant::StartResult::NoDatabase);
    ASSERT_EQ(seen.size(), 1u) << "one message";
    EXPECT_EQ(seen.back().text, QStringLiteral("Brevant cannot start: The disk is full: %1 could not be written.").arg(path));
    EXPECT_EQ(seen.back().title, QStringLiteral("Shutting Down"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Preview")));
    w->close();
    // The disk is a local variable and goes before TearDown runs. The window is destroyed here,
    // while its data folder is still mounted.
    windows.clear();
}

// The program itself: a start that cannot go on says why in one box, and the program ends with
// a status other than 0, so that whatever started it sees that it could not do its work.
TEST_F(BrevantTest, AStartThatCannotGoOnEndsTheProgramWithAFailureStatus)
{
    // With diskBytes 0 prepareData() is not called either, so the first case starts on a data
    // folder without databases.
    const struct {
        const char *why;
        qint64 diskBytes; // 0: no small disk
        const char *told;
    } cases[] = {
        {"no databases", 0, "The database file cannot be found."},
        {"a data folder on a full disk", 2 * 1024 * 1024, "Brevant cannot start: The disk is full: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(dataFolder()).removeRecursively();
        std::unique_ptr<SmallDisk> disk;
        if (c.diskBytes > 0) {
            disk = std::make_unique<SmallDisk>(dataFolder(), c.diskBytes);
            // A disk that can't be mounted skips this one case. GTEST_SKIP would leave the whole
            // test and mark it as skipped, although the case before it did run.
            if (!disk->mounted()) {
                std::cout << "[ SKIPPED  ] " << c.why << ": " << disk->skipReason().toStdString() << std::endl;
                continue;
            }
            prepareData();
            ASSERT_TRUE(disk->leaveFree(0));
        }
        const QString boxes = TestEnvironment::home() + QStringLiteral("boxes.txt");
        // Removed for each case, so that the line count below doesn't include the box of the case
        // before.
        QFile::remove(boxes);
        QProcess brevant;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The started program has no answerer from this process, so its boxes are read from a log
        // file, one line each with title and text separated by a tab.
        env.insert(QStringLiteral("BREVANT_BOX_LOG"), boxes);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        brevant.setProcessEnvironment(env);
        brevant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        brevant.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Brevant"), {});
        ASSERT_TRUE(brevant.waitForStarted()) << brevant.errorString().toStdString();
        ASSERT_TRUE(brevant.waitForFinished(60000));
        // A crash would give a status other than 0 too. Asking for a normal exit first makes sure
        // that the program ended by its own decision.
        EXPECT_EQ(brevant.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(brevant.exitCode(), 0);
        QFile log(boxes);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Shutting Down\t") + QLatin1String(c.told)))
            << lines.first().toStdString();
    }
}

namespace {

// These are keys below the current user: kMetrics holds the window's place and state, kMain the
// splitter and kSettings values such as Last Directory.
const QString kMetrics = QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\frmBrevant");
const QString kMain = QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main");
const QString kSettings = QStringLiteral("Software\\BVN\\2.0\\Settings");

}

TEST_F(BrevantTest, ACloseThenAStartShowsTheSameState)
{
    prepareData();
    frmBrevant *w = start();
    w->setGeometry(40, 50, 720, 560); // within the test screen: a larger place is fitted to it
    // Gives the window system time to deliver the new size before the layout is worked out from
    // it.
    QTest::qWait(50);
    // Setting the field moves nothing by itself. Form_Resize lays the window out with the new
    // position.
    w->m_lSplitterPos = 3000;
    w->Form_Resize();
    click(w, QStringLiteral("_templates"));
    w->node(QStringLiteral("_cards"))->setExpanded(false);
    // Read before the template is archived, since its node is gone from the tree after the next
    // start.
    const QString templateKey = NavigationTree::key(w->node(QStringLiteral("_templates"))->child(0));
    w->Views()->SetArchived(templateKey, true);
    const QRect place = w->geometry();
    close(w);

    EXPECT_EQ(userValue(kMetrics, QStringLiteral("Maximized")).toInt(), 0);
    // Places are stored in twips, 15 to the pixel, so 720 pixels become 10800.
    EXPECT_EQ(userValue(kMetrics, QStringLiteral("Width")).toInt(), 720 * 15);
    EXPECT_EQ(userValue(kMain, QStringLiteral("Splitter")).toInt(), 3000);

    frmBrevant *again = start();
    EXPECT_EQ(again->geometry().size(), place.size());
    // The closed window still exists, as the fixture owns it until windows is cleared, and can
    // therefore be asked for its position.
    EXPECT_EQ(again->pos(), w->pos());
    EXPECT_EQ(again->m_lSplitterPos, 3000);
    // 3000 twips / 15 = 200 pixels.
    EXPECT_EQ(child(again, "picSplitter")->x(), 200);
    EXPECT_EQ(NavigationTree::key(again->TreeView1()->currentItem()), QStringLiteral("_templates"));
    EXPECT_FALSE(child(again, "fraTemplates")->isHidden());
    EXPECT_FALSE(again->node(QStringLiteral("_cards"))->isExpanded());
    EXPECT_TRUE(again->node(QStringLiteral("_mailinglists"))->isExpanded());
    // The archived template keeps its list entry only.
    EXPECT_EQ(again->node(templateKey), nullptr);
    EXPECT_EQ(child<QTreeWidget>(again, "lvwTemplates")->topLevelItem(0)->text(1), QStringLiteral("1"));
}

TEST_F(BrevantTest, AMaximisedWindowStoresItsStateAndAMinimisedOneStoresNothing)
{
    prepareData();
    frmBrevant *w = start();
    w->showMaximized();
    QTest::qWait(50);
    ASSERT_TRUE(w->isMaximized());
    close(w);
    // The state is stored as -1 for maximised and 0 for not.
    EXPECT_EQ(userValue(kMetrics, QStringLiteral("Maximized")).toInt(), -1);

    frmBrevant *again = start();
    EXPECT_TRUE(again->isMaximized());
    again->showNormal();
    again->setGeometry(10, 20, 700, 500);
    QTest::qWait(50);
    // Another marker: the window is 700 pixels wide, which would be stored as 10500, so 12345
    // survives only if the close writes nothing.
    Registry::write(Registry::Root::CurrentUser, kMetrics, QStringLiteral("Width"), 12345, Registry::DWord);
    again->showMinimized();
    QTest::qWait(50);
    if (!again->isMinimized())
        GTEST_SKIP() << "this window system does not minimise";
    close(again);
    EXPECT_EQ(userValue(kMetrics, QStringLiteral("Width")).toInt(), 12345);
}

TEST_F(BrevantTest, ASecondStartBringsTheRunningWindowForwardAndEnds)
{
    prepareData();
    frmBrevant *first = start();
    // Read before the second start. That one must leave the value as it is, whether or not there
    // was one.
    const QVariant splitterBefore = userValue(kMain, QStringLiteral("Splitter"));
    first->showMinimized();
    QTest::qWait(50);
    ASSERT_TRUE(first->isMinimized());

    frmBrevant *second = start(frmBrevant::StartResult::OtherInstance);
    // The first window learns of the second start through the event loop, so its return to the
    // screen is waited for, up to 10 seconds.
    TRY_ASSERT_WITH_TIMEOUT(!first->isMinimized() && first->isVisible(), 10000);
    EXPECT_FALSE(second->isVisible());
    // The second window never ran, so closing it must neither end the program nor store a place.
    // The first is still open, and therefore no Left value may exist yet.
    second->close();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(userValue(kMain, QStringLiteral("Splitter")), splitterBefore);
    EXPECT_FALSE(userValue(kMetrics, QStringLiteral("Left")).isValid());

    // Once the first has ended, a start runs again.
    close(first);
    start();
}

TEST_F(BrevantTest, LastDirectoryIsTheUsersDocumentsUntilTheUserPicksAnother)
{
    prepareData();
    // The desktop's documents, wherever BREVANT_HOME puts the programs' own documents folder.
    const QString home = TestEnvironment::home() + QStringLiteral("user");
    // Points the desktop's lookup at a home folder of the test's own. An unset XDG_CONFIG_HOME
    // makes it fall back to the configuration below that home, so the settings of the machine's
    // user play no part.
    const ScopedEnvironment desktop({{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}});
    const QString documents = home + QStringLiteral("/Documents/");
    QDir().mkpath(documents);
    const QString program = TestEnvironment::programFolder();
    const QString ownDocuments = TestEnvironment::home() + QStringLiteral("documents/");
    QDir().mkpath(ownDocuments);
    // A stored value that an earlier start filled in by itself gives way to the user's documents,
    // and one the user picked stays. The last row limits that rule: the program folder itself is
    // replaced, a folder inside it is not.
    const struct {
        const char *why;
        QVariant stored;
        QString expected;
    } cases[] = {
        {"a first start", QVariant(), documents},
        {"an empty value", QString(), documents},
        {"the program folder an earlier start stored", program, documents},
        {"the same without its slash", program.chopped(1), documents},
        {"the folder of the programs' documents an earlier start stored", ownDocuments, documents},
        {"a folder the user picked", QStringLiteral("/somewhere/"), QStringLiteral("/somewhere/")},
        {"a folder in the program folder", program + QStringLiteral("clipart/"), program + QStringLiteral("clipart/")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each start leaves a value behind, so it is deleted before the next case.
        Registry::deleteValue(Registry::Root::CurrentUser, kSettings, QStringLiteral("Last Directory"));
        // QVariant() is invalid and writes nothing. A QVariant made from an empty QString is valid
        // and stores an empty text, which keeps the first two cases apart.
        if (c.stored.isValid())
            Registry::write(Registry::Root::CurrentUser, kSettings, QStringLiteral("Last Directory"), c.stored,
                            Registry::String);
        frmBrevant *w = start();
        EXPECT_EQ(userValue(kSettings, QStringLiteral("Last Directory")).toString(), c.expected);
        close(w);
        windows.clear();
    }
}

// The very first start may come before the user's documents folder is there: the file boxes'
// folder is the documents all the same, never the home folder above them, and the documents
// are not the program's to make.
TEST_F(BrevantTest, AFirstStartStoresTheUsersDocumentsBeforeTheyExist)
{
    prepareData();
    const QString home = TestEnvironment::home() + QStringLiteral("user");
    // Only the home folder is made. Documents stays absent, so the expected value can't come from
    // a test for an existing folder.
    QDir().mkpath(home);
    const ScopedEnvironment desktop({{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}});
    const QString documents = home + QStringLiteral("/Documents/");
    Registry::deleteValue(Registry::Root::CurrentUser, kSettings, QStringLiteral("Last Directory"));
    frmBrevant *w = start();
    EXPECT_EQ(userValue(kSettings, QStringLiteral("Last Directory")).toString(), documents);
    // The path is stored, but looking it up must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(documents));
    close(w);
}

TEST_F(BrevantTest, TheStoredSplitterPositionIsReadAndKeptWithinItsLimits)
{
    prepareData();
    // An expected 0 doesn't mean position 0 but the default, whose actual place depends on the
    // width of the tree's items. 3333 twips are 222.2 pixels, and the 222 whole ones give 3330.
    // 100 and 2000 lie below the least width of 2550.
    const struct {
        QVariant stored;
        int type;
        qint32 expected;
        bool maximised = false;
    } cases[] = {
        {QVariant(), Registry::DWord, 0}, // 0: the default, wide enough for the tree's items
        {0, Registry::DWord, 0},
        {QStringLiteral("wide"), Registry::String, 0},
        {3333, Registry::DWord, 3330}, // the bar stands on whole pixels
        // A tree stored narrower than the default starts at the default, not as a strip.
        {100, Registry::DWord, 0},
        {2000, Registry::DWord, 0},
        // A window that starts maximised is laid out hidden at a first small size, then at its
        // normal size, before it has the screen's: neither may pull the tree in.
        {3990, Registry::DWord, 3990, true},
    };
    // Set by the first row, which has no stored value. The later rows that expect the default must
    // arrive at the same place.
    qint32 defaultPlace = 0;
    for (const auto &c : cases) {
        Registry::deleteValue(Registry::Root::CurrentUser, kMain, QStringLiteral("Splitter"));
        if (c.stored.isValid())
            Registry::write(Registry::Root::CurrentUser, kMain, QStringLiteral("Splitter"), c.stored, c.type);
        // The close of the pass before stored its own state, so it is written for every case and
        // not only for the maximised one.
        Registry::write(Registry::Root::CurrentUser, kMetrics, QStringLiteral("Maximized"), c.maximised ? -1 : 0,
                        Registry::DWord);
        frmBrevant *w = start();
        EXPECT_EQ(w->isMaximized(), c.maximised);
        // Measured on the splitter bar in the window and not read from m_lSplitterPos, so the test
        // sees where the layout really put it.
        const qint32 place = Twips::fromPixelsX(child(w, "picSplitter")->x());
        if (c.expected == 0) {
            EXPECT_GE(place, 2550);
            EXPECT_GE(w->TreeView1()->width(), w->TreeView1()->itemsWidth());
            if (defaultPlace == 0)
                defaultPlace = place;
            EXPECT_EQ(place, defaultPlace) << c.stored.toString().toStdString();
        } else {
            EXPECT_EQ(place, c.expected) << c.stored.toString().toStdString();
        }
        close(w);
        windows.clear();
    }
}

// The folder goes only if no file is left anywhere below it. Nested empty folders don't count as
// content.
TEST_F(BrevantTest, AnEmptyUpdateFolderGoesAndOneWithFilesIsReported)
{
    prepareData();
    const QString update = TestEnvironment::programFolder() + QStringLiteral("update");
    // The installer leaves the folders of the update behind, emptied of their files.
    QDir().mkpath(update + QStringLiteral("/sub/deeper"));
    frmBrevant *w = start();
    EXPECT_FALSE(QFileInfo::exists(update));
    close(w);

    QDir().mkpath(update + QStringLiteral("/sub"));
    // An empty file two levels down is enough to keep the folder and bring up the error box.
    QFile file(update + QStringLiteral("/sub/Brevant"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Ignore lets the start-up go on with its next step, where Abort would end it there.
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Ignore));
    w = start();
    EXPECT_TRUE(QFileInfo::exists(update));
    EXPECT_TRUE(w->Timer1()->isActive()); // the start-up went on
}

TEST_F(BrevantTest, TheHeaderBarIsAsHighAsACaptionWithItsLabelsCentred)
{
    prepareData();
    frmBrevant *w = start();
    QWidget *bar = child(w, "Picture1");
    // The height is kept in twips, so it is converted before it is compared with the bar's pixels.
    EXPECT_EQ(w->m_lHeaderHeight, modExtLib::GetCaptionHeight());
    EXPECT_EQ(bar->height(), Twips::toPixelsY(w->m_lHeaderHeight));
    for (const char *name : {"labActive", "labRotation"}) {
        QLabel *label = child<QLabel>(w, name);
        // Both labels are placed by the height of labActive, which keeps their upper edges level
        // even if their own heights differ.
        EXPECT_EQ(label->y(), (bar->height() - child(w, "labActive")->height()) / 2) << name;
    }
    EXPECT_EQ(child(w, "Picture2")->y() + child(w, "Picture2")->height(), child(w, "client")->height());
}

TEST_F(BrevantTest, TheListsGetTheirColumnsAndTheTabStripsTheirTabs)
{
    prepareData();
    frmBrevant *w = start();
    // Goes through the model of the general item view, so one helper serves the lists whatever
    // their widget class is.
    const auto headers = [&](const char *list) {
        QStringList out;
        QAbstractItemView *l = child<QAbstractItemView>(w, list);
        for (int i = 0; i < l->model()->columnCount(); ++i)
            out << l->model()->headerData(i, Qt::Horizontal).toString();
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(headers("lvwMembers"), QStringLiteral("First Name|Last Name|Email Address|Greeting|Status"));
    EXPECT_EQ(headers("lvwPublications"), QStringLiteral("Publication Name"));
    EXPECT_EQ(headers("lvwContent"), QStringLiteral("Content Name|Date Created|SortedDate"));
    // The third column exists but has no width, so the user doesn't see it.
    EXPECT_EQ(child<QTreeWidget>(w, "lvwContent")->columnWidth(2), 0);
    for (const char *list : {"lvwGreetingCards", "lvwMailingLists", "lvwTemplates", "lvwCalendars", "lvwIssues"})
        EXPECT_TRUE(headers(list).endsWith(QLatin1String("|Visible"))) << list;
    const QFontMetrics metrics(w->font());
    EXPECT_EQ(child<QTreeWidget>(w, "lvwNever")->columnWidth(0) > 0, true);
    // The column is just as wide as its caption with two spaces on either side, measured in the
    // window's own font.
    EXPECT_EQ(child<QTreeWidget>(w, "lvwCalendars")->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("  Visible  ")));

    const auto captions = [&](const char *strip) {
        MyTab *tab = child<MyTab>(w, strip);
        QStringList out;
        for (int i = 0; i < tab->NumberOfTabs(); ++i)
            out << tab->Caption(i);
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(captions("tabIssue"), QStringLiteral("Issue Details|Content|Preview|Publish"));
    EXPECT_EQ(captions("tabPreview"), QStringLiteral("HTML|Text"));
    EXPECT_FALSE(child<MyTab>(w, "tabPreview")->Orientation());
}

TEST_F(BrevantTest, TheCategoryFiltersListAllThenTheReplyCategoriesByName)
{
    prepareData();
    frmBrevant *w = start();
    for (const char *name : {"cboSort", "cboSortOldMail"}) {
        QComboBox *filter = child<QComboBox>(w, name);
        ASSERT_GT(filter->count(), 1);
        EXPECT_EQ(filter->itemText(0), QStringLiteral("All"));
        EXPECT_EQ(filter->itemData(0).toInt(), 0);
        EXPECT_EQ(filter->currentIndex(), 0);
        // Starts at 2, so the first pair compared is 1 and 2. Entry 0 is "All", which stands first
        // regardless of the alphabet.
        for (int i = 2; i < filter->count(); ++i)
            EXPECT_LE(filter->itemText(i - 1).compare(filter->itemText(i), Qt::CaseInsensitive), 0);
    }
    // The filters ran for the first mailing list: the new-mail grid reads its unprocessed replies.
    EXPECT_GE(w->dtaNewMail()->refreshCount(), 1);
    // The status is passed as a parameter, so the query text holds a question mark and no value.
    EXPECT_TRUE(w->dtaNewMail()->RecordSource().contains(QLatin1String("Processed = ?")));
}

// The title is set without leaving the field, so only the close can store it. An empty title keeps
// the old name, and text in a pane that is no longer shown is not stored. A change in letter case
// alone is a change.
TEST_F(BrevantTest, AnUnconfirmedNewsletterTitleIsStoredAtTheClose)
{
    const struct {
        const char *typed;
        bool paneShown;
        const char *stored;
    } cases[] = {
        {"Renamed Newsletter", true, "Renamed Newsletter"},
        {"my newsletter", true, "my newsletter"}, // letter case counts
        {"", true, "My Newsletter"},
        {"My Newsletter", true, "My Newsletter"},
        {"Elsewhere", false, "My Newsletter"},
    };
    for (const auto &c : cases) {
        prepareData();
        frmBrevant *w = start();
        // The tree key is built from the row's id, so that id 1 would give "!publication1".
        const QString key = QStringLiteral("!publication%1")
                                .arg(db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE "
                                                                "PublicationTypeID = 0"))
                                         .toInt());
        click(w, key);
        child<QLineEdit>(w, "txtPublicationTitle")->setText(QLatin1String(c.typed));
        if (!c.paneShown)
            click(w, QStringLiteral("_home"));
        close(w);
        // The close has shut the program's own connection, so the file is opened again, under
        // another connection name, to read what really reached it.
        const Db check = Db::open(Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb"), QStringLiteral("check"));
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT PublicationName FROM Publication WHERE PublicationTypeID = 0")).toString(),
                  QLatin1String(c.stored))
            << c.typed;
        Db(check).close();
        // The next case needs the sample name "My Newsletter" back. The window is destroyed before
        // its data folder is removed.
        windows.clear();
        QDir(dataFolder()).removeRecursively();
    }
}

// What is saved at the close depends on what is visible: the issue's details are stored while
// their page is shown and left alone when another page covers it.
TEST_F(BrevantTest, TheCloseSavesOnlyTheShownEditorAndClosesTheMainDatabase)
{
    prepareData();
    frmBrevant *w = start();
    const qint32 issueId = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    click(w, QStringLiteral("!issue%1").arg(issueId));
    child<QLineEdit>(w, "txtIssueName")->setText(QStringLiteral("Edited Issue"));
    close(w);
    // The window object outlives its close, so its recordsets and its timer can still be examined
    // here.
    EXPECT_FALSE(modBrevant::m_oMainDatabase.isOpen());
    EXPECT_TRUE(modBrevant::m_oResponseDatabase.isOpen()); // kept until the process ends
    EXPECT_FALSE(w->m_oNewsletters.isOpen());
    EXPECT_FALSE(w->m_oMembers.isOpen());
    EXPECT_FALSE(w->Timer1()->isActive());
    EXPECT_EQ(lastExitCode, 0);
    {
        const Db check = Db::open(Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb"), QStringLiteral("check"));
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT IssueName FROM Issue WHERE IssueID = ?"), {issueId}).toString(),
                  QStringLiteral("Edited Issue"));
        Db(check).close();
    }

    // With the details page hidden, its edits stay unsaved.
    frmBrevant *again = start();
    click(again, QStringLiteral("!issue%1").arg(issueId));
    child<QLineEdit>(again, "txtIssueName")->setText(QStringLiteral("Not Saved"));
    // Tab 1 is Content, which hides the details page with the edited name. The database must then
    // still hold the name from the first round.
    child<MyTab>(again, "tabIssue")->setActiveTab(1);
    close(again);
    const Db check = Db::open(Folders::withSlash(dataFolder()) + QStringLiteral("bvn.mdb"), QStringLiteral("check"));
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT IssueName FROM Issue WHERE IssueID = ?"), {issueId}).toString(),
              QStringLiteral("Edited Issue"));
    Db(check).close();
}

TEST_F(BrevantTest, AStartUpStepAnsweredWithAbortStopsThereAndTheWindowOpens)
{
    prepareData();
    // A view flag that is no truth value stops its step with a type mismatch.
    const QString views = Folders::withSlash(dataFolder()) + QStringLiteral("Settings/view.dat");
    // The file has to be there before the first start, which is what would otherwise make the
    // Settings folder.
    QDir().mkpath(QFileInfo(views).absolutePath());
    QFile file(views);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Members\tmaybe\r\n");
    file.close();
    // Abort ends the start-up at the failing step but not the program. start() still expects
    // Running, and the window opens without its tree nodes and with the timer off.
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort));
    frmBrevant *w = start();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Timer1()->isActive()); // no later step ran
    EXPECT_EQ(w->node(QStringLiteral("_home")), nullptr);
    close(w);
}

namespace {

// The network settings file of the data folder, made unreadable.
void damageNetworkSettings(const QString &settingsFolder)
{
    // The file name is appended directly, so settingsFolder has to end with a slash.
    QDir().mkpath(settingsFolder);
    QFile file(settingsFolder + QStringLiteral("w.bvl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a settings file");
}

}

// Every part of the window that reads the network settings finds a damaged w.bvl: the user hears
// of it once, and the start goes on.
TEST_F(BrevantTest, ADamagedNetworkSettingsFileIsReportedOnceAStart)
{
    prepareData();
    const QString settings = Folders::withSlash(dataFolder()) + QStringLiteral("Settings/");
    damageNetworkSettings(settings);
    // Announced once, although several parts of the window read the file. A second box would be
    // one that no test expected and would fail.
    expect(QStringLiteral("The settings file %1w.bvl is damaged").arg(settings), int(MessageBox::Ignore));
    frmBrevant *w = start();
    EXPECT_TRUE(seen.front().text.endsWith(QStringLiteral("A copy of it is kept as %1w.bvl.damaged.").arg(settings)))
        << seen.front().text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Timer1()->isActive()) << "every step of the start ran";
    close(w);
}

// The calendar pane reads w.bvl as it takes the data folder. Answered Ignore on its damage, the
// panes set up after it get their folder all the same: the issue content pane reads the issue's
// template from the data folder and lists its areas, not the default area alone.
TEST_F(BrevantTest, ADamagedNetworkSettingsFileLeavesTheIssueContentPaneItsDataFolder)
{
    prepareData();
    const QString folder = Folders::withSlash(dataFolder());
    // A first start on intact settings makes the sample publication and the Cache folder, both of
    // which the preparation below needs. The damage is done only after it has closed.
    frmBrevant *w = start();
    const qint32 publication =
        db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationName = 'My Newsletter'")).toInt();
    // add() gives the new row's id. The issue below refers to this template by it, and so do the
    // template's settings.
    const auto areas = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Two Areas")}}));
    const auto issue = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QStringLiteral("Spring")},
                                                                 {QStringLiteral("PublicationID"), publication},
                                                                 {QStringLiteral("TemplateID"), areas},
                                                                 {QStringLiteral("ContentStyle"), 0}}));
    QFile cached(folder + QStringLiteral("Cache/two.htm"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    // The template has two places for content. The plain one is listed as "(default)" and the one
    // with a suffix under that suffix, "Sidebar".
    cached.write("<html><body>[bvn_contentarea] [bvn_contentarea_Sidebar]</body></html>");
    cached.close();
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.setTemplateID(areas);
    s.m_sHTMLFile = QStringLiteral("two.htm");
    // Ties the template's id to the file in the Cache folder. Folder and id are set first, because
    // they determine which template is saved.
    s.SaveTemplate();
    close(w);

    damageNetworkSettings(folder + QStringLiteral("Settings/"));
    expect(QStringLiteral("The settings file %1Settings/w.bvl is damaged").arg(folder), int(MessageBox::Ignore));
    frmBrevant *again = start();
    EXPECT_TRUE(again->Timer1()->isActive()) << "every step of the start ran";
    click(again, QStringLiteral("!issue%1").arg(issue));
    child<MyTab>(again, "tabIssue")->setActiveTab(1);
    auto *list = child<QTreeWidget>(again, "lvwContentAreas");
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0);
    // Had the pane been left without its data folder, it couldn't read the template and would list
    // "(default)" alone.
    EXPECT_EQ(shown, QStringList({QStringLiteral("(default)"), QStringLiteral("Sidebar")}));
    close(again);
}

TEST_F(BrevantTest, AStoredPlaceOffEveryScreenCentresTheWindow)
{
    prepareData();
    // 900000 twips are 60000 pixels, beyond any usual screen. The size, 600 by 400 pixels, is an
    // ordinary one, so only the position is unusable.
    for (const auto &[name, value] : {std::pair{"Maximized", 0}, {"Left", 900000}, {"Top", 900000}, {"Width", 9000}, {"Height", 6000}})
        Registry::write(Registry::Root::CurrentUser, kMetrics, QLatin1String(name), value, Registry::DWord);
    frmBrevant *w = start();
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->geometry().center()));
    // Two pixels are allowed for the rounding of odd widths and of twips.
    EXPECT_LE(qAbs(w->geometry().center().x() - screen.center().x()), 2);
}

// The first start's sample set on a Cache folder with no room: the one box names the file that
// could not be written and says that the disk is full; the set is not made in part.
TEST_F(BrevantTest, AFirstStartOnAFullCacheFolderSaysTheDiskIsFullOnce)
{
    prepareData();
    const QString cache = Folders::withSlash(dataFolder()) + QStringLiteral("Cache/");
    // Only the Cache folder lies on the small disk. The databases beside it can still be written,
    // so a sample set made in part would be possible and would show in the counts below.
    SmallDisk disk(cache, 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(0));
    expect(QStringLiteral("The disk is full: %1my_template.htm could not be written.").arg(cache), int(MessageBox::Ignore));
    frmBrevant *w = start();
    // seen records the question for the proof address as well, so a single entry also means that
    // it was not asked when the sample set failed.
    ASSERT_EQ(seen.size(), 1u) << "one box";
    EXPECT_EQ(seen.front().title, QStringLiteral("Brevant Error"));
    EXPECT_FALSE(seen.front().text.contains(QLatin1String("Cannot copy"))) << seen.front().text.toStdString();
    // No rows may stay behind for samples whose files could not be written.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Publication")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Template")).toInt(), 0);
    close(w);
}
