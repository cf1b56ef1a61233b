// The New Template buttons of the main window, the issue content pane, the new-issue wizard
// and the settings dialogs, each on a main window started on a data folder made by the set-up
// step, the wizard answered through its public fields: the tree, the template list, the issue
// content pane's choice, and each caller's own list.

#include "main/shell/BrevantFixture.h"

#include "main/calendar/frmCalendarSettings.h"
#include "main/issues/frmCardSettings.h"
#include "main/issues/frmArchiveSettings.h"
#include "main/issues/ctlIssueContent.h"
#include "main/issues/frmNewIssue.h"
#include "main/issues/frmPublicationSettings.h"
#include "main/templates/frmNewTemplate.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Each test arms an answer first and then presses a button, because the press returns only once
// the wizard it opened has closed; everything after the click can therefore read the finished
// result.
class NewTemplateCallers : public BrevantTest
{
protected:
    void SetUp() override
    {
        // The base set-up and the data folder come before start(), since the window is started on
        // that folder.
        BrevantTest::SetUp();
        prepareData();
        w = start();
    }
    // The next wizard is finished with a look named `name`, or cancelled for an empty one.
    void answerWizard(const QString &name)
    {
        // The name is captured by value because the lambda runs later, when the wizard opens and
        // answerWizard has long returned.
        OnNextModal([name](QDialog *d) {
            auto *wizard = qobject_cast<frmNewTemplate *>(d);
            // ASSERT_NE leaves just this lambda on failure, so a dialog of another type is
            // reported but gets neither accept nor reject here.
            ASSERT_NE(wizard, nullptr);
            if (name.isEmpty()) {
                wizard->reject();
                return;
            }
            wizard->TemplateName = name;
            wizard->TemplateInfo = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
            wizard->MyFontName = QStringLiteral("Arial");
            wizard->MyFontSize = 10;
            wizard->BVNSelection = 4;
            wizard->accept();
        });
    }
    // The highest id stands for the newest template, so read it right after the click. An empty
    // table gives NULL, which reads as 0.
    qint32 lastTemplateId() const
    {
        return modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT MAX(TemplateID) FROM Template")).toInt();
    }

    // EXPECT is used because ASSERT cannot return from a function with a result. A wrong name is
    // reported and null goes back to the caller.
    template <typename T>
    T *child(const char *name) const
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    frmBrevant *w = nullptr;
};

TEST_F(NewTemplateCallers, MainWindowShowsTheNewTemplateInItsPane)
{
    answerWizard(QStringLiteral("Autumn"));
    child<QToolButton>("cmdAddTemplate")->click();
    const qint32 id = lastTemplateId();
    // Tree nodes of templates are keyed by id and not by name: id 12 gives "!template12".
    const QString key = QStringLiteral("!template") + QString::number(id);
    QTreeWidgetItem *node = w->node(key);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Autumn"));
    EXPECT_EQ(w->TreeView1()->currentItem(), node) << "the new node is selected";
    bool listed = false;
    for (int i = 0; i < child<QTreeWidget>("lvwTemplates")->topLevelItemCount(); ++i)
        listed = listed || child<QTreeWidget>("lvwTemplates")->topLevelItem(i)->text(0) == QStringLiteral("Autumn");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(child<QWidget>("cmdEditTemplate")->isEnabled());
    EXPECT_TRUE(child<QWidget>("cmdDeleteTemplate")->isEnabled());
    // findData returns -1 when no entry carries the id, so 0 or more means that the pane's list
    // has it too.
    EXPECT_GE(child<QWidget>("ctlIssueContent1")->findChild<QComboBox *>(QStringLiteral("cboTemplate"))->findData(id), 0);
    EXPECT_FALSE(child<QWidget>("picSnapshot")->isVisible()) << "the tree is uncovered";
}

TEST_F(NewTemplateCallers, MainWindowCancelChangesNothing)
{
    // Both values are taken before the click, so that the cancelled run is compared with this data
    // folder's own state and not with fixed numbers.
    const qint32 before = lastTemplateId();
    const int items = child<QTreeWidget>("lvwTemplates")->topLevelItemCount();
    answerWizard(QString());
    child<QToolButton>("cmdAddTemplate")->click();
    EXPECT_EQ(lastTemplateId(), before);
    EXPECT_EQ(child<QTreeWidget>("lvwTemplates")->topLevelItemCount(), items);
    EXPECT_FALSE(child<QWidget>("picSnapshot")->isVisible());
}

TEST_F(NewTemplateCallers, IssueContentPaneListsItOnceAndChoosesIt)
{
    auto *list = child<QWidget>("ctlIssueContent1")->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    auto *button = child<QWidget>("ctlIssueContent1")->findChild<QToolButton *>(QStringLiteral("cmdHTMLNewTemplate"));
    ASSERT_NE(button, nullptr);
    answerWizard(QStringLiteral("Pane Made"));
    button->click();
    const qint32 id = lastTemplateId();
    int entries = 0;
    // The comparison adds 1 for each entry with the new id, so a template listed twice would give
    // 2.
    for (int i = 0; i < list->count(); ++i)
        entries += list->itemData(i).toInt() == id;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(list->currentData().toInt(), id);
}

TEST_F(NewTemplateCallers, SettingsDialogsPlaceItInNameOrderAndChooseIt)
{
    // The four dialogs are never shown; their buttons are clicked directly, and each needs its
    // working folder set before that.
    frmPublicationSettings publication;
    publication.setWorkingFolder(w->m_sWorkingFolder);
    frmCalendarSettings calendar;
    calendar.setWorkingFolder(w->m_sWorkingFolder);
    frmCardSettings card;
    card.setWorkingFolder(w->m_sWorkingFolder);
    frmArchiveSettings archive;
    archive.setWorkingFolder(w->m_sWorkingFolder);
    for (QDialog *dialog : std::initializer_list<QDialog *>{&publication, &calendar, &card, &archive}) {
        auto *list = dialog->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("cmdNewTemplate"));
        ASSERT_NE(button, nullptr) << dialog->objectName().toStdString();
        EXPECT_EQ(button->toolTip(), QStringLiteral("Create a New Template"));
        // The list is replaced by two known entries, so the place of "Middle" is certain: it goes
        // in at index 1 and moves "Zulu" from 1 to 2.
        list->clear();
        list->addItem(QStringLiteral("Alpha"), 9001);
        list->addItem(QStringLiteral("Zulu"), 9002);
        list->setCurrentIndex(0);
        // One answer serves one wizard, so the cancelled click and the accepted click each arm
        // their own.
        answerWizard(QString());
        button->click();
        EXPECT_EQ(list->count(), 2) << "cancel adds nothing";
        EXPECT_EQ(list->currentIndex(), 0) << "and keeps the choice";
        answerWizard(QStringLiteral("Middle"));
        button->click();
        // Each round makes another template called "Middle", so from here the id tells the rounds
        // apart, not the name.
        const qint32 id = lastTemplateId();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(1), QStringLiteral("Middle"));
        EXPECT_EQ(list->itemData(1).toInt(), id);
        EXPECT_EQ(list->currentIndex(), 1);
        // Guards against an insertion that moves the texts but leaves the ids behind.
        EXPECT_EQ(list->itemData(2).toInt(), 9002) << "the last entry keeps its own id";
        EXPECT_NE(w->node(QStringLiteral("!template") + QString::number(id)), nullptr) << "the main window lists it too";
    }
}

TEST_F(NewTemplateCallers, NewIssueWizardAppendsAndChoosesIt)
{
    frmNewIssue wizard;
    wizard.PublicationName = QStringLiteral("Sample Newsletter");
    auto *list = wizard.findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    list->clear();
    // With "Zulu" as the one entry, name order would put "Appended" at index 0; finding it at
    // index 1 shows that this list appends.
    list->addItem(QStringLiteral("Zulu"), 9002);
    answerWizard(QStringLiteral("Appended"));
    // The handler is called directly, so the wizard page with its button need not be on screen.
    wizard.cmdHTMLNewTemplate_Click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("Appended"));
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(list->currentData().toInt(), lastTemplateId());
    // The add-issue command uncovers the tree when its own wizard closes.
    w->HideSnapshotAfterDialog();
}

}
