#pragma once

#include <QStyledItemDelegate>

class QTreeWidget;

// How the lists of calendars, greeting cards, issues, mailing lists and templates draw their two
// columns: the name after two spaces, one pixel below the top of the label area, and the
// "Visible" column as a check box, empty when the item's view is archived (its text "1") and
// ticked otherwise. The selected item is drawn in the highlight colours while it has the focus,
// on the button face otherwise; every other item on the window colour.
class VisibleListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VisibleListDelegate(QTreeWidget *list);

    // Whether a point of the list's viewport lies in the "Visible" column, where a press toggles
    // the item's view.
    static bool inVisibleColumn(const QTreeWidget *list, const QPoint &at);

    enum class Look { Highlight, SelectedWithoutFocus, Plain };
    // The look of a cell of the item at this row.
    Look lookOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTreeWidget *m_list;
};
