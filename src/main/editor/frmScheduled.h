#pragma once

#include <QDateTime>
#include <QDialog>

class Calendar;
class QComboBox;
class QLabel;

// "Schedule Delivery": a day from a month calendar and, unless only a day is asked for, a time
// of day. After OK, ScheduledDate holds the choice; after Cancel it stays invalid (the 0 date).
class frmScheduled : public QDialog
{
    Q_OBJECT

public:
    explicit frmScheduled(QWidget *parent = nullptr);

    qint32 SelectionStyle = 0; // 1: a day only ("Select Date")
    QDateTime ScheduledDate;

    // Shows the window modally. A test answers it instead (formName "frmScheduled"): a QDate or
    // QDateTime for OK, an invalid QVariant for Cancel.
    void showModal();

    Calendar *Calendar1() const { return m_calendar; }
    QComboBox *cboStartsAt() const { return m_startsAt; }

protected:
    // Every way of closing keeps the window's place for the next time.
    void done(int result) override;

private:
    void Form_Load();
    void cmdOK_Click();

    Calendar *m_calendar;
    QComboBox *m_startsAt;
    QLabel *m_instruction;
};
