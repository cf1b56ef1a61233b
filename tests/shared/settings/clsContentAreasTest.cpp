/*
 * Checks how one content area and a list of them are read from and written to settings text. A
 * double quote separates the fields of an area, $Subtemplate$ starts a nested record whose fields
 * are split at commas, and $ContentArea$ separates the areas. The first tests feed single records
 * to setSettings and look at the fields; the later ones work on the list, with its lookups and
 * deletes by position or name. Expected strings are spelled out in full, so a change of field
 * order or fallback shows up here as a changed saved format.
 */
#include "shared/settings/clsContentAreas.h"
#include "platform/BvnError.h"

#include <gtest/gtest.h>

namespace {

QString record(const QStringList &fields)
{
    // Nothing is escaped, and an empty entry still takes its place: {"A", "", "x"} gives A""x, so
    // the fields after it keep their positions.
    return fields.join('"');
}

}

TEST(clsContentArea, ReadingAFieldRecordAppliesTheFallbacks)
{
    // The members follow the record's field order after the name. The rows sit on the edges of the
    // ranges: a width of 51 is kept while 50 gives 0, and a size of 7 is kept while 6 gives 10.
    // 1.5 and 2.5 both read as 2, the nearest even number, and 99999999999 does not fit 32 bits
    // and gives -1.
    const struct {
        QString record;
        qint32 back, text, link, titles, top, width;
        QString font;
        qint32 size;
    } cases[] = {
        {"News", -1, -1, -1, 1, 1, 0, "Arial", 10},
        {record({"A", "255", "0", "word", "0", "0", "51", "Verdana", "7"}), 255, 0, -1, 0, 0, 51, "Verdana", 7},
        // Flags other than 0 and 1 and a name of three characters come back as saved.
        {record({"A", "", "x", "-5", "2", "-1", "50", "Tah", "6"}), -1, -1, -5, 2, -1, 0, "Tah", 10},
        {record({"A", "", "", "", "", "", "", "Ab", ""}), -1, -1, -1, 1, 1, 0, "Arial", 10},
        {record({"A", "1.5", "2.5", "16777215", "word", "", "-5", "", "twelve"}), 2, 2, 16777215, 1, 1, 0, "Arial", 10},
        {record({"A", "99999999999", "1", "1", "1", "1", "60", "Georgia", "12"}), -1, 1, 1, 1, 1, 60, "Georgia", 12},
    };
    for (const auto &c : cases) {
        clsContentArea a;
        a.Verified = true;
        // Planted before the read, because on a fresh area the zero count below would hold even if
        // setSettings left the list alone.
        a.subTemplates.Add("/old.hbv");
        a.setSettings(c.record);
        const std::string what = c.record.toStdString();
        EXPECT_EQ(a.BackgroundColor, c.back) << what;
        EXPECT_EQ(a.TextColor, c.text) << what;
        EXPECT_EQ(a.LinkColor, c.link) << what;
        EXPECT_EQ(a.ShowTitles, c.titles) << what;
        EXPECT_EQ(a.BackToTop, c.top) << what;
        EXPECT_EQ(a.MaxWidth, c.width) << what;
        EXPECT_EQ(a.FontName, c.font) << what;
        EXPECT_EQ(a.FontSize, c.size) << what;
        EXPECT_EQ(a.subTemplates.Count(), 0) << what; // replaced by the record's (none)
        EXPECT_TRUE(a.Verified) << what;              // left as it was
    }
}

// A font field too short to be a name reads as Arial and is written back as it was read, until
// the area is given a font of its own.
TEST(clsContentArea, AFontFieldTooShortForANameIsKept)
{
    // Two characters and none are both too short; the shortest name accepted is shown by "Tah" in
    // the test above.
    for (const char *field : {"Ab", ""}) {
        clsContentArea a;
        const QString stored = record({"A", "-1", "-1", "-1", "1", "1", "0", field, "10"});
        a.setSettings(stored);
        EXPECT_EQ(a.FontName, "Arial") << field;
        EXPECT_TRUE(a.FontNameStandsIn()) << field;
        EXPECT_EQ(a.Settings(), stored) << field;
        a.FontName = "Georgia";
        EXPECT_FALSE(a.FontNameStandsIn()) << field;
        EXPECT_EQ(a.Settings(), record({"A", "-1", "-1", "-1", "1", "1", "0", "Georgia", "10"})) << field;
    }
    clsContentArea named;
    // Here Arial was really stored, so the flag cannot be worked out from the name alone.
    named.setSettings(record({"A", "-1", "-1", "-1", "1", "1", "0", "Arial", "10"}));
    EXPECT_FALSE(named.FontNameStandsIn());
    EXPECT_FALSE(clsContentArea().FontNameStandsIn());
}

TEST(clsContentArea, SubtemplateRecordsAndTheDefault)
{
    clsContentArea a;
    // The marker is matched in any letter case. Its fields are path, background colour, text
    // colour and default flag; in the second record "x" and the empty field both read as -1, and
    // the flag 5 counts as set because it is not 0.
    a.setSettings(record({"(default)", "-1", "-1", "-1", "1", "1", "0", "Verdana", "12"}) +
                  "$Subtemplate$/t/one.hbv,16777215,-1,0" + "$subtemplate$/t/two.hbv,x,,5" +
                  "$SUBTEMPLATE$/t/three.hbv,1,2,-1" + "$Subtemplate$/t/new.hbv,3,4,");
    ASSERT_EQ(a.subTemplates.Count(), 4);
    const auto one = a.subTemplates.Item(1);
    EXPECT_EQ(one->FileName, "/t/one.hbv");
    EXPECT_EQ(one->BackgroundColor, 16777215);
    EXPECT_EQ(one->TextColor, -1);
    EXPECT_FALSE(one->DefaultSubtemplate);
    const auto two = a.subTemplates.Item(2);
    EXPECT_EQ(two->BackgroundColor, -1);
    EXPECT_EQ(two->TextColor, -1);
    EXPECT_TRUE(two->DefaultSubtemplate);
    // Writing normalizes what was read: the unreadable colours come out as -1 and the flag 5 as
    // -1, the one form used for true.
    EXPECT_EQ(two->Settings(), "/t/two.hbv,-1,-1,-1");
    EXPECT_FALSE(a.subTemplates.Item(4)->DefaultSubtemplate); // an empty default field
    // The first of two marked subtemplates is the default; none marked gives none.
    EXPECT_EQ(a.DefaultSubtemplate(), two);
    // Paths are looked up without regard to case, and both lookups give the same object, not equal
    // copies.
    EXPECT_EQ(a.subTemplates.Item("/T/THREE.HBV"), a.subTemplates.Item(3));
    a.subTemplates.Item(2)->DefaultSubtemplate = false;
    a.subTemplates.Item(3)->DefaultSubtemplate = false;
    EXPECT_EQ(a.DefaultSubtemplate(), nullptr);

    clsContentArea empty;
    // A marker with nothing behind it adds no subtemplate, not one with an empty path.
    empty.setSettings("Side\"1\"2\"3\"1\"1\"0\"Arial\"10$Subtemplate$");
    EXPECT_EQ(empty.subTemplates.Count(), 0);
}

TEST(clsContentArea, PathWithCommaIsCutAndRepeatedPathKeepsTheFirst)
{
    clsContentArea a;
    // The comma in the path shifts the fields: "/t/a" is the path, "b.hbv" the background, 1 the
    // text colour and 2 the flag. "/T/A" then equals the first path apart from case, so that
    // record is dropped together with its nines.
    a.setSettings("A$Subtemplate$/t/a,b.hbv,1,2,0$Subtemplate$/T/A,9,9,-1");
    ASSERT_EQ(a.subTemplates.Count(), 1);
    EXPECT_EQ(a.subTemplates.Item(1)->FileName, "/t/a");
    EXPECT_EQ(a.subTemplates.Item(1)->BackgroundColor, -1); // "b.hbv" is no number
    EXPECT_EQ(a.subTemplates.Item(1)->TextColor, 1);

    clsSubtemplate s;
    s.FileName = "/x/with,comma.hbv";
    s.BackgroundColor = 5;
    // Writing cuts the path at its comma, which keeps the colours and the flag in their own
    // positions when the text is read again.
    EXPECT_EQ(s.Settings(), "/x/with,5,0,0");
}

TEST(clsContentAreas, SettingsStringWritesAndReadsBack)
{
    clsContentAreas areas;
    EXPECT_EQ(areas.Settings(), QString());
    auto d = areas.Add("(default)");
    d->FontName = "Verdana";
    d->FontSize = 12;
    auto sub = d->subTemplates.Add("C:/sub/a.hbv");
    sub->BackgroundColor = 16777215;
    sub->TextColor = -1;
    sub->DefaultSubtemplate = true;
    auto side = areas.Add("Sidebar");
    side->BackgroundColor = 255;
    side->LinkColor = 0;
    side->ShowTitles = 0;
    side->MaxWidth = 200;

    const QString text = areas.Settings();
    // The marker stands between areas only, so the first has none in front. Sidebar's fields that
    // were not assigned show the defaults of a new area.
    EXPECT_EQ(text, "(default)\"-1\"-1\"-1\"1\"1\"0\"Verdana\"12$Subtemplate$C:/sub/a.hbv,16777215,-1,-1"
                    "$ContentArea$Sidebar\"255\"-1\"0\"0\"1\"200\"Arial\"10");

    clsContentAreas back;
    back.setSettings(text);
    EXPECT_EQ(back.Settings(), text);
    ASSERT_EQ(back.Count(), 2);
    // The flag is not part of the text, so an area just read starts unverified.
    EXPECT_FALSE(back.Item(1)->Verified);
    EXPECT_EQ(back.Item("SIDEBAR")->MaxWidth, 200);
}

TEST(clsContentAreas, ReadingAppendsAndTheFirstOfANameWins)
{
    clsContentAreas areas;
    // Empty text adds nothing, not even an area without a name.
    areas.setSettings("");
    EXPECT_EQ(areas.Count(), 0);
    auto d = areas.Add("(default)");
    d->FontSize = 14;
    // "(DEFAULT)" meets the area already listed and is skipped, which keeps size 14 over 8. "news"
    // with 6 meets the "News" read just before it, so 5 stays.
    areas.setSettings("(DEFAULT)\"1\"1\"1\"1\"1\"0\"Arial\"8$contentarea$News\"5$CONTENTAREA$news\"6");
    ASSERT_EQ(areas.Count(), 2);
    EXPECT_EQ(areas.Item(1)->ContentAreaName, "(default)");
    EXPECT_EQ(areas.Item(1)->FontSize, 14);
    EXPECT_EQ(areas.Item(2)->ContentAreaName, "News");
    EXPECT_EQ(areas.Item(2)->BackgroundColor, 5);
    // AddBySettings gives back the parsed area even when it is not listed.
    const auto unlisted = areas.AddBySettings("NEWS\"7");
    EXPECT_EQ(unlisted->BackgroundColor, 7);
    EXPECT_EQ(areas.Count(), 2);
    EXPECT_EQ(areas.Item("news")->BackgroundColor, 5);
}

TEST(clsContentAreas, LookupsDeletesAndDuplicates)
{
    clsContentAreas areas;
    EXPECT_FALSE(areas.IsContentArea("(default)"));
    areas.Add("(default)");
    areas.Add("News");
    areas.Add("Sidebar");
    EXPECT_TRUE(areas.IsContentArea("(DEFAULT)"));
    EXPECT_EQ(areas.Item("(DEFAULT)"), areas.Item(1));
    // Positions run from 1 to the count; 0, a position past the end and an unknown name give null
    // instead of raising.
    EXPECT_EQ(areas.Item(0), nullptr);
    EXPECT_EQ(areas.Item(4), nullptr);
    EXPECT_EQ(areas.Item("Footer"), nullptr);
    // Add raises on a name already listed, in any case, whereas reading settings text skips it
    // silently.
    try {
        areas.Add("NEWS");
        ADD_FAILURE() << "a second News was added";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), 457);
    }
    const auto kept = areas.Item(2);
    // Deleting a position or name that is not there does nothing and raises nothing.
    areas.Delete(7);
    areas.Delete("Footer");
    EXPECT_EQ(areas.Count(), 3);
    areas.Delete("news");
    EXPECT_EQ(areas.Count(), 2);
    EXPECT_EQ(kept->ContentAreaName, "News"); // a member taken out stays valid
    areas.Delete(1);
    // Later members move up after a delete, so a position kept from before may mean another area.
    EXPECT_EQ(areas.Item(1)->ContentAreaName, "Sidebar");
    areas.Clear();
    EXPECT_EQ(areas.Count(), 0);
    EXPECT_EQ(areas.Settings(), QString());
}

TEST(clsContentAreas, DeleteUnverifiedKeepsTheVerifiedInOrder)
{
    clsContentAreas areas;
    for (const char *n : {"A", "B", "C", "D", "E"})
        areas.Add(n);
    // The kept pair has unverified areas before, between and after it, so removal is tried at the
    // start, in the middle and at the end.
    areas.Item("B")->Verified = true;
    areas.Item("D")->Verified = true;
    areas.DeleteUnverified();
    QStringList names;
    for (const auto &a : areas)
        names << a->ContentAreaName;
    EXPECT_EQ(names, QStringList({"B", "D"}));
}
