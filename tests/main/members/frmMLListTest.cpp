/*
 * Drives the dialog that lists the mailing lists through its widgets and click handlers, and
 * checks the result in the database, the list files and the visible entries. A test adds its rows
 * first and then calls open(), because the dialog is filled from what is stored at that moment.
 * Modal windows block the click that raises them, so their answers are queued beforehand with
 * expect, confirmSettings, onNextModal or proofAnswer. One list, "My Mailing List", is present
 * from the start and counts in the expected names and totals.
 */
#include "ListsFixture.h"

#include "main/members/frmMLList.h"
#include "main/members/modMailingLists.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

class MailingListsDialog : public Lists
{
protected:
    void SetUp() override
    {
        Lists::SetUp();
        // The hook belongs to the class, not to one dialog, so it also serves dialogs created
        // later. It receives the menu in place of a popup on screen, which would wait for a user.
        frmMLList::setPopupHook([this](QMenu *menu, const QPoint &at) {
            popups.push_back(at);
            // Emptied on each call, so visibleEntries describes the latest popup while popups
            // keeps the position of each one.
            visibleEntries.clear();
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    visibleEntries << a->objectName();
        });
    }
    void TearDown() override
    {
        // The stored lambda holds this fixture's pointer, so it has to go before the fixture does;
        // a later popup would otherwise write into a destroyed object.
        frmMLList::setPopupHook({});
        Lists::TearDown();
    }

    // Gives a filled dialog that has not been shown. Handlers can be called on it directly; tests
    // that need key events or a window position show it themselves. The folder is set before the
    // lists are read.
    std::unique_ptr<frmMLList> open()
    {
        auto d = std::make_unique<frmMLList>();
        d->setWorkingFolder(w->m_sWorkingFolder);
        d->ListMailingList();
        return d;
    }

    static QListWidget *list(frmMLList *d) { return in<QListWidget>(d, "List1"); }
    static QStringList names(frmMLList *d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->count(); ++i)
            out << list(d)->item(i)->text();
        return out;
    }
    // The list's ID sits in the item's user data. Names may repeat, so this tells two equal
    // entries apart; an item without an ID would read as 0.
    static qint32 itemData(frmMLList *d, int row) { return list(d)->item(row)->data(Qt::UserRole).toInt(); }


    std::vector<QPoint> popups;
    QStringList visibleEntries;
};

TEST_F(MailingListsDialog, ShowsEveryListByNameWithTheFirstSelected)
{
    const qint32 beta = addList(QStringLiteral("Beta"));
    const qint32 alpha = addList(QStringLiteral("alpha"));
    const qint32 twin = addList(QStringLiteral("Beta"));
    addList(QVariant()); // a list without a name shows as an empty entry
    auto d = open();
    // The order ignores letter case: by plain character codes "alpha" would come after "My Mailing
    // List". The two lists named "Beta" follow in the order they were added, which the IDs below
    // confirm.
    EXPECT_EQ(names(d.get()), QStringList({"", "alpha", "Beta", "Beta", "My Mailing List"}));
    EXPECT_EQ(itemData(d.get(), 1), alpha);
    EXPECT_EQ(itemData(d.get(), 2), beta);
    EXPECT_EQ(itemData(d.get(), 3), twin);
    EXPECT_EQ(list(d.get())->currentRow(), 0);
    EXPECT_TRUE(in<QToolButton>(d.get(), "cmdEdit")->isEnabled());
    EXPECT_TRUE(in<QToolButton>(d.get(), "cmdRemove")->isEnabled());
    EXPECT_EQ(in<QLabel>(d.get(), "Label1")->text(),
              QStringLiteral("Send messages to different audiences through different identities."));
}

TEST_F(MailingListsDialog, AddStoresTheConfirmedListWithItsPhrases)
{
    // The default phrases go first, so that the 2 counted for the new list at the end stand for
    // the two phrases added here.
    dropDefaultPhrases();
    addPhrase(1, 2, QStringLiteral("subscribe"));
    addPhrase(1, 3, QStringLiteral("remove"));
    auto d = open();
    QString presetName;
    QString presetProof;
    // The callback runs inside cmdAdd_Click, while the settings dialog exists. The presets are
    // copied out there because the dialog cannot be read after the click returns.
    confirmSettings([&](frmMailingListSettings *s) {
        presetName = s->MailingListName;
        presetProof = s->SendingEmailPreview;
        in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("Customers"));
    });
    proofAnswer = QStringLiteral("sample@example.com");
    d->cmdAdd_Click();
    EXPECT_EQ(presetName, QStringLiteral("New Mailing List"));
    EXPECT_EQ(presetProof, QStringLiteral("sample@example.com"));
    const qint32 id = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList WHERE MailingListName = 'Customers'")).toInt();
    // A missing row would give 0 and the list present from the start has ID 1, so anything above 1
    // is a newly stored list. The checks below depend on it, hence the assertion.
    ASSERT_GT(id, 1);
    expectNewListFile(id, QStringLiteral("sample@example.com"));
    // Without phrases its replies could never be sorted.
    EXPECT_EQ(phraseCount(id), 2);
    // Refilled in name order, the first entry selected, not the new one.
    EXPECT_EQ(names(d.get()), QStringList({"Customers", "My Mailing List"}));
    EXPECT_EQ(list(d.get())->currentRow(), 0);
}

TEST_F(MailingListsDialog, AnUnconfirmedNewListLeavesNothingBehind)
{
    const struct {
        const char *name;
        QVariant address;
        bool settingsShown;
        std::function<void(frmMailingListSettings *)> act;
    } cases[] = {
        {"address cancelled", QVariant(), false, {}},
        {"settings cancelled", QStringLiteral("a@example.com"), true,
         [](frmMailingListSettings *s) {
             in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("Typed"));
             press(s, "cmdCancel");
         }},
        {"settings closed by its box", QStringLiteral("a@example.com"), true, [](frmMailingListSettings *s) { s->close(); }},
    };
    // All cases share one database, and each expects the single original list, so a row left by
    // one case would also fail the next.
    for (const auto &c : cases) {
        auto d = open();
        dialogs.clear();
        proofAnswer = c.address;
        // The first case ends before any settings dialog opens and its act is empty. Queuing it
        // anyway would leave a handler waiting for the next case's dialog, where calling the empty
        // function would throw.
        if (c.settingsShown)
            onNextModal([&](QDialog *dialog) { c.act(qobject_cast<frmMailingListSettings *>(dialog)); });
        d->cmdAdd_Click();
        EXPECT_EQ(dialogs.size(), c.settingsShown ? 1u : 0u) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList")), 1) << c.name;
        EXPECT_FALSE(hasListFile(2)) << c.name;
    }
}

TEST_F(MailingListsDialog, EditStoresARenameAndTheSettingsOnlyOnOK)
{
    const qint32 id = addList(QStringLiteral("Bulletin")); // before the sample "My Mailing List"
    auto d = open();
    list(d.get())->setCurrentRow(0);
    ASSERT_EQ(itemData(d.get(), 0), id);

    // Cancel: neither row nor file.
    onNextModal([](QDialog *dialog) {
        in<QLineEdit>(dialog, "txtMailingListName")->setText(QStringLiteral("Renamed"));
        press(dialog, "cmdCancel");
    });
    d->cmdEdit_Click();
    EXPECT_EQ(modMailingLists::ListName(id), QStringLiteral("Bulletin"));
    // addList stores only the row, so a file at this point could only have come from the cancelled
    // dialog.
    EXPECT_FALSE(hasListFile(id));

    // OK after a change of letter case only: renamed; the file holds all forty keys, defaults
    // where the list had none.
    qint32 givenPort = 0;
    confirmSettings([&](frmMailingListSettings *s) {
        givenPort = s->SendingSMTPPort;
        EXPECT_EQ(s->MailingListID, id);
        in<QLineEdit>(s, "txtMailingListName")->setText(QStringLiteral("bulletin"));
    });
    d->cmdEdit_Click();
    // The list had no file when it was opened, so the port handed to the dialog is the default,
    // 25.
    EXPECT_EQ(givenPort, 25);
    EXPECT_EQ(modMailingLists::ListName(id), QStringLiteral("bulletin"));
    EXPECT_EQ(SettingsFileFixture::keysInFile(listFile(id)), listKeys());
    EXPECT_EQ(list(d.get())->currentRow(), 0);
}

// The substitute name is more than a display text: confirming without typing anything stores it in
// the row.
TEST_F(MailingListsDialog, AListWithoutANameIsEditedAsNewMailingList)
{
    const qint32 id = addList(QVariant());
    auto d = open();
    ASSERT_EQ(itemData(d.get(), 0), id);
    QString shown;
    confirmSettings([&](frmMailingListSettings *s) { shown = in<QLineEdit>(s, "txtMailingListName")->text(); });
    d->cmdEdit_Click();
    EXPECT_EQ(shown, QStringLiteral("New Mailing List"));
    EXPECT_EQ(modMailingLists::ListName(id), QStringLiteral("New Mailing List"));
}

TEST_F(MailingListsDialog, RemoveAsksWithTheCountAndClearsThePublications)
{
    const qint32 id = addList(QStringLiteral("Aaa"));
    const qint32 p1 = addPublication(QStringLiteral("One"), id);
    const qint32 p2 = addPublication(QStringLiteral("Two"), id, 2);
    db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), id}, {QStringLiteral("Email"), QStringLiteral("m@example.com")}});
    auto d = open();
    ASSERT_EQ(itemData(d.get(), 0), id);

    // Answering No first shows that neither the publications nor the list are touched before the
    // question is confirmed. The list is named "Aaa" to sort first and so be the selected one.
    expect(QStringLiteral("This mailing list is used by 2 Publications. Are you sure"), int(MessageBox::No));
    d->cmdRemove_Click();
    EXPECT_EQ(publicationDefaultList(p1), id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 1);

    expect(QStringLiteral("used by 2 Publications"), int(MessageBox::Yes));
    d->cmdRemove_Click();
    const MessageBox::Request &asked = seen.back();
    EXPECT_EQ(asked.title, QStringLiteral("Delete Mailing List?"));
    // With Yes and No, the second button is No, so pressing Enter without reading does not delete
    // the list.
    EXPECT_EQ(asked.style, MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2);
    // The publications themselves stay; just their reference to the list is reset to 0. The list's
    // members are deleted with it.
    EXPECT_EQ(publicationDefaultList(p1), 0);
    EXPECT_EQ(publicationDefaultList(p2), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(names(d.get()), QStringList({"My Mailing List"}));
}

TEST_F(MailingListsDialog, RemovingTheLastListLeavesOnlyNew)
{
    // With publications still using the list, the question would be the one that gives their
    // count, under the title "Delete Mailing List?".
    db().exec(QStringLiteral("DELETE FROM Publication")); // the samples that send to the list
    auto d = open();
    expect(QStringLiteral("Are you sure that you want to remove the selected Mailing List from use?"), int(MessageBox::Yes));
    d->cmdRemove_Click();
    EXPECT_EQ(seen.back().title, QStringLiteral("Remove Mailing List?"));
    EXPECT_EQ(list(d.get())->count(), 0);
    EXPECT_FALSE(in<QToolButton>(d.get(), "cmdRemove")->isEnabled());
    EXPECT_FALSE(in<QToolButton>(d.get(), "cmdEdit")->isEnabled());
    d->List1_MouseUp(QPoint(3, 4));
    EXPECT_EQ(visibleEntries, QStringList({"mnuNew"}));
    // Nothing selected: Edit and Remove do nothing, whatever reaches them.
    d->cmdEdit_Click();
    d->cmdRemove_Click();
    // A question was answered above and dialogs is still empty, so message boxes are recorded in
    // seen and not here.
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(MailingListsDialog, KeysReachTheCommandsAndThePopup)
{
    db().exec(QStringLiteral("DELETE FROM Publication")); // the samples that send to the list
    auto d = open();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QListWidget *l = list(d.get());
    l->setFocus();

    // Answered with No, so that the list stays selected for the Return and Menu keys that follow.
    expect(QStringLiteral("remove the selected Mailing List"), int(MessageBox::No));
    QTest::keyClick(l, Qt::Key_Delete);

    onNextModal();
    QTest::keyClick(l, Qt::Key_Return);
    EXPECT_EQ(dialogs, std::vector<QString>({QStringLiteral("frmMailingListSettings")}));

    QTest::keyClick(l, Qt::Key_Menu);
    ASSERT_EQ(popups.size(), 1u);
    // The Menu key has no mouse position to offer, so the popup is asked for at the origin.
    EXPECT_EQ(popups.back(), QPoint(0, 0));
    EXPECT_EQ(visibleEntries, QStringList({"mnuNew", "mnuProperties", "mnuDelete"}));
    EXPECT_EQ(d->popupMenu()->defaultAction()->objectName(), QStringLiteral("mnuProperties"));
}

TEST_F(MailingListsDialog, ReopensWhereItWasClosed)
{
    {
        auto d = open();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        d->move(140, 120);
        // Lets the event loop deliver the move before the dialog closes, as the position it is
        // closed at is what gets compared.
        QTest::qWait(20);
        d->reject();
    }
    frmMLList again;
    again.setWorkingFolder(w->m_sWorkingFolder);
    // exec() blocks, so the check is queued to run once its event loop has started. The reject()
    // ends that loop; without it the test would hang.
    QTimer::singleShot(0, &again, [&] {
        EXPECT_EQ(again.pos(), QPoint(140, 120));
        again.reject();
    });
    again.exec();
}

}
