/*
 * Tests the content picker: the sources and rows it lists, its sorting and issue filter, the state
 * it keeps in the registry between openings, and the content id it answers with. Each opening goes
 * through the fixture's open(), which hands the live dialog to a callback and returns the chosen
 * id, or 0 when nothing was chosen. The tests compare whole columns from top to bottom, so the row
 * order is checked along with the contents. Because the state outlives a dialog, the openings
 * within a test build on each other.
 */
#include "main/issues/IssuesFixture.h"

#include "main/issues/frmSelectContent.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Publications "Alpha News" and "Zeta Post" (newsletters), "Cards" (greeting cards) and
// "Events" (a calendar, never a source). Content: Kiwi (2025), Apple (2024), Mango (2023)
// and Loose (2022, placed nowhere). Apple is in both Zeta issues and in a card, Kiwi in
// Zeta's second issue, Mango in Alpha's issue.
class SelectContent : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        // Lets the rows below be written with plain string literals: it turns each pair into the
        // form the database helper takes and returns the new row's id, which later rows use as
        // their foreign key.
        const auto add = [](const char *table, std::initializer_list<std::pair<const char *, QVariant>> values) {
            Db::Values v;
            for (const auto &[field, value] : values)
                v.push_back({QLatin1String(field), value});
            return qint32(db().add(QLatin1String(table), v));
        };
        const qint32 alpha = add("Publication", {{"PublicationName", QStringLiteral("Alpha News")}, {"PublicationTypeID", 0}});
        zeta = add("Publication", {{"PublicationName", QStringLiteral("Zeta Post")}, {"PublicationTypeID", 0}});
        const qint32 cards = add("Publication", {{"PublicationName", QStringLiteral("Cards")}, {"PublicationTypeID", 2}});
        add("Publication", {{"PublicationName", QStringLiteral("Events")}, {"PublicationTypeID", 1}});
        const qint32 a1 = add("Issue", {{"PublicationID", alpha}, {"IssueName", QStringLiteral("A1")}, {"IssueDate", QStringLiteral("2024-01-01 00:00:00")}});
        const qint32 z1 = add("Issue", {{"PublicationID", zeta}, {"IssueName", QStringLiteral("Z1")}, {"IssueDate", QStringLiteral("2025-01-01 00:00:00")}});
        const qint32 z2 = add("Issue", {{"PublicationID", zeta}, {"IssueName", QStringLiteral("Z2")}, {"IssueDate", QStringLiteral("2025-02-01 00:00:00")}});
        // The card issue has no date. It holds Apple as well, which lets a test show that
        // placements in cards are not listed.
        const qint32 c1 = add("Issue", {{"PublicationID", cards}, {"IssueName", QStringLiteral("C1")}});
        kiwi = add("Content", {{"ContentName", QStringLiteral("Kiwi")}, {"DateCreated", QStringLiteral("2025-03-01 10:00:00")}});
        apple = add("Content", {{"ContentName", QStringLiteral("Apple")}, {"DateCreated", QStringLiteral("2024-05-01 09:30:00")}});
        const qint32 mango = add("Content", {{"ContentName", QStringLiteral("Mango")}, {"DateCreated", QStringLiteral("2023-01-01 08:00:00")}});
        add("Content", {{"ContentName", QStringLiteral("Loose")}, {"DateCreated", QStringLiteral("2022-06-01 07:00:00")}});
        for (const auto &[issue, content] : {std::pair{z1, apple}, {z2, apple}, {z2, kiwi}, {a1, mango}, {c1, apple}})
            add("IssueContent", {{"IssueID", issue}, {"ContentID", content}});
    }

    // Opens a dialog; `work` sees it while it is up and closes it (Cancel when it does not).
    qint32 open(const std::function<void(frmSelectContent &)> &work)
    {
        frmSelectContent picker;
        // The modal dialog announces itself through the same answerer as a message box. While
        // showModal() is running, this function is called and hands the open dialog to the
        // callback.
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            EXPECT_EQ(r.formName, QStringLiteral("frmSelectContent"));
            work(picker);
            return {};
        });
        picker.showModal();
        // The fixture's own answerer has to be back before this function returns, because the
        // temporary one refers to the local picker and callback.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        return picker.ContentID;
    }

    // Reads one column in displayed order, so that a comparison covers sorting and filtering
    // together.
    static QStringList column(const frmSelectContent &d, int c)
    {
        QStringList out;
        for (int i = 0; i < d.lvwContent->topLevelItemCount(); ++i)
            out << d.lvwContent->topLevelItem(i)->text(c);
        return out;
    }
    static QStringList comboTexts(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Looks up the value under the dialog's own key, to check what an opening left behind for the
    // next one.
    static QVariant stored(const char *name)
    {
        return Registry::read(Registry::Root::LocalMachine, frmSelectContent::FilterKey(), QLatin1String(name));
    }
    // Emits the header's signal directly, which spares the test from working out where a section
    // lies on the screen.
    static void clickHeader(frmSelectContent &d, int section) { Q_EMIT d.lvwContent->header()->sectionClicked(section); }

    qint32 zeta = 0, kiwi = 0, apple = 0;
};

}

// The remembered source and sort across openings, from the first opening on.
TEST_F(SelectContent, TheSourceAndSortAreRememberedAcrossOpenings)
{
    open([&](frmSelectContent &d) {
        // The publications follow the Content Bank in descending order of name. "Events" is a
        // calendar and is left out, so the list has four entries, at positions 0 to 3.
        EXPECT_EQ(comboTexts(d.cboPublication), (QStringList{"Content Bank", "Zeta Post", "Cards", "Alpha News"}));
        EXPECT_EQ(d.cboPublication->currentIndex(), 0);
        EXPECT_FALSE(d.cboFilterIssue->isEnabled());
        EXPECT_FALSE(d.labIssue->isEnabled());
        EXPECT_EQ(d.cboFilterIssue->count(), 0);
        EXPECT_EQ(column(d, 0), (QStringList{"Kiwi", "Apple", "Mango", "Loose"})) << "newest first";
        EXPECT_EQ(column(d, 2), QStringList(4, QStringLiteral("n/a")));
        EXPECT_EQ(column(d, 3), QStringList(4, QStringLiteral("n/a")));
        // Row 1 is Apple, created on 2024-05-01 at 09:30. Written from year to minute with fixed
        // widths, such texts sort in order of time.
        EXPECT_EQ(column(d, 4).at(1), QStringLiteral("202405010930"));
        // Already by date: "Date Created" turns it to oldest first.
        clickHeader(d, 1);
        EXPECT_EQ(column(d, 0), (QStringList{"Loose", "Mango", "Apple", "Kiwi"}));
    });
    // Removing just the two sort values leaves Used at 1. The next opening thus finds a dialog
    // that was used before but has no sort, and it lists by name instead of newest first.
    Registry::deleteValue(Registry::Root::LocalMachine, frmSelectContent::FilterKey(), QStringLiteral("SortKey"));
    Registry::deleteValue(Registry::Root::LocalMachine, frmSelectContent::FilterKey(), QStringLiteral("SortOrder"));
    // The stored values are positions in the boxes, not row ids: 0 is the Content Bank, and -1
    // means that no issue was selected.
    EXPECT_EQ(stored("PublicationID").toInt(), 0);
    EXPECT_EQ(stored("IssueID").toInt(), -1);
    EXPECT_EQ(stored("Used").toInt(), 1);

    open([&](frmSelectContent &d) {
        EXPECT_EQ(column(d, 0), (QStringList{"Apple", "Kiwi", "Loose", "Mango"})) << "Used without a sort: by name";
        // The list is already sorted by name, so a click on that column reverses it. The order is
        // stored as 1, where 0 is the ascending order.
        clickHeader(d, 0);
        EXPECT_EQ(column(d, 0), (QStringList{"Mango", "Loose", "Kiwi", "Apple"}));
    });
    EXPECT_EQ(stored("SortKey").toInt(), 0);
    EXPECT_EQ(stored("SortOrder").toInt(), 1);

    open([&](frmSelectContent &d) {
        EXPECT_EQ(column(d, 0), (QStringList{"Mango", "Loose", "Kiwi", "Apple"})) << "the stored sort";
        clickHeader(d, 1);
        EXPECT_EQ(column(d, 0), (QStringList{"Kiwi", "Apple", "Mango", "Loose"})) << "another column: newest first";
        // Column 2 holds the issue name, and a first click on it sorts ascending. This sort stays
        // in force when the source changes below, which is why Z1 comes before the two Z2 rows.
        clickHeader(d, 2);
        EXPECT_EQ(d.SortKey(), 2);
        EXPECT_EQ(d.SortOrder(), 0);
        // A publication: its placements in newsletter issues, one item per placement.
        d.cboPublication->setCurrentIndex(1);
        EXPECT_TRUE(d.cboFilterIssue->isEnabled());
        EXPECT_EQ(comboTexts(d.cboFilterIssue), (QStringList{"Z2", "Z1"}));
        EXPECT_EQ(d.cboFilterIssue->currentIndex(), -1);
        EXPECT_EQ(column(d, 2), (QStringList{"Z1", "Z2", "Z2"}));
        QStringList names = column(d, 0);
        // Apple and Kiwi tie on Z2 and their order is not fixed by the sort, so the names are
        // sorted before comparing.
        names.sort();
        EXPECT_EQ(names, (QStringList{"Apple", "Apple", "Kiwi"})) << "Apple once for each of its issues";
        EXPECT_EQ(column(d, 3), QStringList(3, QStringLiteral("Zeta Post")));
        // Position 1 in the issue box is Z1, as the list runs Z2, Z1. Only Apple was placed there,
        // so three rows shrink to one.
        d.cboFilterIssue->setCurrentIndex(1);
        EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("Apple")});
        EXPECT_EQ(column(d, 2), QStringList{QStringLiteral("Z1")});
    });
    EXPECT_EQ(stored("PublicationID").toInt(), 1);
    EXPECT_EQ(stored("IssueID").toInt(), 1);

    open([&](frmSelectContent &d) {
        EXPECT_EQ(d.cboPublication->currentText(), QStringLiteral("Zeta Post"));
        // Although position 1 was stored for the issue, all three Zeta placements are back; only
        // the source is taken up again.
        EXPECT_EQ(d.cboFilterIssue->currentIndex(), -1) << "the issue is not restored";
        EXPECT_EQ(d.lvwContent->topLevelItemCount(), 3);
        // Position 2 is "Cards". The issue box is enabled for it as for a newsletter, but Apple's
        // placement in C1 does not appear.
        d.cboPublication->setCurrentIndex(2);
        EXPECT_EQ(d.lvwContent->topLevelItemCount(), 0) << "card content is not listed";
        EXPECT_TRUE(d.cboFilterIssue->isEnabled());
        d.cboPublication->setCurrentIndex(0);
        EXPECT_EQ(d.lvwContent->topLevelItemCount(), 4);
        EXPECT_FALSE(d.cboFilterIssue->isEnabled());
    });
}

// A stored position the source list no longer has, or no number at all, opens with no source.
TEST_F(SelectContent, AStoredSourceBeyondTheListOpensWithNoneAndAllContent)
{
    // The list has positions 0 to 3, so 4 is the first value past its end; 9 is further out, -3
    // lies below it and the text is no position at all. All four must open alike.
    for (const QVariant &value : {QVariant(4), QVariant(9), QVariant(-3), QVariant(QStringLiteral("abc"))}) {
        SCOPED_TRACE(value.toString().toStdString());
        // The type passed along has to match the value: 1 for the text, 4 for the numbers.
        Registry::write(Registry::Root::LocalMachine, frmSelectContent::FilterKey(), QStringLiteral("PublicationID"),
                        value, value.typeId() == QMetaType::QString ? 1 : 4);
        open([&](frmSelectContent &d) {
            EXPECT_EQ(d.cboPublication->currentIndex(), -1);
            EXPECT_FALSE(d.cboFilterIssue->isEnabled());
            EXPECT_EQ(d.lvwContent->topLevelItemCount(), 4);
            EXPECT_EQ(column(d, 2), QStringList(4, QStringLiteral("n/a")));
        });
        // Closing writes the current position back, so the unusable value is replaced by -1.
        EXPECT_EQ(stored("PublicationID").toInt(), -1);
    }
}

TEST_F(SelectContent, OkEnterAndDoubleClickAnswerTheSelectedItem)
{
    // Each row names the item to select, the way to close and the expected id. OK, Enter and a
    // double click answer the selected item, while Cancel and Esc answer 0 even with Kiwi
    // selected.
    const struct {
        const char *why;
        const char *select; // nullptr: nothing selected
        std::function<void(frmSelectContent &)> close;
        qint32 answered;
    } cases[] = {
        {"OK", "Kiwi", [](frmSelectContent &d) { d.cmdOK->click(); }, kiwi},
        {"Enter in the list", "Apple", [](frmSelectContent &d) { QTest::keyClick(d.lvwContent, Qt::Key_Return); }, apple},
        {"double click", "Apple", [](frmSelectContent &d) {
             // The item's rectangle is in viewport coordinates, so the click must go to the
             // viewport and not to the tree widget itself.
             const QRect row = d.lvwContent->visualItemRect(d.lvwContent->currentItem());
             QTest::mouseDClick(d.lvwContent->viewport(), Qt::LeftButton, {}, row.center());
             // Events left over from the double click are handled here, before the caller checks
             // that the dialog has closed.
             QCoreApplication::processEvents();
         }, apple},
        {"OK with nothing selected", nullptr, [](frmSelectContent &d) { d.cmdOK->click(); }, 0},
        {"Cancel", "Kiwi", [](frmSelectContent &d) { d.cmdCancel->click(); }, 0},
        {"Esc", "Kiwi", [](frmSelectContent &d) { QTest::keyClick(d.lvwContent, Qt::Key_Escape); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const qint32 id = open([&](frmSelectContent &d) {
            if (c.select) {
                QTreeWidgetItem *item = d.lvwContent->findItems(QLatin1String(c.select), Qt::MatchExactly).first();
                d.lvwContent->setCurrentItem(item);
            } else {
                // clearSelection removes the selection but does not change the current item, so OK
                // has to go by what is selected to answer 0.
                d.lvwContent->clearSelection();
            }
            c.close(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(id, c.answered);
    }
}

TEST_F(SelectContent, F1AnywhereOpensTheTopic)
{
    QStringList topics;
    // The hook refers to a local list and must be cleared before the test ends. Two presses from
    // two different widgets must give exactly two topics.
    frmSelectContent::setHelpHook([&](const QString &t) { topics << t; });
    open([&](frmSelectContent &d) {
        QTest::keyClick(d.cboPublication, Qt::Key_F1);
        QTest::keyClick(d.lvwContent, Qt::Key_F1);
        d.cmdCancel->click();
    });
    frmSelectContent::setHelpHook({});
    EXPECT_EQ(topics, QStringList(2, QStringLiteral("v2/select_content.htm")));
}
