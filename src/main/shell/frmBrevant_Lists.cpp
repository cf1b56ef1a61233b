// The five two-column pane lists draw their names and "Visible" boxes themselves, with their own
// selection look; the publication and excluded-address lists fit their single column.

#include "main/shell/frmBrevant.h"
#include "ui_frmBrevant.h"

#include "main/shell/VisibleListDelegate.h"
#include "shared/util/modExtLib_Window.h"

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
