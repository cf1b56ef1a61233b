/*
 * Drives clsSettings against real files and checks what is stored, what is read back and what is
 * raised when the data or the disk is bad. setWorkingFolder makes the Settings folder and reads
 * w.bvl at once, and SaveNetworkSettings writes that file; in between, records pass through a
 * character substitution and then compression. The fixture's helpers write and read the same file
 * without going through the class, which lets the tests plant odd content. Some tests change
 * process limits or fill a small disk, so those conditions have to be lifted before others run.
 * The last test covers the built-in template texts that ClearAllSettings puts back.
 */
#include "support/SettingsFileFixture.h"

#include "shared/settings/clsContentAreas.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "shared/settings/TemplateDefaults.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/clsSettings_Fields.h"
#include "shared/settings/modZlib.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace SettingsFileFixture;

namespace {

// These are compared for equality, so a single extra bit for group or others fails the test.
constexpr QFile::Permissions kUserOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kUserOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// Lowers the largest file this process may write, so that a write fails part-way as on a
// full disk (the limit holds for root too).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Writing past the limit sends SIGXFSZ, which ends the process by default. With the signal
        // ignored the write returns an error instead, and that error is what the tests want to
        // see.
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~ScopedFileSizeLimit()
    {
        // The limit goes back before the handler; the other way round, a write in between could
        // still meet the low limit and kill the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = nullptr;
};

QFile::Permissions ownerGroupOther(const QString &path)
{
    // ReadUser etc. mirror the owner bits; keep the owner, group and other bits only.
    return QFileInfo(path).permissions() &
           (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

}

TEST(clsSettings, WorkingFolderMakesAPrivateSettingsFolderWithOrWithoutTrailingSlash)
{
    // dataFolder() ends in a slash and chopped(1) takes it off. Both forms must give the same
    // folder name without the slash, and the second round finds the folder and file of the first
    // already there.
    for (const QString &given : {dataFolder(), dataFolder().chopped(1)}) {
        clsSettings s;
        EXPECT_EQ(s.WorkingFolder(), QString());
        s.setWorkingFolder(given);
        EXPECT_EQ(s.WorkingFolder(), dataFolder().chopped(1)) << given.toStdString();
        EXPECT_TRUE(QFileInfo(dataFolder() + "Settings").isDir());
        EXPECT_EQ(ownerGroupOther(dataFolder() + "Settings"), kUserOnlyFolder);
        // The save shows that the folder reported is also the one used for the file, whichever
        // form was given.
        s.SaveNetworkSettings();
        EXPECT_TRUE(QFileInfo::exists(dataFolder() + "Settings/w.bvl"));
    }
}

TEST(clsSettings, SavedFileIsTheCompressedRecordTextAndPrivate)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.SaveNetworkSettings();

    const QByteArray bytes = fileBytes("w.bvl");
    // This is the unpacked text, and its size is what the file's prefix must state, not the size
    // of the packed bytes: 300 bytes of records would make a file that begins with 300:x.
    const QByteArray text = readRecordText("w.bvl");
    // Decimal length, a colon, then zlib's stream (header byte 0x78).
    EXPECT_TRUE(bytes.startsWith(QByteArray::number(text.size()) + ":\x78"));
    // A record opens with the byte 2, so the text has to begin with one and nothing may stand in
    // front of it.
    EXPECT_TRUE(text.startsWith('\x02'));
    // Keys are written through the substitution, never in the clear.
    EXPECT_FALSE(text.contains("SMTPPort"));
    EXPECT_EQ(ownerGroupOther(settingsPath("w.bvl")), kUserOnlyFile);
    // The temporary file of the save is gone.
    EXPECT_EQ(QDir(dataFolder() + "Settings").entryList(QDir::Files | QDir::Hidden), QStringList{"w.bvl"});
}

TEST(clsSettings, SavingTwiceGivesByteIdenticalFiles)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sHTTPFirewallHost = QString::fromUtf8("proxy.example.com");
    // The value mixes a letter outside ASCII with a tab, so both a table character and a control
    // character take part in the comparison.
    s.m_sSMTPFirewallPassword = QString::fromUtf8("s\u00e9cret\tpass");
    s.SaveNetworkSettings();
    const QByteArray first = fileBytes("w.bvl");
    s.SaveNetworkSettings();
    EXPECT_EQ(fileBytes("w.bvl"), first);
    // This object gets its values from the file just written. Equal bytes then show that loading
    // loses nothing and that the order of the records does not depend on how the object was
    // filled.
    clsSettings again;
    again.setWorkingFolder(dataFolder());
    again.SaveNetworkSettings();
    EXPECT_EQ(fileBytes("w.bvl"), first);
}

TEST(clsSettings, SubstitutionTableHoldsEveryCommonCharacterOnce)
{
    const QString &table = SettingsFields::substitutionTable();
    ASSERT_EQ(table.size(), 193);
    // The set drops repeats, so equal sizes prove that no character stands in the table twice.
    EXPECT_EQ(QSet<QChar>(table.begin(), table.end()).size(), 193);
    for (QChar c : table) {
        // Control characters stay out, the record mark 2 among them, so no character of the table
        // can be taken for the start of a record.
        EXPECT_GE(c.unicode(), 32);
        EXPECT_TRUE(Codec1252::canEncode(c)) << int(c.unicode());
    }
    for (char c = 32; c < 127; ++c)
        EXPECT_TRUE(table.contains(QLatin1Char(c))) << c;
    for (ushort c = 0xC0; c <= 0xFF; ++c)
        EXPECT_TRUE(table.contains(QChar(c))) << c;
    // Except for the last two, these sit at bytes 0x80 to 0x9F in Windows-1252, where byte and
    // code point differ: the euro sign is byte 0x80 but U+20AC.
    for (const char *s : {"\u20AC", "\u0160", "\u0161", "\u017D", "\u017E", "\u0152", "\u0153", "\u0178", "\u2019",
                          "\u201C", "\u201D", "\u2013", "\u2014", "\u00A0", "\u00A9"})
        EXPECT_TRUE(table.contains(QString::fromUtf8(s))) << s;
}

TEST(clsSettings, ValuesOfTableAndControlCharactersSurviveAndOthersBecomeCode31)
{
    // Holds 31 characters, codes 0 to 31 without 2, NUL included.
    QString controls;
    for (ushort c = 0; c < 32; ++c)
        if (c != 2) // the record mark cannot stand in a value
            controls += QChar(c);
    // Code 31 itself is among the controls and survives, so after loading it cannot be told from a
    // character that was replaced by it. In the third row the literal is split after \x1f because
    // b is a hex digit and would otherwise be read as part of the escape.
    const struct {
        QString value;
        QString expected;
    } cases[] = {
        {SettingsFields::substitutionTable(), SettingsFields::substitutionTable()},
        {controls, controls},
        {QString::fromUtf8("a\u00bdb\u03a9"), QString::fromUtf8("a\x1f" "b\x1f")}, // ½ and Ω are not in the table
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.m_sPOPFirewallLogin = c.value;
        s.SaveNetworkSettings();
        // A second object does the reading, so the value can only have come through the file.
        clsSettings loaded;
        loaded.setWorkingFolder(dataFolder());
        EXPECT_EQ(loaded.m_sPOPFirewallLogin, c.expected);
    }
}

TEST(clsSettings, RecordParsingFollowsTheFileRules)
{
    // Text before the first mark is ignored; a key that differs in case is ignored; a record
    // without a key end is a key with an empty value; a value may hold NUL; the later record
    // of a key wins.
    QByteArray text = "junk before the first mark";
    // "smtpport" differs from the real key only in case, so its 99 must not reach the port, which
    // stays at 25.
    text += recordText({{"smtpport", "99"}, {"SMTPFirewallHost", QString("a") + QChar(0) + "b"},
                        {"HTTPFirewallHost", "first"}, {"HTTPFirewallHost", "second"}});
    text += '\x02' + scramble("FTPFirewallHost"); // no key end
    writeFile("w.bvl", text);

    clsSettings s;
    // Planted so that the empty result below can only come from the read; a field left untouched
    // would still say "stale".
    s.m_sFTPFirewallHost = "stale";
    s.setWorkingFolder(dataFolder());
    EXPECT_EQ(s.m_lSMTPPort, 25);
    EXPECT_EQ(s.m_sSMTPFirewallHost, QString("a") + QChar(0) + "b");
    EXPECT_EQ(s.m_sHTTPFirewallHost, "second");
    EXPECT_EQ(s.m_sFTPFirewallHost, QString());
}

namespace {

// Runs the body in a child process that may take no more than `headroom` bytes of memory
// beyond what this process holds now; gives the child's exit code (-1 when it was killed).
int exitCodeWithMemoryLimit(qint64 headroom, const std::function<int()> &body)
{
    // The limit is set in a child because it covers the whole process and, with the hard limit
    // lowered too, could not simply be raised again here.
    const pid_t child = fork();
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the total size of the address space in pages, which is also
        // what RLIMIT_AS counts.
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        rlimit limit{};
        // With 50,000 pages of 4,096 bytes and 64 MB of headroom the limit becomes 204,800,000 +
        // 67,108,864 = 271,908,864 bytes.
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
        setrlimit(RLIMIT_AS, &limit);
        int code = 4;
        try {
            code = body();
        } catch (const std::bad_alloc &) {
            // 3 stands for memory refused by the limit and 5 below for any other exception, both
            // apart from the 0, 1 and 2 that the body further down returns.
            code = 3;
        } catch (...) {
            code = 5;
        }
        // _exit runs no exit handlers and does not flush the stdio buffers copied from the parent,
        // so test output waiting there is not printed twice.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

// A settings file that is there but damaged is refused with its name, whatever the damage,
// and reading it takes no more memory than a real settings file would; only a missing file
// gives the defaults.
TEST(clsSettings, ADamagedFileIsRefusedNamingItWithoutTakingMemory)
{
    const qsizetype cap = modZlib::LargestText;
    const QByteArray records = recordText({{"SMTPPort", "2525"}, {"HTTPFirewallHost", QString(2000, 'h')}});
    const QByteArray whole = modZlib::CompressString(Codec1252::toUnicode(records));
    // Packs the text properly, then replaces the length in front. mid() skips the digits of the
    // true length and leaves the colon and the stream: with a text of 2050 bytes, "2050:x..."
    // becomes "-5:x..." for a stated length of -5.
    const auto stated = [](qint64 length, const QByteArray &text) {
        return QByteArray::number(length) + modZlib::CompressString(Codec1252::toUnicode(text)).mid(
                                                QByteArray::number(text.size()).size());
    };
    // The rows reach different checks. 16 << 20 is refused for the stated length although the
    // stream holds only 16 KB; the next row states a permitted length but inflates to one
    // character more; the row of marks has a permitted size and is refused for its number of
    // records.
    const struct {
        const char *what;
        QByteArray content;
        long number;
        const char *reason;
    } cases[] = {
        {"an empty file", QByteArray(), modZlib::ErrCorruptData, "it is empty"},
        {"a negative length", stated(-5, records), modZlib::ErrCorruptData, "negative length"},
        {"a length beyond the cap", stated(16 << 20, QByteArray(16 << 10, 'x')),
         modZlib::ErrCorruptData, "more than a settings file holds"},
        {"a stream inflating beyond the cap", stated(cap, QByteArray(cap + 1, 'x')), modZlib::ErrBufferTooSmall,
         "insufficient space"},
        {"the cap filled with record marks (once 870 MB)", stated(cap, QByteArray(cap, '\x02')), modZlib::ErrCorruptData,
         "records, more than a settings file holds"},
        {"a file cut short", whole.left(whole.size() / 2), modZlib::ErrCorruptData, "cannot uncompress corrupt data"},
        {"no compressed string at all", "hello, world", modZlib::ErrCorruptData, "cannot uncompress corrupt data"},
    };
    const QString path = settingsPath("w.bvl");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // No clsSettings has made the folder yet on the first round, so the test does. The bytes
        // are then written raw, because they must stand in the file exactly as listed.
        QDir().mkpath(dataFolder() + "Settings");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        try {
            clsSettings s;
            s.setWorkingFolder(dataFolder());
            ADD_FAILURE() << "read as defaults";
        } catch (const BvnError &e) {
            // The number tells the kinds of damage apart, while the start of the description is
            // the same for all rows and carries the full path.
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().startsWith("The settings file " + path + " is damaged (")) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QLatin1String(c.reason))) << e.description().toStdString();
        }
        // 64 MB is well above what a file at the cap needs and far below what the damage took.
        EXPECT_EQ(exitCodeWithMemoryLimit(64 << 20,
                                          [&] {
                                              // Gives 0 when the error names the file, 1 when it
                                              // does not and 2 when nothing is raised. Only 0
                                              // passes, so running out of memory, which ends in 3,
                                              // fails as well.
                                              try {
                                                  clsSettings s;
                                                  s.setWorkingFolder(dataFolder());
                                              } catch (const BvnError &e) {
                                                  return e.description().contains(path) ? 0 : 1;
                                              }
                                              return 2;
                                          }),
                  0);
    }
    // The largest text allowed still reads.
    writeFile("w.bvl", QByteArray(cap - 20, ' ') + recordText({{"SMTPPort", "2525"}}));
    clsSettings s;
    EXPECT_NO_THROW(s.setWorkingFolder(dataFolder()));
    // The spaces stand before the first record mark and are skipped, so this port comes from a
    // record at the far end of a text just under the cap.
    EXPECT_EQ(s.m_lSMTPPort, 2525);
    // A missing file is no damage.
    ASSERT_TRUE(QFile::remove(path));
    clsSettings fresh;
    EXPECT_NO_THROW(fresh.setWorkingFolder(dataFolder()));
    EXPECT_EQ(fresh.m_lSMTPPort, 25);
}

TEST(clsSettings, DamagedNetworkFileGivesDefaultsAndRaisesToTheCaller)
{
    // Packs to "6:" and a stream. left(6) keeps the prefix and four bytes of the stream; "2:" +
    // mid(2) keeps the whole stream but states two characters where six come out.
    const QByteArray six = modZlib::CompressString(QStringLiteral("abcdef"));
    // The numbers are written out here instead of being taken from modZlib, so renumbering a
    // constant there makes this test fail.
    const struct {
        const char *what;
        QByteArray content;
        long number;
    } cases[] = {
        {"not compressed at all", "hello, world", -2147221501L},
        {"stream cut short", six.left(6), -2147221501L},
        {"header claims fewer characters", "2:" + six.mid(2), -2147221499L},
        {"absurd length", "99999999999:x", -2147221501L},
        {"a megabyte claiming a thousand megabytes", "1000000000:" + QByteArray(1 << 20, 'x'), -2147221501L},
    };
    for (const auto &c : cases) {
        QDir().mkpath(dataFolder() + "Settings");
        QFile f(settingsPath("w.bvl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();

        clsSettings s;
        // Set before the failing read: the object must fall back to the defaults, not keep what it
        // held.
        s.m_lSMTPPort = 2525;
        s.m_sHTTPFirewallHost = "left over";
        try {
            s.setWorkingFolder(dataFolder());
            ADD_FAILURE() << c.what << ": no error raised";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            // The error still names the unpacking routine as its source, although its description
            // has gained the path of the settings file.
            EXPECT_EQ(e.source(), "UncompressString") << c.what;
            EXPECT_TRUE(e.description().contains(settingsPath("w.bvl"))) << e.description().toStdString();
        }
        EXPECT_EQ(s.m_lSMTPPort, 25) << c.what;
        EXPECT_EQ(s.m_sHTTPFirewallHost, QString()) << c.what;
        // The object knows its folder all the same, and saving mends the file.
        EXPECT_EQ(s.WorkingFolder(), dataFolder().chopped(1));
        s.SaveNetworkSettings();
        clsSettings mended;
        EXPECT_NO_THROW(mended.setWorkingFolder(dataFolder())) << c.what;
    }
}

TEST(clsSettings, NumberBeyondThirtyTwoBitsRaisesOverflow)
{
    // 4294967296 is 2 to the power of 32, well beyond 2147483647, the largest signed 32-bit
    // number.
    writeRecords("w.bvl", {{"SMTPPort", "4294967296"}});
    clsSettings s;
    try {
        s.setWorkingFolder(dataFolder());
        ADD_FAILURE() << "no error raised";
    } catch (const BvnError &e) {
        // A number too large in a network record raises, unlike one in a content area record,
        // which quietly becomes the fallback.
        EXPECT_EQ(e.number(), BvnErr::Overflow);
    }
}

TEST(clsSettings, FailedSaveRaisesAndLeavesTheOldFile)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sHTTPFirewallHost = "kept";
    s.SaveNetworkSettings();

    // The settings folder gone: the save cannot even start.
    QDir(dataFolder() + "Settings").removeRecursively();
    try {
        s.SaveNetworkSettings();
        ADD_FAILURE() << "no error raised";
    } catch (const BvnError &e) {
        // The save does not make the missing folder itself; that is left to setWorkingFolder.
        EXPECT_EQ(e.number(), BvnErr::PathNotFound);
    }

    // A write that fails half-way (the file size limit stops it): the old file stays whole.
    s.setWorkingFolder(dataFolder());
    // setWorkingFolder has just made the folder again and found no file in it, which gives the
    // defaults, so the value is set once more before saving.
    s.m_sHTTPFirewallHost = "kept";
    s.SaveNetworkSettings();
    const QByteArray saved = fileBytes("w.bvl");
    // A run of 4000 equal letters packs to very little. The password below adds digits that change
    // from step to step (0, 919, 838, 757 and so on) and do not pack as well, which keeps the file
    // above the limit of 64 bytes.
    s.m_sHTTPFirewallHost = QString(4000, 'x') + QString::number(qHash(QString("noise")));
    for (int i = 0; i < 200; ++i)
        s.m_sFTPFirewallPassword += QString::number(i * 7919 % 1000);
    {
        // The limit holds for the whole process, so the inner block ends it before the checks;
        // otherwise test output going to a file could be cut off too.
        ScopedFileSizeLimit limit(64);
        EXPECT_THROW(s.SaveNetworkSettings(), BvnError);
    }
    EXPECT_EQ(fileBytes("w.bvl"), saved);
    // Only w.bvl may be left, so the half-written temporary file has to be removed on the failing
    // path as well.
    EXPECT_EQ(QDir(dataFolder() + "Settings").entryList(QDir::Files | QDir::Hidden), QStringList{"w.bvl"});
    clsSettings reread;
    reread.setWorkingFolder(dataFolder());
    EXPECT_EQ(reread.m_sHTTPFirewallHost, "kept");
}

// A save on a disk with no room says so and names the file; the old file stays whole and no piece
// of the new one is left beside it.
TEST(clsSettings, SaveOnAFullDiskNamesTheFileAndLeavesTheOldOne)
{
    // The disk takes the place of the Settings folder and has to be there before setWorkingFolder,
    // so that the file lands on it. Being declared first, it is also destroyed after the settings
    // object.
    SmallDisk disk(dataFolder() + "Settings", 256 * 1024);
    // Where the disk cannot be mounted the test is skipped, as it would otherwise run on the
    // normal disk and never fill it.
    SKIP_UNLESS_MOUNTED(disk);
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    s.m_sHTTPFirewallHost = "kept";
    s.SaveNetworkSettings();
    const QByteArray saved = fileBytes("w.bvl");
    // Filled only after the first save, so the old file is complete and just the second save finds
    // no room.
    ASSERT_TRUE(disk.leaveFree(0));
    s.m_sHTTPFirewallHost = "lost";
    try {
        s.SaveNetworkSettings();
        ADD_FAILURE() << "no error raised";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::DiskFull);
        // The whole message is compared, so its wording and the full path are both fixed.
        EXPECT_EQ(e.description(), QStringLiteral("The disk is full: %1 could not be written.").arg(settingsPath("w.bvl")));
    }
    disk.makeRoom();
    EXPECT_EQ(fileBytes("w.bvl"), saved);
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"w.bvl"});
}

TEST(clsSettings, StrayTemporaryFilesOfKilledSavesGoAtTheNextStartOrSave)
{
    const QString folder = dataFolder() + "Settings/";
    QDir().mkpath(folder);
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // A file goes only if its name and its age both fit. The name needs a settings file's name and
    // exactly six characters after ".bvl.": "Ab3xYz7" has seven, and "notes" and "m1.txt" are no
    // settings files. "m2.bvl.Ab3xYz" has a fitting name but was written a moment ago, so it
    // stays.
    const struct {
        const char *name;
        bool old;
        bool removed;
    } files[] = {
        {"m1.bvl.Ab3xYz", true, true},   // a list save killed at its rename
        {"w.bvl.000000", true, true},
        {"a12.bvl.q9Q9q9", true, true},
        {"m2.bvl.Ab3xYz", false, false}, // may be another program's save in progress
        {"m1.bvl", true, false},         // the settings files themselves
        {"m1.bvl.bak", true, false},     // anything not named as our temporary files
        {"m1.bvl.Ab3xYz7", true, false},
        {"notes.bvl.Ab3xYz", true, false},
        {"m1.txt.Ab3xYz", true, false},
    };
    // The ASSERT macros need a function that returns void, which this lambda does; a failure in it
    // leaves the lambda, not the test.
    const auto lay = [&] {
        for (const auto &f : files) {
            QFile file(folder + f.name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            // Flushed before the time is set, since a buffered write reaching the file later would
            // move its modification time back to now.
            file.flush();
            if (f.old) {
                ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
            }
        }
    };
    const auto check = [&](const char *when) {
        for (const auto &f : files)
            EXPECT_EQ(QFileInfo::exists(folder + f.name), !f.removed) << when << ": " << f.name;
    };

    lay();
    clsSettings started;
    started.setWorkingFolder(dataFolder()); // what every program does as it starts
    check("start");

    // The start has already removed some of the files, so they are laid out again to show that a
    // save clears them by itself.
    lay();
    started.SaveNetworkSettings();
    check("save");
}

TEST(clsSettings, ClearAllSettingsResetsEveryKindButTheNetwork)
{
    clsSettings s;
    s.setWorkingFolder(dataFolder());
    // The values given here differ from the defaults, so a reset that skipped one of these fields
    // would show below.
    s.m_lSMTPPort = 587;
    s.m_sHTTPFirewallHost = "proxy";
    s.setQueueKey("ml7");
    s.m_lSendingBatchNumber = 50;
    s.m_lSendingBatchMinutes = 10;
    s.m_lPort = 2121;
    s.m_sHost = "ftp.example.com";
    s.m_sPVNAccountName = "acct";
    s.m_sSubscriptionRemoveSubjectLine.clear();
    s.m_sDateFormat = "yyyy";
    s.m_lFontSize = 0;
    s.BVNCalendarTitle.clear();
    s.BVNIncludeLink = 0;
    s.m_lLinkColor = 255;
    s.m_lSpellCheck = 1;
    s.ContentAreas().Add("News");

    s.ClearAllSettings();

    EXPECT_EQ(s.m_lSendingBatchNumber, 0);
    EXPECT_EQ(s.m_lSendingBatchMinutes, 0);
    // This field and some of those after it were not changed above, so for them only the default
    // value itself is checked.
    EXPECT_EQ(s.m_lSendingSeconds, 2);
    EXPECT_EQ(s.m_lAlwaysCleanServer, 1);
    EXPECT_EQ(s.m_lSendingSMTPPort, 25);
    EXPECT_EQ(s.m_lPort, 21);
    EXPECT_EQ(s.m_sHost, QString());
    EXPECT_EQ(s.m_sPVNAccountName, QString());
    EXPECT_EQ(s.m_sSubscriptionRemoveSubjectLine, "Removal Confirmation");
    EXPECT_EQ(s.m_sSubscriptionSubscribeConfirmation, "You've been added to our mailing list.");
    EXPECT_EQ(s.m_sDateFormat, "mmm d, yyyy");
    EXPECT_EQ(s.m_sExtension, "htm");
    EXPECT_EQ(s.m_sFontName, "Arial");
    EXPECT_EQ(s.m_lFontSize, 10);
    EXPECT_EQ(s.BVNSelection, 2);
    EXPECT_EQ(s.BVNUseLogo, 1);
    EXPECT_EQ(s.BVNLogoAlignment, 1);
    EXPECT_EQ(s.BVNCalendarTitle, "Calendar");
    // Compared with the functions that supply the texts; the length and markers of those texts are
    // checked in the next test.
    EXPECT_EQ(s.BVNNewsletterBody, TemplateDefaults::NewsletterBody());
    EXPECT_EQ(s.BVNHTMLArchiveBody, TemplateDefaults::HTMLArchiveBody());
    EXPECT_EQ(s.BVNArchiveOptions, TemplateDefaults::ArchiveOptions());
    EXPECT_EQ(s.BVNIncludeLink, 1);
    EXPECT_EQ(s.ContentAreas().Count(), 0);
    // Left alone: the network settings, the queue key and what is in no file.
    EXPECT_EQ(s.m_lSMTPPort, 587);
    EXPECT_EQ(s.m_sHTTPFirewallHost, "proxy");
    EXPECT_EQ(s.QueueKey(), "ml7");
    EXPECT_EQ(s.m_lLinkColor, 255);
    EXPECT_EQ(s.m_lSpellCheck, 1);
}

TEST(TemplateDefaults, BodiesHaveTheirLengthsAndMarkers)
{
    // The exact lengths catch an accidental edit, even one lost space, that the marker checks
    // would let through.
    const struct {
        QString text;
        int length;
    } cases[] = {
        {TemplateDefaults::NewsletterBody(), 1155},     {TemplateDefaults::CalendarBody(), 463},
        {TemplateDefaults::CardBody(), 436},            {TemplateDefaults::ArchiveBody(), 438},
        {TemplateDefaults::HTMLNewsletterBody(), 675}, {TemplateDefaults::HTMLCalendarBody(), 223},
        {TemplateDefaults::HTMLCardBody(), 205},       {TemplateDefaults::HTMLArchiveBody(), 181},
        {TemplateDefaults::ArchiveOptions(), 77},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.text.size(), c.length) << c.text.left(40).toStdString();
        // The length 77 picks out the archive options, the one text here that is not checked for
        // the content area marker.
        EXPECT_TRUE(c.length == 77 || c.text.contains("[bvn_contentarea]"));
    }
    const QString n = TemplateDefaults::NewsletterBody();
    EXPECT_TRUE(n.contains("[bvn_contentarealist]"));
    EXPECT_TRUE(n.contains("HYPERLINK \"mailto:[bvn_responseemail]\""));
    // The field data: "mailto://[bvn_responseemail]" and a NUL, four hex digits each, low byte first.
    EXPECT_TRUE(n.contains("\\txfielddata 6d00610069006c0074006f003a002f002f005b00"));
    // The end of the same field data: 5d00 is the closing bracket and 0000 the NUL after it.
    EXPECT_TRUE(n.contains("5d000000}"));
    EXPECT_EQ(TemplateDefaults::HTMLNewsletterBody().count("font-family:'bvn_fontname';"), 5);
    EXPECT_EQ(TemplateDefaults::HTMLCardBody().count("bvn_fontsizept"), 1);
}
