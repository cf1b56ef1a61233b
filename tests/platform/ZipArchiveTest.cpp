// Unpacking archives from outside: nothing lands outside the target folder, nothing there is
// replaced, and a refused archive writes nothing at all.

#include "platform/ZipArchive.h"

#include "platform/BvnError.h"
#include "support/TestEnvironment.h"
#include "support/ZipFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Every file and link below the folder, relative to it.
QStringList everything(const QString &folder)
{
    QStringList out;
    // Hidden and System bring in dot files and links whose target is missing, which a plain
    // listing would pass over, so a stray file of that kind still fails a comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The directory iterator promises no order; sorting lets the tests compare whole lists.
    out.sort();
    return out;
}

class Zip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The target lies one level inside root, so an entry that climbs out by one folder lands
        // where a listing of root shows it. The archive is only named here, and each test that
        // needs one writes it.
        root = TestEnvironment::home() + QStringLiteral("zip/");
        target = root + QStringLiteral("Cache/");
        QDir().mkpath(target);
        archive = root + QStringLiteral("a.zip");
    }
    QString root;
    QString target;
    QString archive;
};

struct HostileCase {
    const char *why;
    ZipFixture::Entry entry;
};

TEST_F(Zip, HostileEntryRefusesTheWholeArchive)
{
    // From the target, "pics/../../evil.jpg" goes down one folder and up two, ending in root just
    // as "../evil.jpg" does. In the last row the true makes the entry a link, and its content is
    // the path it points to.
    const HostileCase cases[] = {
        {"absolute path", {"/tmp/evil.jpg", "x"}},
        {"parent folder", {"../evil.jpg", "x"}},
        {"parent inside a path", {"pics/../../evil.jpg", "x"}},
        {"backslash parent", {"..\\evil.jpg", "x"}},
        {"drive letter", {"C:evil.jpg", "x"}},
        {"control character", {"evil\n.jpg", "x"}},
        {"symbolic link", {"link.jpg", "/etc/passwd", true}},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.why);
        // A good entry comes first: it must not be written either.
        ZipFixture::write(archive, {{"good.jpg", "fine"}, c.entry});
        try {
            ZipArchive::ExtractAll(archive, target);
            // Reached only if nothing was thrown; the checks after the catch still run and show
            // what was written.
            ADD_FAILURE() << "extracted";
        } catch (const BvnError &e) {
            EXPECT_EQ(e.number(), 75);
        }
        // Only the target folder and the archive itself may be there, so good.jpg is missed out
        // too. Capitals sort before small letters, hence Cache first.
        EXPECT_EQ(everything(root), (QStringList{"Cache", "a.zip"}));
        // Two levels above the target, where the listing of root does not reach.
        EXPECT_FALSE(QFileInfo::exists(TestEnvironment::home() + "evil.jpg"));
    }
}

TEST_F(Zip, TakenNamesGetFreeOnesAndFoldersAreKept)
{
    // Takes the name of the first entry, which must then go elsewhere and leave this content
    // alone.
    QFile old(target + "sick.jpg");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("first set");
    old.close();
    ZipFixture::write(archive, {{"sick.jpg", "second"}, {"occasions/cake.jpg", "cake"}, {"README", "plain"}});
    const QList<ZipArchive::Extracted> first = ZipArchive::ExtractAll(archive, target);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].entry, "sick.jpg");
    // Results come in the order of the archive's entries, each with the name it had there and the
    // path it got.
    EXPECT_EQ(first[0].path, QDir::cleanPath(target + "sick_2.jpg"));
    EXPECT_EQ(TestEnvironment::readFile(target + "sick.jpg"), "first set");
    EXPECT_EQ(TestEnvironment::readFile(target + "sick_2.jpg"), "second");
    EXPECT_EQ(TestEnvironment::readFile(target + "occasions/cake.jpg"), "cake");

    // Unpacked again, each name is taken. sick.jpg and sick_2.jpg both exist, so the next is
    // sick_3.jpg, while cake.jpg had kept its name and now becomes cake_2.jpg. The number goes
    // before the extension, or at the end where there is none, as in README_2.
    const QList<ZipArchive::Extracted> again = ZipArchive::ExtractAll(archive, target);
    EXPECT_EQ(QFileInfo(again[0].path).fileName(), "sick_3.jpg");
    EXPECT_EQ(QFileInfo(again[1].path).fileName(), "cake_2.jpg");
    EXPECT_EQ(QFileInfo(again[2].path).fileName(), "README_2");
}

TEST_F(Zip, LinkedFolderInTheTargetIsNotFollowed)
{
    const QString outside = TestEnvironment::home() + QStringLiteral("outside");
    QDir().mkpath(outside);
    // The entry's own path is harmless; it would leave the target only through this link, which
    // already stands there.
    ASSERT_TRUE(QFile::link(outside, target + "occasions"));
    ZipFixture::write(archive, {{"first.jpg", "1"}, {"occasions/cake.jpg", "cake"}});
    EXPECT_THROW(ZipArchive::ExtractAll(archive, target), BvnError);
    EXPECT_TRUE(everything(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target + "first.jpg")) << "what was written before the failure is removed again";
}

TEST_F(Zip, MissingOrDamagedArchive)
{
    try {
        ZipArchive::ExtractAll(archive, target);
        ADD_FAILURE();
    } catch (const BvnError &e) {
        // A missing archive has its own number, apart from the 75 of one that is refused or cannot
        // be read.
        EXPECT_EQ(e.number(), 53);
    }
    QFile junk(archive);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Begins with the letters a zip file begins with, but has no archive behind them.
    junk.write("PK not really");
    junk.close();
    try {
        ZipArchive::ExtractAll(archive, target);
        ADD_FAILURE();
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), 75);
    }
    EXPECT_TRUE(everything(target).isEmpty());
}

}
