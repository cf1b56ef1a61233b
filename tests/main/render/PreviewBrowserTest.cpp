#include "main/render/PreviewBrowser.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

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
        browser.resize(400, 300);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        auto *view = browser.findChild<QWebEngineView *>();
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
