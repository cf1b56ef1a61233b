#pragma once

#include "main/shell/SimpleForm.h"

// "Archive Settings": the settings of a newsletter's archive page (its upload location and
// folder, its template and its remote file name). The caller sets WorkingFolder and
// m_lPublicationID (the negated id of the newsletter) and shows it; the dialog loads the stored
// values into its fields and, on OK, sets OKToSave with the fields as chosen. It writes nothing.
class frmArchiveSettings : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmArchiveSettings(QWidget *parent = nullptr);

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }

    qint32 m_lPublicationID = 0;
    qint32 m_lDefaultFTP = 0;
    qint32 m_lDefaultTemplate = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;
    bool OKToSave = false;

    int exec() override;

protected:
    QString m_sWorkingFolder;
};
