#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;

// "Filter Members": the user builds lines "Look for <value> in <field>" over the member fields
// and picks a view. After OK, Criteria holds the condition of all lines (each in parentheses,
// joined by AND), ItemCriteria the lines joined by Tab and GroupID the view chosen; after Cancel,
// Criteria is empty and the other two are as they were set.
class frmSelectMember : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectMember(QWidget *parent = nullptr);

    qint32 MailingListID = 0;
    qint32 GroupID = 0;
    QString ItemCriteria;
    QString Criteria;

    void showModal();

    // The condition of one line on a field of a type (a DbType code); empty when the value does
    // not suit the type.
    static QString LineCondition(const QString &field, int dbType, const QString &value);

private:
    void Form_Load();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    bool addLine(const QString &field, const QString &value);

    QComboBox *m_cboField;
    QLineEdit *m_txtValue;
    QListWidget *m_lstCriteria;
    QComboBox *m_cboView;
};
