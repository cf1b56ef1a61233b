/*
 * Paints the first two columns of a list itself: column 0 as an icon with its label, column 1 as a
 * check box made from the cell's text. For each such cell lookOf picks one of three looks, which
 * sets the colours paint fills and writes with. Later columns go to the base delegate.
 */
#include "main/ground/VisibleListDelegate.h"

#include "main/ground/NavigationTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTreeWidget>

VisibleListDelegate::VisibleListDelegate(QTreeWidget *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

bool VisibleListDelegate::inVisibleColumn(const QTreeWidget *list, const QPoint &at)
{
    // Takes a point in viewport coordinates and looks at x alone. With the column at 100 and 60
    // wide, 100 to 159 are inside.
    const int left = list->header()->sectionViewportPosition(1);
    return at.x() >= left && at.x() < left + list->header()->sectionSize(1);
}

VisibleListDelegate::Look VisibleListDelegate::lookOf(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if ((option.state & QStyle::State_Selected) && (option.state & QStyle::State_HasFocus))
        return Look::Highlight;
    // The list's selected item without the focus: compared by key, exactly.
    const QTreeWidgetItem *selected = m_list->currentItem();
    // The row is taken as a top-level one, so this holds for flat lists only.
    const QTreeWidgetItem *item = m_list->topLevelItem(index.row());
    if (selected && item && selected->isSelected() && NavigationTree::key(item) == NavigationTree::key(selected))
        return Look::SelectedWithoutFocus;
    return Look::Plain;
}

void VisibleListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() > 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPalette &pal = option.palette;
    QColor back = pal.color(QPalette::Base);
    QColor fore = pal.color(QPalette::Text);
    switch (lookOf(option, index)) {
    case Look::Highlight:
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
        break;
    case Look::SelectedWithoutFocus:
        back = pal.color(QPalette::Button);
        fore = pal.color(QPalette::WindowText);
        break;
    case Look::Plain: break;
    }

    // The pen and font set below must not reach the cells painted next.
    painter->save();
    QRect cell = option.rect;
    if (index.column() == 0) {
        // The icon stays the list's own; the label area right of it is ours.
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QSize iconSize = option.decorationSize.isValid() ? option.decorationSize : QSize(16, 16);
        if (!icon.isNull()) {
            // The strip behind the icon keeps the base colour even in a selected row, so the
            // highlight starts at the label. A 16 pixel icon takes 18, one spare on each side.
            painter->fillRect(QRect(cell.left(), cell.top(), iconSize.width() + 2, cell.height()), pal.color(QPalette::Base));
            icon.paint(painter, QRect(cell.left() + 1, cell.top() + (cell.height() - iconSize.height()) / 2,
                                      iconSize.width(), iconSize.height()));
            cell.setLeft(cell.left() + iconSize.width() + 2);
        }
        painter->fillRect(cell, back);
        painter->setPen(fore);
        painter->setFont(option.font);
        const QRect text = cell.adjusted(0, 1, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("  ") + index.data(Qt::DisplayRole).toString());
    } else {
        painter->fillRect(cell, back);
        QStyleOptionButton box;
        // In a cell 20 high, 17 remain after the margins; the box is 13 square and starts 3 below
        // the cell's top. Lower cells shrink it.
        box.rect = cell.adjusted(0, 1, 0, -2);
        const int side = qMin(box.rect.height(), 13);
        box.rect = QRect(box.rect.left() + (box.rect.width() - side) / 2, box.rect.top() + (box.rect.height() - side) / 2,
                         side, side);
        // "1" stands for hidden, so it leaves the box unticked; other text, even an empty one,
        // ticks it.
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::DisplayRole).toString() == QLatin1String("1") ? QStyle::State_Off : QStyle::State_On);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
    painter->restore();
}
