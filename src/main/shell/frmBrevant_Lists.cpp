// The five two-column pane lists draw their names and "Visible" boxes themselves, with their own
// selection look; the publication and excluded-address lists fit their single column. What the
// pane lists' presses and commands share: hiding and showing an entry's node, opening an entry
// from the list, asking before one is deleted.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/ground/NavigationTree.h"
#include "main/ground/PaneListLoader.h"
#include "main/ground/VisibleListDelegate.h"
#include "main/ground/clsViews.h"
#include "platform/MessageBox.h"
#include "shared/util/modExtLib_Window.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

void frmBrevant::setupListDrawing()
{
    for (QTreeWidget *list : {m_ui->lvwCalendars, m_ui->lvwGreetingCards, m_ui->lvwIssues, m_ui->lvwMailingLists,
                              m_ui->lvwTemplates})
        list->setItemDelegate(new VisibleListDelegate(list));
}

void frmBrevant::fitColumn(QTreeWidget *list)
{
    // Room for the vertical scroll bar only when the list holds more rows than it shows.
    int width = list->width() - 6;
    if (modExtLib::GetVisibleRowCount(list) < list->topLevelItemCount())
        width -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setColumnWidth(0, qMax(0, width));
}

void frmBrevant::ConfigureColumnWidth(const QString &p_sWhich)
{
    // Nothing here is reported: a list that cannot be sized keeps its column width.
    try {
        if (p_sWhich.isEmpty() || p_sWhich.compare(QLatin1String("publications"), Qt::CaseInsensitive) == 0)
            fitColumn(m_ui->lvwPublications);
    } catch (const std::exception &) {
    }
    try {
        if (p_sWhich.isEmpty() || p_sWhich.compare(QLatin1String("never"), Qt::CaseInsensitive) == 0)
            fitColumn(m_ui->lvwNever);
    } catch (const std::exception &) {
    }
}

void frmBrevant::toggleVisibleEntry(QTreeWidget *list, const QPoint &at, const PaneListLoader::Kind &kind)
{
    QTreeWidgetItem *item = list->itemAt(at);
    // The second press of a double-click has toggled nothing: the first one did.
    if (!item || !VisibleListDelegate::inVisibleColumn(list, at) || m_bSecondPressOfDoubleClick)
        return;
    const bool hide = item->text(1) != QLatin1String("1");
    const qint32 id = NavigationTree::tag(item).toInt();
    const QString key = PaneListLoader::Key(kind, id);
    Views()->Archived(key); // an item the flags do not know yet gets its flag, so the change lasts
    Views()->SetArchived(key, hide);
    item->setText(1, hide ? QStringLiteral("1") : QStringLiteral("0"));
    if (hide) {
        NavigationTree::setImage(item, kind.hiddenIcon);
        TreeView1()->removeNode(key);
    } else {
        NavigationTree::setImage(item, kind.icon);
        InsertTreeNode(QLatin1String(kind.treeKind), id);
    }
    list->viewport()->update();
}

void frmBrevant::showEntryInTree(QTreeWidgetItem *entry, const PaneListLoader::Kind &kind)
{
    if (entry->text(1) != QLatin1String("1"))
        return;
    const QString key = NavigationTree::key(entry);
    NavigationTree::setImage(entry, kind.icon);
    entry->setText(1, QStringLiteral("0"));
    Views()->Archived(key);
    Views()->SetArchived(key, false);
    InsertTreeNode(QLatin1String(kind.treeKind), NavigationTree::tag(entry).toInt());
}

void frmBrevant::paneListDblClick(QTreeWidget *list, const QPoint &at, void (frmBrevant::*add)(), void (frmBrevant::*open)())
{
    if (!list->itemAt(at)) {
        (this->*add)();
        return;
    }
    const int firstRight = list->header()->sectionViewportPosition(0) + list->header()->sectionSize(0);
    if (at.x() >= firstRight)
        return;
    (this->*open)();
}

bool frmBrevant::askDelete(QTreeWidgetItem *entry, const QString &title)
{
    return MessageBox::show(QStringLiteral("Are you sure that you want to delete ") + entry->text(0) + QLatin1Char('?'),
                            MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2, title, this)
           == MessageBox::Yes;
}

void frmBrevant::enableEntryCommands(QTreeWidget *list, QWidget *edit, QWidget *remove)
{
    const bool any = list->topLevelItemCount() > 0;
    edit->setEnabled(any);
    remove->setEnabled(any);
}
