#pragma once

#include "main/shell/TableRecordset.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsSettings;

// The issue content page of the issue pane: how the issue's content is made, by its content
// style. Style 0 is a template filled with articles (template choice, content areas and the
// articles of the selected area), 1 the issue's own HTML and text, 2 a text e-mail with an
// attached file. The main window opens it (Init), gives it the data folder and the templates,
// the issue to show (IssueID), saves it when the panel as a whole loses the focus (LostFocus)
// and at shut-down, and shuts it down. A choice of template is stored at once and reported
// (TemplateChange); the text fields are stored by SaveSettings, which also runs before
// another issue is loaded into the panel.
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
};
