/*
 * Builds the message window, lays it out through load() and checks its size, the places of its
 * parts and the choice it reports. Most tests fill the public fields through one helper and look
 * at the form directly, and only the test of the choices shows that form on screen. The last test
 * goes through modBrevant::ShowMessage instead, with the window running its own modal loop.
 * Positions are counted in pixels, and expected sizes that depend on fonts are measured at run
 * time.
 */
#include "shared/settings/frmDontShow.h"

#include "platform/MessageBox.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modHandOver.h"
#include "shared/util/modExtLib_Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fields have to be set before load(), which works out the layout from them. The defaults
// describe a plain message with automatic width, and defaultButton counts from 0.
std::unique_ptr<frmDontShow> makeForm(const QString &buttons, bool hidden, qint32 icon = 5, qint32 width = 0,
                                      const QString &message = QStringLiteral("Something happened."),
                                      qint32 defaultButton = 0)
{
    auto form = std::make_unique<frmDontShow>();
    form->MyIcon = icon;
    form->MyButtons = buttons;
    form->MyCaption = QStringLiteral("Brevant Error");
    form->MyMessage = message;
    form->ButtonDefault = defaultButton;
    form->DontShowHidden = hidden;
    form->MyWidth = width;
    form->load();
    return form;
}

// text() keeps the ampersand that marks a shortcut letter, so expected captions are written with
// it.
QStringList captions(const frmDontShow &form)
{
    QStringList out;
    for (QPushButton *b : form.buttons())
        out << b->text();
    return out;
}

}

TEST(frmDontShow, SizesItselfToItsButtons)
{
    // A button is 86 pixels wide with 10 between two of them, so each further one adds 96, and 30
    // is added for the margins: three buttons need 2 * 96 + 86 + 30 = 308. A given width of 8000
    // twips, at 15 to the pixel, is 533.
    const struct {
        const char *buttons;
        bool hidden;
        qint32 width;
        int expectedWidth;
        QStringList expectedCaptions;
    } cases[] = {
        {"&Abort\t&Retry\tIg&nore", true, 0, 2 * 96 + 86 + 30, {"&Abort", "&Retry", "Ig&nore"}},
        {"&Yes\t&No", false, 0, 96 + 86 + 30, {"&Yes", "&No"}}, // and the check box
        {"OK", true, 0, 86 + 30, {"OK"}},
        {"&Yes\t&No", true, 8000, 533, {"&Yes", "&No"}}, // a given width in twips
        {"A\tB\t", true, 0, 2 * 96 + 86 + 30, {"A", "B"}},    // a trailing TAB adds no button
        {"A\t\tB", true, 0, 2 * 96 + 86 + 30, {"A", "", "B"}},
    };
    for (const auto &c : cases) {
        auto form = makeForm(QString::fromLatin1(c.buttons), c.hidden, 5, c.width);
        // The check box takes its twips or its text's width, whichever is more, and the window
        // is never narrower than its caption needs.
        auto *box = form->findChild<QCheckBox *>("chkDontShow");
        ASSERT_TRUE(box);
        int expectedWidth = c.expectedWidth;
        // A given width is taken as it stands; only a width worked out from the buttons grows by
        // the check box and its gap of 6.
        if (c.width == 0 && !c.hidden)
            expectedWidth += qMax(166, box->sizeHint().width()) + 6;
        expectedWidth = qMax(expectedWidth, modExtLib::CaptionWidth(form->MyCaption));
        EXPECT_EQ(form->width(), expectedWidth) << c.buttons;
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_EQ(captions(*form), c.expectedCaptions) << c.buttons;
        const QList<QPushButton *> buttons = form->buttons();
        // Counts TABs, not buttons. "A\tB\t" has two TABs but two buttons, so the first stands at
        // 308 - 3 * 96 = 20 and the place of a third stays empty on the right.
        const int n = int(QString::fromLatin1(c.buttons).count('\t'));
        // Right-aligned in one row, 10 pixels apart, counted from the first button.
        EXPECT_EQ(buttons[0]->x(), form->width() - (n + 1) * 96);
        for (int i = 1; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->x() + 96);
            EXPECT_EQ(buttons[i]->y(), buttons[0]->y());
            EXPECT_EQ(buttons[i]->objectName(), QStringLiteral("cmdButton_%1").arg(i));
        }
        EXPECT_EQ(buttons[0]->size(), QSize(86, 26));
        // The window ends 10 pixels below the buttons, which are 26 high.
        EXPECT_EQ(form->height(), buttons[0]->y() + 26 + 10);
        auto *check = form->findChild<QCheckBox *>("chkDontShow");
        ASSERT_TRUE(check);
        // The form is never shown in this test, so isVisible would be false for every child.
        // isVisibleTo tells whether the box would appear if the form were shown.
        EXPECT_EQ(check->isVisibleTo(form.get()), !c.hidden);
        EXPECT_EQ(check->y(), buttons[0]->y());
        EXPECT_EQ(form->windowTitle().toStdString(), "Brevant Error");
    }
}

TEST(frmDontShow, PlacesTheTextBesideTheIconAndAboveTheButtons)
{
    auto withIcon = makeForm("OK", true, 0);
    // An icon number of 0 is turned into 1 by load(), while -1 further down means no icon at all.
    EXPECT_EQ(withIcon->MyIcon, 1);
    EXPECT_EQ(withIcon->messageRect().left(), 52);
    EXPECT_FALSE(withIcon->findChild<QLabel *>("Image1")->pixmap().isNull());

    auto noIcon = makeForm("OK", true, -1);
    // Without an icon the text moves left from 52 to the margin of 10.
    EXPECT_EQ(noIcon->messageRect().left(), 10);
    EXPECT_FALSE(noIcon->findChild<QLabel *>("Image1")->isVisibleTo(noIcon.get()));

    // Text that needs more lines pushes the buttons down.
    auto tall = makeForm("OK", true, -1, 0, "One\r\nTwo\r\nThree\r\nFour");
    EXPECT_GT(tall->buttons()[0]->y(), noIcon->buttons()[0]->y());
    // QRect::bottom() and right() give the last pixel inside the rectangle, so 1 is added to get
    // the edge.
    EXPECT_EQ(tall->messageRect().bottom() + 1, tall->buttons()[0]->y()); // drawn down to the buttons
    EXPECT_EQ(tall->messageRect().right() + 1, tall->width() - 10);
}

// A word longer than the buttons' width (a member's address in the publish summary) is never cut
// off at the window's edge: the window widens to hold it, and past the screen's width the word
// is broken.
TEST(frmDontShow, AWordLongerThanTheLineIsShownWhole)
{
    const QString address =
        modHandOver::shownValue(QStringLiteral("averyveryverylongaddresswithoutanysign.example.organisation.org"));
    // The run of 300 letters offers no place to break, so it cannot fit even a window as wide as
    // the screen.
    const QString path = QStringLiteral("/home/reader/") + QString(300, QLatin1Char('x'));
    const struct {
        QString word;
        bool widerThanTheScreen;
    } cases[] = {
        {address, false},
        {path, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word.left(20).toStdString());
        const QString message = QStringLiteral("You've selected 2 members to receive this message.\r\n\r\n") + c.word
                                + QStringLiteral(": not sent, it is not a valid e-mail address");
        auto form = makeForm("&Yes\t&No", false, 3, 0, message);
        const QRect text = form->messageRect();
        const QFontMetrics metrics(form->font());
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_LE(form->width(), screen.width());
        if (!c.widerThanTheScreen) {
            // Text can wrap at a space, so only the part before the first one has to fit on a
            // line.
            const QString word = c.word.section(QLatin1Char(' '), 0, 0);
            EXPECT_LE(metrics.horizontalAdvance(word), text.width());
            // The same form with a short message is the yardstick, which shows that the word made
            // the window wider.
            EXPECT_GT(form->width(), makeForm("&Yes\t&No", false, 3, 0)->width());
        } else {
            // The height of 1 << 20 is as good as no limit, so the result covers all the lines
            // that breaking the text at any character gives; the form's text area must be at least
            // that high.
            const QRect broken = metrics.boundingRect(QRect(0, 0, text.width(), 1 << 20),
                                                      Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, message);
            EXPECT_LE(broken.height(), text.height()) << "room for the lines the word is broken into";
        }
    }
}

TEST(frmDontShow, ButtonsEscapeAndEnterSetTheChoice)
{
    enum Action { ClickSecond, Escape, Enter, CloseBox };
    const struct {
        Action action;
        bool tick;
        qint32 choice;
    } cases[] = {
        {ClickSecond, true, 1},
        {ClickSecond, false, 1},
        {Escape, true, -1},
        {Enter, false, 2}, // the default button
        {CloseBox, false, -1},
    };
    for (const auto &c : cases) {
        // The default is the third button, so Enter gives 2 and cannot be confused with the click
        // on the second, which gives 1.
        auto form = makeForm("&Abort\t&Retry\tIg&nore", false, 5, 0, "Something happened.", 2);
        ASSERT_EQ(form->buttons().size(), 3);
        form->show();
        // Mouse and key events are sent only once the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // -1 stands from the start, and Escape and the close box leave it so; a caller can tell
        // them from the first button, which is 0.
        EXPECT_EQ(form->Choice, -1);
        if (c.tick)
            form->findChild<QCheckBox *>("chkDontShow")->setChecked(true);
        switch (c.action) {
        case ClickSecond: QTest::mouseClick(form->buttons()[1], Qt::LeftButton); break;
        case Escape: QTest::keyClick(form.get(), Qt::Key_Escape); break;
        case Enter: QTest::keyClick(form.get(), Qt::Key_Return); break;
        case CloseBox: form->close(); break;
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->Choice, c.choice) << int(c.action);
        // The tick is reported apart from the choice: in the Escape row the window gives -1 and
        // still sets DontShow to 1.
        EXPECT_EQ(form->DontShow, c.tick ? 1 : 0);
    }
}

TEST(frmDontShow, ShownModallyWithoutATestAnswerer)
{
    MessageBox::setAnswerer({}); // the real window; the test environment puts its answerer back
    // Queued before ShowMessage because that call blocks. The timer fires inside the window's own
    // event loop, when the form is the active modal widget and can be clicked.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<frmDontShow *>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        QTest::mouseClick(form->buttons()[1], Qt::LeftButton);
    });
    // The click on the second button travels back through the modal loop as its position counted
    // from 0.
    EXPECT_EQ(modBrevant::ShowMessage("", "&Yes\t&No", "Question", "Go on?", 3, 0, true, 0), 1);
}
