#pragma once

#include "main/ground/TableRecordset.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsContentArea;
class clsSettings;
class MainWindowHost;
class frmNewContent;

// The issue content page of the issue pane: how the issue's content is made, by its content
// style. Style 0 is a template filled with articles (template choice, content areas and the
// articles of the selected area), 1 the issue's own HTML and text, 2 a text e-mail with an
// attached file. The main window opens it (Init), gives it the data folder and the templates,
// the issue to show (IssueID), saves it when the panel as a whole loses the focus (LostFocus)
// and at shut-down, and shuts it down. A choice of template is stored at once and reported
// (TemplateChange); the text fields are stored by SaveSettings, which also runs before
// another issue is loaded into the panel. The articles of the selected area are added, edited,
// removed and reordered here (ctlIssueContent_Articles.cpp), through the content editor and the
// content picker; each change of several places is written as one.
class ctlIssueContent : public QWidget
{
    Q_OBJECT

public:
    explicit ctlIssueContent(QWidget *parent = nullptr);
    ~ctlIssueContent() override;

    // Opens the control's table recordsets on Content, Issue, IssueContent and ContentType.
    void Init();
    // The data folder, handed on to the control's settings object.
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }

    // Loads and shows the issue; text still unsaved for another shown issue is saved first.
    void setIssueID(qint32 id);
    qint32 IssueID() const { return m_lIssueID; }
    // The template whose settings the panel loaded last (0 before any).
    qint32 TemplateID() const;
    qint32 ContentStyle() const { return m_lContentStyle; }
    QString Attachment() const;
    QString HTML() const;
    // The shown issue's date; a row without one gets today's date first.
    QDateTime IssueDate();
    QString SubjectLine() const;

    // Keeping the template list in step with the Template table.
    void AddTemplate(qint32 id, const QString &name);
    void EditTemplate(const QString &name, qint32 id);
    // By id when the text reads as a number, else by exact name.
    void RemoveTemplate(const QString &templateText);
    void ClearTemplates();
    // Loads the template's settings and refills the content-area list; the articles stay.
    void RefreshTemplate(qint32 id);

    // Writes Text, HTML, Attachment and the chosen template when a field differs from the row;
    // errors go to the error reporter under "ctlIssueContent_SaveSettings".
    void SaveSettings();
    // Releases the settings object and closes the recordsets; errors go to the error reporter
    // under "ctlIssueControl_Shutdown".
    void ShutDown();

    void cmdAttachment_Click();
    // Adds an article to the selected content area: new content written in the editor, or
    // stored content picked and placed. The article goes to the bottom of the list, or to the
    // top when the publication says so, and is selected.
    void cmdAddArticle_Click();

Q_SIGNALS:
    // The user's template choice changed the issue's template (new id, then the previous one).
    void TemplateChange(qint32 newTemplateID, qint32 oldTemplateID);
    // The focus moved from a control of the panel to a control outside it.
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    clsSettings &settings();
    std::optional<QSqlRecord> issueRow() const;
    void cboTemplate_Click();
    void fillContentAreas();
    void LoadContent();
    void showForStyle();
    void layoutControls();
    void placeArticleList();

    // The article commands (ctlIssueContent_Articles.cpp).
    MainWindowHost *host() const;
    void takeSnapshot();
    void endSnapshot();
    void hideSnapshot();
    // Runs an article command behind the tree's still picture.
    void behindSnapshot(const std::function<void()> &command);
    // Gives the content editor the issue it writes for: the issue pane's, else this pane's id.
    void tellIssue(frmNewContent &editor) const;
    QTreeWidgetItem *selectedArticle() const;
    QTreeWidgetItem *selectedArea() const;
    // The settings of a content area of the template; an area the template keeps no record of
    // (the "(default)" entry of a template whose one area has a name) has the initial ones.
    std::shared_ptr<clsContentArea> areaSettings(const QString &name);
    QList<QSqlRecord> queryArticles() const;
    void clearArticles();
    void seekArticle(qint32 issueContentId);
    // Writes a placement's Order; a row deleted meanwhile is skipped.
    void writeOrder(qint32 issueContentId, qint32 order);
    void renumberBelowNewTop();
    QTreeWidgetItem *listNewArticle(qint32 issueContentId, const QString &text);
    void addArticle();
    void addNewContent();
    void reuseContent();
    void editArticle();
    void removeArticle();
    void cmdEditArticle_Click();
    void cmdRemoveArticle_Click();
    void lvwContentAreas_DblClick();
    void lvwArticles_DblClick();
    void lvwArticles_ItemClick();
    void lvwArticles_KeyPress(int keyAscii);
    void lvwArticles_KeyUp(int keyCode, int shift);
    void mnuNewArticle_Click();
    void mnuRemoveArticle_Click();
    bool articleMouseEvent(QEvent *event);
    void lvwArticles_MouseDown(Qt::MouseButton button, const QPoint &at);
    void lvwArticles_MouseMove(const QPoint &at);
    void lvwArticles_MouseUp(Qt::MouseButton button, const QPoint &at);
    void lvwArticles_DragOver(const QPoint &at);
    void lvwArticles_DragDrop();
    void setDropHighlight(QTreeWidgetItem *item);
    void exchangeArticles(int first, int second);

    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oContent;
    TableRecordset m_oIssue;
    TableRecordset m_oIssueContent;
    TableRecordset m_oContentType;
    // The shown issue's placements in ascending Order, as last read.
    QList<QSqlRecord> m_oArticles;
    qint32 m_lIssueID = 0;
    qint32 m_lTemplateID = 0;
    qint32 m_lContentStyle = 0;
    bool m_bShowContentAreas = false;
    bool m_bLoading = false;
    // What the article list showed last, so that a refill of the same area keeps its selection.
    qint32 m_lListedIssueID = 0;
    QString m_sListedContentArea;
    // The rows of the selected article, as the last seek found them (none when it found none).
    std::optional<QSqlRecord> m_rIssueContent;
    std::optional<QSqlRecord> m_rContent;
    // The last press in the article list, in twips from the list's top-left corner.
    float m_sngMouseX = 0;
    float m_sngMouseY = 0;
    // Armed by a left press in the article list: a pointer move then begins a drag.
    bool m_bDragging = false;
    bool m_bInDrag = false;
    QTreeWidgetItem *m_oDragItem = nullptr;
    QTreeWidgetItem *m_oDropHighlight = nullptr;

    QToolButton *m_cmdAddArticle;
    QToolButton *m_cmdEditArticle;
    QToolButton *m_cmdRemoveArticle;
    QLabel *m_labTemplate;
    QComboBox *m_cboTemplate;
    QToolButton *m_cmdHTMLNewTemplate;
    QLabel *m_labContentAreas;
    QTreeWidget *m_lvwContentAreas;
    QTreeWidget *m_lvwArticles;
    QLabel *m_labSubjectLine;
    QLineEdit *m_txtSubjectLine;
    QLabel *m_labAttachment;
    QLineEdit *m_txtAttachment;
    QToolButton *m_cmdAttachment;
    QLabel *m_labHTML;
    QPlainTextEdit *m_txtHTML;
    QLabel *m_labText;
    QPlainTextEdit *m_txtText;
    QMenu *m_mnuPopupMenu;
    QAction *m_mnuNewArticle;
    QAction *m_mnuRemoveArticle;
};
