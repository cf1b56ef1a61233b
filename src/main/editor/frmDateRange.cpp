#include "main/editor/frmDateRange.h"

#include "main/editor/modActivityText.h"
#include "main/ground/Calendar.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shared/settings/Db.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant_Help.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <cmath>

namespace {

QSize twips(int width, int height)
{
    return QSize(Twips::toPixelsX(width), Twips::toPixelsY(height));
}

}

frmDateRange::frmDateRange(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDateRange"));
    setWindowTitle(QStringLiteral("Insert Calendar"));

    m_label1 = new QLabel(QStringLiteral("Select &Calendar"), this);
    m_label1->setObjectName(QStringLiteral("Label1_0"));
    cboView = new QComboBox(this);
    cboView->setObjectName(QStringLiteral("cboView"));
    cboView->setMinimumWidth(Twips::toPixelsX(4140));
    m_label1->setBuddy(cboView);

    Calendar1 = new Calendar(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setFixedSize(twips(2415, 2415));

    m_labCalendar = new QLabel(QStringLiteral("Select:"), this);
    m_labCalendar->setObjectName(QStringLiteral("labCalendar"));
    const char *options[] = {"&day", "&week"};
    for (int i = 0; i < 2; ++i) {
        m_optInsert[i] = new QRadioButton(QString::fromLatin1(options[i]), this);
        m_optInsert[i]->setObjectName(QStringLiteral("optInsert_%1").arg(i));
        m_optInsert[i]->setMinimumSize(twips(765, 315));
        connect(m_optInsert[i], &QRadioButton::clicked, this, [this, i] { optInsert_Click(i); });
    }
    m_optInsert[0]->setChecked(true);

    auto *ok = new QPushButton(QStringLiteral("Insert"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help <F1>"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setAutoDefault(false);
    for (QPushButton *b : {ok, cancel, help})
        b->setMinimumSize(twips(1290, 390));
    connect(ok, &QPushButton::clicked, this, &frmDateRange::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmDateRange::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmDateRange::cmdHelp_Click);

    connect(Calendar1, &Calendar::Click, this, &frmDateRange::Calendar1_Click);
    connect(Calendar1, &Calendar::MonthChanged, this, &frmDateRange::Calendar1_MonthChanged);
    // The arrow keys may carry the current day into a neighbouring month.
    connect(Calendar1, &Calendar::KeyUp, this, [this] {
        if (Calendar1->ViewMonth() != m_highlightedMonth)
            HighlightDates();
    });

    auto *choice = new QVBoxLayout;
    choice->addSpacing(Twips::toPixelsY(300));
    choice->addWidget(m_labCalendar);
    choice->addWidget(m_optInsert[0]);
    choice->addWidget(m_optInsert[1]);
    choice->addStretch();

    auto *middle = new QHBoxLayout;
    middle->addWidget(Calendar1, 0, Qt::AlignTop);
    middle->addSpacing(Twips::toPixelsX(285));
    middle->addLayout(choice);
    middle->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(cboView);
    layout->addSpacing(Twips::toPixelsY(75));
    layout->addLayout(middle);
    layout->addStretch();
    layout->addSpacing(Twips::toPixelsY(150));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Key preview: F1 is the dialog's wherever the focus is.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void frmDateRange::showModal()
{
    Form_Load();
    MessageBox::execOrAnswer(this);
}

void frmDateRange::Form_Load()
{
    ErrorTrap trap(QStringLiteral("frmDateRange_Form_Load"));
    if (!trap.run([&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); }))
        return;
    if (!trap.run([&] {
            cboView->clear();
            const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
                QStringLiteral("SELECT PublicationID, PublicationName FROM Publication WHERE PublicationTypeID = 1 "
                               "ORDER BY PublicationName"));
            for (const QSqlRecord &row : rows) {
                cboView->addItem(modExtLib::ValueOrDefault(row.field(QStringLiteral("PublicationName")), QString())
                                     .toString());
                cboView->setItemData(cboView->count() - 1, row.value(QStringLiteral("PublicationID")).toInt());
            }
        }))
        return;
    // The first calendar is chosen as the user would choose it; later choices come the same way.
    connect(cboView, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboView_Click();
    });
    if (cboView->count() > 0) {
        cboView->setCurrentIndex(0);
        cboView_Click();
    }
}

void frmDateRange::cboView_Click()
{
    ErrorTrap trap(QStringLiteral("frmDateRange_cboView_Click"));
    if (!trap.run([&] { PublicationID = cboView->currentData().toInt(); }))
        return;
    trap.run([&] { HighlightDates(); });
}

void frmDateRange::HighlightDates()
{
    ErrorTrap::call(QStringLiteral("frmDateRange_HighlightDates"), [&] {
        if (cboView->currentIndex() < 0)
            return;
        const double from = Calendar1->ViewMonth();
        const QDate first = Calendar::ToDate(from);
        const QList<QDate> days = modActivityText::ActivityDays(modBrevant::m_oMainDatabase,
                                                                cboView->currentData().toInt(), first,
                                                                modExtLib::AddMonth(first));
        Calendar1->setFreeze(true);
        Calendar1->ClearDates();
        for (const QDate &d : days)
            Calendar1->HighlightDate(Calendar::DateValue(d));
        Calendar1->setFreeze(false);
        m_highlightedMonth = from;
    });
}

void frmDateRange::Calendar1_MonthChanged()
{
    ErrorTrap::call(QStringLiteral("frmDateRange_Calendar1_MonthChanged"), [&] { HighlightDates(); });
}

void frmDateRange::selectWeek()
{
    QDate first;
    QDate last;
    modActivityText::WeekOf(Calendar::ToDate(Calendar1->Value()), first, last);
    for (QDate d = first; d <= last; d = d.addDays(1))
        Calendar1->SelectDate(Calendar::DateValue(d));
}

void frmDateRange::optInsert_Click(int index)
{
    ErrorTrap::call(QStringLiteral("frmDateRange_optInsert_Click"), [&] {
        SelectionRange = index;
        Calendar1->ClearSelectedDates();
        if (index == 1)
            selectWeek();
    });
}

void frmDateRange::Calendar1_Click()
{
    ErrorTrap::call(QStringLiteral("frmDateRange_Calendar1_Click"), [&] {
        // A grey day of a neighbouring month shows that month: its activity days come too.
        if (Calendar1->ViewMonth() != m_highlightedMonth)
            HighlightDates();
        if (!m_optInsert[1]->isChecked())
            return;
        Calendar1->setFreeze(true);
        Calendar1->ClearSelectedDates();
        selectWeek();
        Calendar1->setFreeze(false);
    });
}

void frmDateRange::cmdOK_Click()
{
    ErrorTrap trap(QStringLiteral("frmDateRange_cmdOK_Click"));
    if (!trap.run([&] {
            if (m_optInsert[1]->isChecked()) {
                QDate first;
                QDate last;
                modActivityText::WeekOf(Calendar::ToDate(Calendar1->Value()), first, last);
                Date1 = Calendar::DateValue(first);
                Date2 = Calendar::DateValue(last);
            } else if (m_optInsert[0]->isChecked()) {
                Date1 = std::floor(Calendar1->Value());
            }
        }))
        return;
    accept();
}

void frmDateRange::cmdCancel_Click()
{
    Date1 = 0;
    reject();
}

void frmDateRange::cmdHelp_Click()
{
    ErrorTrap::call(QStringLiteral("frmDateRange_cmdHelp_Click"),
                    [] { modBrevant::ShowHelp(QStringLiteral("v2/inserting_calendar_content.htm")); });
}

void frmDateRange::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void frmDateRange::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    ErrorTrap::call(QStringLiteral("frmDateRange_Form_Unload"),
                    [&] { modExtLib::SaveFormPosition(this, modExtLib::MetricsKey); });
}

bool frmDateRange::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar takes every key for itself; Enter and Esc are still the dialog's Insert and
    // Cancel there.
    if (watched == Calendar1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                cmdOK_Click();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                cmdCancel_Click();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            cmdHelp_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
