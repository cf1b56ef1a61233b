#include "main/calendar/ctlActivities.h"

#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

ctlActivities::ctlActivities(QWidget *parent)
    : QWidget(parent)
{
    m_labName = new QLabel(tr("Calendar Name:"), this);
    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(QStringLiteral("txtCalendarName"));
    m_lstActivities = new QListWidget(this);
    m_lstActivities->setObjectName(QStringLiteral("lstActivities"));
}

ctlActivities::~ctlActivities() = default;

void ctlActivities::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    m_oSettings->setWorkingFolder(folder);
}

void ctlActivities::Init()
{
    m_lstActivities->clear();
    const Db &db = modBrevant::m_oMainDatabase;
    m_oActivity.open(db, QStringLiteral("Activity"), QStringLiteral("ActivityID"));
    m_oContent.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
    m_oActivityInstance.open(db, QStringLiteral("ActivityInstance"), QStringLiteral("ActivityInstanceID"));
}

void ctlActivities::setCalendarID(qint32 id)
{
    ErrorTrap trap(QStringLiteral("ctlActivities_CalendarID"));
    m_lCalendarID = id;
    if (!trap.run([&] {
            if (!m_oSettings)
                m_oSettings = std::make_unique<clsSettings>();
            m_oSettings->setPublicationID(id);
            m_lTemplateID = m_oSettings->m_lDefaultTemplate;
        }))
        return;
    trap.run([&] {
        m_lstActivities->clear();
        const QList<QSqlRecord> rows = modBrevant::m_oMainDatabase.rows(
            QStringLiteral("SELECT ActivityName FROM Activity WHERE PublicationID = ? ORDER BY ActivityName"), {id});
        for (const QSqlRecord &r : rows)
            m_lstActivities->addItem(modExtLib::ValueOrDefault(r.value(0), QString()).toString());
    });
}

void ctlActivities::setCalendarName(const QString &name)
{
    m_sCalendarName = name;
    const QSignalBlocker quiet(m_txtName);
    m_txtName->setText(name);
}

void ctlActivities::ShutDown()
{
    ErrorTrap trap(QStringLiteral("frmActivities_Form_Unload"));
    if (!trap.run([&] { m_oSettings.reset(); }))
        return;
    for (TableRecordset *rs : {&m_oActivity, &m_oContent, &m_oActivityInstance})
        if (!trap.run([&] {
                if (rs->isOpen())
                    rs->close();
            }))
            return;
}

void ctlActivities::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_labName->setGeometry(0, Twips::toPixelsY(75), Twips::toPixelsX(1500), Twips::toPixelsY(255));
    m_txtName->setGeometry(Twips::toPixelsX(1575), 0, qMax(0, qMin(width() - Twips::toPixelsX(1575), Twips::toPixelsX(4500))),
                           Twips::toPixelsY(315));
    const int top = Twips::toPixelsY(450);
    m_lstActivities->setGeometry(0, top, width(), qMax(0, height() - top));
}
