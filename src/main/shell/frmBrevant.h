#pragma once

#include "main/ground/Dynaset.h"
#include "main/ground/MainWindowHost.h"
#include "main/ground/WebDomain.h"
#include "main/ground/NavigationCommands.h"
#include "main/ground/TableRecordset.h"

#include <QMainWindow>
#include <QPointer>
#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QPainter;
class WholeFile;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class NavigationMenu;
class NavigationTree;
class clsMembers;
class clsSettings;
class clsMemberListModel;
class clsVelm;
class clsViews;
class DataControl;
class ErrorTrap;

namespace Ipc {
class Endpoint;
}
namespace modMemberImport {
class LeftOut;
}
namespace PaneListLoader {
struct Kind;
}
namespace Ui {
class frmBrevant;
}


// The main window of Brevant. Its load (Form_Load) is the program's start-up, its unload
// (Form_Unload) the one orderly way the program ends. On the left the navigation tree, on the
// right one pane at a time: the tree's selection decides which. Between them a splitter bar;
// across the top a header bar naming the view with the clock or a quotation at its right end;
// across the bottom the status bar.
//
// The window's code is spread by subject: start-up and shut-down in frmBrevant.cpp; layout,
// splitter, bars and home page in frmBrevant_Layout.cpp; the header clock in
// frmBrevant_Header.cpp; list drawing in frmBrevant_Lists.cpp; the tree's panes, renaming and
// input in frmBrevant_Tree.cpp; menus, keys and the tree snapshot in frmBrevant_Menu.cpp; the
// panes' loaders and commands in one file per pane beside it (frmBrevant_Publications.cpp,
// frmBrevant_Members.cpp, ...). The window sits above every area: the areas reach it only
// through MainWindowHost and NavigationCommands, which it implements.
//
// The navigation tree (NavigationTree) asks the window, as its NavigationCommands, to show and
// load the pane of a clicked node and to run the panes' commands; the areas' panes and dialogs
// ask it, as their MainWindowHost, for the tree snapshot and to show what they added.
class frmBrevant : public QMainWindow, public NavigationCommands, public MainWindowHost
{
    Q_OBJECT

public:
    explicit frmBrevant(QWidget *parent = nullptr);
    ~frmBrevant() override;

    Ui::frmBrevant *ui() const { return m_ui.get(); }

    // ---- Start-up and shut-down ---------------------------------------------------------------
    enum class StartResult {
        Running,       // the window is up (also when a failed step stopped the start-up early)
        OtherInstance, // another main window runs; it was brought forward and this one ends
        NoDatabase,    // a database file is missing or cannot be read; the user was told and the program ends
    };
    // The start-up: single instance, data folder and databases, folders, connections and schema,
    // the fixed content of the window, the lists, the window's place, the tree's state, the
    // window shown, the proof-address question, the header timer.
    StartResult Form_Load();
    // The File menu's Exit: closes the window, which runs the shut-down.
    void mnuExit_Click();
    // True once the shut-down has run (the program has ended).
    bool hasEnded() const { return m_bEnded; }

    // How the program ends once the shut-down has stored everything: by default the event loop
    // quits. Tests record the end instead. An empty function restores the default.
    using EndHook = std::function<void(int exitCode)>;
    static void setEndHook(EndHook hook);

    // ---- State other parts of the window read --------------------------------------------------
    QString m_sWorkingFolder;  // the data folder, ending in '/'
    QString m_sDatabaseName;   // "bvn.mdb"
    qint32 m_lHeaderHeight = 0; // twips
    qint32 m_lSplitterPos = 0;  // twips: left edge of the splitter bar
    qint32 m_lGroupViewWidth = 0; // twips: room the member view combo needs; 0 until groups load
    bool m_bSplitterMoving = false;
    bool m_bNoTab = false;
    QString m_sFindText;
    qint32 m_lFindStart = 1;

    clsViews *Views(); // m_oViews, made on first use
    clsVelm *Post() const { return m_oPost.get(); }
    clsMembers *Recipients();      // m_oRecipients, made on first use
    clsMembers *ProofRecipients(); // m_oProofRecipients, made on first use

    // Recordsets kept open from the start-up to the shut-down.
    TableRecordset m_oMembers;
    TableRecordset m_oRemovals;
    TableRecordset m_oContent;
    TableRecordset m_oContentText;
    // The rows of the pane lists, standing on the item shown last.
    Dynaset m_oNewsletters;
    Dynaset m_oCalendars;
    Dynaset m_oCards;
    Dynaset m_oIssues;
    Dynaset m_oMailingLists;
    Dynaset m_oTemplates;
    Dynaset m_oContentBank;

    // The data and lookup controls of the reply panes.
    DataControl *dtaLookUp() const { return m_dtaLookUp; }
    DataControl *dtaNewMail() const { return m_dtaNewMail; }
    DataControl *dtaOldMail() const { return m_dtaOldMail; }
    QTimer *Timer1() const { return m_timer1; }
    QTimer *Timer2() const; // the popup menu's one-shot command timer

    // ---- Layout, splitter and bars, home page -------------------------------------------------
    void Form_Resize();
    void picSplitter_MouseDown(int button, int shift, int x, int y);
    void picSplitter_MouseMove(int button, int shift, int x, int y);
    void picSplitter_MouseUp(int button, int shift, int x, int y);
    void picSplitter_Paint(QPainter *painter);
    void Picture1_Resize();
    void Picture2_Resize();
    void picWizard_Paint(QPainter *painter);
    void picWizard_Resize();
    // The client area below the menu bar, in twips (ScaleWidth, ScaleHeight).
    qint32 ScaleWidth() const;
    qint32 ScaleHeight() const;
    // The guidance text of the home page.
    static QString HomePageText();

    // ---- Header clock and quotations ---------------------------------------------------------
    void Timer1_Timer();
    void labRotation_Click();
    void labRotation_DblClick();
    bool firstTickDone() const { return m_bFirstTickDone; }
    static QString BuiltInQuotation();
    static QString BuiltInQuotationAuthor();
    // q.1 shipped beside the program; tests point it at a file of their own (empty restores it).
    static QString QuotationFile();
    static void setQuotationFile(const QString &path);

    // ---- Lists -------------------------------------------------------------------------------
    // Fits the single column of lvwPublications and lvwNever: "" both, "publications" or "never".
    void ConfigureColumnWidth(const QString &p_sWhich) override;
    // A press in the "Visible" column hides the entry's node from the tree or shows it again
    // (the second press of a double-click toggles nothing); elsewhere it does nothing.
    void toggleVisibleEntry(QTreeWidget *list, const QPoint &at, const PaneListLoader::Kind &kind);
    // An entry hidden from the tree gets its node, icon, tick and view flag back.
    void showEntryInTree(QTreeWidgetItem *entry, const PaneListLoader::Kind &kind);
    // A double-click in a pane list: on empty space it adds an item; on an entry's name it opens
    // the selected entry; in the "Visible" column it opens nothing, the press having toggled it.
    void paneListDblClick(QTreeWidget *list, const QPoint &at, void (frmBrevant::*add)(), void (frmBrevant::*open)());
    // Asks whether the entry goes ("Are you sure that you want to delete ...?", No the default).
    bool askDelete(QTreeWidgetItem *entry, const QString &title);
    // A pane list's Edit and Delete buttons are on while it holds an entry.
    static void enableEntryCommands(QTreeWidget *list, QWidget *edit, QWidget *remove);
    // A template chosen in a dialog: into the template list and, when there is one, the tree.
    void offerTemplate(qint32 templateId);

    // ---- Tree and panes, and the services of the tree ----------------------------------------
    NavigationTree *TreeView1() const;
    NavigationMenu *PopupMenu() const; // mnuEditPopUp
    // Shows a node's pane: the previews stop, then the tree's node click.
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void GetTreeSettings();
    void SetTreeSettings();
    void InsertTreeNode(const QString &kind, qint32 id) override;
    void BoldTreeItem(const QString &key) override;
    // The node with that key, or nullptr.
    QTreeWidgetItem *node(const QString &key) const;
    // Makes the node with that key the tree's selection, unfolded as asked, and shows its pane;
    // false when the tree has no such node.
    enum class Unfold { Nothing, Node, Parent };
    bool showNode(const QString &key, Unfold unfold = Unfold::Nothing);
    // The thirteen panes of the pane area.
    QList<QWidget *> panes() const;

    // What the tree asks of the window.
    void ShowNodePane(QTreeWidgetItem *node) override;
    qint32 PublicationDefaultMailingList(qint32 publicationId) override;
    qint32 PublicationDefaultTemplate(qint32 publicationId) override;
    qint32 CalendarTemplateID() override;
    int MailingListTabCount() override;
    bool IsPaneVisible(const QString &frameName) override;
    int IssueTab() override;
    void SetIssueTab(int tab) override;
    void ReportError(const BvnError &error) override;

    // ---- Renaming and tree input -------------------------------------------------------------
    // Ends an edit of the selected node's label: an empty text keeps the old one (Cancel);
    // otherwise the new name reaches the item's row, its list entry, its name box and the header.
    void TreeView1_AfterLabelEdit(bool &cancel, const QString &newString);
    // The home node cannot be collapsed.
    void TreeView1_Collapse(QTreeWidgetItem *node);

    // ---- Tree snapshot -----------------------------------------------------------------------
    // Covers the tree with a still picture of itself while a modal dialog is up.
    void TakeSnapshot() override;
    // What every caller does once its dialog has returned: a plain 100 ms pause, pending events,
    // then the picture hidden.
    void HideSnapshotAfterDialog() override;
    void HideSnapshot() override;

    // ---- Menu commands and keys -------------------------------------------------------------
    void mnuChangeWorkingFolder_Click();
    void mnuProgramSettings_Click();
    void mnuGetProductUpdate_Click();
    void mnuHelpContents_Click();
    void mnuTechSupport_Click();
    void mnuAbout_Click();
    // The help topic of the pane on view.
    QString HelpTopic() const;
    // Where help opens; tests record the topic instead (empty restores the help window).
    using HelpHook = std::function<void(const QString &topic)>;
    static void setHelpHook(HelpHook hook);
    // The folder browser: the folder chosen, or empty when cancelled. A test answers it
    // (formName "BrowseForFolder").
    static QString BrowseForFolder(QWidget *owner, const QString &title);

    // The window's key events before its controls see them (key preview), and the key-down
    // hook that may discard a key; keys are Windows key codes, shift 1 Shift, 2 Ctrl, 4 Alt.
    void Form_KeyDown(int keyCode, int shift);
    void Form_KeyUp(int keyCode, int shift);
    void WinHook1_KeyDownHook(int keyCode, bool &discard);

    // ---- Commands of the other areas that the frame runs -------------------------------------
    void cmdEmailSetup_Click() override;           // main/members
    void cmdMailingListSettings_Click() override;  // main/members
    void mnuMailingListSettings_Click();           // main/members
    void cmdFind_Click();                          // main/members
    void mnuFTPSettings_Click();                   // main/publish
    void cmdFTP_Click() override;                  // main/publish
    void mnuAuthors_Click();                       // main/issues
    // The content bank pane: its three commands and its list's events (main/issues).
    void cmdAddContent_Click() override;
    void cmdEditContent_Click();
    void cmdDeleteContent_Click() override;
    void connectContentPane();
    void lvwContent_ColumnClick(int header); // the header's one-based index
    void lvwContent_MouseDown(int button, const QPoint &at);
    void lvwContent_DblClick(const QPoint &at);
    void lvwContent_KeyPress(int keyAscii);
    void lvwContent_KeyUp(int keyCode);
    void lvwContent_MouseMove(const QPoint &at);
    bool m_bContentPaneConnected = false;
    int m_lContentSortKey = -1; // -1 until a header is clicked; then kept while the program runs
    void cmdAddIssue_Click() override;             // main/issues
    void cmdAddTemplate_Click() override;          // main/templates
    void ctlIssueContent_cmdAddArticle_Click() override; // main/issues

    // ---- Loaders and pane handlers of the other areas ----------------------------------------
    // Publications, issues, cards, calendars, templates, content bank (main/issues).
    void LoadPublications();
    void LoadCalendars();
    void LoadCards();
    void LoadTemplates();
    void LoadContent();
    void LoadPublication();
    void LoadIssue();
    void LoadCard();
    void LoadTemplate();
    void tabIssue_AfterTabChange(int tab);
    // The issue panels' reports (main/issues).
    void ctlIssue1_ChangeName(const QString &name);
    void ctlIssue1_LostFocus();
    void ctlIssueContent1_LostFocus();
    void ctlIssueContent1_TemplateChange(qint32 newTemplateID, qint32 oldTemplateID);
    void tabPreview_AfterTabChange(int tab);
    // The issue pane's own controls: publish choices, the rule that allows publishing, the text preview.
    void connectIssuePane();
    void FillPublishGroups();
    bool PublishAllowed() const;
    // The recipients box of the publish frame names somebody: a chosen entry or a valid address.
    bool PublishRecipientsUsable() const;
    void ApplyPublishRule();
    void chkEmailIssue_Click();
    void chkUploadIssue_Click();
    void chkUploadArchive_Click();
    void chkPreviousIssuesPage_Click();
    void cboPublishMailingList_Click();
    void txtPreviewText_MouseDown();
    void txtPreviewText_GotFocus();
    void txtPreviewText_LostFocus();
    // The publication list pane and the publication pane: title box, lists, their commands.
    void connectPublicationPanes();
    // The calendar list pane and the calendar pane's rename (main/calendar).
    void connectCalendarPanes();
    void ctlActivities1_ChangeName(const QString &name);
    void cmdEditCalendar_Click();
    void lvwCalendars_MouseDown(int button, const QPoint &at);
    void lvwCalendars_DblClick(const QPoint &at);
    void lvwCalendars_KeyPress(int keyAscii);
    void lvwCalendars_KeyUp(int keyCode);
    // The popup's New Activity and Settings on a calendar: the calendar pane's own commands.
    void ctlActivities_cmdAddActivity_Click() override;
    void ctlActivities_cmdCalendarSettings_Click() override;
    // Opens the selected calendar, shown again first when it is hidden; nothing without one.
    void openSelectedCalendar();
    bool m_bCalendarPanesConnected = false;
    // Hooks a pane list's presses, double-clicks and keys to its handlers; the second press of a
    // double-click reaches the press handler with m_bSecondPressOfDoubleClick set.
    void hookPaneList(QTreeWidget *list, void (frmBrevant::*mouseDown)(int, const QPoint &),
                      void (frmBrevant::*dblClick)(const QPoint &), void (frmBrevant::*keyPress)(int),
                      void (frmBrevant::*keyUp)(int));
    void txtPublicationTitle_MouseDown();
    void txtPublicationTitle_GotFocus();
    void txtPublicationTitle_KeyPress(int &keyAscii);
    void txtPublicationTitle_LostFocus();
    // The card pane's name and subject boxes.
    void connectCardPane();
    void txtCardName_MouseDown();
    void txtCardName_GotFocus();
    void txtCardName_KeyPress(int &keyAscii);
    void txtCardName_LostFocus();
    void txtSubjectLine_MouseDown();
    void txtSubjectLine_GotFocus();
    void txtSubjectLine_KeyPress(int &keyAscii);
    void txtSubjectLine_LostFocus();
    // The card list and the card pane's commands (main/issues/frmBrevant_CardList.cpp).
    void connectCardList();
    void cmdAddGreetingCard_Click() override;
    void cmdEditGreetingCard_Click();
    void cmdDeleteGreetingCard_Click() override;
    void cmdCardSettings_Click() override;
    void cmdContent_Click() override;
    void lvwGreetingCards_MouseDown(int button, const QPoint &at);
    void lvwGreetingCards_DblClick(const QPoint &at);
    void lvwGreetingCards_KeyPress(int keyAscii);
    void lvwGreetingCards_KeyUp(int keyCode);
    // Opens the selected card, shown again first when it is hidden; nothing without one.
    void openSelectedCard();
    // The card a card command acts on: the one on show when its node is selected, else the
    // card list's selection; 0 without either.
    qint32 commandCard() const;
    bool m_bCardListConnected = false;
    // ---- Template list pane and the template editor's reports (main/issues/frmBrevant_Templates.cpp) ----
    void connectTemplatePanes();
    bool m_bTemplatePanesConnected = false;
    void cmdDeleteTemplate_Click() override;
    void cmdEditTemplate_Click();
    void lvwTemplates_MouseDown(int button, const QPoint &at);
    void lvwTemplates_DblClick(const QPoint &at);
    void lvwTemplates_KeyPress(int keyAscii);
    void lvwTemplates_KeyUp(int keyCode);
    void ctlTemplate1_ChangeName(const QString &name);
    void ctlTemplate1_LostFocus();
    // ---- end of template list pane ----
    // ---- lists and card sending: the template list's check, the card pane's send frame ----
    // Makes sure a template a dialog chose or made is in lvwTemplates and in the issue content
    // pane's choice of templates; an id without a Template row adds nothing.
    void VerifyTemplate(qint32 p_lTemplateID) override;
    QWidget *IssueDetails() const override;
    void cboCardMailingList_Click();
    void cboCardGroup_Click();
    void cmdCardSelectMembers_Click();
    void cmdCardSendNow_Click();
    // Send Now is offered while a mailing list is chosen and the recipients box holds text.
    void ApplyCardSendRule();
    // Where Send Now hands the rendered card to the publishing road (PublishIt, no proof copy).
    // ---- end of lists and card sending ----
    void lvwPublications_MouseDown(int button, const QPoint &at);
    void lvwPublications_ItemClick(QTreeWidgetItem *item);
    void lvwPublications_DblClick(const QPoint &at);
    void lvwPublications_KeyPress(int keyAscii);
    void lvwPublications_KeyUp(int keyCode);
    void cmdEditPublication_Click();
    void lvwIssues_MouseDown(int button, const QPoint &at);
    void lvwIssues_ItemClick(QTreeWidgetItem *item);
    void lvwIssues_DblClick(const QPoint &at);
    void lvwIssues_KeyPress(int keyAscii);
    void lvwIssues_KeyUp(int keyCode);
    void cmdEditIssue_Click();
    void cmdAddPublication_Click() override;
    void cmdAddCalendar_Click() override;
    void cmdRemoveCalendar_Click() override;
    void lvwCalendars_ItemClick(QTreeWidgetItem *item) override;
    void cmdPublicationSettings_Click() override;
    void cmdRemoveIssue_Click() override;
    void cmdRemovePublication_Click() override;
    // Opens the selected entry of the publication or issue list; nothing without one.
    void openSelectedPublication();
    void openSelectedIssue();
    bool m_bPublicationPanesConnected = false;
    bool m_bCardPaneConnected = false;
    // When and where the last press in a hooked pane list was, so that the second press of a
    // double-click, which the platform sends besides the double-click, toggles nothing.
    quint64 m_lastIssuePressTime = 0;
    QPoint m_lastIssuePressAt{-1000, -1000};
    bool m_bSecondPressOfDoubleClick = false;
    // Mailing lists, members, excluded addresses (main/members).
    void LoadMailingLists();
    void LoadMailingList() override;
    void LoadNever();
    void tabMailingList_AfterTabChange(int tab);
    // ---- Mail views (main/replies) ----
    // The New Mail and Old Mail views of the selected list: their grids bound to dtaNewMail and
    // dtaOldMail (set up once, in the constructor), the category filters, sorting by a heading,
    // the button states, and the commands of their button rows.
    void setupMailViews();
    void cboSort_Click();
    void cboSortOldMail_Click();
    // ---- Monitor link (main/replies/frmBrevant_MonitorLink.cpp) ----
    // The messages between the main window and the response monitor; all are posted.
    static constexpr qint32 MailCheckMessage = 0x8100;          // wParam 0 fetch / done, 1 process; lParam list
    static constexpr qint32 ListSaved = 2;                       // MailCheckMessage's wParam: the list's job is saved
    static constexpr qint32 MonitorStateMessage = 0x8200;       // lParam a state code
    static constexpr qint32 MonitorProgressMessage = 0x8300;    // wParam messages in all, lParam index now
    static constexpr qint32 MonitorErrorMessage = 0x8400;       // text: a box's title, a line feed, its text
    static constexpr qint32 ActivateMainWindowMessage = 0x8700; // from the colour picker
    // The caption text by which the monitor's window is found (letter case ignored).
    static QString MonitorCaptionText();
    // The monitor program started when none runs: Brevwatch in the program folder.
    static QString MonitorProgram();
    // Get New Mail: tests a login to the list's incoming server, then asks the monitor to fetch.
    void cmdGetNewMail_Click() override;
    // Process: stores the grid's pending category, then asks the monitor to process.
    void cmdProcess_Click();
    // A mailbox the server listed during the login test; the name loses its double quotes.
    void IMAP1_MailboxList(QString &mailbox, const QString &separator, const QString &flags);
    // What the monitor and the colour picker post to the main window.
    void SubClass1_WndMessage(qint32 message, qint32 wParam, qint32 lParam);
    // The window's own end of what the other programs post (tests watch it as well); null when
    // the window found no socket to listen on.
    Ipc::Endpoint *endpoint() const { return m_endpoint.get(); }
    // A text the monitor posts: an error of its run, shown in a box in front of this window.
    void SubClass1_WndText(qint32 message, qint32 wParam, const QString &text);
    // The status line of the New Mail tab, sized to its text.
    void setMonitorStatus(const QString &text);
    // The status line's text for a state code of MonitorStateMessage; false when the code has none.
    static bool MonitorStateText(qint32 code, QString &text);
    bool m_bInboxFound = false;
    // The lists whose replies the monitor reported saved since the main window last asked it for
    // work: the views of each were reloaded then (or loaded afresh since), and the end of the
    // monitor's run reloads none of them again.
    QList<qint32> m_monitorSavedLists;
    // The list whose replies Process Mail was asked to process, until the monitor's run ends:
    // its confirmations that must wait are told then.
    qint32 m_processAskedFor = 0;
    void tellConfirmationsWaiting(qint32 list);
    // The monitor's boxes not yet closed, the one showing first; each shows once while it waits.
    QStringList m_monitorBoxes;
    void showMonitorBoxes();
    // Connects the buttons of the New Mail tab (at construction).
    void connectMonitorLink();
    // Finds the monitor's window or starts the monitor; the handle, or -1 when none is found.
    qint32 findOrStartMonitor();
    // ---- end monitor link ----
    void dtaNewMail_Reposition();
    void dtaOldMail_Reposition();
    void ssgNewMail_HeadClick(int column);
    void ssgOldMail_HeadClick(int column);
    void ssgNewMail_DblClick();
    void ssgOldMail_DblClick();
    void ssgOldMail_SelChange();
    // Writes the category chosen in the New Mail grid's drop-down to its reply at once.
    void SSDBDropDown1_CloseUp();
    // View: the reply viewer on the view's current row, modal from New Mail, one more
    // modeless viewer from Old Mail.
    void cmdViewNewMail_Click();
    void cmdViewOldMail_Click();
    // Reply: a new message to the one address of the row's From cell.
    void cmdReplyNewMail_Click();
    void cmdReplyOldMail_Click();
    // Delete: the selected Old Mail rows; Copy: the Old Mail view's rows as text.
    void cmdDeleteMail_Click();
    void cmdCopyData_Click();
    // ---- end mail views ----
    // Previews (main/render).
    void CreateHTML(qint32 kind);
    void CreateText();
    void CreateRSS();
    // The archive page of the selected publication into Preview: 1 when its template was
    // found and the page written, 0 when the archive page has no template.
    qint32 CreateArchive();
    int previewRenderCount(qint32 kind) const { return kind == 0 ? m_htmlRenders : m_cardRenders; }
    // The clipboard copies of the preview pane and the publish panel's local previews.
    void cmdCopyHTML_Click();
    void cmdCopyText_Click();
    void cmdPreviewUploadIssue_Click();
    void cmdPreviewUploadArchive_Click();
    // ---- Publishing (main/publish) ----
    // One mailing of the issue shown (p_bPreview false: the issue, or the card shown; true: its
    // proof copy): checks the list, chooses and confirms the recipients and hands the job over.
    void PublishIt(bool p_bPreview);
    // "Publish Now...": renders what is ticked, uploads the archive page, then the issue page,
    // then mails the issue through PublishIt.
    void cmdPublish_Click();
    // Fills the settings with the publication, list and template of the mailing about to be made
    // and tests the list's account; true when the mailing must not go ahead.
    bool VerifyPublishSettings(clsSettings &settings, bool p_bPreview);
    // The birthday window of today and the six days after it, as a condition on BirthDay and
    // BirthMonth of Member (alias m) whose values are appended to `values`.
    static QString BirthdaySQL(const QDate &today, QVariantList &values);
    // Hands a mailing whose recipients file is ready over: default.pub and Brevsend for the
    // list's own account, params.txt and the post through m_oPost for the delivery service.
    void WritePublishFiles(const QString &folder, qint32 mailingListID, qint32 publicationID, bool p_bPreview);
    void m_oPost_Progress(int percent);
    void m_oPost_Response();
    void connectPublishCommands();
    // The recipients file PublishIt wrote under a temporary name, put in place by the hand-over.
    std::shared_ptr<WholeFile> m_oPendingRecipients;
    // The last IssueMember row when those recipients were chosen (modHandOver::lastRecord).
    qint64 m_lPendingLastRecord = -1;
    // ---- end publishing ----
    // ---- Publish panel: recipient choosers, upload choices, upload settings, print copy ----
    // (main/publish/frmBrevant_Recipients.cpp, frmBrevant_PublishOptions.cpp,
    // frmBrevant_UploadCommands.cpp)
    void connectPublishPanel();
    // The proof frame: its list, its recipients, its member pick and its sending.
    void cboPreviewMailingList_Click();
    void LoadPreviewGroups();
    void cboPreviewGroup_Click();
    void cboPreviewGroup_Change();
    void cmdPreviewMembers_Click();
    void cmdPreviewSend_Click();
    // The publish frame's recipients and its member pick.
    void cboPublishGroup_Click();
    void cboPublishGroup_Change();
    void cmdSelectRecipients_Click();
    // The upload part of the publish frame for the issue in the issue pane: targets, repairs,
    // addresses, stored choices and the Publish button.
    void ValidateFTP();
    // True when a web site of that id exists, else when the one the location names does.
    bool IsValidFTP(const QString &location, qint32 ftpId) const;
    void labUploadIssue_Click();
    void labUploadArchive_Click();
    void cmdUploadIssueSettings_Click();
    void cmdUploadArchiveSettings_Click();
    // The print copy of the issue on view into Preview; its path, "" when none was written.
    QString CreateRTF();
    void cmdPrintCopy_Click();
    // The issue in the issue pane can be built: its own HTML or text e-mail, or articles with a
    // template that is still there.
    bool IssueCanBeBuilt() const;
    // ---- end publish panel ----

    // ---- lists ----
    // New list, removal of the selected list, and the settings of one list (mode 1 when the
    // mailing-list pane asks: its name and tabs follow). True when the list then has a sending
    // login and SMTP server.
    void cmdAddMailingList_Click() override;
    void cmdRemoveMailingList_Click() override;
    bool ShowMailingListSettings(qint32 mailingListId, qint32 updatePane);
    void setupMailingListCommands();
    // ---- Member list: views, filters, search, list commands, export ----
    // Fills lvwMembers with the members of the selected mailing list that the condition (a member
    // condition as modMemberCriteria reads it, empty for none) and the group (0 any, -1 in no
    // group, else a GroupID) select, then the buttons and the counts.
    void LoadMembers(const QString &condition, qint32 groupId);
    // Refills cboGroupView with the fixed views and the list's groups and selects the entry of
    // that GroupID (0 "All Members"), which loads its view.
    void LoadGroups(qint32 groupId);
    // Selects the next row from m_lFindStart that contains m_sFindText.
    void FindMember();
    // Reads one member's cells again into the rows shown.
    void RefreshMemberItem(qint32 memberId);
    // The second status-bar panel from m_lMemberCount and m_lRemovedCount.
    void ShowMemberCounts();
    void cboGroupView_Click();
    void cmdFindMember_Click();
    void cmdRemoveFilter_Click();
    void cmdEditMember_Click();
    void cmdDeleteMember_Click() override;
    void cmdExportMembers_Click();
    void lvwMembers_ColumnClick(int column);
    void lvwMembers_DblClick() override;
    // The member list's model and the rows selected in it, in list order.
    clsMemberListModel *MemberList() const { return m_oMemberList; }
    QList<qint32> SelectedMemberIDs() const;
    // The member dialog for one member (the member record area provides it).
    void EditMember(qint32 memberId);
    qint32 m_lMemberCount = 0;
    qint32 m_lRemovedCount = 0;
    bool m_bIgnoreViewClick = false;
    QString m_sItemCriteria;
    float m_sngMouseX = -1;
    float m_sngMouseY = -1;
    // ---- Mailing-list pane, excluded addresses and quick entry ----
    // The list whose data the pane holds; 0 until the first load.
    qint32 m_lMailingListID = 0;
    // The title box: Enter commits by moving on, losing the focus stores a changed name.
    void txtMailingListTitle_GotFocus();
    void txtMailingListTitle_KeyPress(int &keyAscii);
    void txtMailingListTitle_LostFocus();
    void txtMailingListTitle_MouseDown();
    // A list's new name on its own entry and node, whichever are selected, on the pane's title
    // when the pane holds that list, and on the header, sized to it, when the header names it.
    void showMailingListName(qint32 mailingListId, const QString &name);
    // The list of all mailing lists.
    void lvwMailingLists_MouseDown(int button, const QPoint &at);
    void lvwMailingLists_DblClick();
    void lvwMailingLists_ItemClick(QTreeWidgetItem *item);
    void lvwMailingLists_KeyPress(int keyAscii);
    void lvwMailingLists_KeyUp(int keyCode);
    void cmdEditMailingList_Click();
    // The excluded addresses of the selected list.
    void cmdAddNever_Click() override;
    void cmdEditNever_Click();
    void cmdRemoveNever_Click() override;
    void cmdImportNever_Click();
    // A member file through the import dialog into the selected list.
    void cmdImportMembers_Click();
    // Tells of each import a crash or an error cut off, how far it went, once; of the import
    // `importId` (the one just left), also what it got through but left out of the list.
    void tellCutImports(qint64 importId = 0, const modMemberImport::LeftOut *leftOut = nullptr);
    // At the start: what an import that no longer runs left in the folders goes.
    void removeImportLeftovers();
    // At the start: what a write cut short left in the hand-over folder goes.
    void removeHandOverLeftovers();
    void cmdExportNever_Click();
    void lvwNever_ColumnClick(int index);
    void lvwNever_DblClick(const QPoint &at);
    void lvwNever_KeyPress(int keyAscii);
    void lvwNever_KeyUp(int keyCode);
    // Quick entry of many members, then the new ones into the chosen group.
    void cmdQuickEntry_Click();
    // The selected members into a group picked in "Select Group"; members already in it stay once.
    void cmdAddToGroup_Click();
    // The groups manager for the shown list, then the view box afresh on "All Members".
    void cmdGroups_Click();
    // Reports as ReportError does, with the tree's still picture hidden first.
    std::function<qint32(qint32, const QString &, const QString &, const QString &)> snapshotReporter();
    // A step of a dialog command: a failure hides the tree's still picture before it is reported.
    bool snapshotStep(ErrorTrap &trap, const std::function<void()> &body);
    // The first step of adding an item through its settings dialog: the tree's still picture,
    // then the dialog on the working folder; true when it closed with OK.
    template <typename Dialog>
    bool askNewItem(ErrorTrap &trap, std::unique_ptr<Dialog> &dialog)
    {
        return snapshotStep(trap,
                            [&] {
                                TakeSnapshot();
                                dialog = std::make_unique<Dialog>(this);
                                dialog->setWorkingFolder(m_sWorkingFolder);
                                dialog->exec();
                            })
               && dialog->OKToSave;
    }
    // The selected item of lvwMailingLists, or nullptr.
    QTreeWidgetItem *selectedMailingListItem() const;
    // ---- Member dialog: adding and editing a member ----
    // Adds one member to the selected list through the member dialog.
    void cmdAddMember_Click() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Start-up steps that need more than a line.
    bool otherInstanceRunning();
    void setLastDirectoryDefault();
    void readSplitterPosition();
    void fitDefaultSplitter();
    void setHeaderFont();
    void setHeaderHeight();
    void createFolders();
    void openDatabases();
    void buildTreeRoots();
    void addReplyStyleSets();
    void setupColumns();
    void setupTabStrips();
    void setupMemberColumns();
    void openKeptRecordsets();
    void setupReplyControls();
    void initUserControls();
    void runFirstRunSetup();
    void loadLists();
    void fillCategoryFilters();
    void askProofAddress();
    void raiseSnapshotAndSplitter();

    // The shut-down (run by closeEvent); never refuses the close.
    void Form_Unload();
    void storePendingNewsletterTitle();
    void endProgram(int exitCode);

    // Header clock.
    void PostLine();
    QVariant readQActive() const;

    // Layout helpers, all in twips.
    void place(QWidget *w, qint32 left, qint32 top, qint32 width, qint32 height);
    QRect twipsRect(const QWidget *w) const;
    void placeListUnderButtons(QWidget *list, QWidget *frame, qint32 top);
    void placeTitleRow(QWidget *pane, QWidget *button, QWidget *box, qint32 gap);
    void placeTabPages(QWidget *tabStrip, const QList<QWidget *> &pages);
    void placeViewCombo(QWidget *frame, QWidget *combo, QWidget *label);
    void layoutPanes(const QRect &area);
    void applyStatusBarRule();
    void fitColumn(QTreeWidget *list);
    void setupListDrawing();
    void setupMenus();
    void setupKeys();
    bool handleKey(QObject *watched, QEvent *event);
    void setButtonIcons();
    static QPixmap bannerPicture(const QSize &size);
    void setupTree();

    // Pane branches of the node click.
    void showOnly(QWidget *pane);
    void showIssueNode(QTreeWidgetItem *node);
    void showCardNode(QTreeWidgetItem *node);
    void selectListEntry(QTreeWidget *list, QTreeWidgetItem *node);

    // Reports a failure of a handler and answers what the handler does next.
    std::unique_ptr<Ui::frmBrevant> m_ui;
    std::unique_ptr<Ipc::Endpoint> m_endpoint;
    std::unique_ptr<clsViews> m_oViews;
    std::unique_ptr<clsVelm> m_oPost;
    std::unique_ptr<clsMembers> m_oRecipients;
    std::unique_ptr<clsMembers> m_oProofRecipients;
    DataControl *m_dtaLookUp = nullptr;
    DataControl *m_dtaNewMail = nullptr;
    DataControl *m_dtaOldMail = nullptr;
    QTimer *m_timer1 = nullptr;
    bool m_bFirstTickDone = false;
    bool m_bEnded = false;
    // The key event the window acted on, with its kind and first stop, while it still goes up
    // to that stop's parents; cleared once its delivery is over.
    const QEvent *m_pKeyActedOn = nullptr;
    int m_keyActedOnType = 0;
    QPointer<QWidget> m_pKeyActedAt;
    // F1 went down without the menu's shortcut taking it, so its release opens the help.
    bool m_bHelpKeyDown = false;
    bool m_bUnloading = false;
    bool m_bStarted = false;    // Form_Load has run past the single-instance check
    bool m_bInResize = false;
    bool m_bSplitterStored = false; // the splitter stands where the user left it
    bool m_bLabelDblClicked = false;
    int m_htmlRenders = 0;
    int m_cardRenders = 0;
    // The e-mail version the last issue rendering wrote, "" when it wrote none.
    QString m_sRenderedEmailPage;
    // The issue on view's page in Preview under the renderer's name (web or e-mail version).
    QString issuePagePath(bool emailVersion);

    // ---- Member list ----
    void setupMemberCommands();
    bool memberListEvent(QObject *watched, QEvent *event);
    void showMemberPopup();
    void selectMemberRow(int row);
    void setMemberButtons(bool any);
    qint32 selectedMailingListID() const;
    clsMemberListModel *m_oMemberList = nullptr;
    // ---- Mailing-list pane, excluded addresses and quick entry ----
    void connectMailingListPanes();
    void connectNeverPane();
    bool m_bMailingListPanesConnected = false;
    QPoint m_lastListPress{-1, -1}; // the last press in a pane list, in that list's viewport
    // Owns the panes' event hooks, so that they end before the widgets they watch.
    std::unique_ptr<QObject> m_oPaneHooks = std::make_unique<QObject>();
};
