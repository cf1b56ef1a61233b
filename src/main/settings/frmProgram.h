#pragma once

#include <QDialog>

#include <memory>

class clsSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Program Settings": which cautions, summaries and instructions the program shows (the
// Messages values the message boxes read), whether the content editor spell-checks every
// article, how it pastes, the SMTP port, and the way to the proxy settings. It loads and
// stores its own values (the registry and w.bvl of the data folder); its caller only shows it.
class frmProgram : public QDialog
{
    Q_OBJECT

public:
    explicit frmProgram(QWidget *parent = nullptr);
    ~frmProgram() override;

    void Form_Load();
    void chkAlwaysSpellCheck_Click();
    void cmdFirewallSettings_Click();
    void cmdOK_Click();

    // The Messages values the dialog edits, in the order it reads them.
    static const QStringList MessageValues;

    void done(int result) override;

private:
    QCheckBox *box(const QString &value) const;
    // The port box's number becomes the stored port; any other text keeps the stored port.
    void applyPortRule();

    std::unique_ptr<clsSettings> m_oSettings;
    QRadioButton *m_optPasteChoice[2] = {};
    QLineEdit *m_txtSMTPPort = nullptr;
    QList<QPair<QString, QCheckBox *>> m_boxes;
    QPushButton *m_cmdFirewallSettings = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
