#pragma once

#include <QDialog>
#include <QString>

class Email;
class QPushButton;

// "Sample Issue Email Address": asks for the address that a sample copy of each e-mail made
// for a mailing list goes to. The address is typed or picked among those of other mail
// programs' accounts (Email1). OK is enabled only while the text is a valid address; after
// OK, EmailAddress holds it, and after Cancel, Esc or the close box it is left as it was.
class frmEmail : public QDialog
{
    Q_OBJECT

public:
    explicit frmEmail(QWidget *parent = nullptr);

    QString EmailAddress;

    static constexpr const char *HelpTopic = "v2/initial_set_up.htm";

    // Shows the window modally and returns when it has closed: true when it closed with OK. A
    // test answers it instead (formName "frmEmail"): the address typed, or an invalid QVariant
    // for Cancel.
    bool showModal();
    int exec() override;
    void cmdHelp_Click();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Email1_Change();
    void cmdClose_Click();

    Email *m_Email1;
    QPushButton *m_cmdClose;
};
