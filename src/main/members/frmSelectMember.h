#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Filter Members": lines "Look for <value> in <field>" over the member fields, and, where the
// caller offers it (GroupID other than -10), a group view. After OK, Criteria holds one term per
// line joined by AND, each a condition on a field of Member as modMemberCriteria reads it (every
// typed value a quoted literal, a run of digits, a date or True/False), ItemCriteria the lines
// joined by TAB, Search what was left in the value box and GroupID the chosen view. After Cancel
// Criteria and Search are empty.
class frmSelectMember : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectMember(QWidget *parent = nullptr);

    qint32 MailingListID = 0;
    qint32 GroupID = 0;
    QString ItemCriteria;
    QString Criteria;
    QString Search;

    void showModal();

    // The term of one line for a field of a DbType code; empty with `failed` set when the value
    // does not suit the field (the message is the caller's).
    static QString LineCondition(const QString &field, int dbType, const QString &value, bool *failed = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void LoadGroups();
    void cboFields_Click();
    void txtValue_Change();
    void cmdAdd_Click();
    void List1_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void cmdOK_Click();
    void cmdHelp_Click();

    QHash<QString, int> m_types;
    QLineEdit *m_txtValue;
    QComboBox *m_cboFields;
    QListWidget *m_list;
    QLabel *m_labView;
    QComboBox *m_cboGroupView;
    QPushButton *m_cmdAdd;
    QPushButton *m_cmdRemove;
    QPushButton *m_cmdClear;
    QPushButton *m_cmdOK;
};
