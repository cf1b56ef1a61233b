#include "main/templates/ctlTemplate.h"

#include "platform/Twips.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

ctlTemplate::ctlTemplate(QWidget *parent)
    : QWidget(parent)
{
    m_labName = new QLabel(tr("Template Name:"), this);
    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(QStringLiteral("txtTemplateName"));
}

ctlTemplate::~ctlTemplate() = default;

void ctlTemplate::setWorkingFolder(const QString &folder)
{
    m_sWorkingFolder = folder;
    if (!m_oSettings)
        m_oSettings = std::make_unique<clsSettings>();
    m_oSettings->setWorkingFolder(folder);
}

void ctlTemplate::Init()
{
    m_oMergeDefault.open(modBrevant::m_oMainDatabase, QStringLiteral("MergeDefault"),
                         QStringLiteral("MergeDefaultID"));
}

void ctlTemplate::setTemplateName(const QString &name)
{
    m_sTemplateName = name;
    const QSignalBlocker quiet(m_txtName);
    m_txtName->setText(name);
}

void ctlTemplate::setTemplateID(qint32 id)
{
    m_lTemplateID = id;
}

qint32 ctlTemplate::SaveSettings()
{
    ErrorTrap::call(QStringLiteral("ctlTemplate_SaveSettings"), [&] {
        if (m_txtName->text().isEmpty() || !m_oSettings || m_lTemplateID == 0)
            return;
        // Without the template's HTML file in Cache there is nothing of the template to save.
        m_oSettings->setTemplateID(m_lTemplateID);
        if (m_oSettings->m_sHTMLFile.isEmpty()
            || !QFileInfo::exists(m_sWorkingFolder + QStringLiteral("Cache/") + m_oSettings->m_sHTMLFile))
            return;
        m_oSettings->SaveTemplate();
    });
    return m_lTemplateID;
}

void ctlTemplate::ShutDown()
{
    ErrorTrap trap(QStringLiteral("ctlTemplate_ShutDown"));
    if (!trap.run([&] { m_oSettings.reset(); }))
        return;
    trap.run([&] {
        if (m_oMergeDefault.isOpen())
            m_oMergeDefault.close();
    });
}

void ctlTemplate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_labName->setGeometry(0, Twips::toPixelsY(75), Twips::toPixelsX(1500), Twips::toPixelsY(255));
    m_txtName->setGeometry(Twips::toPixelsX(1575), 0, qMax(0, qMin(width() - Twips::toPixelsX(1575), Twips::toPixelsX(4500))),
                           Twips::toPixelsY(315));
}
