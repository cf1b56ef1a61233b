#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLineEdit;

// "New Field": the name and the kind of a member field that a column of an import file is to
// create. After OK with a name, FieldName holds it and FieldType the kind (0 text, 1 integer,
// 2 decimal, 3 date); otherwise FieldName is empty and FieldType 0. The caller checks the name
// against the fields that exist.
class frmNewField : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewField(QWidget *parent = nullptr);

    // Shows the dialog modally at its last place. Tests answer it with a map of FieldName and
    // FieldType.
    void showModal();

    QString FieldName;
    qint32 FieldType = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdOK_Click();
    void cmdHelp_Click();
    void txtFieldName_LostFocus();

    QLineEdit *m_txtFieldName;
    QButtonGroup *m_optType;
};
