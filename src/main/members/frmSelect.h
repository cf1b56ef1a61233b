#pragma once

#include "main/members/clsMembers.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class frmSelect;
}
class clsMemberIdModel;
class QTreeView;

// "Select Members": picks an ordered set of members from the members of one mailing list that
// can be sent to, one by one or all at once, optionally filtered. It writes nothing. The caller
// sets MailingListID (and may put ids into Members first, to show an earlier choice), shows it,
// and reads OK and Members, or Choice. Members holds only members of the list: ids of deleted
// members or of other lists are dropped when the dialog opens.
class frmSelect : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelect(QWidget *parent = nullptr);
    ~frmSelect() override;

    qint32 MailingListID = 0;
    clsMembers Members;
    bool OK = false;
    // After OK: the recipients' ids in their order, joined by Tab.
    QString Choice;

    int exec() override;
    // Opening: position, columns, the members and the recipients. exec() runs it.
    void Form_Load();

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdSelectAll_Click();
    void cmdUnselectAll_Click();
    void cmdFindMember_Click();
    void cmdRemoveFilter_Click();
    void cmdOK_Click();
    void cmdHelp_Click();

    static constexpr const char *HelpTopic = "v2/select_members.htm";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    // Fills the members list: the list's sendable members meeting the criteria (none when empty).
    void LoadMembers(const QString &criteria);
    void showRecipients();
    void enableOK();
    bool handleKey(QObject *watched, QKeyEvent *key);

    std::unique_ptr<Ui::frmSelect> m_ui;
    clsMemberIdModel *m_oSending;
    clsMemberIdModel *m_oRecipients;
};
