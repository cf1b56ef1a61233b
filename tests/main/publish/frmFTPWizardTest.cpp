/*
 * Drives the upload settings wizard the way a user would, with clicks, key presses and calls to
 * its Next and Back handlers, and checks the pages, focus, host list and results. A test sets the
 * form's public fields first, then calls open(), which loads them into the boxes; Finish writes
 * the boxes back and sets OK. The pages run Welcome, Name, Website, Host, Login, Folder, Finish,
 * so the count given to next() tells where a test stands. The host list is built up by the Next
 * presses themselves, which is why several tests count presses exactly.
 */
#include "SitesFixture.h"

#include "shared/settings/modBrevant.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Every test starts with its own unopened wizard. Tests that need several runs assign a new one to
// w and call open() again.
class Wizard : public SitesTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the form is constructed in the environment it sets up.
        SitesTest::SetUp();
        w = std::make_unique<frmFTPWizard>();
    }

    // Loads and shows the wizard without a modal loop, active so that focus can be seen.
    void open()
    {
        // Loading is an explicit call, so fields assigned to the form before open() reach the
        // boxes, while later assignments would not.
        w->Form_Load();
        w->show();
        // ASSERT macros need a function returning void. A failure here leaves open() only; the
        // test that called it carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        ASSERT_TRUE(waitFor([this] { return w->isActiveWindow(); }));
    }

    // The lookups search w by object name on each call, so they keep working after a test replaces
    // the wizard.
    QLineEdit *box(const char *name) const { return child<QLineEdit>(w.get(), name); }
    QComboBox *host() const { return child<QComboBox>(w.get(), "cboHost"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(w.get(), name); }
    // Returns the entries in list order, so comparing the result also checks the order, and a
    // blank entry would show up as an empty string.
    QStringList offered() const
    {
        QStringList out;
        for (int i = 0; i < host()->count(); ++i)
            out << host()->itemText(i);
        return out;
    }
    // Calls the handler directly, so neither the button's enabled state nor the focus plays a part
    // in the move.
    void next(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            w->cmdNext_Click();
    }

    // Assigning a new wizard destroys the old one with its child widgets, so pointers taken from
    // box(), host() or button() must not be kept across it.
    std::unique_ptr<frmFTPWizard> w;
};

TEST_F(Wizard, OpensOnTheWelcomePageWithTheStartingTexts)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Upload Settings Wizard"));
    EXPECT_EQ(w->page(), frmFTPWizard::WelcomePage);
    EXPECT_FALSE(button("cmdBack")->isEnabled());
    EXPECT_TRUE(button("cmdNext")->isEnabled());
    EXPECT_TRUE(button("cmdNext")->isDefault());
    EXPECT_FALSE(button("cmdFinish")->isEnabled());
    EXPECT_EQ(box("txtName")->text(), QStringLiteral("New Upload Settings"));
    EXPECT_EQ(box("txtWebsite")->text(), QStringLiteral("http://"));
    for (const char *name : {"txtLogin", "txtPassword", "txtAccount", "txtHomePageFolder"})
        EXPECT_EQ(box(name)->text(), QString()) << name;
    EXPECT_EQ(host()->currentText(), QString());
    EXPECT_EQ(box("txtPassword")->echoMode(), QLineEdit::Password);
}

TEST_F(Wizard, FinishHandsBackTheBoxesAndCancelLeavesTheFields)
{
    w->SettingsName = QStringLiteral("Club site");
    w->Host = QStringLiteral("ftp.example.com");
    w->URL = QStringLiteral("http://www.example.com");
    w->UserID = QStringLiteral("web");
    w->Password = QStringLiteral("secret");
    w->Account = QStringLiteral("acct");
    w->Folder = QStringLiteral("public_html");
    open();
    EXPECT_EQ(host()->currentText(), QStringLiteral("ftp.example.com"));
    // Only this box is changed after loading, so "www" in Folder below proves that Finish reads
    // the box, while the other values show an unchanged round trip.
    box("txtHomePageFolder")->setText(QStringLiteral("www"));
    next(6);
    ASSERT_EQ(w->page(), frmFTPWizard::FinishPage);
    EXPECT_TRUE(button("cmdFinish")->isDefault());
    EXPECT_FALSE(button("cmdNext")->isEnabled());
    press(w.get(), "cmdFinish");
    EXPECT_TRUE(w->OK);
    EXPECT_EQ(w->Folder, QStringLiteral("www"));
    EXPECT_EQ(w->SettingsName, QStringLiteral("Club site"));
    EXPECT_EQ(w->Password, QStringLiteral("secret"));
    EXPECT_EQ(w->Account, QStringLiteral("acct"));
    EXPECT_FALSE(w->isVisible());

    // Cancel after changes: the fields stay as the caller set them.
    w = std::make_unique<frmFTPWizard>();
    w->UserID = QStringLiteral("web");
    open();
    box("txtLogin")->setText(QStringLiteral("other"));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->OK);
    EXPECT_EQ(w->UserID, QStringLiteral("web"));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Wizard, NextAndBackWalkThePagesAndFinishStaysOnceReached)
{
    open();
    // The welcome page is not listed because it is the starting point; each entry is the page
    // expected after one more Next.
    const frmFTPWizard::Page order[] = {frmFTPWizard::NamePage, frmFTPWizard::WebsitePage, frmFTPWizard::HostPage,
                                        frmFTPWizard::LoginPage, frmFTPWizard::FolderPage, frmFTPWizard::FinishPage};
    for (const auto page : order) {
        next();
        EXPECT_EQ(w->page(), page);
        EXPECT_TRUE(button("cmdBack")->isEnabled());
    }
    EXPECT_TRUE(button("cmdFinish")->isEnabled());
    w->cmdBack_Click();
    EXPECT_EQ(w->page(), frmFTPWizard::FolderPage);
    EXPECT_TRUE(button("cmdNext")->isDefault());
    EXPECT_TRUE(button("cmdNext")->isEnabled());
    EXPECT_TRUE(button("cmdFinish")->isEnabled()); // once shown, Finish stays
    for (int i = 0; i < 4; ++i)
        w->cmdBack_Click();
    EXPECT_EQ(w->page(), frmFTPWizard::NamePage);
    w->cmdBack_Click();
    EXPECT_EQ(w->page(), frmFTPWizard::WelcomePage);
    EXPECT_FALSE(button("cmdBack")->isEnabled());
    // Finish from an earlier page takes the boxes as they are.
    next(2);
    // This is the web address page. No further Next runs before Finish, so the URL has to come
    // straight from the box.
    box("txtWebsite")->setText(QStringLiteral("http://www.example.org"));
    press(w.get(), "cmdFinish");
    EXPECT_TRUE(w->OK);
    EXPECT_EQ(w->URL, QStringLiteral("http://www.example.org"));
    EXPECT_EQ(w->SettingsName, QStringLiteral("New Upload Settings"));
}

TEST_F(Wizard, TheHostPageSaysThatAPortMayFollowTheHost)
{
    // The wizard has no box for the port: the host page says how to give one, in full.
    open();
    next(3);
    ASSERT_EQ(w->page(), frmFTPWizard::HostPage);
    auto *hint = child<QLabel>(w.get(), "labHostPort");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("port other than 21"))) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains(QStringLiteral("'www.example.com:2121'"))) << hint->text().toStdString();
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would clip its last lines.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint is cut off";
    // geometry() is relative to the label's parent, so it is shifted by the parent's position in
    // the window before being compared with the window's own rectangle.
    EXPECT_TRUE(w->rect().contains(hint->geometry().translated(hint->parentWidget()->mapTo(w.get(), QPoint()))));
}

TEST_F(Wizard, EnterMovesOnePageFromEveryField)
{
    open();
    // The welcome page has no field to type in, so the key goes to the window, where cmdNext is
    // the default button.
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(w->page(), frmFTPWizard::NamePage);
    QTest::keyClick(box("txtName"), Qt::Key_Return);
    EXPECT_EQ(w->page(), frmFTPWizard::WebsitePage);
    QTest::keyClick(box("txtWebsite"), Qt::Key_Return);
    EXPECT_EQ(w->page(), frmFTPWizard::HostPage);
    QTest::keyClick(host()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->page(), frmFTPWizard::LoginPage);
    EXPECT_EQ(offered(), QStringList()); // Enter in the box added no entry of its own, "http://" none
    // Two presses lead from the login page over the folder page to the last one; the single page
    // check after them covers both.
    QTest::keyClick(box("txtLogin"), Qt::Key_Return);
    QTest::keyClick(box("txtHomePageFolder"), Qt::Key_Return);
    EXPECT_EQ(w->page(), frmFTPWizard::FinishPage);
    QTest::keyClick(button("cmdFinish"), Qt::Key_Return);
    EXPECT_TRUE(w->OK);
}

TEST_F(Wizard, NextTidiesTheAddressAndOffersItsHost)
{
    open();
    next(2); // the starting "http://" has no host to offer
    EXPECT_EQ(offered(), QStringList());
    box("txtWebsite")->setText(QStringLiteral("www.example.com"));
    next();
    EXPECT_EQ(box("txtWebsite")->text(), QStringLiteral("http://www.example.com"));
    EXPECT_EQ(offered(), QStringList()); // the address was only mended on this press
    next();
    EXPECT_EQ(offered(), QStringList{QStringLiteral("www.example.com")});
    EXPECT_EQ(host()->currentText(), QString()); // offered, never filled in
    // The box can be changed although the wizard is already on the login page, because each Next
    // looks at the address again, whatever page is showing.
    box("txtWebsite")->setText(QStringLiteral("http://other.example.com"));
    host()->setEditText(QStringLiteral("ftp.example.com"));
    next();
    // other.example.com is not in the list yet, so only the text in the host box can have kept it
    // out.
    EXPECT_EQ(offered().size(), 1); // a host box with text gets no offer
}

// A host offered into an empty list stays an entry: the box keeps what the user left in it.
TEST_F(Wizard, TheFirstOfferLeavesTheHostBoxEmpty)
{
    const struct { const char *url; const char *offer; } cases[] = {
        {"http://www.example.com/news", "www.example.com"},
        {"ftp://ftp.example.com/", "www.example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh form gives each case an empty list, which is the situation under test.
        w = std::make_unique<frmFTPWizard>();
        w->URL = QLatin1String(c.url);
        open();
        next();
        EXPECT_EQ(offered(), QStringList{QLatin1String(c.offer)});
        EXPECT_EQ(host()->currentText(), QString());
        // Qt makes the first item added to an empty combo box current, which would also fill its
        // edit field. Index -1 with empty text shows that this did not last.
        EXPECT_EQ(host()->currentIndex(), -1);
        next();
        EXPECT_EQ(offered().size(), 1) << "still empty, but the list holds it already";
        EXPECT_EQ(host()->currentText(), QString());
    }
}

// Going through the whole wizard, back and on again, the host list holds each host offered once
// and never a blank entry.
TEST_F(Wizard, TheHostListGetsNoBlankEntryNorTheSameHostTwice)
{
    const struct {
        const char *address;
        const char *typedLater; // typed over the address on its page, when given
        QStringList offered;
        const char *why;
    } cases[] = {
        {"http://", nullptr, {}, "the starting text has no host"},
        {"http:///", nullptr, {}, "mended to the starting text"},
        {"http://www.example.com/news", nullptr, {"www.example.com"}, "offered on the first Next only"},
        {"ftp://ftp.example.com/", nullptr, {"www.example.com"}, "an ftp address as its www host, once"},
        {"www.example.com", nullptr, {"www.example.com"}, "mended on one Next, offered on the next"},
        {"https://www.example.com", nullptr, {}, "another scheme offers nothing"},
        {"http://www.example.com", "http://WWW.Example.COM/", {"www.example.com"},
         "the same host in other letters is the same host"},
        {"http://www.example.com", "http://home.example.net/~club", {"www.example.com", "home.example.net"},
         "another host is offered beside the first"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        w = std::make_unique<frmFTPWizard>();
        w->URL = QLatin1String(c.address);
        open();
        // These two presses already offer the host of the starting address, so an address typed
        // afterwards meets a list that may hold an entry.
        next(2); // the web address page
        if (c.typedLater)
            box("txtWebsite")->setText(QLatin1String(c.typedLater));
        next(4); // the completed page
        ASSERT_EQ(w->page(), frmFTPWizard::FinishPage);
        // Six steps back reach the welcome page and six more Nexts follow, making twelve in all
        // per case. Each one could add a duplicate, so the exact list below shows that none did.
        for (int i = 0; i < 6; ++i)
            w->cmdBack_Click();
        next(6);
        EXPECT_EQ(offered(), c.offered);
        EXPECT_EQ(host()->currentText(), QString()); // offered, never filled in
    }
}

TEST_F(Wizard, EachPageFocusesItsFieldWithTheTextSelected)
{
    w->UserID = QStringLiteral("web");
    open();
    const struct {
        const char *field;
        int selected;
    } pages[] = {{"txtName", 19}, {"txtWebsite", 7}, {"cboHost", -1}, {"txtLogin", 3}, {"txtHomePageFolder", 0}};
    for (const auto &p : pages) {
        next();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << p.field;
        if (p.selected < 0) {
            EXPECT_EQ(focus, host()) << p.field;
            continue;
        }
        EXPECT_EQ(focus, box(p.field)) << p.field;
        EXPECT_EQ(box(p.field)->selectedText().size(), p.selected) << p.field;
        // selectionStart() is -1 when nothing is selected, as in the empty folder box; otherwise
        // the selection must begin at the first character.
        EXPECT_EQ(box(p.field)->selectionStart(), p.selected > 0 ? 0 : -1) << p.field;
    }
    next();
    EXPECT_EQ(QApplication::focusWidget(), button("cmdFinish"));
    // Typing over the selected "http://" replaces it.
    for (int i = 0; i < 4; ++i)
        w->cmdBack_Click();
    ASSERT_EQ(QApplication::focusWidget(), box("txtWebsite"));
    QTest::keyClick(box("txtWebsite"), Qt::Key_W);
    EXPECT_EQ(box("txtWebsite")->text(), QStringLiteral("w"));
    // Back to the welcome page moves no focus.
    w->cmdBack_Click();
    w->cmdBack_Click();
    EXPECT_EQ(w->page(), frmFTPWizard::WelcomePage);
}

TEST_F(Wizard, AClickPlacesTheCaretWhileKeysSelectTheWholeText)
{
    open();
    next(4); // Login Information
    QLineEdit *login = box("txtLogin");
    QLineEdit *password = box("txtPassword");
    login->setText(QStringLiteral("webmaster"));
    password->setText(QStringLiteral("secret"));
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // Puts the focus outside the password box, so the press that follows really enters it in
        // every round.
        login->setFocus(Qt::TabFocusReason);
        // A press of any button in the password box: the caret where it was put, nothing selected.
        QTest::mousePress(password, b, {}, QPoint(3, password->height() / 2));
        QTest::mouseRelease(password, b, {}, QPoint(3, password->height() / 2));
        EXPECT_EQ(QApplication::focusWidget(), password) << b;
        EXPECT_FALSE(password->hasSelectedText()) << b;
        // Tag holds "m" while the box has been entered by mouse and is empty again once Tab leaves
        // it, as checked below.
        EXPECT_EQ(password->property("Tag").toString(), QStringLiteral("m")) << b;
        // Left by Tab and entered again by Shift+Tab: the whole text.
        QTest::keyClick(password, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), box("txtAccount"));
        EXPECT_EQ(password->property("Tag").toString(), QString());
        QTest::keyClick(box("txtAccount"), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), password);
        EXPECT_EQ(password->selectedText(), QStringLiteral("secret")) << b;
        // Begins the next round without a selection, so the check after the press reports only
        // what that press did.
        password->deselect();
    }
    // Ctrl+A selects the whole text also of a box entered by a click.
    QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(5, login->height() / 2));
    EXPECT_FALSE(login->hasSelectedText());
    QTest::keyClick(login, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(login->selectedText(), QStringLiteral("webmaster"));
}

TEST_F(Wizard, AFieldThatCannotTakeTheFocusIsReportedAndThePageStays)
{
    open();
    // A disabled widget cannot take the focus, so moving to the name page runs into the error.
    box("txtName")->setEnabled(false);
    // Must be set before next(), since the error is raised within that call.
    answerAllErrors = true;
    next();
    EXPECT_EQ(errorsSeen, 1);
    // The wizard has still moved on from the welcome page: the failed focus neither undoes the
    // step nor stops it.
    EXPECT_EQ(w->page(), frmFTPWizard::NamePage);
    QFile log(modBrevant::ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("frmFTPWizard_SetMyFocus"));
}

TEST_F(Wizard, F1OpensTheWebSiteTopic)
{
    open();
    next();
    // Only the release of F1 is sent, so the topic has to open on the release and not on the
    // press.
    QTest::keyRelease(box("txtName"), Qt::Key_F1);
    // Comparing the whole list also shows that the topic was opened just once.
    EXPECT_EQ(topics, QStringList({"v2/web_site_settings.htm"}));
}

}
