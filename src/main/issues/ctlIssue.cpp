#include "main/issues/ctlIssue.h"

#include "main/ground/Calendar.h"
#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/modBrevant.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A run's start or end as the history shows it: the short date and long time of every date
// the program shows.
QString sessionTime(const QVariant &stored)
{
    const QDateTime when = stored.toDateTime();
    if (!when.isValid())
        return stored.toString();
    return modExtLib::DateAndTimeText(when);
}

}

ctlIssue::ctlIssue(QWidget *parent)
    : QWidget(parent)
{
    const auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto field = [this](const char *name, int maxLength) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setMaxLength(maxLength);
        f->installEventFilter(this);
        connect(f, &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
        return f;
    };
    m_labNewsletterNumber = label(tr("Issue &Name (like 'Issue 7' or 'Issue VII')"), "labNewsletterNumber");
    m_txtIssueName = field("txtIssueName", 255);
    m_label5 = label(tr("&Email Subject Line"), "Label5");
    m_txtSubjectLine = field("txtSubjectLine", 150);
    m_labNewsletterName = label(tr("&Subtitle (optional)"), "labNewsletterName");
    m_txtSubtitle = field("txtSubtitle", 255);
    m_labDate = label(tr("Target Publication &Date"), "labDate");
    m_calendar1 = new Calendar(this);
    m_calendar1->setObjectName(QStringLiteral("Calendar1"));
    m_calendar1->setMultiSelect(false);
    connect(m_calendar1, &Calendar::Changed, this, [this] {
        if (!m_bLoading)
            m_bEdited = true;
    });
    m_label1 = label(tr("Publishing History"), "Label1");
    m_lvwSessions = new QTreeWidget(this);
    m_lvwSessions->setObjectName(QStringLiteral("lvwSessions"));
    m_lvwSessions->setRootIsDecorated(false);
    m_lvwSessions->setUniformRowHeights(true);
    m_lvwSessions->setHeaderLabels({tr("Started"), tr("Ended"), tr("Sent"), tr("Failed")});
    m_lvwSessions->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_lvwSessions->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest start or end the history shows, with the cell's margins.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00 PM"))
                          + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lvwSessions) + 8;
    m_lvwSessions->setColumnWidth(0, timeWidth);
    m_lvwSessions->setColumnWidth(1, timeWidth);

    m_labNewsletterNumber->setBuddy(m_txtIssueName);
    m_label5->setBuddy(m_txtSubjectLine);
    m_labNewsletterName->setBuddy(m_txtSubtitle);
    m_labDate->setBuddy(m_calendar1);
    setTabOrder(m_txtIssueName, m_txtSubjectLine);
    setTabOrder(m_txtSubjectLine, m_txtSubtitle);
    setTabOrder(m_txtSubtitle, m_calendar1);
    setTabOrder(m_calendar1, m_lvwSessions);

    // The panel as a whole loses the focus when it moves from one of its controls to a control
    // outside it; a window merely losing activation is no such move.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && (old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
            Q_EMIT LostFocus();
    });
    layoutControls();
}

ctlIssue::~ctlIssue() = default;

void ctlIssue::Init()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_Init"), [&] {
        m_oIssue.open(modBrevant::m_oMainDatabase, QStringLiteral("Issue"), QStringLiteral("IssueID"));
    });
}

QDateTime ctlIssue::IssueDate() const
{
    return Calendar::ToDateTime(m_calendar1->Value());
}

QString ctlIssue::IssueSubtitle() const
{
    return m_txtSubtitle->text();
}

QString ctlIssue::SubjectLine() const
{
    return m_txtSubjectLine->text();
}

void ctlIssue::setIssueID(qint32 id)
{
    // What the user typed for the shown issue is stored before the boxes are refilled.
    if (m_bEdited)
        SaveSettings();
    ErrorTrap::call(QStringLiteral("ctlIssue_IssueID"), [&] {
        m_lIssueID = id;
        const std::optional<QSqlRecord> row = m_oIssue.isOpen() ? m_oIssue.Seek({id}) : std::nullopt;
        if (!row)
            throw BvnError(3021, QStringLiteral("No current record."));
        const auto text = [&](const char *field, const QString &fallback) {
            return modExtLib::ValueOrDefault(row->value(QLatin1String(field)), fallback).toString();
        };
        m_txtIssueName->setText(text("IssueName", QStringLiteral("New Issue")));
        m_sIssueName = m_txtIssueName->text();
        m_txtSubtitle->setText(text("IssueSubtitle", QString()));
        m_txtSubjectLine->setText(text("SubjectLine", QString()));
        const QDateTime stored = row->value(QStringLiteral("IssueDate")).toDateTime();
        m_bLoading = true;
        m_calendar1->setValue(stored.isValid() ? Calendar::DateValue(stored) : Calendar::DateValue(Clock::now().date()));
        m_bLoading = false;
        m_bEdited = false;
        loadSessions();
    });
    m_bLoading = false;
}

void ctlIssue::loadSessions()
{
    m_lvwSessions->clear();
    const QList<QSqlRecord> runs = modBrevant::m_oMainDatabase.rows(
        QStringLiteral("SELECT * FROM Session WHERE IssueID = ? ORDER BY Start DESC"), {m_lIssueID});
    for (const QSqlRecord &run : runs) {
        auto *item = new QTreeWidgetItem(m_lvwSessions);
        item->setText(0, sessionTime(run.value(QStringLiteral("Start"))));
        item->setText(1, sessionTime(run.value(QStringLiteral("End"))));
        item->setText(2, QString::number(modExtLib::ValueOrDefault(run.value(QStringLiteral("Successful")), 0).toInt()));
        item->setText(3, QString::number(modExtLib::ValueOrDefault(run.value(QStringLiteral("Failure")), 0).toInt()));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
}

QString ctlIssue::IssueName() const
{
    return m_txtIssueName->text();
}

void ctlIssue::setIssueName(const QString &name)
{
    ErrorTrap::call(QStringLiteral("ctlIssue_IssueName"), [&] {
        m_txtIssueName->setText(name);
        m_sIssueName = name;
        writeName(name);
    });
}

void ctlIssue::writeName(const QString &name)
{
    if (m_lIssueID != 0 && m_oIssue.isOpen())
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                           {{QStringLiteral("IssueName"), name}});
}

void ctlIssue::SaveSettings()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_SaveSettings"), [&] {
        if (m_txtIssueName->text().isEmpty() || m_lIssueID == 0)
            return;
        m_sIssueName = m_txtIssueName->text();
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                           {{QStringLiteral("IssueName"), m_txtIssueName->text()},
                                            {QStringLiteral("IssueSubtitle"), m_txtSubtitle->text()},
                                            {QStringLiteral("SubjectLine"), m_txtSubjectLine->text()},
                                            {QStringLiteral("IssueDate"), IssueDate()}});
        m_bEdited = false;
    });
}

void ctlIssue::ShutDown()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_Shutdown"), [&] {
        if (m_oIssue.isOpen())
            m_oIssue.close();
    });
}

void ctlIssue::txtIssueName_LostFocus()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_txtIssueName_LostFocus"), [&] {
        // After ShutDown the row is out of reach and the window is going.
        if (!m_oIssue.isOpen())
            return;
        const QString name = m_txtIssueName->text();
        if (name.isEmpty()) {
            m_txtIssueName->setText(m_sIssueName);
            return;
        }
        m_sIssueName = name;
        writeName(name);
        Q_EMIT ChangeName(name);
    });
}

bool ctlIssue::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Entered from the keyboard the whole text is selected; a mouse press keeps its caret.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            field->setProperty("Tag", QStringLiteral("m"));
        modExtLib::SelectAllText(field);
        break;
    case QEvent::MouseButtonPress:
        field->setProperty("Tag", QStringLiteral("m"));
        break;
    case QEvent::FocusOut:
        field->setProperty("Tag", QString());
        if (field == m_txtIssueName)
            txtIssueName_LostFocus();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on as Tab does, once the key has been handled.
            QTimer::singleShot(0, this, [this, field] {
                if (field->hasFocus())
                    focusNextChild();
            });
            return true;
        }
        if (key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            modExtLib::SelectAllText(field, true);
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ctlIssue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// The figures are the design's twips; a label or box whose text needs more room at the system
// font gets it, and the rows below move down by as much.
void ctlIssue::layoutControls()
{
    const auto tx = [](double twips) { return Twips::toPixelsX(twips); };
    const auto ty = [](double twips) { return Twips::toPixelsY(twips); };
    const int W = width();
    const int H = height();
    const auto labelHeight = [&](QLabel *l) { return qMax(ty(195), l->sizeHint().height()); };
    const int boxHeight = qMax(ty(315), m_txtIssueName->sizeHint().height());

    const int calendarLeft = qMax(0, W - tx(2415));
    m_labDate->setGeometry(calendarLeft, 0, m_labDate->sizeHint().width(), labelHeight(m_labDate));
    const int calendarTop = qMax(ty(225), m_labDate->height() + ty(30));
    m_calendar1->setGeometry(calendarLeft, calendarTop, tx(2415), ty(2415));

    const int boxWidth = qMax(0, calendarLeft - tx(150));
    int top = 0;
    for (auto [label, box] : {std::pair<QLabel *, QLineEdit *>{m_labNewsletterNumber, m_txtIssueName},
                              {m_label5, m_txtSubjectLine}, {m_labNewsletterName, m_txtSubtitle}}) {
        label->setGeometry(0, top, label->sizeHint().width(), labelHeight(label));
        const int boxTop = top + qMax(ty(225), label->height() + ty(30));
        box->setGeometry(0, boxTop, boxWidth, boxHeight);
        top = boxTop + boxHeight + ty(60);
    }
    const int historyTop = qMax(ty(2550), top);
    m_label1->setGeometry(0, historyTop, m_label1->sizeHint().width(), labelHeight(m_label1));
    const int listTop = qMax(historyTop + m_label1->height() + ty(30), m_calendar1->geometry().bottom() + 1 + ty(135));
    m_lvwSessions->setGeometry(0, listTop, W, qMax(0, H - listTop));
}
