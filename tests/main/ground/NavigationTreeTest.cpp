/*
 * Tests the navigation tree apart from its menu: how nodes are created, found by key, marked,
 * clicked, and saved between runs. A key such as "!template1" names the same item in the tree, in
 * its list and among the view flags, so much of the checking compares keys. The hidden flag in
 * clsViews steers the rest: loaders skip a hidden item, BoldTreeItem() may bring a hidden template
 * or mailing list back in grey and bold, and the next click on another node takes it out again. A
 * new flag has to be read once with Archived() before SetArchived() has any effect, an order that
 * many setups here follow. Most tests start from the fixture's loaded data, while those on
 * sorting, key lookup and flags build their own objects.
 */
#include "NavigationFixture.h"

#include "main/ground/ImageList1.h"
#include "platform/Codec1252.h"

#include <QFile>
#include <QTreeWidgetItem>

#include <functional>
#include <QLineEdit>

namespace {

using Tree = NavigationFixture;

// Everything else hangs below these seven nodes, and loaders address them by key, so key, parent,
// text and icon are checked together.
TEST_F(Tree, RootsAreCreatedInOrderWithTheirTextsAndIcons)
{
    // Collection order is the order of creation, not what the tree displays. The content bank
    // comes seventh here although it is shown as the first child of _publications.
    const QList<QTreeWidgetItem *> nodes = tree->nodesInCollectionOrder();
    const struct {
        const char *key, *parent, *text;
        int icon;
    } roots[] = {
        {"_home", "", "Brevant", 18},          {"_publications", "_home", "Publications", 1},
        {"_cards", "_home", "Greeting Cards", 5}, {"_mailinglists", "_home", "Mailing Lists", 9},
        {"_calendars", "_home", "Calendars", 12}, {"_templates", "_home", "Templates", 15},
        {"_contentbank", "_publications", " Content Bank", 8},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(NavigationTree::key(nodes.at(i)), QLatin1String(roots[i].key));
        EXPECT_EQ(nodes.at(i)->text(0), QLatin1String(roots[i].text));
        EXPECT_EQ(NavigationTree::image(nodes.at(i)), roots[i].icon);
        // _home has no parent, so key() is handed a null pointer in the first round and has to
        // answer with an empty string.
        EXPECT_EQ(NavigationTree::key(nodes.at(i)->parent()), QLatin1String(roots[i].parent));
    }
    // _home itself is not sorted: Mailing Lists stands before Calendars because it was created
    // first.
    EXPECT_EQ(joined(childKeys("_home")), joined(QStringList({"_publications", "_cards", "_mailinglists", "_calendars", "_templates"})));
    // Under a sorted root the content bank's leading blank keeps it first.
    EXPECT_EQ(joined(childKeys("_publications")), joined(QStringList({"_contentbank", "!publication1", "!publication4"})));
}

// Names that sort before the content bank's own text still come after it.
TEST(TreeOrder, TheContentBankStaysFirstWhateverThePublicationsAreCalled)
{
    // No loaders run here, so the publications added below and the content bank are the sole
    // children of the branch.
    NavigationTree tree;
    tree.CreateRoots();
    // Chosen to compete for the first place. Two leading blanks sort before one, " Alpha" sorts
    // before " Content Bank", and " content bank" differs from it in case alone.
    const char *names[] = {"Beta", " Alpha", "  Zeta", "!Bang", " content bank", "alpha"};
    int id = 0;
    for (const char *name : names) {
        ++id;
        // The counter makes each key unique and doubles as the tag: "Beta" becomes !publication1
        // with icon 2 and tag 1.
        tree.addNode(QStringLiteral("_publications"), QStringLiteral("!publication%1").arg(id), QLatin1String(name), 2, id);
    }
    QStringList shown;
    QTreeWidgetItem *publications = tree.node(QStringLiteral("_publications"));
    for (int i = 0; i < publications->childCount(); ++i)
        shown << publications->child(i)->text(0);
    // Behind the content bank the names sort without regard to case, so "alpha" precedes "Beta"
    // although a small a has the higher character code. A blank sorts before "!", which puts the
    // three names with blanks first.
    EXPECT_EQ(shown, QStringList({" Content Bank", "  Zeta", " Alpha", " content bank", "!Bang", "alpha", "Beta"}));
}

TEST(TreeKeys, ANodeIsFoundByItsKeyHoweverTheTreeChanged)
{
    // node() answers from an index kept beside the items; each way of changing the items must
    // reach it, or a moved, renamed or deleted node would be found wrongly.
    NavigationTree tree;
    tree.CreateRoots();
    QTreeWidgetItem *a = tree.addNode(QStringLiteral("_templates"), QStringLiteral("!template1"), QStringLiteral("A"), 16, 1);
    // The child makes the later steps meaningful: moving or deleting !template1 has to change what
    // is found for !issue7 as well.
    tree.addNode(QStringLiteral("!template1"), QStringLiteral("!issue7"), QStringLiteral("child"), 3, 7);
    // Steps run in order on one tree, and each starts from what the step before left. An empty
    // change means that another key is looked up in the same state.
    struct Step {
        const char *why;
        std::function<void()> change;
        const char *key;
        bool found;
    };
    QTreeWidgetItem *loose = nullptr;
    // The third step takes the branch out without deleting it, so the test still holds it and can
    // insert it again in the fourth. After that the key becomes !template2, and both the old and
    // the new key are looked up.
    const Step steps[] = {
        {"a node added", [] {}, "!template1", true},
        {"a child of it", [] {}, "!issue7", true},
        {"taken out with its child", [&] { a->parent()->removeChild(a); }, "!issue7", false},
        {"put back with its child", [&] { tree.node(QStringLiteral("_templates"))->insertChild(0, a); }, "!issue7", true},
        {"its key changed: the old one is gone", [&] { NavigationTree::setKey(a, QStringLiteral("!template2")); }, "!template1", false},
        {"its key changed: the new one finds it", [] {}, "!template2", true},
        {"an item made under a parent, keyed after", [&] {
             // The item enters the tree with no key, so the index cannot learn of it at that
             // moment. Setting the key afterwards has to register it.
             loose = new QTreeWidgetItem(tree.node(QStringLiteral("_calendars")));
             NavigationTree::setKey(loose, QStringLiteral("!calendar3"));
         }, "!calendar3", true},
        {"a deleted branch takes its children", [&] { delete a; }, "!issue7", false},
        {"an emptied tree", [&] { tree.clear(); }, "_home", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.why);
        s.change();
        QTreeWidgetItem *n = tree.node(QLatin1String(s.key));
        EXPECT_EQ(n != nullptr, s.found);
        if (n) {
            // A stale index could return some other node. Comparing the key of the result catches
            // that, where a check for null would not.
            EXPECT_EQ(NavigationTree::key(n), QLatin1String(s.key));
        }
    }
}

// Takes one item from each loader. The tag is the number in the key, 3 for !card3, and is what
// links a node to its database row and list item.
TEST_F(Tree, LoadersGiveEveryItemItsKeyTextIconAndTag)
{
    struct Case {
        const char *key, *parent, *text;
        int icon;
        int tag;
    };
    const Case cases[] = {
        {"!publication1", "_publications", "Monthly News", 2, 1},
        {"!issue2", "!publication1", "June Issue", 3, 2},
        {"!card3", "_cards", "Birthday", 6, 3},
        {"!calendar2", "_calendars", "Events", 13, 2},
        {"!mailinglist2", "_mailinglists", "New List", 10, 2},
        {"!template4", "_templates", "New Template", 16, 4},
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *n = node(QLatin1String(c.key));
        ASSERT_TRUE(n) << c.key;
        EXPECT_EQ(NavigationTree::key(n->parent()), QLatin1String(c.parent)) << c.key;
        EXPECT_EQ(n->text(0), QLatin1String(c.text)) << c.key;
        EXPECT_EQ(NavigationTree::image(n), c.icon) << c.key;
        EXPECT_EQ(NavigationTree::tag(n).toInt(), c.tag) << c.key;
        EXPECT_FALSE(NavigationTree::isBold(n)) << c.key;
    }
    // Issues newest first; children of sorted roots by name.
    EXPECT_EQ(joined(childKeys("!publication1")), joined(QStringList({"!issue2", "!issue1"})));
    // Here the order by name and by number agree: "Events" is 2. The text column of the list item
    // below holds "0", meaning not hidden.
    EXPECT_EQ(joined(childKeys("_calendars")), joined(QStringList({"!calendar2", "!calendar5"})));
    EXPECT_EQ(listItem("lvwMailingLists", "!mailinglist1")->text(1), "0");
}

// InsertTreeNode() works from a kind and a number: "Calendar" and 2 give the key !calendar2 under
// _calendars, with text and icon filled in.
TEST_F(Tree, InsertTreeNodeAddsOneNodeUnderItsRoot)
{
    // The loaders have already made these nodes. They are removed first because an insert leaves
    // an existing node alone, and the checks would then see the loader's work.
    tree->removeNode("!mailinglist2");
    tree->removeNode("!template1");
    tree->removeNode("!calendar2");
    tree->InsertTreeNode("Mailing List", 2);
    QTreeWidgetItem *list = node("!mailinglist2");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->text(0), "New Mailing List"); // the loader would say "New List"
    EXPECT_EQ(NavigationTree::image(list), ImageList1::MailingList);
    EXPECT_EQ(NavigationTree::tag(list).toInt(), 2);
    EXPECT_EQ(NavigationTree::key(list->parent()), "_mailinglists");

    // Not hidden: the item icon, not bold. Hidden: the greyed icon, bold.
    tree->InsertTreeNode("Template", 1);
    EXPECT_EQ(NavigationTree::image(node("!template1")), ImageList1::Template);
    EXPECT_FALSE(NavigationTree::isBold(node("!template1")));
    // Called for its side effect: reading a missing flag adds it, and SetArchived() ignores names
    // that are not there. The returned value does not matter.
    views.Archived("!calendar2");
    views.SetArchived("!calendar2", true);
    tree->InsertTreeNode("Calendar", 2);
    EXPECT_EQ(NavigationTree::image(node("!calendar2")), ImageList1::CalendarHidden);
    EXPECT_TRUE(NavigationTree::isBold(node("!calendar2")));
    EXPECT_EQ(NavigationTree::tag(node("!calendar2")).toInt(), 2);

    // No row, or a kind it does not know: nothing.
    const int before = tree->nodesInCollectionOrder().size();
    tree->InsertTreeNode("Template", 99);
    tree->InsertTreeNode("Publication", 1);
    EXPECT_EQ(tree->nodesInCollectionOrder().size(), before);
}

TEST_F(Tree, InsertTreeNodeLeavesAnExistingNodeAsItIs)
{
    QTreeWidgetItem *existing = node("!template2");
    existing->setText(0, "Renamed here");
    // An insert that built the node anew would now choose the greyed icon and bold text. The
    // checks below expect neither, so the flag makes a rebuilt node visible.
    views.SetArchived("!template2", true);
    tree->InsertTreeNode("Template", 2);
    EXPECT_EQ(node("!template2"), existing);
    EXPECT_EQ(existing->text(0), "Renamed here");
    EXPECT_EQ(NavigationTree::image(existing), ImageList1::Template);
    EXPECT_FALSE(NavigationTree::isBold(existing));
}

// For a node in the tree the call just sets the bold mark. For a missing one it adds a greyed node
// if the key names a hidden template or mailing list, and otherwise does nothing.
TEST_F(Tree, BoldTreeItemMarksOrAddsOnlyHiddenTemplatesAndLists)
{
    // hide names an item to be flagged hidden and taken out before the call. A null boldKey means
    // that no node is marked and the number of nodes stays the same; icon is not looked at then.
    struct Case {
        const char *what;
        const char *hide; // a key whose node the loaders would not have made
        const char *key;
        const char *boldKey; // nullptr: nothing bold afterwards
        int icon;
    };
    // The last row shows that keys are compared exactly: !Template1 does not match the existing
    // !template1, so nothing is marked and nothing is added.
    const Case cases[] = {
        {"an existing node", nullptr, "!calendar2", "!calendar2", ImageList1::Calendar},
        {"template 0, no default", nullptr, "!template0", nullptr, 0},
        {"a hidden issue", "!issue1", "!issue1", nullptr, 0},
        {"a hidden card", "!card3", "!card3", nullptr, 0},
        {"a hidden calendar", "!calendar5", "!calendar5", nullptr, 0},
        {"a hidden template", "!template3", "!template3", "!template3", ImageList1::TemplateHidden},
        {"a hidden mailing list", "!mailinglist3", "!mailinglist3", "!mailinglist3", ImageList1::MailingListHidden},
        {"a key differing by a capital", nullptr, "!Template1", nullptr, 0},
    };
    for (const Case &c : cases) {
        resetMarks(); // clears the marks and the greyed nodes of the case before
        if (c.hide) {
            views.Archived(QLatin1String(c.hide));
            views.SetArchived(QLatin1String(c.hide), true);
            // The fixture loaded the item before it was flagged, so its node still exists.
            // Removing it gives the state that a loader would leave for a hidden item.
            tree->removeNode(QLatin1String(c.hide));
        }
        const int before = tree->nodesInCollectionOrder().size();
        tree->BoldTreeItem(QLatin1String(c.key));
        if (!c.boldKey) {
            EXPECT_TRUE(boldKeys().isEmpty()) << c.what;
            EXPECT_EQ(tree->nodesInCollectionOrder().size(), before) << c.what;
        } else {
            EXPECT_EQ(joined(boldKeys()), joined(QStringList{QLatin1String(c.boldKey)})) << c.what;
            EXPECT_EQ(NavigationTree::image(node(QLatin1String(c.boldKey))), c.icon) << c.what;
        }
    }
}

TEST_F(Tree, SwitchItemsMovesTheBoldMarkBetweenTemplates)
{
    // Old template ordinary: stays, no longer bold.
    tree->BoldTreeItem("!template1");
    // The new key comes first and the old one second: the bold mark goes from !template1 to
    // !template2.
    tree->SwitchItems("!template2", "!template1");
    EXPECT_TRUE(node("!template1"));
    EXPECT_EQ(joined(boldKeys()), joined(QStringList{"!template2"}));

    // Old template hidden and in the tree only in bold: removed.
    views.Archived("!template3");
    views.SetArchived("!template3", true);
    // Replaces the loaded node by one that is there just because BoldTreeItem() brought it, which
    // is the kind that a switch has to remove.
    tree->removeNode("!template3");
    tree->BoldTreeItem("!template3");
    ASSERT_TRUE(node("!template3"));
    tree->SwitchItems("!template1", "!template3");
    EXPECT_FALSE(node("!template3"));
    EXPECT_TRUE(NavigationTree::isBold(node("!template1")));

    // The same key: an ordinary template ends bold; a hidden one is removed and comes back.
    tree->SwitchItems("!template1", "!template1");
    EXPECT_TRUE(NavigationTree::isBold(node("!template1")));
    tree->BoldTreeItem("!template3");
    QTreeWidgetItem *before = node("!template3");
    tree->SwitchItems("!template3", "!template3");
    ASSERT_TRUE(node("!template3"));
    EXPECT_NE(node("!template3"), before);
    EXPECT_TRUE(NavigationTree::isBold(node("!template3")));
    EXPECT_EQ(NavigationTree::image(node("!template3")), ImageList1::TemplateHidden);

    // An old key with no node is no error.
    tree->SwitchItems("!template2", "!template77");
    EXPECT_TRUE(NavigationTree::isBold(node("!template2")));
}

// A click on an item marks what is used together with it: an issue marks its mailing list and
// template, a template marks the items that use it. Marks from the click before have to be gone
// each time.
TEST_F(Tree, NodeClickShowsThePaneAndMarksWhatBelongsWithTheItem)
{
    struct Case {
        const char *key;
        QStringList bold;
        const char *list; // the list whose item with the node's Tag gets selected
    };
    // Set ahead of the table because the row for !calendar2 expects !template2 in bold.
    commands.calendarTemplate = 2;
    // An issue does not mark itself, while the other items do. The root in the last row expects no
    // marks at all, which shows that a click also clears them.
    const Case cases[] = {
        {"!issue2", {"!mailinglist1", "!template2"}, nullptr},
        {"!card3", {"!card3", "!template1"}, "lvwGreetingCards"},
        {"!template1", {"!issue1", "!card3", "!calendar2", "!template1"}, "lvwTemplates"},
        {"!mailinglist3", {"!publication4", "!mailinglist3"}, "lvwMailingLists"},
        {"!calendar2", {"!calendar2", "!template2"}, "lvwCalendars"},
        {"!publication1", {"!publication1", "!mailinglist1"}, "lvwPublications"},
        {"_templates", {}, nullptr},
    };
    for (const Case &c : cases) {
        commands.calls.clear();
        click(QLatin1String(c.key));
        // Both lists are sorted before they are compared, since the question is which nodes are
        // bold and not where they stand in the tree.
        QStringList bold = boldKeys(), expected = c.bold;
        bold.sort();
        expected.sort();
        EXPECT_EQ(joined(bold), joined(expected)) << c.key;
        EXPECT_TRUE(commands.calls.contains("ShowNodePane " + QLatin1String(c.key))) << c.key;
        if (c.list) {
            QTreeWidgetItem *selected = lists.value(QLatin1String(c.list))->currentItem();
            ASSERT_TRUE(selected) << c.key;
            EXPECT_EQ(NavigationTree::key(selected), QLatin1String(c.key));
        }
    }
    // The publication's pane lists its issues.
    EXPECT_EQ(lists.value("lvwIssues")->topLevelItemCount(), 2);

    // The same node again reloads nothing.
    commands.calls.clear();
    click("_templates");
    EXPECT_TRUE(commands.calls.isEmpty());
}

TEST_F(Tree, NodeClickRemovesHiddenItemsShownForTheMoment)
{
    // Flags both items as hidden, takes out the loaded nodes and lets BoldTreeItem() bring them
    // back, so both are in the tree just for the moment.
    for (const char *key : {"!template3", "!mailinglist2"}) {
        views.Archived(QLatin1String(key));
        views.SetArchived(QLatin1String(key), true);
        tree->removeNode(QLatin1String(key));
        tree->BoldTreeItem(QLatin1String(key));
    }
    ASSERT_TRUE(node("!template3"));
    ASSERT_TRUE(node("!mailinglist2"));
    click("!mailinglist2"); // the clicked one stays
    EXPECT_FALSE(node("!template3"));
    EXPECT_TRUE(node("!mailinglist2"));
    // Moving on to another node ends the exception made for the clicked one, and the mailing list
    // goes as well.
    click("_home");
    EXPECT_FALSE(node("!mailinglist2"));
}

// The return value tells whether an editor was opened. Roots refuse because their texts are fixed
// and belong to no stored item.
TEST_F(Tree, ItemNodesCanBeRenamedInPlaceButRootsCannot)
{
    tree->setCurrentItem(node("_templates"));
    EXPECT_FALSE(tree->StartLabelEdit());
    tree->setCurrentItem(node("!template1"));
    EXPECT_TRUE(tree->StartLabelEdit());
}

// ---- tree.dat ---------------------------------------------------------------------------------

QByteArray treeFile()
{
    QFile f(NavigationTree::treeStateFile());
    // A missing file and an empty one both give an empty array. A test that has to tell them apart
    // asks QFile::exists().
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file in the single-byte encoding that the tree uses. The function returns nothing
// because ASSERT_TRUE needs that; a failure leaves this helper but not the test that called it.
void writeTreeFile(const QString &text)
{
    QFile f(NavigationTree::treeStateFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Codec1252::fromUnicode(text));
}

// The keys come in the order of creation, so results can be compared with a fixed list without
// sorting, whatever the tree displays.
QStringList expandedKeys(NavigationTree *tree)
{
    QStringList keys;
    for (QTreeWidgetItem *n : tree->nodesInCollectionOrder())
        if (n->isExpanded())
            keys << NavigationTree::key(n);
    return keys;
}

// The file is one line of keys with tabs between them: the selected key first, then the expanded
// ones in collection order.
TEST_F(Tree, TreeStateHoldsTheSelectedKeyThenTheExpandedKeys)
{
    tree->node("_home")->setExpanded(true);
    tree->node("_templates")->setExpanded(true);
    // Selecting a node opens the branches above it. _home and _templates are open already, so this
    // adds no key to the file.
    tree->setCurrentItem(node("!template4"));
    tree->SetTreeSettings();
    EXPECT_EQ(treeFile(), QByteArray("!template4\t_home\t_templates"));

    tree->collapseAll();
    tree->node("_home")->setExpanded(true);
    // _home is both selected and expanded and therefore appears twice: 5 characters, a tab, and 5
    // more make the 11 checked below.
    tree->setCurrentItem(node("_home"));
    tree->SetTreeSettings();
    EXPECT_EQ(treeFile(), QByteArray("_home\t_home")); // eleven characters, nothing after
    EXPECT_EQ(treeFile().size(), 11);
}

TEST_F(Tree, NoSelectedNodeLeavesNoTreeState)
{
    tree->SetTreeSettings();
    tree->node("_home")->setExpanded(true);
    tree->setCurrentItem(node("_home"));
    tree->SetTreeSettings();
    // Makes sure that a file exists at this point. Otherwise its absence at the end would not show
    // that saving without a selection deletes it.
    ASSERT_TRUE(QFile::exists(NavigationTree::treeStateFile()));
    // Current item and selection are separate in Qt, and both are cleared to leave no selected
    // node.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->SetTreeSettings();
    EXPECT_FALSE(QFile::exists(NavigationTree::treeStateFile()));
}

TEST_F(Tree, TreeStateRestoresTheSelectedAndExpandedNodes)
{
    tree->node("_home")->setExpanded(true);
    tree->node("_mailinglists")->setExpanded(true);
    tree->node("!publication1")->setExpanded(true);
    click("!mailinglist3");
    restart();
    EXPECT_EQ(NavigationTree::key(tree->currentItem()), "!mailinglist3");
    EXPECT_EQ(joined(expandedKeys(tree)), joined(QStringList({"_home", "_mailinglists", "!publication1"})));
    EXPECT_TRUE(commands.calls.contains("ShowNodePane !mailinglist3"));
    // Restoring runs a full node click, not just a selection, so the marks for !mailinglist3
    // return as well.
    EXPECT_EQ(joined(boldKeys()), joined(QStringList({"!publication4", "!mailinglist3"})));
}

TEST_F(Tree, TreeStateFallsBackToEveryBranchOpenAndHomeSelected)
{
    // These are the nodes that have children in the loaded data. The order does not matter because
    // both sides are sorted before they are compared.
    const QStringList allBranches{"_home", "_publications", "_mailinglists", "_calendars", "_templates", "_cards",
                                  "!publication1", "!publication4"};
    // Takes the list by value, so a constant list can be passed and stays as it is.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    struct Case {
        const char *what;
        const char *file; // nullptr: no file
        const char *selected;
        bool defaultState;
    };
    // One key without a node spoils the whole file. In the last row _templates could be selected,
    // yet _home is expected because !mailinglist9 among the expanded keys does not exist.
    const Case cases[] = {
        {"no file", nullptr, "_home", true},
        {"an empty file", "", "_home", true},
        {"a key alone", "!template2", "!template2", false}, // the tree opens only the way to it
        {"a removed list selected", "!mailinglist9\t_home", "_home", true},
        {"a removed list expanded", "_templates\t_home\t!mailinglist9", "_home", true},
    };
    for (const Case &c : cases) {
        // Clears what the row before left behind, so that the row without a file really starts
        // without one.
        QFile::remove(NavigationTree::treeStateFile());
        if (c.file)
            writeTreeFile(QLatin1String(c.file));
        window.reset();
        commands.calls.clear();
        build();
        // build() leaves the saved state alone; it is read by this call, which also has to run the
        // node click for the key it selects.
        tree->GetTreeSettings();
        EXPECT_EQ(NavigationTree::key(tree->currentItem()), QLatin1String(c.selected)) << c.what;
        EXPECT_TRUE(commands.calls.contains("ShowNodePane " + QLatin1String(c.selected))) << c.what;
        if (c.defaultState)
            EXPECT_EQ(joined(sorted(expandedKeys(tree))), joined(sorted(allBranches))) << c.what;
        else
            EXPECT_EQ(joined(expandedKeys(tree)), joined(QStringList({"_home", "_templates"}))) << c.what;
    }
}

// ---- view flags -------------------------------------------------------------------------------

TEST(ViewFlags, ReadingAMissingFlagAddsItAndSettingOneLeavesUnknownNamesAlone)
{
    clsViews views;
    // The name is unknown here, so this call has no effect. The same call further down works
    // because Archived() has added the flag in between.
    views.SetArchived("!calendar1", true);
    EXPECT_FALSE(views.contains("!calendar1"));
    EXPECT_FALSE(views.Archived("!calendar1"));
    EXPECT_TRUE(views.contains("!calendar1"));
    views.SetArchived("!calendar1", true);
    EXPECT_TRUE(views.Archived("!calendar1"));
    EXPECT_FALSE(views.Archived("!Calendar1")); // names compare exactly
}

TEST(ViewFlags, FileHoldsOneLinePerNameWithCrLfBetween)
{
    const QString path = clsViews::viewFile(TestEnvironment::home() + "data");
    clsViews views;
    // Reading is what adds the names, and their order becomes the order of the lines in the file.
    views.Archived("!template1");
    views.Archived("!calendar2");
    views.SetArchived("!calendar2", true);
    views.WriteViewItems(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // True is written as -1 and false as 0, with a tab after the name. The line break stands
    // between lines, so none follows the last.
    EXPECT_EQ(f.readAll(), QByteArray("!template1\t0\r\n!calendar2\t-1"));
    f.close();

    // The first line of a name counts.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // !card1 is given twice, first as -1 and then as 0. The first one holds, so it reads as
    // hidden, and the repeat is not counted: two names remain.
    f.write("!card1\t-1\r\n!card1\t0\r\n!card2\t0");
    f.close();
    clsViews read;
    read.LoadViewItems(path);
    EXPECT_TRUE(read.Archived("!card1"));
    EXPECT_FALSE(read.Archived("!card2"));
    EXPECT_EQ(read.count(), 2);
}

}

namespace {

TEST_F(Tree, ClicksOnALabelAndTheNavigationKeysRunTheNodeClick)
{
    // Rows in closed branches have no rectangle to click. Handling the pending events lets the
    // layout settle before positions are taken from it.
    tree->expandAll();
    QCoreApplication::processEvents();
    const QRect label = tree->visualItemRect(node("_templates"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label.center());
    EXPECT_TRUE(commands.calls.contains("ShowNodePane _templates"));
    EXPECT_EQ(tree->lastNodeKey(), "_templates");

    // A press left of the label (on the expand button) is no node click.
    commands.calls.clear();
    const QRect mailing = tree->visualItemRect(node("_mailinglists"));
    // An item's rectangle begins after the indentation, so eight pixels to the left of it is still
    // the same row but outside the label.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(mailing.left() - 8, mailing.center().y()));
    EXPECT_FALSE(commands.calls.contains("ShowNodePane _mailinglists"));

    commands.calls.clear();
    tree->setCurrentItem(node("_templates"));
    QTest::keyClick(tree, Qt::Key_Down);
    // The key that Down reaches depends on the layout, so it is read from the current item
    // afterwards. Comparing the whole filtered log also shows that exactly one pane was shown.
    EXPECT_EQ(joined(commands.calls.filter("ShowNodePane")),
              "ShowNodePane " + NavigationTree::key(tree->currentItem()).toStdString());

    // F2 edits item nodes only.
    tree->setCurrentItem(node("_calendars"));
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_FALSE(tree->viewport()->findChild<QLineEdit *>());
    tree->setCurrentItem(node("!calendar2"));
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_TRUE(tree->viewport()->findChild<QLineEdit *>());
}

// Showing a pane can reload the branch that was clicked, and the node then is a new object. The
// menu has to work from the key or the current item and not from a pointer kept from before the
// click.
TEST_F(Tree, APaneThatRebuildsTheClickedNodeStillGetsItsMenu)
{
    struct Rebuilding : RecordingCommands {
        void ShowNodePane(QTreeWidgetItem *node) override
        {
            // The call is recorded and the key read before the reload, because node may no longer
            // exist once LoadCalendars() has run.
            RecordingCommands::ShowNodePane(node);
            if (NavigationTree::key(node).startsWith("!calendar"))
                PublicationLoader::LoadCalendars(*tree());
        }
    } rebuilding;
    // The tree keeps a pointer to this local object, so the fixture's commands are put back before
    // the test ends and the object goes out of scope.
    tree->setCommands(&rebuilding);
    click("!calendar2", 2);
    EXPECT_TRUE(menu()->menu()->isVisible());
    // The calendar's own caption shows that the kind of the clicked node was still known after its
    // branch had been rebuilt.
    EXPECT_EQ(menu()->entry("mnuPopupNew")->text(), "&New Activity...");
    closeMenu();
    tree->setCommands(&commands);
}

}
