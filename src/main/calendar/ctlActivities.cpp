/*
 * Edits the activities of one calendar on three tabs: a date grid with a list, a preview of the
 * generated pages, and publishing. Setting the calendar id drives the rest: it points the settings
 * at the calendar, settles the upload site and folder, marks the grid and fills the list. Clicks
 * on the grid and the view options then reload the list for a day or a month. One settings object,
 * created on first use, serves the folder check, the link and the page data, while publishing
 * checks a fresh one. The working folder has to be set before pages are previewed or published,
 * because their paths start with it.
 */
#include "main/calendar/ctlActivities.h"

#include "main/calendar/frmCalendarSettings.h"
#include "main/calendar/modActivityEditing.h"
#include "main/publish/frmUploadProgress.h"
#include "main/publish/modFtpSites.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/Calendar.h"
#include "main/ground/MyTab.h"
#include "main/ground/ButtonIcons.h"
#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "platform/Twips.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// The SQL below compares dates as text, which works because year, month and day stand in that
// order with leading zeros: 5 March 2024 becomes 2024-03-05 and sorts before 2024-03-10.
QString sqlDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Positions in this control are given in twips and converted per axis. At 15 twips to the pixel, a
// width of 1290 becomes 86 pixels.
QRect place(int left, int top, int width, int height)
{
    return QRect(Twips::toPixelsX(left), Twips::toPixelsY(top), Twips::toPixelsX(width), Twips::toPixelsY(height));
}

// A label or button keeps at least its text's size at the system font.
void fit(QWidget *w, int left, int top, int width = 0, int height = 0)
{
    // The given width and height are lower limits. Left at zero, they let the size hint decide
    // alone; otherwise a longer translated caption widens the control instead of being cut off.
    const QSize hint = w->sizeHint();
    const QRect r = place(left, top, width, height);
    w->setGeometry(r.x(), r.y(), qMax(r.width(), hint.width()), qMax(r.height(), hint.height()));
}

// Sees Ctrl+Tab before the focused window does, anywhere in the control's window.
class CtrlTabHook : public QObject
{
public:
    // The callback returns true when it has used the key, and that result decides whether the
    // event goes any further.
    CtrlTabHook(QObject *parent, std::function<bool()> handle)
        : QObject(parent)
        , m_handle(std::move(handle))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // As a filter on the application this runs for the events of all its widgets, so the type
        // is tested first. The cast below is valid only for key events.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must equal Ctrl exactly, so combinations with Shift or Alt pass through.
        // The callback stands last and runs only for a real match.
        return key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier && m_handle();
    }

private:
    std::function<bool()> m_handle;
};

}

ctlActivities::ctlActivities(QWidget *parent)
    : QWidget(parent)
{
    Label2_0 = new QLabel(tr("&Name"), this);
    Label2_0->setObjectName(QStringLiteral("Label2_0"));
    txtCalendarName = new QLineEdit(this);
    txtCalendarName->setObjectName(QStringLiteral("txtCalendarName"));
    Label2_0->setBuddy(txtCalendarName);
    cmdCalendarSettings = new QPushButton(tr("&Settings..."), this);
    cmdCalendarSettings->setObjectName(QStringLiteral("cmdCalendarSettings"));
    cmdCalendarSettings->setToolTip(tr("Edit the settings for this Publication"));

    tabMain = new MyTab(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    tabMain->setNumberOfTabs(3);
    tabMain->setCaption(0, tr("Edit Calendar"));
    tabMain->setCaption(1, tr("Preview"));
    tabMain->setCaption(2, tr("Publish"));

    // The three frames are siblings of the tab control, not its children. Being created after it,
    // they stack above it, and tabMain_AfterTabChange decides which one is visible.
    fraCalendar = new QWidget(this);
    fraCalendar->setObjectName(QStringLiteral("fraCalendar"));
    calActivities = new Calendar(fraCalendar);
    calActivities->setObjectName(QStringLiteral("calActivities"));
    // The start date is set before the Changed signal is connected below, so building the control
    // does not start a database query.
    calActivities->setValue(Calendar::DateValue(QDate::currentDate()));
    Label1 = new QLabel(tr("View"), fraCalendar);
    Label1->setObjectName(QStringLiteral("Label1"));
    optView0 = new QRadioButton(tr("&Day"), fraCalendar);
    optView0->setObjectName(QStringLiteral("optView_0"));
    optView1 = new QRadioButton(tr("&Month"), fraCalendar);
    optView1->setObjectName(QStringLiteral("optView_1"));
    optView0->setChecked(true);
    const auto toolButton = [&](const char *name, const QString &tip, const QIcon &icon) {
        auto *b = new QToolButton(fraCalendar);
        b->setObjectName(QLatin1StringView(name));
        b->setToolTip(tip);
        b->setIcon(icon);
        return b;
    };
    cmdAddActivity = toolButton("cmdAddActivity", tr("Add an Activity"), ButtonIcons::New());
    cmdEditActivity = toolButton("cmdEditActivity", tr("Edit the selected Activity"),
                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdDeleteActivity = toolButton("cmdDeleteActivity", tr("Remove the selected Activity"), ButtonIcons::Remove());
    lvwActivities = new QTreeWidget(fraCalendar);
    lvwActivities->setObjectName(QStringLiteral("lvwActivities"));
    lvwActivities->setRootIsDecorated(false);
    lvwActivities->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwActivities->setHeaderLabels({tr("Activity Name"), tr("Activity Date")});
    lvwActivities->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    const QFontMetrics fm(font());
    // The widths are measured from sample text in the current font, so the columns grow with the
    // font.
    lvwActivities->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("  XXXXXXXXXXXXXXXXXXXXXXXXX  ")));
    lvwActivities->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("  XXX XX/XX/XXXX  ")));
    // Two filters are needed: mouse events arrive at the viewport, while keys arrive at the tree
    // itself. eventFilter tells the two apart.
    lvwActivities->viewport()->installEventFilter(this);
    lvwActivities->installEventFilter(this);

    fraPreviewCalendar = new QWidget(this);
    fraPreviewCalendar->setObjectName(QStringLiteral("fraPreviewCalendar"));
    webPreviewHTML = new PreviewBrowser(fraPreviewCalendar);
    webPreviewHTML->setObjectName(QStringLiteral("webPreviewHTML"));
    webPreviewHTML->Navigate(blankPage());
    fraPreviewCalendar->hide();

    fraPublish = new QWidget(this);
    fraPublish->setObjectName(QStringLiteral("fraPublish"));
    Label2_1 = new QLabel(tr("Click Publish to place your calendar on your website."), fraPublish);
    Label2_1->setObjectName(QStringLiteral("Label2_1"));
    cmdPublish = new QPushButton(tr("Publish"), fraPublish);
    cmdPublish->setObjectName(QStringLiteral("cmdPublish"));
    labUploadCalendar = new QLabel(fraPublish);
    labUploadCalendar->setObjectName(QStringLiteral("labUploadCalendar"));
    labUploadCalendar->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    labUploadCalendar->setCursor(Qt::PointingHandCursor);
    labUploadCalendar->setToolTip(tr("Click here to go to this Calendar online (if previously uploaded)"));
    labUploadCalendar->installEventFilter(this);
    labUploadCalendar->hide();
    labProgress = new QLabel(fraPublish);
    labProgress->setObjectName(QStringLiteral("labProgress"));
    fraPublish->hide();

    mnuPopupMenu = new QMenu(this);
    mnuPopupMenu->setObjectName(QStringLiteral("mnuPopupMenu"));
    mnuNewActivity = mnuPopupMenu->addAction(tr("&New Activity"));
    mnuNewActivity->setObjectName(QStringLiteral("mnuNewActivity"));
    mnuDeleteActivity = mnuPopupMenu->addAction(tr("&Delete Activity"));
    mnuDeleteActivity->setObjectName(QStringLiteral("mnuDeleteActivity"));

    fit(Label2_0, 0, 75);
    fit(txtCalendarName, 975, 0, 6015, 315);
    // Left is only a placeholder here, because resizeEvent moves this button to the right edge.
    fit(cmdCalendarSettings, 0, 0, 1290, 390);
    calActivities->setGeometry(place(0, 0, 2415, 2415));
    fit(Label1, 150, 2595);
    fit(optView0, 675, 2550);
    fit(optView1, 675, 2925);
    for (auto [b, left] : {std::pair{cmdAddActivity, 2550}, {cmdEditActivity, 3000}, {cmdDeleteActivity, 3450}})
        b->setGeometry(place(left, 0, 390, 390));
    fit(Label2_1, 75, 75);
    fit(cmdPublish, 75, 375, 1290, 390);
    fit(labUploadCalendar, 1575, 525);
    fit(labProgress, 150, 975);
    cmdEditActivity->setEnabled(false);
    cmdDeleteActivity->setEnabled(false);

    connect(tabMain, &MyTab::AfterTabChange, this, &ctlActivities::tabMain_AfterTabChange);
    connect(optView0, &QRadioButton::clicked, this, [this] { chooseView(0); });
    connect(optView1, &QRadioButton::clicked, this, [this] { chooseView(1); });
    connect(calActivities, &Calendar::Changed, this, &ctlActivities::calActivities_Changed);
    connect(calActivities, &Calendar::MonthChanged, this, &ctlActivities::calActivities_MonthChanged);
    // Editing and deleting need a selected row, so both buttons follow the selection.
    // LoadActivities sets them in the same way after it has filled the list.
    connect(lvwActivities, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !lvwActivities->selectedItems().isEmpty();
        cmdEditActivity->setEnabled(any);
        cmdDeleteActivity->setEnabled(any);
    });
    connect(cmdAddActivity, &QToolButton::clicked, this, &ctlActivities::cmdAddActivity_Click);
    connect(cmdEditActivity, &QToolButton::clicked, this, &ctlActivities::cmdEditActivity_Click);
    connect(cmdDeleteActivity, &QToolButton::clicked, this, &ctlActivities::cmdDeleteActivity_Click);
    connect(cmdCalendarSettings, &QPushButton::clicked, this, &ctlActivities::cmdCalendarSettings_Click);
    connect(cmdPublish, &QPushButton::clicked, this, &ctlActivities::cmdPublish_Click);
    connect(mnuNewActivity, &QAction::triggered, this, &ctlActivities::cmdAddActivity_Click);
    connect(mnuDeleteActivity, &QAction::triggered, this, &ctlActivities::cmdDeleteActivity_Click);
    txtCalendarName->installEventFilter(this);
    m_ctrlTabHook = new CtrlTabHook(this, [this] {
        QWidget *focus = QApplication::focusWidget();
        // The hook sees keys from the whole application, so it acts only while this control is
        // displayed and the focus is in its own window. Otherwise false lets Ctrl+Tab reach
        // whoever has the focus.
        if (!Displayed || !focus || focus->window() != window())
            return false;
        ErrorTrap::call(QStringLiteral("ctlIssueContent_WinHook1_KeyDownHook"), [&] {
            // Wraps round after the last tab: with three tabs, tab 2 gives next = 3, which equals
            // the count, so tab 0 follows.
            const int next = tabMain->ActiveTab() + 1;
            tabMain->setActiveTab(next == tabMain->NumberOfTabs() ? 0 : next);
        });
        return true;
    });
    qApp->installEventFilter(m_ctrlTabHook);
    setMinimumSize(Twips::toPixelsX(6000), Twips::toPixelsY(3600));
}

ctlActivities::~ctlActivities()
{
    // The hook is a child object and is deleted only after this destructor has run. Taking it off
    // the application first keeps its lambda, which uses this control, from running while the
    // control is being destroyed.
    qApp->removeEventFilter(m_ctrlTabHook);
}

clsSettings &ctlActivities::settings()
{
    // Creates the settings on first use, and again after ShutDown has released them. The working
    // folder is handed over here because it may have been set earlier; a new object has no
    // publication until setCalendarID gives it one.
    if (!m_oSettings) {
        m_oSettings = std::make_unique<clsSettings>();
        if (!m_sWorkingFolder.isEmpty())
            m_oSettings->setWorkingFolder(m_sWorkingFolder);
    }
    return *m_oSettings;
}

QString ctlActivities::blankPage() const
{
    return PreviewBrowser::BlankPage();
}

void ctlActivities::setWorkingFolder(const QString &folder)
{
    // Later code appends "Preview/" directly to this string, so it must already end with a
    // separator.
    m_sWorkingFolder = modExtLib::AddBackslash(folder);
    settings().setWorkingFolder(m_sWorkingFolder);
}

void ctlActivities::Init()
{
    // The main database must be open by now. The three recordsets opened here stay open until
    // ShutDown closes them.
    lvwActivities->clear();
    const Db &db = modBrevant::m_oMainDatabase;
    m_oActivity.open(db, QStringLiteral("Activity"), QStringLiteral("ActivityID"));
    m_oContent.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
    m_oActivityInstance.open(db, QStringLiteral("ActivityInstance"), QStringLiteral("ActivityInstanceID"));
}

void ctlActivities::ShutDown()
{
    ErrorTrap trap(QStringLiteral("frmActivities_Form_Unload"));
    // The steps run in order, and a false result from one ends the function, here and in the other
    // methods that keep a trap object.
    if (!trap.run([&] { m_oSettings.reset(); }))
        return;
    for (TableRecordset *rs : {&m_oActivity, &m_oContent, &m_oActivityInstance})
        if (!trap.run([&] {
                // The test lets ShutDown run when Init was never called, or when it has already
                // closed the tables.
                if (rs->isOpen())
                    rs->close();
            }))
            return;
}

void ctlActivities::setCalendarID(qint32 id)
{
    ErrorTrap trap(QStringLiteral("ctlActivities_CalendarID"));
    // The id is stored before the steps below because the folder check, the marks and the list all
    // read it.
    m_lCalendarID = id;
    if (!trap.run([&] {
            clsSettings &s = settings();
            // The publication id goes in first: the template and site ids on the next lines are
            // taken from the settings of that publication.
            s.setPublicationID(id);
            s.setTemplateID(s.m_lDefaultTemplate);
            s.setFTPID(s.m_lDefaultFTP);
        }))
        return;
    // This may change the site and folder in the settings, so it has to follow the step that loads
    // them.
    if (!trap.run([&] { ValidateCalendarFTP(); }))
        return;
    if (!trap.run([&] { HighlightActivities(); }))
        return;
    trap.run([&] {
        // A newly set calendar starts in day view. chooseView loads the list itself, so either
        // branch loads it once.
        if (optView0->isChecked())
            LoadActivities();
        else
            chooseView(0);
    });
}

QString ctlActivities::CalendarName() const
{
    return txtCalendarName->text();
}

void ctlActivities::setCalendarName(const QString &name)
{
    // This is the last name set from outside. It refills the box if the user leaves it empty, and
    // it is the name that goes into the pages.
    m_sCalendarName = name;
    // Blocks the box's own signals, so a name set by code is not taken for typing.
    const QSignalBlocker quiet(txtCalendarName);
    txtCalendarName->setText(name);
}

qint32 ctlActivities::TemplateID() const
{
    // A const method cannot create the settings through settings(), so it answers 0 while there
    // are none.
    return m_oSettings ? m_oSettings->m_lDefaultTemplate : 0;
}

// Code calls this as well as the option buttons. setChecked emits no clicked signal, so the list
// has to be loaded here explicitly.
void ctlActivities::chooseView(int index)
{
    (index == 0 ? optView0 : optView1)->setChecked(true);
    LoadActivities();
}

void ctlActivities::calActivities_Changed()
{
    ErrorTrap::call(QStringLiteral("frmActivities_calActivities_Changed"), [&] {
        // Picking a date means the user wants that day, so month view is left for day view. In
        // both branches the list is loaded once.
        if (optView0->isChecked())
            LoadActivities();
        else
            chooseView(0);
    });
}

void ctlActivities::calActivities_MonthChanged()
{
    ErrorTrap::call(QStringLiteral("frmActivities_calActivities_MonthChanged"), [&] {
        // The mirror of calActivities_Changed: paging to another month switches the list to the
        // whole month. The marks are redrawn first, since they cover only the months around the
        // one on view.
        HighlightActivities();
        if (optView1->isChecked())
            LoadActivities();
        else
            chooseView(1);
    });
}

void ctlActivities::LoadActivities(const QString &condition)
{
    Q_UNUSED(condition)
    ErrorTrap::call(QStringLiteral("ctlActivities_LoadActivities"), [&] {
        // Redrawing the marks with each load keeps the grid in step with the list when activities
        // have changed.
        HighlightActivities();
        lvwActivities->clear();
        QDate first;
        QDate last;
        // Both ends of the range are inclusive. Day view uses the same date twice; month view on
        // February 2024 runs from 2024-02-01, plus 29 - 1 days, to 2024-02-29.
        if (optView0->isChecked()) {
            first = last = Calendar::ToDate(calActivities->Value());
        } else {
            const QDate month = Calendar::ToDate(calActivities->ViewMonth());
            first = QDate(month.year(), month.month(), 1);
            last = first.addDays(first.daysInMonth() - 1);
        }
        // date() drops the time, so an entry at 18:30 on the last day still falls inside the
        // range. Sorting uses the full stored value, which keeps a day's entries in time order.
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT ActivityInstance.ActivityInstanceID, ActivityInstance.ActivityDate, Activity.ActivityName "
                           "FROM Activity INNER JOIN ActivityInstance ON Activity.ActivityID = ActivityInstance.ActivityID "
                           "WHERE Activity.PublicationID = ? AND date(ActivityInstance.ActivityDate) BETWEEN ? AND ? "
                           "ORDER BY ActivityInstance.ActivityDate, Activity.ActivityID"),
            {m_lCalendarID, sqlDate(first), sqlDate(last)});
        for (const QSqlRecord &r : rows) {
            // The stored value may carry a time, so only its first ten characters are parsed:
            // "2024-03-05 18:30:00" gives 2024-03-05.
            const QDate date = QDate::fromString(r.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            auto *item = new QTreeWidgetItem(lvwActivities);
            item->setText(0, modExtLib::ValueOrDefault(r.value(2), QString()).toString());
            item->setText(1, VB::FormatDate(date, QStringLiteral("ddd")) + u' ' + QLocale().toString(date, QLocale::ShortFormat));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            // The row keeps the id of the dated instance, not of the activity, because one
            // activity can appear on several dates and its name does not identify a row.
            item->setData(0, Qt::UserRole, r.value(0).toInt());
        }
        // Making the first row current also selects it, so the buttons below come on whenever the
        // list has rows and go off when it is empty.
        if (lvwActivities->topLevelItemCount() > 0)
            lvwActivities->setCurrentItem(lvwActivities->topLevelItem(0));
        const bool any = !lvwActivities->selectedItems().isEmpty();
        cmdEditActivity->setEnabled(any);
        cmdDeleteActivity->setEnabled(any);
    });
}

void ctlActivities::HighlightActivities()
{
    ErrorTrap::call(QStringLiteral("ctlActivities_HighlightActivities"), [&] {
        // The month on view and one month either side, so paging the calendar shows its marks
        // (the month handler runs this again for each new month).
        const QDate shown = Calendar::ToDate(calActivities->ViewMonth());
        // Everything is counted from the first of the month, which avoids trouble with month
        // lengths. For March 2024, from is 2024-02-01, and to is 2024-05-01 less one day,
        // 2024-04-30.
        const QDate month(shown.year(), shown.month(), 1);
        const QDate from = month.addMonths(-1);
        const QDate to = month.addMonths(2).addDays(-1);
        // Clearing and refilling the marks both belong between the two setFreeze calls.
        calActivities->setFreeze(true);
        calActivities->ClearDates();
        // One mark per stored date and time: the calendar counts a day's marks.
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT DISTINCT date(ActivityInstance.ActivityDate), ActivityInstance.ActivityDate FROM Activity "
                           "INNER JOIN ActivityInstance ON Activity.ActivityID = ActivityInstance.ActivityID "
                           "WHERE Activity.PublicationID = ? AND date(ActivityInstance.ActivityDate) BETWEEN ? AND ?"),
            {m_lCalendarID, sqlDate(from), sqlDate(to)});
        // Entries at 09:00 and 14:00 on one day give two rows and so two marks, while two
        // activities stored with the same date and time give one. The first column comes from
        // date(), so it parses without trimming.
        for (const QSqlRecord &r : rows)
            calActivities->HighlightDate(Calendar::DateValue(QDate::fromString(r.value(0).toString(), QStringLiteral("yyyy-MM-dd"))));
        calActivities->setFreeze(false);
    });
}

void ctlActivities::ValidateCalendarFTP()
{
    ErrorTrap::call(QStringLiteral("ctlActivities_ValidateCalendarFTP"), [&] {
        clsSettings &s = settings();
        const Db &db = modBrevant::m_oMainDatabase;
        qint32 site = s.m_lDefaultFTP;
        // A default site that is unset or no longer in the table is replaced by the one with the
        // lowest id. In an empty table MIN yields null, toInt turns that into 0, and the rest
        // treats 0 as no site.
        if (site <= 0 || !db.scalar(QStringLiteral("SELECT FTPID FROM FTP WHERE FTPID = ?"), {site}).isValid())
            site = db.scalar(QStringLiteral("SELECT MIN(FTPID) FROM FTP")).toInt();
        QString folder;
        if (site > 0) {
            // The site must be chosen before the folder list and home page are read below, since
            // both belong to it.
            s.setFTPID(site);
            // The site's folder for a calendar without one: not the home-page entry of the list
            // unless it is the only one, as for the other publications.
            const QString first = modFtpSites::DefaultFolder(s.m_sFolders, s.m_sHomePage);
            folder = s.m_sDefaultFTPFolder;
            if (folder.isEmpty() && !s.m_sFolders.isEmpty())
                folder = first;
            // A folder still counts when the site's list holds it inside a longer address.
            if (!s.m_sFolders.contains(folder, Qt::CaseInsensitive))
                folder = first;
            // The choice goes into the calendar's own settings, which the Publish command and the
            // upload read: the address shown and the folder the pages reach stay the same.
            if (site != s.m_lDefaultFTP || folder != s.m_sDefaultFTPFolder) {
                // Written only when the choice differs from what is stored, so merely opening a
                // calendar with valid settings saves nothing.
                s.m_lDefaultFTP = site;
                s.m_sDefaultFTPFolder = folder;
                // Without a calendar there is no publication to save to, and the choice stays in
                // memory.
                if (m_lCalendarID > 0)
                    s.SavePublication();
            }
        }
        // The empty test is not redundant: contains() returns true for an empty string, so a
        // missing folder would otherwise count as found.
        const bool ok = site > 0 && !folder.isEmpty() && s.m_sFolders.contains(folder, Qt::CaseInsensitive);
        // The text is more than a caption: labUploadCalendar_Click opens it as the address. When
        // no folder is usable it is cleared, the link is hidden and Publish is disabled.
        labUploadCalendar->setText(ok ? modExtLib::AddSlash(folder) + s.m_sWebFileName : QString());
        labUploadCalendar->adjustSize();
        labUploadCalendar->setVisible(ok);
        cmdPublish->setEnabled(ok);
    });
}

void ctlActivities::Progress(const QString &message)
{
    labProgress->setText(message);
    // No layout manages this label, so it has to be resized to each new message or a longer one
    // would be cut.
    labProgress->adjustSize();
}

modCalendarPages::Calendar ctlActivities::PageSettings() const
{
    modCalendarPages::Calendar cal;
    cal.calendarId = m_lCalendarID;
    cal.calendarName = m_sCalendarName;
    cal.workingFolder = m_sWorkingFolder;
    // Like TemplateID, this const method does not create the settings. Without them the fields set
    // in this block keep the defaults of the structure.
    if (m_oSettings) {
        cal.webFileName = m_oSettings->m_sWebFileName;
        cal.fontName = m_oSettings->m_sFontName.isEmpty() ? QStringLiteral("Arial") : m_oSettings->m_sFontName;
        cal.htmlFile = m_oSettings->m_sHTMLFile;
        cal.dateFormat = m_oSettings->m_sDateFormat;
        cal.calendarMonths = m_oSettings->m_lCalendarMonths;
    }
    cal.today = QDate::currentDate();
    return cal;
}

// The flags are passed on unchanged to the page builder. The preview tab calls this with local
// alone, and publishing with website alone.
void ctlActivities::CreateYear(bool local, bool website)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    modCalendarPages::CreateYear(modBrevant::m_oMainDatabase, PageSettings(), modCalendarPages::Run{local, website});
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void ctlActivities::tabMain_AfterTabChange(int index)
{
    ErrorTrap trap(QStringLiteral("frmActivities_tabMain_AfterTabChange"));
    // All frames are hidden first, so at most one is visible afterwards, whichever tab was active
    // before.
    fraPreviewCalendar->hide();
    fraCalendar->hide();
    fraPublish->hide();
    if (index == 0)
        fraCalendar->show();
    else if (index == 2)
        fraPublish->show();
    // The preview frame is shown only at the very end, after the pages have been built. If a step
    // returns false, the tab stays without its frame.
    if (index != 1)
        return;
    const QString preview = m_sWorkingFolder + QStringLiteral("Preview/");
    const QString id = QString::number(m_lCalendarID);
    // File names start with the calendar's id, so for calendar 7 the first pattern is "7_day_*.*".
    // Old pages go first, so that pages no longer generated do not linger in the preview.
    for (const char *kind : {"_day_*.*", "_cal_*.*", "_dtl_*.*"})
        if (!trap.run([&] { modExtLib::DeleteFiles(preview, id + QLatin1StringView(kind)); }))
            return;
    if (!trap.run([&] { CreateYear(true, false); }))
        return;
    trap.run([&] {
        const QString index = modCalendarPages::IndexFileName(settings().m_sWebFileName, true);
        const QString path = preview + id + u'_' + index;
        // If there is no index name, or the file was not written, the blank page replaces whatever
        // the browser showed for an earlier calendar.
        if (!index.isEmpty() && QFile::exists(path))
            webPreviewHTML->Navigate(path);
        else
            webPreviewHTML->Navigate(blankPage());
        fraPreviewCalendar->show();
    });
}

void ctlActivities::cmdPublish_Click()
{
    ErrorTrap::call(QStringLiteral("frmActivities_cmdPublish_Click"), [&] {
        // A separate object is used, so the site test below looks at the calendar's own settings
        // and not at values held in the shared object.
        clsSettings fresh;
        fresh.setWorkingFolder(m_sWorkingFolder);
        fresh.setPublicationID(m_lCalendarID);
        if (fresh.m_lDefaultFTP == 0) {
            MessageBox::show(tr("You need to setup your web site options to publish your calendar."),
                             MessageBox::Exclamation | MessageBox::OKOnly, tr("Calendar Settings"), this);
            // After the settings window the method ends: publishing does not resume by itself, and
            // the user has to click Publish again.
            cmdCalendarSettings_Click();
            return;
        }
        // Only this run's pages go up: the calendar's pages of an earlier preview or of an
        // earlier web file name are cleared first.
        modExtLib::DeleteFiles(m_sWorkingFolder + QStringLiteral("Preview/"), QString::number(m_lCalendarID) + QStringLiteral("_*.*"));
        // The pages must exist before the upload window runs. The pattern used just above is wider
        // than the one for the preview, since "7_*.*" also takes the index page, whose name
        // depends on the web file name.
        CreateYear(false, true);
        frmUploadProgress upload(window());
        upload.Publication = m_lCalendarID;
        upload.exec();
    });
}

void ctlActivities::labUploadCalendar_Click()
{
    ErrorTrap::call(QStringLiteral("ctlActivities_labProgress_Click"), [&] {
        // Only a web address is opened: the caption comes from the web site's settings.
        const QUrl url(labUploadCalendar->text());
        // Lowering the case makes "HTTP" pass too. An empty caption, or one without a scheme,
        // opens nothing.
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == u"http" || scheme == u"https"))
            ShellOpen::open(url.toString());
    });
}

void ctlActivities::showPopupMenu(const QPoint &globalPos)
{
    // The entry is hidden, not greyed, when nothing is selected. This is decided at each opening,
    // so it fits the selection of that moment.
    mnuDeleteActivity->setVisible(!lvwActivities->selectedItems().isEmpty());
    mnuPopupMenu->popup(globalPos);
}

bool ctlActivities::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == txtCalendarName) {
        switch (type) {
        case QEvent::MouseButtonPress:
            txtCalendarName->setProperty("Tag", QStringLiteral("m"));
            break;
        case QEvent::FocusIn:
            // The selection is queued so that it happens after the box has done its own focus
            // handling.
            if (txtCalendarName->property("Tag").toString() != u"m")
                QMetaObject::invokeMethod(txtCalendarName, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter works like Tab: the focus moves on, and the FocusOut case below then
                // passes on the name. Returning true keeps Enter from also reaching a default
                // button.
                focusNextChild();
                return true;
            }
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier)
                txtCalendarName->selectAll();
            break;
        }
        case QEvent::FocusOut:
            txtCalendarName->setProperty("Tag", QString());
            ErrorTrap::call(QStringLiteral("ctlActivities_txtCalendarName_LostFocus"), [&] {
                // An emptied box goes back to the last known name and reports nothing. Otherwise
                // ChangeName is emitted on each loss of focus, even for an unchanged text, so its
                // receiver must accept the same name again.
                if (txtCalendarName->text().isEmpty())
                    txtCalendarName->setText(m_sCalendarName);
                else
                    Q_EMIT ChangeName(txtCalendarName->text());
            });
            break;
        default:
            break;
        }
    } else if (watched == lvwActivities->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            // The second press of a double click arrives as a double-click event, so this still
            // holds the position of the first press when that event is handled.
            m_lastPress = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (type == QEvent::MouseButtonDblClick) {
            ErrorTrap::call(QStringLiteral("frmActivities_lvwActivities_DblClick"), [&] {
                // A double click on empty space adds an activity, and one on a row edits it.
                // Returning true afterwards keeps the tree from applying its own double-click
                // action.
                if (!lvwActivities->itemAt(m_lastPress))
                    cmdAddActivity_Click();
                else if (!lvwActivities->selectedItems().isEmpty())
                    cmdEditActivity_Click();
            });
            return true;
        } else if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            // By the release, the press has already updated the selection, which showPopupMenu
            // reads.
            showPopupMenu(QCursor::pos());
        }
    } else if (watched == lvwActivities) {
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // With nothing selected, Enter is left to the tree's normal handling.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !lvwActivities->selectedItems().isEmpty()) {
                ErrorTrap::call(QStringLiteral("frmActivities_lvwActivities_KeyPress"), [&] { cmdEditActivity_Click(); });
                return true;
            }
        } else if (type == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            ErrorTrap::call(QStringLiteral("frmActivities_lvwActivities_KeyUp"), [&] {
                if (key->key() == Qt::Key_Delete)
                    cmdDeleteActivity_Click();
                else if (key->key() == Qt::Key_Menu)
                    showPopupMenu(QCursor::pos());
            });
        } else if (type == QEvent::ContextMenu) {
            return true; // the menu key and the right button open the menu on release
        }
    } else if (watched == labUploadCalendar && type == QEvent::MouseButtonRelease) {
        labUploadCalendar_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void ctlActivities::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout is used, so the order matters. The button moves first because the name box ends at
    // it, and the frames are sized before the list and browser that take their sizes from them.
    const int W = width();
    const int H = height();
    const auto setIfValid = [](QWidget *w, int x, int y, int wd, int ht) {
        // In a very small window a computed size can turn negative; the widget then keeps its
        // previous geometry.
        if (wd >= 0 && ht >= 0)
            w->setGeometry(x, y, wd, ht);
    };
    cmdCalendarSettings->move(W - cmdCalendarSettings->width(), cmdCalendarSettings->y());
    // At 15 twips to the pixel, with a window 600 wide, a button 86 wide and the box at 65, the
    // button starts at 514 and the box gets 514 - 65 - 5 = 444 pixels.
    setIfValid(txtCalendarName, txtCalendarName->x(), txtCalendarName->y(),
               cmdCalendarSettings->x() - txtCalendarName->x() - Twips::toPixelsX(75), txtCalendarName->height());
    // The tabs start below the button even when a large font has made it taller than 390 twips.
    const int top = qMax(Twips::toPixelsY(390), cmdCalendarSettings->height());
    setIfValid(tabMain, 0, top, W, H - top);
    // The frames begin 450 twips below the top of the tab control, so its captions stay uncovered
    // and clickable.
    const int frameTop = top + Twips::toPixelsY(450);
    const int side = Twips::toPixelsX(150);
    const int frameW = W - 2 * side;
    const int frameH = H - frameTop - Twips::toPixelsY(150);
    for (QWidget *frame : {fraCalendar, fraPreviewCalendar, fraPublish})
        setIfValid(frame, side, frameTop, frameW, frameH);
    // The list takes the space right of the grid and below the tool buttons, measured from their
    // real sizes.
    const int listLeft = calActivities->width() + side;
    const int listTop = cmdAddActivity->y() + cmdAddActivity->height() + Twips::toPixelsY(75);
    setIfValid(lvwActivities, listLeft, listTop, fraCalendar->width() - listLeft, fraCalendar->height() - listTop);
    setIfValid(webPreviewHTML, 0, 0, fraPreviewCalendar->width(), fraPreviewCalendar->height());
}
