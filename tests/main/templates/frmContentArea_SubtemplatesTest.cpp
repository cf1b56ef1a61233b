// The content area dialog's subtemplates page on a data folder made by the set-up step: adding
// files (Cache rows and copies, a file listed twice, a shared source, a comma in the path),
// the colours read from comments and tags, the preview inside the template, the popup's
// default and colour commands, and removing with confirmation. Dialogs are answered by the test.

#include "main/templates/frmContentArea.h"

#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ModalDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Nothing here waits for a person. Each box the dialog opens takes the front entry of `answers`,
// so a test queues its answers in the order the boxes come, before it runs the command that asks.
class Subtemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("subtemplates.main"));
        // The name or text is noted before the queue is looked at, so `boxes` also holds a box
        // nobody expected. Such a box fails the test and gets an invalid QVariant, which lets the
        // run go on.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            boxes << (r.formName.isEmpty() ? r.text : r.formName);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected: " << r.formName.toStdString() << " " << r.text.toStdString();
                return QVariant();
            }
            const QVariant a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The dialog is destroyed while the answerer and the database are still in place.
        d.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        // An answer left over means that a box the test counted on never came up.
        EXPECT_TRUE(answers.empty());
    }
    // Writing the same name again replaces the content, which the copy test uses to change a
    // source between two dialogs. The file is closed on return, so its text is on disk before the
    // dialog reads it.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = data + QStringLiteral("subs/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The dialog, open with `records`, its page's commands run by `act`.
    void open(const QString &records, const std::function<void()> &act, const QString &area = QStringLiteral("(default)"))
    {
        d = std::make_unique<frmContentArea>();
        d->setWorkingFolder(data);
        d->ContentArea = area;
        d->m_sSubtemplates = records;
        d->ColorArray = QStringLiteral("255");
        // The handler has to be in place before exec(), which returns only when the dialog closes.
        // The click on cmdOK ends it, and `d` lives on so that a test can read m_sSubtemplates
        // afterwards.
        OnNextModal([&](QDialog *) {
            list = d->findChild<QTreeWidget *>(QStringLiteral("lvwSubtemplates"));
            act();
            d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        d->exec();
    }
    void add(const QString &path)
    {
        // The path is queued first because the command asks for its file before it returns.
        answers.push_back(QVariantMap{{QStringLiteral("FileName"), path}});
        d->cmdAddSubtemplate_Click();
    }
    int cacheRows() const
    {
        return modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE CacheType = 3")).toInt();
    }

    QString data;
    std::unique_ptr<frmContentArea> d;
    // Set by open() just before `act` runs; a test that starts its dialog itself looks the list up
    // on its own.
    QTreeWidget *list = nullptr;
    std::deque<QVariant> answers;
    QStringList boxes;
};

// Colours are numbers with red in the lowest byte: "#0000FF" becomes 0xFF0000, or 16711680, and
// "FF0000" becomes 255. A colour that is not found is -1, which keeps it apart from black, 0.
TEST(SubtemplateColours, CommentsFirstThenTheTagsBeforeTheArticle)
{
    const struct {
        QString text;
        qint32 background, textColour;
        const char *why;
    } cases[] = {
        {QStringLiteral("<!-- bvn_bgcolor=\"#FFFFFF\" --><!-- bvn_textcolor='000000' -->[bvn_article]"), 16777215, 0, "both comments"},
        {QStringLiteral("<!-- bvn_bgcolor=FF000 --><table><tr><td bgcolor=\"#00FF00\">[bvn_article]"), -1, -1,
         "five digits: no colour, and no other place is searched"},
        {QStringLiteral("<table><tr><td bgcolor=\"#0000FF\"><font color=\"FF0000\">[bvn_article]</font>"), 16711680, 255,
         "the nearest tags before the article"},
        {QStringLiteral("<td bgcolor=00FF00>x</td><p>no article here</p><td bgcolor=FF0000>"), 65280, -1,
         "without the marker only the first tag counts"},
    };
    for (const auto &c : cases) {
        const auto [bg, fg] = frmContentArea::SubtemplateColors(c.text);
        EXPECT_EQ(bg, c.background) << c.why;
        EXPECT_EQ(fg, c.textColour) << c.why;
    }
}

// A record is path, background, text colour and default mark, parted by commas, and $Subtemplate$
// stands between records. White.hbv gives 16777215 and 0 from its comments; plain.htm names no
// colour and gives -1 twice. The mark is empty for both.
TEST_F(Subtemplates, AddCopiesOnceAndListsTheColours)
{
    const QString white = file(QStringLiteral("White.hbv"), "<!-- bvn_bgcolor=\"FFFFFF\" --><!-- bvn_textcolor=\"000000\" -->[bvn_article]");
    const QString plain = file(QStringLiteral("plain.htm"), "[bvn_article]");
    open(QString(), [&] {
        // isHidden() reads the button's own state, so the check does not depend on the page around
        // it being on screen.
        EXPECT_TRUE(d->findChild<QToolButton *>(QStringLiteral("cmdRemoveSubtemplate"))->isHidden());
        add(white);
        add(plain);
        add(file(QStringLiteral("WHITE.hbv"), "[bvn_article]"));
        EXPECT_FALSE(d->findChild<QToolButton *>(QStringLiteral("cmdRemoveSubtemplate"))->isHidden());
    });
    EXPECT_EQ(d->m_sSubtemplates, white + QStringLiteral(",16777215,0,$Subtemplate$") + plain + QStringLiteral(",-1,-1,"))
        << "the same path in other letters adds nothing";
    // Three adds leave two rows, because the third path differs from the first only in its letter
    // case.
    EXPECT_EQ(cacheRows(), 2);
    // A second dialog adding the same source refreshes its copy and adds no row.
    file(QStringLiteral("White.hbv"), "changed [bvn_article]");
    // This list starts empty, so its own check for duplicates cannot stop the add. The row count
    // stays at 2 only because the row of the same source is found and used again.
    open(QString(), [&] { add(white); });
    EXPECT_EQ(cacheRows(), 2);
    // SourceName holds the bare file name, and CacheName is the name of the copy inside the Cache
    // folder.
    const QString copy = modBrevant::m_oMainDatabase
                             .scalar(QStringLiteral("SELECT CacheName FROM Cache WHERE SourceName = 'White.hbv'"))
                             .toString();
    QFile f(data + QStringLiteral("Cache/") + copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("changed [bvn_article]"));
}

// The comma parts the fields of a record, so a path holding one could not be read back. Two boxes
// come up, the file dialog and then the refusal, which is why two answers are queued and the
// message is boxes[1].
TEST_F(Subtemplates, PathWithACommaIsRefused)
{
    const QString odd = file(QStringLiteral("a,b.hbv"), "[bvn_article]");
    open(QString(), [&] {
        answers.push_back(QVariantMap{{QStringLiteral("FileName"), odd}});
        answers.push_back(int(MessageBox::OK));
        d->cmdAddSubtemplate_Click();
    });
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("comma")));
    EXPECT_EQ(d->m_sSubtemplates, QString());
    EXPECT_EQ(cacheRows(), 0);
}

TEST_F(Subtemplates, PreviewPutsTheSubtemplateInItsArea)
{
    const QString sub = file(QStringLiteral("side.hbv"), "<b>SIDE</b>");
    // The template of the dialog: its cached file names the Sidebar area.
    QDir().mkpath(data + QStringLiteral("Cache"));
    QFile t(data + QStringLiteral("Cache/tpl.htm"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<html>[bvn_contentarea] [BVN_CONTENTAREA_SIDEBAR]</html>");
    // Closed here, so that the template is complete on disk before the dialog reads it.
    t.close();
    const QString preview = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~subtemplate.htm");
    // Built by hand and not through open(), since this test sets a template and leaves by Cancel.
    d = std::make_unique<frmContentArea>();
    d->setWorkingFolder(data);
    d->Template = QStringLiteral("tpl.htm");
    d->ContentArea = QStringLiteral("Sidebar");
    OnNextModal([&](QDialog *) {
        add(sub);
        auto *l = d->findChild<QTreeWidget *>(QStringLiteral("lvwSubtemplates"));
        ASSERT_EQ(l->topLevelItemCount(), 1);
        d->lvwSubtemplates_ItemClick(l->topLevelItem(0));
        EXPECT_FALSE(d->TemplateHTML().isEmpty());
        d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    d->exec();
    QFile f(preview);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the tag of the dialog's own area is replaced: "Sidebar" matches BVN_CONTENTAREA_SIDEBAR
    // whatever the letter case, while the plain [bvn_contentarea] stays as it was.
    EXPECT_EQ(f.readAll(), QByteArray("<html>[bvn_contentarea] <b>SIDE</b></html>"));
    EXPECT_EQ(cacheRows(), 1) << "Cancel keeps the copy Add made";
}

TEST_F(Subtemplates, DefaultColoursAndRemove)
{
    // The fourth field marks the default with -1. Here a.hbv starts as the default; the empty
    // field of b.hbv and the 0 of c.hbv both mean that it is not.
    open(QStringLiteral("a.hbv,1,2,-1$Subtemplate$b.hbv,-1,-1,$Subtemplate$c.hbv,3,4,0"), [&] {
        auto *menu = d->findChild<QMenu *>(QStringLiteral("mnuPopupMenu"));
        list->setCurrentItem(list->topLevelItem(1));
        d->lvwSubtemplates_MouseUp(Qt::LeftButton, QPoint(10, 10));
        EXPECT_FALSE(menu->isVisible()) << "only the right button opens the menu";
        d->lvwSubtemplates_MouseUp(Qt::RightButton, QPoint(10, 10));
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(d->findChild<QAction *>(QStringLiteral("mnuSetDefault"))->isVisible());
        EXPECT_FALSE(d->findChild<QAction *>(QStringLiteral("mnuRemoveDefault"))->isVisible());
        menu->close();
        // There is one default at a time, so the bold font moves from the first row to the second.
        d->mnuSetDefault_Click();
        EXPECT_FALSE(list->topLevelItem(0)->font(0).bold());
        EXPECT_TRUE(list->topLevelItem(1)->font(0).bold());

        answers.push_back(QVariant()); // the background colour dialog cancelled
        d->mnuBackgroundColor_Click();
        answers.push_back(255);
        d->mnuTextColor_Click();

        list->setCurrentItem(list->topLevelItem(2));
        // No must leave the row and its selection alone, as the second click then asks about the
        // same row and Yes removes it.
        answers.push_back(int(MessageBox::No));
        d->cmdRemoveSubtemplate_Click();
        answers.push_back(int(MessageBox::Yes));
        d->cmdRemoveSubtemplate_Click();
    });
    // The mark of a.hbv is now empty. For b.hbv the cancelled dialog kept the background at -1,
    // the text colour took 255, and the last -1 makes it the default.
    EXPECT_EQ(d->m_sSubtemplates, QStringLiteral("a.hbv,1,2,$Subtemplate$b.hbv,-1,255,-1"));
    EXPECT_TRUE(boxes.contains(QStringLiteral("Are you sure you want to remove c.hbv from the list of available subtemplates?")));
}

}
