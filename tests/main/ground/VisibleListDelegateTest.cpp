/*
 * Tests a list delegate in two ways: by painting single cells into off-screen images that are
 * compared as wholes, and by asking lookOf which look a row gets. No window is shown. The lists
 * supply the model, the flag texts, the keys and the selection.
 */
#include "main/ground/VisibleListDelegate.h"

#include "main/ground/NavigationTree.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QImage paintCell(QTreeWidget *list, VisibleListDelegate *delegate, int row, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = QRect(0, 0, 60, 18);
    // Replaces whatever state initFrom took from the widget, so focus or activation cannot make
    // two pictures differ.
    option.state = QStyle::State_Enabled;
    QImage image(60, 18, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without a fill, two equal paintings could compare as
    // different.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    delegate->paint(&painter, option, list->model()->index(row, column));
    return image;
}

}

TEST(VisibleListDelegateTest, TheVisibleBoxIsEmptyOnlyForAnArchivedItem)
{
    QTreeWidget list;
    list.setColumnCount(2);
    // The row number is the position here: "1" is row 0 and counts as archived, while "0", the
    // empty text and "yes" must all give the picture of row 1.
    for (const char *cell : {"1", "0", "", "yes"}) {
        auto *item = new QTreeWidgetItem(&list);
        item->setText(0, QStringLiteral("name"));
        item->setText(1, QLatin1String(cell));
    }
    auto *delegate = new VisibleListDelegate(&list);
    const QImage archived = paintCell(&list, delegate, 0, 1);
    const QImage shown = paintCell(&list, delegate, 1, 1);
    EXPECT_NE(archived, shown);
    EXPECT_EQ(paintCell(&list, delegate, 2, 1), shown);
    EXPECT_EQ(paintCell(&list, delegate, 3, 1), shown);
}

TEST(VisibleListDelegateTest, SelectionLookByStateAndBySelectedKey)
{
    QTreeWidget list;
    list.setColumnCount(2);
    for (const char *key : {"!template1", "!template2"}) {
        auto *item = new QTreeWidgetItem(&list);
        NavigationTree::setKey(item, QLatin1String(key));
    }
    VisibleListDelegate delegate(&list);
    QStyleOptionViewItem option;
    const QModelIndex first = list.model()->index(0, 0);
    const QModelIndex second = list.model()->index(1, 0);
    using Look = VisibleListDelegate::Look;

    option.state = QStyle::State_Selected | QStyle::State_HasFocus;
    EXPECT_EQ(delegate.lookOf(option, first), Look::Highlight);
    option.state = QStyle::State_Selected; // selected, the list without the focus
    EXPECT_EQ(delegate.lookOf(option, first), Look::Plain); // no selected item yet

    list.setCurrentItem(list.topLevelItem(1));
    list.topLevelItem(1)->setSelected(true);
    option.state = QStyle::State_Selected;
    EXPECT_EQ(delegate.lookOf(option, second), Look::SelectedWithoutFocus);
    // With no selected flag in the state, the look has to come from the list's own selection, so
    // the second row keeps it and the first stays plain.
    option.state = QStyle::State_None;
    EXPECT_EQ(delegate.lookOf(option, second), Look::SelectedWithoutFocus);
    EXPECT_EQ(delegate.lookOf(option, first), Look::Plain);
}
