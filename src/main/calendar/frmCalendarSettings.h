#pragma once

#include "main/shell/SimpleForm.h"

class QComboBox;
class QLineEdit;

// "Calendar Settings": a calendar's name, template, web site and folder, date format, the months
// its index page shows and its web file name. The caller sets WorkingFolder, m_lPublicationID
// (0 for a new calendar) and PublicationName, and shows it; the dialog loads the stored values
// and, on OK, sets OKToSave with the fields as chosen. It writes nothing.
class frmCalendarSettings : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmCalendarSettings(QWidget *parent = nullptr);

    void setWorkingFolder(const QString &folder) { m_sWorkingFolder = folder; }

    qint32 m_lPublicationID = 0;
    QString PublicationName;
    bool OKToSave = false;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultFTP = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;
    QString m_sDateFormat;
    qint32 m_lCalendarMonths = 0;
    QString m_sExtension; // the dialog has no extension field: always empty

    int exec() override;
    void accept() override;

private:
    QString m_sWorkingFolder;
    QLineEdit *txtName;
    QComboBox *cboTemplate;
    QComboBox *cboFTP;
    QComboBox *cboFolder;
    QComboBox *cboDateFormat;
    QComboBox *cboCalendarMonths;
    QLineEdit *txtWebFileName;
};
