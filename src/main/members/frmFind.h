#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "Find Member": asks for the text to look for in the member list. After OK, FindText holds it;
// after Cancel it is empty.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *parent = nullptr);

    QString FindText;

    // Shows the window modally. A test answers it instead (formName "frmFind"): the text, or an
    // invalid QVariant for Cancel.
    void showModal();

private:
    QLineEdit *m_txtFind;
};
