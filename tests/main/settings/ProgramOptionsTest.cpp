/*
 * Drives the proxy dialog and the program options through their real controls and checks what they
 * hand back or store. The proxy tests fill the dialog's public fields, load it without a modal
 * loop, work its widgets and read the fields again after OK. The options tests construct a dialog
 * that is already filled, then read the registry and a freshly loaded settings object. Message
 * boxes and nested dialogs block, so their answers are registered before the click that raises
 * them. The two dialogs meet where the options open the proxy dialog: what is confirmed there is
 * saved at once and outlives a Cancel of the options.
 */
#include "main/settings/SettingsDialogsFixture.h"

#include "main/settings/frmFirewall.h"
#include "main/settings/frmProgram.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Registry.h"
#include "support/ModalDialogs.h"
#include "support/TryCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The values under this key are the reverse of the check boxes: a ticked box is stored as 0 and an
// unticked one as 1.
const QString MessagesKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Messages");
// These names are put into control names, as in cbo%1Firewall giving cboHTTPFirewall, and they
// stand in the order of the tabs.
const char *const Protocols[] = {"HTTP", "FTP", "POP", "SMTP"};

// Builds a new settings object on each call, so a test sees what was written to disk and not what
// a dialog still holds in memory.
std::unique_ptr<clsSettings> stored(const QString &data)
{
    auto s = std::make_unique<clsSettings>();
    s->setWorkingFolder(data);
    return s;
}

// The dialog shown for real, so that focus and keys go where a user's would.
void showAndWait(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Key events and QApplication::focusWidget() depend on an active window; being visible is not
    // enough. The ASSERT above leaves only this helper, not the calling test.
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

class ProxyDialog : public SettingsDialogsTest
{
protected:
    void SetUp() override
    {
        SettingsDialogsTest::SetUp();
        frmFirewall::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    // The hook captures this test object and is held by the dialog class, so it is emptied before
    // the object is destroyed.
    void TearDown() override { frmFirewall::setHelpHook({}); }

    // Loads the dialog as exec would, without the modal loop.
    static void load(frmFirewall &d)
    {
        // Form_Load copies the fields into the controls, so a test has to set the fields before
        // calling load(); values set later would not be shown.
        d.Form_Load();
        showAndWait(d);
    }
    QStringList topics;
};

TEST_F(ProxyDialog, ConfirmingWithoutChangesReturnsEveryValueAsItCame)
{
    frmFirewall d;
    d.m_lHTTPFirewallType = 5;
    d.m_sHTTPFirewallHost = QStringLiteral("proxy.example");
    // The spaces around the login are part of the value and must not be trimmed on the way through
    // the edit box.
    d.m_sHTTPFirewallLogin = QStringLiteral(" user ");
    d.m_sHTTPFirewallPassword = QStringLiteral("p\u00e4ss");
    d.m_lHTTPFirewallPort = 2147483647;
    d.m_lFTPFirewallType = 4;
    d.m_sFTPFirewallHost = QStringLiteral("ftp-proxy");
    // The smallest 32-bit number is written as a subtraction because 2147483648 does not fit an
    // int, which would give the literal a wider type.
    d.m_lFTPFirewallPort = -2147483647 - 1;
    d.m_lPOPFirewallType = 0; // no proxy, yet its values pass through untouched
    d.m_sPOPFirewallHost = QStringLiteral("kept");
    d.m_sPOPFirewallPassword = QStringLiteral("kept too");
    d.m_lPOPFirewallPort = 110;
    d.m_lSMTPFirewallType = 1;
    d.m_sSMTPFirewallLogin = QStringLiteral("smtp-user");
    d.m_lSMTPFirewallPort = 0;
    load(d);
    // A port of 0 is shown as the digit and not as an empty box, and the smallest number is shown
    // in full, so both texts convert back to the same value on OK.
    EXPECT_EQ(control<QLineEdit>(d, "txtSMTPFirewallPort")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLineEdit>(d, "txtFTPFirewallPort")->text(), QStringLiteral("-2147483648"));
    control<QPushButton>(d, "cmdOK")->click();
    EXPECT_TRUE(d.OK);
    EXPECT_EQ(d.m_lHTTPFirewallType, 5);
    EXPECT_EQ(d.m_sHTTPFirewallHost, QStringLiteral("proxy.example"));
    EXPECT_EQ(d.m_sHTTPFirewallLogin, QStringLiteral(" user "));
    EXPECT_EQ(d.m_sHTTPFirewallPassword, QStringLiteral("p\u00e4ss"));
    EXPECT_EQ(d.m_lHTTPFirewallPort, 2147483647);
    EXPECT_EQ(d.m_lFTPFirewallType, 4);
    EXPECT_EQ(d.m_sFTPFirewallHost, QStringLiteral("ftp-proxy"));
    EXPECT_EQ(d.m_lFTPFirewallPort, -2147483647 - 1);
    // Type 0 disables the POP boxes, but OK still reads them: the host, password and port come
    // back as they went in.
    EXPECT_EQ(d.m_lPOPFirewallType, 0);
    EXPECT_EQ(d.m_sPOPFirewallHost, QStringLiteral("kept"));
    EXPECT_EQ(d.m_sPOPFirewallPassword, QStringLiteral("kept too"));
    EXPECT_EQ(d.m_lPOPFirewallPort, 110);
    EXPECT_EQ(d.m_lSMTPFirewallType, 1);
    EXPECT_EQ(d.m_sSMTPFirewallLogin, QStringLiteral("smtp-user"));
    EXPECT_EQ(d.m_lSMTPFirewallPort, 0);
}

TEST_F(ProxyDialog, TheTypeRuleEnablesTheFourBoxesForEveryTypeButNoFirewallAndClearsNothing)
{
    frmFirewall d;
    d.m_lSMTPFirewallType = 2;
    d.m_sSMTPFirewallHost = QStringLiteral("socks.example");
    load(d);
    for (const char *p : Protocols) {
        // The list index is the type code itself. HTTP has codes 0 to 5 and the others 0 to 4, so
        // inserting an entry in the middle would change the meaning of stored types.
        auto *type = control<QComboBox>(d, QStringLiteral("cbo%1Firewall").arg(QLatin1String(p)));
        // Only HTTP offers the SSL proxy.
        EXPECT_EQ(type->count(), QLatin1String(p) == QLatin1String("HTTP") ? 6 : 5) << p;
        EXPECT_EQ(type->itemText(type->count() - 1),
                  QLatin1String(p) == QLatin1String("HTTP") ? QStringLiteral("Use SSL Proxy") : QStringLiteral("Use Pipe"));
        for (int code = 0; code < type->count(); ++code) {
            type->setCurrentIndex(code);
            for (const char *box : {"Host", "Port", "Logon", "Password"}) {
                auto *edit = control<QLineEdit>(d, QStringLiteral("txt%1Firewall%2").arg(QLatin1String(p), QLatin1String(box)));
                // Code 0 is the entry without a proxy. Every higher code enables all four boxes,
                // whichever protocol the list belongs to.
                EXPECT_EQ(edit->isEnabled(), code > 0) << p << " " << box << " code " << code;
            }
        }
    }
    auto *type = control<QComboBox>(d, "cboSMTPFirewall");
    // The loop left SMTP on its last type. Going back to 0 disables the host box but leaves its
    // text, and OK returns that text together with type 0.
    type->setCurrentIndex(0);
    EXPECT_EQ(control<QLineEdit>(d, "txtSMTPFirewallHost")->text(), QStringLiteral("socks.example"));
    control<QPushButton>(d, "cmdOK")->click();
    EXPECT_EQ(d.m_lSMTPFirewallType, 0);
    EXPECT_EQ(d.m_sSMTPFirewallHost, QStringLiteral("socks.example"));
}

TEST_F(ProxyDialog, PortTextsBecomePortsOnOK)
{
    // Each: the text typed or pasted, the port OK returns, and whether the overflow is reported.
    const struct {
        const char *text;
        qint32 port;
        bool overflow;
        const char *why;
    } cases[] = {
        {"", 0, false, "an empty box is port 0"},
        {"abc", 0, false, "pasted letters are no number: port 0"},
        {"-5", -5, false, "a negative port is accepted as it stands"},
        {"8080", 8080, false, "an ordinary port"},
        {"99999999999", 3128, true, "beyond 32 bits: reported, and on continue the port keeps its value"},
    };
    for (const auto &c : cases) {
        frmFirewall d;
        d.m_lHTTPFirewallType = 3;
        // The port starts at 3128, so a result of 0 shows that the text was converted, while 3128
        // shows that the old value was kept.
        d.m_lHTTPFirewallPort = 3128;
        load(d);
        control<QLineEdit>(d, "txtHTTPFirewallPort")->setText(QLatin1String(c.text));
        ScopedAnswers answers;
        // The answer is registered only for the overflow case and before the click, because the
        // message appears while OK is being handled. Ignore lets OK go on with the remaining
        // values, so d.OK is still true.
        if (c.overflow)
            answers.expect(QStringLiteral("Overflow"), int(MessageBox::Ignore));
        control<QPushButton>(d, "cmdOK")->click();
        EXPECT_TRUE(d.OK) << c.why;
        EXPECT_EQ(d.m_lHTTPFirewallPort, c.port) << c.why;
    }
}

TEST_F(ProxyDialog, AnOverflowAnsweredLeaveKeepsTheDialogOpen)
{
    frmFirewall d;
    d.m_lFTPFirewallType = 3;
    load(d);
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would silently become 0, so it has to
    // be reported as an overflow.
    control<QLineEdit>(d, "txtFTPFirewallPort")->setText(QStringLiteral("4294967296"));
    // Abort ends the OK handling before the dialog closes, whereas Ignore in the test above
    // carries on and closes it.
    ScopedAnswers answers({{QStringLiteral("Overflow"), int(MessageBox::Abort)}});
    control<QPushButton>(d, "cmdOK")->click();
    EXPECT_TRUE(d.isVisible());
}

TEST_F(ProxyDialog, CancelEscapeAndTheCloseBoxLeaveOKFalse)
{
    for (int way = 0; way < 3; ++way) {
        frmFirewall d;
        load(d);
        // Something is changed before each way out, so the dialog has edits to throw away.
        control<QComboBox>(d, "cboHTTPFirewall")->setCurrentIndex(3);
        control<QLineEdit>(d, "txtHTTPFirewallHost")->setText(QStringLiteral("changed"));
        // Escape is sent to the type list and not to the dialog, so it also has to get through
        // from a child control. The last way, close(), does what the window's close box does.
        if (way == 0)
            control<QPushButton>(d, "cmdCancel")->click();
        else if (way == 1)
            QTest::keyClick(control<QComboBox>(d, "cboHTTPFirewall"), Qt::Key_Escape);
        else
            d.close();
        EXPECT_FALSE(d.isVisible()) << way;
        EXPECT_FALSE(d.OK) << way;
    }
}

TEST_F(ProxyDialog, CtrlTabStepsThroughTheFourTabsAndWrapsWithTheFocusOnEachTypeList)
{
    frmFirewall d;
    load(d);
    EXPECT_TRUE(control<QWidget>(d, "fraHTTPFirewall")->isVisible());
    EXPECT_FALSE(control<QWidget>(d, "fraFTPFirewall")->isVisible());
    control<QComboBox>(d, "cboHTTPFirewall")->setFocus();
    // The dialog opens on HTTP, so the first Ctrl+Tab leads to FTP and the fourth wraps round to
    // HTTP.
    for (const char *next : {"FTP", "POP", "SMTP", "HTTP"}) {
        // The key goes to whatever has the focus. From the second step on that is the type list
        // the previous step moved to, so the focus has to be right for the walk to continue.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        const QString p = QLatin1String(next);
        // Exactly one frame may be visible after each step; the one just left has to be hidden as
        // well as the new one shown.
        for (const char *other : Protocols)
            EXPECT_EQ(control<QWidget>(d, QStringLiteral("fra%1Firewall").arg(QLatin1String(other)))->isVisible(),
                      QLatin1String(other) == p)
                << next;
        EXPECT_EQ(QApplication::focusWidget(), control<QComboBox>(d, QStringLiteral("cbo%1Firewall").arg(p))) << next;
    }
}

TEST_F(ProxyDialog, F1OpensTheTopicAndCtrlAAloneSelectsTheWholeText)
{
    frmFirewall d;
    d.m_lHTTPFirewallType = 3;
    d.m_sHTTPFirewallHost = QStringLiteral("proxy.example");
    load(d);
    auto *host = control<QLineEdit>(d, "txtHTTPFirewallHost");
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(host->width() - 5, host->height() / 2));
    // Placing the caret clears any selection, so a selection found later can only come from the
    // key pressed.
    host->setCursorPosition(3);
    // Shift added to Ctrl+A must select nothing; only the plain combination does.
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(host->hasSelectedText());
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(host->selectedText(), QStringLiteral("proxy.example"));
    QTest::keyClick(host, Qt::Key_F1);
    QTest::keyClick(host, Qt::Key_F1, Qt::ShiftModifier);
    control<QPushButton>(d, "cmdHelp")->click();
    // One topic each from F1, Shift+F1 and the Help button, all the same. A key handled twice
    // would make the list longer than 3.
    EXPECT_EQ(topics, QStringList(3, QStringLiteral("v2/proxy.htm")));
}

// The entry fields: keyboard entry selects the whole text, a click keeps its caret, port boxes
// take a port's characters only.
TEST_F(ProxyDialog, EntryFieldsSelectOnKeyboardEntryAndKeepTheCaretOfAClick)
{
    frmFirewall d;
    d.m_lHTTPFirewallType = 3;
    d.m_sHTTPFirewallHost = QStringLiteral("proxy");
    d.m_lHTTPFirewallPort = 80;
    load(d);
    auto *host = control<QLineEdit>(d, "txtHTTPFirewallHost");
    auto *port = control<QLineEdit>(d, "txtHTTPFirewallPort");
    host->setFocus(Qt::OtherFocusReason);
    // Tab is the keyboard entry under test: it moves from the host to the port and selects "80",
    // so typing 3 replaces the text instead of adding to it.
    QTest::keyClick(host, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), port);
    EXPECT_EQ(port->selectedText(), QStringLiteral("80"));
    QTest::keyClicks(port, QStringLiteral("3"));
    EXPECT_EQ(port->text(), QStringLiteral("3"));

    port->setText(QStringLiteral("25"));
    host->setFocus(Qt::OtherFocusReason);
    // The caret is put between the 2 and the 5 only to measure where that is on screen, then moved
    // back to 0. A caret at 1 afterwards must come from the click.
    port->setCursorPosition(1);
    const QPoint between = port->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    port->setCursorPosition(0);
    QTest::mouseClick(port, Qt::LeftButton, {}, between);
    ASSERT_EQ(QApplication::focusWidget(), port);
    EXPECT_FALSE(port->hasSelectedText());
    EXPECT_EQ(port->cursorPosition(), 1);
    // A mouse press marks the field with "m" in its Tag property, which tells an entry by mouse
    // from one by keyboard.
    EXPECT_EQ(port->property("Tag").toString(), QStringLiteral("m"));
    // Leaving and coming back by keyboard selects the whole text again, so the mark of the earlier
    // click must not last beyond that visit.
    QTest::keyClick(port, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), port);
    EXPECT_EQ(port->selectedText(), QStringLiteral("25"));

    // A right press marks a field as a left one does.
    auto *login = control<QLineEdit>(d, "txtHTTPFirewallLogon");
    QTest::mousePress(login, Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_EQ(login->property("Tag").toString(), QStringLiteral("m"));
    // The mark and the text are removed so that the next Tab enters an empty, unmarked field. With
    // nothing to select, selectionStart() is -1 and the caret stays at 0.
    login->setProperty("Tag", QString());
    login->clear();
    QTest::keyClick(port, Qt::Key_Tab);
    EXPECT_EQ(login->selectionStart(), -1);
    EXPECT_EQ(login->cursorPosition(), 0);
    auto *password = control<QLineEdit>(d, "txtHTTPFirewallPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(ProxyDialog, ThePortFilterLetsDigitsAndOneLeadingMinusThrough)
{
    // Each: text before, caret (-1: whole text selected), keys typed, text after.
    const struct {
        // The typed text is sent one character at a time, so each key meets the text left by the
        // one before. For "--5" the first minus gives "-", the second is swallowed, and the 5
        // gives "-5".
        const char *before;
        int caret;
        const char *typed;
        const char *after;
        const char *why;
    } cases[] = {
        {"", 0, "8a0", "80", "letters are swallowed"},
        {"", 0, "1. 2", "12", "a point and a space are swallowed"},
        {"", 0, "--5", "-5", "one minus in an empty box, the second swallowed"},
        {"5", 1, "-", "5", "a minus after a digit is swallowed"},
        {"-7", -1, "-", "-7", "a selected text that holds a minus keeps it"},
        {"77", -1, "-", "-", "a selected text without a minus is replaced by it"},
        {"123", 3, "\b\b", "1", "backspace always works"},
    };
    for (const auto &c : cases) {
        frmFirewall d;
        d.m_lPOPFirewallType = 3;
        load(d);
        d.WinHook1_DelayedEvent();
        d.WinHook1_DelayedEvent();
        auto *port = control<QLineEdit>(d, "txtPOPFirewallPort");
        // Focus comes before the text and the caret, because entering a field can change its
        // selection and would spoil the starting state.
        port->setFocus();
        port->setText(QLatin1String(c.before));
        // With the whole text selected, a typed key would normally replace it. "77" does give way
        // to a minus, but "-7" already contains one, so the key is swallowed and the text stays.
        if (c.caret < 0)
            port->selectAll();
        else
            port->setCursorPosition(c.caret);
        for (const char ch : std::string(c.typed)) {
            // Backspace has to be sent as a key of its own, since the other branch types printable
            // characters.
            if (ch == '\b')
                QTest::keyClick(port, Qt::Key_Backspace);
            else
                QTest::keyClicks(port, QString(QLatin1Char(ch)));
        }
        EXPECT_EQ(port->text(), QLatin1String(c.after)) << c.why;
    }
}

// Unlike the proxy tests, these need no load step: the options dialog has its controls filled as
// soon as it is constructed.
class ProgramOptions : public SettingsDialogsTest
{
protected:
    static QVariant message(const char *name) { return modExtLib::ReadRegValue(MessagesKey, QLatin1String(name)); }
};

TEST_F(ProgramOptions, FirstUseTicksEveryBoxAndOKWritesTheDefaults)
{
    frmProgram d;
    EXPECT_TRUE(control<QRadioButton>(d, "optPasteChoice_0")->isChecked());
    EXPECT_EQ(control<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("25"));
    // Covers each check box found in the dialog, so a newly added one must also start ticked on
    // first use.
    for (QCheckBox *box : d.findChildren<QCheckBox *>())
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    control<QPushButton>(d, "cmdOK")->click();
    // OK writes a value for each message even when nothing was changed; ticked means 0. The
    // comparison is with a 32-bit integer variant, not with a missing value.
    for (const QString &value : frmProgram::MessageValues)
        EXPECT_EQ(modExtLib::ReadRegValue(MessagesKey, value), QVariant(qint32(0))) << value.toStdString();
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("Settings/w.bvl")));
    const auto s = stored(data);
    EXPECT_EQ(s->m_lSMTPPort, 25);
    EXPECT_EQ(s->m_lPasteChoice, 0);
}

TEST_F(ProgramOptions, ASilencedMessageShowsUntickedAndTheSpellCheckBoxGovernsTheAnnouncement)
{
    // Import at 1 is a silenced message and shows unticked; SpellCheck at 0 shows ticked.
    // AlwaysSpellCheck is not written, so it starts ticked.
    modExtLib::WriteRegValue(MessagesKey, QStringLiteral("Import"), 1, 4);
    modExtLib::WriteRegValue(MessagesKey, QStringLiteral("SpellCheck"), 0, 4);
    frmProgram d;
    EXPECT_FALSE(control<QCheckBox>(d, "chkImportInstructions")->isChecked());
    auto *always = control<QCheckBox>(d, "chkAlwaysSpellCheck");
    auto *announce = control<QCheckBox>(d, "chkNoMisspellings");
    EXPECT_TRUE(announce->isEnabled());
    // The click unticks the box, and the announcement box is disabled with it, as there is nothing
    // to announce without the check.
    always->click();
    EXPECT_FALSE(announce->isEnabled());
    EXPECT_TRUE(announce->isChecked()); // greyed, its tick kept
    control<QCheckBox>(d, "chkImportInstructions")->click();
    control<QRadioButton>(d, "optPasteChoice_1")->click();
    control<QPushButton>(d, "cmdOK")->click();
    EXPECT_EQ(message("AlwaysSpellCheck"), QVariant(qint32(1)));
    // A disabled box is still saved by its tick: SpellCheck stays 0, while AlwaysSpellCheck
    // becomes 1 because it was unticked.
    EXPECT_EQ(message("SpellCheck"), QVariant(qint32(0)));
    // The click on the import box ticked it again, which turns the stored 1 back into 0.
    EXPECT_EQ(message("Import"), QVariant(qint32(0)));
    EXPECT_EQ(stored(data)->m_lPasteChoice, 1);
}

TEST_F(ProgramOptions, PortTextsAreStoredAsTheyStandOrKeepTheStoredPort)
{
    const struct {
        const char *text;
        qint32 stored;
        const char *why;
    } cases[] = {
        {"0", 0, "no range check: 0 is stored"},
        {"-25", -25, "a negative number is stored"},
        {"70000", 70000, "beyond 65535 is stored"},
        {"", 587, "an empty box keeps the stored port"},
        {"-", 587, "a lone minus keeps the stored port"},
    };
    for (const auto &c : cases) {
        {
            // The port is set back to 587 for every case, since the case before may have stored
            // another. The block ends this object before the dialog is created.
            auto s = stored(data);
            s->m_lSMTPPort = 587;
            s->SaveNetworkSettings();
        }
        frmProgram d;
        EXPECT_EQ(control<QLineEdit>(d, "txtSMTPPort")->text(), QStringLiteral("587"));
        control<QLineEdit>(d, "txtSMTPPort")->setText(QLatin1String(c.text));
        control<QPushButton>(d, "cmdOK")->click();
        // An empty box leaves 587 in place here, unlike the port boxes of the proxy dialog, where
        // an empty box becomes 0.
        EXPECT_EQ(stored(data)->m_lSMTPPort, c.stored) << c.why;
    }
}

TEST_F(ProgramOptions, AConfirmedProxyIsSavedAtOnceAndACancelOfTheOptionsKeepsIt)
{
    // The summary message starts silenced, so its box opens unticked and the later click ticks it
    // without an OK to store that.
    modExtLib::WriteRegValue(MessagesKey, QStringLiteral("PublishSummary"), 1, 4);
    frmProgram d;
    control<QLineEdit>(d, "txtSMTPPort")->setText(QStringLiteral("2525"));
    control<QRadioButton>(d, "optPasteChoice_1")->click();
    control<QCheckBox>(d, "chkSummary")->click(); // ticked here, but never confirmed
    OnNextModal([](QDialog *proxy) {
        proxy->findChild<QComboBox *>(QStringLiteral("cboSMTPFirewall"))->setCurrentIndex(2);
        proxy->findChild<QLineEdit *>(QStringLiteral("txtSMTPFirewallHost"))->setText(QStringLiteral("socks.example"));
        proxy->findChild<QLineEdit *>(QStringLiteral("txtSMTPFirewallPort"))->setText(QStringLiteral("1080"));
        proxy->findChild<QLineEdit *>(QStringLiteral("txtSMTPFirewallPassword"))->setText(QStringLiteral("hush"));
        proxy->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // The click returns only after the proxy dialog has been confirmed and closed, so the Cancel
    // that follows belongs to the options.
    control<QPushButton>(d, "cmdFirewallSettings")->click();
    control<QPushButton>(d, "cmdCancel")->click();

    const auto s = stored(data);
    EXPECT_EQ(s->m_lSMTPFirewallType, 2);
    EXPECT_EQ(s->m_sSMTPFirewallHost, QStringLiteral("socks.example"));
    EXPECT_EQ(s->m_lSMTPFirewallPort, 1080);
    EXPECT_EQ(s->m_sSMTPFirewallPassword, QStringLiteral("hush"));
    // Confirming the proxy saves the whole settings object, with the port and paste choice already
    // entered in the options. They stay stored although the options are then cancelled.
    EXPECT_EQ(s->m_lSMTPPort, 2525);
    EXPECT_EQ(s->m_lPasteChoice, 1);
    // The message values are written to the registry only by OK of the options, so the ticked box
    // is lost and the value is still 1.
    EXPECT_EQ(message("PublishSummary"), QVariant(qint32(1)));
}

TEST_F(ProgramOptions, ACancelledProxyDialogChangesNothingAndShowsTheHeldValuesAgain)
{
    {
        auto s = stored(data);
        s->m_lHTTPFirewallType = 3;
        s->m_sHTTPFirewallHost = QStringLiteral("held");
        s->SaveNetworkSettings();
    }
    const QByteArray before = SettingsFileFixture::fileBytes(QStringLiteral("w.bvl"));
    frmProgram d;
    QStringList seen;
    // The second opening is the real check: had the cancelled text been taken over into the held
    // settings, it would show "changed" instead of "held".
    for (int i = 0; i < 2; ++i) {
        OnNextModal([&seen](QDialog *proxy) {
            auto *host = proxy->findChild<QLineEdit *>(QStringLiteral("txtHTTPFirewallHost"));
            seen << host->text();
            host->setText(QStringLiteral("changed"));
            proxy->reject();
        });
        control<QPushButton>(d, "cmdFirewallSettings")->click();
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("held"), QStringLiteral("held")}));
    // The file is compared byte for byte, so even saving the same values in another form would be
    // noticed.
    EXPECT_EQ(SettingsFileFixture::fileBytes(QStringLiteral("w.bvl")), before);
}

TEST_F(ProgramOptions, ThePlaceIsKeptBetweenOpenings)
{
    QPoint place;
    {
        frmProgram d;
        showAndWait(d);
        d.move(40, 50);
        // The place is read back from the window and not assumed, because the window system may
        // adjust the move.
        place = d.pos();
        control<QPushButton>(d, "cmdCancel")->click();
    }
    // The first dialog was destroyed at the end of its block, so the place has to come from what
    // it saved, and Cancel is enough to save it.
    frmProgram again;
    showAndWait(again);
    EXPECT_EQ(again.pos(), place);
}

}
