/*
 * Drives the colour dialog and the pixel picker through their own widgets while their modal loops
 * run. showModal blocks, so the acting code is queued on a zero timer first and the answer is read
 * from MyColor after the loop ends. Colours travel as integers with red in the low byte, whereas
 * hex text puts red first, and -1 stands for no answer. The message box answerer, the picker's
 * screen, pointer and help hooks and the application palette are shared by the whole process, so
 * what a test installs there has to be taken out again before its locals go.
 */
#include "main/editor/frmColorSelection.h"
#include "main/editor/frmPickColor.h"

#include "platform/MessageBox.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Colors.h"
#include "support/TestEnvironment.h"

#include <QClipboard>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

// The real dialog with no answerer; `work` acts while it is up, active.
void runDialog(frmColorSelection &d, const std::function<void()> &work)
{
    // An installed answerer is handed modal forms, as the picker is in the Pick Color test, so it
    // has to be empty for this dialog to run its own loop.
    MessageBox::setAnswerer({});
    // Queued before showModal because that call does not return until the dialog closes; the timer
    // fires once its event loop turns. `work` is copied into the callback, the dialog is held by
    // reference.
    QTimer::singleShot(0, &d, [&d, work] {
        d.activateWindow();
        // An EXPECT and not an ASSERT: an ASSERT would leave the callback here, nothing would
        // click OK and showModal would block for good. An ASSERT inside `work` leaves `work`
        // alone, so the click below still comes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        work();
        // Work that closed the dialog itself keeps its own ending. Otherwise OK is pressed, which
        // is why tests can read the final colour from MyColor afterwards.
        if (d.isVisible())
            d.cmdOK->click();
    });
    d.showModal();
}

// One reading of the displays that have to agree: the hex box, the three text boxes, the three
// sliders and the packed colour.
struct Shown {
    QString hex;
    QString r, g, b;
    int sr, sg, sb;
    qint32 current;
};

Shown shown(const frmColorSelection &d)
{
    // Filled by position, so the order here has to follow the order of the fields in Shown.
    return {d.txtHex->text(), d.txtColor[0]->text(), d.txtColor[1]->text(), d.txtColor[2]->text(),
            d.sldRed->value(), d.sldGreen->value(), d.sldBlue->value(), d.CurrentColor()};
}

// Takes the hex text and the three parts separately, so a swap of red and blue in either direction
// shows. It fits states where box text and slider are the same number, not a box holding 300.
void expectShows(const frmColorSelection &d, const char *hex, int r, int g, int b)
{
    const Shown s = shown(d);
    EXPECT_EQ(s.hex, QLatin1String(hex));
    EXPECT_EQ(s.r, QString::number(r));
    EXPECT_EQ(s.g, QString::number(g));
    EXPECT_EQ(s.b, QString::number(b));
    EXPECT_EQ(s.sr, r);
    EXPECT_EQ(s.sg, g);
    EXPECT_EQ(s.sb, b);
    // Red is the low byte: 255, 10 and 62 give 255 + 2560 + 4063232 = 4066047, which is 0x3E0AFF,
    // while the hex box reads FF0A3E.
    EXPECT_EQ(s.current, r + 256 * g + 65536 * b);
}

}

TEST(ColorSelection, OpensOnTheColourPassedInAndAnswersItOrMinusOne)
{
    // The top bit marks an index into the system colours. As a qint32 the value is -2147483633,
    // negative like a cancelled answer, so a cancel has to be recognised by comparing with -1 and
    // not by the sign.
    const qint32 buttonFace = qint32(0x80000000u | 15u);
    const struct {
        const char *why;
        bool setColor;
        qint32 given;
        const char *closer;
        qint32 answered;
        // Null where the text depends on the desktop's palette and so cannot be fixed in the
        // table; the check on it is skipped then.
        const char *hex;
    } cases[] = {
        {"no colour set: black", false, 0, "cmdOK", 0, "000000"},
        {"a colour, OK unchanged", true, 0x3E0AFF, "cmdOK", 0x3E0AFF, "FF0A3E"},
        {"a system colour comes back as itself", true, buttonFace, "cmdOK", buttonFace, nullptr},
        {"Cancel", true, 0x3E0AFF, "cmdCancel", -1, "FF0A3E"},
        {"the close box", true, 0x3E0AFF, "close", -1, "FF0A3E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmColorSelection d;
        if (c.setColor)
            d.MyColor = c.given;
        // Both are copied out while the dialog is up, since MyColor holds a different value once
        // it has closed.
        QString hex;
        qint32 during = 0;
        runDialog(d, [&] {
            hex = d.txtHex->text();
            during = d.MyColor;
            if (QLatin1String(c.closer) == QLatin1String("close"))
                d.close();
            else
                d.findChild<QPushButton *>(QLatin1String(c.closer))->click();
        });
        // With -1 in place from the start, a way of closing that writes no answer already counts
        // as cancelled.
        EXPECT_EQ(during, -1) << "MyColor is -1 while the dialog is open";
        EXPECT_EQ(d.MyColor, c.answered);
        if (c.hex) {
            EXPECT_EQ(hex, QLatin1String(c.hex));
        }
    }
}

// Typing in the hex box changes nothing until the sixth character, keeps its own letters and
// moves every other display once; the key filter drops what is not hexadecimal.
TEST(ColorSelection, TheHexBoxTakesSixDigitsAndFiltersItsKeys)
{
    frmColorSelection d;
    d.MyColor = 0x010203;
    // Entries are decimal numbers parted by tabs. The second is the colour typed below, so that
    // its swatch, index 1, should become marked.
    d.ColorArray = QStringLiteral("255\t4066047"); // 4066047 = 0x3E0AFF
    runDialog(d, [&] {
        QTest::mouseClick(d.txtHex, Qt::LeftButton);
        d.txtHex->selectAll();
        QTest::keyClick(d.txtHex, Qt::Key_Delete);
        EXPECT_EQ(d.CurrentColor(), 0x010203) << "an emptied box changes nothing";
        // Of the eight keys f, f, 0, a and 3 stay, one short of a colour.
        QTest::keyClicks(d.txtHex, QStringLiteral("fG# f0a3"));
        EXPECT_EQ(d.txtHex->text(), QStringLiteral("ff0a3")) << "G, # and a blank are dropped";
        EXPECT_EQ(d.CurrentColor(), 0x010203);
        // Created after the first five digits, so it counts the sixth key alone.
        QSignalSpy hexWrites(d.txtHex, &QLineEdit::textChanged);
        QTest::keyClicks(d.txtHex, QStringLiteral("e"));
        EXPECT_EQ(d.txtHex->text(), QStringLiteral("ff0a3e")) << "no upper-casing";
        // A second signal would mean the box had been rewritten from the colour, which would also
        // turn the typed letters into FF0A3E and disturb the cursor.
        EXPECT_EQ(hexWrites.count(), 1);
        EXPECT_EQ(d.CurrentColor(), 0x3E0AFF);
        EXPECT_EQ(d.txtColor[0]->text(), QStringLiteral("255"));
        EXPECT_EQ(d.txtColor[1]->text(), QStringLiteral("10"));
        EXPECT_EQ(d.txtColor[2]->text(), QStringLiteral("62"));
        EXPECT_EQ(d.sldGreen->value(), 10);
        EXPECT_EQ(d.SelectedSwatch(), 1);
        QTest::keyClick(d.txtHex, Qt::Key_Backspace);
        EXPECT_EQ(d.CurrentColor(), 0x3E0AFF) << "five characters keep the colour";
        EXPECT_EQ(d.txtColor[2]->text(), QStringLiteral("62"));
        // Ctrl alone lets the clipboard keys through; with Shift too the key is dropped.
        QApplication::clipboard()->setText(QStringLiteral("00FF00"));
        // The rejected key must leave the selection alone too, because the plain Ctrl+V that
        // follows relies on it to replace the whole text.
        d.txtHex->selectAll();
        QTest::keyClick(d.txtHex, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.txtHex->text(), QStringLiteral("ff0a3"));
        QTest::keyClick(d.txtHex, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.txtHex->text(), QStringLiteral("00FF00"));
        expectShows(d, "00FF00", 0, 255, 0);
    });
}

// An RGB box moves the preview, the hex box and its own slider in one pass; the key filter
// lets digits and one leading minus through.
TEST(ColorSelection, TheRgbBoxesAndSlidersFollowEachOther)
{
    frmColorSelection d;
    d.MyColor = 255 + 256 * 10 + 65536 * 62;
    runDialog(d, [&] {
        QLineEdit *green = d.txtColor[1];
        // Tab order is part of what is checked: the red box has to come right after the hex box.
        d.txtHex->setFocus();
        QTest::keyClick(d.txtHex, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.txtColor[0]->hasFocus());
        EXPECT_EQ(d.txtColor[0]->selectedText(), QStringLiteral("255")) << "Tab selects the whole text";
        // The spies start after the Tab, so they see the edit of the green box and nothing from
        // the focus change.
        QSignalSpy hexWrites(d.txtHex, &QLineEdit::textChanged);
        QSignalSpy blueMoves(d.sldBlue, &QSlider::valueChanged);
        green->setFocus();
        green->selectAll();
        // The key replaces the selected 10 in one change. Clearing the box first would make two
        // changes and two writes of the hex box.
        QTest::keyClicks(green, QStringLiteral("0"));
        expectShows(d, "FF003E", 255, 0, 62);
        EXPECT_EQ(hexWrites.count(), 1) << "one pass per action";
        EXPECT_EQ(blueMoves.count(), 0) << "the other sliders stay";

        // A slider's every step writes its box, the hex box and the preview.
        hexWrites.clear();
        d.sldRed->setFocus();
        // One step left takes red from 255 to 254, hence FE in the hex text.
        QTest::keyClick(d.sldRed, Qt::Key_Left);
        expectShows(d, "FE003E", 254, 0, 62);
        EXPECT_EQ(hexWrites.count(), 1);

        // Above 255 counts 255, empty counts 0; letters and a late minus are dropped.
        green->selectAll();
        // The 3 stays, the a goes, the 0 stays, the minus goes because it is not in front, and the
        // last 0 makes 300.
        QTest::keyClicks(green, QStringLiteral("3a0-0"));
        EXPECT_EQ(green->text(), QStringLiteral("300"));
        // The box keeps the typed 300 while the colour and the slider use 255, so text and slider
        // differ here.
        EXPECT_EQ(d.CurrentColor(), 254 + 256 * 255 + 65536 * 62);
        EXPECT_EQ(d.sldGreen->value(), 255);
        green->selectAll();
        QTest::keyClick(green, Qt::Key_Delete);
        EXPECT_EQ(d.CurrentColor(), 254 + 65536 * 62);
        QTest::keyClicks(green, QStringLiteral("--"));
        EXPECT_EQ(green->text(), QStringLiteral("-"));

        // Ctrl+A selects the whole text, also in a box entered with the mouse.
        QTest::mouseClick(d.txtColor[2], Qt::LeftButton);
        // Drops whatever the click selected, so the selection seen below can come from Ctrl+A
        // alone.
        d.txtColor[2]->deselect();
        QTest::keyClick(d.txtColor[2], Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(d.txtColor[2]->selectedText(), QStringLiteral("62"));
    });
}

// The strip at the pixels its rules give: three colours on 240 pixels cover 0-22, 24-46 and
// 48-70; a press picks the swatch under it, with any button.
TEST(ColorSelection, TheStripPicksTheSwatchUnderThePress)
{
    // The hits follow cells of 24 pixels, gap included: 23 / 24 is 0, 30 / 24 is 1, 71 / 24 is 2,
    // and 72 / 24 is 3, past the three entries.
    const struct {
        const char *why;
        int x;
        Qt::MouseButton button;
        int swatch; // -1: nothing picked
        qint32 color;
    } cases[] = {
        {"the first swatch's right gap", 23, Qt::LeftButton, 0, 255},
        {"the second", 30, Qt::RightButton, 1, 65280},
        {"the third's right gap", 71, Qt::LeftButton, 2, 65280},
        {"past the last", 72, Qt::LeftButton, -1, 0x111111},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmColorSelection d;
        // Not in the list, so no swatch is marked at first and a press that misses shows as an
        // unchanged colour.
        d.MyColor = 0x111111;
        // The third entry repeats the second: a click marks the swatch clicked.
        d.ColorArray = QStringLiteral("255\t65280\t65280");
        runDialog(d, [&] {
            // The pixel positions below hold for this width alone, so another width stops the case
            // at once.
            ASSERT_EQ(d.picColorArray->width(), 240);
            const QList<QRect> rects = d.SwatchRects();
            ASSERT_EQ(rects.size(), 3);
            // QRect takes both corners as inside, so 0 to 22 is 23 pixels wide and column 23 is
            // the gap.
            EXPECT_EQ(rects[0], QRect(QPoint(0, 0), QPoint(22, 24)));
            EXPECT_EQ(rects[1], QRect(QPoint(24, 0), QPoint(46, 24)));
            EXPECT_EQ(rects[2], QRect(QPoint(48, 0), QPoint(70, 24)));
            QTest::mouseClick(d.picColorArray, c.button, {}, QPoint(c.x, 10));
            // For x = 71 a search by colour would give 1, the first entry equal to 65280; the
            // expected 2 has to come from the place pressed.
            EXPECT_EQ(d.SelectedSwatch(), c.swatch);
            EXPECT_EQ(d.CurrentColor(), c.color);
            EXPECT_EQ(d.txtHex->text(), modExtLib::ColorToHex(c.color));
        });
        EXPECT_EQ(d.MyColor, c.color);
    }
}

// Which swatch shows pressed in when the dialog opens, and after a change made elsewhere.
TEST(ColorSelection, TheFirstEqualEntryAmongTheFirstTenIsMarked)
{
    // Entries run from 1000 to 1011, so 1010 has index 10, just behind the ten that are shown.
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QString::number(1000 + i);
    const struct {
        const char *why;
        QString list;
        qint32 color;
        // Counted from 0 over the entries as written: a skipped word keeps its place, so the 30
        // after "navy" is still 2.
        int marked;
        bool strip;
    } cases[] = {
        {"the third entry", "10\t20\t30\t40", 30, 2, true},
        {"the eleventh of twelve: none", twelve.join(QLatin1Char('\t')), 1010, -1, true},
        {"two equal entries: the first", "10\t30\t30", 30, 1, true},
        {"a non-numeric entry is skipped, not an error", "10\tnavy\t30", 30, 2, true},
        {"no list: the strip is hidden", "", 30, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmColorSelection d;
        d.MyColor = c.color;
        d.ColorArray = c.list;
        MessageBox::setAnswerer([](const MessageBox::Request &r) -> QVariant {
            ADD_FAILURE() << "unexpected box " << r.text.toStdString();
            return int(MessageBox::OK);
        });
        runDialog(d, [&] {
            EXPECT_EQ(d.SelectedSwatch(), c.marked);
            EXPECT_EQ(d.picColorArray->isVisible(), c.strip);
            EXPECT_LE(d.SwatchRects().size(), 10);
            // Black is in none of the lists, so the mark must go.
            d.txtHex->setText(QStringLiteral("000000"));
            EXPECT_EQ(d.SelectedSwatch(), -1);
            // Setting the colour back has to find the same swatch as the opening did; 30 is all
            // red and is written as 1E0000.
            d.txtHex->setText(modExtLib::ColorToHex(c.color));
            EXPECT_EQ(d.SelectedSwatch(), c.marked);
        });
    }
}

// Palette Color: the colour dialog starts from colors.dat, rewrites it whole on OK and leaves it
// on Cancel; the colour taken moves every display and marks its swatch.
TEST(ColorSelection, PaletteColorKeepsTheCustomColoursInColorsDat)
{
    const QString file = modBrevant::GetFolder(modBrevant::NewTemplatesFolder) + QStringLiteral("colors.dat");
    // The data folder may still hold a file from before, and the first opening has to find none.
    QFile::remove(file);
    QList<QVariantList> offered;
    std::deque<QVariant> answers;
    const auto answerer = [&](const MessageBox::Request &r) -> QVariant {
        EXPECT_EQ(r.formName, QStringLiteral("clsDialog"));
        offered << r.extra.toMap().value(QStringLiteral("CustomColors")).toList();
        // Answers are used up in order, so there must be one queued for each opening of the colour
        // dialog.
        const QVariant a = answers.front();
        answers.pop_front();
        return a;
    };
    QVariantList customs;
    for (int i = 0; i < 16; ++i)
        customs << (i == 0 ? 0x0A0B0C : i == 15 ? 0xFFFFFF : 0);
    answers.push_back(QVariantMap{{QStringLiteral("Color"), 0x00FF00}, {QStringLiteral("CustomColors"), customs}});
    answers.push_back(QVariant()); // Cancel

    frmColorSelection d;
    d.ColorArray = QStringLiteral("255\t65280");
    runDialog(d, [&] {
        // Installed from inside the running dialog, because runDialog empties the answerer before
        // it shows the dialog.
        MessageBox::setAnswerer(answerer);
        d.cmdSelectColor->click();
        expectShows(d, "00FF00", 0, 255, 0);
        EXPECT_EQ(d.SelectedSwatch(), 1);
        const QByteArray bytes = TestEnvironment::readFile(file);
        // Sixteen colours of four bytes each.
        ASSERT_EQ(bytes.size(), 64);
        // 0x0A0B0C is stored low byte first as 0C 0B 0A 00. The length is given because the
        // literal contains a zero byte.
        EXPECT_EQ(bytes.left(4), QByteArray("\x0C\x0B\x0A\x00", 4)) << "red, green, blue, 0";
        EXPECT_EQ(bytes.right(4), QByteArray("\xFF\xFF\xFF\x00", 4));
        d.cmdSelectColor->click();
        EXPECT_EQ(TestEnvironment::readFile(file), bytes) << "Cancel writes nothing";
        EXPECT_EQ(d.CurrentColor(), 0x00FF00) << "Cancel changes nothing";
        MessageBox::setAnswerer({});
    });
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], QVariantList(16, 0)) << "no file: sixteen black colours";
    EXPECT_EQ(offered[1], customs) << "the next opening reads the file";
    EXPECT_EQ(d.MyColor, 0x00FF00);
}

// Pick Color: the picker's colour moves every display; its Cancel changes nothing.
TEST(ColorSelection, PickColorTakesThePickersColour)
{
    QImage screen(100, 100, QImage::Format_RGB32);
    screen.fill(QColor(1, 2, 3));
    // One pixel that differs from the rest, so reading a wrong position would give 1, 2, 3
    // instead.
    screen.setPixelColor(40, 50, QColor(200, 100, 50));
    frmPickColor::setScreenGrab([&] { return screen; });
    frmPickColor::setPointerPos([] { return QPoint(40, 50); });
    frmColorSelection d;
    d.MyColor = 0x010101;
    runDialog(d, [&] {
        // Cancel comes first, while the starting colour is still there to be kept.
        for (const bool ok : {false, true}) {
            MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
                EXPECT_EQ(r.formName, QStringLiteral("frmPickColor"));
                auto *picker = qobject_cast<frmPickColor *>(r.extra.toMap().value(QStringLiteral("Dialog")).value<QObject *>());
                bool discard = false;
                // Calls the mouse hook directly in place of a real click; discard set to true
                // means the click is not passed on.
                picker->WinHook1_MouseProc(Qt::ControlModifier, discard);
                EXPECT_TRUE(discard);
                (ok ? picker->cmdOK : picker->cmdCancel)->click();
                return {};
            });
            d.cmdPickColor->click();
            MessageBox::setAnswerer({});
            if (ok)
                expectShows(d, "C86432", 200, 100, 50);
            else
                EXPECT_EQ(d.CurrentColor(), 0x010101);
        }
    });
    // The hook holds a reference to the local image, so it must go before the test returns.
    frmPickColor::setScreenGrab({});
    frmPickColor::setPointerPos({});
    EXPECT_EQ(d.MyColor, 200 + 256 * 100 + 65536 * 50);
}

// The picker itself: the complement of the button face until a pick; the last pick counts;
// a click without Ctrl goes on to its window; Cancel and the close box answer -1.
TEST(PickColor, CtrlClicksPickThePixelUnderThePointer)
{
    QImage screen(100, 100, QImage::Format_RGB32);
    screen.fill(QColor(1, 2, 3));
    screen.setPixelColor(10, 10, QColor(10, 20, 30));
    screen.setPixelColor(20, 20, QColor(40, 50, 60));
    QPoint pointer(10, 10);
    frmPickColor::setScreenGrab([&] { return screen; });
    frmPickColor::setPointerPos([&] { return pointer; });
    QPalette grey = QApplication::palette();
    const QPalette before = grey;
    // A fixed grey makes the starting swatch predictable: 255 - 192 = 63 for each part.
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    QApplication::setPalette(grey);
    const struct {
        const char *why;
        int picks;
        const char *closer;
        qint32 answered;
    } cases[] = {
        {"OK without a pick: the complement of the button face", 0, "cmdOK", 63 + 256 * 63 + 65536 * 63},
        {"OK after two picks: the last", 2, "cmdOK", 40 + 256 * 50 + 65536 * 60},
        {"Cancel after a pick", 1, "cmdCancel", -1},
        {"the close box", 1, "close", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmPickColor picker;
        MessageBox::setAnswerer({});
        bool plainClickPassed = false;
        QTimer::singleShot(0, &picker, [&] {
            EXPECT_EQ(picker.MyColor, -1);
            for (int i = 0; i < c.picks; ++i) {
                // The pointer hook reads this variable by reference, so moving it here moves the
                // pointer the picker sees.
                pointer = i == 0 ? QPoint(10, 10) : QPoint(20, 20);
                // A Ctrl+click over the dialog's own Help button picks and presses nothing.
                QStringList topics;
                frmPickColor::setHelpHook([&](const QString &t) { topics << t; });
                QTest::mouseClick(picker.cmdHelp, Qt::LeftButton, Qt::ControlModifier);
                frmPickColor::setHelpHook({});
                EXPECT_TRUE(topics.isEmpty());
            }
            bool discard = false;
            const qint32 swatch = picker.SwatchColor();
            picker.WinHook1_MouseProc(Qt::NoModifier, discard);
            // Passed on means both that discard stayed false and that the swatch kept its colour.
            plainClickPassed = !discard && picker.SwatchColor() == swatch;
            if (QLatin1String(c.closer) == QLatin1String("close"))
                picker.close();
            else
                picker.findChild<QPushButton *>(QLatin1String(c.closer))->click();
        });
        picker.showModal();
        // Starts as false, so this also fails when the timer callback did not run.
        EXPECT_TRUE(plainClickPassed);
        EXPECT_EQ(picker.MyColor, c.answered);
    }
    QApplication::setPalette(before);
    frmPickColor::setScreenGrab({});
    frmPickColor::setPointerPos({});
}
