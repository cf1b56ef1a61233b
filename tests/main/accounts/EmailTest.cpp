#include "AccountsFixture.h"

#include "main/accounts/Email.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

QStringList entries(const Email &e)
{
    QStringList out;
    for (int i = 0; i < e.comboBox()->count(); ++i)
        out << e.comboBox()->itemText(i);
    return out;
}

}

using Picker = AccountsTest;

TEST_F(Picker, OffersTheValidFoundAddressesSortedWithoutRegardToCase)
{
    Email e;
    // An address without a dot after its at sign stays in the accounts but is not offered; the
    // address two accounts share stands twice.
    EXPECT_EQ(entries(e), (QStringList{"claws@claws.example", "Evo@evo.example", "kmail@kde.example",
                                       "kmail@kde.example", "tb@tbird.example"}));
    EXPECT_EQ(e.Accounts().Count(), 6);
    EXPECT_EQ(e.Text(), QStringLiteral("claws@claws.example"));
    EXPECT_EQ(e.EmailAddress(), QStringLiteral("claws@claws.example"));
    ASSERT_NE(e.EmailAccount(), nullptr);
    EXPECT_EQ(e.EmailAccount()->POPServer, QStringLiteral("pop.claws.example"));
}

TEST_F(Picker, WithoutAccountsItIsEmpty)
{
    useEmptyHome();
    Email e;
    EXPECT_EQ(e.comboBox()->count(), 0);
    EXPECT_EQ(e.Text(), QString());
    EXPECT_EQ(e.EmailAddress(), QString());
    EXPECT_EQ(e.EmailAccount(), nullptr);
    EXPECT_EQ(e.Accounts().Count(), 0);
}

TEST_F(Picker, TextsAddressesAndAccounts)
{
    const struct {
        const char *why;
        const char *text;
        const char *address;
        const char *accountPop; // null: no account
    } cases[] = {
        {"a found address in other letter case finds its account", "EVO@EVO.EXAMPLE", "EVO@EVO.EXAMPLE", "imap.evo.example"},
        {"blanks keep the address valid but find no account", " tb@tbird.example ", " tb@tbird.example ", nullptr},
        {"an address of no account", "new@example.org", "new@example.org", nullptr},
        {"an invalid text is no address", "not an address", "", nullptr},
        {"an address without a dot is found but no address", "nodot@localhost", "", "imap.claws.example"},
    };
    Email e;
    for (const auto &c : cases) {
        e.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.text)) << c.why;
        EXPECT_EQ(e.EmailAddress(), QString::fromUtf8(c.address)) << c.why;
        if (c.accountPop) {
            ASSERT_NE(e.EmailAccount(), nullptr) << c.why;
            EXPECT_EQ(e.EmailAccount()->POPServer, QString::fromUtf8(c.accountPop)) << c.why;
        } else {
            EXPECT_EQ(e.EmailAccount(), nullptr) << c.why;
        }
    }
}

TEST_F(Picker, ChangeComesForTextsAndPicksButNotForTheFilling)
{
    Email e;
    QSignalSpy changes(&e, &Email::Change);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    EXPECT_EQ(changes.count(), 0) << "the first address was chosen silently";
    // An invalid address is dropped without a Change; the same text through Text is taken.
    e.setEmailAddress(QStringLiteral("invalid"));
    EXPECT_EQ(e.Text(), QStringLiteral("claws@claws.example"));
    EXPECT_EQ(changes.count(), 0);
    e.setText(QStringLiteral("invalid"));
    EXPECT_EQ(changes.count(), 1);
    e.setEmailAddress(QStringLiteral("new@example.org"));
    EXPECT_EQ(changes.count(), 2);
    // Picking the entry the box already held raises it once; picking another entry once too.
    e.setText(QStringLiteral("claws@claws.example"));
    QTest::qWait(0);
    changes.clear();
    Q_EMIT e.comboBox()->activated(0);
    EXPECT_EQ(changes.count(), 1);
    e.comboBox()->setCurrentIndex(4);
    Q_EMIT e.comboBox()->activated(4);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(e.Text(), QStringLiteral("tb@tbird.example"));
    // Typing raises one Change a keystroke.
    changes.clear();
    e.comboBox()->lineEdit()->selectAll();
    QTest::keyClicks(e.comboBox()->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(e.Text(), QStringLiteral("ab"));
}

TEST_F(Picker, SelectionSizeAndEnabled)
{
    Email e;
    e.setSelStart(0);
    e.setSelLength(5);
    EXPECT_EQ(e.comboBox()->lineEdit()->selectedText(), QStringLiteral("claws"));
    EXPECT_EQ(e.SelStart(), 0);
    EXPECT_EQ(e.SelLength(), 5);
    // Never smaller than the box's design size of 2415 x 315 twips.
    EXPECT_GE(e.minimumSizeHint().width(), Twips::toPixelsX(2415));
    EXPECT_GE(e.minimumSizeHint().height(), Twips::toPixelsY(315));
    e.setEnabled(false);
    EXPECT_FALSE(e.Enabled());
    EXPECT_FALSE(e.comboBox()->isEnabled());
    EXPECT_FALSE(e.isEnabled());
    e.setEnabled(true);
    EXPECT_TRUE(e.comboBox()->isEnabled());
}

// Placed outside a layout, a resize never makes the control smaller than its least size; a
// larger one stretches the box to the control's width.
TEST_F(Picker, KeepsItsLeastSizeOutsideALayout)
{
    QWidget host;
    auto *e = new Email(&host);
    host.resize(800, 200);
    host.show();
    const QSize least = e->minimumSizeHint();
    ASSERT_GE(least.width(), Twips::toPixelsX(2415));
    ASSERT_GE(least.height(), Twips::toPixelsY(315));
    const struct {
        int width, height; // twips
    } cases[] = {{1000, 100}, {1000, 315}, {6000, 100}, {100, 6000}};
    for (const auto &c : cases) {
        const QSize asked(Twips::toPixelsX(c.width), Twips::toPixelsY(c.height));
        e->resize(asked);
        EXPECT_EQ(e->size(), asked.expandedTo(least)) << c.width << " x " << c.height;
    }
    e->resize(Twips::toPixelsX(6000), least.height());
    QApplication::processEvents();
    EXPECT_EQ(e->comboBox()->width(), e->width());
}

