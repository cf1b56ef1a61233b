#include "main/render/PreviewBrowser.h"

#include "platform/Clock.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The preview on the screen, with the view its engine made; null when either is missing.
QWebEngineView *shown(PreviewBrowser &browser)
{
    browser.resize(400, 300);
    browser.show();
    if (!QTest::qWaitForWindowExposed(&browser))
        return nullptr;
    return browser.findChild<QWebEngineView *>();
}

}

// A preview's own page and the page the program prepares ahead of the first preview (which
// that preview takes over) keep the same rules.
TEST(PreviewBrowser, AnArticlesScriptDoesNotRun)
{
    const QString path = TestEnvironment::home() + QStringLiteral("page.htm");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>before</title></head><body><p>text</p>"
            "<script>document.title = 'after';</script></body></html>");
    f.close();

    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "page prepared ahead" : "page of its own");
        if (prepared)
            PreviewBrowser::PrepareEngine();
        PreviewBrowser browser;
        QWebEngineView *view = shown(browser);
        ASSERT_NE(view, nullptr);
        // The prepared page comes with the blank page it started on.
        EXPECT_EQ(view->page()->requestedUrl(), prepared ? QUrl::fromLocalFile(PreviewBrowser::BlankPage()) : QUrl());
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, &browser, [&](bool ok) {
            loaded = loaded || (ok && view->url() == QUrl::fromLocalFile(path));
        });
        browser.Navigate(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 15000));
        QTest::qWait(200);
        EXPECT_EQ(view->title(), QStringLiteral("before"));
    }
}

// A page that cannot be shown is never a blank preview: the preview says why in the page's
// place and tells its owner; the next page that loads takes its place again.
TEST(PreviewBrowser, APageThatCannotBeShownSaysSo)
{
    const QString good = TestEnvironment::home() + QStringLiteral("good.htm");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>good</title></head><body><p>text</p></body></html>");
    f.close();
    // A named pipe nobody writes into: its load starts and never ends. The engine's reader still
    // waiting on it at the end is let go, so that the engine can end with the test.
    const QString endless = TestEnvironment::home() + QStringLiteral("endless.htm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(endless).constData(), 0600), 0);
    const std::unique_ptr<void, std::function<void(void *)>> letGo(reinterpret_cast<void *>(1), [&](void *) {
        const int writer = ::open(QFile::encodeName(endless).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    });

    struct Case {
        const char *why;
        QString page;
        std::function<void(PreviewBrowser &, QWebEngineView *, Clock::TestClock &)> after; // what then happens
        const char *told;
    };
    const Case cases[] = {
        {"a file that is not there", TestEnvironment::home() + QStringLiteral("missing.htm"), {}, "file is not there"},
        {"a load that never ends, once the preview's patience is over", endless,
         [](PreviewBrowser &, QWebEngineView *view, Clock::TestClock &clock) {
             QSignalSpy started(view, &QWebEngineView::loadStarted);
             TRY_ASSERT_WITH_TIMEOUT(!started.isEmpty(), 15000);
             clock.advance(PreviewBrowser::LoadPatienceMs);
         },
         "did not finish loading within 20 seconds"},
        {"the page's process killed once the page is shown", good,
         [](PreviewBrowser &, QWebEngineView *view, Clock::TestClock &) {
             QSignalSpy loaded(view, &QWebEngineView::loadFinished);
             TRY_ASSERT_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
             ASSERT_EQ(loaded.first().at(0), QVariant(true));
             ASSERT_GT(view->page()->renderProcessPid(), 0);
             ::kill(pid_t(view->page()->renderProcessPid()), SIGKILL);
         },
         "process of the page ended"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Clock::TestClock clock;
        Clock::install(&clock);
        PreviewBrowser browser;
        QWebEngineView *view = shown(browser);
        ASSERT_NE(view, nullptr);
        QSignalSpy failed(&browser, SIGNAL(LoadFailed(QString)));
        browser.Navigate(c.page);
        if (c.after)
            c.after(browser, view, clock);
        TRY_ASSERT_WITH_TIMEOUT(failed.count() == 1, 15000);
        EXPECT_TRUE(failed.first().at(0).toString().contains(QLatin1String(c.told))) << failed.first().at(0).toString().toStdString();
        auto *message = browser.findChild<QLabel *>(QStringLiteral("labLoadError"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_FALSE(view->isVisible()) << "the message takes the page's place";
        EXPECT_TRUE(message->text().contains(QLatin1String(c.told))) << message->text().toStdString();
        EXPECT_TRUE(message->text().contains(QFileInfo(c.page).fileName())) << message->text().toStdString();
        EXPECT_EQ(browser.LoadError(), failed.first().at(0).toString());

        // The next page that loads is shown again.
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, &browser, [&](bool ok) {
            loaded = loaded || (ok && view->url() == QUrl::fromLocalFile(good));
        });
        browser.Navigate(good);
        TRY_ASSERT_WITH_TIMEOUT(loaded, 15000);
        EXPECT_FALSE(message->isVisible());
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(browser.LoadError(), QString());
        EXPECT_EQ(failed.count(), 1);
        Clock::install(nullptr);
    }
}

// A preview shows each picture of the user's web site that the picture library has a copy of
// from that copy, so that it looks like the page the members will see, and still fetches
// nothing from the network: neither those pictures nor any other. The page's file stays as the
// program wrote it, and its relative addresses lead where they did.
TEST(PreviewBrowser, APictureOnTheWebSiteIsShownFromItsCopyHere)
{
    // The user's web site, which must never be asked.
    QTcpServer site;
    ASSERT_TRUE(site.listen(QHostAddress::LocalHost));
    int asked = 0;
    QObject::connect(&site, &QTcpServer::newConnection, &site, [&] {
        while (QTcpSocket *s = site.nextPendingConnection()) {
            ++asked;
            s->close();
        }
    });
    const QString web = QStringLiteral("http://127.0.0.1:%1/pics").arg(site.serverPort());

    const QString data = TestEnvironment::home() + QStringLiteral("data/");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Cache")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Preview")));
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/thankyou.jpg"), "JPEG"));
    ASSERT_TRUE(picture.save(data + QStringLiteral("Preview/beside.png"), "PNG"));
    Db::OpenOptions options;
    options.create = true;
    modBrevant::m_oMainDatabase = Db::open(data + QStringLiteral("bvn.mdb"), QStringLiteral("test.render.preview"), options);
    const std::unique_ptr<void, std::function<void(void *)>> closeDb(reinterpret_cast<void *>(1), [](void *) {
        modBrevant::m_oMainDatabase.close();
    });
    modSchema::CreateMainDatabase(modBrevant::m_oMainDatabase);
    modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("thankyou.jpg")},
                                                              {QStringLiteral("CacheType"), modSchema::CacheType::Picture},
                                                              {QStringLiteral("PublishLocation"), web + u'/'},
                                                              {QStringLiteral("PublishName"), QStringLiteral("thankyou.jpg")}});

    // A card's logo as its template names it, an article's picture as the editor writes it (the
    // folder and the name joined by a "/"), a table's background, a picture the library does not
    // have, and one beside the page.
    const QByteArray page = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<img id=\"logo\" src=\"%1/thankyou.jpg\">"
        "<img id=\"article\" src='%1//THANKYOU.jpg' border=0>"
        "<table><tr><td id=\"cell\" background=%1/thankyou.jpg>x</td></tr></table>"
        "<img id=\"missing\" src=\"%1/elsewhere.jpg\">"
        "<img id=\"beside\" src=\"beside.png\">"
        "</body></html>").arg(web).toUtf8();
    const QString path = data + QStringLiteral("Preview/7_email_20050102.htm");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page);
    f.close();

    PreviewBrowser browser;
    QWebEngineView *view = shown(browser);
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    browser.Navigate(path);
    TRY_ASSERT_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
    ASSERT_EQ(loaded.first().at(0), QVariant(true));
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(browser.LoadError(), QString());

    // What the page shows, read from the test's side (the page's own scripts do not run).
    QVariant widths;
    bool answered = false;
    view->page()->runJavaScript(
        QStringLiteral("['logo', 'article', 'missing', 'beside'].map(function (id) {"
                       "  return document.getElementById(id).naturalWidth; }).join(',') + ';' +"
                       "getComputedStyle(document.getElementById('cell')).backgroundImage"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant &result) {
            widths = result;
            answered = true;
        });
    TRY_ASSERT_WITH_TIMEOUT(answered, 15000);
    const QString seen = widths.toString();
    EXPECT_TRUE(seen.startsWith(QLatin1String("7,7,0,7;"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QUrl::fromLocalFile(data + QStringLiteral("Cache/thankyou.jpg")).toString(QUrl::FullyEncoded)))
        << seen.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0) << "the preview fetched from the web site";
    EXPECT_FALSE(site.hasPendingConnections());

    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), page) << "the page's file is left as the program wrote it";
}
