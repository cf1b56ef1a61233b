/*
 * Drives the pane that holds a mailing list's excluded addresses by calling the window's handlers
 * directly. Each test seeds Removal rows, queues the answers to the coming boxes with expect(),
 * calls a handler, then compares the database (excluded, member), the tree (items) and the boxes
 * shown (seen). Answers have to be queued before the handler runs, because it asks its questions
 * while it is running. Rows seeded through exclude() reach only the database, so tests that work
 * on the tree call LoadNever first.
 */
#include "PanesFixture.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

#include <optional>

class NeverPaneTest : public PanesTest
{
protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        // The user's documents, as a desktop has them, apart from the programs' own folders.
        desktop.emplace(ScopedEnvironment::Values{{"HOME", userHome()}, {"XDG_CONFIG_HOME", std::nullopt}});
        // The import test expects the file box to start in this folder. It is made before
        // openWindow so that it exists for everything the window does.
        QDir().mkpath(userHome() + QStringLiteral("/Documents"));
        openWindow();
        list = addList(QStringLiteral("Readers"));
        openList(list);
        never = child<QTreeWidget>(w, "lvwNever");
    }

    // Writes the row straight to the database: no box, no change to a member's status, and no
    // update of the tree.
    void exclude(const QString &address)
    {
        db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), address}});
    }

    // Leaves only the row with exactly this text selected; the comparison is case-sensitive. If no
    // row matches, nothing is selected afterwards.
    void select(const QString &text)
    {
        never->clearSelection();
        for (int i = 0; i < never->topLevelItemCount(); ++i)
            if (never->topLevelItem(i)->text(0) == text) {
                never->setCurrentItem(never->topLevelItem(i));
                never->topLevelItem(i)->setSelected(true);
            }
    }

    // The name is appended without a separator, so home() has to end in a slash for this to be a
    // folder inside it.
    static QString userHome() { return TestEnvironment::home() + QStringLiteral("user"); }

    // Optional so that it can be built in SetUp, after the base fixture's own setup, instead of
    // when the fixture is constructed.
    std::optional<ScopedEnvironment> desktop;
    qint32 list = 0;
    QTreeWidget *never = nullptr;
};

TEST_F(NeverPaneTest, LoadsTheSelectedListsAddressesInOrder)
{
    EXPECT_TRUE(items("lvwNever").isEmpty());
    EXPECT_FALSE(child<QToolButton>(w, "cmdEditNever")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "cmdRemoveNever")->isEnabled());

    // Seeded in reverse order, so the sorted result below cannot come from insertion order.
    exclude(QStringLiteral("zed@example.com"));
    exclude(QStringLiteral("amy@example.com"));
    w->LoadNever();
    EXPECT_EQ(items("lvwNever"), (QStringList{"amy@example.com", "zed@example.com"}));
    // Loading selects the first row, and the edit and remove buttons go from disabled to enabled
    // along with it.
    EXPECT_TRUE(never->topLevelItem(0)->isSelected());
    EXPECT_TRUE(child<QToolButton>(w, "cmdEditNever")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "cmdRemoveNever")->isEnabled());
}

TEST_F(NeverPaneTest, AddingAsksUntilValidStoresTrimmedAndMarksTheMember)
{
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    exclude(QStringLiteral("zed@example.com"));
    w->LoadNever();
    // Two boxes are scripted: the first answer is no address, so the handler asks again, and the
    // second is accepted once its surrounding spaces are cut.
    expect(QStringLiteral("Enter the email that you wish to exclude from future mailings"), QStringLiteral("not an address"));
    expect(QStringLiteral("Please correct the email address"), QStringLiteral("  ann@example.com "));
    w->cmdAddNever_Click();
    // Second from the end is the first prompt; the last one is the repeat, which offers the
    // rejected text again for correction.
    EXPECT_EQ(seen.at(seen.size() - 2).title, QStringLiteral("Add Email Address to Exclude"));
    EXPECT_EQ(seen.back().defaultText, QStringLiteral("not an address"));

    EXPECT_EQ(excluded(list), (QStringList{"zed@example.com", "ann@example.com"}));
    EXPECT_EQ(items("lvwNever"), (QStringList{"ann@example.com", "zed@example.com"})); // new one on top
    // Excluding an address also changes the list's member with that address: the status becomes -1
    // and the removal date is today.
    EXPECT_EQ(member(ann).value("_Status").toInt(), -1);
    EXPECT_EQ(member(ann).value("_DateRemoved").toString(), today());
}

TEST_F(NeverPaneTest, AddingAnExcludedAddressAddsNothingButStillMarksTheMember)
{
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    exclude(QStringLiteral("ann@example.com"));
    w->LoadNever();
    // Differs from the stored address only in case, which still counts as the same address. The
    // existing row keeps its spelling, yet the member is marked.
    expect(QStringLiteral("Enter the email"), QStringLiteral("ANN@example.com"));
    w->cmdAddNever_Click();
    EXPECT_EQ(excluded(list), QStringList{"ann@example.com"});
    EXPECT_EQ(items("lvwNever"), QStringList{"ann@example.com"});
    EXPECT_EQ(member(ann).value("_Status").toInt(), -1);

    // Cancel changes nothing.
    expect(QStringLiteral("Enter the email"), QVariant());
    w->cmdAddNever_Click();
    EXPECT_EQ(excluded(list).size(), 1);
}

TEST_F(NeverPaneTest, EditingRefusesAnAddressTheListAlreadyExcludes)
{
    exclude(QStringLiteral("amy@example.com"));
    exclude(QStringLiteral("bob@example.com"));
    w->LoadNever();
    select(QStringLiteral("bob@example.com"));
    // Boxes from earlier steps are also in seen, so this index finds the first box that the edit
    // opens.
    const size_t before = seen.size();
    expect(QStringLiteral("Edit the email in the space provided below."), QStringLiteral("AMY@example.com"));
    expect(QStringLiteral("is already in the Excluded list"), int(MessageBox::OK));
    w->cmdEditNever_Click();
    EXPECT_EQ(seen.at(before).defaultText, QStringLiteral("bob@example.com"));
    EXPECT_EQ(seen.back().title, QStringLiteral("Duplicate Email Address"));
    // The refusal ends the edit: both the table and the tree still hold bob.
    EXPECT_EQ(excluded(list), (QStringList{"amy@example.com", "bob@example.com"}));
    EXPECT_EQ(items("lvwNever"), (QStringList{"amy@example.com", "bob@example.com"}));
}

TEST_F(NeverPaneTest, EditingChangesTheRowAndMarksTheNewAddressesMember)
{
    const qint32 bob = addMember(list, QStringLiteral("bob@example.com"));
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"));
    exclude(QStringLiteral("ann@example.com"));
    w->LoadNever();
    select(QStringLiteral("ann@example.com"));
    // The spaces are cut but the capital B is stored as typed. The member bob is found all the
    // same, so that match ignores case.
    expect(QStringLiteral("Edit the email"), QStringLiteral(" Bob@example.com "));
    w->cmdEditNever_Click();
    EXPECT_EQ(excluded(list), QStringList{"Bob@example.com"});
    EXPECT_EQ(items("lvwNever"), QStringList{"Bob@example.com"});
    EXPECT_EQ(member(bob).value("_Status").toInt(), -1);
    EXPECT_EQ(member(ann).value("_Status").toInt(), 0); // the old address's member keeps its state

    // A change of letter case only is the same row, not a duplicate.
    select(QStringLiteral("Bob@example.com"));
    // The duplicate check has to leave out the row being edited, or Bob would collide with itself
    // here.
    expect(QStringLiteral("Edit the email"), QStringLiteral("bob@example.com"));
    w->cmdEditNever_Click();
    EXPECT_EQ(excluded(list), QStringList{"bob@example.com"});
}

TEST_F(NeverPaneTest, RemovingDeletesTheSelectedAddressesAfterYes)
{
    const qint32 ann = addMember(list, QStringLiteral("ann@example.com"), QStringLiteral("2021-05-05 00:00:00"), -1);
    for (const char *a : {"ann@example.com", "bob@example.com", "cid@example.com"})
        exclude(QString::fromLatin1(a));
    w->LoadNever();
    select(QStringLiteral("ann@example.com"));
    // Rows load in order as ann, bob, cid, so index 2 is cid. It joins ann in the selection, with
    // the unselected bob between them.
    never->topLevelItem(2)->setSelected(true);

    expect(QStringLiteral("Are you sure that you want to delete the selected email addresses?"), int(MessageBox::No));
    w->cmdRemoveNever_Click();
    EXPECT_EQ(excluded(list).size(), 3);
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Email Addresses?"));

    // Nothing is selected again before this second try, so the selection has to survive the No.
    expect(QStringLiteral("Are you sure"), int(MessageBox::Yes));
    w->cmdRemoveNever_Click();
    EXPECT_EQ(excluded(list), QStringList{"bob@example.com"});
    EXPECT_EQ(items("lvwNever"), QStringList{"bob@example.com"});
    // Lifting the exclusion does not bring the member back: the status stays -1.
    EXPECT_EQ(member(ann).value("_Status").toInt(), -1);
}

TEST_F(NeverPaneTest, ImportReadsAFileWithLineFeedsAndReloadsTheList)
{
    const QString path = TestEnvironment::home() + QStringLiteral("never.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("one@example.com\ntwo@example.com, Two\n");
    file.close();

    const size_t before = seen.size();
    // The answer is the position of the button: 0 is Locate File, 1 is Cancel.
    expect(QStringLiteral("To import a list of email addresses, you'll need to select a text file."), 0);
    expect(QStringLiteral("Text File Location"), QVariantMap{{QStringLiteral("FileName"), path}});
    w->cmdImportNever_Click();
    EXPECT_EQ(seen.at(before).title, QStringLiteral("Import Email Addresses"));
    EXPECT_EQ(seen.at(before).buttons, (QStringList{"Locate File", "Cancel"}));
    // After the first start the file box opens in the desktop's documents, not among the
    // programs' folders that BREVANT_HOME holds.
    EXPECT_EQ(seen.at(before + 1).extra.toMap().value(QStringLiteral("InitDir")).toString(),
              userHome() + QStringLiteral("/Documents/"));
    EXPECT_EQ(excluded(list), (QStringList{"one@example.com", "two@example.com"}));
    // The test never calls LoadNever, so these rows show that the import reloads the tree itself.
    EXPECT_EQ(items("lvwNever"), (QStringList{"one@example.com", "two@example.com"}));
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());

    // Cancel in the message: no file is asked for.
    expect(QStringLiteral("To import a list"), 1);
    w->cmdImportNever_Click();
    EXPECT_EQ(excluded(list).size(), 2);
}

TEST_F(NeverPaneTest, ExportWritesTheListsAddressesToTheChosenFile)
{
    exclude(QStringLiteral("zed@example.com"));
    exclude(QStringLiteral("amy@example.com"));
    // Given without an extension; the export adds one, so "out" becomes out.txt.
    const QString path = TestEnvironment::home() + QStringLiteral("out");
    expect(QStringLiteral("Export File Name"), QVariantMap{{QStringLiteral("FileName"), path}});
    w->cmdExportNever_Click();
    QFile file(path + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The addresses are sorted, and each line ends in CR LF, the last one included. The file is
    // opened without text mode, so the bytes are compared as written.
    EXPECT_EQ(file.readAll(), QByteArray("amy@example.com\r\nzed@example.com\r\n"));
}

TEST_F(NeverPaneTest, HeaderClickSortsAscendingAndAddingPutsTheNewAddressOnTop)
{
    for (const char *a : {"bob@example.com", "amy@example.com"})
        exclude(QString::fromLatin1(a));
    w->LoadNever();
    // The tree loads as amy, bob; this makes it zzz, bob while the database keeps amy.
    never->topLevelItem(0)->setText(0, QStringLiteral("zzz@example.com")); // as if the list were out of order
    // Clicking twice shows that the header does not toggle the direction: both clicks sort
    // ascending, giving bob, zzz.
    w->lvwNever_ColumnClick(1);
    w->lvwNever_ColumnClick(1);
    EXPECT_EQ(items("lvwNever"), (QStringList{"bob@example.com", "zzz@example.com"}));

    // In sorted order cid would come after bob, so its first place shows that a new row goes on
    // top without a new sort.
    expect(QStringLiteral("Enter the email"), QStringLiteral("cid@example.com"));
    w->cmdAddNever_Click();
    EXPECT_EQ(items("lvwNever").first(), QStringLiteral("cid@example.com"));
}

TEST_F(NeverPaneTest, DoubleClickEditsAnItemOrAddsBelowTheItemsAndKeysNeedASelection)
{
    exclude(QStringLiteral("amy@example.com"));
    w->LoadNever();
    const QPoint onItem = never->visualItemRect(never->topLevelItem(0)).center();
    // Two pixels above the viewport's bottom edge, well below the only row, so no item lies under
    // the point.
    const QPoint below(onItem.x(), never->viewport()->height() - 2);

    // An invalid QVariant answers as Cancel, so neither double click changes the list and only the
    // choice of prompt is tested.
    expect(QStringLiteral("Edit the email in the space provided below."), QVariant());
    w->lvwNever_DblClick(onItem);
    expect(QStringLiteral("Enter the email that you wish to exclude"), QVariant());
    w->lvwNever_DblClick(below);

    never->clearSelection();
    w->lvwNever_KeyPress(13);
    w->lvwNever_KeyUp(46); // no box: nothing is selected
    select(QStringLiteral("amy@example.com"));
    // The same key that did nothing without a selection now brings up the delete question.
    expect(QStringLiteral("Are you sure"), int(MessageBox::No));
    w->lvwNever_KeyUp(46);
}
