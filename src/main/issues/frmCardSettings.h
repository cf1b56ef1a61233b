#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class clsSettings;

// "Card Settings": a greeting card's name, mailing list and template. The caller sets
// PublicationName (an existing card's name), WorkingFolder and m_lPublicationID (0 for a new
// card), shows the dialog and, when OKToSave, reads PublicationName, m_lDefaultTemplate and
// m_lDefaultMailingList and stores them; the dialog itself writes nothing. PublicationName is
// emptied once the dialog has loaded, so after Cancel it reads empty.
class frmCardSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmCardSettings(QWidget *parent = nullptr);
    ~frmCardSettings() override;

    QString PublicationName;
    bool OKToSave = false;
    qint32 m_lPublicationID = 0;
    qint32 m_lDefaultTemplate = 0;
    qint32 m_lDefaultMailingList = 0;

    // One entry of the sorted lists; two entries of one text keep their own ids.
    void AddMailingList(const QString &p_sMailingList, qint32 p_lMailingList);
    void AddTemplate(const QString &p_sTemplate, qint32 p_lTemplate);
    void setWorkingFolder(const QString &p_sWorking);

    int exec() override;

    void cmdOK_Click();
    void cmdHelp_Click();
    void cmdNewTemplate_Click();

    // Where help opens; tests record the topic instead (empty restores the help window).
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void LoadTemplates();
    void LoadMailingLists();
    void setPublicationID(qint32 id);
    clsSettings &settings();

    QString m_sWorkingFolder;
    std::unique_ptr<clsSettings> m_oSettings;
    QLineEdit *txtPublicationName;
    QComboBox *cboMailingList;
    QComboBox *cboTemplate;
    QToolButton *cmdNewTemplate;
};
