#include "platform/MessageBox.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real boxes, without the tests' answerer: what a server sent shows as the text it is.
class RealBoxes : public ::testing::Test
{
protected:
    void SetUp() override { MessageBox::setAnswerer({}); }
    // Looks at the box once it is up, then closes it.
    void whenUp(std::function<void(QDialog *)> look, int tries = 300)
    {
        QTimer::singleShot(10, [=, this] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box) {
                if (tries > 0)
                    whenUp(look, tries - 1);
                return;
            }
            look(box);
            box->reject();
        });
    }
};

TEST_F(RealBoxes, ShowMarkupAsText)
{
    const QString reply = QStringLiteral("<b>550</b> <a href=\"http://x.example\">no</a>");
    Qt::TextFormat format = Qt::AutoText;
    whenUp([&](QDialog *d) { format = static_cast<QMessageBox *>(d)->textFormat(); });
    MessageBox::show(reply, MessageBox::OKOnly | MessageBox::Exclamation, QStringLiteral("Upload Error"));
    EXPECT_EQ(format, Qt::PlainText);

    QStringList prompts;
    whenUp([&](QDialog *d) {
        for (QLabel *label : d->findChildren<QLabel *>())
            if (label->textFormat() == Qt::PlainText)
                prompts << label->text();
    });
    bool ok = true;
    MessageBox::input(QStringLiteral("Create under ") + reply + QStringLiteral("."), QStringLiteral("New Folder"),
                      QString(), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(prompts.contains(QStringLiteral("Create under ") + reply + QStringLiteral("."))) << prompts.join('|').toStdString();
}

// A box of few words under a long caption is as wide as its title bar needs to show the caption
// whole (the window manager cuts it short otherwise: "Upl...rror"), whatever kind of box it is.
TEST_F(RealBoxes, ABoxOfFewWordsIsWideEnoughForItsWholeCaption)
{
    const QString title = QStringLiteral("Unable to Upload the Previous Issues Page");
    const auto room = [&](const QWidget *box) {
        QFont bold = box->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(title);
    };
    int width = 0;
    int needed = 0;
    whenUp([&](QDialog *d) {
        width = d->width();
        needed = room(d);
    });
    MessageBox::show(QStringLiteral("550 File exists."), MessageBox::OKOnly | MessageBox::Critical, title);
    EXPECT_GT(width, needed + 100) << "a message box of " << width << " pixels for a caption of " << needed;

    whenUp([&](QDialog *d) {
        width = d->width();
        needed = room(d);
    });
    MessageBox::input(QStringLiteral("Name:"), title);
    EXPECT_GT(width, needed + 100) << "an input box of " << width << " pixels for a caption of " << needed;
}

// A box of more lines than its screen has room for (the mailings Brevsend holds, many of them)
// stands within the screen with its buttons: its text, whole, scrolls in a frame of the room
// left, and Enter still gives the default button. A box that fits is shown as it always was.
TEST_F(RealBoxes, ABoxTallerThanItsScreenKeepsItsButtonsOnTheScreen)
{
    const QString mailing = QStringLiteral("\r\n\r\nPublication: Other News\r\nIssue: Autumn\r\nMailing list: Garden "
                                           "Club\r\nMembers still to receive it: 3\r\nKept: its recipients file, "
                                           "sending1.dat, is missing.");
    const struct {
        const char *why;
        int mailings;
        bool scrolls;
    } cases[] = {
        {"two mailings", 2, false},
        {"forty mailings", 40, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString text = QStringLiteral("Your mailing is handed over to Brevsend. It goes out after these mailings:")
                             + mailing.repeated(c.mailings);
        QRect room, box, buttons;
        bool scrolls = false;
        bool whole = false;
        whenUp([&](QDialog *d) {
            room = d->screen()->availableGeometry();
            box = d->geometry();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                buttons |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            scrolls = d->findChild<QScrollArea *>() != nullptr;
            for (QLabel *label : d->findChildren<QLabel *>())
                if (label->text() == text)
                    whole = label->height() >= label->heightForWidth(label->width());
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, Qt::Key_Return);
        });
        EXPECT_EQ(MessageBox::show(text, MessageBox::YesNo | MessageBox::DefaultButton2 | MessageBox::Exclamation,
                                   QStringLiteral("Mailings Waiting")),
                  MessageBox::No)
            << "Enter gives the default button";
        EXPECT_TRUE(room.contains(box)) << "a box at " << box.y() << " of height " << box.height() << " on a screen of "
                                        << room.height();
        EXPECT_TRUE(room.contains(buttons)) << "the buttons are on the screen";
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_TRUE(whole) << "the label holds the text whole, at its height";
    }
}

// A run that no one watches writes each box to a file and answers it with its own default
// button, the one Enter presses in the real box: the error box goes on as Ignore.
TEST_F(RealBoxes, ABoxWrittenToTheLogGetsTheAnswerOfItsOwnDefaultButton)
{
    using namespace MessageBox;
    const struct {
        const char *why;
        int style;
        int answer;
    } cases[] = {
        {"the error box", AbortRetryIgnore | Exclamation | DefaultButton3, Ignore},
        {"abort, retry or ignore, the first", AbortRetryIgnore, Abort},
        {"abort, retry or ignore, the second", AbortRetryIgnore | DefaultButton2, Retry},
        {"yes or no, the second", YesNo | DefaultButton2 | Critical, No},
        {"yes or no, the first", YesNo | DefaultButton1, Yes},
        {"yes, no or cancel, the third", YesNoCancel | Question | DefaultButton3, Cancel},
        {"retry or cancel, the first", RetryCancel, Retry},
        {"OK or cancel, the second", OKCancel | DefaultButton2, Cancel},
        {"a default beyond the buttons: the first", YesNo | DefaultButton3, Yes},
        {"OK only", OKOnly | Information, OK},
    };
    const QString log = TestEnvironment::home() + QStringLiteral("boxes.txt");
    QStringList written;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString text = QStringLiteral("The box of %1\nand its second line").arg(QLatin1String(c.why));
        written << QStringLiteral("Caption\t") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        logBoxesTo(log);
        EXPECT_EQ(show(text, c.style, QStringLiteral("Caption")), c.answer);

        setAnswerer({});
        whenUp([](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); });
        EXPECT_EQ(show(text, c.style, QStringLiteral("Caption")), c.answer) << "Enter in the real box";
    }
    logBoxesTo(log);
    bool ok = true;
    EXPECT_EQ(input(QStringLiteral("Name the folder"), QStringLiteral("New Folder"), QStringLiteral("pics"), &ok), QString());
    EXPECT_FALSE(ok) << "an input box is cancelled";
    written << QStringLiteral("New Folder\tName the folder");
    setAnswerer({});
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), written.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

}
