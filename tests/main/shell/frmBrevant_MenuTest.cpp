#include "BrevantFixture.h"

#include "main/ground/MyTab.h"
#include "main/ground/PictureBox.h"
#include "platform/Clock.h"
#include "support/ChildTest.h"
#include "support/ProcessStop.h"
#include "support/SmallDisk.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {

const QString kSettings = QStringLiteral("Software\\BVN\\2.0\\Settings");

class Menus : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        clock.current = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        Clock::install(&clock); // the pauses after dialogs take no real time
        frmBrevant::setHelpHook([this](const QString &topic) { topics << topic; });
    }

    void TearDown() override
    {
        frmBrevant::setHelpHook({});
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    PictureBox *snapshot() const { return child<PictureBox>(w, "picSnapshot"); }

    // Runs a command whose dialog is closed as soon as it is up; tells whether the still
    // picture covered the tree while the dialog was open.
    bool runDialogCommand(const std::function<void()> &command)
    {
        bool covered = false;
        onNextModal([&](QDialog *dialog) {
            covered = snapshot()->isVisible();
            dialog->reject();
        });
        command();
        return covered;
    }

    Clock::TestClock clock;
    QStringList topics;
    frmBrevant *w = nullptr;
};

QStringList menuEntries(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
    return out;
}

}

TEST_F(Menus, TheMenuBarHoldsFileToolsAndHelp)
{
    QMenuBar *bar = w->menuBar();
    QStringList titles;
    for (QAction *a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Tools", "&Help"}));
    EXPECT_EQ(menuEntries(child<QMenu>(w, "mnuFile")),
              QStringList({"mnuChangeWorkingFolder=Change Working &Folder...", "-", "mnuExit=E&xit"}));
    EXPECT_EQ(menuEntries(child<QMenu>(w, "mnuTools")),
              QStringList({"mnuFTPSettings=&Upload Settings...",
                           "mnuMailingListSettings=&Mailing List Settings (Email Settings) ...", "mnuAuthors=&Authors...",
                           "-", "mnuProgramSettings=&Program Settings...", "-",
                           "mnuGetProductUpdate=&Get Product Update..."}));
    EXPECT_EQ(menuEntries(child<QMenu>(w, "mnuHelp")),
              QStringList({"mnuHelpContents=&Contents", "-", "mnuTechSupport=&Technical Support...", "-",
                           "mnuAbout=&About Brevant..."}));
    EXPECT_EQ(child<QAction>(w, "mnuHelpContents")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(Menus, HelpOpensTheTopicOfThePaneOnView)
{
    const qint32 listId = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList")).toInt();
    const qint32 calendarId =
        db().scalar(QStringLiteral("SELECT PublicationID FROM Publication WHERE PublicationTypeID = 1")).toInt();
    const qint32 issueId = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Issue 1'")).toInt();
    const qint32 cardId = db().scalar(QStringLiteral("SELECT IssueID FROM Issue WHERE IssueName = 'Thank You'")).toInt();
    const qint32 templateId = db().scalar(QStringLiteral("SELECT TemplateID FROM Template")).toInt();
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral("!mailinglist%1").arg(listId), "v2/member_data_entry.htm"},
        {QStringLiteral("!calendar%1").arg(calendarId), "v2/calendars.htm"},
        {QStringLiteral("!issue%1").arg(issueId), "v2/article_entry.htm"},
        {QStringLiteral("!card%1").arg(cardId), "v2/greeting_cards.htm"},
        {QStringLiteral("!template%1").arg(templateId), "v2/creating_template.htm"},
        {QStringLiteral("_publications"), "v2/contents.htm"},
        {QStringLiteral("_home"), "v2/contents.htm"},
    };
    for (const auto &[key, topic] : cases) {
        click(w, key);
        topics.clear();
        w->mnuHelpContents_Click();
        EXPECT_EQ(topics, QStringList({QLatin1String(topic)})) << key.toStdString();
    }
    // With more than one of them shown, the first row of the table wins.
    child(w, "fraIssue")->setVisible(true);
    child(w, "fraMailingList")->setVisible(true);
    EXPECT_EQ(w->HelpTopic(), QStringLiteral("v2/member_data_entry.htm"));
}

TEST_F(Menus, DialogsRunUnderAStillPictureOfTheTree)
{
    const struct {
        const char *name;
        std::function<void(frmBrevant *)> command;
        const char *dialog;
    } commands[] = {
        {"about", &frmBrevant::mnuAbout_Click, "frmAbout"},
        {"program settings", &frmBrevant::mnuProgramSettings_Click, "frmProgram"},
        {"support", &frmBrevant::mnuTechSupport_Click, "frmSupport"},
        {"authors", &frmBrevant::mnuAuthors_Click, "frmList"},
        {"upload settings", &frmBrevant::mnuFTPSettings_Click, "frmFTPSettings"},
        {"home page upload settings", &frmBrevant::cmdFTP_Click, "frmFTPSettings"},
        {"home page mailing list settings", &frmBrevant::cmdEmailSetup_Click, "frmMLList"},
    };
    for (const auto &c : commands) {
        dialogs.clear();
        EXPECT_TRUE(runDialogCommand([&] { c.command(w); })) << c.name;
        EXPECT_EQ(dialogs, std::vector<QString>({QLatin1String(c.dialog)})) << c.name;
        EXPECT_FALSE(snapshot()->isVisible()) << c.name;
    }
    // The update dialog runs without the picture; closed before an update, nothing happens.
    dialogs.clear();
    EXPECT_FALSE(runDialogCommand([&] { w->mnuGetProductUpdate_Click(); }));
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmUpdate")}));
    EXPECT_FALSE(w->hasEnded());
}

TEST_F(Menus, TheSnapshotCoversTheTreeUntilClickedAway)
{
    w->TakeSnapshot();
    PictureBox *picture = snapshot();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->geometry(), w->TreeView1()->geometry());
    EXPECT_EQ(picture->Picture().size(), w->TreeView1()->size());
    // A second snapshot replaces the first: one picture shows.
    w->node(QStringLiteral("_cards"))->setExpanded(false);
    w->TakeSnapshot();
    EXPECT_TRUE(picture->isVisible());
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(picture->isVisible());
}

TEST_F(Menus, TheMailingListSettingsLeaveTabToTheirDialog)
{
    bool noTabWhileOpen = false;
    onNextModal([&](QDialog *dialog) {
        noTabWhileOpen = w->m_bNoTab;
        dialog->reject();
    });
    w->mnuMailingListSettings_Click();
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmMailingListSettings")}));
    EXPECT_TRUE(noTabWhileOpen);
    EXPECT_FALSE(w->m_bNoTab);
}

TEST_F(Menus, WithoutAMailingListTheHomePageMakesTheFirstOne)
{
    db().exec(QStringLiteral("DELETE FROM MailingList"));
    w->LoadMailingLists();
    runDialogCommand([&] { w->cmdEmailSetup_Click(); });
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmMailingListSettings")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MailingList")).toInt(), 1);
    EXPECT_EQ(w->node(QStringLiteral("_mailinglists"))->childCount(), 1);
}

namespace {

class WorkingFolder : public Menus
{
protected:
    // The question's answer (0 Yes, 1 No, -1 closed) and the folder the browser gives.
    void answer(const QVariant &question, const QVariant &folder)
    {
        questionAnswer = question;
        folderAnswer = folder;
    }

    QVariant answerCustom(const MessageBox::Request &r)
    {
        if (r.formName == QLatin1String("frmDontShow")) {
            questionText = r.text;
            questionButtons = r.buttons;
            return questionAnswer;
        }
        if (r.formName == QLatin1String("BrowseForFolder")) {
            browserTitle = r.title;
            return folderAnswer;
        }
        return BrevantTest::answer(r);
    }

    void SetUp() override
    {
        Menus::SetUp();
        MessageBox::setAnswerer([this](const MessageBox::Request &r) {
            return r.kind == MessageBox::Request::Custom ? answerCustom(r) : answer(r);
        });
    }

    QVariant answer(const MessageBox::Request &r) { return BrevantTest::answer(r); }

    QString databaseFolder() const { return userValue(kSettings, QStringLiteral("DatabaseFolder")).toString(); }

    QVariant questionAnswer;
    QVariant folderAnswer;
    QString questionText;
    QStringList questionButtons;
    QString browserTitle;
};

}

TEST_F(WorkingFolder, NoOrCancelChangesNothing)
{
    const QString before = databaseFolder();
    const std::pair<QVariant, QVariant> cases[] = {
        {1, QString()}, {-1, QString()}, {0, QVariant()}, {0, QString()}};
    for (const auto &[question, folder] : cases) {
        answer(question, folder);
        w->mnuChangeWorkingFolder_Click();
        EXPECT_EQ(databaseFolder(), before);
        EXPECT_FALSE(w->hasEnded());
        EXPECT_FALSE(snapshot()->isVisible());
    }
    EXPECT_EQ(questionButtons, QStringList({"&Yes", "&No"}));
    EXPECT_TRUE(questionText.startsWith(QLatin1String("The Working Folder is the folder in which the main Brevant files "
                                                      "reside. Changing this folder will copy those files to a new folder.")));
    EXPECT_TRUE(questionText.contains(QLatin1String("Your current working folder is\r\n\r\n") + w->m_sWorkingFolder +
                                      QLatin1String("\r\n\r\nAre you sure that you want to change this folder now?")));
    EXPECT_EQ(browserTitle, QStringLiteral("Select your working folder"));
}

TEST_F(WorkingFolder, AnotherFolderGetsACopyOfEverythingAndTheNextStartUsesIt)
{
    QFile picture(w->m_sWorkingFolder + QStringLiteral("Cache/logo.gif"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("GIF89a");
    picture.close();
    db().exec(QStringLiteral("UPDATE Template SET TemplateName = 'Moved Along'"));

    const QString target = TestEnvironment::home() + QStringLiteral("elsewhere");
    answer(0, target);
    expect(QStringLiteral("Brevant will now close. You can then re-open Brevant to take advantage of the new settings."),
           int(MessageBox::OK));
    w->mnuChangeWorkingFolder_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("Closing Brevant"));
    EXPECT_TRUE(w->hasEnded());
    EXPECT_EQ(databaseFolder(), target); // as the browser gave it, without a trailing slash
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Cache/logo.gif")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Settings")));

    frmBrevant *again = start();
    EXPECT_EQ(again->m_sWorkingFolder, target + QLatin1Char('/'));
    EXPECT_EQ(again->node(QStringLiteral("_templates"))->child(0)->text(0), QStringLiteral("Moved Along"));
}

TEST_F(WorkingFolder, AFolderWithACacheIsUsedAsItIsWhenItsDatabasesCanBeRead)
{
    // The current folder itself: nothing is copied.
    answer(0, w->m_sWorkingFolder.chopped(1));
    expect(QStringLiteral("Brevant will now close."), int(MessageBox::OK));
    w->mnuChangeWorkingFolder_Click();
    EXPECT_TRUE(w->hasEnded());
    EXPECT_EQ(databaseFolder(), w->m_sWorkingFolder.chopped(1));
}

// A new folder on a disk without room for the copy: the one box says that the disk is full and
// names the file, and the old folder stays the working folder.
TEST_F(WorkingFolder, ACopyOntoAFullDiskSaysSoAndKeepsTheOldFolder)
{
    QFile picture(w->m_sWorkingFolder + QStringLiteral("Cache/large.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(512 * 1024, 'x'));
    picture.close();
    const QString before = databaseFolder();
    const QString target = TestEnvironment::home() + QStringLiteral("small");
    SmallDisk disk(target, 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(disk.leaveFree(128 * 1024));
    answer(0, target);
    expect(QStringLiteral("The disk is full: %1/").arg(target), int(MessageBox::Abort));
    w->mnuChangeWorkingFolder_Click();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().text.contains(QLatin1String(" could not be written."))) << seen.back().text.toStdString();
    EXPECT_FALSE(w->hasEnded());
    EXPECT_EQ(databaseFolder(), before);
}

TEST_F(WorkingFolder, AFolderWithoutReadableDatabasesIsRefusedAndTheOldOneKept)
{
    const QString before = databaseFolder();
    const QString target = TestEnvironment::home() + QStringLiteral("cacheonly");
    QDir().mkpath(target + QStringLiteral("/Cache"));
    answer(0, target);
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort));
    w->mnuChangeWorkingFolder_Click();
    EXPECT_FALSE(w->hasEnded());
    EXPECT_EQ(databaseFolder(), before);
}

namespace {

// What a folder holds, its subfolders' entries with it, each file with its size; the filler of
// a small disk is none of it.
QStringList contents(const QString &folder)
{
    QStringList out;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = base.relativeFilePath(entry.filePath());
        if (relative != QLatin1String(".filler"))
            out << (entry.isDir() ? relative + QLatin1Char('/') : relative + QLatin1Char(' ') + QString::number(entry.size()));
    }
    out.sort();
    return out;
}

struct FailedCopy {
    const char *name;
    // What the disk has room for: little, the working folder's files but not the databases, or
    // the whole copy but not what the engine needs beside it to read the copied databases.
    enum Room { Little, TheFiles, TheCopy } room;
    std::vector<std::pair<int, bool>> answers; // to the error box in turn (0: its default), and
                                               // whether the user made room before answering
    bool changes; // the last answer's retry finds room, and the copy goes through
    const char *under = ""; // the folder chosen, below the disk's own; made by the copy
};
void PrintTo(const FailedCopy &c, std::ostream *os)
{
    *os << c.name;
}
const FailedCopy kFailedCopies[] = {
    {"Abort", FailedCopy::Little, {{MessageBox::Abort, false}}, false},
    {"Ignore", FailedCopy::Little, {{MessageBox::Ignore, false}}, false},
    {"TheDefault", FailedCopy::Little, {{0, false}}, false},
    {"RetryOnTheSameDiskThenTheDefault", FailedCopy::Little, {{MessageBox::Retry, false}, {0, false}}, false},
    {"NoRoomForTheDatabases", FailedCopy::TheFiles, {{0, false}}, false},
    {"NoRoomToReadTheCopiedDatabases", FailedCopy::TheCopy, {{0, false}}, false},
    {"RetryOnceThereIsRoom", FailedCopy::Little, {{MessageBox::Retry, true}}, true},
    {"AFolderNotThereYet", FailedCopy::Little, {{0, false}}, false, "new/place"},
};

class WorkingFolderOntoAFullDisk : public WorkingFolder, public ::testing::WithParamInterface<FailedCopy>
{
};

}

// A copy onto a disk without room for it, its box answered each way: the setting stays, the
// program stays open and the target holds what it held before, none of the copy; a retry once
// there is room copies all and closes the program as the change does.
TEST_P(WorkingFolderOntoAFullDisk, NothingOfTheCopyStaysAndTheProgramStaysOpen)
{
    const FailedCopy &c = GetParam();
    QFile picture(w->m_sWorkingFolder + QStringLiteral("Cache/large.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(c.room == FailedCopy::Little ? 512 * 1024 : 4096, 'x'));
    picture.close();
    const QString before = databaseFolder();
    const QString mount = TestEnvironment::home() + QStringLiteral("small");
    SmallDisk disk(mount, 2 * 1024 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const QString target = *c.under ? mount + QLatin1Char('/') + QLatin1String(c.under) : mount;
    // What was there before the copy: a file of the user's, and one in a folder of a name that the
    // working folder has too.
    QDir().mkpath(mount + QStringLiteral("/Settings"));
    for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral("Settings/user.dat")}) {
        QFile mine(mount + QLatin1Char('/') + name);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own");
    }
    qint64 files = 0; // the working folder's files but the databases, in whole pages
    QDirIterator it(w->m_sWorkingFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.fileName().startsWith(QLatin1String("bvn.mdb")) && !entry.fileName().startsWith(QLatin1String("response.mdb")))
            files += (entry.size() + 4095) / 4096 * 4096;
    }
    qint64 databases = 0; // the copies of the two, as the engine writes them without free pages
    for (const Db &from : {modBrevant::m_oMainDatabase, modBrevant::m_oResponseDatabase})
        databases += (from.scalar(QStringLiteral("PRAGMA page_count")).toLongLong()
                      - from.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong())
                     * from.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 room[] = {128 * 1024, files + 16 * 1024, files + databases + 8 * 1024};
    ASSERT_TRUE(disk.leaveFree(room[c.room]));
    const QStringList held = contents(mount);

    answer(0, target);
    std::size_t next = 0;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom)
            return answerCustom(r);
        if (!r.text.contains(QStringLiteral("An error in Brevant has occurred")))
            return BrevantTest::answer(r);
        seen.push_back(r);
        if (next >= c.answers.size()) {
            ADD_FAILURE() << "a box more than answers: " << r.text.toStdString();
            return int(MessageBox::Abort);
        }
        const auto [button, room] = c.answers.at(next++);
        if (room)
            disk.makeRoom();
        return button != 0 ? button : MessageBox::defaultAnswer(r.style);
    });
    if (c.changes)
        expect(QStringLiteral("Brevant will now close. You can then re-open Brevant to take advantage of the new settings."),
               int(MessageBox::OK));
    w->mnuChangeWorkingFolder_Click();
    EXPECT_EQ(next, c.answers.size());
    const auto failure = std::find_if(seen.cbegin(), seen.cend(), [](const MessageBox::Request &r) {
        return r.text.contains(QStringLiteral("An error in Brevant has occurred"));
    });
    ASSERT_NE(failure, seen.cend());
    const QString named = target + (c.room == FailedCopy::Little ? QStringLiteral("/Cache/large.jpg") : QStringLiteral("/bvn.mdb"));
    EXPECT_TRUE(failure->text.contains(QStringLiteral("The disk is full: %1 could not be written.").arg(named)))
        << failure->text.toStdString();

    disk.makeRoom();
    EXPECT_EQ(w->hasEnded(), c.changes);
    if (c.changes) {
        EXPECT_EQ(databaseFolder(), target);
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Cache/large.jpg")));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/bvn.mdb")));
        EXPECT_TRUE(QFileInfo::exists(mount + QStringLiteral("/notes.txt")));
        EXPECT_TRUE(QDir(target).entryList({QStringLiteral("~copy*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    } else {
        EXPECT_EQ(databaseFolder(), before);
        EXPECT_EQ(contents(mount), held);
        // Left on Abort, the still picture stays over the tree as any command's does.
        EXPECT_EQ(snapshot()->isVisible(), c.answers.back().first == MessageBox::Abort);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, WorkingFolderOntoAFullDisk, ::testing::ValuesIn(kFailedCopies),
                         [](const ::testing::TestParamInfo<FailedCopy> &info) { return std::string(info.param.name); });

// ---- A change of the working folder killed in the middle of its copy ----

namespace {

// What the child changing the working folder is given: the test's BREVANT_HOME and the target.
const char *const kCopyKillHome = "BVN_WORKING_FOLDER_KILL_HOME";
const char *const kCopyKillTarget = "BVN_WORKING_FOLDER_KILL_TARGET";

// The main window on the data folder of the test that started it, changing its working folder.
class WorkingFolderKillChild : public WorkingFolder
{
protected:
    void SetUp() override
    {
        if (setUpAsChild(kCopyKillHome))
            WorkingFolder::SetUp();
    }
};

struct CutCopyRoad {
    const char *name;
    bool targetAway; // the target's disk is not there at the next start, and back for the change
};
void PrintTo(const CutCopyRoad &road, std::ostream *os)
{
    *os << road.name;
}
const CutCopyRoad kCutCopyRoads[] = {
    {"TheNextStart", false},
    {"TheNextChangeOntoTheSameTarget", true},
};

class WorkingFolderKilledInItsCopy : public WorkingFolder, public ::testing::WithParamInterface<CutCopyRoad>
{
protected:
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

    // The file of the copy under way in `target` once it has grown, waited for while the child
    // runs; empty when none came.
    static QString growingCopy(const QString &target, const QStringList &mine, qint64 pid)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && ::kill(pid_t(pid), 0) == 0) {
            for (const QString &folder : QDir(target).entryList({QStringLiteral("~copy.*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (mine.contains(folder + QLatin1Char('/')))
                    continue;
                const QDir cache(target + QLatin1Char('/') + folder + QStringLiteral("/Cache"));
                for (const QFileInfo &file : cache.entryInfoList({QStringLiteral("large.bin.*")}, QDir::Files | QDir::Hidden))
                    if (file.size() > 0)
                        return target + QLatin1Char('/') + folder;
            }
            QThread::usleep(500);
        }
        return QString();
    }
};

}

TEST_F(WorkingFolderKillChild, ChangesTheWorkingFolder)
{
    if (qEnvironmentVariableIsEmpty(kCopyKillHome))
        GTEST_SKIP() << "the child side of WorkingFolderKilledInItsCopy";
    answer(0, qEnvironmentVariable(kCopyKillTarget));
    w->mnuChangeWorkingFolder_Click();
    ADD_FAILURE() << "the copy came to its end";
}

// The copy's own folder, with what it had written of the working folder (a large file among it),
// goes at the next start, or at the next change onto the same target when the start could not
// reach it; the user's own files there stay, also those named as the copy's folder is.
TEST_P(WorkingFolderKilledInItsCopy, LeavesNothingOfItsCopyInTheTarget)
{
    const CutCopyRoad &road = GetParam();
    QFile large(w->m_sWorkingFolder + QStringLiteral("Cache/large.bin"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(128 * 1024 * 1024)); // a copy long enough to be seen growing
    large.close();
    const QString disk = TestEnvironment::home() + QStringLiteral("disk");
    const QString target = disk + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/~copy.Ab12Cd")));
    writeFile(target + QStringLiteral("/~copy.Ab12Cd/mine.txt"), "the user's own, in a folder named as the copy's");
    writeFile(target + QStringLiteral("/~copy.Zz99Yy"), "the user's own, a file named as the copy's folder");
    writeFile(target + QStringLiteral("/notes.txt"), "the user's own");
    const QStringList mine = contents(target);
    close(w);

    QProcess changing;
    ASSERT_TRUE(ChildTest::start(changing, QStringLiteral("WorkingFolderKillChild.ChangesTheWorkingFolder"),
                                 {{kCopyKillHome, TestEnvironment::home()}, {kCopyKillTarget, target}}));
    const QString copy = growingCopy(target, mine, changing.processId());
    ASSERT_FALSE(copy.isEmpty()) << "no copy was seen growing";
    ProcessStop::killNow(changing);
    const QStringList left = contents(target);
    ASSERT_NE(left, mine);

    if (road.targetAway) {
        ASSERT_TRUE(QDir().rename(disk, disk + QStringLiteral("-away")));
    }
    w = start();
    if (road.targetAway) {
        ASSERT_TRUE(QDir().rename(disk + QStringLiteral("-away"), disk));
        EXPECT_EQ(contents(target), left) << "the start could not reach the target";
    } else {
        EXPECT_EQ(contents(target), mine);
    }

    answer(0, target);
    expect(QStringLiteral("Brevant will now close. You can then re-open Brevant to take advantage of the new settings."),
           int(MessageBox::OK));
    w->mnuChangeWorkingFolder_Click();
    EXPECT_TRUE(w->hasEnded());
    EXPECT_EQ(databaseFolder(), target);
    // The working folder's files and the user's own, nothing of the copy cut short.
    const QStringList now = contents(target);
    QStringList gone;
    for (const QString &entry : mine)
        if (!now.contains(entry))
            gone << entry;
    EXPECT_EQ(gone, QStringList());
    EXPECT_TRUE(now.contains(QStringLiteral("Cache/large.bin %1").arg(128 * 1024 * 1024)));
    QStringList ofACopy;
    for (const QString &entry : now)
        if (entry.startsWith(QLatin1String("~copy.")) && !mine.contains(entry))
            ofACopy << entry;
    EXPECT_EQ(ofACopy, QStringList()) << "the copy cut short was " << QFileInfo(copy).fileName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, WorkingFolderKilledInItsCopy, ::testing::ValuesIn(kCutCopyRoads),
                         [](const ::testing::TestParamInfo<CutCopyRoad> &info) { return std::string(info.param.name); });
