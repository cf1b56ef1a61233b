#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Confirmation Text": the subject and body of the mails that confirm a recognised subscription
// or removal request. The caller sets the four fields, shows the window and reads them back; they
// change only on OK, or on Yes to the save question when the window is closed another way after
// a change. Bodies carry their lines separated by CR LF.
class frmConfirmationText : public QDialog
{
    Q_OBJECT

public:
    explicit frmConfirmationText(QWidget *parent = nullptr);
    ~frmConfirmationText() override;

    QString SubscriptionSubscribeSubjectLine;
    QString SubscriptionSubscribeConfirmation;
    QString SubscriptionRemoveSubjectLine;
    QString SubscriptionRemoveConfirmation;

    // Fills the boxes from the fields, then shows the window modally.
    int exec() override;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    bool changed() const { return m_bChanged; }

    // Where help opens; tests record the topic instead (empty restores the help window).
    static void setHelpHook(std::function<void(const QString &)> hook);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void takeBoxes();
    void boxChanged();

    QLineEdit *m_txtSubscribeSubject;
    QPlainTextEdit *m_txtSubscribeBody;
    QLineEdit *m_txtRemoveSubject;
    QPlainTextEdit *m_txtRemoveBody;
    bool m_bChanged = false;
    bool m_bLoading = false;
};
