#pragma once

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class Calendar;
class QAction;
class QComboBox;
class QEventLoop;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QToolBar;
class RichTextControl;
class SpellChecker;
class clsSettings;

// "Article Content": the content editor of articles, content-bank items, card texts and
// calendar activities. Every command acts on the rich-text control TXTextControl1; the menus
// set their items' states when they open, every paste into the control passes the paste
// interception, and the window's key hook gives Tab, Shift+Tab and Ctrl+I their meaning here.
// The commands of tables, widths, character formatting, pictures, tags and hyperlinks live in
// their own files (frmNewContent_<topic>.cpp); the menus, toolbar and keys reach them by name,
// so they are declared as slots in the block marked below.
class frmNewContent : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmNewContent(QWidget *parent = nullptr);
    ~frmNewContent() override;

    // ---- The window's contract with its callers (begin) ---------------------------------
    // A caller makes a fresh window, writes WorkingFolder (always first), PublicationID and
    // TemplateID, sets the fields it needs, runs showModal() and, when OK, reads back what
    // the save left in the fields (ContentID, IssueContentID, ContentName and, for an
    // activity, Location, StartTime, EndTime and Dates). Four kinds of content share it:
    // content-bank items (ContentBank, no template), card texts (ContentBank with a template
    // and the card's ids), issue articles (IssueID with a template) and calendar activities
    // (CalendarOn). Only CalendarOn changes how the text is stored; ContentBank only hides the
    // article options that mean nothing outside an issue.
    //
    // The data folder: pictures lie in its Cache folder. Loads the paste choice with the
    // network settings.
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    void setPublicationID(qint32 id);
    void setTemplateID(qint32 id);
    // Shows the window modally and returns once it has closed. While a test's answerer is
    // installed the window is shown and the answerer asked (a Custom request named
    // "frmNewContent" with the window as extra); a window still open afterwards is cancelled.
    void showModal();
    // The help the window opens; tests record the topic instead.
    static void setHelpHook(std::function<void(const QString &topic)> hook);

    clsSettings *m_oSettings(); // created on first use
    qint32 ContentID = 0;
    qint32 IssueContentID = 0;
    bool OK = false;
    qint32 IssueID = 0;
    QDateTime IssueDate; // kept for the issue callers; the window does not read it
    QString IssueName;
    QString IssueSubtitle;
    QString MyCaption;
    QString ContentArea;
    qint32 AuthorID = 0;
    qint32 MyLinkColor = -1;
    qint32 MyBackColor = -1;
    qint32 ArticleEntry = 0;
    qint32 MyForeColor = -1;
    bool CalendarOn = false;
    bool ContentBank = false;
    QString ContentName;
    QString RTF;
    QString PlainText;
    QString HTML;
    qint32 UseWidths = 0;
    qint32 MultiDate = 0; // kept for the activity callers; the window does not read it
    QString HTMLTemplate;
    qint32 ShowTitle = 0;
    qint32 DisplayInHTMLContentAreaList = 0;
    qint32 DisplayInTextContentAreaList = 0;
    qint32 BackToTop = 0;
    qint32 LinkArticle = 0; // kept for the callers; the window does not read it
    qint32 PreserveFont = 0;
    qint32 ContentType = 0;
    bool ContentEmpty = false;
    QString Location;
    QString Dates; // in: one "yyyy/mm/dd" date; out: "yyyy/mm/dd" lines joined by CR LF
    QString StartTime;
    QString EndTime;
    // ---- The window's contract with its callers (end) -----------------------------------

    // ---- Controls -------------------------------------------------------------------------
    RichTextControl *TXTextControl1 = nullptr;
    SpellChecker *WSpell1 = nullptr; // made on the first check (its dictionary loads then)
    QToolBar *TXButtonBar1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QLineEdit *txtTitle = nullptr;
    // 0 the title's label ("Label1_0"); 1 to 5 the activity's labels Label1_1 to Label1_5
    // (made with the activity's fields, below).
    QList<QLabel *> Label1;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // File
    QMenu *mnuFile = nullptr;
    QAction *mnuOpenTemplate = nullptr;
    QAction *mnuSaveTemplate = nullptr;
    // Edit
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditUndo = nullptr;
    QAction *mnuEditRedo = nullptr;
    QAction *mnuEditHyperlink = nullptr;
    QAction *mnuEditCut = nullptr;
    QAction *mnuEditCopy = nullptr;
    QAction *mnuEditPaste = nullptr;
    QAction *mnuInsertHTML = nullptr;
    QAction *mnuEditFind = nullptr;
    QAction *mnuEditReplace = nullptr;
    QAction *mnuEditSelectAll = nullptr;
    // Insert
    QMenu *mnuInsert = nullptr;
    QAction *mnuInsertImage = nullptr;
    QAction *mnuInsertHyperlink = nullptr;
    QAction *mnuInsertCalendar = nullptr;
    QMenu *mnuInsertBrevantTags = nullptr; // holds the mnuTag items
    QMenu *mnuMemberDataTags = nullptr;    // holds the mnuTagMemberData items
    // Format
    QMenu *mnuFormat = nullptr;
    QAction *mnuFormatCharacter = nullptr;
    QAction *mnuFormatTColor = nullptr;
    QAction *mnuFormatDash1 = nullptr; // before the article options
    QMenu *mnuContentArea = nullptr;
    QList<QAction *> mnuContentAreaList; // entry 0 "(default)" is never removed
    QMenu *mnuTemplates = nullptr;
    QAction *mnuHTMLNoTemplate = nullptr;
    QList<QAction *> mnuArticleTemplate; // entry 0 is never removed
    QAction *mnuDisplayInHTMLContentAreaList = nullptr;
    QAction *mnuDisplayInTextContentAreaList = nullptr;
    QAction *mnuFormatDash5 = nullptr;
    QAction *mnuShowTitle = nullptr;
    QAction *mnuBackToTopLink = nullptr;
    QAction *mnuPreserveFont = nullptr;
    QAction *mnuFormatDash4 = nullptr;
    QMenu *mnuAuthor = nullptr;
    QList<QAction *> mnuAuthorName; // an author's id is the entry's data
    // Tables
    QMenu *mnuTables = nullptr;
    QMenu *mnuTable = nullptr;
    QAction *mnuTableInsertTable = nullptr;
    QAction *mnuTableProperties = nullptr;
    QAction *mnuWidenToPage = nullptr;
    QAction *mnuUseWidths = nullptr;
    QAction *mnuTableDeleteTable = nullptr;
    QMenu *mnuRow = nullptr;
    QAction *mnuTableInsertTableRowAbove = nullptr;
    QAction *mnuTableInsertTableRowBelow = nullptr;
    QAction *mnuTableDeleteRows = nullptr;
    QMenu *mnuColumn = nullptr;
    QAction *mnuTableInsertTableColumnToTheLeft = nullptr;
    QAction *mnuTableInsertTableColumnToTheRight = nullptr;
    QAction *mnuSpreadColumns = nullptr;
    QAction *mnuTableDeleteColumn = nullptr;
    QAction *mnuFormatBColor = nullptr;
    // Help
    QMenu *mnuHelp = nullptr;
    QAction *mnuContents = nullptr;
    // Popups, never in the menu bar
    QMenu *mnuMyEditPopUp = nullptr;
    QAction *mnuEditPopUpCut = nullptr;
    QAction *mnuEditPopUpCopy = nullptr;
    QAction *mnuEditPopUpPaste = nullptr;
    QMenu *mnuPopup = nullptr;
    QAction *mnuGoToLink = nullptr;
    QAction *mnuPopupEditHyperlink = nullptr;
    QAction *mnuRemoveHyperlink = nullptr;

    // The toolbar's button of a key ("ImageFile", "Link", "Cut", "Copy", "Paste",
    // "SpellCheck", "FontColor", "BackColor"); null for any other key.
    QAction *toolbarButton(const QString &key) const;

    // ---- Edit commands --------------------------------------------------------------------
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditPopUpCut_Click();
    void mnuEditPopUpCopy_Click();
    void mnuEditPopUpPaste_Click();
    void mnuEditFind_Click();
    void mnuEditReplace_Click();
    void mnuEditSelectAll_Click();

    // ---- Paste handling -------------------------------------------------------------------
    // The paste interception: every paste the control is asked for comes here first; true
    // when it has dealt with the paste.
    bool SubClass1_Paste();
    void mnuInsertHTML_Click();

    // ---- Menus' opening rules and the toolbar ---------------------------------------------
    void mnuEdit_Click();
    void mnuInsert_Click();
    void mnuFormat_Click();
    void mnuTables_Click();
    void Toolbar1_ButtonClick(const QString &key);

    // ---- Events of the control and the key hook -------------------------------------------
    void TXTextControl1_Change();
    void TXTextControl1_Error(int number, const QString &description, bool &stop);
    void TXTextControl1_FieldSetCursor(int fieldId, int &pointer);
    void TXTextControl1_KeyDown(int &keyCode, int shift);
    void TXTextControl1_KeyUp(int &keyCode, int shift);
    void TXTextControl1_MouseDown(int button, int shift, int x, int y);
    void TXTextControl1_PosChange();
    // Answers true when the key is swallowed.
    bool WinHook1_KeyDownHook(int keyCode, int shift);

    bool m_bChanged = false;
    bool m_bSpellCheckDone = false;

    // ---- Commands built in their own files --------------------------------------------------
    // (tables, table and page widths, character formatting and colours, pictures, tags,
    // hyperlinks). Declared as slots: the menus, the toolbar and the keys run them by name.
public Q_SLOTS:
    // ---- Tables, widths, formatting and colours, pictures and tags (begin) ----
    // frmNewContent_Tables.cpp: the Tables menu's table, row and column commands.
    void mnuTableInsertTable_Click();
    void mnuTableProperties_Click();
    void mnuTableDeleteTable_Click();
    void mnuTableInsertTableRowAbove_Click();
    void mnuTableInsertTableRowBelow_Click();
    void mnuTableDeleteRows_Click();
    void mnuTableInsertTableColumnToTheLeft_Click();
    void mnuTableInsertTableColumnToTheRight_Click();
    void mnuSpreadColumns_Click();
    void mnuTableDeleteColumn_Click();
    // frmNewContent_Widths.cpp: the page follows the control's width and the tables the page.
    // Form_Resize runs SetPageWidth after every re-layout.
    void SetPageWidth();
    void mnuUseWidths_Click();
    void mnuWidenToPage_Click();
    // frmNewContent_Format.cpp: character and paragraph format, text and background colours.
    void SetBold();
    void SetItalic();
    void SetUnderline();
    void SetLeftJustify();
    void SetRightJustify();
    void SetCenterJustify();
    void mnuFormatCharacter_Click();
    void mnuFormatTColor_Click();
    void mnuFormatBColor_Click();
    // Adds a colour to the window's colour list (m_sColorArray) unless it is there already.
    void AddColor(qint32 color);
    // frmNewContent_Insert.cpp: pictures from the library, template and merge tags.
    void mnuInsertImage_Click();
    void mnuTag_Click(int index);
    void mnuTagMemberData_Click(int index);
    // Loads the twelve items of mnuTag and connects them and the mnuTagMemberData items to
    // their commands; Form_Load runs it after filling the merge menu.
    void LoadTagMenus();
    // ---- Tables, widths, formatting and colours, pictures and tags (end) ----
    // frmNewContent_Layout.cpp: the File menu's layout files.
    void mnuOpenTemplate_Click();
    void mnuSaveTemplate_Click();
    // ---- Spell checking (begin) ----
    // frmNewContent_Spell.cpp: checks the text of TXTextControl1 with WSpell1; the handlers
    // follow each step of the checker's run in the text. OtherHwnd is kept for the callers
    // (the toolbar and saving), who pass 0.
    void SpellCheck(qint32 OtherHwnd);
    void WSpell1_MisspelledWord(int offset, const QString &word);
    void WSpell1_ReplaceWord(int offset, const QString &word, const QString &replacement);
    void WSpell1_DeleteWord(int offset, const QString &word);
    void WSpell1_UndoChange(int offset, const QString &inserted, const QString &replaced);
    // ---- Spell checking (end) ----
    // ---- Saving, closing, article options and the frame (begin) ----
    // frmNewContent_Save.cpp: Save and Close, Cancel, and the save of the text as RTF, plain
    // text and cleaned HTML with its placement.
    void cmdOK_Click();
    void cmdCancel_Click();
    void mnuSave_Click();
    void mnuClose_Click();
    // frmNewContent_Options.cpp: the Format menu's article options. A choice changes only the
    // marks and the matching fields; the save reads them.
    void mnuContentAreaList_Click(int Index);
    void mnuArticleTemplate_Click(int Index);
    void mnuHTMLNoTemplate_Click();
    void mnuDisplayInHTMLContentAreaList_Click();
    void mnuDisplayInTextContentAreaList_Click();
    void mnuShowTitle_Click();
    void mnuBackToTopLink_Click();
    void mnuPreserveFont_Click();
    void mnuAuthorName_Click(int Index);
    // Links of the text in MyLinkColor, or blue when there is none, underlined; the caret
    // stays where it was.
    void HighlightHyperlinks();
    // frmNewContent_Frame.cpp: the help of the window (F1 and the Help menu).
    void mnuContents_Click();
    // frmNewContent_Links.cpp: insert or edit the link at the input position (the four menu
    // entries, the toolbar's Link and Ctrl+K all come here), follow it, remove it.
    void mnuInsertHyperlink_Click();
    void mnuEditHyperlink_Click();
    void mnuPopupEditHyperlink_Click();
    void SetHyperlink();
    void mnuGoToLink_Click();
    void mnuRemoveHyperlink_Click();
    // ---- Saving, closing, article options and the frame (end) ----
    // -- end of the commands built in their own files --

    // ---- Activity fields and Insert Calendar (begin) ----
    // frmNewContent_Activity.cpp: the location and time boxes with the activity's calendar,
    // the handlers the title box shares with them, and Insert > Calendar Activities.
public Q_SLOTS:
    // Writes the activities of a day (as lines at the caret) or of a week (as a table) of the
    // calendar chosen in the Insert Calendar dialog.
    void mnuInsertCalendar_Click();

public:
    // ContentArea (above) names the content area of the text: the week table takes its font.

    // Created hidden with the window; loading shows them in activity mode (ActivityControls).
    Calendar *Calendar1 = nullptr;
    QLineEdit *txtLocation = nullptr;   // at most 50 characters
    QComboBox *cboStartsAt = nullptr;   // the time list; typing stops at 50 characters
    QComboBox *cboEndsAt = nullptr;
    QLabel *Label1_1 = nullptr;         // "&Location"
    QLabel *Label1_2 = nullptr;         // "Starting &Time"
    QLabel *Label1_3 = nullptr;         // "&Ending Time"
    QLabel *Label1_4 = nullptr;         // "<< You can click multiple dates ..."
    QLabel *Label1_5 = nullptr;         // "If necessary, enter more details ..."
    // The calendar, the location and time boxes and their labels: what activity mode shows.
    QList<QWidget *> ActivityControls() const;

    // The day list and the week table, put into the text at the caret. Day numbers are those
    // of the calendar control.
    void InsertDayList(qint32 publicationId, double day);
    void InsertWeekTable(qint32 publicationId, double sunday);

private:
    // Made by the constructor: the activity controls and the title box's handlers.
    void CreateActivityControls();
    void txtTitle_GotFocus();
    void txtTitle_MouseDown();
    void txtTitle_LostFocus();
    void txtTitle_Change();
    void txtLocation_GotFocus();
    void txtLocation_MouseDown();
    void txtLocation_LostFocus();
    // A change of the location or of a time, typed or picked.
    void ActivityField_Change();
    void cboStartsAt_LostFocus();
    void cboEndsAt_LostFocus();
    // Enter in the title or location box moves on as Tab does; true when the key is dropped.
    bool TextBox_KeyPress(QLineEdit *box, int keyAscii);
    // True when the typed character is dropped: the box holds 50 characters already.
    bool TimeBox_KeyPress(QComboBox *box, const QString &typed);
    void TimeBox_LostFocus(QComboBox *box, const QString &field);
    // ---- Activity fields and Insert Calendar (end) ----

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- Loading, saving and the frame (begin) ----
    void Form_Load();
    // The subtemplates menu's entry number k (counted from 0), added where the menu has fewer,
    // showing and carrying the subtemplate's file name.
    QAction *subtemplateEntry(qint32 k, const QString &fileName);
    void loadAuthors();
    void loadContentAreas();
    void loadActivityFields();
    // The save proper: false when the text stays in the window (no title given), true when
    // it was stored.
    bool SaveContent();
    // Typed work is offered for saving before the window closes, by whatever road: true when
    // the window may close (the work saved, or given up), false when it stays with its work.
    bool OfferToSave();
    void storeActivityFields();
    void Form_Activate();
    void Form_Unload();
    void layoutForMode();
    // The colours the editing area shows text and links in where the text sets none.
    void setTextColor(qint32 color);
    void setLinkColor(qint32 color);
    // Marks one entry of an option group and unmarks the others.
    static void markOnly(const QList<QAction *> &group, QAction *marked);
    std::unique_ptr<QEventLoop> m_modalLoop;
    qint32 m_lInitialBackColor = -1;
    qint32 m_lLoadedBackColor = -1; // the editing area's colour once loading has set it
    bool m_bSaving = false;
    QGridLayout *m_upperArea = nullptr; // the title's row, or the calendar and the activity's fields
    // ---- Loading, saving and the frame (end) ----
    void buildMenus();
    void buildToolbar();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const char *command = nullptr);
    // Runs a command of the window by its name; a command not built into this program yet
    // does nothing.
    bool runCommand(const char *name);
    bool runCommand(const char *name, int argument); // a command taking an index or a handle
    void fillMemberDataTags();
    void sendPasteKeystroke();
    bool richTextHasFocus() const;
    // The interception proper, for the clipboard's data or data dropped on the control;
    // true when it has dealt with the paste.
    bool pasteFrom(const QMimeData *source, bool fromClipboard);
    void insertPlainText(const QString &text);
    bool pasteTableFromText(const QString &text);
    void pastePicture(const QMimeData *source);
    void selectCell(int table, int row, int column);

    std::unique_ptr<clsSettings> m_settings;
    QString m_sWorkingFolder;
    QString m_sColorArray;
    qint32 m_lLastPageWidth = 0;
    bool m_bHookOn = false;
    bool m_bLoaded = false;
    int m_pendingKeyUp = 0; // the Ctrl key whose press reached the control
    // The activity boxes' event hooks. Held here, so they go with the window's members, before
    // the boxes are taken down and could report to a window that is no longer whole.
    std::unique_ptr<QObject> m_activityHooks = std::make_unique<QObject>();
};
