// The picture-from-the-web dialog in the real browser engine, against the HTTP stand-in: the
// address history, the picture list of a page and its preview, Back, the keys, the fetch with
// its progress and failures, the GIF conversion, the page capture and the hand-over to the
// crop dialog.

#include "main/pictures/frmCrop.h"
#include "platform/net/NetTestSupport.h"
#include "main/pictures/frmFindInternetPicture.h"
#include "main/ground/MyTab.h"

#include "platform/MessageBox.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib.h"
#include "support/Servers.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using Dialog = frmFindInternetPicture;

class WebPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(http.start()) << http.errorString().toStdString();
        temp = modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("Temp/");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(http.root() + QStringLiteral("pictures"));
        ASSERT_TRUE(picture.save(http.root() + QStringLiteral("pictures/photo.jpg"), "jpg"));
        // Qt writes no GIF: a 4 x 3 one by hand.
        put(QStringLiteral("pictures/my.logo.GIF"),
            QByteArray::fromHex("47494638396104000300f0000000800000000021f90400000000002c0000000004000300000203848f56003b"));
        ASSERT_TRUE(picture.save(http.root() + QStringLiteral("pictures/back.png"), "png"));
        put(QStringLiteral("pictures/fake.jpg"), "<html><body>no picture</body></html>");
        put(QStringLiteral("page.htm"),
            "<html><body background=\"pictures/back.png\"><p>Pictures</p>"
            "<img src=\"pictures/photo.jpg\"><img src=\"pictures/my.logo.GIF\"><a href=\"other.htm\">on</a>"
            "<script>document.title = 'scripts ran';</script></body></html>");
        put(QStringLiteral("other.htm"), "<html><body><img src=\"pictures/photo.jpg\"></body></html>");
        put(QStringLiteral("broken.htm"),
            "<html><body><img src=\"pictures/missing.jpg\"><img src=\"pictures/photo.jpg\"></body></html>");
        // Served as what they are, so that the browsers show them instead of taking them for downloads.
        for (const auto &[name, type] :
             {std::pair{"page.htm", "text/html"}, {"other.htm", "text/html"}, {"broken.htm", "text/html"},
              {"pictures/photo.jpg", "image/jpeg"}, {"pictures/my.logo.GIF", "image/gif"},
              {"pictures/back.png", "image/png"}, {"pictures/fake.jpg", "text/html"}})
            put(QLatin1String(name) + QStringLiteral(".type"), type);
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        Dialog::setHelpHook([this](const QString &topic) { helpTopics << topic; });
    }
    void TearDown() override
    {
        Dialog::setHelpHook({});
        MessageBox::setAnswerer({});
        EXPECT_TRUE(boxes.empty()) << "fewer message boxes than expected";
    }

    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(http.root() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QVariant answer(const MessageBox::Request &r)
    {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmFindInternetPicture")) {
            work(*qobject_cast<Dialog *>(r.extra.value<QObject *>()));
            return QVariant();
        }
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmCrop")) {
            auto *crop = qobject_cast<frmCrop *>(r.extra.value<QObject *>());
            crops << QStringList{crop->TempName, crop->SuggestedName};
            return cropAnswer;
        }
        EXPECT_FALSE(boxes.empty()) << "unexpected box: " << r.text.toStdString();
        if (boxes.empty())
            return QVariant();
        EXPECT_TRUE(r.text.contains(boxes.front())) << r.text.toStdString();
        boxes.pop_front();
        seen << r;
        return MessageBox::OK;
    }

    // Puts the address in the box and presses Enter there, as the user opens a page.
    static void open(Dialog &d, const QString &address)
    {
        QComboBox *box = addressBox(d);
        box->setEditText(address);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static QComboBox *addressBox(Dialog &d) { return d.findChild<QComboBox *>(QStringLiteral("cboURL")); }
    // Gives the control the focus in the active dialog, as a click or Tab would.
    static void focus(Dialog &d, QWidget *control)
    {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        control->setFocus(Qt::TabFocusReason);
        TRY_ASSERT(QApplication::focusWidget() == control);
    }
    static void choose(Dialog &d, int row)
    {
        QListWidget *pictures = list(d);
        QTest::mouseClick(pictures->viewport(), Qt::LeftButton, {}, pictures->visualItemRect(pictures->item(row)).center());
    }
    static QPushButton *button(Dialog &d, const char *name) { return d.findChild<QPushButton *>(QLatin1String(name)); }
    static QListWidget *list(Dialog &d) { return d.findChild<QListWidget *>(QStringLiteral("lboPictures")); }
    static QStringList history()
    {
        QSettings ini(Dialog::HistoryFile(), QSettings::IniFormat);
        QStringList out;
        for (int i = 0; ini.contains(QStringLiteral("History/%1").arg(i)); ++i)
            out << ini.value(QStringLiteral("History/%1").arg(i)).toString();
        return out;
    }
    // Runs the dialog, working it with `steps` while it is shown.
    void run(Dialog &d, const std::function<void(Dialog &)> &steps)
    {
        bool closed = false;
        work = [&](Dialog &w) {
            steps(w);
            closed = !w.isVisible();
        };
        d.showModal();
        (void)closed;
    }

    HttpServer http;
    QString temp;
    std::function<void(Dialog &)> work;
    std::deque<QString> boxes;
    QList<MessageBox::Request> seen;
    QList<QStringList> crops;
    QVariant cropAnswer;
    QStringList helpTopics;
};

// A page's pictures are listed, its background after them; a picture chosen and fetched with
// OK closes the dialog with the picture's own web address.
TEST_F(WebPicture, APagesPicturesAreListedAndOKFetchesTheOneChosen)
{
    const QString page = http.url(QStringLiteral("page.htm"));
    const QString folder = http.url(QStringLiteral("pictures"));
    Dialog d;
    run(d, [&](Dialog &w) {
        auto *box = w.findChild<QComboBox *>(QStringLiteral("cboURL"));
        EXPECT_EQ(box->count(), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("http://"));
        EXPECT_FALSE(button(w, "cmdOK")->isEnabled());
        EXPECT_FALSE(button(w, "cmdCropResize")->isEnabled());
        EXPECT_EQ(button(w, "cmdCropResize")->text(), QStringLiteral("&Crop"));
        EXPECT_FALSE(button(w, "cmdBackSelectWebPage")->isEnabled());

        open(w, page);
        EXPECT_EQ(history(), QStringList{page});
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 3, 20000);
        const QStringList listed{list(w)->item(0)->text(), list(w)->item(1)->text(), list(w)->item(2)->text()};
        EXPECT_EQ(listed, (QStringList{folder + QStringLiteral("/photo.jpg"), folder + QStringLiteral("/my.logo.GIF"),
                                       folder + QStringLiteral("/back.png")}));
        EXPECT_EQ(button(w, "cmdCropResize")->text(), QStringLiteral("&Crop Page"));
        EXPECT_TRUE(button(w, "cmdCropResize")->isEnabled());
        EXPECT_TRUE(button(w, "cmdBackSelectWebPage")->isEnabled());
        EXPECT_FALSE(button(w, "cmdOK")->isEnabled());
        EXPECT_NE(w.pageBrowser()->title(), QStringLiteral("scripts ran")) << "a page's script ran";

        w.tabs()->setActiveTab(1);
        EXPECT_FALSE(button(w, "cmdOK")->isEnabled()) << "no entry chosen yet";
        EXPECT_EQ(button(w, "cmdCropResize")->text(), QStringLiteral("&Crop/Resize"));
        EXPECT_TRUE(w.findChild<QWidget *>(QStringLiteral("fraPicture"))->isVisible());
        EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("fraPage"))->isVisible());
        // An entry chosen before the switch to the list enables OK at once.
        w.tabs()->setActiveTab(0);
        list(w)->setCurrentRow(0);
        w.tabs()->setActiveTab(1);
        EXPECT_TRUE(button(w, "cmdOK")->isEnabled());
        button(w, "cmdOK")->click();
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    EXPECT_EQ(d.TempName, temp + QStringLiteral("~photo.jpg"));
    EXPECT_EQ(QImageReader(d.TempName).size(), QSize(40, 30));
    EXPECT_EQ(d.PublishName, QStringLiteral("photo.jpg"));
    EXPECT_EQ(d.PublishLocation, folder);
    EXPECT_EQ(d.SourceName, d.PublishName);
    EXPECT_EQ(d.SourceLocation, d.PublishLocation);
}

// A picture address is not remembered and not scanned; a GIF becomes a JPEG file and the GIF
// file goes, while the result still names the GIF on the web.
TEST_F(WebPicture, APictureAddressIsShownAndAGifIsKeptAsJpeg)
{
    const QString gif = http.url(QStringLiteral("pictures/my.logo.GIF"));
    Dialog d;
    run(d, [&](Dialog &w) {
        open(w, gif);
        TRY_ASSERT_WITH_TIMEOUT(button(w, "cmdOK")->isEnabled(), 20000);
        EXPECT_FALSE(w.tabs()->TabEnabled(1));
        EXPECT_EQ(button(w, "cmdCropResize")->text(), QStringLiteral("&Crop/Resize"));
        EXPECT_TRUE(history().isEmpty());
        button(w, "cmdOK")->click();
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Temp/~[a-z]+[0-9]+\\.jpg$")).match(d.TempName).hasMatch())
        << d.TempName.toStdString();
    EXPECT_EQ(QImageReader(d.TempName).format(), QByteArray("jpeg"));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("~my.logo.GIF")));
    EXPECT_EQ(d.PublishName, QStringLiteral("my.logo.GIF"));
}

// Only a 2xx answer whose bytes read as a picture counts: anything else says so, leaves no
// file behind and keeps the dialog open.
TEST_F(WebPicture, AFetchThatIsNoPictureFailsAndLeavesNoFile)
{
    struct Case {
        const char *what;
        QString address;
        QString file;
    };
    const ClosedPort closed;
    const Case cases[] = {
        {"not found", http.url(QStringLiteral("pictures/missing.jpg")), QStringLiteral("~missing.jpg")},
        {"a page named as a picture", http.url(QStringLiteral("pictures/fake.jpg")), QStringLiteral("~fake.jpg")},
        {"no server", QStringLiteral("http://127.0.0.1:%1/gone.jpg").arg(closed.port()), QStringLiteral("~gone.jpg")},
    };
    Dialog d;
    run(d, [&](Dialog &w) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            w.findChild<QComboBox *>(QStringLiteral("cboURL"))->setEditText(c.address);
            boxes.push_back(QStringLiteral("There was an error getting the picture.\r\n\r\n"));
            w.cmdOK_Click();
            TRY_ASSERT_WITH_TIMEOUT(boxes.empty(), 10000);
            EXPECT_EQ(seen.last().title, QStringLiteral("Unable to Obtain Picture"));
            EXPECT_FALSE(QFile::exists(temp + c.file));
            EXPECT_FALSE(w.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->isVisible());
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.timer()->isActive());
        }
        w.reject();
    });
    EXPECT_TRUE(d.PublishName.isEmpty());
    EXPECT_TRUE(d.PublishLocation.isEmpty());
}

// A slow body moves the progress bar; a new fetch started meanwhile drops the slow one.
TEST_F(WebPicture, ProgressFollowsASlowBodyAndANewFetchReplacesIt)
{
    // A 2 x 1 picture in the plain-text pixmap format, sent in two halves.
    const QString body = QStringLiteral("P3 2 1 255 255 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0 0 0");
    const int half = body.size() / 2;
    ScriptedServer slow;
    ASSERT_TRUE(slow.start({QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 200 OK"),
                            QStringLiteral("send Content-Length: %1").arg(body.size()),
                            QStringLiteral("send Connection: close"), QStringLiteral("send "),
                            QStringLiteral("sendraw ") + body.left(half), QStringLiteral("sleep 2500"),
                            QStringLiteral("sendraw ") + body.mid(half), QStringLiteral("sleep 300")}));
    const QString slowAddress = QStringLiteral("http://127.0.0.1:%1/pictures/slow.ppm").arg(slow.port());
    Dialog d;
    run(d, [&](Dialog &w) {
        auto *bar = w.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        auto *box = w.findChild<QComboBox *>(QStringLiteral("cboURL"));
        box->setEditText(slowAddress);
        w.cmdOK_Click();
        EXPECT_TRUE(bar->isVisible());
        TRY_ASSERT_WITH_TIMEOUT(bar->value() > 0 && bar->value() < 100, 5000);
        EXPECT_TRUE(w.isVisible());
        // A total of 0 leaves the bar as it was.
        const int value = bar->value();
        w.m_oHTTPGet_Progress(5, 0);
        EXPECT_EQ(bar->value(), value);

        box->setEditText(http.url(QStringLiteral("pictures/photo.jpg")));
        w.cmdOK_Click();
        EXPECT_FALSE(QFile::exists(temp + QStringLiteral("~slow.ppm"))) << "the earlier fetch's file stays";
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    EXPECT_EQ(d.PublishName, QStringLiteral("photo.jpg"));
    QTest::qWait(3000); // the slow answer's end comes and is not taken
    EXPECT_EQ(d.TempName, temp + QStringLiteral("~photo.jpg"));
}

// Crop on a PNG address fetches the picture for the crop dialog; Crop on a page captures the
// page as shown. A crop dialog closed without a result keeps the dialog open, and OK then
// takes the picture unchanged.
TEST_F(WebPicture, CropFetchesOrCapturesAndHandsOverToTheCropDialog)
{
    const QString png = http.url(QStringLiteral("pictures/back.png"));
    Dialog d;
    run(d, [&](Dialog &w) {
        open(w, http.url(QStringLiteral("page.htm")));
        TRY_ASSERT_WITH_TIMEOUT(list(w)->count() == 3, 20000);
        cropAnswer = QVariant(); // cancelled
        w.cmdCropResize_Click();
        TRY_ASSERT_WITH_TIMEOUT(crops.size() == 1, 10000);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/Temp/~[a-z]+[0-9]+\\.bmp$")).match(crops[0][0]).hasMatch())
            << crops[0][0].toStdString();
        const QSize shot = QImageReader(crops[0][0]).size();
        const int bars = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        EXPECT_EQ(shot, w.pageBrowser()->size() - QSize(bars + 4, bars + 4));
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.cropRequested());

        open(w, png);
        TRY_ASSERT_WITH_TIMEOUT(button(w, "cmdOK")->isEnabled(), 20000);
        cropAnswer = QVariantMap{{QStringLiteral("PublishName"), QStringLiteral("back.jpg")},
                                 {QStringLiteral("PublishLocation"), QStringLiteral("http://www.example.com/pics")}};
        w.cmdCropResize_Click();
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    ASSERT_EQ(crops.size(), 2);
    EXPECT_EQ(crops[1], (QStringList{temp + QStringLiteral("~back.png"), QStringLiteral("back")}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Temp/~[a-z]+[0-9]+\\.jpg$")).match(d.TempName).hasMatch());
    EXPECT_EQ(d.PublishName, QStringLiteral("back.jpg"));
    EXPECT_EQ(d.PublishLocation, QStringLiteral("http://www.example.com/pics"));
    EXPECT_TRUE(d.SourceName.isEmpty());
    EXPECT_TRUE(d.SourceLocation.isEmpty());
}

// OK after a Crop whose fetch failed takes the picture as it is, not through the crop dialog.
TEST_F(WebPicture, OKClearsACropLeftPendingByAFailedFetch)
{
    Dialog d;
    run(d, [&](Dialog &w) {
        open(w, http.url(QStringLiteral("pictures/missing.jpg")));
        TRY_ASSERT_WITH_TIMEOUT(button(w, "cmdCropResize")->isEnabled(), 20000);
        boxes.push_back(QStringLiteral("There was an error getting the picture."));
        w.cmdCropResize_Click();
        TRY_ASSERT_WITH_TIMEOUT(boxes.empty(), 10000);
        EXPECT_TRUE(w.cropRequested());
        w.findChild<QComboBox *>(QStringLiteral("cboURL"))->setEditText(http.url(QStringLiteral("pictures/photo.jpg")));
        w.cmdOK_Click();
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    EXPECT_TRUE(crops.isEmpty());
    EXPECT_EQ(d.PublishName, QStringLiteral("photo.jpg"));
}

// The history keeps the last 20 page addresses, newest first, each once.
TEST_F(WebPicture, TheHistoryKeepsTwentyAddressesEachOnce)
{
    const ClosedPort closed;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(closed.port());
    Dialog d;
    run(d, [&](Dialog &w) {
        for (int i = 1; i <= 21; ++i)
            open(w, base + QStringLiteral("p%1/").arg(i));
        open(w, base.toUpper().replace(QStringLiteral("HTTP"), QStringLiteral("http")) + QStringLiteral("P5"));
        w.reject();
    });
    const QStringList kept = history();
    ASSERT_EQ(kept.size(), 20);
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral("/P5")));
    EXPECT_TRUE(kept[1].endsWith(QStringLiteral("/p21/")));
    EXPECT_EQ(kept.filter(QStringLiteral("p5"), Qt::CaseInsensitive).size(), 1);
    EXPECT_FALSE(kept.contains(base + QStringLiteral("p1/")));
    Dialog again;
    run(again, [&](Dialog &w) {
        EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("cboURL"))->count(), 20);
        w.reject();
    });
}

// The browser opens web addresses only: a local file typed in the box is not shown.
TEST_F(WebPicture, TheBrowserOpensOnlyWebAddresses)
{
    const QString local = QDir::tempPath() + QStringLiteral("/local-page.htm");
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>local</body></html>");
    }
    Dialog d;
    run(d, [&](Dialog &w) {
        open(w, QUrl::fromLocalFile(local).toString());
        QTest::qWait(500);
        EXPECT_NE(w.pageBrowser()->url(), QUrl::fromLocalFile(local));
        EXPECT_FALSE(button(w, "cmdCropResize")->isEnabled());
        w.reject();
    });
    QFile::remove(local);
}

// The preview of the entry chosen enables OK once it has loaded, also when it loaded while the
// list was out of sight; a preview that fails enables nothing.
TEST_F(WebPicture, ACompletedPreviewEnablesOKAndAFailedOneDoesNot)
{
    const QString photo = http.url(QStringLiteral("pictures/photo.jpg"));
    Dialog d;
    run(d, [&](Dialog &w) {
        open(w, http.url(QStringLiteral("broken.htm")));
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 2, 20000);
        ASSERT_EQ(list(w)->item(1)->text(), photo);
        QSignalSpy loads(w.previewBrowser(), &QWebEngineView::loadFinished);
        QPushButton *ok = button(w, "cmdOK");

        w.tabs()->setActiveTab(1);
        EXPECT_FALSE(ok->isEnabled());
        choose(w, 0);
        TRY_ASSERT_WITH_TIMEOUT(!loads.isEmpty() && w.previewBrowser()->url() == QUrl(list(w)->item(0)->text()), 10000);
        TRY_ASSERT_WITH_TIMEOUT(loads.last().at(0) == QVariant(false), 10000);
        QTest::qWait(200);
        EXPECT_FALSE(ok->isEnabled()) << "a preview that was not found enabled OK";

        loads.clear();
        choose(w, 1);
        TRY_ASSERT_WITH_TIMEOUT(!loads.isEmpty() && loads.last().at(0) == QVariant(true), 10000);
        EXPECT_EQ(w.previewBrowser()->url(), QUrl(photo));
        EXPECT_TRUE(ok->isEnabled());

        // Out of sight on the Browse tab the preview still loads; OK waits for the list.
        w.tabs()->setActiveTab(0);
        EXPECT_FALSE(ok->isEnabled());
        loads.clear();
        list(w)->setCurrentRow(0);
        list(w)->setCurrentRow(1);
        TRY_ASSERT_WITH_TIMEOUT(!loads.isEmpty() && loads.last().at(0) == QVariant(true), 10000);
        EXPECT_EQ(w.previewBrowser()->url(), QUrl(photo));
        EXPECT_FALSE(ok->isEnabled());
        w.tabs()->setActiveTab(1);
        EXPECT_TRUE(ok->isEnabled());
        w.reject();
    });
}

// Back takes the page browser to the page before, handled again as a completed page but not
// remembered anew; back at the blank page Back is disabled and the rest stays as it was.
TEST_F(WebPicture, BackReturnsToEarlierPagesAndStopsAtTheBlankPage)
{
    const QString page = http.url(QStringLiteral("page.htm"));
    const QString other = http.url(QStringLiteral("other.htm"));
    Dialog d;
    QSignalSpy blank(d.pageBrowser(), &QWebEngineView::loadFinished);
    run(d, [&](Dialog &w) {
        QPushButton *back = button(w, "cmdBackSelectWebPage");
        // The blank page shown first is the earliest page to go back to.
        TRY_ASSERT_WITH_TIMEOUT(!blank.isEmpty(), 10000);
        open(w, page);
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 3, 20000);
        open(w, other);
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 1, 20000);
        ASSERT_EQ(history(), (QStringList{other, page}));

        back->click();
        TRY_ASSERT_EQ_WITH_TIMEOUT(addressBox(w)->currentText(), page, 10000);
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 3, 20000);
        EXPECT_TRUE(back->isEnabled());
        EXPECT_EQ(history(), (QStringList{other, page}));

        back->click();
        EXPECT_FALSE(back->isEnabled());
        TRY_ASSERT_WITH_TIMEOUT(w.pageBrowser()->url().isLocalFile(), 10000);
        QTest::qWait(300);
        EXPECT_EQ(addressBox(w)->currentText(), page);
        EXPECT_EQ(list(w)->count(), 3);
        EXPECT_TRUE(button(w, "cmdCropResize")->isEnabled());
        EXPECT_EQ(button(w, "cmdCropResize")->text(), QStringLiteral("&Crop Page"));
        EXPECT_TRUE(w.tabs()->TabEnabled(1));
        w.reject();
    });
}

// F1 opens the help topic wherever the focus is, once a press, as Help does; Esc closes the
// dialog as Cancel does, taking nothing.
TEST_F(WebPicture, F1OpensTheHelpTopicAndEscClosesLikeCancel)
{
    struct Place {
        const char *what;
        std::function<QWidget *(Dialog &)> control;
    };
    const Place places[] = {
        {"address box", [](Dialog &w) -> QWidget * { return addressBox(w); }},
        {"picture list", [](Dialog &w) -> QWidget * { w.tabs()->setActiveTab(1); return list(w); }},
        {"page browser", [](Dialog &w) { return w.pageBrowser()->focusProxy(); }},
        {"Cancel", [](Dialog &w) -> QWidget * { return button(w, "cmdCancel"); }},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.what);
        helpTopics.clear();
        Dialog d;
        run(d, [&](Dialog &w) {
            QWidget *control = p.control(w);
            focus(w, control);
            QTest::keyClick(control, Qt::Key_F1);
            TRY_ASSERT_EQ(helpTopics.size(), 1);
            QTest::qWait(100);
            EXPECT_TRUE(w.isVisible());
            QTest::keyClick(control, Qt::Key_Escape);
            TRY_ASSERT(!w.isVisible());
        });
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(helpTopics, QStringList{QStringLiteral("v2/pictures.htm")});
        EXPECT_TRUE(d.TempName.isEmpty());
        EXPECT_TRUE(d.PublishName.isEmpty());
    }
    helpTopics.clear();
    Dialog d;
    run(d, [&](Dialog &w) {
        button(w, "cmdHelp")->click();
        button(w, "cmdCancel")->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(helpTopics, QStringList{QStringLiteral("v2/pictures.htm")});
}

// Enter in the address box opens the address and never presses OK; on a button it presses
// that button; anywhere else it presses OK, the default button again once the box is left.
TEST_F(WebPicture, EnterOpensTheAddressInTheBoxAndPressesOKElsewhere)
{
    const QString photo = http.url(QStringLiteral("pictures/photo.jpg"));
    Dialog d;
    run(d, [&](Dialog &w) {
        QComboBox *box = addressBox(w);
        QPushButton *ok = button(w, "cmdOK");
        QPushButton *back = button(w, "cmdBackSelectWebPage");
        EXPECT_TRUE(ok->isDefault());
        focus(w, box);
        EXPECT_FALSE(ok->isDefault());
        TRY_ASSERT_EQ(box->lineEdit()->selectedText(), QStringLiteral("http://"));
        QTest::keyClicks(box, photo);
        QTest::keyClick(box, Qt::Key_Return);
        TRY_ASSERT_WITH_TIMEOUT(ok->isEnabled(), 20000);
        EXPECT_EQ(w.pageBrowser()->url(), QUrl(photo));
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::qWait(300);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.downloading()) << "Enter in the address box pressed OK";

        // On the focused Back button Enter goes back (to the blank page), not to OK.
        focus(w, back);
        EXPECT_FALSE(ok->isDefault());
        QTest::keyClick(back, Qt::Key_Return);
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.downloading());

        open(w, http.url(QStringLiteral("page.htm")));
        TRY_ASSERT_EQ_WITH_TIMEOUT(list(w)->count(), 3, 20000);
        w.tabs()->setActiveTab(1);
        focus(w, list(w));
        EXPECT_TRUE(ok->isDefault());
        QTest::keyClick(list(w), Qt::Key_Home);
        EXPECT_EQ(list(w)->currentRow(), 0);
        TRY_ASSERT_WITH_TIMEOUT(ok->isEnabled(), 10000);
        QTest::keyClick(list(w), Qt::Key_Return);
        TRY_ASSERT_WITH_TIMEOUT(!w.isVisible(), 10000);
    });
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.PublishName, QStringLiteral("photo.jpg"));
}

}
