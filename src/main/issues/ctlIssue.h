#pragma once

#include "main/ground/TableRecordset.h"

#include <QDateTime>
#include <QWidget>

class Calendar;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The issue details page of the issue pane: the issue's name, e-mail subject line, subtitle and
// target date, and its publishing history (the Session rows the sender writes after each run).
// The main window gives it the issue to show (IssueID), sets its name after a rename in the
// tree (IssueName), saves it when the panel as a whole loses the focus (LostFocus) and at
// shut-down, and shuts it down. Typed edits are kept: a pending edit is saved before another
// issue, or the same one again, is loaded into the panel.
class ctlIssue : public QWidget
{
    Q_OBJECT

public:
    explicit ctlIssue(QWidget *parent = nullptr);
    ~ctlIssue() override;

    // Opens the control's table recordset on Issue (index IssueID) through the main database.
    void Init();

    // What the boxes and the calendar show, saved or not.
    QDateTime IssueDate() const;
    QString IssueSubtitle() const;
    QString SubjectLine() const;

    qint32 IssueID() const { return m_lIssueID; }
    // Loads that issue's row and history; an edit still pending for the shown issue is saved first.
    void setIssueID(qint32 id);

    QString IssueName() const;
    // The name given in the tree: shown, kept as the name an emptied name box brings back, and
    // written to the issue's row.
    void setIssueName(const QString &name);

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }

    // With a non-empty name, writes name, subtitle, subject line and date into the shown Issue
    // row; errors go to the error reporter under "ctlIssue_SaveSettings".
    void SaveSettings();
    // Closes the control's recordset; errors go to the error reporter under "ctlIssue_Shutdown".
    void ShutDown();

Q_SIGNALS:
    // The name box was left with a name in it (stored already).
    void ChangeName(const QString &name);
    // The focus moved from a control of the panel to a control outside it.
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutControls();
    void loadSessions();
    void txtIssueName_LostFocus();
    void writeName(const QString &name);

    TableRecordset m_oIssue;
    qint32 m_lIssueID = 0;
    QString m_sIssueName;
    QString m_sWorkingFolder;
    // Set by the user's typing or date pick, cleared by a load or a save.
    bool m_bEdited = false;
    bool m_bLoading = false;

    QLabel *m_labNewsletterNumber;
    QLineEdit *m_txtIssueName;
    QLabel *m_label5;
    QLineEdit *m_txtSubjectLine;
    QLabel *m_labNewsletterName;
    QLineEdit *m_txtSubtitle;
    QLabel *m_labDate;
    Calendar *m_calendar1;
    QLabel *m_label1;
    QTreeWidget *m_lvwSessions;
};
