#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

// "View Log": a long text shown read only, to read, select and copy - the conversation the
// account test had with the mail servers, or (ViewText) the text of a support request's
// e-mail. The caller sets the fields, shows it modally and releases it; nothing comes back.
// The window keeps its place (not its size) in the metrics of the current user.
class frmViewLog : public QDialog
{
    Q_OBJECT

public:
    explicit frmViewLog(QWidget *parent = nullptr);

    QString MyLog;
    bool ViewText = false;

    static constexpr const char *HelpTopic = "v2/mailing_list_settings.htm";

    int exec() override;
    void done(int result) override;
    void cmdHelp_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    QLabel *m_Label1;
    QPlainTextEdit *m_Text1;
    bool m_bUnloaded = false;
};
