/*
 * Checks that registry values survive being written and read back by root, key and name, and how
 * absence, foreign types and bad input show themselves. The tests mostly write below one shared
 * key, and reading takes two forms: read() hands back a QVariant that is invalid when there is
 * nothing to give, while query() also tells the type. Failed conversions are expected as a
 * BvnError that leaves the stored value alone.
 */
#include "platform/BvnError.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

using Registry::Root;

namespace {
// Shared by most tests, which use value names of their own so as not to meet each other's data.
const QString kKey = QStringLiteral("Software\\BVN\\2.0\\Settings");
}

TEST(Registry, MissingValueIsEmptyNotEmptyString)
{
    const QVariant v = Registry::read(Root::CurrentUser, "Software\\Nowhere\\At\\All", "Nothing");
    EXPECT_FALSE(v.isValid());
    // A null string is stored as a real, empty value. Reading it gives a valid QVariant, and that
    // is what sets it apart from a value that was never written.
    Registry::write(Root::CurrentUser, kKey, "Blank", QString(), Registry::String);
    const QVariant blank = Registry::read(Root::CurrentUser, kKey, "Blank");
    ASSERT_TRUE(blank.isValid());
    EXPECT_EQ(blank.toString(), QString());
}

TEST(Registry, StringsAndDwordsReadBackAsWritten)
{
    Registry::write(Root::CurrentUser, kKey, "Name", "abc", Registry::String);
    // True is stored as -1, not 1, and comes back as a number rather than a bool. Code that
    // compares the result with 1 would miss it.
    Registry::write(Root::CurrentUser, kKey, "Flag", true, Registry::DWord);
    // A line break, an equals sign and a percent sequence are characters a text-based store might
    // treat specially. They must come back exactly as they went in.
    Registry::write(Root::CurrentUser, kKey, "Odd", QString("line1\r\nx=y %41"), Registry::String);
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "Name").toString(), "abc");
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "Flag").toInt(), -1);
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "Flag").typeId(), QMetaType::Int);
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "Odd").toString(), "line1\r\nx=y %41");
    // Names and keys compare without regard to case.
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey.toUpper(), "NAME").toString(), "abc");
}

TEST(Registry, DwordRoundsHalvesToEven)
{
    // A half goes to the even neighbour: 1234.5 falls to 1234 while 1235.5 rises to 1236, and -2.5
    // becomes -2. Rounding halves away from zero would give 1235 and -3.
    const struct { double in; int out; } cases[] = {{1234.5, 1234}, {1235.5, 1236}, {-2.5, -2}, {7.4, 7}};
    for (const auto &c : cases) {
        Registry::write(Root::CurrentUser, kKey, "N", c.in, Registry::DWord);
        EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "N").toInt(), c.out) << c.in;
    }
    // Text that is no number is refused before anything is stored, so the 7 from the last case
    // (7.4) is still there.
    EXPECT_THROW(Registry::write(Root::CurrentUser, kKey, "N", "abc", Registry::DWord), BvnError);
    EXPECT_EQ(Registry::read(Root::CurrentUser, kKey, "N").toInt(), 7); // untouched by the failed write
}

TEST(Registry, RootsAreSeparateAndMissingLevelsAreCreated)
{
    // One write has to create each level on the way down. The checks below find a level in the
    // middle, and the name "7" alone, without its path, as a subkey.
    Registry::write(Root::LocalMachine, "Software\\BVN\\2.0\\Publication\\Publish Settings\\7", "EmailIssue", -1,
                    Registry::DWord);
    EXPECT_FALSE(Registry::read(Root::CurrentUser, "Software\\BVN\\2.0\\Publication\\Publish Settings\\7", "EmailIssue").isValid());
    EXPECT_EQ(Registry::read(Root::LocalMachine, "Software\\BVN\\2.0\\Publication\\Publish Settings\\7", "EmailIssue").toInt(), -1);
    EXPECT_TRUE(Registry::keyExists(Root::LocalMachine, "Software\\BVN\\2.0\\Publication"));
    EXPECT_EQ(Registry::subKeys(Root::LocalMachine, "Software\\BVN\\2.0\\Publication\\Publish Settings"), QStringList{"7"});
}

TEST(Registry, OtherTypesReadAsEmpty)
{
    Registry::writeRaw(Root::CurrentUser, kKey, "Expand", "x", "%SystemRoot%");
    // Filled beforehand to show that query() leaves the variable alone when the type is one it
    // does not hand out. read() gives an invalid value for the same entry.
    QVariant v = QStringLiteral("untouched");
    EXPECT_EQ(Registry::query(Root::CurrentUser, kKey, "Expand", v), Registry::OtherType);
    EXPECT_EQ(v.toString(), "untouched");
    EXPECT_FALSE(Registry::read(Root::CurrentUser, kKey, "Expand").isValid());
    EXPECT_EQ(Registry::query(Root::CurrentUser, kKey, "Missing", v), Registry::NotFound);
}

TEST(Registry, DeleteValueAndKey)
{
    Registry::write(Root::CurrentUser, kKey + "\\Messages", "M1", 1, Registry::DWord);
    Registry::write(Root::CurrentUser, kKey + "\\Messages", "M2", 1, Registry::DWord);
    EXPECT_TRUE(Registry::deleteValue(Root::CurrentUser, kKey + "\\Messages", "M1"));
    EXPECT_EQ(Registry::valueNames(Root::CurrentUser, kKey + "\\Messages"), QStringList{"M2"});
    // Deleting a key takes the keys beneath it along: M2 lived in Messages, one level down.
    EXPECT_TRUE(Registry::deleteKey(Root::CurrentUser, kKey));
    EXPECT_FALSE(Registry::read(Root::CurrentUser, kKey + "\\Messages", "M2").isValid());
}
