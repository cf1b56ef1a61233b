#include "main/publish/frmArchiveSettings.h"

#include "shared/settings/clsSettings.h"

frmArchiveSettings::frmArchiveSettings(QWidget *parent)
    : SimpleForm(QStringLiteral("frmArchiveSettings"), QStringLiteral("Archive Settings"),
                 QStringLiteral("Where your Previous Issues page is uploaded, its template and its file name."), parent,
                 true)
{
}

int frmArchiveSettings::exec()
{
    clsSettings settings;
    settings.setWorkingFolder(m_sWorkingFolder);
    settings.setPublicationID(m_lPublicationID);
    m_lDefaultFTP = settings.m_lDefaultFTP;
    m_lDefaultTemplate = settings.m_lDefaultTemplate;
    m_sDefaultFTPFolder = settings.m_sDefaultFTPFolder;
    m_sWebFileName = settings.m_sWebFileName.isEmpty() ? QStringLiteral("archive.htm") : settings.m_sWebFileName;
    const int result = SimpleForm::exec();
    OKToSave = result == QDialog::Accepted;
    return result;
}
