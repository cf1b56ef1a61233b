/*
 * Drives the header label of a window that is built but not started, by calling its tick, click
 * and double-click handlers directly and reading back the label's text and tooltip. Two stored
 * settings steer it: QActive chooses between clock and quotations, and LastQActive holds the line
 * shown last. Each test sets these, and where needed a quotation file, then follows what one tick
 * or click makes of them. The clock is a test clock, so the texts do not depend on the time of the
 * run; the last test alone starts the window and its real timer.
 */
#include "BrevantFixture.h"

#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include "support/TryCheck.h"

namespace {

const QString kSettings = QStringLiteral("Software\\BVN\\2.0\\Settings");

// The header's clock and quotations work on a window that has not been started.
class Header : public BrevantTest
{
protected:
    // The test clock and the path of the quotation file are in place before the window is built.
    // The file itself is not written here, so a test that wants quotations writes it first.
    void SetUp() override
    {
        BrevantTest::SetUp();
        clock.current = QDateTime(QDate(2025, 3, 14), QTime(14, 5));
        Clock::install(&clock);
        quotations = TestEnvironment::home() + QStringLiteral("q.1");
        frmBrevant::setQuotationFile(quotations);
        w = std::make_unique<frmBrevant>();
        rotation = w->findChild<QLabel *>(QStringLiteral("labRotation"));
    }

    // The window goes first, while the clock it reads still exists; the clock is then taken out
    // before the fixture that holds it is destroyed.
    void TearDown() override
    {
        w.reset();
        Clock::install(nullptr);
        BrevantTest::TearDown();
    }

    // Replaces the whole file, which is closed, and so fully written, on return. A failed open
    // ends only this helper, not the test that called it.
    void writeQuotations(const QByteArray &bytes)
    {
        QFile f(quotations);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static void setQActive(const QString &value)
    {
        Registry::write(Registry::Root::CurrentUser, kSettings, QStringLiteral("QActive"), value, Registry::String);
    }
    // The type can be chosen so that a test can also store text where a number belongs.
    static void setLast(const QVariant &value, int type = Registry::DWord)
    {
        Registry::write(Registry::Root::CurrentUser, kSettings, QStringLiteral("LastQActive"), value, type);
    }
    // What the window system delivers for a double click: press, release, double click, release.
    static void doubleClick(QWidget *target)
    {
        QTest::mousePress(target, Qt::LeftButton);
        QTest::mouseRelease(target, Qt::LeftButton);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), target->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dbl);
        QTest::mouseRelease(target, Qt::LeftButton);
    }

    static QVariant qActive() { return userValue(kSettings, QStringLiteral("QActive")); }
    static QVariant last() { return userValue(kSettings, QStringLiteral("LastQActive")); }

    Clock::TestClock clock;
    QString quotations;
    std::unique_ptr<frmBrevant> w;
    QLabel *rotation = nullptr;
};

}

TEST_F(Header, TheClockShowsTheShortDateAndTheTimeWithAmOrPm)
{
    // The hour has no leading zero and runs from 1 to 12: 14:05 gives 2:05 PM, and 0:15 gives
    // 12:15 AM, not 0:15.
    const struct {
        QTime time;
        const char *text;
    } cases[] = {{QTime(14, 5), "2:05 PM"}, {QTime(10, 30), "10:30 AM"}, {QTime(0, 15), "12:15 AM"}};
    for (const auto &c : cases) {
        clock.current.setTime(c.time);
        w->Timer1_Timer();
        EXPECT_EQ(rotation->text(), VB::FormatDate(clock.current, QStringLiteral("Short Date")) + QLatin1Char(' ')
                                        + QLatin1String(c.text));
        EXPECT_EQ(rotation->toolTip(), QStringLiteral("Current time"));
    }
    setQActive(QStringLiteral("0"));
    clock.current.setTime(QTime(9, 1));
    w->Timer1_Timer();
    EXPECT_TRUE(rotation->text().endsWith(QLatin1String(" 9:01 AM")));
}

TEST_F(Header, QuotationsBeginWithTheBuiltInOneAndThenGoRoundTheFile)
{
    // Three lines, numbered from 0, with a tab between text and author. The last has neither a tab
    // nor a line end; it still counts, with an empty author.
    writeQuotations("Zero\tAuthor Zero\r\nOne\tAuthor One\r\nTwo");
    setQActive(QStringLiteral("1"));
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), frmBrevant::BuiltInQuotation());
    EXPECT_EQ(rotation->toolTip(), frmBrevant::BuiltInQuotationAuthor());
    EXPECT_EQ(last().toInt(), 0);

    w->Timer1_Timer(); // a quotation stays until something changes it
    EXPECT_EQ(rotation->text(), frmBrevant::BuiltInQuotation());

    const struct {
        const char *caption;
        const char *author;
        int last;
    } clicks[] = {{"One", "Author One", 1}, {"Two", "", 2}, {"Zero", "Author Zero", 0}};
    // A click shows the line after LastQActive: 0 leads to One, 1 to Two, and 2 would lead to 3,
    // past the end, so it starts again at Zero.
    for (const auto &c : clicks) {
        w->labRotation_Click();
        EXPECT_EQ(rotation->text(), QLatin1String(c.caption));
        EXPECT_EQ(rotation->toolTip(), QLatin1String(c.author));
        EXPECT_EQ(last().toInt(), c.last);
    }

    setLast(7); // beyond the last line
    w->labRotation_Click();
    EXPECT_EQ(rotation->text(), QStringLiteral("Zero"));
    EXPECT_EQ(last().toInt(), 0);
}

TEST_F(Header, AnEmptyLineEmptiesTheHeaderUntilTheNextTick)
{
    writeQuotations("First\tA\r\n\r\nThird\tC\r\n");
    setQActive(QStringLiteral("1"));
    setLast(0);
    w->labRotation_Click();
    EXPECT_EQ(rotation->text(), QString());
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), QStringLiteral("Third"));
    w->labRotation_Click(); // the empty line after the final CR LF
    EXPECT_EQ(rotation->text(), QString());
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), QStringLiteral("First"));
}

TEST_F(Header, WithoutQuotationsTheHeaderKeepsWhatItShows)
{
    w->Timer1_Timer();
    const QString clockText = rotation->text();
    ASSERT_FALSE(clockText.isEmpty());
    w->labRotation_DblClick(); // to quotations, but there are none
    EXPECT_EQ(qActive().toString(), QStringLiteral("1"));
    EXPECT_EQ(rotation->text(), clockText);
    // By now a running clock would show another time, so the unchanged text proves that the tick
    // no longer draws the clock.
    clock.advance(60000);
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), clockText);

    // A file that exists but is empty gives nothing either, not even the built-in quotation.
    // QActive is still 1 from the double click above.
    writeQuotations("");
    auto fresh = std::make_unique<frmBrevant>();
    QLabel *empty = fresh->findChild<QLabel *>(QStringLiteral("labRotation"));
    fresh->Timer1_Timer();
    EXPECT_EQ(empty->text(), QString());
}

TEST_F(Header, ClicksAndDoubleClicksSwitchBetweenClockAndQuotations)
{
    writeQuotations("Zero\tZ\r\nOne\tO");
    setLast(0);

    // Clock mode: a click does nothing; a double click switches to quotations.
    w->Timer1_Timer();
    const QString clockText = rotation->text();
    w->labRotation_Click();
    EXPECT_EQ(rotation->text(), clockText);
    doubleClick(rotation);
    EXPECT_EQ(qActive().toString(), QStringLiteral("1"));
    EXPECT_EQ(rotation->text(), QStringLiteral("One"));

    // Quotation mode: the double click's first click shows the next one, then the clock returns.
    doubleClick(rotation);
    EXPECT_EQ(last().toInt(), 0);
    EXPECT_EQ(qActive().toString(), QStringLiteral("0"));
    EXPECT_EQ(rotation->toolTip(), QStringLiteral("Current time"));

    // Any other number counts as quotations for the tick only.
    setQActive(QStringLiteral("2"));
    rotation->clear();
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), QStringLiteral("One"));
    w->labRotation_Click();
    EXPECT_EQ(rotation->text(), QStringLiteral("One"));
    w->labRotation_DblClick();
    EXPECT_EQ(qActive().toString(), QStringLiteral("1"));
    EXPECT_EQ(rotation->text(), QStringLiteral("Zero"));
}

TEST_F(Header, ABadStoredNumberIsReportedAndChangesNothing)
{
    writeQuotations("Zero\r\nOne");
    setQActive(QStringLiteral("1"));
    rotation->setText(QStringLiteral("kept"));
    // One value is no number at all, the other is a number below the first line. For both, one box
    // is expected and the text must stay.
    const QVariant bad[] = {QVariant(QStringLiteral("many")), QVariant(-5)};
    for (const QVariant &value : bad) {
        setLast(value, value.typeId() == QMetaType::QString ? Registry::String : Registry::DWord);
        expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort));
        w->labRotation_Click();
        EXPECT_EQ(rotation->text(), QStringLiteral("kept"));
    }
    setQActive(QStringLiteral("on"));
    expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort));
    w->Timer1_Timer();
    EXPECT_EQ(rotation->text(), QStringLiteral("kept"));
}

TEST_F(Header, TheFirstTickAfterTheWindowAppearsSetsTheLastingInterval)
{
    prepareData();
    frmBrevant *started = start();
    QTimer *timer = started->Timer1();
    EXPECT_TRUE(timer->isActive());
    // The timer runs as soon as the window is started; its interval is looked at only after the
    // first tick, which is what sets it to a second.
    TRY_ASSERT_WITH_TIMEOUT(started->firstTickDone(), 10000);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isActive());
}
