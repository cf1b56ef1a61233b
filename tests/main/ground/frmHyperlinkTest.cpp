/*
 * Tests a dialog that builds one link from a typed text or from the parts of a postal address.
 * AssembleLink is checked on forms that are never shown; the other tests run the modal window
 * through runDialog, act in it by mouse and keyboard, and read OK and Hyperlink once it has
 * closed. The opener and the help hook outlive a dialog, so the tests that install recorders there
 * remove them at the end.
 */
#include "main/ground/frmHyperlink.h"

#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Members left out of an initializer become empty strings, not null pointers, so a table row names
// just the leading fields it needs: {"#top"} sets the link alone. The order is link, address,
// city, state, zip.
struct Fields {
    const char *link = "";
    const char *address = "";
    const char *city = "";
    const char *state = "";
    const char *zip = "";
};

void fill(frmHyperlink &d, const Fields &f)
{
    d.txtLink->setText(QString::fromUtf8(f.link));
    d.txtAddress->setText(QString::fromUtf8(f.address));
    d.txtCity->setText(QString::fromUtf8(f.city));
    d.txtState->setText(QString::fromUtf8(f.state));
    d.txtZip->setText(QString::fromUtf8(f.zip));
}

// Runs the real window with no answerer: `work` acts while it is up.
void runDialog(frmHyperlink &d, const std::function<void()> &work)
{
    MessageBox::setAnswerer({});
    // Has to be queued before showModal, which returns only when the dialog has closed; the timer
    // fires in the event loop that runs meanwhile. For the same reason `work` must end by closing
    // the dialog, or the test hangs.
    QTimer::singleShot(0, &d, [&d, work] {
        d.activateWindow();
        // A widget in an inactive window reports no focus, so the focus checks in `work` need this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        work();
    });
    d.showModal();
}

}

// The rules in their order: e-mail, web, map, nothing; and no link that runs script.
TEST(HyperlinkDialog, AssembleLinkTakesTheFirstRuleThatApplies)
{
    // Taken from the dialog, so the table pins down just the query: city and state, then address
    // and zip if filled, then zoom, with the values in lower case.
    const QString map = frmHyperlink::MapPage();
    const struct {
        const char *why;
        Fields fields;
        QString link;
    } cases[] = {
        {"every field empty", {}, ""},
        {"an anchor stays as it is", {"#top"}, "#top"},
        {"a file path stays as it is", {"C:\\docs\\page.htm"}, "C:\\docs\\page.htm"},
        {"an address with a scheme stays", {"ftp://files.example.org/a"}, "ftp://files.example.org/a"},
        {"a bare web address gets http://", {"www.example.org/news"}, "http://www.example.org/news"},
        {"a bare e-mail address gets mailto:", {"editor@example.org"}, "mailto:editor@example.org"},
        {"mailto: anywhere keeps the text", {"write to mailto:a@b.org"}, "write to mailto:a@b.org"},
        {"the response tag in any case", {"[BVN_ResponseEmail]"}, "mailto:[BVN_ResponseEmail]"},
        {"e-mail before the map", {"a@b.org", "", "Springfield", "IL"}, "mailto:a@b.org"},
        {"web before the map", {"example.org", "", "Springfield", "IL"}, "http://example.org"},
        {"the map with city and state", {"", "", "Springfield", "IL"}, map + "city=springfield&state=il&zoom=7"},
        {"the map with every field, blanks as +, & and # kept inside their values",
         {"", "12 Oak St & Elm #4", "New York", "NY", "10001 #2"},
         map + "city=new+york&state=ny&address=12+oak+st+%26+elm+%234&zip=10001+%232&zoom=7"},
        {"a + typed in a field stays a +", {"", "", "A+B", "C"}, map + "city=a%2Bb&state=c&zoom=7"},
        {"city without state: nothing", {"", "1 Main St", "Springfield", ""}, ""},
        {"script behind a scheme", {"javascript://%0Aalert(1)"}, ""},
        {"script with blanks and capitals", {" JavaScript://x"}, ""},
        {"script hiding behind mailto:", {"javascript:alert(1)//mailto:"}, ""},
        {"vbscript", {"vbscript://msgbox"}, ""},
        {"inline data", {"data://text/html,hi"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmHyperlink d;
        fill(d, c.fields);
        // The script rows also fix a precedence: text containing mailto: is normally kept, yet
        // "javascript:alert(1)//mailto:" must give an empty link.
        EXPECT_EQ(d.AssembleLink(), c.link);
    }
    EXPECT_TRUE(map.startsWith(QLatin1String("https://"))) << "the map page is reached over https";
}

TEST(HyperlinkDialog, OKHandsBackTheAssembledLinkAndCancelWhatWasPassedIn)
{
    const struct {
        const char *why;
        const char *given;
        const char *typed; // nullptr: the text is left alone
        const char *button;
        bool ok;
        const char *result;
    } cases[] = {
        {"a new link", "", "www.example.org", "cmdOK", true, "http://www.example.org"},
        {"an existing link, typed over", "http://old.example/", "#anchor", "cmdOK", true, "#anchor"},
        {"OK with nothing: empty, and OK set", "", nullptr, "cmdOK", true, ""},
        {"Cancel keeps the link passed in", "http://old.example/", "www.new.example", "cmdCancel", false,
         "http://old.example/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmHyperlink d;
        // The same member carries the link in and the result out, so it is set before the dialog
        // runs and compared afterwards.
        d.Hyperlink = QString::fromUtf8(c.given);
        QString shown;
        bool allSelected = false;
        bool standardView = false;
        // Visibility, focus and selection can be seen only while the window is up, so they are
        // copied into locals here and checked after it closes.
        runDialog(d, [&] {
            shown = d.txtLink->text();
            allSelected = d.txtLink->hasFocus() && d.txtLink->selectedText() == d.txtLink->text();
            standardView = d.optLink[0]->isChecked() && d.txtLink->isVisible() && !d.txtCity->isVisible();
            if (c.typed)
                QTest::keyClicks(d.txtLink, QString::fromUtf8(c.typed));
            QTest::mouseClick(d.findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
        });
        EXPECT_EQ(shown, QString::fromUtf8(c.given));
        EXPECT_TRUE(standardView);
        // In an empty field the selected text equals the whole text anyway, so the comparison
        // tells something only when a link was passed in.
        if (*c.given) {
            EXPECT_TRUE(allSelected) << "typing replaces an existing link";
        }
        // An empty result does not mean Cancel: the third row ends with an empty link and OK set.
        EXPECT_EQ(d.OK, c.ok);
        EXPECT_EQ(d.Hyperlink, QString::fromUtf8(c.result));
    }
}

// The map view hides the link row and shows the four map rows; hidden fields keep their
// text and still count, and leaving a field trims it.
TEST(HyperlinkDialog, TheViewsSwitchAndHiddenFieldsStillCount)
{
    frmHyperlink d;
    runDialog(d, [&] {
        QTest::mouseClick(d.optLink[1], Qt::LeftButton);
        EXPECT_FALSE(d.txtLink->isVisible());
        EXPECT_TRUE(d.txtCity->isVisible());
        EXPECT_TRUE(d.txtAddress->hasFocus());
        QTest::keyClicks(d.txtAddress, QStringLiteral("  5 Pine Rd  "));
        // Tab moves the focus away, and that is what trims the field; while typing, the outer
        // blanks stay.
        QTest::keyClick(d.txtAddress, Qt::Key_Tab);
        EXPECT_EQ(d.txtAddress->text(), QStringLiteral("5 Pine Rd"));
        QTest::keyClicks(d.txtCity, QStringLiteral("Dover"));
        d.txtState->setText(QStringLiteral("DE"));
        QTest::mouseClick(d.optLink[0], Qt::LeftButton);
        EXPECT_TRUE(d.txtLink->hasFocus());
        // Return in the link field finishes the dialog just as the OK button does.
        QTest::keyClick(d.txtLink, Qt::Key_Return);
    });
    EXPECT_TRUE(d.OK);
    // The link field is empty while city and state are filled, so the map rule applies although
    // the link view is showing. "5 Pine Rd" turns into 5+pine+rd, and the empty zip is left out.
    EXPECT_EQ(d.Hyperlink, frmHyperlink::MapPage() + QStringLiteral("city=dover&state=de&address=5+pine+rd&zoom=7"));
}

// Go hands only web and mail addresses to the desktop; the dialog stays and nothing changes.
TEST(HyperlinkDialog, GoOpensOnlyWebAndMailAddresses)
{
    QList<QUrl> opened;
    // Records the address in place of the desktop, so no browser or mail program starts during the
    // test.
    ShellOpen::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    const struct {
        const char *typed;
        const char *opens; // nullptr: nothing
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"https://secure.example/", "https://secure.example/"},
        {"a@b.org", "mailto:a@b.org"},
        {"#top", nullptr},
        {"file:///etc/passwd", nullptr},
        {"C:\\windows\\calc.exe", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        opened.clear();
        frmHyperlink d;
        bool stayed = false;
        runDialog(d, [&] {
            d.txtLink->setText(QString::fromUtf8(c.typed));
            QTest::mouseClick(d.picGo, Qt::LeftButton);
            // Sampled between Go and Cancel, since the dialog is no longer visible after the
            // latter.
            stayed = d.isVisible() && d.txtLink->text() == QString::fromUtf8(c.typed);
            d.cmdCancel->click();
        });
        EXPECT_TRUE(stayed);
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first().toString(), QString::fromUtf8(c.opens));
        } else {
            // A link may be valid for an article and still not be opened: "#top" is accepted by
            // AssembleLink but never reaches the opener.
            EXPECT_TRUE(opened.isEmpty());
        }
        EXPECT_FALSE(d.OK);
    }
    // The recorder refers to the local `opened`, so it must not stay installed after the test
    // returns.
    ShellOpen::setOpener({});
}

TEST(HyperlinkDialog, F1AndHelpOpenTheArticleTopic)
{
    QStringList topics;
    frmHyperlink::setHelpHook([&](const QString &t) { topics << t; });
    frmHyperlink d;
    runDialog(d, [&] {
        QTest::keyClick(d.txtLink, Qt::Key_F1);
        d.cmdHelp->click();
        d.cmdCancel->click();
    });
    frmHyperlink::setHelpHook({});
    // One entry comes from F1 pressed inside a text field and one from the button, so both ways
    // lead to the same topic.
    EXPECT_EQ(topics, QStringList(2, QStringLiteral("v2/article_entry.htm")));
}
