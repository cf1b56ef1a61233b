#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// "Sample Issue Email Address": asks for the address that proof copies of an issue go to. OK
// is enabled only while the box holds text; after OK, EmailAddress holds what was typed, and
// after Cancel it is left as it was.
class frmEmail : public QDialog
{
    Q_OBJECT

public:
    explicit frmEmail(QWidget *parent = nullptr);

    QString EmailAddress;

    // Shows the window modally and returns when it has closed. A test answers it instead
    // (formName "frmEmail"): the address typed, or an invalid QVariant for Cancel.
    void showModal();

private:
    QLineEdit *m_txtEmail;
    QPushButton *m_cmdOK;
};
