#pragma once

#include "main/calendar/modCalendarPages.h"
#include "main/ground/TableRecordset.h"

#include <QPoint>
#include <QWidget>

#include <memory>

class Calendar;
class MyTab;
class PreviewBrowser;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class clsSettings;

// The calendar pane: one calendar with its activities, by day or by month, the preview of its
// web pages and their publishing. The main window gives it the data folder and the calendar to
// show (CalendarID, which loads the calendar's settings and lists its dates, then
// CalendarName), sets its name after a rename in the tree (CalendarName, which raises nothing),
// tells it whether it is the pane on view (Displayed), and shuts it down.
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
    // Releases the settings object and closes the recordsets; errors go to the error reporter
    // under "frmActivities_Form_Unload".
    void ShutDown();

    qint32 CalendarID() const { return m_lCalendarID; }
    // Loads the calendar's settings (template and web site), settles its web site, marks its
    // dates and lists them in the Day view.
    void setCalendarID(qint32 id);
    // The name box's text, also while the user edits it.
    QString CalendarName() const;
    void setCalendarName(const QString &name);
    // The calendar's template from its settings (0 none).
    qint32 TemplateID() const;

    // Fills the list for the chosen view after marking the calendar's dates.
    void LoadActivities(const QString &condition = QString());
    void HighlightActivities();
    // Settles the calendar's web site and folder and shows the online address, or hides it and
    // disables Publish when there is none.
    void ValidateCalendarFTP();
    void Progress(const QString &message);

    // The calendar's pages into Preview: a preview run (local) or a publishing run.
    void CreateYear(bool local, bool website);

    void tabMain_AfterTabChange(int index);
    void cmdPublish_Click();
    void labUploadCalendar_Click();
    void cmdAddActivity_Click();
    void cmdEditActivity_Click();
    void cmdDeleteActivity_Click();
    void cmdCalendarSettings_Click();

    // The calendar's values for the page writers.
    modCalendarPages::Calendar PageSettings() const;

Q_SIGNALS:
    // The user left a name box that is not empty, or renamed the calendar in its settings.
    void ChangeName(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    clsSettings &settings();
    void chooseView(int index);
    void calActivities_Changed();
    void calActivities_MonthChanged();
    void showPopupMenu(const QPoint &globalPos);
    QString blankPage() const;

    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    TableRecordset m_oActivity;
    TableRecordset m_oContent;
    TableRecordset m_oActivityInstance;
    qint32 m_lCalendarID = 0;
    QString m_sCalendarName;
    QPoint m_lastPress;
    QObject *m_ctrlTabHook = nullptr;

    QLabel *Label2_0;
    QLineEdit *txtCalendarName;
    QPushButton *cmdCalendarSettings;
    MyTab *tabMain;
    QWidget *fraCalendar;
    Calendar *calActivities;
    QLabel *Label1;
    QRadioButton *optView0;
    QRadioButton *optView1;
    QToolButton *cmdAddActivity;
    QToolButton *cmdEditActivity;
    QToolButton *cmdDeleteActivity;
    QTreeWidget *lvwActivities;
    QWidget *fraPreviewCalendar;
    PreviewBrowser *webPreviewHTML;
    QWidget *fraPublish;
    QLabel *Label2_1;
    QPushButton *cmdPublish;
    QLabel *labUploadCalendar;
    QLabel *labProgress;
    QMenu *mnuPopupMenu;
    QAction *mnuNewActivity;
    QAction *mnuDeleteActivity;
};
