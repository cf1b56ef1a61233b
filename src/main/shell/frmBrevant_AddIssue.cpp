// The publication pane's new issue: the new-issue wizard's answers become the Issue row, and
// the new issue is shown in the tree and opened in the issue pane.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/PublicationLoader.h"
#include "main/issues/frmNewIssue.h"
#include "main/ground/ImageList1.h"
#include "main/ground/NavigationTree.h"
#include "main/ground/clsViews.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"

#include <QToolButton>
#include <QTreeWidget>

void frmBrevant::cmdAddIssue_Click()
{
    Ui::frmBrevant &ui = *m_ui;
    QTreeWidgetItem *publication = ui.lvwPublications->currentItem();
    if (!publication || !publication->isSelected())
        return;
    const qint32 publicationId = NavigationTree::tag(publication).toInt();

    ErrorTrap trap(QStringLiteral("frmBrevant_cmdAddIssue_Click"));
    std::unique_ptr<frmNewIssue> wizard;
    qint32 issueId = 0;
    const bool done = snapshotStep(trap, [&] {
        TakeSnapshot();
        clsSettings settings;
        settings.setWorkingFolder(m_sWorkingFolder);
        settings.setPublicationID(publicationId);
        wizard = std::make_unique<frmNewIssue>(this);
        wizard->PublicationName = publication->text(0);
        wizard->PublicationID = publicationId;
        wizard->TemplateID = settings.m_lDefaultTemplate;
        wizard->exec();
    }) && snapshotStep(trap, [&] {
        // An empty name is a cancelled wizard, however it came about.
        if (wizard->IssueName.isEmpty())
            return;
        // A template made inside the wizard joins the template list and the content pane's choice.
        offerTemplate(wizard->TemplateID);
        issueId = qint32(modBrevant::m_oMainDatabase.add(
            QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publicationId},
                                      {QStringLiteral("IssueName"), wizard->IssueName},
                                      {QStringLiteral("SubjectLine"), wizard->SubjectLine},
                                      {QStringLiteral("IssueSubtitle"), wizard->Subtitle},
                                      {QStringLiteral("ContentStyle"), wizard->Style},
                                      {QStringLiteral("IssueDate"), wizard->TargetDate},
                                      {QStringLiteral("TemplateID"), wizard->TemplateID}}));
        PublicationLoader::InsertIssue(*TreeView1(), issueId);
        const QString key = QStringLiteral("!issue") + QString::number(issueId);
        const bool archived = Views()->Archived(key);
        NavigationTree::addListItem(ui.lvwIssues, key, issueId, wizard->IssueName,
                                    archived ? ImageList1::IssueHidden : ImageList1::Issue,
                                    archived ? QStringLiteral("1") : QStringLiteral("0"));
        // The new issue opens in the issue pane as a click on its node does.
        if (QTreeWidgetItem *issueNode = node(key)) {
            TreeView1()->setCurrentItem(issueNode);
            TreeView1_NodeClick(issueNode);
        }
        const bool any = ui.lvwIssues->topLevelItemCount() > 0;
        ui.cmdEditIssue->setEnabled(any);
        ui.cmdRemoveIssue->setEnabled(any);
    });
    Q_UNUSED(done)
    HideSnapshotAfterDialog();
}
