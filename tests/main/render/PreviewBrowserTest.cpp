#include "main/render/PreviewBrowser.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

TEST(PreviewBrowser, AnArticlesScriptDoesNotRun)
{
    const QString path = TestEnvironment::home() + QStringLiteral("page.htm");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>before</title></head><body><p>text</p>"
            "<script>document.title = 'after';</script></body></html>");
    f.close();

    PreviewBrowser browser;
    browser.resize(400, 300);
    browser.Navigate(path);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    auto *view = browser.findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(15000));
    EXPECT_TRUE(loaded.first().first().toBool());
    QTest::qWait(200);
    EXPECT_EQ(view->title(), QStringLiteral("before"));
}
