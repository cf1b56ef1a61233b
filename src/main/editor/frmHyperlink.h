#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "Create a Hyperlink": the editors' link dialog. The caller sets Hyperlink (the link shown,
// empty for a new one), shows it and reads Hyperlink and OK. "OK" takes the link typed and
// sets OK; "Cancel" and the close box leave Hyperlink as it was passed in.
class frmHyperlink : public QDialog
{
    Q_OBJECT

public:
    explicit frmHyperlink(QWidget *parent = nullptr);

    QString Hyperlink;
    bool OK = false;

    QLineEdit *txtHyperlink = nullptr;

    // Shows the dialog modally. A test answers it instead (formName "frmHyperlink", extra
    // {Hyperlink}): a text for OK with that link, an invalid QVariant for Cancel.
    void showModal();

private:
    void Form_Load();
    void cmdOK_Click();
};
