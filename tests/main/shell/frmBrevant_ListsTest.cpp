/*
 * Checks how the window sizes column 0 of its lists: which lists a name selects, and when the
 * column also gives up the width of a vertical scroll bar.
 */
#include "BrevantFixture.h"

#include <QStyle>

TEST_F(BrevantTest, ConfigureColumnWidthFitsTheNamedListsOnly)
{
    prepareData();
    frmBrevant *w = start();
    QTreeWidget *publications = child<QTreeWidget>(w, "lvwPublications");
    QTreeWidget *never = child<QTreeWidget>(w, "lvwNever");
    publications->clear();
    never->clear();
    // An empty name fits both lists, letter case is ignored, and a name of neither list leaves
    // both alone.
    const struct {
        const char *which;
        bool publications;
        bool never;
    } cases[] = {{"", true, true}, {"Publications", true, false}, {"NEVER", false, true}, {"templates", false, false}};
    for (const auto &c : cases) {
        // Back to 7 before each case, or a width fitted by an earlier case could pass for this
        // one's.
        publications->setColumnWidth(0, 7);
        never->setColumnWidth(0, 7);
        w->ConfigureColumnWidth(QLatin1String(c.which));
        EXPECT_EQ(publications->columnWidth(0), c.publications ? publications->width() - 6 : 7) << c.which;
        EXPECT_EQ(never->columnWidth(0), c.never ? never->width() - 6 : 7) << c.which;
    }
}

TEST_F(BrevantTest, AColumnLeavesRoomForTheScrollBarOnlyWhenRowsAreHidden)
{
    prepareData();
    frmBrevant *w = start();
    QTreeWidget *never = child<QTreeWidget>(w, "lvwNever");
    never->clear();
    never->show();
    auto *row = new QTreeWidgetItem(never, {QStringLiteral("a@example.com")});
    QCoreApplication::processEvents();
    // Whole rows that fit, the first included: a viewport 100 high with rows of 17 gives 5, taking
    // 85; a sixth would need 102 and bring the scroll bar.
    const int rows = never->viewport()->height() / never->visualItemRect(row).height();
    for (int i = 1; i < rows; ++i)
        new QTreeWidgetItem(never, {QStringLiteral("b%1@example.com").arg(i)});
    w->ConfigureColumnWidth(QStringLiteral("never"));
    EXPECT_EQ(never->columnWidth(0), never->width() - 6);
    new QTreeWidgetItem(never, {QStringLiteral("one.more@example.com")});
    w->ConfigureColumnWidth(QStringLiteral("never"));
    EXPECT_EQ(never->columnWidth(0), never->width() - 6 - never->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}
