#pragma once

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

// "Groups": the groups of one mailing list, made, renamed and deleted here, each change written
// at once. It hands nothing back; the caller reads the list's groups again afterwards.
class frmGroups : public QDialog
{
    Q_OBJECT

public:
    explicit frmGroups(QWidget *parent = nullptr);

    // Set by the caller before the dialog is shown.
    qint32 MailingListID = 0;

    void cmdAdd_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    // Fills the list from the table and selects the row of that group, when it is there.
    void LoadGroups(qint32 selectGroupID);
    QTreeWidgetItem *selectedGroup() const;

    QTreeWidget *m_lvwGroups;
    bool m_bLoaded = false;
};
