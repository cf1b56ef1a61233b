// The commands of the mail views: View, Reply, Delete and Copy, on a real response.mdb.

#include "MailViewsFixture.h"

#include "main/replies/frmViewMail.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace {

using MailCommands = MailViewsTest;

// The list has no replies here, so the command ends in a message box alone. A hidden picSnapshot
// stands for the unfrozen tree: the early exit has to hide it just as a closed viewer does.
TEST_F(MailCommands, ViewOnAnEmptyViewSaysSoAndUnfreezesTheTree)
{
    showTab(2);
    expect(QStringLiteral("There is no mail to view."), int(MessageBox::OK));
    w->cmdViewNewMail_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("View Mail"));
    EXPECT_EQ(seen.back().style, MessageBox::OKOnly | MessageBox::Information);
    EXPECT_TRUE(child<QWidget>(w, "picSnapshot")->isHidden());
    EXPECT_TRUE(dialogs.empty());
}

// The two views differ in modality: the New Mail command returns only after its viewer has closed,
// while each Old Mail command returns at once and leaves another viewer open.
TEST_F(MailCommands, ViewFromNewMailWaitsForItsViewerAndOldMailOpensOneMoreEachTime)
{
    addReply(3, false, 1, "a@example.com", "older", "a@example.com");
    const qint32 newest = addReply(2, false, 2, "b@example.com", "newest", "b@example.com");
    const qint32 old = addReply(4, true, 1, "c@example.com", "done");
    showTab(2);
    qint32 shown = 0;
    // The handler is set before the command because it runs while the command is still waiting on
    // its modal viewer. Rejecting the dialog is what lets the command return.
    onNextModal([&](QDialog *d) {
        auto *viewer = qobject_cast<frmViewMail *>(d);
        ASSERT_NE(viewer, nullptr);
        shown = viewer->EmailID;
        EXPECT_TRUE(child<QWidget>(w, "picSnapshot")->isVisible());
        d->reject();
    });
    w->cmdViewNewMail_Click();
    EXPECT_EQ(shown, newest);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(child<QWidget>(w, "picSnapshot")->isHidden());

    showTab(3);
    w->cmdViewOldMail_Click();
    w->cmdViewOldMail_Click();
    // A viewer that has been closed can still be a child of the window, so only the visible ones
    // count.
    QList<frmViewMail *> open;
    for (frmViewMail *v : w->findChildren<frmViewMail *>())
        if (v->isVisible())
            open << v;
    ASSERT_EQ(open.size(), 2);
    EXPECT_FALSE(open.first()->isModal());
    EXPECT_EQ(open.first()->EmailID, old);
    for (frmViewMail *v : open)
        v->close();
}

TEST_F(MailCommands, ADoubleClickOnARowViewsItAndOnAnEmptyViewDoesNothing)
{
    showTab(3);
    ReplyGrid *old = oldMail();
    QTest::mouseDClick(old->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(w->findChildren<frmViewMail *>().isEmpty());

    const qint32 second = addReply(3, false, 1, "a@example.com", "older", "a@example.com");
    addReply(2, false, 2, "b@example.com", "newest", "b@example.com");
    showTab(2);
    // Both replies were stored after the window had already shown this list, so the view is
    // reloaded to pick them up.
    w->dtaNewMail()->Refresh();
    ReplyGrid *grid = newMail();
    qint32 shown = 0;
    onNextModal([&](QDialog *d) {
        shown = qobject_cast<frmViewMail *>(d)->EmailID;
        d->reject();
    });
    // Rows run newest first, so row 1 is the reply of day 1. Column 0 is hidden and has no area to
    // click, hence a visible column.
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(shown, second);
}

TEST_F(MailCommands, ViewOfARowGoneFromActivityOpensNothing)
{
    const qint32 id = addReply(3, false, 1, "a@example.com", "s", "a@example.com");
    showTab(2);
    // The row goes from the table without a Refresh, so the grid still shows a reply that can no
    // longer be read.
    replies().remove(QStringLiteral("Activity"), QStringLiteral("EmailID"), id);
    w->cmdViewNewMail_Click();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(child<QWidget>(w, "picSnapshot")->isHidden());
}

TEST_F(MailCommands, ReplyOpensAMessageOnlyToTheOneAddressOfTheFromCell)
{
    const struct {
        // A QVariant keeps a Null cell apart from an empty string.
        QVariant from;
        const char *link; // "" when nothing opens
        const char *why;
    } cases[] = {
        {"\"Ann Reader\" <ann@example.com>", "mailto:ann@example.com", "display name in quotes, address in brackets"},
        {"ann@example.com ANN@EXAMPLE.COM", "mailto:ann@example.com", "one address twice, in another case"},
        {"ann@example.com bob@example.com", "", "two different addresses"},
        {"", "", "empty cell"},
        {QVariant(), "", "Null cell"},
        {"o'neil@example.com", "mailto:o%27neil@example.com", "the link is escaped"},
    };
    for (const auto &c : cases) {
        // The value goes into both From and RecognizedEmail because New Mail shows the recognised
        // address and Old Mail the sender field. Each case thus puts the same text before both
        // commands.
        const qint32 id = addReply(3, false, 1, c.from, "s", c.from);
        const qint32 oldId = addReply(3, true, 1, c.from, "s");
        showTab(2);
        w->dtaNewMail()->Refresh();
        w->dtaOldMail()->Refresh();
        opened.clear();
        w->cmdReplyNewMail_Click();
        w->cmdReplyOldMail_Click();
        // One link is expected from each view, so two equal entries or none.
        const QStringList expected = *c.link ? QStringList{QLatin1String(c.link), QLatin1String(c.link)} : QStringList();
        EXPECT_EQ(opened, expected) << c.why;
        // Both rows go before the next case, as all cases use the same day and a leftover row
        // could be the one replied to.
        replies().remove(QStringLiteral("Activity"), QStringLiteral("EmailID"), id);
        replies().remove(QStringLiteral("Activity"), QStringLiteral("EmailID"), oldId);
    }
}

TEST_F(MailCommands, DeleteRemovesTheSelectedOldRepliesOnceConfirmed)
{
    const qint32 a = addReply(3, true, 1, "a@example.com", "s");
    const qint32 b = addReply(3, true, 2, "b@example.com", "s");
    const qint32 c = addReply(3, true, 3, "c@example.com", "s");
    const qint32 fresh = addReply(3, false, 4, "d@example.com", "s");
    showTab(3);
    ReplyGrid *grid = oldMail();
    ASSERT_EQ(ids(grid), QList<qint32>({c, b, a}));
    auto *del = child<QToolButton>(w, "cmdDeleteMail");

    grid->selectRow(0);
    expect(QStringLiteral("Delete the selected message?"), int(MessageBox::No));
    w->cmdDeleteMail_Click();
    EXPECT_EQ(ids(grid), QList<qint32>({c, b, a}));

    // Select without Clear adds to the selection that the declined question left in place: row 0
    // (c) stays selected and row 2 (a) joins it, which gives the count of 2 in the question.
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(del->isEnabled());
    expect(QStringLiteral("Delete the 2 selected messages?"), int(MessageBox::Yes));
    w->cmdDeleteMail_Click();
    EXPECT_EQ(ids(grid), QList<qint32>({b}));
    EXPECT_FALSE(del->isEnabled());
    // The table itself is checked too: b was not selected, and the unprocessed reply belongs to
    // the other view.
    const QList<QSqlRecord> left = replies().rows(QStringLiteral("SELECT EmailID FROM Activity ORDER BY EmailID"));
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.at(0).value(0).toInt(), b);
    EXPECT_EQ(left.at(1).value(0).toInt(), fresh);
}

TEST_F(MailCommands, CopyPutsTheOldMailRowsOnTheClipboardInTheViewsOrder)
{
    addReply(3, true, 1, "b@example.com", QVariant());
    addReply(2, true, 2, "a@example.com", "leave");
    showTab(3);
    w->cmdCopyData_Click();
    // The expected times come from the grid's own formatter, so the test does not fix a date
    // format.
    const QString received1 = ReplyGrid::DateTimeText(QStringLiteral("2026-12-01 10:00:00"));
    const QString received2 = ReplyGrid::DateTimeText(QStringLiteral("2026-12-02 10:00:00"));
    // Cells are parted by tabs and rows by CR LF, with none after the last row. The Null subject
    // leaves two tabs side by side.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("a@example.com\tleave\t%1\r\nb@example.com\t\t%2").arg(received2, received1));
    clickHeading(oldMail(), 2);
    w->cmdCopyData_Click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QLatin1String("a@example.com")));
    // By subject the empty one sorts before "leave", which turns the order round.
    clickHeading(oldMail(), 3);
    w->cmdCopyData_Click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QLatin1String("b@example.com\t\t")));

    // The replies have types 3 and 2, so this filter leaves no rows, and copying then empties the
    // clipboard instead of keeping the earlier text.
    filter("cboSortOldMail", QStringLiteral("Office"));
    w->cmdCopyData_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

}
