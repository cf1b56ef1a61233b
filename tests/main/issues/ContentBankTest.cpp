/*
 * Works the content bank pane of a started main window with real clicks, keys and mouse events,
 * then checks the list, the database rows and the boxes that were asked. The tests share the three
 * content rows that SetUp writes, and SetUp opens the pane only after writing them. Dialogs go to
 * one handler: the content editor is recorded and handed to `edit`, and other requests go to the
 * base fixture's answer(). A test therefore sets `edit` and calls expect() before the action that
 * opens the editor or the box.
 */
#include "main/shell/BrevantFixture.h"

#include "main/editor/frmNewContent.h"
#include "platform/VBCompat.h"
#include "platform/richtext/RichTextControl.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A started main window on the content bank pane with the test's own content: "Recipe"
// (10 December 2003), an item without a name (2 January 2004) and "Almanac" (2025). The
// content editor, when it opens, is worked by `edit` and recorded in `editors`.
class ContentBank : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
        // Rows that point at others go first: placements and activities before content, issues
        // before their publication. The order holds even where the database enforces such links.
        for (const char *table : {"IssueContent", "Content", "Activity", "Issue", "Publication"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // The values are picked for later checks: UseWidths is stored as -1 but reaches the editor
        // as 1, and the text mixes a CR LF pair with a lone CR, which the tooltip treats
        // differently.
        recipe = add("Content", {{"ContentName", QStringLiteral("Recipe")}, {"DateCreated", QStringLiteral("2003-12-10 10:00:00")},
                                 {"Text", QStringLiteral("Two eggs\r\nOne cup of flour\rstir")}, {"AuthorID", 7},
                                 {"UseWidths", -1}, {"KeepFont", 0}, {"RTF", QStringLiteral("{\\rtf1 Two eggs\\par}")}});
        // A Null name is listed as "New Content", so tests find this row under that text.
        unnamed = add("Content", {{"ContentName", QVariant()}, {"DateCreated", QStringLiteral("2004-01-02 09:00:00")}});
        // 400 characters, well past the 150 that the tooltip shows.
        almanac = add("Content", {{"ContentName", QStringLiteral("Almanac")}, {"DateCreated", QStringLiteral("2025-11-02 08:00:00")},
                                  {"Text", QString(400, QLatin1Char('a'))}});
        // The handler runs while the program waits for the dialog, so this is where a test can
        // look at the editor and the window behind it.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")) {
                auto *editor = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
                EXPECT_TRUE(editor);
                snapshotShownWhileOpen = child<QWidget>(w, "picSnapshot")->isVisible();
                if (editor) {
                    // Recorded before `edit` runs, so the entry holds what the editor opened with
                    // and not what the test typed into it.
                    editors << Seen{editor->MyCaption, editor->ContentID, editor->txtTitle->text(), editor->AuthorID,
                                    editor->UseWidths, editor->PreserveFont, editor->ContentBank, editor->RTF};
                    // With no `edit` set, the editor is left untouched and nothing is saved.
                    if (edit)
                        edit(*editor);
                }
                return {};
            }
            return answer(r);
        });
        click(w, QStringLiteral("_contentbank"));
        list = child<QTreeWidget>(w, "lvwContent");
    }

    // Inserts one row and returns its new ID. The database is written directly, so a list that is
    // already filled shows the row only after it is loaded again.
    static qint32 add(const char *table, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        Db::Values v;
        for (const auto &[field, value] : values)
            v.push_back({QLatin1String(field), value});
        return qint32(db().add(QLatin1String(table), v));
    }
    static int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }

    // Gives one column's texts from top to bottom, so a comparison checks the order as well.
    // Column 0 is the name, 1 the short date and 2 the date as yyyyMMdd.
    QStringList names(int column = 0) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    // Looks in the name column for the whole text. Gives nullptr when nothing matches and the
    // first match when several rows share the name.
    QTreeWidgetItem *item(const QString &name) const
    {
        const auto found = list->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Makes the row both current and selected, two states that the tests check apart. The name
    // must be in the list, as the item is used without a null check.
    void select(const QString &name)
    {
        list->setCurrentItem(item(name));
        item(name)->setSelected(true);
    }
    // The editor saves with this title and text.
    static std::function<void(frmNewContent &)> saveAs(const QString &title, const QString &text)
    {
        // Title and text are captured by value because the function runs later, when the editor
        // opens. The text is typed key by key into the control, while the title is set directly.
        return [title, text](frmNewContent &e) {
            e.txtTitle->setText(title);
            QTest::keyClicks(e.TXTextControl1->editor(), text);
            e.mnuSave_Click();
        };
    }
    bool buttonsEnabled() const
    {
        return child<QToolButton>(w, "cmdEditContent")->isEnabled() && child<QToolButton>(w, "cmdDeleteContent")->isEnabled();
    }

    // What the editor held on opening, copied out so that tests can compare it after the editor
    // has closed.
    struct Seen {
        QString caption;
        qint32 contentId;
        QString name;
        qint32 authorId;
        qint32 useWidths;
        qint32 preserveFont;
        bool contentBank;
        QString rtf;
    };
    frmBrevant *w = nullptr;
    QTreeWidget *list = nullptr;
    qint32 recipe = 0, unnamed = 0, almanac = 0;
    std::function<void(frmNewContent &)> edit;
    QList<Seen> editors;
    bool snapshotShownWhileOpen = false;
};

}

// The question counts placements and activities as "issues"; Yes removes the placements and
// the row in one change and points the activities at no content; No changes nothing.
TEST_F(ContentBank, DeleteAsksWithTheUseCountAndRemovesEveryTrace)
{
    const qint32 gazette = add("Publication", {{"PublicationName", QStringLiteral("Gazette")}, {"PublicationTypeID", 0}});
    const qint32 issue1 = add("Issue", {{"PublicationID", gazette}, {"IssueName", QStringLiteral("One")}});
    const qint32 issue2 = add("Issue", {{"PublicationID", gazette}, {"IssueName", QStringLiteral("Two")}});
    const struct {
        const char *why;
        int placements; // in issue1, then issue2, then issue1 again
        int activities;
        int answer;
        QString question;
    } cases[] = {
        {"unused", 0, 0, MessageBox::Yes, "Are you sure that you want to delete 'Item'?"},
        {"one issue", 1, 0, MessageBox::Yes,
         "The select content is currently attached to 1 issue. Are you sure that you want to delete 'Item'?"},
        {"two issues", 2, 0, MessageBox::Yes,
         "The select content is currently attached to 2 issues. Are you sure that you want to delete 'Item'?"},
        {"twice in one issue and once in another: rows are counted", 3, 0, MessageBox::Yes,
         "The select content is currently attached to 3 issues. Are you sure that you want to delete 'Item'?"},
        {"one calendar activity, under the word issue", 0, 1, MessageBox::Yes,
         "The select content is currently attached to 1 issue. Are you sure that you want to delete 'Item'?"},
        {"No deletes nothing", 1, 1, MessageBox::No,
         "The select content is currently attached to 2 issues. Are you sure that you want to delete 'Item'?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const qint32 id = add("Content", {{"ContentName", QStringLiteral("Item")}});
        // Placement i goes into issues[i], so a case can have three at most. Three placements
        // touch only two issues, and the expected question still says 3.
        const qint32 issues[] = {issue1, issue2, issue1};
        for (int i = 0; i < c.placements; ++i)
            add("IssueContent", {{"IssueID", issues[i]}, {"ContentID", id}});
        const qint32 activity = c.activities ? add("Activity", {{"ContentID", id}}) : 0;
        // The row was added behind the list's back, so the list must be filled again before
        // select() can find it.
        w->LoadContent();
        select(QStringLiteral("Item"));
        expect(QStringLiteral("Item"), c.answer);
        // Together with the ASSERT below this proves that the key raised exactly one box, so
        // seen.back() is this case's question and not an older one.
        const size_t before = seen.size();
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier); // the shift state is not looked at
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().text, c.question);
        EXPECT_EQ(seen.back().title, QStringLiteral("Delete Content?"));
        // DefaultButton2 makes No the default, so a stray Enter deletes nothing.
        EXPECT_EQ(seen.back().style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
        const bool yes = c.answer == MessageBox::Yes;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content WHERE ContentID = ?"), {id}), yes ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IssueContent WHERE ContentID = ?"), {id}), yes ? 0 : c.placements);
        EXPECT_EQ(item(QStringLiteral("Item")) == nullptr, yes);
        // The activity row itself outlives a Yes and only loses its content. toInt() gives 0 for a
        // stored 0 and for a Null alike, so either passes.
        if (activity) {
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT ContentID FROM Activity WHERE ActivityID = ?"), {activity}).toInt(),
                      yes ? 0 : id);
        }
        // After No the rows are still there. They are removed by hand so that "Item" stays a
        // unique name for another case and the final count comes to the three rows of SetUp.
        if (!yes) {
            db().exec(QStringLiteral("DELETE FROM IssueContent"));
            db().exec(QStringLiteral("DELETE FROM Activity"));
            db().exec(QStringLiteral("DELETE FROM Content WHERE ContentID = ?"), {id});
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 3) << "the other content stays";
}

TEST_F(ContentBank, DeletingTheLastItemDisablesEditAndDeleteAndAnEmptyListDoesNothing)
{
    // These are the names as listed, so the third one deletes the row whose stored name is Null.
    for (const char *name : {"Recipe", "Almanac", "New Content"}) {
        select(QString::fromUtf8(name));
        expect(QStringLiteral("delete"), int(MessageBox::Yes));
        child<QToolButton>(w, "cmdDeleteContent")->click();
    }
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(buttonsEnabled());
    // Run anyway from the keys: Edit opens nothing, Delete asks nothing.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(editors.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content")), 0);
}

TEST_F(ContentBank, AddListsTheSavedArticleSelectedWithTodaysDate)
{
    // Selects another row first, so that the checks below can see the selection move from it to
    // the new article.
    select(QStringLiteral("Recipe"));
    edit = saveAs(QStringLiteral("Fresh"), QStringLiteral("New text"));
    // Saving brings up the spell check box, and its answer has to be ready before the click.
    expect(QStringLiteral("Spell check"), int(MessageBox::OK));
    child<QToolButton>(w, "cmdAddContent")->click();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0].caption, QStringLiteral("New Content"));
    // 0 stands for an article that has no row yet; the entry was taken before the save.
    EXPECT_EQ(editors[0].contentId, 0);
    EXPECT_TRUE(editors[0].contentBank);
    // The picture is up only while the editor is open, so its state had to be noted inside the
    // handler.
    EXPECT_TRUE(snapshotShownWhileOpen);
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());
    QTreeWidgetItem *fresh = item(QStringLiteral("Fresh"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(list->currentItem(), fresh);
    EXPECT_TRUE(fresh->isSelected());
    EXPECT_FALSE(item(QStringLiteral("Recipe"))->isSelected());
    // Column 2 holds the sortable form of the date that column 1 shows in the user's short format.
    EXPECT_EQ(fresh->text(2), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(fresh->text(1), VB::FormatDate(QDate::currentDate(), QStringLiteral("Short Date")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Content WHERE ContentName = 'Fresh'")), 1);

    // Closed without saving: the list and its current item stay, the picture goes.
    edit = {};
    child<QToolButton>(w, "cmdAddContent")->click();
    // Three rows from SetUp and "Fresh"; the cancelled article adds none.
    EXPECT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->currentItem(), fresh);
    EXPECT_FALSE(child<QWidget>(w, "picSnapshot")->isVisible());
}

TEST_F(ContentBank, EditOpensTheRowAndRenamesTheItemKeepingItsDates)
{
    select(QStringLiteral("Recipe"));
    edit = [](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Pancakes"));
        e.mnuSave_Click();
    };
    expect(QStringLiteral("Spell check"), int(MessageBox::OK));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(editors.size(), 1);
    const Seen &s = editors[0];
    EXPECT_EQ(s.caption, QStringLiteral("Edit Content"));
    EXPECT_EQ(s.contentId, recipe);
    EXPECT_EQ(s.name, QStringLiteral("Recipe"));
    EXPECT_EQ(s.authorId, 7);
    // The row stores -1, and the editor gets it as 1.
    EXPECT_EQ(s.useWidths, 1);
    EXPECT_EQ(s.preserveFont, 0);
    EXPECT_EQ(s.rtf, QStringLiteral("{\\rtf1 Two eggs\\par}"));
    QTreeWidgetItem *renamed = item(QStringLiteral("Pancakes"));
    ASSERT_NE(renamed, nullptr);
    // Still the creation date of 10 December 2003, not the day of the edit.
    EXPECT_EQ(renamed->text(2), QStringLiteral("20031210"));
    EXPECT_FALSE(renamed->isSelected());
    EXPECT_EQ(list->currentItem(), renamed) << "still the item the commands act on";

    // An item listed as "New Content" opens with an empty title.
    select(QStringLiteral("New Content"));
    edit = {};
    child<QToolButton>(w, "cmdEditContent")->click();
    ASSERT_EQ(editors.size(), 2);
    // A null and an empty QString compare equal, so this checks only that the title is blank and
    // not the listed "New Content".
    EXPECT_EQ(editors[1].name, QString());
    EXPECT_EQ(editors[1].contentId, unnamed);
}

// Header clicks: the name, or the hidden "yyyymmdd" column for any other header; a second
// click gives the same order.
TEST_F(ContentBank, HeaderClicksSortByNameOrByTheCalendarOrderOfTheDates)
{
    QHeaderView *header = list->header();
    // Emits the header's signal directly, so no pixel position of a section is needed.
    const auto clickHeader = [&](int section) { Q_EMIT header->sectionClicked(section); };
    clickHeader(1);
    // Digits in year, month, day order sort as text just as the dates do, which the short date
    // text need not.
    EXPECT_EQ(names(2), (QStringList{"20031210", "20040102", "20251102"}));
    clickHeader(1);
    EXPECT_EQ(names(2), (QStringList{"20031210", "20040102", "20251102"}));
    clickHeader(0);
    EXPECT_EQ(names(), (QStringList{"Almanac", "New Content", "Recipe"}));
    // The name order just checked is the exact reverse of the date order: Almanac 2025, New
    // Content 2004, Recipe 2003. A refill that fell back to sorting by name would therefore fail
    // here.
    w->lvwContent_ColumnClick(2);
    w->LoadContent();
    EXPECT_EQ(names(2), (QStringList{"20031210", "20040102", "20251102"})) << "the sort holds for the next filling";
}

TEST_F(ContentBank, DoubleClickOpensTheRowOrAddsInEmptySpace)
{
    // The rectangle is in viewport coordinates, the same ones the mouse events below use.
    const QRect row = list->visualItemRect(item(QStringLiteral("Almanac")));
    ASSERT_TRUE(row.isValid());
    // A double-click is a press and a release, then the second press: the list's position is
    // the first press's.
    const auto doubleClick = [&](const QPoint &at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };    doubleClick(row.center());
    // Five pixels above the bottom edge lies below the three rows, so no item is hit and a new
    // article is opened.
    doubleClick(QPoint(5, list->viewport()->height() - 5));
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors[0].caption, QStringLiteral("Edit Content"));
    EXPECT_EQ(editors[0].contentId, almanac);
    EXPECT_EQ(editors[1].caption, QStringLiteral("New Content"));
}

// The tooltip belongs to the row under the mouse: the start of its text on one line.
TEST_F(ContentBank, TheTooltipPreviewsTheArticleUnderTheMouse)
{
    const auto hover = [&](const QPoint &at) {
        // A move with no button held. sendEvent() delivers it before returning, so the tooltip
        // read next already belongs to this position.
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        return list->toolTip();
    };
    // The CR LF pair becomes one space, while the lone CR stays in the text.
    EXPECT_EQ(hover(list->visualItemRect(item(QStringLiteral("Recipe"))).center()),
              QStringLiteral("Two eggs One cup of flour\rstir"));
    EXPECT_EQ(hover(list->visualItemRect(item(QStringLiteral("Almanac"))).center()), QString(150, QLatin1Char('a')));
    // A row without text clears the tooltip left by the row before; the general hint appears only
    // off the rows.
    EXPECT_EQ(hover(list->visualItemRect(item(QStringLiteral("New Content"))).center()), QString());
    EXPECT_EQ(hover(QPoint(5, list->viewport()->height() - 5)), QStringLiteral("Hover over an article to see a preview."));
}
