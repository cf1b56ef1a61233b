// The New Mail and Old Mail views of a list, driven in the main window on a real response.mdb:
// what each shows, its filter, colours, sorting, category correction and button states.

#include "MailViewsFixture.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace {

using MailViews = MailViewsTest;

TEST_F(MailViews, EachViewShowsItsRepliesNewestFirstInTheColumnsItNames)
{
    const qint32 older = addReply(3, false, 1, "Ann <ann@example.com>", "join", "ann@example.com");
    const qint32 newer = addReply(2, false, 5, "Bob <bob@example.com>", "leave", QVariant());
    const qint32 done = addReply(4, true, 3, "Mailer <daemon@example.com>", "failed", "x@example.com");
    const qint32 doneLater = addReply(1, true, 4, "Cy <cy@example.com>", "thanks", "cy@example.com");
    addReply(3, false, 9, "Other list", "join", "o@example.com", addList(QStringLiteral("Other")));
    // A true value other than -1 is processed all the same.
    replies().exec(QStringLiteral("UPDATE Activity SET Processed = 1 WHERE EmailID = ?"), {done});
    showTab(2);

    ReplyGrid *grid = newMail();
    EXPECT_EQ(ids(grid), QList<qint32>({newer, older}));
    const QStringList newHeadings{"Category", "Subject", "From", "Received"};
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), newHeadings.at(c - 1));
    EXPECT_TRUE(grid->isColumnHidden(0));
    // Category by name; From is the recognised address, empty where none was found.
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("Removed"));
    EXPECT_EQ(grid->cellText(1, 3), QStringLiteral("ann@example.com"));
    EXPECT_EQ(grid->cellText(0, 3), QString());

    ReplyGrid *old = oldMail();
    EXPECT_EQ(ids(old), QList<qint32>({doneLater, done}));
    const QStringList oldHeadings{"From", "Subject", "Received"};
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(old->model()->headerData(c, Qt::Horizontal).toString(), oldHeadings.at(c - 2));
    EXPECT_TRUE(old->isColumnHidden(0));
    EXPECT_TRUE(old->isColumnHidden(1));
    // Old Mail's From is the sender field as received.
    EXPECT_EQ(old->cellText(0, 2), QStringLiteral("Cy <cy@example.com>"));
    w->cboSortOldMail_Click();
    EXPECT_EQ(ids(old), QList<qint32>({doneLater, done}));
}

TEST_F(MailViews, RowsTakeTheColourOfTheirCategoryIdInBothViews)
{
    const struct {
        QVariant type;
        const char *styleSet; // "" for the grid's own colours
    } cases[] = {
        {1, "Ignored"}, {2, "Removed"}, {3, "Subscribed"}, {4, "Bounceback"}, {5, "Office"},
        {0, ""},        // not recognised by any phrase
        {7, ""},        // an id the program gives no meaning
        {QVariant(), ""}, // never classified
    };
    int day = 1;
    for (const auto &c : cases) {
        addReply(c.type, false, day, "x@example.com", "s");
        addReply(c.type, true, day, "x@example.com", "s");
        ++day;
    }
    showTab(2);
    for (ReplyGrid *grid : {newMail(), oldMail()}) {
        ASSERT_EQ(grid->model()->rowCount(), int(std::size(cases)));
        // Newest first: the last case is the top row.
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const auto &c = cases[std::size(cases) - 1 - i];
            EXPECT_EQ(grid->rowStyleSet(i), QLatin1String(c.styleSet)) << grid->objectName().toStdString() << " " << i;
        }
    }
    const QColor green = newMail()->styleSetBackColor(QStringLiteral("Subscribed"));
    EXPECT_EQ(green, QColor(192, 255, 192));
    EXPECT_EQ(newMail()->styleSetBackColor(QStringLiteral("Removed")), QColor(255, 192, 192));
    EXPECT_EQ(newMail()->styleSetBackColor(QStringLiteral("Bounceback")), QColor(255, 255, 192));
    EXPECT_EQ(oldMail()->styleSetBackColor(QStringLiteral("Office")), QColor(240, 240, 240));
}

TEST_F(MailViews, AFilterShowsOneCategoryAndSortingKeepsIt)
{
    const qint32 a = addReply(3, false, 1, "c@example.com", "zeta", "c@example.com");
    const qint32 b = addReply(0, false, 2, "b@example.com", "alpha", "b@example.com");
    const qint32 c = addReply(3, false, 3, "a@example.com", "mid", "a@example.com");
    const qint32 d = addReply(2, false, 4, "d@example.com", "beta", "d@example.com");
    const qint32 e = addReply(5, false, 5, "e@example.com", "gamma", "e@example.com");
    showTab(2);
    ReplyGrid *grid = newMail();

    filter("cboSort", QStringLiteral("Subscribed"));
    EXPECT_EQ(ids(grid), QList<qint32>({c, a}));
    // The row for unrecognised replies (id 0) is an entry of its own.
    filter("cboSort", QStringLiteral("Not Recognized"));
    EXPECT_EQ(ids(grid), QList<qint32>({b}));
    filter("cboSort", QStringLiteral("All"));
    EXPECT_EQ(ids(grid), QList<qint32>({e, d, c, b, a}));

    // Category sorts by id, not by name; a second click keeps ascending order.
    clickHeading(grid, 1);
    EXPECT_EQ(ids(grid).first(), b);
    EXPECT_EQ(grid->cellText(4, 1), QStringLiteral("Office"));
    clickHeading(grid, 2);
    EXPECT_EQ(ids(grid), QList<qint32>({b, d, e, c, a}));
    clickHeading(grid, 2);
    EXPECT_EQ(ids(grid), QList<qint32>({b, d, e, c, a}));

    // Sorting keeps the filter; a reload keeps the order; a filter change restores newest first.
    filter("cboSort", QStringLiteral("Subscribed"));
    clickHeading(grid, 2);
    EXPECT_EQ(ids(grid), QList<qint32>({c, a}));
    w->dtaNewMail()->Refresh();
    EXPECT_EQ(ids(grid), QList<qint32>({c, a}));
    filter("cboSort", QStringLiteral("All"));
    EXPECT_EQ(ids(grid), QList<qint32>({e, d, c, b, a}));

    // Old Mail sorts by the sender field.
    for (qint32 id : {a, b, c})
        replies().update(QStringLiteral("Activity"), QStringLiteral("EmailID"), id, {{QStringLiteral("Processed"), true}});
    showTab(3);
    w->cboSortOldMail_Click();
    clickHeading(oldMail(), 2);
    EXPECT_EQ(ids(oldMail()), QList<qint32>({c, b, a}));
}

TEST_F(MailViews, ButtonsFollowTheCurrentRowAndTheSelection)
{
    showTab(2);
    for (const char *name : {"cmdProcess", "cmdReplyNewMail", "cmdViewNewMail"})
        EXPECT_FALSE(child<QWidget>(w, name)->isEnabled()) << name << " on an empty view";
    EXPECT_TRUE(child<QWidget>(w, "cmdFindNewMail")->isHidden());
    EXPECT_EQ(child<QWidget>(w, "cmdProcess")->property("text").toString(), QStringLiteral("Process Mail"));

    addReply(3, false, 1, "a@example.com", "s", "a@example.com");
    addReply(3, true, 1, "a@example.com", "s");
    addReply(3, true, 2, "b@example.com", "s");
    w->dtaNewMail()->Refresh();
    w->dtaOldMail()->Refresh();
    for (const char *name : {"cmdProcess", "cmdReplyNewMail", "cmdViewNewMail", "cmdReplyOldMail", "cmdViewOldMail"})
        EXPECT_TRUE(child<QWidget>(w, name)->isEnabled()) << name;

    showTab(3);
    auto *del = child<QToolButton>(w, "cmdDeleteMail");
    EXPECT_FALSE(del->isEnabled());
    oldMail()->selectRow(1);
    EXPECT_TRUE(del->isEnabled());
    oldMail()->clearSelection();
    EXPECT_FALSE(del->isEnabled());
}

TEST_F(MailViews, ACategoryChosenInTheDropDownIsStoredAtOnceAndRecolours)
{
    const qint32 first = addReply(0, false, 2, "a@example.com", "please add me", "a@example.com");
    const qint32 second = addReply(3, false, 1, "b@example.com", "join", "b@example.com");
    showTab(2);
    ReplyGrid *grid = newMail();
    const QModelIndex cell = grid->model()->index(0, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *list = grid->viewport()->findChild<QComboBox *>(QStringLiteral("SSDBDropDown"));
    ASSERT_NE(list, nullptr);
    // The names alone, alphabetically.
    EXPECT_EQ(list->itemText(0), QStringLiteral("Bounceback"));
    const int subscribed = list->findText(QStringLiteral("Subscribed"));
    list->setCurrentIndex(subscribed);
    Q_EMIT list->activated(subscribed);
    QCoreApplication::processEvents();
    EXPECT_EQ(typeOf(first).toInt(), 3);
    EXPECT_EQ(typeOf(second).toInt(), 3);
    EXPECT_EQ(grid->rowStyleSet(0), QStringLiteral("Subscribed"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("Subscribed"));
    // Another list selected and back: the choice is in Activity.
    openList(addList(QStringLiteral("Other")));
    showTab(2);
    EXPECT_EQ(newMail()->rowStyleSet(0), QStringLiteral("Subscribed"));
}

}
