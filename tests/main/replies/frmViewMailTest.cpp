// The reply viewer on replies stored in a real response.mdb, with the main window's New Mail
// view behind it.

#include "MailViewsFixture.h"

#include "main/replies/frmViewMail.h"
#include "platform/Registry.h"
#include "shared/util/modExtLib_Window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The viewers are modeless and delete themselves when closed. Each test closes what it opens and
// must not use the pointer once events have run after that.
class ViewMail : public MailViewsTest
{
protected:
    // Opens a viewer on the reply, as the Old Mail view does (modeless), and keeps it.
    frmViewMail *open(qint32 emailId)
    {
        auto *v = new frmViewMail(w, {w->dtaNewMail(), w->dtaOldMail(), newMail()});
        v->setAttribute(Qt::WA_DeleteOnClose);
        // The id has to be set before the viewer is shown, because it decides which reply appears.
        v->EmailID = emailId;
        v->showModeless();
        // An EXPECT and not an ASSERT, since ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    // toPlainText() separates lines with a bare \n, so headers stored with \r\n are compared with
    // \n in the tests.
    static QString text(frmViewMail *v, const char *box) { return v->findChild<QPlainTextEdit *>(QLatin1String(box))->toPlainText(); }
    static QComboBox *category(frmViewMail *v) { return v->findChild<QComboBox *>(QStringLiteral("cboCategory")); }
    static QPushButton *button(frmViewMail *v, const char *name) { return v->findChild<QPushButton *>(QLatin1String(name)); }
};

TEST_F(ViewMail, HeadersAndBodyShowAsStoredPlainText)
{
    const qint32 id = qint32(replies().add(
        QStringLiteral("Activity"),
        {{QStringLiteral("MailingListID"), listId},
         {QStringLiteral("Headers"), QStringLiteral("From: <b>x</b>\r\nSubject: =?utf-8?q?caf=C3=A9?=")},
         {QStringLiteral("Body"), QStringLiteral("<script>alert(1)</script><a href=\"x\">link</a>")},
         {QStringLiteral("EmailTypeID"), 3}}));
    // Only the list id is given, so the viewer has to cope with a reply whose headers, body and
    // category were never set.
    const qint32 nulls = qint32(replies().add(QStringLiteral("Activity"), {{QStringLiteral("MailingListID"), listId}}));
    frmViewMail *v = open(id);
    // Nothing decoded, nothing taken as markup.
    EXPECT_EQ(text(v, "txtHeaders"), QStringLiteral("From: <b>x</b>\nSubject: =?utf-8?q?caf=C3=A9?="));
    EXPECT_EQ(text(v, "txtBody"), QStringLiteral("<script>alert(1)</script><a href=\"x\">link</a>"));
    EXPECT_EQ(category(v)->currentText(), QStringLiteral("Subscribed"));
    // The list's background shows the category: green for Subscribed, and below, white for the
    // reply without one.
    EXPECT_EQ(category(v)->palette().color(QPalette::Base), QColor(192, 255, 192));
    EXPECT_EQ(category(v)->itemText(0), QStringLiteral("Other"));
    EXPECT_EQ(category(v)->findText(QStringLiteral("Not Recognized")), -1);
    v->close();

    v = open(nulls);
    EXPECT_EQ(text(v, "txtHeaders"), QString());
    EXPECT_EQ(text(v, "txtBody"), QString());
    // A null category is displayed as the first entry, "Other", just as a stored 0 would be.
    EXPECT_EQ(category(v)->currentIndex(), 0);
    EXPECT_EQ(category(v)->palette().color(QPalette::Base), QColor(255, 255, 255));
    v->close();
    // Opening wrote nothing.
    EXPECT_EQ(typeOf(id).toInt(), 3);
    // Selecting "Other" while loading must not count as a choice by the user, or looking at a
    // reply would turn its null into 0.
    EXPECT_TRUE(typeOf(nulls).isNull());
}

TEST_F(ViewMail, ACategoryGoesToTheReplyShownNeverToTheNewMailRow)
{
    const qint32 newRow = addReply(0, false, 2, "a@example.com", "s", "a@example.com");
    const qint32 shown = addReply(4, true, 1, "b@example.com", "s");
    showTab(3);
    // The New Mail source stands on a different reply from the one in the viewer. A category
    // written to the current row of that source would land on the wrong reply.
    ASSERT_EQ(w->dtaNewMail()->value(QStringLiteral("EmailID")).toInt(), newRow);
    frmViewMail *v = open(shown);
    const int removed = category(v)->findText(QStringLiteral("Removed"));
    // Changing the index is enough: the category is stored at once, without a save step.
    category(v)->setCurrentIndex(removed);
    EXPECT_EQ(typeOf(shown).toInt(), 2);
    EXPECT_EQ(typeOf(newRow).toInt(), 0);
    // The row behind the viewer takes the new category's style too, without the Old Mail view
    // being opened again.
    EXPECT_EQ(oldMail()->rowStyleSet(0), QStringLiteral("Removed"));
    // The list keeps the colour of the category displayed; "Other" stores 0.
    EXPECT_EQ(category(v)->palette().color(QPalette::Base), QColor(255, 255, 192));
    category(v)->setCurrentIndex(0);
    EXPECT_EQ(typeOf(shown).toInt(), 0);
    v->close();
}

TEST_F(ViewMail, NextAndPreviousWalkTheNewMailViewAndStopAtItsEnds)
{
    // Added in reverse: the third argument rises 1, 2, 3 while the view lists the replies 3, 2, 1.
    // The same number ends the body text, so "third" has "body 1".
    const qint32 third = addReply(3, false, 1, "c@example.com", "third", "c@example.com");
    const qint32 second = addReply(2, false, 2, "b@example.com", "second", "b@example.com");
    const qint32 first = addReply(1, false, 3, "a@example.com", "first", "a@example.com");
    showTab(2);
    frmViewMail *v = open(first);
    QPushButton *next = button(v, "cmdNext");
    QPushButton *previous = button(v, "cmdPrevious");
    next->click();
    EXPECT_EQ(v->EmailID, second);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // The viewer moves the grid's current row along with it, from row 0 to row 1.
    EXPECT_EQ(newMail()->currentIndex().row(), 1);
    next->click();
    EXPECT_EQ(v->EmailID, third);
    EXPECT_EQ(text(v, "txtBody"), QStringLiteral("body 1"));
    EXPECT_FALSE(next->isEnabled());
    // Past the last row nothing changes, and Previous shows the last row again.
    next->setEnabled(true);
    // A disabled button ignores click(), so Next was enabled by hand to reach the step beyond the
    // last row.
    next->click();
    EXPECT_EQ(v->EmailID, third);
    EXPECT_TRUE(w->dtaNewMail()->isEOF());
    // The source now stands after the last row, so the first Previous only comes back to "third".
    // It takes two more to pass "second" and reach "first".
    previous->click();
    EXPECT_EQ(v->EmailID, third);
    previous->click();
    previous->click();
    EXPECT_EQ(v->EmailID, first);
    EXPECT_FALSE(previous->isEnabled());
    v->close();
}

TEST_F(ViewMail, GoOpensOnlyWebAddresses)
{
    const qint32 id = addReply(3, false, 1, "a@example.com", "s", "a@example.com");
    frmViewMail *v = open(id);
    auto *address = v->findChild<QLineEdit *>(QStringLiteral("txtWebAddress"));
    const struct {
        const char *typed;
        const char *opened; // "" when refused
    } cases[] = {
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"https://example.com/", "https://example.com/"},
        {"www.example.com", "http://www.example.com"},
        {"mailto:someone@example.com", ""},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        // opened is cleared for each case, so a refused address cannot pass on what an earlier
        // case left there.
        opened.clear();
        address->setText(QLatin1String(c.typed));
        v->picGo_Click();
        EXPECT_EQ(opened, *c.opened ? QStringList{QLatin1String(c.opened)} : QStringList()) << c.typed;
    }
    // Enter in the box opens the address and types nothing.
    opened.clear();
    address->setText(QStringLiteral("https://example.org/"));
    address->setFocus();
    // The other cases call the handler directly; this one checks that the key reaches it, and that
    // Return does not close the viewer as a default button would.
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/")});
    EXPECT_EQ(address->text(), QStringLiteral("https://example.org/"));
    EXPECT_TRUE(v->isVisible());

    // Copy to Web Address takes the body's selection, or empties the box without one.
    v->cmdCopy_Click();
    EXPECT_EQ(address->text(), QString());
    auto *body = v->findChild<QPlainTextEdit *>(QStringLiteral("txtBody"));
    body->selectAll();
    v->cmdCopy_Click();
    EXPECT_EQ(address->text(), QStringLiteral("body 1"));
    v->close();
}

TEST_F(ViewMail, ReplyWritesToTheSenderAndEscapeClosesWhereItReopens)
{
    // The sender has a display name and an apostrophe in the address. Only the part between the
    // angle brackets is used, and the apostrophe is escaped as %27 in the mailto link.
    const qint32 id = addReply(3, false, 1, "\"Ann\" <o'ann@example.com>", "s");
    frmViewMail *v = open(id);
    auto *reply = v->findChild<QToolButton *>(QStringLiteral("cmdReply"));
    ASSERT_TRUE(reply->isEnabled());
    reply->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:o%27ann@example.com")});

    v->move(120, 90);
    // The position is read back and not taken as 120, 90, since the window system may place the
    // window elsewhere.
    const QPoint where = v->pos();
    QTest::keyClick(v, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Registry::read(Registry::Root::CurrentUser, modExtLib::MetricsKey + QStringLiteral("\\frmViewMail"),
                                QStringLiteral("Left"))
                     .isNull());
    // A new viewer is needed, as the first one deleted itself on Escape; the place can only have
    // come from the registry.
    frmViewMail *again = open(id);
    EXPECT_EQ(again->pos(), where);
    again->close();
}

// A reply from several senders has no one address to write to: Reply opens nothing.
TEST_F(ViewMail, ReplyOpensNothingForSeveralSenders)
{
    // Comma with space, comma alone, and semicolon with a display name all come down to the same
    // two addresses joined by one space.
    for (const char *from : {"bob@example.com, carl@example.com", "bob@example.com,carl@example.com",
                             "\"Bob\" <bob@example.com>; carl@example.com"}) {
        opened.clear();
        frmViewMail *v = open(addReply(3, false, 1, from, "s"));
        EXPECT_EQ(v->Email, QStringLiteral("bob@example.com carl@example.com")) << from;
        EXPECT_FALSE(v->findChild<QToolButton *>(QStringLiteral("cmdReply"))->isEnabled()) << from;
        // The button is disabled, so the handler is called directly to show that it refuses
        // several senders by itself.
        v->cmdReply_Click();
        EXPECT_EQ(opened, QStringList()) << from;
        v->close();
    }
}

}
