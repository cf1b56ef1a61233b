#pragma once

#include "main/shell/TableRecordset.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;

// The issue details page of the issue pane: the issue's name, subtitle, subject line and date.
// The main window gives it the issue to show (IssueID), sets its name after a rename in the
// tree (IssueName, which raises nothing), lets it save pending edits when it closes, and shuts
// it down. The control lays out its own boxes when its size changes.
class ctlIssue : public QWidget
{
    Q_OBJECT

public:
    explicit ctlIssue(QWidget *parent = nullptr);
    ~ctlIssue() override;

    // Opens the control's table recordset on Issue (index IssueID) through the main database.
    void Init();

    qint32 IssueID() const { return m_lIssueID; }
    // Shows that issue's row in the boxes (0 empties them).
    void setIssueID(qint32 id);

    QString IssueName() const;
    void setIssueName(const QString &name);

    // With a non-empty name, writes name, subtitle, subject line and date into the current Issue
    // row; errors go to the error reporter under "ctlIssue_SaveSettings".
    void SaveSettings();
    // Closes the control's recordset; errors go to the error reporter under "ctlIssue_Shutdown".
    void ShutDown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TableRecordset m_oIssue;
    qint32 m_lIssueID = 0;
    QString m_sIssueName;
    QLabel *m_labName;
    QLabel *m_labSubtitle;
    QLabel *m_labSubject;
    QLabel *m_labDate;
    QLineEdit *m_txtName;
    QLineEdit *m_txtSubtitle;
    QLineEdit *m_txtSubject;
    QDateEdit *m_dtpDate;
};
