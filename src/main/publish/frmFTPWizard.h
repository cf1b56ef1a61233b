#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

// "Upload Settings Wizard": a new web site's name, web address, host, log-on and home folder,
// page by page. It connects nowhere and stores nothing: the caller sets the public fields, shows
// it modally and, when OK is true afterwards, takes the fields back. Cancel, Esc and the close
// box leave every field as the caller set it.
class frmFTPWizard : public QDialog
{
    Q_OBJECT

public:
    // The pages, in the order Next shows them.
    enum Page { WelcomePage = 0, NamePage = 1, WebsitePage = 2, HostPage = 3, LoginPage = 4, FolderPage = 5,
                FinishPage = 6 };

    explicit frmFTPWizard(QWidget *parent = nullptr);
    ~frmFTPWizard() override;

    QString SettingsName;
    QString Host;
    QString URL;
    QString UserID;
    QString Password;
    QString Folder;
    QString Account;
    bool OK = false;

    // Fills the boxes from the fields, then shows the wizard modally.
    int exec() override;
    void Form_Load();

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    // The focus to the field of the page shown; on the completed page Finish is enabled and
    // takes it.
    void SetMyFocus();

    Page page() const;

    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QWidget *taskPage(const QString &header, const QString &description, QWidget *content);
    QWidget *outerPage(const char *name, const QString &title, const QString &text);
    // The first task page shown, or -1 on the welcome and completed pages.
    int currentTask() const;
    void showOnly(QWidget *page);
    void help();
    void textBoxEvent(QLineEdit *box, QEvent *event);

    QStackedLayout *m_stack;
    QWidget *m_fraWelcome;
    QList<QWidget *> m_fraTask; // Descriptive Name .. Home Page Folder
    QWidget *m_fraFinish;
    QLineEdit *m_txtName;
    QLineEdit *m_txtWebsite;
    QComboBox *m_cboHost;
    QLineEdit *m_txtLogin;
    QLineEdit *m_txtPassword;
    QLineEdit *m_txtAccount;
    QLineEdit *m_txtHomePageFolder;
    QList<QLineEdit *> m_textBoxes;
    QPushButton *m_cmdBack;
    QPushButton *m_cmdNext;
    QPushButton *m_cmdFinish;
    QPushButton *m_cmdCancel;
};
