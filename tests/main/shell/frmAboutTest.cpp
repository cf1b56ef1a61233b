/*
 * Checks how the About box formats the version, lays itself out and handles its link, with the
 * opening of web addresses caught by the test.
 */
#include "main/shell/frmAbout.h"

#include "main/shell/frmBrevant.h"
#include "platform/ShellOpen.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(frmAboutTest, TheVersionLineHasAtLeastTwoMinorAndFourRevisionDigits)
{
    // Padding fills up but never cuts: 1 becomes 01, 12 becomes 0012, and 56789 keeps its five
    // digits.
    const struct {
        int major, minor, revision;
        const char *line;
    } cases[] = {{2, 1, 12, "Brevant 2.01.0012"}, {2, 0, 3, "Brevant 2.00.0003"}, {12, 34, 56789, "Brevant 12.34.56789"}};
    for (const auto &c : cases)
        EXPECT_EQ(frmAbout::VersionLine(c.major, c.minor, c.revision), QLatin1String(c.line));
}

TEST(frmAboutTest, TheBoxShowsNameVersionNoticeAndOpensTheSiteWithoutClosing)
{
    // Set before the box is constructed, as the link's text and address are expected to carry it.
    modBrevant::m_sWebDomain = QStringLiteral("brevant.example");
    QList<QUrl> opened;
    // Records the address instead of starting a browser, and true reports success.
    ShellOpen::setOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Brevant"));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about.windowIcon().isNull());
    // At 15 twips to the pixel, 5745 / 15 = 383 and 2190 / 15 = 146.
    EXPECT_EQ(about.size(), QSize(383, 146)); // 5745 x 2190 twips
    auto *version = about.findChild<QLabel *>(QStringLiteral("labVersion"));
    EXPECT_EQ(version->text(), frmAbout::VersionLine(BVN_VERSION_MAJOR, BVN_VERSION_MINOR, BVN_VERSION_PATCH));
    auto *link = about.findChild<QLabel *>(QStringLiteral("Label2"));
    EXPECT_EQ(link->text(), QStringLiteral("www.brevant.example"));
    EXPECT_EQ(link->x(), 245); // 3675 twips, whatever the host's length
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label1"))->text().count(QLatin1Char('\n')), 2);

    // Unlike exec(), open() returns at once, so the test can click and press keys.
    about.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.brevant.example/")));
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}
