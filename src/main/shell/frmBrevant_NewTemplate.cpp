// The template list's new-template command: the new template is stored and shown in the
// template pane as a click on its node does.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/NavigationTree.h"
#include "main/templates/modNewTemplate.h"

void frmBrevant::cmdAddTemplate_Click()
{
    const qint32 templateId = modNewTemplate::CreateNewTemplate(modNewTemplate::Member::MainWindow);
    if (templateId <= 0)
        return;
    if (QTreeWidgetItem *templateNode = node(QStringLiteral("!template") + QString::number(templateId))) {
        TreeView1()->setCurrentItem(templateNode);
        TreeView1_NodeClick(templateNode);
    }
}
