#include "main/publish/clsVelm.h"

clsVelm::clsVelm(QObject *parent)
    : QObject(parent)
{
}

void clsVelm::ResetPost()
{
    m_sName.clear();
    m_sPassword.clear();
    m_sEmail.clear();
    m_sFile1.clear();
    m_sFile3.clear();
    m_sFile4.clear();
    m_sAttachment.clear();
    m_bSuccess = false;
    m_sText.clear();
}

// Until the service's client is written, a post ends at once as not delivered.
void clsVelm::AttachFiles()
{
    m_bSuccess = false;
    m_sText = QStringLiteral("The delivery service cannot be reached from this version.");
    Q_EMIT Response();
}

void clsVelm::DeliverFiles()
{
    AttachFiles();
}
