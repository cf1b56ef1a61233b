#pragma once

#include "main/templates/modNewTemplate.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class clsSettings;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// What the calendar and archive settings dialogs have alike: the template list with its New
// Template button, the web publication frame (site, folder, Add Web Site, web file name), OK,
// Cancel and Help, F1 and Ctrl+A, the remembered place and the dialog's settings object. The
// dialog itself adds its own rows and its loading and OK.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    ~SettingsDialog() override;

    void setWorkingFolder(const QString &folder);

    void cboFTP_Click();
    // Add Web Site: the editor for a new site; a site set up there is stored, listed and chosen.
    void cmdNew_Click();
    void cmdHelp_Click();

    static constexpr const char *HelpTopic = "v2/publication_settings.htm";
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    SettingsDialog(const QString &name, const QString &caption, QWidget *parent);

    // A labelled row of the dialog's own.
    void addRow(const QString &labelName, const QString &label, QWidget *field);
    void addNameRow();
    void addTemplateRow(modNewTemplate::Member member);
    void addDateFormatRow();
    void addWebFrame();
    // The buttons, the tab order as the rows were added, the window's own look at the font.
    void finish();

    void LoadTemplates();
    void LoadFTPs();
    // Chooses the first entry of each list that has entries (a site with its folders).
    void selectFirstEntries();
    // The stored site, its folder and the template; a missing one leaves its list unchosen.
    void showStoredPlace(qint32 site, const QString &folder, qint32 templateId);
    // The web file name box refuses a name of dots only; false after its message.
    bool webFileNameIsValid();
    clsSettings &settings();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

    QString m_sWorkingFolder;
    QLineEdit *txtPublicationName = nullptr;
    QComboBox *cboTemplate = nullptr;
    QComboBox *cboDateFormat = nullptr;
    QGroupBox *fraWebsite = nullptr;
    QComboBox *cboFTP = nullptr;
    QToolButton *cmdNew = nullptr;
    QComboBox *cboFTPFolder = nullptr;
    QLineEdit *txtWebFileName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    QString m_sName;
    QGridLayout *m_grid;
    int m_row = 0;
    std::unique_ptr<clsSettings> m_oSettings;
};
