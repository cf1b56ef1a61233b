#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

// "Group": a group name of at most 50 characters and whether the group is a preview group.
// NewGroup is the one way a group of a mailing list is made.
class frmGroup : public QDialog
{
    Q_OBJECT

public:
    explicit frmGroup(QWidget *parent = nullptr);

    // Shows the dialog; after OK, GroupName and Preview hold what was entered, otherwise
    // GroupName is empty. Tests answer it with a map of GroupName and Preview.
    void showModal();

    QString GroupName;
    bool Preview = false;

    struct Made {
        qint32 GroupID = 0; // 0: nothing was made
        QString GroupName;
    };
    // Asks for a name and adds the group to the mailing list. Nothing is made when the dialog
    // is cancelled, the name is blank, or the list already has a group of that name.
    static Made NewGroup(QWidget *parent, qint32 mailingListID);
    // The "Group Name" list of the group dialogs, and its rows: the list's groups in name order,
    // each carrying its GroupID, with the row of selectGroupID made current when it is there.
    static QTreeWidget *GroupList(QWidget *parent);
    static void ListGroups(QTreeWidget *list, qint32 mailingListID, qint32 selectGroupID = 0);
    // Whether the list has a group of that name other than exceptGroupID.
    static bool NameTaken(qint32 mailingListID, const QString &name, qint32 exceptGroupID = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_name;
    QCheckBox *m_preview;
};
