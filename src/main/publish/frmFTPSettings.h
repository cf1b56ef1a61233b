#pragma once

#include "main/shell/SimpleForm.h"

// The editor of one upload location (web site). Its public fields carry the location in and out;
// it writes nothing to the database or the settings files itself. m_sSettingsName comes back
// empty when no location was set up; m_sFolders holds the user's choice only after OK.
class frmFTPSettings : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmFTPSettings(QWidget *parent = nullptr);

    QString m_sWorkingFolder;
    QString m_sSettingsName;
    QString m_sHost;
    QString m_sLogin;
    QString m_sPassword;
    QString m_sAccount;
    QString m_sHomeDirectory;
    QString m_sHomePage;
    qint32 m_lPort = 21;
    qint32 m_lPassiveConnection = 0;
    QString m_sFolders; // TAB-separated
    qint32 m_lFTP_PVN_ID = 0;
};
