/*
 * Runs the pane's commands for adding, editing and deleting activities and for changing the
 * calendar's settings. Add and edit fill an editor window, show it modally and, when it closes
 * with OK, hand its values to modActivityEditing, which writes the rows; the settings command
 * stores its dialog's values through clsSettings. These three hold a SnapshotFrame for their whole
 * run and give its reporter to an ErrorTrap, so the tree's picture is hidden again on success, on
 * cancel and on error. After activities change, the list and the marked dates are refreshed.
 */
#include "main/calendar/ctlActivities.h"

#include "main/calendar/frmCalendarSettings.h"
#include "main/calendar/modActivityEditing.h"
#include "main/editor/frmNewContent.h"
#include "main/ground/Calendar.h"
#include "main/ground/MainWindowHost.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTreeWidget>


namespace {

// The first date of the editor's "yyyy/mm/dd" lines.
QDate firstDate(const QString &dates)
{
    // An edited occurrence takes a single date, so further lines are ignored: "2024/03/05"
    // followed by "2024/03/12" gives 5 March 2024. Text in another form gives an invalid date.
    const QString line = dates.section(QStringLiteral("\r\n"), 0, 0).trimmed();
    return QDate::fromString(line, QStringLiteral("yyyy/MM/dd"));
}

// Place and times are cut to 50 characters here; the name passes at full length and is cut to 100
// in SetActivity.
modActivityEditing::Activity editedActivity(frmNewContent &editor)
{
    modActivityEditing::Activity a;
    a.contentId = editor.ContentID;
    a.name = editor.ContentName;
    a.location = editor.Location.left(50);
    a.startTime = editor.StartTime.left(50);
    a.endTime = editor.EndTime.left(50);
    return a;
}

QString text(const QVariant &v)
{
    return modExtLib::ValueOrDefault(v, QString()).toString();
}

// The frame of a command that opens a modal window over the main window: the tree's picture
// frozen while it is up, and hidden again after it, also before an error is reported.
class SnapshotFrame
{
public:
    // The host may be null, so each use of m_main is tested first.
    explicit SnapshotFrame(QWidget *w)
        : m_main(MainWindowHost::of(w))
    {
        if (m_main)
            m_main->TakeSnapshot();
    }
    ErrorTrap::Reporter reporter() const
    {
        // The lambda copies the host pointer rather than capturing this, so it does not depend on
        // the frame's lifetime. The picture is hidden before the error is reported.
        MainWindowHost *main = m_main;
        return [main](qint32 number, const QString &description, const QString &procedure, const QString &extra) {
            if (main)
                main->HideSnapshotAfterDialog();
            return modBrevant::ReportError(number, description, procedure, extra);
        };
    }
    void end()
    {
        if (m_main)
            m_main->HideSnapshotAfterDialog();
    }

private:
    MainWindowHost *m_main;
};

}

void ctlActivities::cmdAddActivity_Click()
{
    SnapshotFrame frame(this);
    ErrorTrap trap(QStringLiteral("frmActivities_cmdNewActivity_Click"), frame.reporter());
    if (!trap.run([&] {
            frmNewContent editor(window());
            editor.setWorkingFolder(modExtLib::AddBackslash(m_sWorkingFolder));
            editor.CalendarOn = true;
            // The day chosen in the calendar is offered as the first date, in the same
            // "yyyy/MM/dd" form that OccurrenceDate later parses.
            editor.Dates = Calendar::ToDate(calActivities->Value()).toString(QStringLiteral("yyyy/MM/dd"));
            editor.MyBackColor = -1;
            editor.MyForeColor = -1;
            editor.MyCaption = tr("New Activity");
            editor.showModal();
            // A cancel only leaves the lambda. It is not an error, so frame.end() below still runs
            // and hides the picture.
            if (!editor.OK)
                return;
            modActivityEditing::AddActivity(modBrevant::m_oMainDatabase, m_lCalendarID, editedActivity(editor), editor.Dates);
            LoadActivities();
            HighlightActivities();
        }))
        return;
    frame.end();
}

// Edits the list's current occurrence. The rows are read afresh from the database, the user
// settles the scope before the editor opens, and EditOccurrence applies the result.
void ctlActivities::cmdEditActivity_Click()
{
    QTreeWidgetItem *item = lvwActivities->currentItem();
    // In a tree widget the current item can be unselected, so both are checked. Returning before
    // the frame is built means no picture is taken for nothing.
    if (!item || !item->isSelected())
        return;
    SnapshotFrame frame(this);
    ErrorTrap trap(QStringLiteral("frmActivities_cmdModify_Click"), frame.reporter());
    if (!trap.run([&] {
            const Db &db = modBrevant::m_oMainDatabase;
            // Column 0 of each list item carries the ActivityInstanceID under Qt::UserRole; the
            // delete command reads the same value.
            const qint32 occurrenceId = item->data(0, Qt::UserRole).toInt();
            const auto occurrence = db.find(QStringLiteral("ActivityInstance"), {QStringLiteral("ActivityInstanceID")}, {occurrenceId});
            if (!occurrence)
                return;
            const qint32 activityId = occurrence->value(QStringLiteral("ActivityID")).toInt();
            const auto activity = db.find(QStringLiteral("Activity"), {QStringLiteral("ActivityID")}, {activityId});
            if (!activity)
                return;
            const qint32 contentId = activity->value(QStringLiteral("ContentID")).toInt();
            // A ContentID of 0 means the activity has no content row, and the lookup is skipped.
            const auto content = contentId > 0
                ? db.find(QStringLiteral("Content"), {QStringLiteral("ContentID")}, {contentId})
                : std::optional<QSqlRecord>();
            using modActivityEditing::Scope;
            // Stays WholeActivity for an activity with one occurrence, where the question below
            // would make no difference.
            Scope scope = Scope::WholeActivity;
            frmNewContent editor(window());
            editor.setWorkingFolder(modExtLib::AddBackslash(m_sWorkingFolder));
            editor.ContentID = contentId;
            if (modActivityEditing::Occurrences(db, activityId) > 1) {
                const int answer = MessageBox::show(
                    tr("This is a repeated activity. Do you want to apply your changes to all occurrences of this activity?"),
                    MessageBox::YesNo | MessageBox::Question, tr("Apply Change to All Occurrences?"), this);
                scope = answer == MessageBox::Yes ? Scope::AllOccurrences : Scope::ThisOccurrence;
                // The other occurrences go on using the content row, so the editor is not given
                // its id. The row's text is still loaded below as the starting point.
                if (scope == Scope::ThisOccurrence)
                    editor.ContentID = 0;
            }
            editor.CalendarOn = true;
            editor.ContentName = text(activity->value(QStringLiteral("ActivityName")));
            editor.Location = text(activity->value(QStringLiteral("Location")));
            editor.StartTime = text(activity->value(QStringLiteral("ActivityTime")));
            editor.EndTime = text(activity->value(QStringLiteral("ActivityEndTime")));
            // Must follow the activity's values: when a content row exists, its name replaces the
            // activity's name in the editor.
            if (content) {
                editor.RTF = text(content->value(QStringLiteral("RTF")));
                editor.ContentName = text(content->value(QStringLiteral("ContentName")));
                editor.UseWidths = content->value(QStringLiteral("UseWidths")).toInt() != 0 ? 1 : 0;
            }
            editor.MyBackColor = -1;
            // Keeps the date part and changes its separators: "2024-03-05T18:00:00" becomes
            // "2024/03/05", which firstDate can read back.
            editor.Dates = text(occurrence->value(QStringLiteral("ActivityDate"))).left(10).replace(u'-', u'/');
            editor.MyCaption = tr("Edit Activity");
            editor.showModal();
            if (!editor.OK)
                return;
            modActivityEditing::EditOccurrence(db, m_lCalendarID, occurrenceId, scope, editedActivity(editor),
                                               firstDate(editor.Dates));
            LoadActivities();
            HighlightActivities();
        }))
        return;
    frame.end();
}

void ctlActivities::cmdDeleteActivity_Click()
{
    ErrorTrap::call(QStringLiteral("frmActivities_cmdDelete_Click"), [&] {
        // The second button, No, is the default, so pressing Enter at once deletes nothing.
        const int answer = MessageBox::show(tr("Are you sure that you want to delete the selected activities?"),
                                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                            tr("Delete Activities?"), this);
        if (answer != MessageBox::Yes)
            return;
        // The ids are collected before anything is deleted or the list is refilled. With nothing
        // selected the list is empty and no row is touched.
        QList<qint32> ids;
        for (int i = 0; i < lvwActivities->topLevelItemCount(); ++i)
            if (lvwActivities->topLevelItem(i)->isSelected())
                ids << lvwActivities->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        modActivityEditing::DeleteOccurrences(modBrevant::m_oMainDatabase, ids);
        LoadActivities();
        HighlightActivities();
    });
}

// Shows the settings dialog and does the storing that the dialog leaves to its caller. A cancel
// leaves settings and name as they were.
void ctlActivities::cmdCalendarSettings_Click()
{
    SnapshotFrame frame(this);
    ErrorTrap trap(QStringLiteral("ctlActivities_cmdCalendarSettings_Click"), frame.reporter());
    if (!trap.run([&] {
            frmCalendarSettings dialog(window());
            dialog.PublicationName = txtCalendarName->text();
            dialog.setWorkingFolder(m_sWorkingFolder);
            dialog.m_lPublicationID = m_lCalendarID;
            dialog.exec();
            if (!dialog.OKToSave)
                return;
            // The new name goes to the box, the member and the ChangeName signal together;
            // clsSettings is not given it.
            if (dialog.PublicationName != txtCalendarName->text()) {
                txtCalendarName->setText(dialog.PublicationName);
                m_sCalendarName = dialog.PublicationName;
                Q_EMIT ChangeName(dialog.PublicationName);
            }
            clsSettings store;
            store.setWorkingFolder(m_sWorkingFolder);
            // The id is set before the fields are filled, because setting it loads the stored
            // values and would overwrite them.
            store.setPublicationID(m_lCalendarID);
            store.m_lDefaultFTP = dialog.m_lDefaultFTP;
            store.m_lDefaultTemplate = dialog.m_lDefaultTemplate;
            store.m_sDefaultFTPFolder = dialog.m_sDefaultFTPFolder;
            store.m_sExtension = dialog.m_sExtension;
            store.m_sDateFormat = dialog.m_sDateFormat;
            store.m_lCalendarMonths = dialog.m_lCalendarMonths;
            store.m_sWebFileName = dialog.m_sWebFileName;
            store.SavePublication();
            // The pane's own settings object is reloaded after the save, so that the template and
            // web site ids used next are the new ones. ValidateCalendarFTP comes after this for
            // the same reason.
            clsSettings &s = settings();
            s.setPublicationID(m_lCalendarID);
            s.setTemplateID(s.m_lDefaultTemplate);
            s.setFTPID(s.m_lDefaultFTP);
            ValidateCalendarFTP();
            if (MainWindowHost *main = MainWindowHost::of(this)) {
                main->VerifyTemplate(dialog.m_lDefaultTemplate);
                main->BoldTreeItem(QStringLiteral("!template") + QString::number(dialog.m_lDefaultTemplate));
            }
            // A preview on view was built with the old settings, so it is run again; a hidden one
            // is left alone.
            if (fraPreviewCalendar->isVisible())
                tabMain_AfterTabChange(1);
        }))
        return;
    frame.end();
}
