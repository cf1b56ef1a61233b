/*
 * Drives the open and save dialogs without a user. The tests queue answers in ScopedAnswers, call
 * the function, and then look up in its record which dialogs and message boxes came up and with
 * what arguments. An empty QVariant stands for a cancelled dialog, a map with FileName for a
 * chosen file. Answers must be queued in the order in which the boxes appear. Remembered folders
 * pass through the registry, real files through folders below the test home.
 */
#include "shared/util/modCustomRoutines_FileDialogs.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

using namespace modCustomRoutines;

namespace {

// The dialogs read and store their folders under this key, so a test that writes or reads it must
// use the same path.
const QString kSettings = QStringLiteral("Software\\BVN\\2.0\\Settings");

// A filter is a description and a pattern, each ended by a NUL character, so the string has to
// keep its length and cannot pass through a C string.
QString textFilter()
{
    return QStringLiteral("Text Files (*.txt)") + QChar(0) + QStringLiteral("*.txt") + QChar(0);
}

// The name is joined to the home folder without a separator, and the result has no slash at its
// end, so callers that add a file name put one in.
QString makeFolder(const QString &name)
{
    const QString path = TestEnvironment::home() + name;
    QDir().mkpath(path);
    return path;
}

// ASSERT_TRUE returns only from this function, which therefore has to be void. If the file cannot
// be opened the test is marked as failed, but the caller runs on.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString remembered(const char *name)
{
    return Registry::read(Registry::Root::CurrentUser, kSettings, QString::fromLatin1(name)).toString();
}

}

TEST(modCustomRoutines_FileDialogs, OpenStartsInTheFirstFolderThatExists)
{
    const QString start = makeFolder("start");
    const QString last = makeFolder("last");
    Registry::write(Registry::Root::CurrentUser, kSettings, "Last Directory", last, Registry::String);
    // A dialog opens in the desktop's documents folder, not in the programs' own documents folder
    // that BREVANT_HOME moves.
    QDir().mkpath(Folders::documentsFolder());
    const QString home = makeFolder("user");
    // For as long as this object lives, HOME leads the documents folder into the test home.
    const ScopedEnvironment desktop({{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}});
    const QString documents = makeFolder("user/Documents") + "/";
    EXPECT_EQ(UserDocumentsFolder(), documents);

    // The given start folder comes first, then the remembered one, then the documents folder, and
    // a folder that does not exist is passed over. In the second row "gone" was never made, so the
    // dialog opens in "last".
    const struct { QString start, valueName, expected; } cases[] = {
        {start, "Last Directory", start},
        {TestEnvironment::home() + "gone", "Last Directory", last},
        {QString(), "Last Directory", last},
        {QString(), QString(), documents},
        {QString(), "Never Stored", documents},
    };
    for (const auto &c : cases) {
        // A new record for each row keeps its dialog at index 0.
        ScopedAnswers answers;
        answers.expect("ShowOpen", QVariant());
        EXPECT_EQ(GetOpenFileName("Open", textFilter(), c.valueName, c.start, nullptr), "");
        // This has to be an ASSERT: with no entry recorded, seen()[0] below would read past the
        // end of the list.
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].extra.toMap()["InitDir"].toString(), c.expected) << c.start.toStdString();
        EXPECT_EQ(answers.seen()[0].title, "Open");
    }

    // A remembered folder that no longer exists gives way to the documents folder.
    QDir(last).removeRecursively();
    ScopedAnswers answers;
    answers.expect("ShowOpen", QVariant());
    GetOpenFileName("Open", textFilter(), "Last Directory", QString(), nullptr);
    EXPECT_EQ(answers.seen()[0].extra.toMap()["InitDir"].toString(), documents);

    // The export dialog too. Without a documents folder the dialogs open in the home folder,
    // and the user's documents are not the programs' to make.
    answers.expect("ShowSave", QVariant());
    GetSaveFileName("Export File Name", textFilter(), QString(), "txt", QString(), nullptr);
    EXPECT_EQ(answers.seen()[1].extra.toMap()["InitDir"].toString(), documents);
    QDir(documents).removeRecursively();
    // The path is still reported once the folder is gone. It is the dialog call that checks
    // whether it exists and turns to the home folder.
    EXPECT_EQ(UserDocumentsFolder(), documents);
    answers.expect("ShowSave", QVariant());
    GetSaveFileName("Export File Name", textFilter(), QString(), "txt", QString(), nullptr);
    EXPECT_EQ(answers.seen()[2].extra.toMap()["InitDir"].toString(), home + "/");
    EXPECT_FALSE(QFileInfo::exists(documents));
}

TEST(modCustomRoutines_FileDialogs, OpenRemembersTheFolderOfTheChosenFile)
{
    const QString folder = makeFolder("docs");
    const QString file = folder + "/list.txt";
    touch(file);

    ScopedAnswers answers;
    answers.expect("ShowOpen", QVariantMap{{"FileName", file}});
    EXPECT_EQ(GetOpenFileName("Open", textFilter(), "Last Directory", QString(), nullptr), file);
    // The folder is stored without a slash at its end.
    EXPECT_EQ(remembered("Last Directory"), folder);

    // Without a value name nothing is remembered.
    answers.expect("ShowOpen", QVariantMap{{"FileName", file}});
    EXPECT_EQ(GetOpenFileName("Open", textFilter(), QString(), QString(), nullptr), file);
    // The one name left is from the first call, so the second call did not store a value under an
    // empty name either.
    EXPECT_EQ(Registry::valueNames(Registry::Root::CurrentUser, kSettings), QStringList{"Last Directory"});
}

TEST(modCustomRoutines_FileDialogs, OpenOfAMissingFileTellsTheUser)
{
    const QString folder = makeFolder("docs");
    const QString missing = folder + "/missing.txt";
    ScopedAnswers answers;
    answers.expect("ShowOpen", QVariantMap{{"FileName", missing}});
    answers.expect("The file, " + missing + ", cannot be found.", MessageBox::OK);
    // The result is the same empty string that a cancel gives; only the message box tells the two
    // apart.
    EXPECT_EQ(GetOpenFileName("Open", textFilter(), "Last Template Directory", QString(), nullptr), "");
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.seen()[1].title, "File Not Found");
    EXPECT_EQ(answers.seen()[1].style, MessageBox::OKOnly | MessageBox::Exclamation);
    // Its folder exists, so it is remembered all the same.
    EXPECT_EQ(remembered("Last Template Directory"), folder);

    // A file in a folder that does not exist leaves the remembered folder alone.
    answers.expect("ShowOpen", QVariantMap{{"FileName", "/no/such/folder/x.txt"}});
    answers.expect("cannot be found", MessageBox::OK);
    EXPECT_EQ(GetOpenFileName("Open", textFilter(), "Last Template Directory", QString(), nullptr), "");
    EXPECT_EQ(remembered("Last Template Directory"), folder);
}

TEST(modCustomRoutines_FileDialogs, SaveAddsTheExtensionWhereTheNameLacksIt)
{
    const QString folder = makeFolder("out") + "/";
    const struct {
        const char *extension, *chosen, *result;
        // Rows without a rule get UnlessSame, which adds the extension unless the name already
        // ends in it, in any letter case. WhenNoneTyped adds it only to a name that has none. So
        // report.csv with txt becomes report.csv.txt under the first rule and stays report.csv
        // under the second. A dot in front of the given extension makes no difference.
        AddExtension rule = AddExtension::UnlessSame;
    } cases[] = {
        {"txt", "report", "report.txt"},
        {"txt", "report.TXT", "report.TXT"},
        {"txt", "report.csv", "report.csv.txt"},
        {".txt", "report", "report.txt"},
        {".txt", "report.Txt", "report.Txt"},
        {"", "report", "report"},
        // A default extension: the one the user typed is kept.
        {"txt", "report.csv", "report.csv", AddExtension::WhenNoneTyped},
        {"txt", "report", "report.txt", AddExtension::WhenNoneTyped},
        {"txt", "report.TXT", "report.TXT", AddExtension::WhenNoneTyped},
    };
    for (const auto &c : cases) {
        ScopedAnswers answers;
        answers.expect("ShowSave", QVariantMap{{"FileName", folder + c.chosen}});
        EXPECT_EQ(GetSaveFileName("Export File Name", textFilter(), QString(), QString::fromLatin1(c.extension),
                                  QString(), nullptr, c.rule),
                  folder + c.result)
            << c.chosen << " " << c.extension;
        EXPECT_EQ(answers.seen()[0].extra.toMap()["FileName"].toString(), ""); // no initial name
    }
}

TEST(modCustomRoutines_FileDialogs, SaveDeletesTheFileTheUserAgreedToReplace)
{
    const QString folder = makeFolder("out") + "/";
    touch(folder + "report.txt");
    ScopedAnswers answers;
    // The dialog itself asked about the chosen name.
    answers.expect("ShowSave", QVariantMap{{"FileName", folder + "report.txt"}});
    EXPECT_EQ(GetSaveFileName("Save", textFilter(), QString(), "txt", QString(), nullptr), folder + "report.txt");
    // The old file is already gone when the name comes back, and the caller starts with a free
    // path.
    EXPECT_FALSE(QFile::exists(folder + "report.txt"));
    EXPECT_EQ(answers.count(), 1);
    EXPECT_TRUE(Registry::valueNames(Registry::Root::CurrentUser, kSettings).isEmpty()); // no folder stored
}

// The dialog saw only "report", a name that is not taken. The clash with report.txt arises when
// the extension is added after the dialog has closed, so the function has to ask by itself. No
// keeps the file and gives an empty name, Yes deletes the file and gives the full name.
TEST(modCustomRoutines_FileDialogs, SaveAsksBeforeReplacingAFileOnlyTheExtensionNamed)
{
    const QString folder = makeFolder("out") + "/";
    touch(folder + "report.txt", "keep me");
    {
        // The inner block ends this record before the second one begins, so the two never overlap.
        ScopedAnswers answers;
        answers.expect("ShowSave", QVariantMap{{"FileName", folder + "report"}});
        // Part of the message is enough to match; the full wording is compared below.
        answers.expect("already exists", MessageBox::No);
        EXPECT_EQ(GetSaveFileName("Save", textFilter(), QString(), "txt", QString(), nullptr), "");
        EXPECT_TRUE(QFile::exists(folder + "report.txt"));
        EXPECT_EQ(answers.seen()[1].text, "The file, " + folder + "report.txt, already exists. Do you want to replace it?");
    }
    ScopedAnswers answers;
    answers.expect("ShowSave", QVariantMap{{"FileName", folder + "report"}});
    answers.expect("already exists", MessageBox::Yes);
    EXPECT_EQ(GetSaveFileName("Save", textFilter(), QString(), "txt", QString(), nullptr), folder + "report.txt");
    EXPECT_FALSE(QFile::exists(folder + "report.txt"));
}

TEST(modCustomRoutines_FileDialogs, SaveCancelled)
{
    ScopedAnswers answers;
    answers.expect("ShowSave", QVariant());
    EXPECT_EQ(GetSaveFileName("Save", textFilter(), QString(), "txt", QString(), nullptr), "");
}
