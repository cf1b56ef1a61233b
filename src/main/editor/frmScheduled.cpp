#include "main/editor/frmScheduled.h"

#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include <QCalendarWidget>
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
    m_instruction = new QLabel(QStringLiteral("Select the delivery date and time."), this);
    m_instruction->setObjectName(QStringLiteral("labInstruction"));
    layout->addWidget(m_instruction);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    layout->addWidget(m_calendar);
    m_startsAt = new QComboBox(this);
    m_startsAt->setObjectName(QStringLiteral("cboStartsAt"));
    for (int half = 0; half < 48; ++half) {
        const QTime at(half / 2, (half % 2) * 30);
        m_startsAt->addItem(at.toString(QStringLiteral("h:mm AP")), at);
    }
    layout->addWidget(m_startsAt);
    const modExtLib::OkCancelButtons buttons = modExtLib::AddOkCancel(this);
    QPushButton *ok = buttons.ok;
    QPushButton *cancel = buttons.cancel;
    layout->addWidget(buttons.box);
    connect(ok, &QPushButton::clicked, this, &frmScheduled::cmdOK_Click);
    // The calendar keeps Return to itself (and a double click): both mean the day chosen, as OK.
    connect(m_calendar, &QCalendarWidget::activated, ok, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmScheduled::Form_Load()
{
    if (SelectionStyle == 1) {
        setWindowTitle(QStringLiteral("Select Date"));
        m_startsAt->hide();
        m_instruction->setText(QStringLiteral("Select the filter date."));
    }
    modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1);
}

void frmScheduled::done(int result)
{
    modExtLib::SaveFormPosition(this, modExtLib::MetricsKey);
    QDialog::done(result);
}

void frmScheduled::cmdOK_Click()
{
    const QTime time = SelectionStyle == 1 ? QTime(0, 0) : m_startsAt->currentData().toTime();
    ScheduledDate = QDateTime(m_calendar->selectedDate(), time);
    accept();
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
        if (answer.typeId() == QMetaType::QDate)
            ScheduledDate = QDateTime(answer.toDate(), QTime(0, 0));
        else if (answer.typeId() == QMetaType::QDateTime)
            ScheduledDate = SelectionStyle == 1 ? QDateTime(answer.toDateTime().date(), QTime(0, 0)) : answer.toDateTime();
        return;
    }
    exec();
}
