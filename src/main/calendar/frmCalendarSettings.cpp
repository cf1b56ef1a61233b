/*
 * Builds the calendar settings dialog, fills it from the stored settings or from a new calendar's
 * defaults, and copies the chosen values into public fields on OK. The caller sets its fields
 * before exec, which runs Form_Load and so fills the lists before ShowCalendar or the defaults
 * choose entries in them. OKToSave tells the caller whether the fields are to be stored.
 */
#include "main/calendar/frmCalendarSettings.h"

#include "main/publish/modSettingsFrame.h"

#include "platform/Clock.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Positive values count months forward from the current one, negative values count back; 40 and
// 120 are codes for the ranges around today, not month counts. modCalendarPages::MonthsShown has a
// case for each value, so a new range needs one there too. kDefaultRange is an index into this
// list, so reordering it changes the default.
const frmCalendarSettings::Range frmCalendarSettings::Ranges[10] = {
    {12, "Future: 12 months (current to 11 months from now)"},
    {6, "Future: 6 months (current to 5 months from now)"},
    {4, "Future: 4 months (current to 3 months from now)"},
    {2, "Future: 2 months (current to next month)"},
    {40, "Current: 6 months (3 months back to 2 months from now)"},
    {120, "Current: 12 months (6 months back to 5 months from now)"},
    {-2, "Past: 2 months (last month to current)"},
    {-4, "Past: 4 months (3 months back to current)"},
    {-6, "Past: 6 months (5 months back to current)"},
    {-12, "Past: 12 months (11 months back to current)"},
};

namespace {
// "Future: 2 months": a new calendar's range, and that of a stored value no range carries.
constexpr int kDefaultRange = 3;
}

frmCalendarSettings::frmCalendarSettings(QWidget *parent)
    : SettingsDialog(QStringLiteral("frmCalendarSettings"), QStringLiteral("Calendar Settings"), parent)
{
    addNameRow();
    cboCalendarMonths = new QComboBox(this);
    cboCalendarMonths->setObjectName(QStringLiteral("cboCalendarMonths"));
    // The value travels as item data, which ShowCalendar searches and cmdOK_Click reads back.
    for (const Range &r : Ranges)
        cboCalendarMonths->addItem(QLatin1String(r.text), r.value);
    // The first item added to an empty combo box becomes current, so the choice is cleared until
    // Form_Load makes one.
    cboCalendarMonths->setCurrentIndex(-1);
    addRow(QStringLiteral("labCalendarMonths"), QStringLiteral("Calendar &Range"), cboCalendarMonths);
    addTemplateRow(modNewTemplate::Member::CalendarSettings);
    addDateFormatRow();
    addWebFrame();
    finish();
    connect(cmdOK, &QPushButton::clicked, this, &frmCalendarSettings::cmdOK_Click);
}

// The form is loaded on every call, so values set by the caller after this point are not shown.
int frmCalendarSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmCalendarSettings::Form_Load()
{
    adjustSize();
    ErrorTrap(QStringLiteral("frmCalendarSettings_Form_Load")).steps({
        [&] {
            setWindowTitle(PublicationName.isEmpty() ? QStringLiteral("New Calendar") : QStringLiteral("Calendar Settings"));
            txtPublicationName->setText(PublicationName.isEmpty() ? QStringLiteral("New Calendar") : PublicationName);
        },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadTemplates(); },
        [&] { LoadFTPs(); },
        [&] {
            // An id of 0 stands for a new calendar, which gets first entries and defaults instead
            // of stored values.
            if (m_lPublicationID != 0) {
                ShowCalendar(m_lPublicationID);
                return;
            }
            selectFirstEntries();
            cboDateFormat->setEditText(cboDateFormat->itemText(0));
            cboCalendarMonths->setCurrentIndex(kDefaultRange);
            // The last step can clear the name because title and name box have already taken it.
            // It is filled again only by OK, so a caller must look at OKToSave before using it.
            txtWebFileName->setText(QStringLiteral("calendar.htm"));
        },
        [&] { PublicationName.clear(); },
    });
}

// Copies the stored values into the public fields as well as the controls, so that a value with no
// chosen entry on OK keeps what was loaded.
void frmCalendarSettings::ShowCalendar(qint32 id)
{
    m_lPublicationID = id;
    clsSettings &s = settings();
    s.setPublicationID(id);
    m_lDefaultFTP = s.m_lDefaultFTP;
    m_lDefaultTemplate = s.m_lDefaultTemplate;
    m_sDefaultFTPFolder = s.m_sDefaultFTPFolder;
    showStoredPlace(m_lDefaultFTP, m_sDefaultFTPFolder, m_lDefaultTemplate);
    m_sWebFileName = s.m_sWebFileName;
    txtWebFileName->setText(m_sWebFileName.isEmpty() ? QStringLiteral("calendar.htm") : m_sWebFileName);
    m_sDateFormat = s.m_sDateFormat;
    cboDateFormat->setEditText(modSettingsFrame::ShownDateFormat(m_sDateFormat, Clock::now().date()));
    m_lCalendarMonths = s.m_lCalendarMonths;
    // findData gives -1 for a value that is not in the list, and the default range is shown
    // instead.
    const int range = cboCalendarMonths->findData(m_lCalendarMonths);
    cboCalendarMonths->setCurrentIndex(range >= 0 ? range : kDefaultRange);
}

void frmCalendarSettings::cmdOK_Click()
{
    // An unaccepted file name keeps the dialog open with nothing copied.
    if (!webFileNameIsValid())
        return;
    ErrorTrap::call(QStringLiteral("frmCalendarSettings_cmdOK_Click"), [&] {
        OKToSave = true;
        PublicationName = txtPublicationName->text();
        modSettingsFrame::ChosenEntryID(cboFTP, m_lDefaultFTP);
        modSettingsFrame::ChosenEntryID(cboTemplate, m_lDefaultTemplate);
        // Only a folder picked from the list counts; with no entry chosen the folder comes back
        // empty.
        m_sDefaultFTPFolder = cboFTPFolder->currentIndex() >= 0 ? cboFTPFolder->currentText() : QString();
        m_sWebFileName = txtWebFileName->text();
        m_sDateFormat = modSettingsFrame::ChosenDateFormat(cboDateFormat->currentText());
        if (cboCalendarMonths->currentIndex() >= 0)
            m_lCalendarMonths = cboCalendarMonths->currentData().toInt();
    });
    accept();
}
