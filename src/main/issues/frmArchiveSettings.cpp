#include "main/issues/frmArchiveSettings.h"

#include "main/publish/modSettingsFrame.h"

#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

frmArchiveSettings::frmArchiveSettings(QWidget *parent)
    : SettingsDialog(QStringLiteral("frmArchiveSettings"), QStringLiteral("Archive Settings"), parent)
{
    addTemplateRow(modNewTemplate::Member::ArchiveSettings);
    addWebFrame();
    finish();
    connect(cmdOK, &QPushButton::clicked, this, &frmArchiveSettings::cmdOK_Click);
}

int frmArchiveSettings::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmArchiveSettings::Form_Load()
{
    adjustSize();
    ErrorTrap(QStringLiteral("frmArchiveSettings_Form_Load")).steps({
        [&] { setWindowTitle(QStringLiteral("Archive Settings")); },
        [&] { modExtLib::RestoreFormPosition(this, modExtLib::MetricsKey, 1); },
        [&] { LoadTemplates(); },
        [&] { LoadFTPs(); },
        [&] {
            if (m_lPublicationID != 0) {
                ShowArchive(m_lPublicationID);
                return;
            }
            selectFirstEntries();
            txtWebFileName->setText(QStringLiteral("archive.htm"));
        },
    });
}

void frmArchiveSettings::ShowArchive(qint32 id)
{
    m_lPublicationID = id;
    clsSettings &s = settings();
    s.setPublicationID(id);
    m_lDefaultFTP = s.m_lDefaultFTP;
    m_lDefaultTemplate = s.m_lDefaultTemplate;
    m_sDefaultFTPFolder = s.m_sDefaultFTPFolder;
    showStoredPlace(m_lDefaultFTP, m_sDefaultFTPFolder, m_lDefaultTemplate);
    m_sWebFileName = s.m_sWebFileName;
    // The name the page is written and uploaded under when none is stored.
    txtWebFileName->setText(m_sWebFileName.isEmpty() ? QStringLiteral("archive.") + s.m_sExtension : m_sWebFileName);
}

void frmArchiveSettings::cmdOK_Click()
{
    if (!webFileNameIsValid())
        return;
    ErrorTrap::call(QStringLiteral("frmArchiveSettings_cmdOK_Click"), [&] {
        OKToSave = true;
        modSettingsFrame::ChosenEntryID(cboFTP, m_lDefaultFTP);
        modSettingsFrame::ChosenEntryID(cboTemplate, m_lDefaultTemplate);
        m_sDefaultFTPFolder = cboFTPFolder->currentIndex() >= 0 ? cboFTPFolder->currentText() : QString();
        m_sWebFileName = txtWebFileName->text();
    });
    accept();
}
