#pragma once

#include "main/ground/TableRecordset.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class MyTab;
class PreviewBrowser;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsContent;
class clsSettings;

// The template editor pane: one template's name, its HTML file with the look and content areas
// of that file, its text e-mail template, its RSS templates and its merge defaults. The main
// window gives it the data folder and the template to show, sets its name after a rename in
// the tree (TemplateName, which raises nothing), tells it whether it is the pane on view
// (Displayed: the editor switches its own tabs by keyboard only then), saves it when it loses
// the focus or the window closes, and shuts it down.
//
// Calling order: setWorkingFolder, Init, then setTemplateName and setTemplateID for each
// template opened, SaveSettings any number of times, ShutDown last.
class ctlTemplate : public QWidget
{
    Q_OBJECT

public:
    explicit ctlTemplate(QWidget *parent = nullptr);
    ~ctlTemplate() override;

    bool Displayed = false;

    // The data folder, given to the control's settings object (made on first use).
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    // Opens the control's table recordset on MergeDefault.
    void Init();

    // The text of the name box, also while a name is being typed.
    QString TemplateName() const;
    void setTemplateName(const QString &name);
    qint32 TemplateID() const { return m_lTemplateID; }
    // Loads the template with that id into every tab.
    void setTemplateID(qint32 id);

    // Saves the template being edited when its name box is not empty and its HTML file exists;
    // returns the template's id. Errors go to the error reporter under "ctlTemplate_SaveSettings".
    qint32 SaveSettings();
    // Renders the template with sample data into Temp/~preview.htm and shows it.
    void ShowHTMLTemplate();
    // Releases the settings object and closes the recordset; errors go to the error reporter
    // under "ctlTemplate_ShutDown".
    void ShutDown();

    // How many times the preview was rendered (what F5 asks for).
    int previewCount() const { return m_previewCount; }

    // ---- Sample previews and regeneration ---------------------------------------------------
    // The text preview of the text template in txtTextFile, with sample values in the issue view.
    void ShowTextTemplate();
    // A wizard template with the section of `view` (0 issue, 1 archive, 2 calendar, 3 card)
    // uncovered and, with `sample`, its tags filled with sample values in `fontName`; any
    // other view leaves the text as it is.
    static QString SampleHTML(const QString &templateText, int view, bool sample, const QString &fontName);
    // The text template with sample values, in the issue view with `sample` only.
    static QString SampleText(const QString &text, int view, bool sample);
    // Generates the wizard template again over its own file from the look and the section
    // bodies held in the template's settings; nothing for a custom template or an all-black look.
    void BuildTemplate();
    // Edits one section body (0 issue, 1 archive, 2 calendar, 3 card) in the body editor; a
    // saved body is stored, the settings saved, the template generated again and previewed.
    void EditBody(qint32 bodyType);
    // The colours the colour dialog offers as the template's: decimal numbers joined by TAB,
    // each once, in the order first added; kept for the life of the editor.
    void AddColor(qint32 color);
    QString ColorArray() const { return m_sColorArray; }
    // True while the template loaded is not a wizard template: the look handlers then do nothing.
    bool CustomTemplate() const { return m_bCustomTemplate; }
    // The content area dialog for one area of the template. OK writes back what was changed
    // (an unset colour stays unset unless one is picked), saves the settings, carries a changed
    // flag to the articles of the template's issues, and generates and previews the template
    // again; Cancel changes nothing.
    void EditContentArea(const QString &areaName);
    // The full path of the template's own HTML file (its Cache row's source).
    QString HTMLFilePath() const;
    // A sample calendar of four months from the current one (by the clock), two to a row, for
    // the calendar view of the preview; made anew each time.
    static QString CreateCalendar();
    // One month: its title linking to a fixed page, the day names and up to six weeks.
    // `firstDay` is the first day of the month.
    static QString CreateMonth(const QDate &firstDay);
    // ---- end of sample previews and regeneration -----------------------------------------
    // ---- Template editor: files, fonts, text and merge defaults ------------------------------
    QString FontName() const { return m_sFontName; }
    void setFontName(const QString &name) { m_sFontName = name; }
    qint32 FontSize() const { return m_lFontSize; }
    void setFontSize(qint32 size) { m_lFontSize = size; }
    qint32 FontColor() const { return m_lFontColor; }
    void setFontColor(qint32 colour) { m_lFontColor = colour; }
    QString HTMLSubtemplates() const { return m_sHTMLSubtemplates; }
    void setHTMLSubtemplates(const QString &text) { m_sHTMLSubtemplates = text; }
    // The cached copy's name; setting it shows the copy's source path in txtHTMLFile.
    QString HTMLFile() const { return m_sHTMLFileValue; }
    void setHTMLFile(const QString &name);
    QString TextFile() const;
    void setTextFile(const QString &path);
    // 0 unless the text is wrapped and the width box holds a number (rounded half to even).
    qint32 TextWidth() const;
    void setTextWidth(qint32 width);
    QString RSSFile() const;
    void setRSSFile(const QString &path);
    QString ItemFile() const;
    void setItemFile(const QString &path);
    // The settings object of the loaded template (nullptr before the working folder is set).
    clsSettings *Settings() const { return m_oSettings.get(); }

    // The caching step: makes sure the source file has its Cache row and a fresh copy in the
    // data folder's Cache folder, and gives the copy's full path. A copy that fails throws and
    // leaves the Cache row as it was.
    QString CacheTemplateFile(const QString &sourcePath);

    // The button and key handlers, public so that the main window and tests can run them.
    void cmdOpenHTMLFile_Click();
    void cmdOpenEditor_Click();
    void cmdRSSFindTemplate_Click();
    void cmdItemTemplate_Click();
    void cmdTextFindTemplate_Click();
    void cmdTextNewTemplate_Click();
    void chkWrap_Click();
    void tabTemplate_AfterTabChange(int index);
    void tabHTML_AfterTabChange(int index);
    // Tab (shift 0), Ctrl+Tab (2) and Ctrl+Shift+Tab (3) before the focus moves on: true when
    // the key was taken. Ctrl+Tab shows the next tab, Ctrl+Shift+Tab the one before, and the
    // focus goes into the tab shown.
    bool WinHook1_KeyDownHook(int shift);
    // Opens the default-value editor on the selected row of lvwMerge.
    void EditMergeDefault();
    // True while a merge default is being edited.
    bool MergeEditing() const { return !m_txtMerge.isNull(); }
    // Whether the pane takes F5 itself while that widget has the focus (its own controls; the
    // browser view's page is not one of them).
    bool TakesF5(const QWidget *focus) const;
    // The text a new text template's file is named by: the characters no file name may hold,
    // separators and leading dots replaced, so the file stays in its folder.
    static QString TextTemplateFileName(const QString &templateName);

    // ---- Look, content areas and preview switches -------------------------------------------
    // Each look change of a wizard template is stored in the settings, the settings file
    // written, the template generated again and the preview drawn; nothing is stored while a
    // template is being loaded.
    void cboStyle_Click();
    void cmdColor_Click(int index);
    void cboFontName_Click();
    void cboFontSize_Click();
    void chkIncludeLink_Click();
    void cboImages_Click();
    void cboImages_LostFocus();
    void cboBackground_Click();
    void cboBackground_LostFocus();
    void cboAlignment_Click();
    void cmdSelectLogo_Click();
    void cmdBackground_Click();
    void cmdLink_Click();
    // The content area of the selected row in its dialog; the popup menu's commands on it.
    void cmdHTMLContentArea_Click();
    void lvwContentAreas_DblClick();
    void lvwContentAreas_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void lvwContentAreas_MouseUp(Qt::MouseButton button);
    void mnuSubtemplates_Click();
    void mnuBackgroundColor_Click();
    void mnuTextColor_Click();
    void mnuLinkColor_Click();
    void mnuShowTitles_Click();
    void mnuBackToTop_Click();
    void cboHTMLPreview_Click();
    void chkHTMLSample_Click();
    void cmdRefresh_Click();
    void chkTextSample_Click();
    void cmdContent_Click();
    // Gives the articles of every issue made with the template the area's flag(s), in one
    // transaction; "(default)" reaches articles placed without an area name too. A flag that
    // is not given is left alone.
    static void CarryAreaFlags(qint32 templateId, const QString &areaName, std::optional<qint32> showTitles,
                               std::optional<qint32> backToTop);
    // ---- end of look, content areas and preview switches -------------------------------------


Q_SIGNALS:
    // The name box was left holding a name (changed or not).
    void ChangeName(const QString &newName);
    // The focus moved from a control of the pane to a control outside it.
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void setUp();
    void LoadEditors();
    void LoadMergeFields();
    void fillContentAreas(int minimumFontNameLength);
    // The controls and look tabs of the template's kind, as its HTML tells it: a custom
    // template's file, editors and areas, or a wizard template's look. The look handlers go by
    // the kind set here.
    void showTemplateKind(const clsContent &content);
    // The frame's first control in tab order that takes the focus and whose keys the pane sees.
    QWidget *firstKeyControl(QWidget *frame) const;
    // Ctrl+Tab and Ctrl+Shift+Tab from any control of the pane, the preview's page included.
    void watchTabKeys();
    void chkBackground_Click();
    void chkLogo_Click();
    void connectLook();
    void areaColor(int which);
    void areaFlag(bool titles);
    void layoutControls();
    void watchFamily(QLineEdit *box);
    void textBoxKeyPress(QLineEdit *box, QKeyEvent *key);
    void textBoxFocusLost(QLineEdit *box);
    void commitMergeEdit();
    // Stores the default being typed and opens the next row's (the first after the last).
    void editNextMergeDefault();

    // ---- State ----
    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oMergeDefault;
    QString m_sTemplateName;
    qint32 m_lTemplateID = 0;
    int m_previewCount = 0;
    // ---- sample previews and regeneration ----
    QString m_sColorArray;
    clsSettings &previewSettings();
    // ---- end of sample previews and regeneration ----
    bool m_bLoading = false;
    bool m_bCustomTemplate = false;
    bool m_bDialogOpen = false;
    QString m_sFontName;
    qint32 m_lFontSize = 0;
    qint32 m_lFontColor = 0;
    QString m_sHTMLSubtemplates;
    QString m_sHTMLFileValue;
    qint32 m_lWrapWidth = 0;
    QPointer<QLineEdit> m_txtMerge;       // the open default-value editor
    QTreeWidgetItem *m_oMergeItem = nullptr; // the row being edited
    // The look controls' event watcher. Held here rather than as a child, so it goes with the
    // pane's members, before the controls it watches are taken down.
    std::unique_ptr<QObject> m_lookEvents;

public:
    // ---- Controls, by their names ----
    QLabel *Label2 = nullptr;
    QLineEdit *txtTemplateName = nullptr;
    MyTab *tabTemplate = nullptr;
    QMenu *mnuPopupMenu = nullptr;
    QMenu *mnuPopupEditMenu = nullptr;
    QFrame *fraHTMLTemplate = nullptr;
    QFrame *fraTextTemplate = nullptr;
    QFrame *fraRSSTemplate = nullptr;
    QFrame *fraMerge = nullptr;
    // HTML tab
    QToolButton *cmdRefresh = nullptr;
    std::array<QLabel *, 3> labAdvanced{};
    QComboBox *cboHTMLPreview = nullptr;
    QCheckBox *chkHTMLSample = nullptr;
    PreviewBrowser *WebBrowser1 = nullptr;
    MyTab *tabHTML = nullptr;
    QFrame *fraColors = nullptr;
    QFrame *fraPictures = nullptr;
    QFrame *fraContentAreas = nullptr;
    QFrame *fraOptions = nullptr;
    QComboBox *cboStyle = nullptr;
    std::array<QLabel *, 4> picColor{};
    std::array<QToolButton *, 4> cmdColor{};
    QCheckBox *chkLogo = nullptr;
    QComboBox *cboImages = nullptr;
    QToolButton *cmdSelectLogo = nullptr;
    QToolButton *cmdLink = nullptr;
    QLabel *Label6 = nullptr;
    QComboBox *cboAlignment = nullptr;
    QCheckBox *chkBackground = nullptr;
    QComboBox *cboBackground = nullptr;
    QToolButton *cmdBackground = nullptr;
    QTreeWidget *lvwContentAreas = nullptr;
    QToolButton *cmdHTMLContentArea = nullptr;
    QComboBox *cboFontName = nullptr;
    QComboBox *cboFontSize = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *cmdContent = nullptr;
    QCheckBox *chkIncludeLink = nullptr;
    QLineEdit *txtHTMLFile = nullptr;
    QToolButton *cmdOpenHTMLFile = nullptr;
    QComboBox *cboEditors = nullptr;
    QPushButton *cmdOpenEditor = nullptr;
    // Text tab
    QLineEdit *txtTextFile = nullptr;
    QToolButton *cmdTextFindTemplate = nullptr;
    QToolButton *cmdTextNewTemplate = nullptr;
    QCheckBox *chkWrap = nullptr;
    QLabel *labTextWidth = nullptr;
    QLineEdit *txtTextWidth = nullptr;
    QCheckBox *chkTextSample = nullptr;
    QLabel *labTextPreview = nullptr;
    QPlainTextEdit *txtTextPreview = nullptr;
    // RSS tab
    QLineEdit *txtRSSTemplate = nullptr;
    QToolButton *cmdRSSFindTemplate = nullptr;
    QLineEdit *txtItemTemplate = nullptr;
    QToolButton *cmdItemTemplate = nullptr;
    // Merge Data Defaults tab
    QLabel *Label7 = nullptr;
    QTreeWidget *lvwMerge = nullptr;

private:
    // The controls whose keys the pane sees first (its key preview).
    QSet<const QWidget *> m_keyPreviewed;
};
