// The main window's publication, issue, greeting-card, calendar, template and content-bank panes:
// their lists, the rows they keep, and what showing one of their items loads.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/calendar/ctlActivities.h"
#include "main/issues/PublicationLoader.h"
#include "main/issues/ctlIssue.h"
#include "main/issues/ctlIssueContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/shell/MyTab.h"
#include "main/shell/NavigationTree.h"
#include "main/templates/ctlTemplate.h"
#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Text.h"

#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *selectedEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? item : selected.first();
}

QTreeWidgetItem *requireEntry(QTreeWidget *list)
{
    QTreeWidgetItem *item = selectedEntry(list);
    if (!item)
        throw BvnError(91, QStringLiteral("Object variable or With block variable not set"));
    return item;
}

}

void frmBrevant::LoadPublications()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadPublications"), [&] {
        m_oNewsletters.open(modBrevant::m_oMainDatabase, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                            QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 0 ORDER BY PublicationName"));
        PublicationLoader::LoadPublications(*TreeView1());
        const bool any = m_ui->lvwPublications->topLevelItemCount() > 0;
        m_ui->cmdEditPublication->setEnabled(any);
        m_ui->cmdRemovePublication->setEnabled(any);
    });
}

void frmBrevant::LoadCalendars()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCalendars"), [&] {
        m_oCalendars.open(modBrevant::m_oMainDatabase, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                          QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 1 ORDER BY PublicationName"));
        PublicationLoader::LoadCalendars(*TreeView1());
    });
}

void frmBrevant::LoadCards()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCards"), [&] {
        const Db &db = modBrevant::m_oMainDatabase;
        m_oCards.open(db, QStringLiteral("Publication"), QStringLiteral("PublicationID"),
                      QStringLiteral("SELECT * FROM Publication WHERE PublicationTypeID = 2 ORDER BY PublicationName"));
        m_oIssues.open(db, QStringLiteral("Issue"), QStringLiteral("IssueID"), QStringLiteral("SELECT * FROM Issue"));
        PublicationLoader::LoadCards(*TreeView1());
    });
}

void frmBrevant::LoadTemplates()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadTemplates"), [&] {
        m_oTemplates.open(modBrevant::m_oMainDatabase, QStringLiteral("Template"), QStringLiteral("TemplateID"),
                          QStringLiteral("SELECT * FROM Template ORDER BY TemplateName"));
        PublicationLoader::LoadTemplates(*TreeView1());
        // Each template is offered to the issue content pane.
        m_ui->ctlIssueContent1->ClearTemplates();
        for (const QSqlRecord &row : m_oTemplates.rows())
            m_ui->ctlIssueContent1->AddTemplate(
                row.value(QStringLiteral("TemplateID")).toInt(),
                modExtLib::ValueOrDefault(row.value(QStringLiteral("TemplateName")), QStringLiteral("New Template")).toString());
    });
}

void frmBrevant::LoadContent()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadContent"), [&] {
        m_oContentBank.open(modBrevant::m_oMainDatabase, QStringLiteral("Content"), QStringLiteral("ContentID"),
                            QStringLiteral("SELECT * FROM Content ORDER BY ContentName"));
        QTreeWidget *list = m_ui->lvwContent;
        list->clear();
        for (const QSqlRecord &row : m_oContentBank.rows()) {
            const qint32 id = row.value(QStringLiteral("ContentID")).toInt();
            QString name = modExtLib::ValueOrDefault(row.value(QStringLiteral("ContentName")), QString()).toString();
            if (name.isEmpty())
                name = QStringLiteral("New Content");
            const QDateTime created = VB::FromIsoDateTime(row.value(QStringLiteral("DateCreated")).toString());
            auto *item = new QTreeWidgetItem(list);
            NavigationTree::setKey(item, QStringLiteral("!content") + QString::number(id));
            NavigationTree::setTag(item, id);
            item->setText(0, name);
            item->setText(1, created.isValid() ? VB::FormatDate(created, QStringLiteral("Short Date")) : QString());
            item->setText(2, created.isValid() ? VB::FormatDate(created, QStringLiteral("yyyymmdd")) : QString());
        }
        const bool any = list->topLevelItemCount() > 0;
        m_ui->cmdEditContent->setEnabled(any);
        m_ui->cmdDeleteContent->setEnabled(any);
    });
}

void frmBrevant::LoadPublication()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadPublication"), [&] {
        QTreeWidgetItem *entry = requireEntry(m_ui->lvwPublications);
        const qint32 id = NavigationTree::tag(entry).toInt();
        // The issue list and the bold mark of the publication's default mailing list.
        PublicationLoader::LoadPublication(*TreeView1(), id);
        m_oNewsletters.FindFirst(QStringLiteral("PublicationID"), id);
        QString name = modExtLib::ValueOrDefault(m_oNewsletters.value(QStringLiteral("PublicationName")), QString()).toString();
        m_ui->txtPublicationTitle->setText(name.isEmpty() ? QStringLiteral("New Publication") : name);
        m_oIssues.open(modBrevant::m_oMainDatabase, QStringLiteral("Issue"), QStringLiteral("IssueID"),
                       QStringLiteral("SELECT * FROM Issue WHERE PublicationID = ? ORDER BY IssueDate DESC"), {id});
        const bool any = m_ui->lvwIssues->topLevelItemCount() > 0;
        m_ui->cmdEditIssue->setEnabled(any);
        m_ui->cmdRemoveIssue->setEnabled(any);
    });
}

void frmBrevant::LoadIssue()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadIssue"), [&] {
        QTreeWidgetItem *entry = requireEntry(m_ui->lvwIssues);
        const qint32 id = NavigationTree::tag(entry).toInt();
        m_oIssues.FindFirst(QStringLiteral("IssueID"), id);
        m_ui->ctlIssue1->setIssueID(id);
        m_ui->ctlIssueContent1->setIssueID(id);
        // The publication's mailing list and the issue's template in bold.
        PublicationLoader::BoldForIssue(*TreeView1(), id);
    });
}

void frmBrevant::LoadCard()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadCard"), [&] {
        QTreeWidgetItem *entry = requireEntry(m_ui->lvwGreetingCards);
        m_ui->txtCardName->setText(
            modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("IssueName")), QString()).toString());
        m_ui->txtSubjectLine->setText(
            modExtLib::ValueOrDefault(m_oIssues.value(QStringLiteral("SubjectLine")), QString()).toString());
        PublicationLoader::BoldForCard(*TreeView1(), NavigationTree::tag(entry).toInt());
    });
}

void frmBrevant::LoadTemplate()
{
    ErrorTrap::call(QStringLiteral("frmBrevant_LoadTemplate"), [&] {
        QTreeWidgetItem *entry = requireEntry(m_ui->lvwTemplates);
        const qint32 id = NavigationTree::tag(entry).toInt();
        m_oTemplates.FindFirst(QStringLiteral("TemplateID"), id);
        m_ui->ctlTemplate1->setTemplateName(entry->text(0));
        m_ui->ctlTemplate1->setTemplateID(id);
        PublicationLoader::BoldForTemplate(*TreeView1(), id);
    });
}

void frmBrevant::tabIssue_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabIssue_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        ui.webPreviewHTML->Stop();
        const QList<QWidget *> pages = {ui.ctlIssue1, ui.ctlIssueContent1, ui.fraPreview, ui.fraPublish};
        for (QWidget *page : pages)
            page->setVisible(false);
        switch (tab) {
        case 0: ui.ctlIssue1->setVisible(true); break;
        case 1: ui.ctlIssueContent1->setVisible(true); break;
        case 2:
            ui.fraPreview->setVisible(true);
            CreateHTML(0);
            CreateText();
            CreateRSS();
            break;
        case 3:
            if (ui.lvwPublications->currentItem())
                ui.fraPublish->setVisible(true);
            break;
        default: break;
        }
    });
}

void frmBrevant::tabPreview_AfterTabChange(int tab)
{
    ErrorTrap::call(QStringLiteral("frmBrevant_tabPreview_AfterTabChange"), [&] {
        Ui::frmBrevant &ui = *m_ui;
        const bool html = tab == 0;
        ui.webPreviewHTML->setVisible(html);
        ui.cmdCopyHTML->setVisible(html);
        ui.txtPreviewText->setVisible(!html);
        ui.cmdCopyText->setVisible(!html);
    });
}
