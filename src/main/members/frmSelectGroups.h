#pragma once

#include <QDialog>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// "Select Group": picks one group of a mailing list. After OK with a group selected, or a
// double-click on one, GroupID and GroupName name it; otherwise GroupID stays 0. It writes no
// membership; "New Group..." adds a group to the list.
class frmSelectGroups : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectGroups(QWidget *parent = nullptr);

    qint32 MailingListID = 0;
    qint32 GroupID = 0;
    QString GroupName;

    void cmdOK_Click();
    // Makes a group of the list and selects it, so that OK picks it.
    void cmdNewGroup_Click();
    void lvwGroups_DblClick(QTreeWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void choose(QTreeWidgetItem *item);

    QTreeWidget *m_lvwGroups;
    bool m_bLoaded = false;
};
