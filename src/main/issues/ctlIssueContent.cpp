#include "main/issues/ctlIssueContent.h"

#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

ctlIssueContent::ctlIssueContent(QWidget *parent)
    : QWidget(parent)
{
    m_labTemplate = new QLabel(tr("Template:"), this);
    m_cboTemplate = new QComboBox(this);
    m_cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && now && (old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
            Q_EMIT LostFocus();
    });
}

ctlIssueContent::~ctlIssueContent() = default;

void ctlIssueContent::Init()
{
    const Db &db = modBrevant::m_oMainDatabase;
    m_oContent.open(db, QStringLiteral("Content"), QStringLiteral("ContentID"));
    m_oIssue.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"));
    m_oIssueContent.open(db, QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"));
    m_oContentType.open(db, QStringLiteral("ContentType"), QStringLiteral("ContentTypeID"));
}

void ctlIssueContent::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    m_oSettings->setWorkingFolder(folder);
}

void ctlIssueContent::setIssueID(qint32 id)
{
    // A choice still pending for the shown issue is stored before another one is loaded.
    if (m_lIssueID != 0 && m_lIssueID != id)
        SaveSettings();
    m_lIssueID = id;
    m_lStoredTemplateID = 0;
    if (id != 0 && m_oIssue.isOpen())
        if (auto row = m_oIssue.Seek({id}))
            m_lStoredTemplateID = row->value(QStringLiteral("TemplateID")).toInt();
    const int at = m_cboTemplate->findData(m_lStoredTemplateID);
    m_cboTemplate->setCurrentIndex(at);
}

qint32 ctlIssueContent::TemplateID() const
{
    return m_cboTemplate->currentIndex() < 0 ? 0 : m_cboTemplate->currentData().toInt();
}

void ctlIssueContent::AddTemplate(qint32 id, const QString &name)
{
    if (m_cboTemplate->findData(id) < 0)
        m_cboTemplate->addItem(name, id);
}

void ctlIssueContent::ClearTemplates()
{
    m_cboTemplate->clear();
}

void ctlIssueContent::SaveSettings()
{
    ErrorTrap::call(QStringLiteral("ctlIssueContent_SaveSettings"), [&] {
        if (m_lIssueID == 0 || m_cboTemplate->currentIndex() < 0 || TemplateID() == m_lStoredTemplateID)
            return;
        modBrevant::m_oMainDatabase.update(QStringLiteral("Issue"), QStringLiteral("IssueID"), m_lIssueID,
                                           {{QStringLiteral("TemplateID"), TemplateID()}});
        m_lStoredTemplateID = TemplateID();
    });
}

void ctlIssueContent::ShutDown()
{
    ErrorTrap trap(QStringLiteral("ctlIssueControl_Shutdown"));
    trap.run([&] { m_oSettings.reset(); });
    for (TableRecordset *rs : {&m_oContent, &m_oIssue, &m_oIssueContent, &m_oContentType})
        if (!trap.run([&] {
                if (rs->isOpen())
                    rs->close();
            }))
            return;
}

void ctlIssueContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_labTemplate->setGeometry(0, Twips::toPixelsY(75), Twips::toPixelsX(1000), Twips::toPixelsY(255));
    m_cboTemplate->setGeometry(Twips::toPixelsX(1075), 0, qMax(0, qMin(width() - Twips::toPixelsX(1075), Twips::toPixelsX(4000))),
                               Twips::toPixelsY(315));
}
