/*
 * Exercises the window helpers on real Qt widgets: keeping and restoring a form's place, centring,
 * key filters, finding and starting programs by caption, dialog frames and font lists. A place
 * travels through the registry in twips, under a subkey named after the form's objectName, so a
 * test reaches stored values only if its form carries the matching name. The place tests share one
 * key and clear or overwrite it where leftovers would matter. Waits run on an installed test
 * clock, and checks that depend on the window system first wait until the window is exposed.
 */
#include "shared/util/modExtLib_Window.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/Ipc.h"
#include "platform/Registry.h"
#include "platform/Twips.h"
#include "shared/util/modExtLib_Fonts.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include "support/TryCheck.h"

namespace {

using Registry::Root;

const QString kKey = modExtLib::MetricsKey;

std::unique_ptr<QWidget> makeForm(int width = 400, int height = 266)
{
    auto form = std::make_unique<QWidget>();
    // This name picks the registry subkey; storeMetrics writes to the same one.
    form->setObjectName("frmSubscriber");
    form->resize(width, height);
    return form;
}

// Puts a saved place straight into the registry, without SaveFormPosition, so that tests can store
// places no form would save. Numbers are twips, 15 to a pixel here. An invalid variant leaves its
// value out altogether, and a text is stored as a string, which lets a case hold a value of the
// wrong type.
void storeMetrics(const QVariant &maximized, const QVariant &left, const QVariant &top, const QVariant &width,
                  const QVariant &height)
{
    const QString sub = kKey + "\\frmSubscriber";
    const QVariant values[] = {maximized, left, top, width, height};
    const char *names[] = {"Maximized", "Left", "Top", "Width", "Height"};
    for (int i = 0; i < 5; ++i)
        if (values[i].isValid())
            Registry::write(Root::CurrentUser, sub, names[i], values[i],
                            values[i].typeId() == QMetaType::QString ? Registry::String : Registry::DWord);
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The place where a centred form is expected, worked out from the form's size without a frame. The
// tests call it for forms that have not been shown.
QPoint centred(const QWidget &form)
{
    const QRect a = workArea();
    return {a.x() + (a.width() - form.width()) / 2, a.y() + (a.height() - form.height()) / 2};
}

}

TEST(modExtLibWindow, SavedPlaceComesBack)
{
    auto form = makeForm();
    form->move(100, 120);
    form->resize(300, 200);
    // An override cursor left by the caller must be gone after saving, which the check two lines
    // down shows.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    modExtLib::SaveFormPosition(form.get(), kKey);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QString sub = kKey + "\\frmSubscriber";
    QStringList names0 = Registry::valueNames(Root::CurrentUser, sub);
    names0.sort();
    EXPECT_EQ(names0, (QStringList{"Height", "Left", "Maximized", "Top", "Width"}));
    // Pixels times 15: the place 100, 120 becomes 1500, 1800 and the size 300 by 200 becomes 4500
    // by 3000.
    const QVariant expected[] = {0, 1500, 1800, 4500, 3000};
    const char *names[] = {"Maximized", "Left", "Top", "Width", "Height"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Registry::read(Root::CurrentUser, sub, names[i]), QVariant(qint32(expected[i].toInt()))) << names[i];

    // The form starts at another size, so a match can only come from the stored values.
    auto again = makeForm(50, 50);
    modExtLib::RestoreFormPosition(again.get(), kKey, 0);
    EXPECT_EQ(again->pos(), QPoint(100, 120));
    EXPECT_EQ(again->size(), QSize(300, 200));

    auto keepsSize = makeForm(50, 60);
    // With -1 as the last argument only the place is restored and the form keeps its own size;
    // with 0 it takes both.
    modExtLib::RestoreFormPosition(keepsSize.get(), kKey, -1);
    EXPECT_EQ(keepsSize->pos(), QPoint(100, 120));
    EXPECT_EQ(keepsSize->size(), QSize(50, 60));
}

TEST(modExtLibWindow, MaximisedPlaceComesBackMaximisedUnlessTheSizeIsKept)
{
    storeMetrics(-1, 1500, 1800, 4500, 3000);
    auto form = makeForm();
    modExtLib::RestoreFormPosition(form.get(), kKey, 0);
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);

    auto kept = makeForm();
    // Maximising would change the size, so a form that keeps its size takes only the stored place.
    modExtLib::RestoreFormPosition(kept.get(), kKey, -1);
    EXPECT_FALSE(kept->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(kept->pos(), QPoint(100, 120));

    // In pixels this is -4, -4 and 808 by 608: a maximised window whose border of 4 pixels hangs
    // over each edge of an 800 by 600 area. Taken as a normal place it would put the form partly
    // outside, so the form is centred.
    storeMetrics(-1, -60, -60, 12120, 9120); // saved maximised: its place lies off the edges
    auto edge = makeForm();
    modExtLib::RestoreFormPosition(edge.get(), kKey, -1);
    EXPECT_EQ(edge->pos(), centred(*edge));
}

TEST(modExtLibWindow, PlacesThatCannotBeUsedCentreTheForm)
{
    // One bad value is enough to drop the whole place. A Left of 0 already counts as unusable
    // although the other numbers are good, and so does a missing Height. The minimised case is
    // -480000 / 15 = -32000 pixels, where Windows parks minimised windows; 300000 twips is 20000
    // pixels, beyond the screens.
    const struct {
        const char *why;
        QVariant maximized, left, top, width, height;
    } cases[] = {
        {"nothing stored", {}, {}, {}, {}, {}},
        {"at the left edge", 0, 0, 1800, 4500, 3000},
        {"saved minimised", 0, -480000, -480000, 2400, 450},
        {"no height", 0, 1500, 1800, 4500, {}},
        {"off every screen", 0, 300000, 300000, 4500, 3000},
        {"not a number", QString("no"), 1500, 1800, 4500, 3000},
    };
    for (const auto &c : cases) {
        // Without this a value the case leaves out would still be there from the case before: "no
        // height" would find the 450 stored by "saved minimised".
        Registry::deleteKey(Root::CurrentUser, kKey);
        storeMetrics(c.maximized, c.left, c.top, c.width, c.height);
        auto form = makeForm();
        // Moves the form away first, so a restore that does nothing cannot pass as centring.
        form->move(1, 1);
        modExtLib::RestoreFormPosition(form.get(), kKey, 0);
        EXPECT_EQ(form->pos(), centred(*form)) << c.why;
        EXPECT_EQ(form->size(), QSize(400, 266)) << c.why;
    }
}

TEST(modExtLibWindow, CentresInTheWorkAreaUnlessMinimisedOrMaximised)
{
    const QRect a = workArea();
    modExtLib::Rect area;
    // One call gives two results: it fills the rectangle and returns the caption height.
    EXPECT_EQ(modExtLib::GetWorkArea(area), modExtLib::GetCaptionHeight());
    EXPECT_EQ(area.Left, a.x() * 15); // 96 DPI: 15 twips a pixel
    EXPECT_EQ(area.Top, a.y() * 15);
    // Right and Bottom are the edges behind the last pixel, left plus width. QRect::right() is one
    // less, so it is not used here.
    EXPECT_EQ(area.Right, (a.x() + a.width()) * 15);
    EXPECT_EQ(area.Bottom, (a.y() + a.height()) * 15);

    auto form = makeForm(400, 266);
    modExtLib::CenterForm(form.get());
    EXPECT_EQ(form->pos(), QPoint(a.x() + (a.width() - 400) / 2, a.y() + (a.height() - 266) / 2));

    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        auto other = makeForm();
        other->move(5, 6);
        other->setWindowState(state);
        modExtLib::CenterForm(other.get());
        EXPECT_EQ(other->pos(), QPoint(5, 6));
    }
}

TEST(modExtLibWindow, PointInRectIncludesTheEdges)
{
    const modExtLib::Rect r{0, 0, 10, 10};
    // The right and bottom edges belong to the rectangle, so 10 is inside and 11 is outside.
    EXPECT_TRUE(modExtLib::PointInRect(r, 10, 10));
    EXPECT_TRUE(modExtLib::PointInRect(r, 0, 0));
    EXPECT_FALSE(modExtLib::PointInRect(r, 11, 5));
    EXPECT_FALSE(modExtLib::PointInRect(r, 5, -1));
}

TEST(modExtLibWindow, FilterKeyLetsThroughWhatTheModeAllows)
{
    QLineEdit box;
    // The filter returns the key to let it through and 0 to swallow it. It needs the text and the
    // caret, not just the key: in mode 4 a minus passes before the "5" but not behind it, and in
    // mode 7 a point passes after "1" but not after "1.5", which already has one. Mode 13 takes
    // hex digits in both cases, mode 1 refuses the capital A, and the unknown mode 99 lets no
    // typed character through.
    const struct {
        qint32 mode;
        const char *text;
        int caret;
        char key;
        bool passes;
    } cases[] = {
        {4, "", 0, '5', true},
        {4, "", 0, '-', true},
        {4, "-", 1, '-', false},
        {4, "5", 1, '-', false},
        {4, "5", 0, '-', true},  // before the digit: still a leading minus
        {4, "", 0, 'a', false},
        {4, "", 0, '.', false},
        {7, "1", 1, '.', true},
        {7, "1.5", 3, '.', false},
        {7, "", 0, '-', true},
        {7, "2", 1, '-', false},
        {13, "", 0, 'f', true},
        {13, "", 0, 'F', true},
        {13, "", 0, '9', true},
        {13, "", 0, 'g', false},
        {1, "", 0, 'a', true},
        {1, "", 0, 'A', false},
        {1, "", 0, '_', true},
        {2, "", 0, 'Z', true},
        {2, "", 0, ' ', false},
        {99, "", 0, '1', false},
    };
    for (const auto &c : cases) {
        box.setText(c.text);
        box.setCursorPosition(c.caret);
        EXPECT_EQ(modExtLib::FilterKey(&box, c.key, c.mode), c.passes ? c.key : 0)
            << "mode " << c.mode << " text \"" << c.text << "\" key " << c.key;
    }
    // Key 8 is Backspace. It passes in each mode tried, even the unknown one, since otherwise a
    // typing mistake could not be removed.
    for (qint32 mode : {1, 2, 4, 7, 13, 99})
        EXPECT_EQ(modExtLib::FilterKey(&box, 8, mode), 8);
    // A selection that starts at the beginning takes a minus too.
    box.setText("12");
    // The caret now stands at 2, behind the text, so the start of the selection must decide: the
    // minus replaces "12" and becomes the first character.
    box.setSelection(0, 2);
    EXPECT_EQ(modExtLib::FilterKey(&box, '-', 4), '-');
}

TEST(modExtLibWindow, KeyFilterOnATextBox)
{
    QLineEdit box;
    modExtLib::InstallKeyFilter(&box, modExtLib::FilterDecimal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Key by key: "-" and "1" pass, "a" is dropped, "2" and "." pass, the second "-" is not
    // leading and is dropped, "3" passes, the second "." is dropped and "4" passes. That leaves
    // "-12.34".
    QTest::keyClicks(&box, "-1a2.-3.4");
    EXPECT_EQ(box.text().toStdString(), "-12.34");
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.text().toStdString(), "-12.3");
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); // shortcuts are not typed characters
    EXPECT_EQ(box.selectedText().toStdString(), "-12.3");

    modExtLib::InstallKeyFilter(&box, modExtLib::FilterHex); // a second call changes the mode
    box.clear();
    QTest::keyClicks(&box, "fF9g");
    EXPECT_EQ(box.text().toStdString(), "fF9");
}

TEST(modExtLibWindow, SelectAllTextHonoursTheTag)
{
    QLineEdit box("hello");
    box.setCursorPosition(2);
    modExtLib::SelectAllText(&box);
    EXPECT_EQ(box.selectedText().toStdString(), "hello");

    // Setting the caret clears the selection left by the first call; otherwise the next check
    // would see that one.
    box.setCursorPosition(2);
    box.setProperty("Tag", "keep");
    modExtLib::SelectAllText(&box);
    EXPECT_FALSE(box.hasSelectedText());
    // The second argument overrides the Tag, which held the selection back a moment ago.
    modExtLib::SelectAllText(&box, true);
    EXPECT_EQ(box.selectedText().toStdString(), "hello");
}

TEST(modExtLibWindow, FindsAndActivatesWindowsByCaption)
{
    QWidget monitorWindow;
    monitorWindow.showMinimized();
    Ipc::Endpoint monitor;
    // Ties the endpoint to the minimised window, so that a request to come forward also restores
    // it, as checked below.
    monitor.setWindow(&monitorWindow);
    ASSERT_TRUE(monitor.listen("BVN Response Monitor"));
    Ipc::Endpoint main;
    ASSERT_TRUE(main.listen("Brevant 2.0"));
    QSignalSpy forward(&monitor, &Ipc::Endpoint::bringForwardRequested);

    // Part of the caption is enough, in any capitals: "MONITOR" finds "BVN Response Monitor".
    EXPECT_EQ(modExtLib::FindWindowByCaption("MONITOR"), monitor.handle());
    EXPECT_EQ(modExtLib::FindWindowByCaption("nothing like it"), -1);
    EXPECT_EQ(modExtLib::WindowList().size(), 2);

    // The first argument is the caller's own handle, which is left out of the search. Without that
    // a program looking for another copy of itself would always find itself.
    EXPECT_FALSE(modExtLib::ActivateWindowByCaption(main.handle(), "Brevant 2.0")); // only itself
    EXPECT_FALSE(modExtLib::ActivateWindowByCaption(0, "colour picker"));
    EXPECT_TRUE(modExtLib::ActivateWindowByCaption(main.handle(), "monitor"));
    TRY_ASSERT_EQ(forward.count(), 1);
    EXPECT_FALSE(monitorWindow.isMinimized());

    main.close();
    monitor.close();
    // The list is gathered anew here, now that both endpoints have stopped listening.
    modExtLib::ListWindows();
    ASSERT_EQ(modExtLib::WindowList().size(), 1); // always one entry, empty when none qualifies
    EXPECT_TRUE(modExtLib::WindowList().first().Caption.isEmpty());
    EXPECT_EQ(modExtLib::WindowList().first().hWnd, 0);
}

TEST(modExtLibWindow, RunOrActivateBringsForwardOrStarts)
{
    // The helper's wait of one second passes on this clock, so the test can read it off as 1000
    // ms.
    Clock::TestClock clock;
    clock.current = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
    Clock::install(&clock);

    Ipc::Endpoint monitor;
    ASSERT_TRUE(monitor.listen("BVN Response Monitor"));
    QSignalSpy forward(&monitor, &Ipc::Endpoint::bringForwardRequested);
    // Found: nothing is started (this program does not exist), and the answer waits a second.
    EXPECT_EQ(modExtLib::RunOrActivate(0, "bvn response monitor", "/no/such/brevwatch"), monitor.handle());
    EXPECT_EQ(clock.monotonicMs, 1000);
    TRY_ASSERT_EQ(forward.count(), 1);

    monitor.close();
    // Written out instead of using EXPECT_THROW because the error number is checked too, not only
    // the type.
    try {
        modExtLib::RunOrActivate(0, "bvn response monitor", "/no/such/brevwatch");
        ADD_FAILURE() << "no error for a program that cannot start";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.number(), BvnErr::FileNotFound);
    }
    // The clock is a local variable, so it must be taken out again before the test returns; later
    // code would otherwise use a dead object.
    Clock::install(nullptr);
}

TEST(modExtLibWindow, WaitMillisecondsLetsTheClockRun)
{
    Clock::TestClock clock;
    // The wait runs over midnight on purpose: 23:59:59 plus 2000 ms is 00:00:01 on the next day. A
    // wait that counted seconds since midnight would see its count start again at 0.
    clock.current = QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59));
    Clock::install(&clock);
    modExtLib::WaitMilliseconds(2000);
    EXPECT_EQ(clock.current, QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1)));
    Clock::install(nullptr);
}

TEST(modExtLibWindow, CaptionMetricsAndCapture)
{
    EXPECT_EQ(modExtLib::GetCaptionHeight(),
              Twips::fromPixelsY(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)));
    QString face;
    qint32 size = 0;
    bool bold = false, italic = false, underline = false;
    modExtLib::GetCaptionFont(face, size, bold, italic, underline);
    EXPECT_FALSE(face.isEmpty());
    EXPECT_GT(size, 0);

    QWidget window;
    window.resize(100, 80);
    window.setStyleSheet("background: rgb(10, 200, 30)");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Takes the right-hand quarter of the window, from x = 75 for 25 pixels. The point (10, 40)
    // checked in the strip is therefore (85, 40) in the window.
    const QPixmap strip = modExtLib::CaptureClientArea(&window, 75, 0, 25, 80);
    EXPECT_EQ(strip.size(), QSize(25, 80));
    EXPECT_EQ(strip.toImage().pixelColor(10, 40), QColor(10, 200, 30));
}

namespace {

// A small dialog sized by its layout, as the program's dialogs are.
class ProbeDialog : public QDialog
{
public:
    explicit ProbeDialog(QWidget *parent = nullptr) : QDialog(parent)
    {
        // The forms of the program have names starting with "frm". Here the name also chooses the
        // registry subkey, and the frame test below replaces it to see which dialogs are treated
        // as the program's own.
        setObjectName("frmFind");
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel("Enter all or part of the text for which you would like to search.", this);
        label->setWordWrap(true); // the layout could shrink the dialog far below its own size
        layout->addWidget(label);
        layout->addWidget(new QLineEdit(this));
    }
};

}

TEST(modExtLibWindow, ADialogOpenedAndClosedTenTimesComesBackWhereItWas)
{
    QWidget owner; // a shown window of the program, as the main window is
    owner.resize(500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The window system may learn of the window before it is placed (its native window made
    // early) or only when it is shown: the place must come back either way.
    for (const bool madeEarly : {false, true})
    for (const qint32 keepSize : {0, -1}) {
        // Each combination starts with nothing stored, so its first round shows the dialog at its
        // default place and size.
        Registry::deleteKey(Root::CurrentUser, kKey);
        QRect first;
        QSize ownSize;
        for (int round = 0; round < 10; ++round) {
            // A new dialog is made in each round, so only the registry can carry the place over
            // from one to the next.
            ProbeDialog dialog(&owner);
            if (round == 0)
                ownSize = dialog.sizeHint();
            if (madeEarly)
                dialog.winId();
            modExtLib::RestoreFormPosition(&dialog, kKey, keepSize);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(20);
            if (round == 0) {
                // The move takes the dialog away from the centre. Otherwise a restore that ignored
                // the stored place and centred the dialog each time would pass.
                dialog.move(dialog.pos() + QPoint(37, 23)); // the user drags it a little
                QTest::qWait(20);
                first = dialog.geometry();
                EXPECT_EQ(dialog.size(), ownSize) << keepSize;
            } else {
                // Ten rounds are compared with the first place, not with the one before, so a
                // small shift on each opening would add up and show.
                EXPECT_EQ(dialog.geometry(), first) << "round " << round << " keepSize " << keepSize
                                                         << " made early " << madeEarly;
            }
            dialog.hide();
            modExtLib::SaveFormPosition(&dialog, kKey);
            // What is kept is the place the window was shown at, in the terms it is put back in.
            const QString sub = kKey + "\\frmFind";
            // geometry() leaves out the frame, while pos() of a shown window includes it. Saving
            // one and restoring the other would move the dialog by the thickness of its frame on
            // every round.
            EXPECT_EQ(QPoint(Twips::toPixelsX(Registry::read(Root::CurrentUser, sub, "Left").toInt()),
                             Twips::toPixelsY(Registry::read(Root::CurrentUser, sub, "Top").toInt())),
                      dialog.geometry().topLeft());
        }
    }
}

TEST(modExtLibWindow, ACentredDialogHasItsFrameInTheMiddleOfTheWorkArea)
{
    QWidget owner;
    owner.resize(500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ProbeDialog dialog(&owner);
    // Centring happens before the dialog is shown, when its frame does not exist yet; the check
    // below is made on the frame it has once shown.
    modExtLib::CenterForm(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.size(), dialog.sizeHint());
    const QPoint middle = dialog.frameGeometry().center();
    // A distance of 2 leaves room for halves lost to whole pixels, at most about one in each
    // direction.
    EXPECT_LE((middle - workArea().center()).manhattanLength(), 2)
        << middle.x() << "," << middle.y() << " in " << workArea().width() << "x" << workArea().height();
}

TEST(modExtLibWindow, TheProgramsDialogsShowWithTheFrameOfAFixedDialog)
{
    // Installed once, with no call for a single dialog afterwards: the dialogs below are merely
    // shown and must come up with the right frame.
    modExtLib::InstallDialogFrames();
    const Qt::WindowFlags sizing = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // Each case lists flags that must be there and flags that must not. What the form asked for
    // decides: a help button is kept if it was set and removed if it only came as a default, and a
    // request for a maximise button makes the dialog sizable. A dialog whose name is not one of
    // the program's keeps its resizable frame.
    const struct {
        const char *why;
        const char *name;
        Qt::WindowFlags flags; // as the form sets them; 0: a dialog's own
        bool fixed;
        Qt::WindowFlags present, absent;
    } cases[] = {
        {"a plain dialog", "frmFind", {}, true, Qt::WindowCloseButtonHint, sizing | Qt::WindowContextHelpButtonHint},
        {"one with a help button keeps it", "frmGroups",
         Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint, true,
         Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint, sizing},
        {"one that asked for a maximise button is sizable", "frmQuick",
         Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | sizing, false, sizing, {}},
        {"a caption without buttons stays so", "frmAbout", Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
         true, Qt::WindowTitleHint, sizing | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint},
        {"a dialog that is not the program's own", "qt_filedlg", {}, false, Qt::WindowCloseButtonHint, {}},
    };
    for (const auto &c : cases) {
        ProbeDialog dialog;
        dialog.setObjectName(c.name);
        // With flags of 0 the call is skipped, so the dialog keeps the flags QDialog gives it by
        // itself.
        if (c.flags)
            dialog.setWindowFlags(c.flags);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.why;
        // Read from the native window, which exists once the dialog has been shown. The widget's
        // own flags must agree with it, as checked below.
        const Qt::WindowFlags shown = dialog.windowHandle()->flags();
        EXPECT_EQ(shown & c.present, c.present) << c.why;
        EXPECT_EQ(shown & c.absent, Qt::WindowFlags()) << c.why;
        EXPECT_EQ(dialog.windowFlags(), shown) << c.why;
        // A fixed dialog has equal minimum and maximum sizes. The next check makes sure it was
        // fixed at its own size and not at some other.
        EXPECT_EQ(dialog.minimumSize() == dialog.maximumSize(), c.fixed) << c.why;
        EXPECT_EQ(dialog.size(), dialog.sizeHint()) << c.why; // its own size, not changed
    }
}

TEST(modExtLibWindow, APlaceLargerThanTheWorkAreaIsFittedToIt)
{
    // Saved on a larger screen: wider and taller than this one, partly off it.
    const QRect a = workArea();
    // The place starts 40 and 30 pixels in and is 200 and 100 pixels larger than the work area, so
    // it would reach 240 and 130 pixels past the right and bottom edges, less any offset of the
    // area itself.
    storeMetrics(0, 15 * 40, 15 * 30, 15 * (a.width() + 200), 15 * (a.height() + 100));

    QMainWindow main;
    main.setObjectName("frmSubscriber");
    auto *central = new QLabel("central", &main);
    main.setCentralWidget(central);
    modExtLib::RestoreFormPosition(&main, kKey, 0);
    EXPECT_TRUE(a.contains(main.geometry())) << main.width() << "x" << main.height();
    EXPECT_EQ(main.centralWidget(), central); // a main window is only made smaller
    EXPECT_EQ(main.findChild<QScrollArea *>(), nullptr);

    ProbeDialog dialog;
    dialog.setObjectName("frmSubscriber");
    // Looked up before the restore, because the content is then moved into a scroll area. The last
    // check shows that this same box went along and was not made again.
    QLineEdit *box = dialog.findChild<QLineEdit *>();
    modExtLib::RestoreFormPosition(&dialog, kKey, 0);
    EXPECT_TRUE(a.contains(dialog.geometry())) << dialog.width() << "x" << dialog.height();
    auto *scroll = dialog.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr); // a dialog's content scrolls
    EXPECT_TRUE(scroll->widget()->isAncestorOf(box));
}

TEST(FontNames, ListedByThePlainNamesReadersKnow)
{
    // Only a bracketed tag at the very end is dropped, and only one: "Mono [x] [y]" becomes "Mono
    // [x]", and "Font [Old] Style" stays whole. Names that become equal this way are listed once,
    // so two tagged "Nimbus Roman" entries give a single one.
    const struct {
        const char *why;
        QStringList given, expected;
    } cases[] = {
        {"a foundry tag is dropped", {"C059 [UKWN]", "DejaVu Sans"}, {"C059", "DejaVu Sans"}},
        {"two foundries of one family give one name",
         {"Nimbus Roman [urw]", "Nimbus Roman [UKWN]", "Nimbus Sans"}, {"Nimbus Roman", "Nimbus Sans"}},
        {"the plain name beside a tagged one stays once", {"Arial", "Arial [Monotype]"}, {"Arial"}},
        {"brackets inside a name are part of it", {"Font [Old] Style", "Mono [x] [y]"}, {"Font [Old] Style", "Mono [x]"}},
        {"nothing installed", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modExtLib::PlainFontFamilies(c.given), c.expected) << c.why;

    QComboBox combo;
    // An entry from before must be gone after loading, which shows that the list is replaced and
    // not added to.
    combo.addItem(QStringLiteral("left over"));
    modExtLib::LoadFontNames(&combo);
    ASSERT_GT(combo.count(), 0);
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_FALSE(combo.itemText(i).endsWith(u']')) << combo.itemText(i).toStdString();
    EXPECT_EQ(combo.findText(QStringLiteral("left over")), -1);
}

TEST(FontNames, AFontNotInstalledIsSelectedInItsPlace)
{
    // A name is first looked for without regard to capitals, and the listed spelling stays. If it
    // is not there it is put in at its place in the alphabet and selected: "Georgia" goes between
    // "DejaVu Sans" and "Nimbus Sans" and gets index 2. A font missing on this machine thus stays
    // visible as the chosen one.
    const struct {
        const char *why;
        QString name;
        QStringList expected;
        int selected;
    } cases[] = {
        {"an installed font in other capitals is the listed one", "dejavu sans", {"C059", "DejaVu Sans", "Nimbus Sans"}, 1},
        {"a font missing here comes in its place", "Arial", {"Arial", "C059", "DejaVu Sans", "Nimbus Sans"}, 0},
        {"in the middle", "Georgia", {"C059", "DejaVu Sans", "Georgia", "Nimbus Sans"}, 2},
        {"at the end", "Verdana", {"C059", "DejaVu Sans", "Nimbus Sans", "Verdana"}, 3},
        {"no name selects nothing", "", {"C059", "DejaVu Sans", "Nimbus Sans"}, -1},
    };
    for (const auto &c : cases) {
        QComboBox combo;
        combo.addItems({QStringLiteral("C059"), QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
        // A combo box selects its first entry when items are added to an empty one. Without this
        // line the case with no name would find index 0 instead of -1.
        combo.setCurrentIndex(-1);
        modExtLib::SelectFontName(&combo, c.name);
        QStringList listed;
        for (int i = 0; i < combo.count(); ++i)
            listed << combo.itemText(i);
        EXPECT_EQ(listed, c.expected) << c.why;
        EXPECT_EQ(combo.currentIndex(), c.selected) << c.why;
    }
}
