#pragma once

#include <QString>
#include <QtGlobal>

class BvnError;
class NavigationTree;
class QTreeWidgetItem;

// What the navigation tree and its popup menu ask of the main window: the panes it shows,
// their state, and the add, remove and settings commands of each pane. The main window
// derives from this class and overrides what its panes provide; until a pane exists its
// command is an entry point that does nothing, and its state reads as the pane's start state.
//
// The tree is reached through tree(), which the tree sets when it is given the commands.
class NavigationCommands
{
public:
    virtual ~NavigationCommands();

    NavigationTree *tree() const { return m_tree; }

    // ---- Showing and loading panes ----------------------------------------------------------

    // Shows the pane of a clicked node and loads it. The loaders mark in bold what belongs with
    // the item on view. By default: the issue list of a publication and the bold marks of
    // publications, issues, greeting cards and templates.
    virtual void ShowNodePane(QTreeWidgetItem *node);
    // Loads the mailing list selected in lvwMailingLists into its pane; by default only the
    // bold marks of the publications that use it.
    virtual void LoadMailingList();

    // The default mailing list and template of a publication (its settings file), 0 for none.
    virtual qint32 PublicationDefaultMailingList(qint32 publicationId);
    virtual qint32 PublicationDefaultTemplate(qint32 publicationId);

    // ctlActivities.TemplateID: the template of the calendar the calendar pane shows.
    virtual qint32 CalendarTemplateID();
    // tabMailingList.NumberOfTabs: 4 while the list's replies are handled, else 2.
    virtual int MailingListTabCount();
    // Whether one of the main window's frames ("fraMailingLists", "fraMembers", ...) shows.
    virtual bool IsPaneVisible(const QString &frameName);
    // tabIssue.ActiveTab of the issue pane (tab 1 is "Content").
    virtual int IssueTab();
    virtual void SetIssueTab(int tab);

    // A failure of a tree or menu procedure, with the procedure's name as its source.
    virtual void ReportError(const BvnError &error);

    // ---- The panes' commands ----------------------------------------------------------------
    // Publications and issues
    virtual void cmdAddPublication_Click() {}
    virtual void cmdAddIssue_Click() {}
    virtual void cmdRemovePublication_Click() {}
    virtual void cmdRemoveIssue_Click() {}
    virtual void cmdPublicationSettings_Click() {}
    // Issue content panel ctlIssueContent1
    virtual void ctlIssueContent_cmdAddArticle_Click() {}
    // Templates
    virtual void cmdAddTemplate_Click() {}
    virtual void cmdDeleteTemplate_Click() {}
    // Calendars and the activity control ctlActivities1
    virtual void cmdAddCalendar_Click() {}
    virtual void cmdRemoveCalendar_Click() {}
    virtual void lvwCalendars_ItemClick(QTreeWidgetItem *item) { Q_UNUSED(item) }
    virtual void ctlActivities_cmdAddActivity_Click() {}
    virtual void ctlActivities_cmdCalendarSettings_Click() {}
    // Greeting cards
    virtual void cmdAddGreetingCard_Click() {}
    virtual void cmdDeleteGreetingCard_Click() {}
    virtual void cmdCardSettings_Click() {}
    virtual void cmdContent_Click() {}
    // Content bank
    virtual void cmdAddContent_Click() {}
    virtual void cmdDeleteContent_Click() {}
    // Mailing lists, members and excluded addresses
    virtual void cmdAddMailingList_Click() {}
    virtual void cmdRemoveMailingList_Click() {}
    virtual void cmdMailingListSettings_Click() {}
    virtual void cmdAddMember_Click() {}
    virtual void cmdDeleteMember_Click() {}
    virtual void lvwMembers_DblClick() {}
    virtual void cmdAddNever_Click() {}
    virtual void cmdRemoveNever_Click() {}
    // Replies
    virtual void cmdGetNewMail_Click() {}
    // Home page
    virtual void cmdEmailSetup_Click() {}
    virtual void cmdFTP_Click() {}

private:
    friend class NavigationTree;
    NavigationTree *m_tree = nullptr;
};
