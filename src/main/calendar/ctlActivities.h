#pragma once

#include "main/shell/TableRecordset.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class clsSettings;

// The calendar pane: one calendar with its activities. The main window gives it the data folder
// and the calendar to show (CalendarID, which loads the calendar's settings and activities),
// sets its name after a rename in the tree (CalendarName, which raises nothing), tells it
// whether it is the pane on view (Displayed), and shuts it down.
class ctlActivities : public QWidget
{
    Q_OBJECT

public:
    explicit ctlActivities(QWidget *parent = nullptr);
    ~ctlActivities() override;

    bool Displayed = false;

    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }
    // Clears the activity list and opens the recordsets on Activity, Content and ActivityInstance.
    void Init();

    qint32 CalendarID() const { return m_lCalendarID; }
    // Loads the calendar's settings (its template) and its activities; errors go to the error
    // reporter under "ctlActivities_CalendarID".
    void setCalendarID(qint32 id);
    QString CalendarName() const { return m_sCalendarName; }
    void setCalendarName(const QString &name);
    // The calendar's template from its settings (0 none).
    qint32 TemplateID() const { return m_lTemplateID; }

    // Releases the settings object and closes the recordsets; errors go to the error reporter
    // under "frmActivities_Form_Unload".
    void ShutDown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oActivity;
    TableRecordset m_oContent;
    TableRecordset m_oActivityInstance;
    qint32 m_lCalendarID = 0;
    qint32 m_lTemplateID = 0;
    QString m_sCalendarName;
    QLabel *m_labName;
    QLineEdit *m_txtName;
    QListWidget *m_lstActivities;
};
