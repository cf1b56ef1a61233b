#include "main/calendar/ctlActivities.h"
#include "main/shell/BrevantFixture.h"

#include "main/editor/frmNewContent.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationMenu.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "shared/settings/clsSettings.h"
#include "support/TryCheck.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CalendarList : public BrevantTest
{
protected:
    void SetUp() override
    {
        BrevantTest::SetUp();
        prepareData();
        w = start();
    }

    // Answers the New Calendar dialog when it comes up: with the name, or cancelled.
    static void answerDialog(const QString &name, bool ok)
    {
        QTimer::singleShot(0, [name, ok] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("frmCalendarSettings"));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPublicationName"))->setText(name);
            auto *range = dialog->findChild<QComboBox *>(QStringLiteral("cboCalendarMonths"));
            range->setCurrentIndex(range->findData(-6));
            dialog->findChild<QPushButton *>(QLatin1String(ok ? "cmdOK" : "cmdCancel"))->click();
        });
    }

    qint32 calendars() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Publication WHERE PublicationTypeID = 1")).toInt(); }

    frmBrevant *w = nullptr;
};

TEST_F(CalendarList, AddRenameAndDelete)
{
    const int before = calendars();
    answerDialog(QStringLiteral("Cancelled"), false);
    w->cmdAddCalendar_Click();
    EXPECT_EQ(calendars(), before);

    answerDialog(QStringLiteral("Club <events>"), true);
    w->cmdAddCalendar_Click();
    ASSERT_EQ(calendars(), before + 1);
    const qint32 id = db().scalar(QStringLiteral("SELECT MAX(PublicationID) FROM Publication")).toInt();
    const QString key = QStringLiteral("!calendar") + QString::number(id);
    ASSERT_NE(w->node(key), nullptr);
    EXPECT_EQ(w->node(key)->text(0), QStringLiteral("Club <events>"));
    auto *pane = child<ctlActivities>(w, "ctlActivities1");
    EXPECT_EQ(pane->CalendarID(), id);
    clsSettings stored;
    stored.setWorkingFolder(w->m_sWorkingFolder);
    stored.setPublicationID(id);
    EXPECT_EQ(stored.m_lCalendarMonths, -6);
    EXPECT_EQ(stored.m_sWebFileName, QStringLiteral("calendar.htm"));

    // The pane's rename reaches the row, the list, the tree and the header.
    Q_EMIT pane->ChangeName(QStringLiteral("Club"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PublicationName FROM Publication WHERE PublicationID = ?"), {id}).toString(),
              QStringLiteral("Club"));
    EXPECT_EQ(w->node(key)->text(0), QStringLiteral("Club"));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Club"));

    auto *list = child<QTreeWidget>(w, "lvwCalendars");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (NavigationTree::key(list->topLevelItem(i)) == key) {
            list->setCurrentItem(list->topLevelItem(i));
            list->topLevelItem(i)->setSelected(true);
        }
    expect(QStringLiteral("Are you sure that you want to delete Club?"), int(MessageBox::No));
    w->cmdRemoveCalendar_Click();
    EXPECT_EQ(calendars(), before + 1);
    expect(QStringLiteral("Are you sure that you want to delete Club?"), int(MessageBox::Yes));
    w->cmdRemoveCalendar_Click();
    EXPECT_EQ(calendars(), before);
    EXPECT_EQ(w->node(key), nullptr);
}


// A started window showing the calendar list with two calendars of the test's own, "Choir" and
// "Club", and none other.
class CalendarPane : public CalendarList
{
protected:
    void SetUp() override
    {
        CalendarList::SetUp();
        db().exec(QStringLiteral("DELETE FROM Publication WHERE PublicationTypeID = 1"));
        choir = addCalendar(QStringLiteral("Choir"));
        club = addCalendar(QStringLiteral("Club"));
        w->LoadCalendars();
        click(w, QStringLiteral("_calendars"));
    }

    static qint32 addCalendar(const QString &name)
    {
        return qint32(db().add(QStringLiteral("Publication"),
                               {{QStringLiteral("PublicationName"), name}, {QStringLiteral("PublicationTypeID"), 1}}));
    }
    static QString key(qint32 id) { return QStringLiteral("!calendar") + QString::number(id); }

    QTreeWidget *list() const { return child<QTreeWidget>(w, "lvwCalendars"); }
    QTreeWidgetItem *entry(qint32 id) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            if (NavigationTree::key(list()->topLevelItem(i)) == key(id))
                return list()->topLevelItem(i);
        return nullptr;
    }
    void select(qint32 id) const
    {
        list()->setCurrentItem(entry(id));
        entry(id)->setSelected(true);
    }
    // The middle of a column of a calendar's row, or of the empty space below the rows.
    QPoint at(qint32 id, int column) const
    {
        const int x = list()->header()->sectionViewportPosition(column) + list()->header()->sectionSize(column) / 2;
        if (id == 0) {
            const QTreeWidgetItem *last = list()->topLevelItem(list()->topLevelItemCount() - 1);
            return QPoint(x, list()->visualItemRect(last).bottom() + 5);
        }
        return QPoint(x, list()->visualItemRect(entry(id)).center().y());
    }
    // A double-click as the platform delivers it: press, release, a second press with the
    // double-click, release.
    void doubleClick(const QPoint &point) const
    {
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, list()->viewport()->mapTo(w, point));
        QCoreApplication::processEvents();
    }
    // Whether the calendar is listed as hidden, with no node in the tree.
    bool hidden(qint32 id) const
    {
        const bool flagged = entry(id)->text(1) == QLatin1String("1");
        EXPECT_EQ(NavigationTree::image(entry(id)), flagged ? ImageList1::CalendarHidden : ImageList1::Calendar);
        EXPECT_EQ(w->node(key(id)) == nullptr, flagged);
        return flagged;
    }
    QString currentNode() const { return NavigationTree::key(w->TreeView1()->currentItem()); }

    qint32 choir = 0;
    qint32 club = 0;
};

TEST_F(CalendarPane, APressInTheVisibleColumnHidesAndShowsACalendarAndHidingLastsPastARestart)
{
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at(club, 1));
    EXPECT_TRUE(hidden(club));
    EXPECT_FALSE(hidden(choir));
    EXPECT_TRUE(w->Views()->Archived(key(club)));
    // A press on the name leaves it as it is.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at(club, 0));
    EXPECT_TRUE(hidden(club));

    close(w);
    w = start();
    click(w, QStringLiteral("_calendars"));
    ASSERT_NE(entry(club), nullptr);
    EXPECT_TRUE(hidden(club));
    EXPECT_FALSE(hidden(choir));

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at(club, 1));
    EXPECT_FALSE(hidden(club));
    EXPECT_FALSE(w->Views()->Archived(key(club)));
    EXPECT_EQ(w->node(key(club))->text(0), QStringLiteral("Club"));
}

TEST_F(CalendarPane, DoubleClicksAndKeysOpenAddOrDeleteByWhereAndWhatTheyHit)
{
    auto *pane = child<ctlActivities>(w, "ctlActivities1");

    // On the name: the calendar opens in the calendar pane.
    select(club);
    doubleClick(at(club, 0));
    EXPECT_EQ(currentNode(), key(club));
    EXPECT_EQ(pane->CalendarID(), club);

    // In the Visible column: toggled once by its first press, nothing opened.
    click(w, QStringLiteral("_calendars"));
    select(choir);
    doubleClick(at(choir, 1));
    EXPECT_TRUE(hidden(choir));
    EXPECT_EQ(currentNode(), QStringLiteral("_calendars"));

    // Enter on a hidden calendar shows it again and opens it.
    select(choir);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_FALSE(hidden(choir));
    EXPECT_FALSE(w->Views()->Archived(key(choir)));
    EXPECT_EQ(currentNode(), key(choir));
    EXPECT_EQ(pane->CalendarID(), choir);

    // Below the rows: a new calendar is offered.
    click(w, QStringLiteral("_calendars"));
    answerDialog(QStringLiteral("Never"), false);
    doubleClick(at(0, 0));
    EXPECT_EQ(calendars(), 2);

    // Delete asks, then the calendar goes from the list, the tree and the database.
    select(club);
    expect(QStringLiteral("Are you sure that you want to delete Club?"), int(MessageBox::Yes));
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(calendars(), 1);
    EXPECT_EQ(entry(club), nullptr);
    EXPECT_EQ(w->node(key(club)), nullptr);
}

TEST_F(CalendarPane, ThePopupMenuOpensBesideTheRowAndItsCommandsActOnTheSelectedCalendar)
{
    NavigationMenu *menu = w->PopupMenu();
    QStringList shown;
    // Opens the menu with the right button on the calendar's name and runs one of its entries.
    auto choose = [&](qint32 id, const char *entryName) {
        select(id);
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at(id, 0));
        ASSERT_TRUE(menu->menu()->isVisible());
        shown.clear();
        for (QAction *a : menu->menu()->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
        // Beside the row: level with its top, right of the name column.
        const QRect row = list()->visualItemRect(entry(id));
        EXPECT_EQ(menu->lastPopupPoint().y(), list()->viewport()->mapToGlobal(row.topLeft()).y());
        EXPECT_GT(menu->lastPopupPoint().x(), list()->viewport()->mapToGlobal(QPoint(list()->columnWidth(0), 0)).x());
        menu->menu()->hide();
        menu->entry(QLatin1String(entryName))->trigger();
        // The command runs from the menu's timer, after the menu has closed.
        TRY_ASSERT(!menu->timer()->isActive());
    };

    choose(club, "mnuPopupHide");
    for (const char *offered : {"&New Activity...", "&Hide", "&Delete", "&Settings..."})
        EXPECT_TRUE(shown.contains(QLatin1String(offered))) << offered;
    EXPECT_FALSE(shown.contains(QStringLiteral("S&how")));
    EXPECT_TRUE(hidden(club));
    EXPECT_TRUE(child(w, "fraCalendars")->isVisible());

    choose(club, "mnuPopupShow");
    EXPECT_TRUE(shown.contains(QStringLiteral("S&how")));
    EXPECT_FALSE(shown.contains(QStringLiteral("&Hide")));
    EXPECT_FALSE(hidden(club));

    // New Activity and Settings reach the calendar pane loaded with the selected calendar.
    click(w, QStringLiteral("_calendars"));
    QString editor;
    MessageBox::setAnswerer([&](const MessageBox::Request &r) {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")) {
            editor = r.title;
            return QVariant();
        }
        return answer(r);
    });
    choose(choir, "mnuPopupNew");
    EXPECT_EQ(editor, QStringLiteral("New Activity"));
    EXPECT_EQ(child<ctlActivities>(w, "ctlActivities1")->CalendarID(), choir);

    onNextModal();
    choose(club, "mnuPopupSettings");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front(), QStringLiteral("frmCalendarSettings"));
    EXPECT_EQ(child<ctlActivities>(w, "ctlActivities1")->CalendarID(), club);

    expect(QStringLiteral("Are you sure that you want to delete Choir?"), int(MessageBox::Yes));
    choose(choir, "mnuPopupDelete");
    EXPECT_EQ(calendars(), 1);
    EXPECT_EQ(entry(choir), nullptr);
}

}
