#include "main/calendar/ctlActivities.h"
#include "main/shell/BrevantFixture.h"

#include "main/shell/NavigationTree.h"
#include "shared/settings/clsSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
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
            dialog->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(name);
            auto *range = dialog->findChild<QComboBox *>(QStringLiteral("cboCalendarMonths"));
            range->setCurrentIndex(range->findData(-6));
            ok ? dialog->accept() : dialog->reject();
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

}
