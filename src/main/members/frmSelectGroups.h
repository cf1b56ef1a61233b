#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class frmSelectGroups;
}
class QTreeWidgetItem;

// "Select Group": picks one group of a mailing list. After OK (or Enter, or a double-click)
// with a group selected, GroupID and GroupName name it; otherwise GroupID stays 0. It writes no
// membership; "New Group..." stores a new group of the list at once and selects it, and the
// group stays stored however the dialog is closed.
class frmSelectGroups : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectGroups(QWidget *parent = nullptr);
    ~frmSelectGroups() override;

    qint32 MailingListID = 0;
    qint32 GroupID = 0;
    QString GroupName;

    int exec() override;
    // Opening: position and the list's groups. exec() runs it.
    void Form_Load();

    void cmdOK_Click();
    void cmdQuickAdd_Click();
    void cmdHelp_Click();

    static constexpr const char *HelpTopic = "v2/managing_groups.htm";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void LoadGroups();

    std::unique_ptr<Ui::frmSelectGroups> m_ui;
};
