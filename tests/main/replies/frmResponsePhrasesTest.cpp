// The phrase editor and the Response Settings dialog, shown modally over a fresh data folder's
// response.mdb.

#include "MailViewsFixture.h"

#include "main/replies/frmResponsePhrases.h"
#include "main/members/frmResponseSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Fixture for both dialogs: topics collects each help topic the dialogs ask for, in order, so a
// test can compare the whole list and catch a topic opened twice.
class Phrases : public MailViewsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the DELETE below works through the inherited
        // replies() and listId.
        MailViewsTest::SetUp();
        frmResponsePhrases::setHelpHook([this](const QString &t) { topics << t; });
        frmResponseSettings::setHelpHook([this](const QString &t) { topics << t; });
        // A fresh list may have been given a copy of the first list's phrases; start empty.
        replies().exec(QStringLiteral("DELETE FROM Phrase WHERE MailingListID = ?"), {listId});
    }

    void TearDown() override
    {
        // The hooks are held by the dialog classes and capture this test object, so they are
        // emptied before it goes. A hook left behind would write into the topics of a destroyed
        // test.
        frmResponsePhrases::setHelpHook({});
        frmResponseSettings::setHelpHook({});
        MailViewsTest::TearDown();
    }

    // Adds a row straight to the table, past the editor, with all four place flags at 0. A list of
    // 0 stands for the test's own list, so 0 cannot be used as a real list id here.
    void addPhrase(const QVariant &type, const QString &phrase, qint32 list = 0)
    {
        replies().exec(QStringLiteral("INSERT INTO Phrase (MailingListID, EmailTypeID, Phrase, InSubjectLine, "
                                      "InBodyFirstLine, InBody, InSenderAddress) VALUES (?, ?, ?, 0, 0, 0, 0)"),
                       {list ? list : listId, type, phrase});
    }

    // Rows come back in rowid order, the order of insertion, and not in the order the grid shows.
    // Phrases added as join, join, remove are read here in that order although the grid puts
    // remove first.
    QList<QSqlRecord> stored(qint32 list = 0)
    {
        return replies().rows(QStringLiteral("SELECT * FROM Phrase WHERE MailingListID = ? ORDER BY rowid"), {list ? list : listId});
    }

    // Shows the editor for the list and runs `act` while it is up.
    void runEditor(const std::function<void(frmResponsePhrases *, QTableView *)> &act)
    {
        // The editor lives on the stack and exec() blocks, so everything a test does with it has
        // to happen inside act.
        frmResponsePhrases editor(w);
        // The editor takes the folder without its last character, while the settings dialog in the
        // tests below is given the same string whole.
        editor.setWorkingFolder(w->m_sWorkingFolder.chopped(1));
        editor.MailingListID = listId;
        // Must be registered before exec(), which does not return until the dialog is closed.
        onNextModal([&](QDialog *d) {
            auto *e = qobject_cast<frmResponsePhrases *>(d);
            ASSERT_NE(e, nullptr);
            act(e, e->ssgTypes());
            // A test may have closed the editor itself, as the Escape test does. Otherwise it is
            // rejected here, since exec() would never return. An ASSERT that fails inside act
            // leaves only act, so this still runs.
            if (e->isVisible())
                e->reject();
        });
        editor.exec();
    }

    // Types a text into a cell through its editor and leaves the cell.
    static void typeInto(QTableView *grid, int row, int column, const QString &text)
    {
        const QModelIndex cell = grid->model()->index(row, column);
        grid->setCurrentIndex(cell);
        // Opens the cell's own editor, which the view creates as a child of its viewport; that is
        // why the search below starts there and not at the grid.
        grid->edit(cell);
        auto *box = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        box->setText(text);
        // Return commits the text and closes the cell editor. Part of that may be queued, so
        // events are processed before the caller looks at the model.
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QStringList topics;
};

TEST_F(Phrases, RowsTypedIntoTheEmptyLineAreStoredWithTheList)
{
    runEditor([&](frmResponsePhrases *, QTableView *grid) {
        ASSERT_EQ(grid->model()->rowCount(), 1); // the line for a new row
        // Column 0 is in the model but hidden, so the visible headings start at column 1 and
        // heading c is found at c - 1 in the list.
        EXPECT_TRUE(grid->isColumnHidden(0));
        const QStringList headings{"Category", "Phrase", "Subject Line", "First Line", "Body", "Sender Name"};
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c - 1));
        typeInto(grid, 0, 2, QStringLiteral("unsubscribe"));
        // Typing into the blank last line turns it into a real row and a new blank line follows,
        // so one stored phrase makes two model rows.
        EXPECT_EQ(grid->model()->rowCount(), 2);
        // Column 4 is "First Line", so this tick has to arrive in InBodyFirstLine and leave InBody
        // alone.
        grid->model()->setData(grid->model()->index(0, 4), Qt::Checked, Qt::CheckStateRole);
        // A click into the new line that types nothing adds no row.
        const QModelIndex empty = grid->model()->index(1, 2);
        // The cell editor is opened on the blank line and left again by moving to row 0. If that
        // alone made a row, stored() would return two.
        grid->edit(empty);
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QCoreApplication::processEvents();
    });
    const QList<QSqlRecord> rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("Phrase")).toString(), QStringLiteral("unsubscribe"));
    // A ticked box is stored as -1, not 1; an unticked one as 0. Code that compares the column
    // with 1 would miss ticked rows.
    EXPECT_EQ(rows.at(0).value(QStringLiteral("InBodyFirstLine")).toInt(), -1);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("InBody")).toInt(), 0);
}

TEST_F(Phrases, TwoEqualRowsWithoutAKeyAreChangedOneAtATime)
{
    // The first two rows agree in every column written, so no condition on those values can tell
    // them apart. An update by value would change both at once.
    addPhrase(3, QStringLiteral("join"));
    addPhrase(3, QStringLiteral("join"));
    addPhrase(2, QStringLiteral("remove"));
    // An equal phrase in another list must neither show in this grid nor change: the grid has 4
    // rows, three phrases of this list and the blank line.
    addPhrase(3, QStringLiteral("join"), addList(QStringLiteral("Other")));
    runEditor([&](frmResponsePhrases *, QTableView *grid) {
        // By category id: Removed (2) before Subscribed (3).
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("remove"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Removed"));
        // Row 2 is the second of the equal pair; only its phrase changes here. The category change
        // below goes to row 1, the first of the pair, so each twin gets a different edit.
        typeInto(grid, 2, 2, QStringLiteral("subscribe me"));
        // The category list: no id 0, names alphabetically.
        const QModelIndex cell = grid->model()->index(1, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // The drop-down exists only while the category cell is being edited, so it is looked up
        // after edit().
        auto *list = grid->viewport()->findChild<QComboBox *>(QStringLiteral("SSDBDropDown2"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->findText(QStringLiteral("Not Recognized")), -1);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Bounceback"));
        list->setCurrentIndex(list->findText(QStringLiteral("Office")));
        // Moving to another row leaves the edited one. No save button is pressed, and runEditor
        // closes with reject(), yet the change has to be in the table afterwards.
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QCoreApplication::processEvents();
    });
    const QList<QSqlRecord> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    QStringList phrases;
    QList<int> types;
    for (const QSqlRecord &r : rows) {
        phrases << r.value(QStringLiteral("Phrase")).toString();
        types << r.value(QStringLiteral("EmailTypeID")).toInt();
    }
    // In insertion order, the first twin keeps "join" and gets category 5 (Office), and the second
    // keeps category 3 and gets the new phrase. The two "join" rows counted below are therefore
    // the first twin and the other list's row.
    EXPECT_EQ(phrases, QStringList({"join", "subscribe me", "remove"}));
    EXPECT_EQ(types, QList<int>({5, 3, 2}));
    // The other list's row is untouched.
    EXPECT_EQ(replies().scalar(QStringLiteral("SELECT COUNT(*) FROM Phrase WHERE Phrase = 'join'")).toInt(), 2);
}

TEST_F(Phrases, DeleteRemovesTheRowAfterAskingAndF1OpensHelp)
{
    addPhrase(3, QStringLiteral("join"));
    addPhrase(2, QStringLiteral("remove"));
    runEditor([&](frmResponsePhrases *e, QTableView *grid) {
        grid->setFocus();
        // Sorted by category id, remove (2) is row 0 and join (3) is row 1, so join is the row to
        // go. It is made both current and selected, so the test does not depend on which of the
        // two the Delete key acts on.
        grid->setCurrentIndex(grid->model()->index(1, 2));
        grid->selectionModel()->select(grid->model()->index(1, 2), QItemSelectionModel::ClearAndSelect);
        // The answer is set up before the key press because the question is asked, and waits for
        // its answer, while the key is being handled.
        expect(QStringLiteral("Delete the selected phrase?"), int(MessageBox::Yes));
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(grid->model()->rowCount(), 2);
        // Only a key release is sent, with Ctrl held: help opens on the release of F1 and a
        // modifier does not prevent it.
        QTest::keyRelease(grid, Qt::Key_F1, Qt::ControlModifier);
        // Escape is sent to the dialog and closes it, so runEditor finds it hidden and skips its
        // own reject().
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(e->isVisible());
    });
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().at(0).value(QStringLiteral("Phrase")).toString(), QStringLiteral("remove"));
    EXPECT_EQ(topics, QStringList{QStringLiteral("v2/incoming_email_settings.htm#response_phrases")});
}

using ResponseSettings = Phrases;


// ResponseSettings is an alias of the Phrases fixture, so these tests share its set-up, its topics
// and its helpers but run under a suite name of their own.
TEST_F(ResponseSettings, OpensFromItsFieldsAndGivesBackWhatOkOrCancelKeeps)
{
    // otherAccounts is both the value put into the dialog and the expected state of its box.
    // closer is the object name of the button that ends the dialog.
    struct Case {
        const char *why;
        qint32 otherAccounts;
        const char *closer;
        bool untickOther;
    };
    const Case cases[] = {
        {"defaults of a new list, OK", 0, "cmdOK", false},
        {"extra mailboxes in use, unticked, OK", 1, "cmdOK", true},
        {"extra mailboxes in use, unticked, Cancel", 1, "cmdCancel", true},
    };
    for (const Case &c : cases) {
        frmResponseSettings d(w);
        d.WorkingFolder = w->m_sWorkingFolder;
        d.MailingListID = listId;
        d.ResponseConfirmation = 1;
        d.AlwaysCleanServer = 1;
        d.OtherAccounts = c.otherAccounts;
        // Goes in as 1 together with AlwaysCleanServer = 1; the check after exec() expects OK to
        // bring it back as 0 and Cancel to leave it at 1.
        d.ResponseSaveOnServer = 1;
        d.SubscriptionSubscribeEmail = c.otherAccounts ? "join@example.com" : "";
        d.SubscriptionRemoveEmail = c.otherAccounts ? "leave@example.com" : "";
        onNextModal([&](QDialog *up) {
            EXPECT_TRUE(up->findChild<QCheckBox *>(QStringLiteral("chkConfirmation"))->isChecked()) << c.why;
            EXPECT_TRUE(up->findChild<QCheckBox *>(QStringLiteral("chkAlwaysCleanServer"))->isChecked()) << c.why;
            auto *other = up->findChild<QCheckBox *>(QStringLiteral("chkOtherAccounts"));
            EXPECT_EQ(other->isChecked(), c.otherAccounts == 1) << c.why;
            // The labels and buttons for the two extra mailboxes follow the box: enabled when it
            // is ticked on opening, disabled when it is not.
            for (const char *name : {"Label1_4", "labSubscription", "cmdSubscriptionSettings", "Label1_2", "labRemoval",
                                     "cmdRemovalSettings"})
                EXPECT_EQ(up->findChild<QWidget *>(QLatin1String(name))->isEnabled(), c.otherAccounts == 1) << name;
            EXPECT_EQ(up->findChild<QLabel *>(QStringLiteral("labSubscription"))->text(), d.SubscriptionSubscribeEmail);
            EXPECT_EQ(up->findChild<QLabel *>(QStringLiteral("labRemoval"))->text(), d.SubscriptionRemoveEmail);
            if (c.untickOther) {
                // The click takes effect on the dependent controls at once, before the dialog is
                // confirmed.
                other->click();
                EXPECT_FALSE(up->findChild<QWidget *>(QStringLiteral("cmdRemovalSettings"))->isEnabled());
                up->findChild<QCheckBox *>(QStringLiteral("chkConfirmation"))->click();
            }
            up->findChild<QPushButton *>(QLatin1String(c.closer))->click();
        });
        d.exec();
        // The fields change only on OK. Unticking with OK turns OtherAccounts from 1 to 0 and
        // ResponseConfirmation from 1 to 0; the same clicks followed by Cancel leave both at 1.
        const bool ok = QLatin1String(c.closer) == QLatin1String("cmdOK");
        EXPECT_EQ(d.OtherAccounts, ok && c.untickOther ? 0 : c.otherAccounts) << c.why;
        EXPECT_EQ(d.ResponseConfirmation, ok && c.untickOther ? 0 : 1) << c.why;
        EXPECT_EQ(d.ResponseSaveOnServer, ok ? 0 : 1) << c.why;
        // The accounts themselves stay whatever the box says.
        EXPECT_EQ(d.SubscriptionRemoveEmail, QLatin1String(c.otherAccounts ? "leave@example.com" : "")) << c.why;
    }
}

TEST_F(ResponseSettings, ConfirmationTextsConfirmedThereComeBackAfterCancel)
{
    frmResponseSettings d(w);
    d.SubscriptionSubscribeSubjectLine = QStringLiteral("Subscription Confirmation");
    d.SubscriptionRemoveSubjectLine = QStringLiteral("Removal Confirmation");
    onNextModal([&](QDialog *up) {
        // The second handler is registered inside the first, just before the click that opens the
        // inner dialog. That click returns only when the inner dialog has closed, so the Cancel
        // after it goes to the outer one.
        onNextModal([&](QDialog *texts) {
            EXPECT_EQ(texts->objectName(), QStringLiteral("frmConfirmationText"));
            texts->findChild<QLineEdit *>(QStringLiteral("txtSubscriptionSubscribeSubjectLine"))->setText(QStringLiteral("Welcome"));
            texts->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        up->findChild<QPushButton *>(QStringLiteral("cmdConfirmationText"))->click();
        up->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    d.exec();
    // Cancel on the settings does not take back texts already confirmed in the inner dialog; the
    // subject that was not edited keeps the value it came with.
    EXPECT_EQ(d.SubscriptionSubscribeSubjectLine, QStringLiteral("Welcome"));
    EXPECT_EQ(d.SubscriptionRemoveSubjectLine, QStringLiteral("Removal Confirmation"));
}

TEST_F(ResponseSettings, PhrasesEditedThroughItsButtonStayAfterCancelAndF1OpensHelp)
{
    frmResponseSettings d(w);
    d.WorkingFolder = w->m_sWorkingFolder;
    d.MailingListID = listId;
    onNextModal([&](QDialog *up) {
        onNextModal([&](QDialog *editor) {
            auto *e = qobject_cast<frmResponsePhrases *>(editor);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->MailingListID, listId);
            // SetUp emptied the list, so row 0 is the blank line and typing there creates the
            // first phrase.
            typeInto(e->ssgTypes(), 0, 2, QStringLiteral("please remove"));
            e->reject();
        });
        up->findChild<QPushButton *>(QStringLiteral("cmdResponsePhrases"))->click();
        // The release goes to a check box and not to the dialog, so help has to work from a child
        // control, here with Shift held.
        QTest::keyRelease(up->findChild<QCheckBox *>(QStringLiteral("chkConfirmation")), Qt::Key_F1, Qt::ShiftModifier);
        up->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    d.exec();
    // The phrase editor writes to the table itself, so Cancel on the settings dialog has nothing
    // to undo.
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().at(0).value(QStringLiteral("Phrase")).toString(), QStringLiteral("please remove"));
    EXPECT_EQ(topics, QStringList{QStringLiteral("v2/incoming_email_settings.htm")});
}

}
