#include "main/pictures/frmResize.h"

#include "platform/MessageBox.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

void enter(QLineEdit *box)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
}

void leave(QLineEdit *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Types into the percentage box as the user would: the box has the keyboard in the active
// dialog, and its whole text is selected first.
void typePercent(frmResize &d, const QString &keys)
{
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    d.cboSize->setFocus();
    d.cboSize->lineEdit()->selectAll();
    QTest::keyClicks(d.cboSize->lineEdit(), keys);
}

void typeSize(QLineEdit *box, const QString &text)
{
    enter(box);
    box->setText(text);
}

enum class Close { OK, Cancel };

struct Case {
    const char *why;
    qint32 baseHeight, baseWidth;
    std::function<void(frmResize &)> act;
    const char *height, *width, *size; // the boxes before closing
    Close close;
    qint32 myHeight, myWidth;
    float myRatio;
    int errors; // error boxes on OK (each answered Abort: the dialog stays open)
};

}

TEST(Resize, RulesOfThePercentageTheSizeBoxesAndTheRatioSwitch)
{
    const Case cases[] = {
        {"a pick from the list", 333, 101, [](frmResize &d) { d.cboSize->setCurrentIndex(d.cboSize->findText("50")); },
         "167", "51", "50", Close::OK, 167, 51, 0.5f, 0},
        {"1000 percent applies", 40, 30, [](frmResize &d) { d.cboSize->setEditText("1000"); }, "400", "300", "1000",
         Close::OK, 400, 300, 10.0f, 0},
        {"1001 percent does not", 40, 30, [](frmResize &d) { d.cboSize->setEditText("1001"); }, "40", "30", "1001",
         Close::OK, 40, 30, 10.01f, 0},
        {"0 percent does not", 40, 30, [](frmResize &d) { d.cboSize->setEditText("0"); }, "40", "30", "0", Close::OK, 40,
         30, 0.0f, 0},
        {"a negative percentage does not", 40, 30, [](frmResize &d) { typePercent(d, "-50"); }, "40", "30", "-50",
         Close::OK, 40, 30, -0.5f, 0},
        {"a lone minus does not, and OK fails on it", 40, 30, [](frmResize &d) { typePercent(d, "-"); }, "40", "30", "-",
         Close::OK, 0, 0, 0.0f, 1},
        {"typing 150 applies 1, 15, then 150", 40, 30,
         [](frmResize &d) {
             typePercent(d, "1");
             EXPECT_EQ(d.txtHeight->text(), "0") << "1 percent of 40";
             QTest::keyClick(d.cboSize->lineEdit(), '5');
             EXPECT_EQ(d.txtHeight->text(), "6") << "15 percent of 40";
             QTest::keyClick(d.cboSize->lineEdit(), '0');
         },
         "60", "45", "150", Close::OK, 60, 45, 1.5f, 0},
        {"a typed 15 stands although the list holds 150", 100, 200, [](frmResize &d) { typePercent(d, "15"); }, "15",
         "30", "15", Close::OK, 15, 30, 0.15f, 0},
        {"a typed 1 stands although the list holds 10", 100, 200, [](frmResize &d) { typePercent(d, "1"); }, "1", "2",
         "1", Close::OK, 1, 2, 0.01f, 0},
        {"letters and a second minus are dropped", 40, 30, [](frmResize &d) { typePercent(d, "5a0-."); }, "20", "15", "50",
         Close::OK, 20, 15, 0.5f, 0},
        {"past 1000 every typed key is dropped, backspace too", 40, 30,
         [](frmResize &d) {
             typePercent(d, "10000");
             QTest::keyClick(d.cboSize->lineEdit(), '5');
             QTest::keyClick(d.cboSize->lineEdit(), Qt::Key_Backspace);
         },
         "400", "300", "10000", Close::OK, 400, 300, 100.0f, 0},
        {"a typed height becomes a percentage", 300, 200,
         [](frmResize &d) {
             typeSize(d.txtHeight, "250");
             leave(d.txtHeight);
         },
         "249", "166", "83.33", Close::OK, 249, 166, 0.8333f, 0},
        {"OK runs the leaving rule of the box still focused", 300, 200, [](frmResize &d) { typeSize(d.txtWidth, "100"); },
         "300", "100", "100", Close::OK, 150, 100, 0.5f, 0},
        {"a height of 0 gives a lone point, and OK fails on it", 300, 200,
         [](frmResize &d) {
             typeSize(d.txtHeight, "0");
             leave(d.txtHeight);
         },
         "0", "200", ".", Close::OK, 0, 0, 0.0f, 1},
        {"decimals apply as their whole number", 100, 100, [](frmResize &d) { d.cboSize->setEditText("12.5"); }, "12", "12",
         "12.5", Close::OK, 12, 12, 0.125f, 0},
        {"13.5 rounds to the even 14", 100, 100, [](frmResize &d) { d.cboSize->setEditText("13.5"); }, "14", "14", "13.5",
         Close::OK, 14, 14, 0.135f, 0},
        {"free sizes with the ratio cleared", 300, 200,
         [](frmResize &d) {
             d.chkPreserveRatio->setChecked(false);
             EXPECT_FALSE(d.cboSize->isEnabled());
             typeSize(d.txtHeight, "640");
             leave(d.txtHeight);
             typeSize(d.txtWidth, "480");
             leave(d.txtWidth);
         },
         "640", "480", "100", Close::OK, 640, 480, 0.0f, 0},
        {"ticking again restores the frozen percentage", 300, 200,
         [](frmResize &d) {
             d.cboSize->setEditText("50");
             d.chkPreserveRatio->setChecked(false);
             typeSize(d.txtHeight, "640");
             leave(d.txtHeight);
             d.chkPreserveRatio->setChecked(true);
         },
         "150", "100", "50", Close::OK, 150, 100, 0.5f, 0},
        {"leaving a box while the other holds no number", 300, 200,
         [](frmResize &d) {
             d.chkPreserveRatio->setChecked(false);
             typeSize(d.txtWidth, "-");
             typeSize(d.txtHeight, "7");
             leave(d.txtHeight);
         },
         "300", "200", "100", Close::OK, 300, 200, 0.0f, 0},
        {"an empty box left while the other holds a number stays empty", 300, 200,
         [](frmResize &d) {
             d.chkPreserveRatio->setChecked(false);
             typeSize(d.txtHeight, "");
             leave(d.txtHeight);
         },
         "", "200", "100", Close::OK, 0, 0, 0.0f, 1},
        {"Cancel writes nothing", 300, 200, [](frmResize &d) { d.cboSize->setEditText("50"); }, "150", "100", "50",
         Close::Cancel, 0, 0, 0.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        int errors = 0;
        frmResize d;
        d.MyOriginalHeight = c.baseHeight;
        d.MyOriginalWidth = c.baseWidth;
        MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
            if (r.formName == QLatin1String("frmResize")) {
                EXPECT_EQ(d.txtHeight->text(), QString::number(c.baseHeight));
                EXPECT_EQ(d.txtWidth->text(), QString::number(c.baseWidth));
                c.act(d);
                EXPECT_EQ(d.txtHeight->text(), QLatin1String(c.height));
                EXPECT_EQ(d.txtWidth->text(), QLatin1String(c.width));
                EXPECT_EQ(d.cboSize->currentText(), QLatin1String(c.size));
                EXPECT_EQ(d.cboSize->isEnabled(), d.chkPreserveRatio->isChecked());
                if (c.close == Close::OK)
                    d.cmdOK->click();
                else
                    d.cmdCancel->click();
                EXPECT_EQ(d.isVisible(), c.errors > 0) << "a failed OK leaves the dialog open";
                return {};
            }
            ++errors;
            EXPECT_EQ(r.style & 0xF, int(MessageBox::AbortRetryIgnore)) << r.text.toStdString();
            return int(MessageBox::Abort);
        });
        d.showModal();
        MessageBox::setAnswerer({});
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(d.MyHeight, c.myHeight);
        EXPECT_EQ(d.MyWidth, c.myWidth);
        EXPECT_FLOAT_EQ(d.MyRatio, c.myRatio);
    }
}

TEST(Resize, EnteringASizeBoxSelectsItsText)
{
    frmResize d;
    d.MyOriginalHeight = 480;
    d.MyOriginalWidth = 640;
    d.Load();
    enter(d.txtWidth);
    EXPECT_EQ(d.txtWidth->selectedText(), "640");
}

TEST(Resize, ReadingsOfTexts)
{
    const struct {
        const char *text;
        bool number;
        double leading;
    } readings[] = {{"12", true, 12}, {"-3.5", true, -3.5}, {".5", true, 0.5}, {"5.", true, 5}, {"", false, 0},
                    {"-", false, 0},  {".", false, 0},      {"1.2.3", false, 1.2}, {"83abc", false, 83}, {"abc", false, 0}};
    for (const auto &r : readings) {
        EXPECT_EQ(frmResize::ReadsAsNumber(QLatin1String(r.text)), r.number) << r.text;
        EXPECT_DOUBLE_EQ(frmResize::LeadingNumber(QLatin1String(r.text)), r.leading) << r.text;
    }
    const struct {
        double percent;
        const char *text;
    } patterns[] = {{83.3333, "83.33"}, {50, "50."}, {0.5, ".5"}, {0, "."}, {-12.5, "-12.5"}, {1000, "1000."}, {99.999, "100."}};
    for (const auto &p : patterns)
        EXPECT_EQ(frmResize::PercentText(p.percent), QLatin1String(p.text)) << p.percent;
    EXPECT_EQ(frmResize::WholeNumber("12.5"), 12);
    EXPECT_EQ(frmResize::WholeNumber("13.5"), 14);
}
