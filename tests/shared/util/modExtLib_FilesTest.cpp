/*
 * Checks the file helpers against real files below the test home folder: existence, paths, folder
 * creation, wildcards, deleting, copying, ini files, the history list and the decoding of text
 * from outside. The write helper builds the input, the function under test runs, and the folder or
 * the file's bytes are then compared. Message box answers and the shell opener are replaced for
 * the span of a test, so nothing waits for a user or starts a program. The history tests rest on
 * the ini functions, and the text tests on DecodeText.
 */
#include "shared/util/modExtLib_Files.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace modExtLib;

namespace {

// Creates the folders above the path, replaces any old content and returns the path for use in the
// caller's next call. The file is closed when f goes out of scope, so the bytes are on hand for
// the function under test.
QString write(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    return path;
}

// Folder listings have no fixed order, so lists are compared as sets. A set hides duplicates;
// where they matter, the list's size is checked as well.
QSet<QString> asSet(const QStringList &l)
{
    return QSet<QString>(l.begin(), l.end());
}

}

TEST(FilesExistence, AnswersBySearchOrAttributes)
{
    const QString home = TestEnvironment::home();
    write(home + "docs/a.txt");
    write(home + "docs/Notes.TXT");
    // The link's target doesn't exist. The table still expects -1: the entry itself counts, not
    // what it points to.
    QFile::link(home + "nowhere", home + "docs/dangling");
    // The three answers differ: 0 means not found, -1 found by name or wildcard, and 16 an
    // existing folder whose path ends in a slash. So "docs" gives -1 and "docs/" gives 16, while a
    // file with a slash behind it gives 0. Blanks around the path are ignored, and so is case in
    // the wildcard "notes.t?t".
    const struct { QString path; qint32 answer; } cases[] = {
        {"", 0},
        {home + "missing", 0},
        {home + "docs/a.txt", -1},
        {"  " + home + "docs/a.txt  ", -1},
        {home + "docs", -1},
        {home + "docs/", 16},
        {"/", 16},
        {home + "docs/a.txt/", 0},
        {home + "docs/*.txt", -1},
        {home + "docs/notes.t?t", -1},
        {home + "docs/*.doc", 0},
        {home + "missing/*.txt", 0},
        {home + "docs/dangling", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileExists(c.path), c.answer) << c.path.toStdString();
}

TEST(FilesExistence, LetsPendingEventsRun)
{
    bool ran = false;
    // A zero timer fires only when events are processed, and this test runs no event loop itself.
    // If ran is true, FileExists processed them, even for an empty path.
    QTimer::singleShot(0, [&] { ran = true; });
    FileExists(QString());
    EXPECT_TRUE(ran);
}

TEST(FilesPaths, RootsAndSeparators)
{
    const struct { QString in, root, trimmed; } roots[] = {
        {"/data/x", "/", "/data/x"}, {"data/x", "", "data/x"}, {"", "", ""}, {"  /a  ", "/", "/a"},
    };
    for (const auto &c : roots) {
        // GetPathRoot trims the string it is given, so it needs a copy that it may change; the
        // second check looks at that copy.
        QString p = c.in;
        EXPECT_EQ(GetPathRoot(p), c.root) << c.in.toStdString();
        EXPECT_EQ(p, c.trimmed);
    }
    EXPECT_EQ(AddBackslash("/a"), "/a/");
    EXPECT_EQ(AddBackslash("/a/"), "/a/");
    // Just one separator is taken off, so a doubled one leaves "/a/".
    EXPECT_EQ(RemoveBackslash("/a//"), "/a/");
    EXPECT_EQ(AddSlash("http://x.com"), "http://x.com/");
    EXPECT_EQ(RemoveSlash("http://x.com/"), "http://x.com");
    // The four functions share one signature and can be looped over as pointers. Empty input must
    // stay empty: adding a separator would turn "no path" into the root folder.
    for (auto fn : {AddBackslash, RemoveBackslash, AddSlash, RemoveSlash})
        EXPECT_EQ(fn(""), "");

    // The folder is put in front of relative names alone. An empty name stays empty, so the folder
    // is not returned as if it were a file.
    EXPECT_EQ(QualifyFileName("a.htm", "/data/"), "/data/a.htm");
    EXPECT_EQ(QualifyFileName("/x/a.htm", "/data/"), "/x/a.htm");
    EXPECT_EQ(QualifyFileName("a.htm", ""), "a.htm");
    EXPECT_EQ(QualifyFileName("", "/data/"), "");

    // Each unsuitable character becomes its own underscore, so the colon and the blank after it
    // give two. The dot is replaced as well, so an extension has to be added afterwards.
    EXPECT_EQ(MakeSafeFileName("Old File: part.2"), "old_file__part_2");
    EXPECT_EQ(MakeSafeFileName("a/b\\c*d?e\"f<g>h|i"), "a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(MakeSafeFileName(""), "");
}

TEST(FilesFolders, CreateFolderPathCreatesMissingLevels)
{
    const QString a = TestEnvironment::home() + "a";
    QDir().mkpath(a);
    // The result tells whether the folder was there before: false means that it had to be made,
    // not that the call failed. The second call on the same path therefore returns true.
    EXPECT_FALSE(CreateFolderPath(a + "/b/c"));
    EXPECT_TRUE(QFileInfo(a + "/b/c").isDir());
    EXPECT_TRUE(CreateFolderPath(a + "/b/c"));
    EXPECT_TRUE(CreateFolderPath(a + "/b/"));
    EXPECT_FALSE(CreateFolderPath(a + "/d/e/"));
    EXPECT_TRUE(QFileInfo(a + "/d/e").isDir());

    // A plain file stands where a folder level is needed, so the path can't be made.
    write(a + "/file");
    try {
        CreateFolderPath(a + "/file/sub");
        // Without this line the test would pass if no exception came at all.
        ADD_FAILURE() << "a folder below a file was made";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::PathFileAccess);
    }
}

TEST(FilesWildcards, MatchFileSpecLikeTheShell)
{
    // "*.*" also matches a name without a dot. A semicolon separates alternatives, and a blank
    // after it is ignored. "?" needs exactly one character, so "a" fails against "a?". An empty
    // pattern matches nothing, and the underscore in "-7_*.*" keeps "-70_a.htm" out.
    const struct { const char *name, *pattern; bool match; } cases[] = {
        {"a.txt", "*.txt", true},       {"A.TXT", "*.txt", true},        {"abc", "*.*", true},
        {"abc", "*.txt;*.doc", false},  {"x.doc", "*.txt; *.doc", true}, {"ab", "a?", true},
        {"a", "a?", false},             {"prefs.js", "PREFS.JS", true},  {"x", "", false},
        {"", "*", true},                {"-7_a.htm", "-7_*.*", true},    {"-70_a.htm", "-7_*.*", false},
        {"3_day_1.htm", "3_day_*.*", true}, {"a.b.c", "*.c", true},      {"abc", "a*b*c*", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchFileSpec(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FilesWildcards, FindFilesDescendsAndAppends)
{
    const QString root = TestEnvironment::home() + "tree";
    // Five matches over three levels, with an upper-case extension and a hidden file among them,
    // since neither may be skipped.
    const QString files[] = {root + "/a.txt", root + "/B.TXT", root + "/.hidden.txt", root + "/sub/c.txt",
                             root + "/sub/deep/d.txt"};
    for (const QString &f : files)
        write(f);
    // Doesn't match the pattern and must be missing from the results.
    write(root + "/e.doc");
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop")); // a link back up must not loop forever

    QString folder = root;
    // Results are appended, so an entry already in the list has to survive in first place.
    QStringList list{"kept"};
    FindFiles(folder, "*.txt", list, 0, 0);
    // The caller's folder string is changed: it comes back with a closing slash.
    EXPECT_EQ(folder, root + "/");
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), "kept");
    // Five files plus "kept". This count catches a file listed twice through the link, which the
    // set comparison would miss.
    EXPECT_EQ(list.size(), 6);
    EXPECT_EQ(asSet(list), asSet(QStringList(std::begin(files), std::end(files)) << "kept"));
    // A subfolder's files stand together, where the subfolder was met.
    const qsizetype c = list.indexOf(root + "/sub/c.txt");
    // The file in "sub" and the one in "sub/deep" must be neighbours in the list, in either order.
    const qsizetype d = list.indexOf(root + "/sub/deep/d.txt");
    EXPECT_EQ(std::abs(c - d), 1);

    QStringList flat;
    // With 1 as the last argument the result holds the files of the folder itself and nothing from
    // "sub".
    FindFiles(folder, "*.txt", flat, 0, 1);
    EXPECT_EQ(asSet(flat), asSet({root + "/a.txt", root + "/B.TXT", root + "/.hidden.txt"}));

    QStringList none;
    QString missing = root + "/missing";
    FindFiles(missing, "*.*", none, 0, 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FilesWildcards, DeleteFilesOnlyInTheFolderItself)
{
    const QString preview = TestEnvironment::home() + "data/Preview/";
    // Each name probes one limit: case of the extension, a longer number in the prefix, a
    // subfolder and another extension.
    for (const char *name : {"-7_a.htm", "-7_b.HTM", "-70_c.htm", "sub/-7_d.htm", "-7_e.txt"})
        write(preview + name);
    DeleteFiles(preview, "-7_*.htm");
    EXPECT_FALSE(QFile::exists(preview + "-7_a.htm"));
    EXPECT_FALSE(QFile::exists(preview + "-7_b.HTM"));
    EXPECT_TRUE(QFile::exists(preview + "-70_c.htm"));
    EXPECT_TRUE(QFile::exists(preview + "sub/-7_d.htm"));
    EXPECT_TRUE(QFile::exists(preview + "-7_e.txt"));
    DeleteFiles(preview, "nothing*.*"); // no match is no error
}

TEST(FilesWildcards, DeleteFilesRaisesForAFileThatStays)
{
    // File permissions don't hold back the superuser, so the deletion below would succeed and the
    // test would fail for no good reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may delete anything";
    const QString folder = TestEnvironment::home() + "locked/";
    write(folder + "a.htm");
    // On Unix, removing a file needs write permission on its folder, not on the file, so the
    // folder is what gets locked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(DeleteFiles(folder, "*.htm"), BvnError);
    // Gives write permission back, as nothing in the folder could be removed later without it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QFile::exists(folder + "a.htm"));
}

TEST(FilesNames, MakeUniqueFileName)
{
    // A folder that doesn't exist gives an invalid QVariant instead of a path, so callers have to
    // test for it.
    EXPECT_FALSE(MakeUniqueFileName(TestEnvironment::home() + "missing", "p", "htm").isValid());
    const QString folder = TestEnvironment::home() + "Cache";
    QDir().mkpath(folder);
    // The prefix, six small letters, a number from 1 to 999999 without leading zeros, then the
    // extension. The folder is escaped because its path may hold characters with a meaning in a
    // pattern.
    const QRegularExpression shape("^" + QRegularExpression::escape(folder) + "/tpl_[a-z]{6}[1-9][0-9]{0,5}\\.htm$");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QVariant v = MakeUniqueFileName(folder, "tpl_", "htm");
        ASSERT_EQ(v.typeId(), QMetaType::QString);
        const QString path = v.toString();
        EXPECT_TRUE(shape.match(path).hasMatch()) << path.toStdString();
        // The call hands out a name and creates no file, so the name is free until the caller uses
        // it.
        EXPECT_FALSE(QFile::exists(path));
        seen.insert(path);
    }
    // The names vary at random, so a few repeats are tolerated: with 50 calls, at least 46 must
    // differ.
    EXPECT_GT(seen.size(), 45);
}

TEST(FilesOpen, ShellOpenHandsOnOnlyWhatMayBeOpened)
{
    QList<QUrl> opened;
    ::ShellOpen::setOpener([&](const QUrl &u) {
        // Records the address instead of opening it. The lambda refers to the local list, so the
        // opener must be reset before the test ends.
        opened << u;
        return true;
    });
    // The namespace is spelled out because ShellOpen is also a name at global scope, and the using
    // directive would make the short form ambiguous.
    modExtLib::ShellOpen("mailto:ann@example.com");
    modExtLib::ShellOpen("/etc/passwd");
    ::ShellOpen::setOpener({});
    // Of the two calls just the mail address may arrive; the local path is dropped without an
    // error. ASSERT_EQ guards the index in the next line.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "mailto:ann@example.com");
}

TEST(FilesCopy, CopiesFilesAndSubfolders)
{
    const QString src = TestEnvironment::home() + "work/";
    write(src + "bvn.mdb", "db");
    write(src + "Settings/p1.bvl", "settings");
    write(src + "Preview/deep/x.htm", "page");
    // Neither "new" nor "place" exists yet and the path has no closing slash; the copy must cope
    // with both.
    const QString dst = TestEnvironment::home() + "new/place";
    EXPECT_TRUE(CopyFolderFiles(src, dst));
    EXPECT_EQ(TestEnvironment::readFile(dst + "/bvn.mdb"), "db");
    EXPECT_EQ(TestEnvironment::readFile(dst + "/Settings/p1.bvl"), "settings");
    EXPECT_EQ(TestEnvironment::readFile(dst + "/Preview/deep/x.htm"), "page");
    EXPECT_TRUE(QFile::exists(src + "bvn.mdb")); // a copy, not a move

    EXPECT_FALSE(CopyFolderFiles(TestEnvironment::home() + "missing", dst));
    // The target lies inside the source, so the copy would meet its own output. It is refused
    // before any folder is made, as the next line checks.
    EXPECT_FALSE(CopyFolderFiles(src, src + "Preview/inner"));
    EXPECT_FALSE(QFile::exists(src + "Preview/inner"));
}

TEST(FilesCopy, AsksBeforeReplacing)
{
    const QString src = TestEnvironment::home() + "src/";
    const QString dst = TestEnvironment::home() + "dst/";
    // Both names exist on both sides with different content, so each file calls for a question and
    // the content shows which version won.
    write(src + "a.txt", "new a");
    write(src + "b.txt", "new b");
    write(dst + "a.txt", "old a");
    write(dst + "b.txt", "old b");
    {
        ScopedAnswers answers;
        // No skips the one file and goes on: two questions are asked and the result is still true.
        answers.answerAll(MessageBox::No);
        EXPECT_TRUE(CopyFolderFiles(src, dst));
        EXPECT_EQ(answers.count(), 2);
        EXPECT_TRUE(answers.seen()[0].text.contains("Would you like to replace the existing file?"));
    }
    EXPECT_EQ(TestEnvironment::readFile(dst + "a.txt"), "old a");
    {
        ScopedAnswers answers;
        answers.answerAll(MessageBox::Yes);
        EXPECT_TRUE(CopyFolderFiles(src, dst));
    }
    EXPECT_EQ(TestEnvironment::readFile(dst + "a.txt"), "new a");
    EXPECT_EQ(TestEnvironment::readFile(dst + "b.txt"), "new b");
    // The Yes round made both sides equal. Different content is needed here, or a wrongly replaced
    // file would go unnoticed.
    write(dst + "a.txt", "old again");
    {
        ScopedAnswers answers;
        answers.answerAll(MessageBox::Cancel);
        // Cancel stops the whole copy, and the result is false, unlike No.
        EXPECT_FALSE(CopyFolderFiles(src, dst));
    }
    EXPECT_EQ(TestEnvironment::readFile(dst + "a.txt"), "old again");
}

TEST(FilesIni, ReadsLikeAPrivateProfile)
{
    const QString ini = TestEnvironment::home() + "other.ini";
    // Longer than the 254 characters that ReadIniString returns, to test the cut.
    const QByteArray longValue(300, 'v');
    write(ini, "; a comment\r\n"
               "[Publish]\r\n"
               "Title =   abc  \r\n"
               "Quoted=\"  padded  \"\r\n"
               "Single='one'\r\n"
               "Empty=\r\n"
               "Marker=XXX\r\n"
               "Lower=xxx\r\n"
               "Long=" + longValue + "\r\n"
               "Caf\xe9=Caf\xe9\r\n"
               "Count= 42 \r\n"
               "Neg=-5\r\n"
               "Mixed=7abc\r\n"
               "Text=abc\r\n"
               "Eq=a=b\r\n"
               "\r\n"
               "[publish]\r\n"
               "Title=second section is not read\r\n"
               "Other=not read either\r\n"
               "[Other]\r\n"
               "Key=other\r\n");
    // Section and key names ignore case, and blanks around a value fall away, even those inside
    // quotes: the quoted "  padded  " reads as "padded". The value ends at the line end, so "a=b"
    // stays whole. With two sections of one name the first alone is read, so "Other" is empty. The
    // value "XXX" in capitals reads as empty, but "xxx" doesn't.
    const struct { const char *section, *key, *value; } cases[] = {
        {"PUBLISH", "title", "abc"}, {"Publish", "Quoted", "padded"}, {"Publish", "Single", "one"},
        {"Publish", "Empty", ""},    {"Publish", "Marker", ""},       {"Publish", "Lower", "xxx"},
        {"Publish", "Missing", ""},  {"Missing", "Title", ""},        {"Other", "key", "other"},
        {"Publish", "Eq", "a=b"},    {"Publish", "Other", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadIniString(c.section, c.key, ini), c.value) << c.section << "/" << c.key;
    EXPECT_EQ(ReadIniString("Publish", "Long", ini), QString(254, 'v'));
    // The file holds the letter as the single Windows-1252 byte E9. The key is asked for in
    // capitals, so case must be ignored outside ASCII as well.
    EXPECT_EQ(ReadIniString("Publish", QString::fromUtf8("CAF\u00c9"), ini), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(ReadIniString("Publish", "Title", ini + ".missing"), "");

    // Digits are read up to the first other character, so "7abc" gives 7. A 0 may mean a real
    // zero, text, an empty value or a missing key; the caller can't tell them apart.
    const struct { const char *key; qint32 value; } numbers[] = {
        {"Count", 42}, {"Neg", -5}, {"Mixed", 7}, {"Text", 0}, {"Missing", 0}, {"Empty", 0},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(ReadIniInteger("Publish", n.key, ini), n.value) << n.key;

    // Plain LF line ends must work as well as CR LF.
    const QString lf = write(TestEnvironment::home() + "lf.ini", "[S]\nK=v\n");
    EXPECT_EQ(ReadIniString("s", "k", lf), "v");
}

TEST(FilesIni, WritesInPlaceAndCreatesWhatIsMissing)
{
    const QString ini = TestEnvironment::home() + "Temp/default.pub";
    // WriteIniString makes the file but not its folder, so the folder has to be there first.
    QDir().mkpath(TestEnvironment::home() + "Temp");
    WriteIniString("Publish", "PublicationTitle", "News", ini);
    WriteIniString("Publish", "TemplateID", "3", ini);
    EXPECT_EQ(TestEnvironment::readFile(ini), "[Publish]\r\nPublicationTitle=News\r\nTemplateID=3\r\n");

    // The existing line is replaced where it stands and keeps its spelling of the names, though
    // the call uses small letters. Text is stored as Windows-1252: the euro sign becomes byte 80,
    // and a character that has no place there becomes a question mark.
    WriteIniString("publish", "publicationtitle", QString::fromUtf8("Caf\u00e9 \u20ac \u4e00"), ini);
    WriteIniString("Other", "A", "1", ini);
    // A line break inside a value would start a new line in the file and so a new key. It is
    // turned into one blank; the checks below make sure that no key "Injected" appears.
    WriteIniString("Publish", "SubjectLine", "line one\r\nInjected=1", ini);
    EXPECT_EQ(TestEnvironment::readFile(ini), "[Publish]\r\nPublicationTitle=Caf\xe9 \x80 ?\r\nTemplateID=3\r\n"
                            "SubjectLine=line one Injected=1\r\n[Other]\r\nA=1\r\n");
    EXPECT_EQ(ReadIniString("Publish", "Injected", ini), "");
    EXPECT_EQ(ReadIniString("Publish", "SubjectLine", ini), "line one Injected=1");
    // Writing must leave no lock file beside the ini file.
    EXPECT_FALSE(QFile::exists(ini + ".lock"));

    // A new key goes after the section's last entry, before the blank line that ends it.
    const QString other = write(TestEnvironment::home() + "x.ini", "[A]\nk=1\n\n[B]\nm=2\n");
    // The file uses LF, and the added line must do so too.
    WriteIniString("A", "n", "3", other);
    EXPECT_EQ(TestEnvironment::readFile(other), "[A]\nk=1\nn=3\n\n[B]\nm=2\n");

    // A missing folder is no error; nothing is written.
    WriteIniString("S", "K", "V", TestEnvironment::home() + "no/such/folder/x.ini");
    EXPECT_FALSE(QFile::exists(TestEnvironment::home() + "no"));
}

TEST(FilesHistory, MostRecentFirst)
{
    const QString file = TestEnvironment::home() + "history.ini";
    const auto seed = [&](const QStringList &entries) {
        // Writing replaces keys one at a time, so a longer list from the case before would leave
        // its last entries behind.
        QFile::remove(file);
        for (int i = 0; i < entries.size(); ++i)
            WriteIniString("History", QString::number(i), entries[i], file);
    };
    // SkipEmptyParts makes an empty history an empty list instead of a list with one empty string.
    const auto list = [&] { return GetHistory(file).split("\r\n", Qt::SkipEmptyParts); };

    EXPECT_EQ(GetHistory(file), "");
    // An entry already listed moves to the front in its new spelling, without a second copy. Case
    // and a closing slash don't count in the comparison, so "b/" replaces "B".
    const struct { QStringList before; QString add; QStringList after; } cases[] = {
        {{"A", "B", "C"}, "b/", {"b/", "A", "C"}},
        {{"A", "B", "C"}, "C", {"C", "A", "B"}},
        {{"A", "B", "C"}, "A", {"A", "B", "C"}},
        {{"A", "B", "C"}, "D", {"D", "A", "B", "C"}},
        {{}, "first", {"first"}},
        // Listed only inside a longer entry: added as new, nothing is lost.
        {{"http://x.com/page", "B"}, "http://x.com", {"http://x.com", "http://x.com/page", "B"}},
    };
    for (const auto &c : cases) {
        seed(c.before);
        AddToHistory(c.add, 20, file);
        EXPECT_EQ(list(), c.after) << c.add.toStdString();
    }

    // A full list of site0 to site19. Adding one more pushes out the oldest, site19, so site18
    // comes last.
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QString("http://site%1.com/").arg(i);
    seed(twenty);
    AddToHistory("http://new.com/", 20, file);
    const QStringList after = list();
    ASSERT_EQ(after.size(), 20);
    EXPECT_EQ(after.first(), "http://new.com/");
    EXPECT_EQ(after.last(), "http://site18.com/");

    // The list ends at the first empty key.
    seed({"A", "", "C"});
    EXPECT_EQ(GetHistory(file), "A");
}

TEST(modExtLib_Files, OutsideTextIsReadByItsByteOrderMarkElseAsUtf8ElseAsWindows1252)
{
    // Two letters outside Latin-1 are included, so the round trip fails if the text passes through
    // a one-byte encoding.
    const QString mixed = QStringLiteral("caf\u00e9 \u20ac \u0142\u4e2d");
    // Builds the byte order mark and then two bytes for each UTF-16 unit. The euro sign, 20AC,
    // becomes AC 20 in little endian and 20 AC in big endian.
    const auto utf16 = [](const QString &text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            // The length 1 is given because a byte may be zero, as the high byte of an ASCII
            // letter is, and a plain C string would end there.
            bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return bytes;
    };
    // A byte order mark decides first. Without one, the bytes count as UTF-8 if they are valid as
    // such, and otherwise as Windows-1252. In the last case C3 starts a two-byte character that
    // never ends, so the whole text is read as Windows-1252 and C3 becomes a capital A with tilde.
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"empty file", QByteArray(), QString()},
        {"plain ASCII", "ann@example.com", QStringLiteral("ann@example.com")},
        {"UTF-8 with a BOM: the BOM is no part of the first line", "\xEF\xBB\xBF" "ann@example.com",
         QStringLiteral("ann@example.com")},
        {"a BOM alone", "\xEF\xBB\xBF", QString()},
        {"valid UTF-8 without a BOM", mixed.toUtf8(), mixed},
        {"UTF-16 little endian with its BOM", utf16(QStringLiteral("ann@example.com\r\n") + mixed, true),
         QStringLiteral("ann@example.com\r\n") + mixed},
        {"UTF-16 big endian with its BOM", utf16(mixed, false), mixed},
        {"Windows-1252 bytes, never valid UTF-8", "caf\xE9 \x80 \x93quoted\x94", QStringLiteral("caf\u00e9 \u20ac \u201cquoted\u201d")},
        {"UTF-8 cut short at the end is Windows-1252", "caf\xC3", QStringLiteral("caf\u00c3")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.what;
}

TEST(modExtLib_Files, AFileOfByteOrderMarksWhiteSpaceAndLineEndsHoldsNoText)
{
    // The UTF-16 entries give their length because they contain zero bytes, at which a plain
    // literal would stop: the mark's 2 bytes plus 3 characters of 2 bytes make 8.
    const struct {
        const char *what;
        QByteArray bytes;
        bool empty;
    } cases[] = {
        {"nothing", "", true},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF", true},
        {"a UTF-16 little-endian byte order mark", "\xFF\xFE", true},
        {"a UTF-16 big-endian byte order mark", "\xFE\xFF", true},
        {"blanks, tabs and every line end", " \t\r\n\n\r  ", true},
        {"white space after a UTF-8 mark", "\xEF\xBB\xBF \r\n", true},
        {"white space after a UTF-16 mark", QByteArray("\xFF\xFE\t\0\r\0\n\0", 8), true},
        {"a mark written twice", "\xEF\xBB\xBF\xEF\xBB\xBF\r\n", true},
        {"one letter among blanks", " \r\nx\r\n", false},
        {"a letter after a UTF-8 mark", "\xEF\xBB\xBFx", false},
        {"a letter in UTF-16", QByteArray("\xFE\xFF\0x", 4), false},
        {"a Windows-1252 letter", "\xE9", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HoldsNoText(DecodeText(c.bytes)), c.empty) << c.what;
}

TEST(modExtLib_Files, OutsideTextEndsLinesAtCrLfLfAndCr)
{
    // A line end closes a line and opens no new one, so "a\r\n" is one line. Empty text has no
    // lines, but a lone line end gives one empty line. CR LF counts as one end, LF CR as two.
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}}, // CR, then CR LF
        {"a\n\r b", {"a", "", " b"}},  // LF, then CR: two line ends
        {"\r\n", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(modExtLib_Files, ReadTextFileDecodesTheWholeFileOrRaises)
{
    // The literal is split after \xBF and \xA9 because a hex escape takes in every hex digit that
    // follows, and the next letter is an "a".
    const QString path = write(TestEnvironment::home() + "import.txt", "\xEF\xBB\xBF" "ann@example.com\r\nb\xC3\xA9" "a@example.com\r\n");
    // The mark is gone, but the line ends stay as they are in the file; splitting is left to
    // SplitLines.
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("ann@example.com\r\nb\u00e9a@example.com\r\n"));
    try {
        ReadTextFile(TestEnvironment::home() + "missing.txt");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::FileNotFound);
    }
}
