#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class frmPublicationSettings;
}
class clsSettings;
class QComboBox;

// "Publication Settings": names a newsletter and sets what its issues start from: mailing
// list, template, page extension, date format, where new articles go, and the web site and
// folder its pages are uploaded to. The caller sets WorkingFolder, and for a stored publication
// PublicationName and m_lPublicationID, shows it, and after it has closed writes the name and
// the settings file when OKToSave is true; the dialog itself stores nothing. An id whose list
// has no chosen entry comes back as it was loaded.
class frmPublicationSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmPublicationSettings(QWidget *parent = nullptr);
    ~frmPublicationSettings() override;

    void setWorkingFolder(const QString &folder);
    QString PublicationName;
    qint32 m_lPublicationID = 0;
    bool OKToSave = false;
    qint32 m_lDefaultMailingList = 0;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultFTP = 0;
    QString m_sDefaultFTPFolder;
    QString m_sWebFileName;
    QString m_sExtension = QStringLiteral("htm");
    QString m_sDateFormat = QStringLiteral("mmm d, yyyy");
    qint32 m_lArticleEntry = 0;

    int exec() override;
    // Opening: date formats, caption and name, position, lists, stored or new settings.
    void Form_Load();
    void cmdOK_Click();
    void cmdHelp_Click();
    void cboFTP_Click();
    // Add Web Site: the editor for a new site; a site set up there is stored, listed and chosen.
    void cmdNew_Click();

    static constexpr const char *HelpTopic = "v2/publication_settings.htm";
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void FillDateFormatList();
    void ShowDateFormat(const QString &format);
    QString ChosenDateFormat() const;
    void LoadFTPs();
    void ShowPublication(qint32 id);

    std::unique_ptr<Ui::frmPublicationSettings> m_ui;
    std::unique_ptr<clsSettings> m_oSettings;
    QString m_sWorkingFolder;
};
