#pragma once

#include "main/issues/SettingsDialog.h"

class QComboBox;

// "Calendar Settings": a calendar's name, range, template, date format, web site, folder and
// web file name. The caller sets WorkingFolder, and for a stored calendar PublicationName and
// m_lPublicationID, shows it, and after it has closed writes the name and the settings file
// when OKToSave is true; the dialog itself stores nothing. An id whose list has no chosen entry
// comes back as it was loaded.
class frmCalendarSettings : public SettingsDialog
{
    Q_OBJECT

public:
    explicit frmCalendarSettings(QWidget *parent = nullptr);

    QString PublicationName;
    qint32 m_lPublicationID = 0;
    bool OKToSave = false;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultFTP = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;
    QString m_sDateFormat;
    qint32 m_lCalendarMonths = 0;
    QString m_sExtension; // the dialog has no extension: always empty

    // The ranges as listed, each with the value stored for it.
    struct Range {
        qint32 value;
        const char *text;
    };
    static const Range Ranges[10];

    int exec() override;
    void Form_Load();
    void cmdOK_Click();

private:
    void ShowCalendar(qint32 id);

    QComboBox *cboCalendarMonths;
};
