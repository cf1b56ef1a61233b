#pragma once

#include "main/shell/SimpleForm.h"

// "Upload Issue Settings": where an issue's page goes. The caller fills it in this order:
// WorkingFolder, LoadFTPs, DefaultFTPID, FTPFolder, WebFileName; after OK, LocationOnline holds
// "<FTPID> <folder>" and WebFileName the file name. It writes nothing to the issue itself.
class frmUpload : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmUpload(QWidget *parent = nullptr);

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }
    void LoadFTPs() {}
    void setDefaultFTPID(qint32 id) { m_lDefaultFTPID = id; }
    void setFTPFolder(const QString &folder) { m_sFTPFolder = folder; }
    void setWebFileName(const QString &name) { m_sWebFileName = name; }
    QString WebFileName() const { return m_sWebFileName; }
    QString LocationOnline() const { return m_sLocationOnline; }

    bool OK = false;

protected:
    QString m_sWorkingFolder;
    qint32 m_lDefaultFTPID = 0;
    QString m_sFTPFolder;
    QString m_sWebFileName;
    QString m_sLocationOnline;
};
