// The content area dialog through its real window: the fields given and returned through OK
// and Cancel, the font and size lists, the colour buttons with the colour dialog answered by
// the test, the subtemplate list and the colours its delegate paints, the template as the
// subtemplate preview takes it, the tabs and F1.

#include "main/templates/frmContentArea.h"

#include "main/ground/MyTab.h"
#include "main/templates/clsPreview.h"
#include "platform/MessageBox.h"
#include "support/ModalDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Two subtemplate records joined by the $Subtemplate$ separator. Each is a path followed by
// comma-separated numbers: background colour, text colour and a default flag. In the first,
// 16777215 is white, 0 is black and -1 marks the default; in the second, both colours are -1,
// meaning unset.
const QString kRecords = QStringLiteral("a.hbv,16777215,0,-1$Subtemplate$b.hbv,-1,-1,0");

// Every test drives a real modal dialog, so anything that would wait for a user is answered from
// here. A test queues its colour answers and then clicks; the answerer hands them out and records
// what the dialog asked for.
class ContentArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            if (r.formName == QLatin1String("frmColorSelection")) {
                // Recorded before the queue is checked, so even an unexpected opening leaves its
                // strip behind.
                strips.push_back(r.extra.toMap().value(QStringLiteral("ColorArray")).toString());
                if (colours.empty()) {
                    ADD_FAILURE() << "colour dialog not expected";
                    // An invalid QVariant is also how a test says the colour dialog was cancelled.
                    return QVariant();
                }
                const QVariant answer = colours.front();
                colours.pop_front();
                return answer;
            }
            ADD_FAILURE() << "unexpected box: " << r.text.toStdString();
            return int(MessageBox::Abort);
        });
        frmContentArea::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        // Both hooks are static and their lambdas hold this fixture's pointer, so they must be
        // cleared before the fixture is destroyed.
        frmContentArea::setHelpHook({});
        MessageBox::setAnswerer({});
        // An answer left over means that a colour button did not open its dialog.
        EXPECT_TRUE(colours.empty());
    }

    // A dialog given one area's values; `act` runs while it is up, then it must have closed.
    void run(frmContentArea &d, const std::function<void(frmContentArea &)> &act)
    {
        d.setWorkingFolder(dir.path());
        // Armed before exec(), which blocks until the dialog closes; act therefore has to end by
        // closing it. The ASSERT only leaves this lambda, so with the wrong window on top act is
        // skipped and the test goes on.
        OnNextModal([&](QDialog *up) {
            ASSERT_EQ(up, &d);
            act(d);
        });
        d.exec();
    }
    // Colours carry red in the low byte, so 16711680 (0xFF0000) is blue and 255 is red. The font
    // name, the size 7 and the leading separator are odd on purpose: each makes the dialog handle
    // a value its lists don't hold as given.
    static void given(frmContentArea &d)
    {
        d.BackgroundColor = 16777215;
        d.TextColor = 0;
        d.LinkColor = 16711680;
        d.ShowTitles = 1;
        d.BackToTop = 0;
        d.MyFontName = QStringLiteral("no such font at all");
        d.MyFontSize = 7;
        d.ColorArray = QStringLiteral("255");
        d.m_sSubtemplates = QStringLiteral("$Subtemplate$") + kRecords + QStringLiteral("$Subtemplate$c.hbv");
    }

    QTemporaryDir dir;
    // One answer per opening of the colour dialog, taken from the front.
    std::deque<QVariant> colours;
    // The ColorArray passed at each opening, in order.
    QStringList strips;
    QStringList topics;
};

TEST_F(ContentArea, OkWithoutChangesGivesBackTheValuesAsTheListsHoldThem)
{
    frmContentArea d;
    given(d);
    run(d, [&](frmContentArea &up) {
        auto *fonts = up.findChild<QComboBox *>(QStringLiteral("cboFontName"));
        EXPECT_EQ(fonts->currentText(), QStringLiteral("no such font at all")) << "a font not installed here stays the area's";
        const int at = fonts->currentIndex();
        // Both comparisons are strict, so a neighbour that differs only in case would fail as a
        // duplicate.
        EXPECT_TRUE(at == 0 || fonts->itemText(at - 1).compare(fonts->currentText(), Qt::CaseInsensitive) < 0);
        EXPECT_TRUE(at == fonts->count() - 1 || fonts->itemText(at + 1).compare(fonts->currentText(), Qt::CaseInsensitive) > 0)
            << "in its place in the sorted list";
        EXPECT_EQ(up.findChild<QComboBox *>(QStringLiteral("cboFontSize"))->currentText(), QStringLiteral("10")) << "7 is not offered";
        // The leading separator makes four pieces of the string, the first one empty, which leaves
        // a.hbv, b.hbv and c.hbv.
        EXPECT_EQ(up.findChild<QTreeWidget *>(QStringLiteral("lvwSubtemplates"))->topLevelItemCount(), 3) << "empty records are skipped";
        up.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.MyFontName, QStringLiteral("no such font at all"));
    // The size the list fell back to is what OK writes, so the given 7 is not kept.
    EXPECT_EQ(d.MyFontSize, 10);
    EXPECT_EQ(d.BackgroundColor, 16777215);
    EXPECT_EQ(d.LinkColor, 16711680);
    EXPECT_EQ(d.ShowTitles, 1);
    EXPECT_EQ(d.BackToTop, 0);
    // The leading separator is gone too: the string is rebuilt from the list's rows.
    EXPECT_EQ(d.m_sSubtemplates, kRecords + QStringLiteral("$Subtemplate$c.hbv,")) << "a record without a comma gets one";
}

TEST_F(ContentArea, CancelLeavesTheFieldsAsGiven)
{
    frmContentArea d;
    given(d);
    // An offered size this time, so that choosing another entry below is a real change that Cancel
    // has to drop.
    d.MyFontSize = 24;
    run(d, [&](frmContentArea &up) {
        EXPECT_EQ(up.findChild<QComboBox *>(QStringLiteral("cboFontSize"))->currentText(), QStringLiteral("24"));
        up.findChild<QCheckBox *>(QStringLiteral("chkBackToTop"))->setChecked(true);
        up.findChild<QComboBox *>(QStringLiteral("cboFontSize"))->setCurrentIndex(0);
        // Must be queued before the click, because the colour dialog is answered while click() is
        // still running.
        colours.push_back(255);
        up.findChild<QPushButton *>(QStringLiteral("cmdColor_0"))->click();
        QTest::keyClick(&up, Qt::Key_Escape);
    });
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.BackToTop, 0);
    EXPECT_EQ(d.MyFontSize, 24);
    EXPECT_EQ(d.BackgroundColor, 16777215);
    EXPECT_EQ(d.MyFontName, QStringLiteral("no such font at all"));
}

TEST_F(ContentArea, ColourButtonsOfferTheTemplateColoursOnceEach)
{
    frmContentArea d;
    given(d);
    run(d, [&](frmContentArea &up) {
        colours.push_back(65280);     // green for the text
        up.findChild<QPushButton *>(QStringLiteral("cmdColor_1"))->click();
        colours.push_back(QVariant()); // cancelled: the link swatch stays
        up.findChild<QPushButton *>(QStringLiteral("cmdColor_2"))->click();
        up.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(strips.size(), 2);
    // The strip is tab-separated: the template's own ColorArray (255) first, then the area's
    // background, text and link colours.
    EXPECT_EQ(strips[0], QStringLiteral("255\t16777215\t0\t16711680"));
    // Black (0) stays in the strip although the text colour has just changed from it to 65280.
    EXPECT_EQ(strips[1], QStringLiteral("255\t16777215\t0\t16711680\t65280")) << "the picked colour joins the strip";
    EXPECT_EQ(d.TextColor, 65280);
    EXPECT_EQ(d.LinkColor, 16711680);
}

TEST_F(ContentArea, SubtemplateListShowsItsColoursAndTheDefaultInBold)
{
    frmContentArea d;
    given(d);
    run(d, [&](frmContentArea &up) {
        auto *list = up.findChild<QTreeWidget *>(QStringLiteral("lvwSubtemplates"));
        ASSERT_GE(list->topLevelItemCount(), 2);
        EXPECT_TRUE(list->topLevelItem(0)->font(0).bold());
        EXPECT_FALSE(list->topLevelItem(1)->font(0).bold());
        // The row keeps the record's text after its first comma, which is the tag format
        // CellColors reads below.
        EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("16777215,0,-1"));
        up.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    const QPalette p;
    using D = SubtemplateColorDelegate;
    const struct {
        QString tag;
        int column;
        // A colour left as {} is an invalid QColor, meaning the delegate sets nothing for that
        // part of the cell.
        QColor background, text;
        const char *why;
    } cases[] = {
        {QStringLiteral("16777215,0,-1"), 0, Qt::white, Qt::black, "the path in its own colours"},
        {QStringLiteral("16777215,0,-1"), 1, Qt::white, {}, "the background cell"},
        {QStringLiteral("16777215,0,-1"), 2, Qt::black, {}, "the text colour as a filled cell"},
        {QStringLiteral("255,16711680,0"), 0, Qt::red, Qt::blue, "red in the low byte"},
        {QStringLiteral("-1,-1,0"), 0, p.color(QPalette::Base), p.color(QPalette::Text), "unset: the window's own"},
        {QStringLiteral("x"), 2, p.color(QPalette::Text), {}, "not a number, or missing"},
        {QString(), 0, {}, {}, "an empty tag changes nothing"},
    };
    for (const auto &c : cases) {
        // For example, "255,16711680,0" in column 0 gives a red background with blue text. Column
        // 1 would fill with the first number and column 2 with the second, each falling back to
        // the palette when it is unset or unreadable.
        const D::Cell cell = D::CellColors(c.tag, c.column, p);
        EXPECT_EQ(cell.background, c.background) << c.why;
        EXPECT_EQ(cell.text, c.text) << c.why;
    }
}

TEST_F(ContentArea, TemplateKeepsOnlyItsNewsletterSection)
{
    const QString page = clsPreview().TemplateText();
    const QString kept = frmContentArea::PrepareTemplateHTML(page);
    EXPECT_TRUE(kept.contains(QStringLiteral("[bvn_contentarealist]")));
    EXPECT_FALSE(kept.contains(QStringLiteral("Calendar of Events")));
    EXPECT_FALSE(kept.contains(QStringLiteral("bvn_start")));
    EXPECT_FALSE(kept.contains(QStringLiteral("bvn_templatewizard")));
    EXPECT_TRUE(kept.contains(QStringLiteral("bvn_archive_issuedate"))) << "the options comment stands outside the sections";
    const QString own = QStringLiteral("<html><!-- bvn_startcard:x:bvn_endcard --></html>");
    // Without the bvn_templatewizard marker nothing is cut, even though this page holds a start
    // and end pair.
    EXPECT_EQ(frmContentArea::PrepareTemplateHTML(own), own) << "a custom template stays whole";
    // An end marker before its start: the cutting ends.
    const QString odd = QStringLiteral("<!-- bvn_templatewizard -->a:bvn_endcard --><!-- bvn_startcard:b");
    // Only the wizard comment is removed; the unmatched markers stay, and the call has to return
    // instead of searching on.
    EXPECT_EQ(frmContentArea::PrepareTemplateHTML(odd), QStringLiteral("a:bvn_endcard --><!-- bvn_startcard:b"));

    // Read from the cached copy, which is a plain name inside Cache.
    QDir(dir.path()).mkpath(QStringLiteral("Cache"));
    QFile f(dir.filePath(QStringLiteral("Cache/t.htm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.toUtf8());
    // Closed first so that the whole page is on disk when the dialog reads it.
    f.close();
    // The second name leads back to the very same file, so its empty result shows that the name
    // was refused and not that the file was missing.
    for (const auto &[name, expected] : {std::pair{QStringLiteral("t.htm"), kept}, std::pair{QStringLiteral("../Cache/t.htm"), QString()}}) {
        frmContentArea d;
        d.Template = name;
        // Cancel is enough here, because the template is loaded whatever the dialog's result.
        run(d, [](frmContentArea &up) { up.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
        EXPECT_EQ(d.TemplateHTML(), expected) << name.toStdString();
    }
}

TEST_F(ContentArea, TabsSwitchThePagesAndF1OpensHelp)
{
    frmContentArea d;
    run(d, [&](frmContentArea &up) {
        auto *tabs = up.findChild<MyTab *>(QStringLiteral("tabMain"));
        EXPECT_EQ(tabs->Caption(1), QStringLiteral("Content Subtemplates"));
        auto *properties = up.findChild<QWidget *>(QStringLiteral("fraContentArea"));
        auto *subtemplates = up.findChild<QWidget *>(QStringLiteral("fraSubtemplates"));
        // isVisible() is true only while the window itself is shown, so the pages have to be
        // checked inside the run.
        EXPECT_TRUE(properties->isVisible());
        EXPECT_FALSE(subtemplates->isVisible());
        tabs->setActiveTab(1);
        EXPECT_FALSE(properties->isVisible());
        EXPECT_TRUE(subtemplates->isVisible());
        tabs->setActiveTab(0);
        EXPECT_TRUE(properties->isVisible());
        auto *size = up.findChild<QComboBox *>(QStringLiteral("cboFontSize"));
        size->setFocus();
        // The key goes to a child control with the focus, not to the dialog, so F1 has to work
        // from inside a field.
        QTest::keyClick(size, Qt::Key_F1);
        EXPECT_EQ(topics, QStringList{QStringLiteral("v2/brevant_tags.htm")});
        QTest::keyClick(&up, Qt::Key_Return);
    });
    EXPECT_EQ(d.result(), QDialog::Accepted) << "Enter is OK";
}

}
