#include "main/issues/ctlIssue.h"

#include "platform/Clock.h"
#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Text.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

ctlIssue::ctlIssue(QWidget *parent)
    : QWidget(parent)
{
    m_labName = new QLabel(tr("Issue Name:"), this);
    m_labSubtitle = new QLabel(tr("Subtitle:"), this);
    m_labSubject = new QLabel(tr("Subject Line:"), this);
    m_labDate = new QLabel(tr("Issue Date:"), this);
    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(QStringLiteral("txtIssueName"));
    m_txtSubtitle = new QLineEdit(this);
    m_txtSubtitle->setObjectName(QStringLiteral("txtIssueSubtitle"));
    m_txtSubject = new QLineEdit(this);
    m_txtSubject->setObjectName(QStringLiteral("txtIssueSubject"));
    m_dtpDate = new QDateEdit(this);
    m_dtpDate->setObjectName(QStringLiteral("dtpIssueDate"));
    m_dtpDate->setCalendarPopup(true);
}

ctlIssue::~ctlIssue() = default;

void ctlIssue::Init()
{
    m_oIssue.open(modBrevant::m_oMainDatabase, QStringLiteral("Issue"), QStringLiteral("IssueID"));
}

void ctlIssue::setIssueID(qint32 id)
{
    m_lIssueID = id;
    std::optional<QSqlRecord> row;
    if (id != 0 && m_oIssue.isOpen())
        row = m_oIssue.Seek({id});
    const auto text = [&](const char *field) {
        return row ? modExtLib::ValueOrDefault(row->value(QLatin1String(field)), QString()).toString() : QString();
    };
    setIssueName(text("IssueName"));
    m_txtSubtitle->setText(text("IssueSubtitle"));
    m_txtSubject->setText(text("SubjectLine"));
    const QDateTime when = row ? row->value(QStringLiteral("IssueDate")).toDateTime() : QDateTime();
    m_dtpDate->setDate(when.isValid() ? when.date() : Clock::now().date());
}

QString ctlIssue::IssueName() const
{
    return m_sIssueName;
}

void ctlIssue::setIssueName(const QString &name)
{
    m_sIssueName = name;
    const QSignalBlocker quiet(m_txtName);
    m_txtName->setText(name);
}

void ctlIssue::SaveSettings()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_SaveSettings"), [&] {
        if (m_txtName->text().isEmpty() || m_lIssueID == 0)
            return;
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                           {{QStringLiteral("IssueName"), m_txtName->text()},
                                            {QStringLiteral("IssueSubtitle"), m_txtSubtitle->text()},
                                            {QStringLiteral("SubjectLine"), m_txtSubject->text()},
                                            {QStringLiteral("IssueDate"), m_dtpDate->date()}});
    });
}

void ctlIssue::ShutDown()
{
    ErrorTrap::call(QStringLiteral("ctlIssue_Shutdown"), [&] {
        if (m_oIssue.isOpen())
            m_oIssue.close();
    });
}

void ctlIssue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int labelWidth = Twips::toPixelsX(1500);
    const int rowHeight = Twips::toPixelsY(315);
    const int step = Twips::toPixelsY(450);
    const int boxLeft = labelWidth + Twips::toPixelsX(75);
    const int boxWidth = qMax(0, width() - boxLeft);
    int top = 0;
    for (auto [label, box] : {std::pair<QWidget *, QWidget *>{m_labName, m_txtName}, {m_labSubtitle, m_txtSubtitle},
                              {m_labSubject, m_txtSubject}, {m_labDate, m_dtpDate}}) {
        label->setGeometry(0, top + Twips::toPixelsY(75), labelWidth, rowHeight);
        box->setGeometry(boxLeft, top, box == m_dtpDate ? qMin(boxWidth, Twips::toPixelsX(2000)) : boxWidth, rowHeight);
        top += step;
    }
}
