#pragma once

#include "main/issues/SettingsDialog.h"

// "Archive Settings": the template, web site, folder and file name of a newsletter's archive
// page. The caller sets WorkingFolder and m_lPublicationID (the newsletter's id negated, so that
// a<id>.bvl is read), shows it, and after it has closed stores the fields when OKToSave is
// true; the dialog itself stores nothing. An empty file name means "archive." and the archive
// page's extension.
class frmArchiveSettings : public SettingsDialog
{
    Q_OBJECT

public:
    explicit frmArchiveSettings(QWidget *parent = nullptr);

    qint32 m_lPublicationID = 0;
    bool OKToSave = false;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultFTP = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;

    int exec() override;
    void Form_Load();
    void cmdOK_Click();

private:
    void ShowArchive(qint32 id);
};
