#include "BrevantFixture.h"

#include "main/shell/clsViews.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

TEST_F(BrevantTest, StartsOnAPreparedDataFolderWithTheHomePane)
{
    prepareData();
    frmBrevant *w = start();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Brevant 2.0"));
    EXPECT_EQ(w->m_sWorkingFolder, Folders::withSlash(dataFolder()));
    EXPECT_TRUE(modBrevant::m_oMainDatabase.isOpen());
    EXPECT_TRUE(modBrevant::m_oResponseDatabase.isOpen());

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
    for (QWidget *pane : w->panes())
        if (pane != home)
            EXPECT_TRUE(pane->isHidden()) << pane->objectName().toStdString();
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Brevant"));

    for (const char *sub : {"Preview", "Cache", "Settings", "Templates", "Temp"})
        EXPECT_TRUE(QFileInfo(w->m_sWorkingFolder + QLatin1String(sub)).isDir()) << sub;
    const QString appData = modBrevant::GetFolder(modBrevant::AppDataFolder);
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("Temp")).isDir());
    EXPECT_TRUE(QFileInfo(appData + QStringLiteral("Brevant")).isDir());

    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->m_lSplitterPos, 2550);
}

TEST_F(BrevantTest, AFreshDatabaseShowsTheSamplesAndAsksForTheProofAddressOnce)
{
    prepareData();
    frmBrevant *w = start();
    EXPECT_EQ(proofQuestions, 1);
    for (const char *list : {"lvwPublications", "lvwCalendars", "lvwGreetingCards", "lvwTemplates", "lvwMailingLists"})
        EXPECT_EQ(child<QTreeWidget>(w, list)->topLevelItemCount(), 1) << list;
    EXPECT_EQ(w->node(QStringLiteral("_mailinglists"))->childCount(), 1);

    // The address went into the first list's settings file: no question at the next start.
    const qint32 listId = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
    clsSettings settings;
    settings.setWorkingFolder(w->m_sWorkingFolder);
    settings.setMailingListID(listId);
    EXPECT_EQ(settings.m_sSendingEmailPreview, QStringLiteral("proof@example.com"));
    close(w);
    start();
    EXPECT_EQ(proofQuestions, 1);
}

TEST_F(BrevantTest, AProofAddressThatIsNoAddressIsNotStoredAndAskedAgain)
{
    const QVariant answers[] = {QVariant(), QVariant(QStringLiteral("not an address"))};
    for (const QVariant &given : answers) {
        prepareData();
        proofAnswer = given;
        expect(QStringLiteral("You didn't set up the sample issue email address for Brevant. To enter this setting "
                              "later, right-click on the mailing list and choose Settings."),
               int(MessageBox::OK));
        frmBrevant *w = start();
        EXPECT_EQ(seen.back().title, QStringLiteral("Sample Issue Email Address"));
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Information);
        close(w);
        proofAnswer = QStringLiteral("proof@example.com");
        const int asked = proofQuestions;
        w = start();
        EXPECT_EQ(proofQuestions, asked + 1);
        close(w);
        windows.clear();
        QDir(dataFolder()).removeRecursively();
    }
}

TEST_F(BrevantTest, AMissingDatabaseEndsTheStartBeforeAnythingIsMadeOrStored)
{
    for (const char *missing : {"bvn.mdb", "response.mdb"}) {
        prepareData();
        ASSERT_TRUE(QFile::remove(Folders::withSlash(dataFolder()) + QLatin1String(missing)));
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main"),
                        QStringLiteral("Splitter"), 4000, Registry::DWord);
        expect(QStringLiteral("The database file cannot be found."), int(MessageBox::OK));
        frmBrevant *w = start(frmBrevant::StartResult::NoDatabase);
        EXPECT_EQ(seen.back().title, QStringLiteral("Shutting Down"));
        EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Exclamation);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Preview"))) << missing;
        EXPECT_FALSE(QFileInfo::exists(Folders::withSlash(dataFolder()) + QStringLiteral("Settings"))) << missing;
        w->close(); // nothing of the shut-down runs
        EXPECT_EQ(ends, 0);
        EXPECT_FALSE(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\frmBrevant"), QStringLiteral("Left")).isValid());
        EXPECT_EQ(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics\\Main"), QStringLiteral("Splitter")).toInt(),
                  4000);
        windows.clear();
        QDir(dataFolder()).removeRecursively();
    }
}
