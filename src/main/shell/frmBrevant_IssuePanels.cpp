// The main window's handling of the issue panels' reports: a new issue name, and a panel as a
// whole losing the focus, which is when its typed edits are stored.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/ground/NavigationTree.h"
#include "shared/settings/ErrorTrap.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// The selected issue's list entry, tree node and header caption take the name.
void showIssueName(Ui::frmBrevant &ui, QTreeWidgetItem *node, const QString &name)
{
    if (QTreeWidgetItem *entry = ui.lvwIssues->currentItem())
        entry->setText(0, name);
    node->setText(0, name);
    ui.labActive->setText(name);
    ui.labActive->adjustSize();
}

}

void frmBrevant::ctlIssue1_ChangeName(const QString &name)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlIssue1_ChangeName"), [&] {
        QTreeWidgetItem *node = TreeView1()->currentItem();
        if (node && node->text(0) != name)
            showIssueName(*m_ui, node, name);
    });
}

void frmBrevant::ctlIssue1_LostFocus()
{
    // While the window closes, its shut-down saves what is showing.
    if (m_bUnloading)
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlIssue1_LostFocus"), [&] {
        QTreeWidgetItem *node = TreeView1()->currentItem();
        if (!m_ui->lvwIssues->currentItem() || !node
            || !NavigationTree::key(node).contains(QLatin1String("!issue"), Qt::CaseInsensitive))
            return;
        m_ui->ctlIssue1->SaveSettings();
        if (m_ui->ctlIssue1->IssueName() != node->text(0))
            showIssueName(*m_ui, node, m_ui->ctlIssue1->IssueName());
    });
}

void frmBrevant::ctlIssueContent1_LostFocus()
{
    if (m_bUnloading)
        return;
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlIssueContent1_LostFocus"),
                    [&] { m_ui->ctlIssueContent1->SaveSettings(); });
}

void frmBrevant::ctlIssueContent1_TemplateChange(qint32 newTemplateID, qint32 oldTemplateID)
{
    // The tree marks the issue's new template instead of the old one.
    ErrorTrap::call(QStringLiteral("frmBrevant_ctlIssueContent1_TemplateChange"), [&] {
        // A template chosen or dropped decides whether the issue can be published.
        ApplyPublishRule();
        TreeView1()->SwitchItems(QStringLiteral("!template%1").arg(newTemplateID),
                                 QStringLiteral("!template%1").arg(oldTemplateID));
    });
}

void frmBrevant::ctlIssueContent_cmdAddArticle_Click()
{
    m_ui->ctlIssueContent1->cmdAddArticle_Click();
}
