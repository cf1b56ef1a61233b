#pragma once

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class Calendar;
class QAction;
class QComboBox;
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

    // ---- Set by the window's caller before it is shown ----------------------------------
    // The data folder: pictures lie in its Cache folder. Loads the paste choice with the
    // network settings.
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    void setPublicationID(qint32 id);

    clsSettings *m_oSettings(); // created on first use
    qint32 MyBackColor = -1;
    qint32 MyForeColor = -1;
    QString HTML;
    qint32 UseWidths = 0;
    bool CalendarOn = false;

    // ---- What the issue content panel sets and reads back for an article (begin) ----
    void setTemplateID(qint32 id);
    qint32 ContentID = 0;      // the rows edited, 0 for a new article; after a save the rows written
    qint32 IssueContentID = 0;
    QString ContentArea;       // empty counts as "(default)"
    qint32 AuthorID = 0;
    QString RTF;
    QString ContentName;       // the title; after a save the title as written
    qint32 IssueID = 0;
    QString IssueName;
    QString IssueSubtitle;
    QDateTime IssueDate;
    qint32 PreserveFont = 0;
    QString HTMLTemplate;      // the placement's subtemplate file
    qint32 ShowTitle = 0;
    qint32 BackToTop = 0;
    qint32 DisplayInHTMLContentAreaList = 0;
    qint32 DisplayInTextContentAreaList = 0;
    qint32 ArticleEntry = 0;   // the Order of a new placement
    QString MyCaption;         // "Article Content" when empty
    bool OK = false;           // the editor wrote the article before it closed
    // Shows the window modally and returns once it has closed. A test answers it instead: a
    // Custom request named "frmNewContent", with the caption as title and the window as extra;
    // the answerer sets the fields above as a save would.
    void showModal();
    // ---- What the issue content panel sets and reads back for an article (end) ----

    // ---- Controls -------------------------------------------------------------------------
    RichTextControl *TXTextControl1 = nullptr;
    SpellChecker *WSpell1 = nullptr; // made on the first check (its dictionary loads then)
    QToolBar *TXButtonBar1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QLineEdit *txtTitle = nullptr;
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
    QAction *mnuContentAreaList = nullptr;
    QAction *mnuArticleTemplate = nullptr;
    QAction *mnuDisplayInHTMLContentAreaList = nullptr;
    QAction *mnuDisplayInTextContentAreaList = nullptr;
    QAction *mnuShowTitle = nullptr;
    QAction *mnuBackToTopLink = nullptr;
    QAction *mnuPreserveFont = nullptr;
    QAction *mnuAuthorName = nullptr;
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
    QAction *mnuHelpContents = nullptr;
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
    void Form_Load();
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
};
