#pragma once

#include "main/members/MailingListFields.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Mailing List Settings": one list's name, sample-issue address, sending mode, personal sending
// account with its pacing, and whether replies to it are monitored. It works on its public
// fields alone (the forty settings, inherited, and the name, id and OK below): the caller sets
// them, shows the window and stores what they hold afterwards. Closed any way but OK, every field
// holds again what the caller gave, also what the window's sub-dialogs changed meanwhile.
class frmMailingListSettings : public QDialog, public MailingListFields
{
    Q_OBJECT

public:
    explicit frmMailingListSettings(QWidget *parent = nullptr);
    ~frmMailingListSettings() override;

    QString MailingListName;
    qint32 MailingListID = 0;
    bool OK = false;

    // The data folder, kept ending in '/', handed on to Response Settings.
    void setWorkingFolder(const QString &folder);
    QString WorkingFolder() const { return m_sWorkingFolder; }

    // Loads the window from the fields, then shows it modally.
    int exec() override;

    // Handlers.
    void optSendingMode_Click(int index);
    void cboPVN_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void chkUseBrevant_Click(bool byUser);
    void cmdResponseSettings_Click();
    void cmdSampleSettings_Click();
    void cmdSendingAccount_Click();

    // What both new-list commands ask: the sample address, then this window preset with the
    // values of a new list. True, with the name and fields confirmed, only when both were given.
    static bool AskNewList(QWidget *parent, const QString &workingFolder, QString &name, MailingListFields &fields);

    // The display rules the handlers share.
    static QString SenderSummary(const QString &orgName, const QString &email);
    static QString ThroughputLabels();
    static QString ThroughputValues(qint32 seconds, qint32 batchNumber, qint32 batchMinutes);
    static QString SampleLine(const QString &address);

    // Where help opens; tests record the topic instead (empty restores the help window).
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void refreshSample();
    void refreshThroughput();
    void setUseBrevant(bool ticked);
    // The warning that monitoring empties a mailbox read over POP3.
    void warnOfDeletion();
    // After a dialog that may change the mailboxes: the warning, when monitoring is on and a
    // mailbox is now read over POP3 that was not among those before.
    void warnOfNewPop3Mailboxes(const QStringList &before);

    QString m_sWorkingFolder;
    qint32 m_lSendingMode = 0;
    MailingListFields m_given; // what the caller gave, put back on any close but OK
    bool m_bLoaded = false;
    QLineEdit *m_txtMailingListName;
    QLabel *m_labSample;
    QPushButton *m_cmdSampleSettings;
    QRadioButton *m_optSendingMode0;
    QRadioButton *m_optSendingMode2;
    QWidget *m_pvnRow;
    QComboBox *m_cboPVN;
    QToolButton *m_cmdPVNSettings;
    QPushButton *m_cmdSendingAccount;
    QLabel *m_labSendingEmail;
    QLabel *m_labThroughput;
    QLabel *m_labThroughputValues;
    QFrame *m_fraResponse;
    QCheckBox *m_chkUseBrevant;
    QPushButton *m_cmdResponseSettings;
    QLabel *m_labResponse;
    QLabel *m_labEmailValues;
};
