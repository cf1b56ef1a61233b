#pragma once

#include <QDialog>

class Calendar;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Insert Calendar": the first step of the editor's Insert > Calendar Activities. The user
// picks a calendar publication and a day, or the Sunday-to-Saturday week of a day; the days
// on which the chosen calendar has activities are highlighted in the month shown. The caller
// creates a fresh dialog for each use, shows it modally and, when Date1 is above zero, reads
// the other fields. The dialog writes nothing to the database.
class frmDateRange : public QDialog
{
    Q_OBJECT

public:
    explicit frmDateRange(QWidget *parent = nullptr);

    // Day numbers as the calendar control keeps them (whole days since 30 December 1899).
    double Date1 = 0;           // the day, or the week's Sunday; 0 when the user did not insert
    double Date2 = 0;           // the week's Saturday (a week only)
    qint32 SelectionRange = 0;  // 0 a day, 1 a week
    qint32 PublicationID = 0;   // the calendar chosen; 0 while the list is empty

    // Loads the dialog and shows it modally. With a test's answerer installed the dialog is
    // shown without waiting and the answerer is asked (formName "frmDateRange", extra: the
    // dialog as a QObject*) so that it can work the real controls; a dialog still open
    // afterwards is cancelled.
    void showModal();

    Calendar *Calendar1 = nullptr;
    QComboBox *cboView = nullptr;

    void cboView_Click();
    void Calendar1_Click();
    void Calendar1_MonthChanged();
    void optInsert_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void HighlightDates();
    void selectWeek();

    QLabel *m_label1 = nullptr;
    QLabel *m_labCalendar = nullptr;
    QRadioButton *m_optInsert[2] = {nullptr, nullptr};
    // The month whose activity days are highlighted now: a day picked in a neighbouring month
    // shows that month without the control's month event.
    double m_highlightedMonth = -1;
    bool m_unloaded = false;
};
