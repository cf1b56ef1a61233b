/*
 * Joins a day from a calendar and a quarter hour from a list into one QDateTime. showModal first
 * runs Form_Load, which reads SelectionStyle to turn the dialog into a date-only one, so the
 * caller must set that field beforehand. cmdOK_Click writes ScheduledDate and closes the dialog;
 * Cancel only closes it. With an answerer installed the dialog is never run, and the answer goes
 * straight into ScheduledDate under the same rules.
 */
#include "main/editor/frmScheduled.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include "main/ground/Calendar.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmScheduled::frmScheduled(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScheduled"));
    setWindowTitle(QStringLiteral("Schedule Delivery"));
    auto *layout = new QVBoxLayout(this);
    m_instruction = new QLabel(QStringLiteral("Select a date and time for delivery "), this);
    m_instruction->setObjectName(QStringLiteral("labInstructions"));
    layout->addWidget(m_instruction);
    // The program's own month calendar, starting on today.
    m_calendar = new Calendar(this);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setMinimumSize(Twips::toPixelsX(3600), Twips::toPixelsY(2700));
    layout->addWidget(m_calendar, 1);
    m_startsAt = new QComboBox(this);
    m_startsAt->setObjectName(QStringLiteral("cboStartsAt"));
    // Every quarter of an hour from 7:00 AM to 9:00 PM; none chosen at the start.
    for (int quarter = 7 * 4; quarter <= 21 * 4; ++quarter) {
        // The counter runs in quarter hours: 31 gives hour 31 / 4 = 7 and minute 3 * 15 = 45, so
        // 7:45 AM. The QTime is stored with the item, so cmdOK_Click never has to parse the text.
        const QTime at(quarter / 4, (quarter % 4) * 15);
        m_startsAt->addItem(at.toString(QStringLiteral("h:mm AP")), at);
    }
    m_startsAt->setCurrentIndex(-1);
    layout->addWidget(m_startsAt);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    QPushButton *ok = buttons.ok;
    QPushButton *cancel = buttons.cancel;
    layout->addWidget(buttons.box);
    connect(ok, &QPushButton::clicked, this, &frmScheduled::cmdOK_Click);
    // The calendar takes every key for itself: Enter and Esc there still mean OK and Cancel.
    connect(m_calendar, &Calendar::KeyPress, this, [ok, cancel](int keyAscii) {
        if (keyAscii == 13)
            ok->click();
        else if (keyAscii == 27)
            cancel->click();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmScheduled::Form_Load()
{
    ErrorTrap(QStringLiteral("frmScheduled_Form_Load")).steps({
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] {
            // Hiding the list is not enough for the date style: cmdOK_Click tests SelectionStyle
            // again and ignores any time chosen there.
            if (SelectionStyle == 1) {
                setWindowTitle(QStringLiteral("Select Date"));
                m_startsAt->hide();
                m_instruction->setText(QStringLiteral("Select the filter date."));
            }
        },
    });
}

void frmScheduled::done(int result)
{
    // The place is saved first, while the window is still open; QDialog::done hides it.
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    QDialog::done(result);
}

void frmScheduled::cmdOK_Click()
{
    ErrorTrap::call(QStringLiteral("frmScheduled_cmdOK_Click"), [&] {
        // No time chosen, or the date style: midnight.
        QTime time(0, 0);
        if (SelectionStyle != 1 && m_startsAt->currentIndex() >= 0)
            time = m_startsAt->currentData().toTime();
        // The date is stored before accept(), because the caller reads it as soon as exec() ends.
        ScheduledDate = QDateTime(Calendar::ToDate(m_calendar->Value()), time);
        accept();
    });
}

void frmScheduled::showModal()
{
    Form_Load();
    if (MessageBox::hasAnswerer()) {
        MessageBox::Request request;
        request.kind = MessageBox::Request::Custom;
        request.formName = QStringLiteral("frmScheduled");
        request.title = windowTitle();
        request.text = m_instruction->text();
        const QVariant answer = MessageBox::askAnswerer(request);
        // A plain date means midnight, and in the date style a date with a time loses the time, as
        // it would with OK. Any other answer, an invalid one included, leaves ScheduledDate as it
        // was. This path doesn't go through done(), so no window place is saved.
        if (answer.typeId() == QMetaType::QDate)
            ScheduledDate = QDateTime(answer.toDate(), QTime(0, 0));
        else if (answer.typeId() == QMetaType::QDateTime)
            ScheduledDate = SelectionStyle == 1 ? QDateTime(answer.toDateTime().date(), QTime(0, 0)) : answer.toDateTime();
        return;
    }
    exec();
}
