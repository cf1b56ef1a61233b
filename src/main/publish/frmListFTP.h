#pragma once

#include "main/shell/SimpleForm.h"

// "Upload Settings": the list of upload locations (web sites). It adds, edits and removes them
// by itself; the caller sets WorkingFolder first.
class frmListFTP : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmListFTP(QWidget *parent = nullptr);

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }

protected:
    QString m_sWorkingFolder;
};
