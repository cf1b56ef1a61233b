#pragma once

#include "main/shell/TableRecordset.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class clsSettings;

// The issue content page of the issue pane: the issue's articles by content area and its
// template. The main window gives it the data folder and the issue to show, offers it the
// templates as it lists them, lets it save pending edits when it closes, and shuts it down.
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

    qint32 IssueID() const { return m_lIssueID; }
    void setIssueID(qint32 id);
    // The template chosen for the issue (0 none).
    qint32 TemplateID() const;

    // A template the issue may use, as the template list is loaded.
    void AddTemplate(qint32 id, const QString &name);
    void ClearTemplates();

    // Writes the template choice into the current Issue row when it differs from the stored one;
    // errors go to the error reporter under "ctlIssueContent_SaveSettings".
    void SaveSettings();
    // Releases the settings object and closes the recordsets; errors go to the error reporter
    // under "ctlIssueControl_Shutdown".
    void ShutDown();

Q_SIGNALS:
    // The focus moved from a control of the panel to a control outside it.
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oContent;
    TableRecordset m_oIssue;
    TableRecordset m_oIssueContent;
    TableRecordset m_oContentType;
    qint32 m_lIssueID = 0;
    qint32 m_lStoredTemplateID = 0;
    QLabel *m_labTemplate;
    QComboBox *m_cboTemplate;
};
