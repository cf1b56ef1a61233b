// The main window's ways into one list's settings: the home page's Mailing List Settings, the
// pane's Settings button (also the Tools menu and the tree's popup), and the publishing checks.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/members/frmMLList.h"
#include "main/members/frmMailingListSettings.h"
#include "main/members/modMailingLists.h"
#include "main/ground/MyTab.h"
#include "main/ground/NavigationTree.h"
#include "main/templates/clsPreview.h"
#include "shared/settings/ErrorTrap.h"

#include <QTreeWidget>

void frmBrevant::cmdEmailSetup_Click()
{
    ErrorTrap trap(QStringLiteral("frmBrevant_cmdEmailSetup_Click"));
    const auto step = [&](const std::function<void()> &body) { return snapshotStep(trap, body); };
    const bool anyList =
        modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM MailingList")).toInt() > 0;
    step([&] { TakeSnapshot(); });
    if (trap.hasLeft())
        return;
    step([&] {
        if (anyList) {
            frmMLList lists(this);
            lists.setWorkingFolder(m_sWorkingFolder);
            lists.exec();
            return;
        }
        QTreeWidget *lists = m_ui->lvwMailingLists;
        if (lists->topLevelItemCount() == 0) {
            clsPreview preview;
            preview.WorkingFolder = m_sWorkingFolder;
            preview.CreateFirstMailingList();
            LoadMailingLists();
            if (lists->topLevelItemCount() > 0) {
                lists->setCurrentItem(lists->topLevelItem(0));
                lists->topLevelItem(0)->setSelected(true);
            }
        }
        QTreeWidgetItem *entry = selectedMailingListItem();
        if (!entry)
            return;
        const qint32 id = NavigationTree::tag(entry).toInt();
        frmMailingListSettings settings(this);
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.MailingListID = id;
        settings.MailingListName = entry->text(0);
        settings.fields() = modMailingLists::LoadSettings(m_sWorkingFolder, id);
        settings.exec();
        // A list is worth its settings file only with a sending server and a name.
        if (!settings.OK || settings.SendingSMTPServer.isEmpty() || settings.MailingListName.isEmpty())
            return;
        if (settings.MailingListName != entry->text(0))
            modMailingLists::RenameList(id, settings.MailingListName);
        MyTab *tabs = m_ui->tabMailingList;
        if (settings.SubscriptionUseBVN == 1 && tabs->NumberOfTabs() == 2)
            tabs->setNumberOfTabs(4);
        else if (settings.SubscriptionUseBVN != 1 && tabs->NumberOfTabs() == 4)
            tabs->setNumberOfTabs(2);
        modMailingLists::SaveSettings(m_sWorkingFolder, id, settings.fields());
    });
    if (trap.hasLeft())
        return;
    step([&] { HideSnapshotAfterDialog(); });
    if (!trap.hasLeft())
        LoadMailingLists();
}

void frmBrevant::cmdMailingListSettings_Click()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_cmdMailingListSettings_Click"), [&] {
        if (QTreeWidgetItem *entry = selectedMailingListItem())
            ShowMailingListSettings(NavigationTree::tag(entry).toInt(), 1);
    });
}

bool frmBrevant::ShowMailingListSettings(qint32 mailingListId, qint32 updatePane)
{
    bool result = false;
    ErrorTrap trap(QStringLiteral("frmBrevant_ShowMailingListSettings"));
    const auto step = [&](const std::function<void()> &body) { return snapshotStep(trap, body); };
    step([&] {
        TakeSnapshot();
        // Tab belongs to the dialog's fields while it is up.
        m_bNoTab = true;
    });
    if (!trap.hasLeft()) {
        step([&] {
            frmMailingListSettings settings(this);
            settings.MailingListID = mailingListId;
            settings.setWorkingFolder(m_sWorkingFolder);
            settings.MailingListName = modMailingLists::ListName(mailingListId);
            settings.fields() = modMailingLists::LoadSettings(m_sWorkingFolder, mailingListId);
            MailingListFields saved = settings.fields();
            settings.exec();
            // Only OK keeps anything: the dialog itself has already undone its sub-dialogs'
            // changes on any other close, and the file is not rewritten for nothing.
            if (settings.OK) {
                if (modMailingLists::ListName(mailingListId) != settings.MailingListName) {
                    modMailingLists::RenameList(mailingListId, settings.MailingListName);
                    // The pane reads a list's name from the set when it loads the list.
                    if (m_oMailingLists.isOpen())
                        m_oMailingLists.requery();
                    if (updatePane == 1)
                        showMailingListName(mailingListId, settings.MailingListName);
                }
                saved = settings.fields();
                if (updatePane == 1) {
                    MyTab *tabs = m_ui->tabMailingList;
                    if (saved.SubscriptionUseBVN == 1 && tabs->NumberOfTabs() == 2) {
                        tabs->setNumberOfTabs(4);
                    } else if (saved.SubscriptionUseBVN != 1 && tabs->NumberOfTabs() == 4) {
                        if (tabs->ActiveTab() == 2 || tabs->ActiveTab() == 3)
                            tabs->setActiveTab(0);
                        tabs->setNumberOfTabs(2);
                    }
                }
                modMailingLists::SaveSettings(m_sWorkingFolder, mailingListId, saved);
            }
            result = !saved.SendingLoginName.isEmpty() && !saved.SendingSMTPServer.isEmpty();
        });
    }
    m_bNoTab = false;
    if (!trap.hasLeft())
        step([&] { HideSnapshotAfterDialog(); });
    m_ui->picSnapshot->setVisible(false);
    return result;
}
