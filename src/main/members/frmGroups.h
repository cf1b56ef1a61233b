#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmGroups;
}
class clsMemberIdModel;
class QTreeWidgetItem;

// "Groups": the groups of one mailing list, added, renamed, marked as preview groups and
// deleted here, and filled with members of the list or emptied of them. Every change is stored
// at once; the window hands nothing back, and its caller reads the list's groups again.
class frmGroups : public QDialog
{
    Q_OBJECT

public:
    explicit frmGroups(QWidget *parent = nullptr);
    ~frmGroups() override;

    // Set by the caller before the window is shown.
    qint32 MailingListID = 0;

    int exec() override;
    // Opening: position and the groups, with the members of the first. exec() runs it.
    void Form_Load();

    void cmdAddGroup_Click();
    void cmdEditGroup_Click();
    void cmdDeleteGroup_Click();
    void cmdAddToGroup_Click();
    void cmdDeleteMembers_Click();
    void cmdHelp_Click();
    // Orders the member list by a column ("Name" 0, "Email" 1) until members are added.
    void lvwMembers_ColumnClick(int column);

    static constexpr const char *HelpTopic = "v2/managing_groups.htm";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void LoadGroups();
    void LoadMembers();
    void lvwGroups_ItemClick();
    QTreeWidgetItem *selectedGroup() const;
    qint32 selectedGroupID() const;
    void enableGroupCommands(bool any);
    void selectFirstGroup();

    std::unique_ptr<Ui::frmGroups> m_ui;
    clsMemberIdModel *m_oMembers;
    bool m_bSorted = false;
    int m_iSortColumn = 0;
};
