/*
 * Writes values through one registry helper and reads them back through others, to show which root
 * each works on, what a reader returns for a missing or foreign value and which type codes are
 * stored. The tests share one settings key but use different value names in it, so none relies on
 * what another has written.
 */
#include "shared/util/modExtLib_Registry.h"

#include "platform/BvnError.h"

#include <gtest/gtest.h>

using namespace modExtLib;
using Registry::Root;

namespace {
const QString kSettings = QStringLiteral("Software\\BVN\\2.0\\Settings");
}

TEST(RegistryHelpers, EachReaderAndWriterUsesItsRoot)
{
    WriteRegValue(kSettings, "Last Directory", "/home/u/", RegString);
    WriteMachineRegValue(kSettings, "InitialSetup", true, RegDWord);
    Registry::write(Root::ClassesRoot, ".htm\\OpenWithList\\editor", "", "editor", Registry::String);

    EXPECT_EQ(ReadRegValue(kSettings, "Last Directory").toString(), "/home/u/");
    EXPECT_EQ(ReadUserRegValue(kSettings, "Last Directory").toString(), "/home/u/");
    EXPECT_FALSE(ReadMachineRegValue(kSettings, "Last Directory").isValid());

    // A bool written as a DWord comes back as the signed number -1, not as 1 or true.
    EXPECT_EQ(ReadMachineRegValue(kSettings, "InitialSetup"), QVariant(qint32(-1)));
    EXPECT_FALSE(ReadRegValue(kSettings, "InitialSetup").isValid());

    EXPECT_EQ(ReadClassesRegValue(".htm\\OpenWithList\\editor", "").toString(), "editor");
    EXPECT_FALSE(ReadRegValue(".htm\\OpenWithList\\editor", "").isValid());
}

TEST(RegistryHelpers, ReadersGiveEmptyForMissingAndForeignValues)
{
    EXPECT_FALSE(ReadRegValue("Software\\Missing\\Key", "Nothing").isValid());
    Registry::writeRaw(Root::CurrentUser, kSettings, "Binary", "b", "00ff");
    EXPECT_FALSE(ReadRegValue(kSettings, "Binary").isValid());

    QVariant v = QStringLiteral("untouched");
    // The status tells the two failures apart: -1 for a stored type the reader does not handle, 2
    // for a value that is not there. Neither touches v.
    EXPECT_EQ(QueryRegValue(Root::CurrentUser, kSettings, "Binary", v), -1);
    EXPECT_EQ(QueryRegValue(Root::CurrentUser, kSettings, "Missing", v), 2);
    EXPECT_EQ(v.toString(), "untouched");
    WriteRegValue(kSettings, "Splitter", 2550.5, RegDWord);
    EXPECT_EQ(QueryRegValue(Root::CurrentUser, kSettings, "Splitter", v), 0);
    // The fraction is lost on the way into a DWord, and the half does not go up: 2550.5 gives
    // 2550, not 2551.
    EXPECT_EQ(v, QVariant(qint32(2550)));
}

TEST(RegistryHelpers, SetRegValueWritesOnlyStringsAndDwords)
{
    // Type code 3 stores nothing yet returns 0, so the result alone does not tell that a value was
    // written.
    EXPECT_EQ(SetRegValue(Root::CurrentUser, kSettings, "Odd", 3, "x"), 0);
    EXPECT_FALSE(ReadRegValue(kSettings, "Odd").isValid());
    EXPECT_EQ(SetRegValue(Root::CurrentUser, kSettings, "Name", RegString, 12), 0);
    EXPECT_EQ(ReadRegValue(kSettings, "Name"), QVariant("12"));
    // Text that is not a number raises an error here instead of giving a status or storing 0.
    EXPECT_THROW(WriteRegValue(kSettings, "Count", "abc", RegDWord), BvnError);
}
