// The crop dialog driven through its controls: the geometry kept in pixels of the working copy,
// the caption and OK per source, Reset Original, and OK through the upload message and the
// upload dialog, on a data folder made by the set-up step.

#include "main/pictures/PictureSelect.h"
#include "main/pictures/frmCrop.h"
#include "main/pictures/frmResize.h"
#include "main/pictures/frmUploadPicture.h"

#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// A picture whose every pixel tells where it stands, so a crop shows which part it kept.
QImage marked(int width, int height)
{
    QImage p(width, height, QImage::Format_RGB32);
    // Red grows with x and green with y, in integer steps. In an 800 by 600 picture the pixel at
    // (200, 100) gets red 200 * 255 / 800 = 63 and green 100 * 255 / 600 = 42.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return p;
}

// Runs the modal dialogs without a user. Requests for the crop, resize and upload dialogs and for
// message boxes all arrive in answer(), which hands the crop dialog to work and takes resize steps
// and box replies from queues in order. A test fills these before the click that needs them, and
// TearDown fails it if something expected was not used.
class CropDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: the main database is opened from the folder this step prepares.
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("crop.main"));
        temp = modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("Temp/");
        QDir().mkpath(temp);
        // The handler captures this fixture, so TearDown has to take it out again before the
        // object goes away.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }
    void TearDown() override
    {
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        // Unexpected dialogs fail inside answer(); the leftovers checked here catch the opposite
        // case, a dialog that did not open.
        EXPECT_TRUE(resizes.empty()) << "the resize dialog opened fewer times than expected";
        EXPECT_TRUE(boxes.empty()) << "fewer message boxes than expected";
    }

    QVariant answer(const MessageBox::Request &r)
    {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmCrop")) {
            // Runs inside the test's call to showModal, so work sees the loaded dialog and its
            // clicks can bring further requests back into answer().
            work(*qobject_cast<frmCrop *>(r.extra.value<QObject *>()));
            return QVariant();
        }
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmResize")) {
            EXPECT_FALSE(resizes.empty()) << "unexpected resize dialog";
            // EXPECT_FALSE does not stop the function, so the check is repeated to keep front()
            // away from an empty queue.
            if (!resizes.empty()) {
                resizes.front()(*static_cast<frmResize *>(r.extra.value<QObject *>()));
                // Removed only after the call has returned, since popping it earlier would destroy
                // the function being run.
                resizes.pop_front();
            }
            return QVariant();
        }
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmUploadPicture")) {
            auto *u = static_cast<frmUploadPicture *>(r.extra.value<QObject *>());
            // Notes what the crop dialog passed in, then fills in the name and location a user
            // would have chosen; the tests expect to find both again on frmCrop.
            uploads << QStringList{u->TempName, u->SuggestedName, QString::number(u->PublicationID)};
            u->PublishName = QStringLiteral("logo.jpg");
            u->PublishLocation = QStringLiteral("http://www.example.com/pictures");
            return QVariant();
        }
        EXPECT_FALSE(boxes.empty()) << "unexpected box: " << r.text.toStdString();
        if (boxes.empty())
            return QVariant();
        // Bound as a copy, not a reference: the entry is popped on the next line while text and
        // reply are still needed.
        const auto [text, reply] = boxes.front();
        boxes.pop_front();
        EXPECT_TRUE(r.text.contains(text)) << r.text.toStdString();
        seenTitles << r.title;
        return reply;
    }

    // The format argument decides the encoding, not the extension in the name. A file of the same
    // name is overwritten.
    QString file(const QString &name, const QImage &picture, const char *format = "png")
    {
        const QString path = temp + name;
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }

    // Looks controls up by object name. An unknown name gives null, and callers use the result
    // unchecked, so renaming a control means changing the tests too.
    static QPushButton *button(frmCrop &d, const char *name) { return d.findChild<QPushButton *>(QLatin1String(name)); }
    static QString dimensions(frmCrop &d) { return d.findChild<QLabel *>(QStringLiteral("labDimensions"))->text(); }

    QString data, temp;
    std::function<void(frmCrop &)> work = [](frmCrop &) {};
    std::deque<std::function<void(frmResize &)>> resizes;
    // Each entry pairs a part of the expected text with the reply to give; the front one belongs
    // to the next box.
    std::deque<std::pair<QString, QVariant>> boxes;
    QList<QStringList> uploads;
    QStringList seenTitles;
};

const QString UploadText = QStringLiteral("you'll need to upload the picture to your web site.");

// Resizes and crops always cut from the working copy: a crop after a 50 % resize maps the
// selection back to the copy's pixels, and the next resize to 100 % cuts those pixels again
// instead of enlarging the small picture.
TEST_F(CropDialog, ResizeAndCropKeepTheirGeometryInTheWorkingCopy)
{
    const QString download = file(QStringLiteral("~photo.png"), marked(800, 600));
    frmCrop d;
    d.TempName = download;
    d.SuggestedName = QStringLiteral("photo");
    d.PublicationID = 7;
    // Five steps are queued for the five cmdResize_Click calls below. Setting the My... values
    // stands for confirming the dialog, and leaving them alone stands for cancelling it.
    resizes.push_back([](frmResize &r) {
        EXPECT_EQ(r.MyOriginalWidth, 800);
        EXPECT_EQ(r.MyOriginalHeight, 600);
        EXPECT_EQ(r.cboSize->currentText(), QStringLiteral("100"));
        r.MyWidth = 400, r.MyHeight = 300, r.MyRatio = 0.5f;
    });
    resizes.push_back([](frmResize &r) {
        // The crop covers 200 to 600 across and 100 to 500 down in the copy, so the dialog starts
        // from 400 by 400 although only 200 by 200 is on show.
        EXPECT_EQ(r.MyOriginalWidth, 400);
        EXPECT_EQ(r.MyOriginalHeight, 400);
        EXPECT_EQ(r.cboSize->currentText(), QStringLiteral("50"));
        EXPECT_TRUE(r.chkPreserveRatio->isChecked());
        r.MyWidth = 400, r.MyHeight = 400, r.MyRatio = 1.0f;
    });
    // A ratio of 0 marks a size typed without keeping the proportions; the next dialog then opens
    // with the ratio box unchecked and both numbers filled in.
    resizes.push_back([](frmResize &r) { r.MyWidth = 200, r.MyHeight = 100, r.MyRatio = 0; });
    resizes.push_back([](frmResize &r) {
        EXPECT_FALSE(r.chkPreserveRatio->isChecked());
        EXPECT_EQ(r.txtWidth->text(), QStringLiteral("200"));
        EXPECT_EQ(r.txtHeight->text(), QStringLiteral("100"));
        // Cancelled: nothing changes.
    });
    resizes.push_back([](frmResize &r) { EXPECT_EQ(r.cboSize->currentText(), QStringLiteral("100")); });
    work = [&](frmCrop &c) {
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Crop Picture"));
        EXPECT_EQ(dimensions(c), QStringLiteral("H: 600 / W: 800"));
        EXPECT_FALSE(button(c, "cmdOK")->isEnabled());
        EXPECT_FALSE(button(c, "cmdTryAgain")->isEnabled());

        c.cmdResize_Click();
        EXPECT_EQ(dimensions(c), QStringLiteral("H: 300 / W: 400"));
        EXPECT_FLOAT_EQ(c.horizontalScale(), 0.5f);
        EXPECT_FLOAT_EQ(c.verticalScale(), 0.5f);

        c.picture()->Select(100, 50, 300, 250);
        c.cmdCrop_Click();
        const frmCrop::CropRect r = c.cropRect();
        // Selections are made in shown pixels and divided by the scale: at 0.5, (100, 50, 300,
        // 250) becomes (200, 100, 600, 500).
        EXPECT_EQ(QList<int>({r.left, r.top, r.right, r.bottom}), QList<int>({200, 100, 600, 500}));
        EXPECT_EQ(dimensions(c), QStringLiteral("H: 200 / W: 200"));
        EXPECT_TRUE(button(c, "cmdOK")->isEnabled());
        EXPECT_TRUE(button(c, "cmdTryAgain")->isEnabled());

        c.cmdResize_Click();
        EXPECT_EQ(c.picture()->picture().size(), QSize(400, 400));
        // The top left pixel is the copy's (200, 100), not a blown-up pixel of the small picture.
        const QRgb corner = c.picture()->picture().pixel(0, 0);
        // Works out to red 63 and green 42. The corner of the uncropped copy has 0 for both, well
        // outside the tolerance of 6.
        EXPECT_NEAR(qRed(corner), 200 * 255 / 800, 6);
        EXPECT_NEAR(qGreen(corner), 100 * 255 / 600, 6);

        c.cmdResize_Click(); // typed sizes of other proportions
        // The scales are measured against the cropped area of 400 by 400, not the whole copy: 200
        // / 400 is 0.5 and 100 / 400 is 0.25.
        EXPECT_FLOAT_EQ(c.horizontalScale(), 0.5f);
        EXPECT_FLOAT_EQ(c.verticalScale(), 0.25f);
        c.cmdResize_Click(); // cancelled
        EXPECT_EQ(dimensions(c), QStringLiteral("H: 100 / W: 200"));

        // Ctrl+Z drops the crop and the resize together, back to the full copy at scale 1.
        QTest::keyClick(&c, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(dimensions(c), QStringLiteral("H: 600 / W: 800"));
        EXPECT_FLOAT_EQ(c.horizontalScale(), 1.0f);
        EXPECT_FALSE(button(c, "cmdOK")->isEnabled()) << "a download is confirmed only after a change";
        EXPECT_FALSE(button(c, "cmdTryAgain")->isEnabled());
        // Opens the resize dialog once more after the reset; its queued step expects 100 to be
        // offered again.
        c.cmdResize_Click();

        // A selection outside the picture is held to it; a crop without one only explains.
        c.picture()->Select(-40, -40, 5000, 5000);
        // The right and bottom edges are exclusive, so a selection of the whole picture ends at
        // 800 and 600, not 799 and 599.
        EXPECT_EQ(QList<int>({c.picture()->SelLeft(), c.picture()->SelTop(), c.picture()->SelRight(),
                              c.picture()->SelBottom()}),
                  QList<int>({0, 0, 800, 600}));
        c.picture()->RemoveSelection();
        boxes.push_back({QStringLiteral("use the mouse to make a selection"), MessageBox::OK});
        c.cmdCrop_Click();
        EXPECT_EQ(seenTitles.value(0), QStringLiteral("Selection First"));
        EXPECT_FALSE(button(c, "cmdTryAgain")->isEnabled());

        // At scale 1 this selection is 100 by 50 pixels, the size the saved file is checked for
        // after the dialog has closed.
        c.picture()->Select(10, 10, 110, 60);
        c.cmdCrop_Click();
        // No web site yet: the message says the settings come next; OK goes on.
        boxes.push_back({QStringLiteral("you can continue and create the settings on the next window"), 0});
        c.cmdOK_Click();
    };
    d.showModal();

    EXPECT_TRUE(d.OK);
    EXPECT_FALSE(QFile::exists(download)) << "the changed download is replaced by the saved picture";
    EXPECT_TRUE(QFile::exists(d.workingCopy()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Temp/~[a-z]+[0-9]+\\.jpg$")).match(d.TempName).hasMatch()) << d.TempName.toStdString();
    QImageReader saved(d.TempName);
    EXPECT_EQ(saved.format(), QByteArray("jpeg"));
    EXPECT_EQ(saved.size(), QSize(100, 50));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0], (QStringList{d.TempName, QStringLiteral("photo"), QStringLiteral("7")}));
    EXPECT_EQ(d.PublishName, QStringLiteral("logo.jpg"));
    EXPECT_EQ(d.PublishLocation, QStringLiteral("http://www.example.com/pictures"));
}

// The caption and OK follow where the picture came from; the user's own file is never deleted.
TEST_F(CropDialog, TheSourceSetsTheCaptionAndWhenOKMayBePressed)
{
    struct Case {
        const char *source;
        int pasting;
        bool localFile;
        const char *caption;
        bool okAtOnce;
    };
    const Case cases[] = {
        {"clipboard", 1, false, "Pasting Picture from Clipboard", true},
        {"user's file", 0, true, "Insert Picture", true},
        {"download", 0, false, "Crop Picture", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // The fixture lives through all three cases, so uploads of an earlier case would spoil the
        // count of 1.
        uploads.clear();
        const QString source = file(QStringLiteral("mine.png"), marked(60, 40));
        // A picture is on the clipboard in all three cases, so it has to be Pasting, and not the
        // clipboard's content, that selects the paste caption.
        QApplication::clipboard()->setImage(marked(30, 20));
        frmCrop d;
        d.Pasting = c.pasting;
        d.LocalFile = c.localFile;
        d.TempName = c.pasting ? QString() : source;
        bool pressed = false;
        work = [&](frmCrop &w) {
            EXPECT_EQ(w.windowTitle(), QLatin1String(c.caption));
            EXPECT_EQ(button(w, "cmdOK")->isEnabled(), c.okAtOnce);
            EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label1"))->text().endsWith(
                          QStringLiteral("click OK if you don't wish to modify the picture.")),
                      c.okAtOnce);
            // The reply is queued only when OK will be pressed; for the download it would be left
            // over and fail TearDown.
            if (button(w, "cmdOK")->isEnabled()) {
                // A web site exists: the message is the first sentence alone.
                boxes.push_back({UploadText, 0});
                pressed = true;
                w.cmdOK_Click();
            }
        };
        // One row in FTP stands for an existing web site. It is removed after the dialog so that
        // the next case does not add a second.
        modBrevant::m_oMainDatabase.exec(QStringLiteral("INSERT INTO FTP (FTPName) VALUES ('Site')"));
        d.showModal();
        modBrevant::m_oMainDatabase.exec(QStringLiteral("DELETE FROM FTP"));
        EXPECT_EQ(d.OK, pressed);
        EXPECT_TRUE(QFile::exists(source)) << "an unchanged picture's file stays";
        if (pressed) {
            // OK saves to a new file and points TempName at it, which is how the source can stay
            // untouched.
            EXPECT_NE(d.TempName, source);
            EXPECT_EQ(QImageReader(d.TempName).format(), QByteArray("jpeg"));
            EXPECT_EQ(uploads.size(), 1);
        }
        QFile::remove(source);
    }
}

// Cancel on the upload message closes without saving; once silenced with Cancel, it is not
// asked again and OK still saves nothing.
TEST_F(CropDialog, TheUploadMessageAnsweredCancelSavesNothing)
{
    // The first round queues a box answered with choice 1 and "don't show"; the second queues
    // none, so asking again would fail as an unexpected box. Each round builds a new frmCrop, so
    // the silenced answer has to outlive the dialog.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString source = file(QStringLiteral("mine.png"), marked(60, 40));
        frmCrop d;
        d.LocalFile = true;
        d.TempName = source;
        if (round == 0)
            boxes.push_back({UploadText, QVariantMap{{QStringLiteral("choice"), 1}, {QStringLiteral("dontShow"), true}}});
        work = [&](frmCrop &w) { w.cmdOK_Click(); };
        d.showModal();
        EXPECT_FALSE(d.OK);
        EXPECT_EQ(d.TempName, source);
        EXPECT_TRUE(uploads.isEmpty());
    }
}

TEST_F(CropDialog, PastingWithoutAPictureOnlySaysSo)
{
    // Replaces whatever picture an earlier test may have left on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("no picture here"));
    frmCrop d;
    d.Pasting = 1;
    bool shown = false;
    work = [&](frmCrop &) { shown = true; };
    boxes.push_back({QStringLiteral("There is no picture on the clipboard"), MessageBox::OK});
    d.showModal();
    // The refusal comes before the dialog is opened: no frmCrop request reached answer(), so work
    // did not run.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(d.TempName.isEmpty());
}

// A picture file claiming more pixels than the limit is refused before it is decoded.
TEST_F(CropDialog, APictureLargerThanTheLimitIsNotDecoded)
{
    const QString path = file(QStringLiteral("huge.bmp"), marked(2, 2), "bmp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qint32 side = 20000;
    // A BMP header keeps its width at byte 18 and its height at byte 22, four bytes each. The file
    // then claims 20000 by 20000, or 400 million pixels, while holding data for only four.
    memcpy(bytes.data() + 18, &side, 4);
    memcpy(bytes.data() + 22, &side, 4);
    // Reading the whole file left the position at its end, where the write would append a second
    // copy and leave the old header in force.
    f.seek(0);
    f.write(bytes);
    f.close();
    PictureSelect view;
    EXPECT_FALSE(view.LoadFile(path));
    // The same view loads a small picture afterwards, so a refusal does not leave it unusable.
    EXPECT_TRUE(view.LoadFile(file(QStringLiteral("small.png"), marked(5, 4))));
    EXPECT_EQ(view.PictureWidth(), 5);
}

}
