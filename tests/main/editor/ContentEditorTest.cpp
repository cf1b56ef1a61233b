// The content editor as its callers run it: a fresh window, its properties and fields set as
// each caller sets them, shown modally (the test's answerer works the window while it is up),
// and the fields and stored rows read back afterwards.

#include "main/editor/frmNewContent.h"
#include "main/ground/Calendar.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextControl.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_Files.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// The colour expected for links while MyLinkColor is -1.
const qint32 Blue = 0xFF0000; // red in the low byte
const qint32 White = 0xFFFFFF;

// A data folder made by the set-up step with the main database open; a template whose cached
// copy names three areas: the default one (subtemplates a.hbv, and b.hbv its default), Sidebar
// (side.hbv, its default) and Notes (n1.hbv and n2.hbv, neither a default); two authors.
// Spell checking is off unless a test turns it on. Boxes are answered in the order expected.
class ContentEditor : public ::testing::Test
{
protected:
    // The order matters. The Cache folder must exist before addTemplate writes a file into it,
    // since QFile creates no folders, and the database must be open before the first row is added.
    void SetUp() override
    {
        modSetup::PrepareDataFolder();
        data = modExtLib::AddSlash(modBrevant::GetFolder(modBrevant::DataFolder));
        QDir(data).mkpath(QStringLiteral("Cache"));
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("editor.content"));
        // A value of 1 keeps the spell check from running at each save. The test that wants the
        // check writes 0 here.
        modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 1, 4);
        frmNewContent::setHelpHook([this](const QString &topic) { topics << topic; });
        // Every box and modal window ends up in answer(). The lambda captures this fixture, which
        // lives for one test, so TearDown has to take it out again.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
        // Bob is added before Ann on purpose: the order by name then differs from the order by id,
        // and a menu in the wrong order shows up.
        bob = qint32(db().add(QStringLiteral("Author"), {{QStringLiteral("AuthorName"), QStringLiteral("Bob")}}));
        ann = qint32(db().add(QStringLiteral("Author"), {{QStringLiteral("AuthorName"), QStringLiteral("Ann")}}));
        issue = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QStringLiteral("June")}}));
        templateId = addTemplate();
    }

    // The hooks are cleared first because they point at this object. Boxes left in the queue are
    // then reported, so a test cannot pass when a question it announced was never asked.
    void TearDown() override
    {
        MessageBox::setAnswerer({});
        frmNewContent::setHelpHook({});
        modBrevant::m_oMainDatabase.close();
        for (const auto &e : expected)
            ADD_FAILURE() << "Expected box never shown: " << e.first.toStdString();
    }

    // Makes a template in three steps: a Template row to get the id, the cached HTML whose
    // placeholders name the content areas, and the settings of those areas saved under the id. The
    // area names added below must match the placeholder endings, with "(default)" for the
    // placeholder that has none.
    qint32 addTemplate()
    {
        const auto id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("T")}}));
        QFile copy(data + QStringLiteral("Cache/t.htm"));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("<html><body link=\"#0000FF\">[bvn_contentarea] [bvn_contentarea_Sidebar] "
                   "[bvn_contentarea_Notes]</body></html>");
        // Closing writes the buffered text out before anything can read the file.
        copy.close();
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(id);
        // Must name the file written above in the Cache folder.
        s.m_sHTMLFile = QStringLiteral("t.htm");
        s.m_lFontColor = 0x333333;
        clsContentAreas &areas = s.ContentAreas();
        auto main = areas.Add(QStringLiteral("(default)"));
        main->FontName = QStringLiteral("Georgia");
        main->FontSize = 12;
        auto a = main->subTemplates.Add(QStringLiteral("a.hbv"));
        // The subtemplates get different backgrounds so that a test can tell from the window's
        // colour which one was applied. White, given to b.hbv, is the one
        // CallerColoursApplyOnlyWhenBothAreGiven looks for.
        a->BackgroundColor = 0xEEEEEE;
        a->TextColor = -1;
        auto b = main->subTemplates.Add(QStringLiteral("b.hbv"));
        b->BackgroundColor = White;
        b->TextColor = 255;
        b->DefaultSubtemplate = true;
        auto side = areas.Add(QStringLiteral("Sidebar"));
        // Green reads the same in either byte order, so it is #008000 in HTML as well.
        side->LinkColor = 0x008000;
        // Differs from the 0x102030 of the area's subtemplate, which is the colour the window is
        // expected to show.
        side->BackgroundColor = 0xF0F0F0;
        side->TextColor = 128;
        side->FontName = QStringLiteral("Verdana");
        side->FontSize = 9;
        auto s1 = side->subTemplates.Add(QStringLiteral("side.hbv"));
        s1->BackgroundColor = 0x102030;
        s1->TextColor = -5;
        s1->DefaultSubtemplate = true;
        auto notes = areas.Add(QStringLiteral("Notes"));
        // Neither entry is marked as default, which gives the tests an area that falls back to "No
        // subtemplate".
        notes->subTemplates.Add(QStringLiteral("n1.hbv"));
        notes->subTemplates.Add(QStringLiteral("n2.hbv"));
        s.SaveTemplate();
        return id;
    }

    // Serves three kinds of request. The editor window runs the test's work while it is up, the
    // table dialog is confirmed as it stands, and any other box is recorded and matched with the
    // head of the queue. An invalid QVariant means that no choice was made.
    QVariant answer(const MessageBox::Request &r)
    {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmNewContent")) {
            auto *w = qobject_cast<frmNewContent *>(r.extra.value<QObject *>());
            EXPECT_TRUE(w);
            // EXPECT_TRUE does not leave the function, so a failed cast still has to be caught
            // here.
            if (w && work)
                work(*w);
            return {};
        }
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmTableDlg")) {
            // The table dialog's own choice, two rows by two columns.
            if (auto *d = qobject_cast<QWidget *>(r.extra.value<QObject *>()))
                d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            return {};
        }
        // Recorded before the queue is looked at, so an unexpected box counts in styles too.
        seen << (r.title + QStringLiteral(": ") + r.text);
        styles << r.style;
        if (!expected.empty()) {
            // Copied, because pop_front destroys the entry while its answer is still needed. The
            // entry is used up even when the text does not match, which keeps later answers in
            // step with their boxes.
            const auto e = expected.front();
            expected.pop_front();
            EXPECT_TRUE(r.text.contains(e.first) || r.title.contains(e.first))
                << "Box \"" << r.text.toStdString() << "\" where \"" << e.first.toStdString() << "\" was expected";
            return e.second;
        }
        ADD_FAILURE() << "Unexpected box \"" << r.title.toStdString() << "\": " << r.text.toStdString();
        // A plain message gets OK so that the window under test can go on after the failure; other
        // kinds get no answer.
        return r.kind == MessageBox::Request::Message ? QVariant(int(MessageBox::OK)) : QVariant();
    }
    // Call this before the action that raises the box, since the answer is fetched while that
    // action is still running. Several calls are answered first in, first out, and the string may
    // match part of the text or of the title.
    void expect(const QString &textOrTitle, const QVariant &given) { expected.emplace_back(textOrTitle, given); }

    // The window shown modally as a caller shows it; `w` works it while it is up.
    void run(frmNewContent &editor, std::function<void(frmNewContent &)> w)
    {
        // Waiting for exposure comes first, so that visibility and geometry are real when the
        // test's own steps run.
        work = [w](frmNewContent &e) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&e));
            w(e);
        };
        // Blocks while the window is up; the work runs inside this call, through answer(). Code
        // after run() therefore sees the window's final fields.
        editor.showModal();
        // The stored function may refer to locals of the test, so it must not outlive this call.
        work = {};
    }

    // The fields and properties each caller sets, in its order.
    void asContentBankNew(frmNewContent &w)
    {
        // No ContentID and no text are given here, so saving adds a new row.
        w.setWorkingFolder(data);
        w.ContentBank = true;
        w.DisplayInHTMLContentAreaList = 1;
        w.DisplayInTextContentAreaList = 1;
        w.LinkArticle = 1;
        w.ShowTitle = 1;
        w.BackToTop = 1;
        w.ContentType = 1;
        // -1 stands for no colour given; 0 would be black, a real colour.
        w.MyBackColor = -1;
        w.MyForeColor = -1;
        w.MyCaption = QStringLiteral("New Content");
    }
    // Gives the placement in an issue as well as the text. ArticleEntry comes back as the Order
    // column of the IssueContent row, and an area other than Sidebar starts without a subtemplate.
    void asNewArticle(frmNewContent &w, const QString &area = QStringLiteral("Sidebar"))
    {
        w.setWorkingFolder(data);
        w.setPublicationID(1);
        w.setTemplateID(templateId);
        w.ContentArea = area;
        w.ShowTitle = 1;
        w.BackToTop = 0;
        w.HTMLTemplate = area == QLatin1String("Sidebar") ? QStringLiteral("side.hbv") : QString();
        w.DisplayInHTMLContentAreaList = 1;
        w.DisplayInTextContentAreaList = 1;
        w.LinkArticle = 1;
        w.IssueID = issue;
        w.IssueName = QStringLiteral("June");
        w.ContentType = 1;
        w.MyBackColor = -1;
        w.ArticleEntry = 3;
        w.MyForeColor = -1;
        w.MyCaption = QStringLiteral("New Article");
    }
    // Sets no publication or template, so the area and subtemplate menus have nothing to offer.
    // MultiDate of -1 lets the calendar hold several dates; the date string has the form
    // yyyy/mm/dd.
    void asNewActivity(frmNewContent &w, const QString &date = QStringLiteral("2004/03/09"))
    {
        w.setWorkingFolder(data);
        w.CalendarOn = true;
        w.MultiDate = -1;
        w.Dates = date;
        w.MyBackColor = -1;
        w.MyForeColor = -1;
        w.MyCaption = QStringLiteral("New Activity");
    }

    // Sends real key events to the inner editor widget, so the window sees the text arrive as it
    // would from a user. An empty string sends nothing.
    static void type(frmNewContent &w, const QString &text) { QTest::keyClicks(w.TXTextControl1->editor(), text); }
    // Lists each entry's text with a star when it is checked, so that one comparison covers names,
    // order and marks: "Bob*" is a checked Bob.
    static QStringList captions(const QList<QAction *> &group)
    {
        QStringList out;
        for (QAction *a : group)
            out << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        return out;
    }
    // Returned by value; rows added through the copy are found through the shared handle too.
    static Db db() { return modBrevant::m_oMainDatabase; }
    // The table name is put straight into the statement, so pass fixed names only.
    static int count(const QString &table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    static QSqlRecord row(const QString &table, const QString &key, qint64 id)
    {
        const auto r = db().find(table, {key}, {id});
        // A missing row fails the test but gives back an empty record, so the field checks after
        // it still run and report.
        EXPECT_TRUE(r.has_value()) << table.toStdString() << " " << id;
        return r.value_or(QSqlRecord());
    }

    QString data;
    // Row ids, filled anew by SetUp for each test.
    qint32 bob = 0, ann = 0, issue = 0, templateId = 0;
    // Set by run() for the length of one modal window and empty otherwise.
    std::function<void(frmNewContent &)> work;
    // Text or title to look for, and the answer to give, in the order the boxes should come.
    std::deque<std::pair<QString, QVariant>> expected;
    QStringList seen;
    QList<int> styles; // of the boxes seen
    QStringList topics;
};

// ---- Loading ----------------------------------------------------------------------------

TEST_F(ContentEditor, EachCallerMeetsTheControlsAndOptionsOfItsMode)
{
    // Each case sets the properties of one caller and lists what should be visible. The cases
    // separate what decides each group: the calendar and its fields follow CalendarOn, the area
    // menus need a template, and the issue options disappear for the content bank.
    const struct {
        const char *why;
        std::function<void(frmNewContent &)> set;
        const char *caption;
        const char *label;
        bool activity;
        bool issueOptions; // the list, title and back-to-top entries
        bool areas;        // Format > Content Area and Subtemplate
    } cases[] = {
        {"content bank, new item", [this](frmNewContent &w) { asContentBankNew(w); }, "New Content",
         "Content Title", false, false, false},
        {"card text: the card template's areas, no issue options",
         [this](frmNewContent &w) {
             // A content bank item that also has a template: the area menus must show while the
             // issue options stay hidden, so the two cannot hang on the same condition.
             w.setWorkingFolder(data);
             w.setPublicationID(1);
             w.setTemplateID(templateId);
             w.ContentType = 1;
             w.ContentArea = QStringLiteral("(default)");
             w.MyCaption = QStringLiteral("Card Content");
             w.ContentBank = true;
         },
         "Card Content", "Content Title", false, false, true},
        {"issue article", [this](frmNewContent &w) { asNewArticle(w); }, "New Article",
         "Article Title", false, true, true},
        {"activity: the calendar and fields, the issue options shown but not stored",
         [this](frmNewContent &w) { asNewActivity(w); }, "New Activity", "Activity Title", true, true,
         false},
        {"no caption given", [this](frmNewContent &w) { w.setWorkingFolder(data); }, "Article Content",
         " Title", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh window for each case, because loading moves some properties into controls and
        // empties them.
        frmNewContent w;
        c.set(w);
        run(w, [&](frmNewContent &e) {
            EXPECT_EQ(e.windowTitle(), QLatin1String(c.caption));
            EXPECT_EQ(e.Label1[0]->text(), QLatin1String(c.label));
            for (QWidget *a : std::initializer_list<QWidget *>{e.Calendar1, e.txtLocation, e.cboStartsAt, e.cboEndsAt,
                                                               e.Label1[1], e.Label1[5]})
                EXPECT_EQ(a->isVisible(), c.activity) << a->objectName().toStdString();
            // The entry that inserts a calendar is offered exactly where the window has no
            // calendar of its own.
            EXPECT_EQ(e.mnuInsertCalendar->isVisible(), !c.activity);
            for (QAction *a : {e.mnuDisplayInHTMLContentAreaList, e.mnuDisplayInTextContentAreaList, e.mnuShowTitle,
                               e.mnuBackToTopLink})
                EXPECT_EQ(a->isVisible(), c.issueOptions) << a->objectName().toStdString();
            EXPECT_EQ(e.mnuContentArea->menuAction()->isVisible(), c.areas);
            EXPECT_EQ(e.mnuTemplates->menuAction()->isVisible(), c.areas);
            EXPECT_TRUE(e.mnuPreserveFont->isVisible());
            EXPECT_TRUE(e.mnuAuthor->menuAction()->isVisible());
            // The title now lives in its box; the stored HTML has given its colours.
            EXPECT_TRUE(e.ContentName.isEmpty());
            EXPECT_TRUE(e.HTML.isEmpty());
        });
        // The work leaves without saving, so OK must still be false.
        EXPECT_FALSE(w.OK);
    }
}

TEST_F(ContentEditor, AnEditedArticleOpensWithItsTextTitleMarksAndAuthor)
{
    frmNewContent w;
    w.setWorkingFolder(data);
    w.setPublicationID(1);
    w.setTemplateID(templateId);
    // The id is 0, so the text, title and marks checked below can come only from the properties
    // set here and not from a stored row.
    w.ContentID = 0;
    w.ContentType = 1;
    w.ContentArea = QStringLiteral("Sidebar");
    w.AuthorID = bob;
    // \'e9 is the Windows-1252 code for é, so the control should show "Café news".
    w.RTF = QStringLiteral("{\\rtf1\\ansi Caf\\'e9 news\\par}");
    w.HTML = QStringLiteral("<p><font color=\"#00FF00\">x</font></p>");
    w.ContentName = QStringLiteral("Stored title");
    w.IssueID = issue;
    w.UseWidths = -1;
    // Written in capitals to show that the match with "side.hbv" ignores case.
    w.HTMLTemplate = QStringLiteral("SIDE.HBV");
    w.DisplayInHTMLContentAreaList = 0;
    // Any value other than 0 ticks the entry; 5 and the -1 of UseWidths do so just as 1 does.
    w.DisplayInTextContentAreaList = 5;
    w.ShowTitle = 1;
    w.PreserveFont = 1;
    w.BackToTop = 0;
    w.MyBackColor = -1;
    w.MyForeColor = -1;
    w.MyCaption = QStringLiteral("Edit Article");
    run(w, [&](frmNewContent &e) {
        EXPECT_EQ(e.txtTitle->text(), QStringLiteral("Stored title"));
        // Trimmed because the \par that closes the RTF may leave a line break at the end.
        EXPECT_EQ(e.TXTextControl1->text().trimmed(), QStringLiteral("Caf\u00e9 news"));
        EXPECT_EQ(captions(e.mnuAuthorName), QStringList({"Ann", "Bob*"}));
        EXPECT_EQ(captions(e.mnuContentAreaList), QStringList({"(default)", "Sidebar*", "Notes"}));
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"side.hbv*"}));
        EXPECT_FALSE(e.mnuHTMLNoTemplate->isChecked());
        EXPECT_FALSE(e.mnuDisplayInHTMLContentAreaList->isChecked());
        EXPECT_TRUE(e.mnuDisplayInTextContentAreaList->isChecked());
        EXPECT_TRUE(e.mnuShowTitle->isChecked());
        EXPECT_TRUE(e.mnuPreserveFont->isChecked());
        EXPECT_FALSE(e.mnuBackToTopLink->isChecked());
        EXPECT_TRUE(e.mnuUseWidths->isChecked());
        // The caller's colours are -1: the area's default subtemplate gives the background;
        // its negative text colour gives none, so the template's font colour stays.
        EXPECT_EQ(e.TXTextControl1->backColor(), 0x102030);
        // The caller gave no link colour, so it must have come from the Sidebar area. The palette
        // check below confirms that the editor was told as well.
        EXPECT_EQ(e.MyLinkColor, 0x008000);
        EXPECT_EQ(e.TXTextControl1->editor()->palette().color(QPalette::Link), QColor(0, 0x80, 0));
        // Verdana is the Sidebar's font; Georgia would mean that the default area had been used.
        EXPECT_EQ(e.TXTextControl1->document()->defaultFont().family(), QStringLiteral("Verdana"));
        // Loading is no change of the user's.
        EXPECT_FALSE(e.m_bChanged);
        // No box is expected, so a question about unsaved changes would fail the test here.
        e.cmdCancel->click();
    });
    EXPECT_FALSE(w.OK);
}

TEST_F(ContentEditor, WithoutAnAuthorTheFirstByNameIsTakenUnmarked)
{
    frmNewContent w;
    asContentBankNew(w);
    run(w, [&](frmNewContent &e) {
        // The first author by name is taken as the value while the menu shows no mark, so that an
        // author taken by default can be told from a chosen one.
        EXPECT_EQ(e.AuthorID, ann);
        EXPECT_EQ(captions(e.mnuAuthorName), QStringList({"Ann", "Bob"}));
    });
    // With no authors left, the menu and the separator belonging to it must both go.
    db().exec(QStringLiteral("DELETE FROM Author"));
    frmNewContent none;
    asContentBankNew(none);
    run(none, [&](frmNewContent &e) {
        EXPECT_EQ(e.AuthorID, 0);
        EXPECT_FALSE(e.mnuAuthor->menuAction()->isVisible());
        EXPECT_FALSE(e.mnuFormatDash4->isVisible());
    });
}

TEST_F(ContentEditor, SubtemplateMarksFollowTheWindowsSubtemplateAndTheAreasDefault)
{
    // Two things decide the marks: the subtemplate name given to the window, and whether the area
    // has a default. "No subtemplate" is ticked only when neither applies; an area with a default
    // but no match shows no mark at all.
    const struct {
        const char *area;
        const char *htmlTemplate;
        QStringList entries;
        bool noSubtemplate;
        const char *why;
    } cases[] = {
        {"(default)", "", {"a.hbv", "b.hbv"}, false, "a default and no match: no mark at all"},
        {"(default)", "A.HBV", {"a.hbv*", "b.hbv"}, false, "the name matches without regard to case"},
        {"Notes", "", {"n1.hbv", "n2.hbv"}, true, "no default, no match: No subtemplate keeps its mark"},
        {"Notes", "n2.hbv", {"n1.hbv", "n2.hbv*"}, false, "the window's subtemplate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmNewContent w;
        asNewArticle(w, QLatin1String(c.area));
        // Replaces the value that asNewArticle chose.
        w.HTMLTemplate = QLatin1String(c.htmlTemplate);
        run(w, [&](frmNewContent &e) {
            EXPECT_EQ(captions(e.mnuArticleTemplate), c.entries);
            EXPECT_EQ(e.mnuHTMLNoTemplate->isChecked(), c.noSubtemplate);
        });
    }
}

TEST_F(ContentEditor, CallerColoursApplyOnlyWhenBothAreGiven)
{
    // The first row gives black as text colour but no background. One missing colour is enough to
    // set both aside, and the white of b.hbv, the area's default, appears instead.
    const struct {
        qint32 back, fore, shownBack;
        const char *why;
    } cases[] = {
        {-1, 0, White, "one caller colour of -1: the default subtemplate's look"},
        {0xABCDEF, 0, 0xABCDEF, "both given: the caller's"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmNewContent w;
        asNewArticle(w, QStringLiteral("(default)"));
        w.MyBackColor = c.back;
        w.MyForeColor = c.fore;
        run(w, [&](frmNewContent &e) {
            EXPECT_EQ(e.TXTextControl1->backColor(), c.shownBack);
        });
    }
}

TEST_F(ContentEditor, NewActivityAllowsSeveralDatesAndAnExistingOneItsOwn)
{
    frmNewContent w;
    asNewActivity(w);
    run(w, [&](frmNewContent &e) {
        EXPECT_EQ(Calendar::ToDate(e.Calendar1->Value()), QDate(2004, 3, 9));
        // Follows from the MultiDate of -1; the window for an existing activity below leaves that
        // property alone and gets a calendar of single dates.
        EXPECT_TRUE(e.Calendar1->MultiSelect());
        EXPECT_EQ(e.Calendar1->HighlightedDates(), QStringLiteral("2004/03/09"));
    });

    frmNewContent edit;
    edit.setWorkingFolder(data);
    edit.CalendarOn = true;
    edit.ContentName = QStringLiteral("Choir practice");
    edit.Location = QStringLiteral("Hall");
    edit.StartTime = QStringLiteral("7:00 PM");
    // This is not a clock time. The box must show free text unchanged, even when it is not in the
    // list.
    edit.EndTime = QStringLiteral("whenever we are done");
    edit.Dates = QStringLiteral("2004/12/24");
    edit.MyCaption = QStringLiteral("Edit Activity");
    run(edit, [&](frmNewContent &e) {
        EXPECT_FALSE(e.Calendar1->MultiSelect());
        EXPECT_EQ(Calendar::ToDate(e.Calendar1->Value()), QDate(2004, 12, 24));
        EXPECT_EQ(e.txtTitle->text(), QStringLiteral("Choir practice"));
        EXPECT_EQ(e.txtLocation->text(), QStringLiteral("Hall"));
        EXPECT_EQ(e.cboStartsAt->currentText(), QStringLiteral("7:00 PM"));
        EXPECT_EQ(e.cboEndsAt->currentText(), QStringLiteral("whenever we are done"));
    });
}

// ---- Article options --------------------------------------------------------------------

TEST_F(ContentEditor, ChoosingAnAreaRebuildsItsSubtemplatesAndAppliesItsDefault)
{
    frmNewContent w;
    asNewArticle(w, QStringLiteral("(default)"));
    // With both colours given by the caller, a subtemplate's look applied by mistake would show as
    // a changed background.
    w.MyBackColor = 0xABCDEF;
    w.MyForeColor = 0;
    run(w, [&](frmNewContent &e) {
        // A choice made by hand must not outlast a change of area: the steps below end with b.hbv
        // when the default area is chosen again, not with this one.
        e.mnuArticleTemplate[0]->trigger(); // a.hbv by hand
        EXPECT_EQ(e.HTMLTemplate, QStringLiteral("a.hbv"));

        e.mnuContentAreaList[1]->trigger(); // Sidebar: one subtemplate, its default
        EXPECT_EQ(e.ContentArea, QStringLiteral("Sidebar"));
        EXPECT_EQ(captions(e.mnuContentAreaList), QStringList({"(default)", "Sidebar*", "Notes"}));
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"side.hbv*"}));
        EXPECT_EQ(e.HTMLTemplate, QStringLiteral("side.hbv"));
        EXPECT_TRUE(e.mnuTemplates->menuAction()->isVisible()) << "shown from one subtemplate on";
        // The area changes where the text goes, not how it looks here.
        EXPECT_EQ(e.TXTextControl1->backColor(), 0xABCDEF);

        // The subtemplate of the area before must be dropped and not carried over, since Notes has
        // no entry of that name.
        e.mnuContentAreaList[2]->trigger(); // Notes: no default
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"n1.hbv", "n2.hbv"}));
        EXPECT_TRUE(e.mnuHTMLNoTemplate->isChecked());
        EXPECT_TRUE(e.HTMLTemplate.isEmpty());

        e.mnuArticleTemplate[1]->trigger();
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"n1.hbv", "n2.hbv*"}));
        EXPECT_FALSE(e.mnuHTMLNoTemplate->isChecked());
        // A checkable QAction flips its own mark when triggered. The second trigger would
        // therefore clear the mark, and the window has to set it again.
        e.mnuHTMLNoTemplate->trigger();
        e.mnuHTMLNoTemplate->trigger(); // chosen while marked: stays so
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"n1.hbv", "n2.hbv"}));
        EXPECT_TRUE(e.mnuHTMLNoTemplate->isChecked());
        EXPECT_TRUE(e.HTMLTemplate.isEmpty());

        e.mnuContentAreaList[0]->trigger(); // back: the default subtemplate again
        EXPECT_EQ(captions(e.mnuArticleTemplate), QStringList({"a.hbv", "b.hbv*"}));
        EXPECT_EQ(e.HTMLTemplate, QStringLiteral("b.hbv"));
        EXPECT_EQ(e.ContentArea, QStringLiteral("(default)"));
        // No box is expected: choosing areas and subtemplates alone does not count as work to be
        // saved.
        e.cmdCancel->click();
    });
}

TEST_F(ContentEditor, TogglesHoldOneOrZeroAndTheAuthorMarkMoves)
{
    frmNewContent w;
    asNewArticle(w);
    // Starts from 7 to show that any non-zero value counts as on, and that switching it on again
    // gives 1 and not the old number.
    w.BackToTop = 7;
    w.AuthorID = bob;
    run(w, [&](frmNewContent &e) {
        e.mnuBackToTopLink->trigger();
        EXPECT_EQ(e.BackToTop, 0);
        e.mnuBackToTopLink->trigger();
        EXPECT_EQ(e.BackToTop, 1);
        EXPECT_TRUE(e.mnuBackToTopLink->isChecked());
        // Called directly, the handler gets no help from the action, which flips its mark only
        // when triggered. The mark must then be set from the field.
        e.mnuPreserveFont_Click(); // run by code, not from the menu
        EXPECT_EQ(e.PreserveFont, 1);
        EXPECT_TRUE(e.mnuPreserveFont->isChecked());

        e.mnuAuthorName[0]->trigger(); // Ann
        EXPECT_EQ(e.AuthorID, ann);
        EXPECT_EQ(captions(e.mnuAuthorName), QStringList({"Ann*", "Bob"}));
        // Choosing the marked author a second time takes the author off, leaving 0 and no mark.
        e.mnuAuthorName[0]->trigger(); // Ann again: no author
        EXPECT_EQ(e.AuthorID, 0);
        EXPECT_EQ(captions(e.mnuAuthorName), QStringList({"Ann", "Bob"}));
    });
}

// ---- Saving -----------------------------------------------------------------------------

TEST_F(ContentEditor, NewArticleStoresItsContentAndItsPlacementInTheIssue)
{
    // Follows one new article from the window into its two rows: the text goes to Content, and the
    // place and options in the issue go to IssueContent, which refers to the first by ContentID.
    frmNewContent w;
    asNewArticle(w);
    w.AuthorID = bob;
    run(w, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Summer fair"));
        type(e, QStringLiteral("Come along"));
        // asNewArticle set ShowTitle to 1 and BackToTop to 0, so one trigger each turns them
        // round.
        e.mnuShowTitle->trigger();      // off
        e.mnuBackToTopLink->trigger();  // on
        e.mnuUseWidths->trigger();      // on: stored, but the clean-up takes the caller's flag
        e.cmdOK->click();
    });
    ASSERT_TRUE(w.OK);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.ContentName, QStringLiteral("Summer fair"));
    EXPECT_EQ(w.PlainText, QStringLiteral("Come along"));
    // The ids are filled in by the save and are needed to find the rows, so the test stops here
    // without them.
    ASSERT_GT(w.ContentID, 0);
    ASSERT_GT(w.IssueContentID, 0);
    const QSqlRecord c = row(QStringLiteral("Content"), QStringLiteral("ContentID"), w.ContentID);
    EXPECT_EQ(c.value(QStringLiteral("ContentName")).toString(), QStringLiteral("Summer fair"));
    EXPECT_EQ(c.value(QStringLiteral("Text")).toString(), QStringLiteral("Come along"));
    EXPECT_EQ(c.value(QStringLiteral("RTF")).toString(), w.RTF);
    EXPECT_TRUE(w.RTF.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_EQ(c.value(QStringLiteral("HTML")).toString(), w.HTML);
    EXPECT_TRUE(w.HTML.contains(QLatin1String("Come along")));
    EXPECT_FALSE(w.HTML.contains(QLatin1String("<body")));
    // A yes is stored as -1 and a no as 0, while the window's own toggles hold 1 and 0.
    EXPECT_EQ(c.value(QStringLiteral("UseWidths")).toInt(), -1);
    EXPECT_EQ(c.value(QStringLiteral("KeepFont")).toInt(), 0);
    EXPECT_EQ(c.value(QStringLiteral("AuthorID")).toInt(), bob);
    const QSqlRecord p = row(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), w.IssueContentID);
    EXPECT_EQ(p.value(QStringLiteral("IssueID")).toInt(), issue);
    EXPECT_EQ(p.value(QStringLiteral("ContentID")).toInt(), w.ContentID);
    EXPECT_EQ(p.value(QStringLiteral("Title")).toString(), QStringLiteral("Summer fair"));
    EXPECT_EQ(p.value(QStringLiteral("ContentArea")).toString(), QStringLiteral("Sidebar"));
    EXPECT_EQ(p.value(QStringLiteral("HTMLSubtemplate")).toString(), QStringLiteral("side.hbv"));
    // Comes from ArticleEntry.
    EXPECT_EQ(p.value(QStringLiteral("Order")).toInt(), 3);
    EXPECT_EQ(p.value(QStringLiteral("ShowTitle")).toInt(), 0);
    EXPECT_EQ(p.value(QStringLiteral("BackToTop")).toInt(), -1);
    EXPECT_EQ(p.value(QStringLiteral("DisplayInHTMLContentAreaList")).toInt(), -1);
    EXPECT_EQ(p.value(QStringLiteral("DisplayInTextContentAreaList")).toInt(), -1);
    // Unlike the options above, the link value is stored as the number the caller gave.
    EXPECT_EQ(p.value(QStringLiteral("Link")).toInt(), 1);
    // The background was not changed by the user: the caller's -1 stays.
    EXPECT_EQ(p.value(QStringLiteral("BackColor")).toInt(), -1);
    EXPECT_EQ(p.value(QStringLiteral("TextColor")).toInt(), -1);
}

TEST_F(ContentEditor, TheSidebarsLinkColourReachesTheCleanedLinks)
{
    frmNewContent w;
    asNewArticle(w);
    // An RTF hyperlink field: the address stands in the instruction part and "site" is the visible
    // result.
    w.RTF = QStringLiteral("{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt site}}\\par}");
    run(w, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Links"));
        e.cmdOK->click();
    });
    ASSERT_TRUE(w.OK);
    EXPECT_TRUE(w.HTML.contains(QLatin1String("target=\"_blank\""))) << w.HTML.toStdString();
    // The test sets no link colour itself, so this one can only have come from the Sidebar's
    // settings, through loading and on into the clean-up at saving.
    EXPECT_TRUE(w.HTML.contains(QLatin1String("color=\"#008000\""))) << w.HTML.toStdString();
}

TEST_F(ContentEditor, ALibraryPictureKeepsItsPublishedAddressSaveAfterSave)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The space in the file name means that the address in the exported HTML is encoded, and the
    // row must be found all the same.
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/pic 1.png")));
    db().add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("pic 1.png")},
                                       {QStringLiteral("CacheType"), 1},
                                       {QStringLiteral("PublishLocation"), QStringLiteral("http://example.org/img")},
                                       {QStringLiteral("PublishName"), QStringLiteral("pic1.png")}});
    // PublishLocation and PublishName joined with a slash; the name differs from the local one by
    // its missing space.
    const QString published = QStringLiteral("src=\"http://example.org/img/pic1.png\"");
    frmNewContent first;
    asContentBankNew(first);
    run(first, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Pictured"));
        type(e, QStringLiteral("Look "));
        e.TXTextControl1->insertPicture(data + QStringLiteral("Cache/pic 1.png"));
        e.cmdOK->click();
    });
    // The second half starts from the id and the RTF of this save, so there is no point in going
    // on without it.
    ASSERT_TRUE(first.OK);
    EXPECT_TRUE(first.HTML.contains(published)) << first.HTML.toStdString();

    // Edited again from the stored RTF, as the content bank opens it.
    frmNewContent again;
    again.ContentBank = true;
    again.ContentID = first.ContentID;
    // The stored RTF is all the second window gets of the picture. It must still lead back to the
    // Cache row, or the published address is lost at the second save.
    again.RTF = first.RTF;
    again.ContentName = QStringLiteral("Pictured");
    again.setWorkingFolder(data);
    again.MyCaption = QStringLiteral("Edit Content");
    run(again, [&](frmNewContent &e) {
        type(e, QStringLiteral("again "));
        e.cmdOK->click();
    });
    ASSERT_TRUE(again.OK);
    EXPECT_TRUE(again.HTML.contains(published)) << again.HTML.toStdString();
    EXPECT_FALSE(again.HTML.contains(QLatin1String("data:"))) << "no picture goes into the stored HTML itself";
}

// A library picture that text follows in the saved article has the text wrap beside it; one
// that ends its paragraph or stands alone does not.
TEST_F(ContentEditor, ALibraryPictureWithTextAfterItFloatsInTheSavedArticle)
{
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/wrap.png")));
    db().add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("wrap.png")},
                                       {QStringLiteral("CacheType"), 1},
                                       {QStringLiteral("PublishLocation"), QStringLiteral("http://example.org/img")},
                                       {QStringLiteral("PublishName"), QStringLiteral("wrap.png")}});
    // The two forms differ in the spacing and the left alignment, which belong only to a picture
    // with text after it.
    const QString floating = QStringLiteral(
        "<img src=\"http://example.org/img/wrap.png\" border=\"0\" hspace=\"5\" align=\"left\">");
    const QString plain = QStringLiteral("<img src=\"http://example.org/img/wrap.png\" border=\"0\">");
    const struct {
        const char *what;
        const char *before;
        const char *after;
        QString expected;
    } cases[] = {
        {"text follows the picture", "", "Beside the picture", floating},
        {"text before, none after", "Above ", "", plain},
    };
    for (const auto &c : cases) {
        frmNewContent w;
        asContentBankNew(w);
        run(w, [&](frmNewContent &e) {
            e.txtTitle->setText(QStringLiteral("Wrapped"));
            type(e, QString::fromUtf8(c.before));
            // The picture goes in at the caret and leaves the caret behind it, so what is typed
            // next follows the picture. In the second case that text is empty and the picture ends
            // its paragraph.
            e.TXTextControl1->insertPicture(data + QStringLiteral("Cache/wrap.png"));
            type(e, QString::fromUtf8(c.after));
            e.cmdOK->click();
        });
        ASSERT_TRUE(w.OK) << c.what;
        EXPECT_TRUE(w.HTML.contains(c.expected)) << c.what << ": " << w.HTML.toStdString();
    }
}

TEST_F(ContentEditor, ContentBankAndCardRowsAreAddedOrRewrittenAsTheirIdsSay)
{
    // A new item of the content bank: a Content row alone.
    frmNewContent item;
    asContentBankNew(item);
    run(item, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Reusable"));
        type(e, QStringLiteral("Keep me"));
        // The menu handler run directly: it saves and closes just as the OK button does.
        e.mnuSave_Click();
    });
    ASSERT_TRUE(item.OK);
    EXPECT_EQ(count(QStringLiteral("Content")), 1);
    EXPECT_EQ(count(QStringLiteral("IssueContent")), 0);
    // A content bank item has no place in an issue, so the id stays 0.
    EXPECT_EQ(item.IssueContentID, 0);

    // The card: its stored Content row and placement, rewritten in place.
    const qint32 placement = qint32(db().add(QStringLiteral("IssueContent"),
                                             {{QStringLiteral("IssueID"), issue}, {QStringLiteral("ContentID"), item.ContentID},
                                              {QStringLiteral("Title"), QStringLiteral("Old")}}));
    // Opens the same Content row as a card. Both ids are given this time, which makes the save
    // rewrite the two rows instead of adding new ones.
    frmNewContent card;
    card.setWorkingFolder(data);
    card.setPublicationID(1);
    card.setTemplateID(templateId);
    card.ContentType = 1;
    card.ContentArea = QStringLiteral("(default)");
    card.ContentID = item.ContentID;
    card.IssueContentID = placement;
    card.RTF = item.RTF;
    card.ContentName = QStringLiteral("Reusable");
    card.MyBackColor = -1;
    card.MyForeColor = -1;
    card.MyCaption = QStringLiteral("Card Content");
    // The content bank flag does not keep the placement from being written: the IssueContentID
    // given above leads to its update.
    card.ContentBank = true;
    run(card, [&](frmNewContent &e) {
        EXPECT_EQ(e.TXTextControl1->text().trimmed(), QStringLiteral("Keep me"));
        e.txtTitle->setText(QStringLiteral("Greetings"));
        e.cmdOK->click();
    });
    ASSERT_TRUE(card.OK);
    EXPECT_EQ(card.ContentID, item.ContentID);
    EXPECT_EQ(card.IssueContentID, placement);
    // Both counts are still 1, so the rows were changed in place; the new title must have reached
    // both tables.
    EXPECT_EQ(count(QStringLiteral("Content")), 1);
    EXPECT_EQ(count(QStringLiteral("IssueContent")), 1);
    EXPECT_EQ(row(QStringLiteral("IssueContent"), QStringLiteral("IssueContentID"), placement).value(QStringLiteral("Title")).toString(),
              QStringLiteral("Greetings"));
    EXPECT_EQ(row(QStringLiteral("Content"), QStringLiteral("ContentID"), item.ContentID).value(QStringLiteral("ContentName")).toString(),
              QStringLiteral("Greetings"));
}

TEST_F(ContentEditor, ActivityHandsBackItsFieldsAndStoresItsContentAsAnActivitys)
{
    // The activity opens on 9 March. Each case changes the highlighted dates in its own way and
    // gives the list expected back, one date to a line and parted by a carriage return and line
    // feed.
    const struct {
        std::function<void(frmNewContent &)> pick;
        const char *dates;
        const char *why;
    } cases[] = {
        {[](frmNewContent &) {}, "2004/03/09", "one date, as yyyy/mm/dd"},
        {[](frmNewContent &e) { e.Calendar1->HighlightDate(Calendar::DateValue(QDate(2004, 3, 2))); },
         "2004/03/02\r\n2004/03/09", "two dates, the earlier first"},
        {[](frmNewContent &e) { e.Calendar1->ClearDates(); }, "2004/03/09",
         "several allowed but none chosen: the calendar's day, in the same form"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmNewContent w;
        asNewActivity(w);
        run(w, [&](frmNewContent &e) {
            e.txtTitle->setText(QStringLiteral("Bake sale"));
            e.txtLocation->setText(QStringLiteral("Church hall"));
            // Sixty letters typed into the time box come back as fifty, the longest time that is
            // kept.
            e.cboStartsAt->setEditText(QString(60, QLatin1Char('s')));
            e.cboEndsAt->setEditText(QStringLiteral("4:00 PM"));
            type(e, QStringLiteral("Cakes"));
            c.pick(e);
            e.cmdOK->click();
        });
        ASSERT_TRUE(w.OK);
        // With 9 March highlighted first and 2 March added later, the list still starts with the
        // 2nd: dates are sorted, not kept in the order of clicking.
        EXPECT_EQ(w.Dates, QLatin1String(c.dates));
        EXPECT_EQ(w.Location, QStringLiteral("Church hall"));
        EXPECT_EQ(w.StartTime, QString(50, QLatin1Char('s')));
        EXPECT_EQ(w.EndTime, QStringLiteral("4:00 PM"));
        const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), w.ContentID);
        // asNewActivity sets no ContentType, so the 3 comes from the window being in its activity
        // mode.
        EXPECT_EQ(r.value(QStringLiteral("ContentTypeID")).toInt(), 3);
        EXPECT_EQ(r.value(QStringLiteral("Text")).toString(), QStringLiteral("Cakes"));
        EXPECT_EQ(w.IssueContentID, 0);
    }
    // Checked after all the cases: no activity may leave a placement in an issue.
    EXPECT_EQ(count(QStringLiteral("IssueContent")), 0);
}

TEST_F(ContentEditor, CharactersBeyondWindows1252SurviveTheSave)
{
    frmNewContent w;
    asContentBankNew(w);
    run(w, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("\u03a9 and \u4e2d"));
        // Mixes characters inside and outside Windows-1252; the euro sign is inside, the Greek,
        // Polish ł and ź, and Chinese ones are not.
        e.TXTextControl1->setSelText(QStringLiteral("Ohm \u03a9, \u0142\u00f3d\u017a, \u4e2d, \u20ac"));
        e.cmdOK->click();
    });
    ASSERT_TRUE(w.OK);
    // RTF and HTML both use the decimal code: U+03A9 is 937 and U+4E2D is 20013. The Text and
    // ContentName columns below hold the characters themselves.
    EXPECT_TRUE(w.RTF.contains(QLatin1String("\\u937"))) << w.RTF.toStdString();
    EXPECT_TRUE(w.HTML.contains(QLatin1String("&#937;"))) << w.HTML.toStdString();
    EXPECT_TRUE(w.HTML.contains(QLatin1String("&#20013;"))) << w.HTML.toStdString();
    const QSqlRecord r = row(QStringLiteral("Content"), QStringLiteral("ContentID"), w.ContentID);
    EXPECT_EQ(r.value(QStringLiteral("ContentName")).toString(), QStringLiteral("\u03a9 and \u4e2d"));
    EXPECT_EQ(r.value(QStringLiteral("Text")).toString(), QStringLiteral("Ohm \u03a9, \u0142\u00f3d\u017a, \u4e2d, \u20ac"));

    // The stored RTF opens again with the same text.
    frmNewContent again;
    asContentBankNew(again);
    // Only the RTF is handed over, so the text shown must have been decoded from the escapes.
    again.RTF = r.value(QStringLiteral("RTF")).toString();
    run(again, [&](frmNewContent &e) {
        EXPECT_EQ(e.TXTextControl1->text().trimmed(), QStringLiteral("Ohm \u03a9, \u0142\u00f3d\u017a, \u4e2d, \u20ac"));
    });
}

TEST_F(ContentEditor, AMissingTitleIsAskedForAndNeverDropsTheText)
{
    // An invalid answer and an empty string both send the user back to the editor. Spaces count as
    // a title when given in the prompt, although a title box holding only spaces is treated as
    // missing.
    const struct {
        QVariant answer; // invalid: the prompt cancelled
        bool stored;
        const char *why;
    } cases[] = {
        {QVariant(), false, "cancelled: back to the editor, nothing stored"},
        {QString(), false, "an empty answer: the same"},
        {QStringLiteral("   "), true, "spaces are a title"},
        {QStringLiteral("Given"), true, "a title given"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Rows are cleared for every case, so the count at the end is 0 or 1 and not a running
        // total.
        db().exec(QStringLiteral("DELETE FROM Content"));
        frmNewContent w;
        asContentBankNew(w);
        run(w, [&](frmNewContent &e) {
            e.txtTitle->setText(QStringLiteral("  "));
            type(e, QStringLiteral("Precious words"));
            expect(QStringLiteral("Content Title Missing"), c.answer);
            e.cmdOK->click();
            // A stored case has closed the window by now; a cancelled prompt must leave it open
            // with the text in it.
            EXPECT_EQ(e.isVisible(), !c.stored);
            if (!c.stored) {
                EXPECT_TRUE(e.m_bChanged) << "still unsaved";
                EXPECT_EQ(e.TXTextControl1->text().trimmed(), QStringLiteral("Precious words"));
                // The work is still unsaved, so leaving raises the usual question, and No ends the
                // case without a row.
                expect(QStringLiteral("Save Changes"), int(MessageBox::No));
                e.cmdCancel->click();
            }
        });
        EXPECT_EQ(w.OK, c.stored);
        EXPECT_EQ(count(QStringLiteral("Content")), c.stored ? 1 : 0);
        if (c.stored) {
            // The title is kept exactly as given, the three spaces included.
            EXPECT_EQ(w.ContentName, c.answer.toString());
        }
    }
}

TEST_F(ContentEditor, ClosingAChangedWindowOffersToSave)
{
    // Each case makes one change, lists the boxes that closing should raise with their answers,
    // and says whether the window goes and whether OK is set. Two boxes come when Yes leads into
    // the save and the save finds no title.
    const struct {
        std::function<void(frmNewContent &)> change;
        std::vector<std::pair<const char *, QVariant>> boxes;
        bool closed;
        bool ok;
        const char *why;
    } cases[] = {
        {[](frmNewContent &e) { type(e, QStringLiteral("x")); },
         {{"Did you want to save your changes?", int(MessageBox::No)}}, true, false, "No: closed unsaved"},
        {[](frmNewContent &e) {
             e.txtTitle->setText(QStringLiteral("Named"));
             type(e, QStringLiteral("x"));
         },
         {{"Did you want to save your changes?", int(MessageBox::Yes)}}, true, true, "Yes: saved as Save and Close"},
        {[](frmNewContent &e) { type(e, QStringLiteral("x")); },
         {{"Did you want to save your changes?", int(MessageBox::Yes)}, {"Content Title Missing", QVariant()}}, false,
         false, "Yes, then the title prompt cancelled: the window stays with its text"},
        {[](frmNewContent &e) { e.txtTitle->setText(QStringLiteral("Renamed")); },
         {{"Did you want to save your changes?", int(MessageBox::No)}}, true, false, "a new title is a change"},
        {[](frmNewContent &e) { e.txtLocation->setText(QStringLiteral("Park")); },
         {{"Did you want to save your changes?", int(MessageBox::No)}}, true, false, "a new location is a change"},
        {[](frmNewContent &e) { e.cboEndsAt->setEditText(QStringLiteral("5:00 PM")); },
         {{"Did you want to save your changes?", int(MessageBox::No)}}, true, false, "so is a time"},
        {[](frmNewContent &e) { e.Calendar1->setValue(Calendar::DateValue(QDate(2004, 3, 10))); },
         {{"Did you want to save your changes?", int(MessageBox::No)}}, true, false, "and another date"},
        {[](frmNewContent &) {}, {}, true, false, "unchanged: nothing asked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        frmNewContent w;
        // The activity form is used because the location, the times and the calendar are shown
        // only there.
        asNewActivity(w);
        run(w, [&](frmNewContent &e) {
            c.change(e);
            for (const auto &[text, given] : c.boxes)
                expect(QLatin1String(text), given);
            // Forgets earlier boxes, so that the first style afterwards is the one of the question
            // asked on closing.
            styles.clear();
            e.close(); // the title bar's close box
            EXPECT_EQ(!e.isVisible(), c.closed);
            // Enter in the question keeps the work: Yes is its default button.
            if (!c.boxes.empty() && !styles.isEmpty()) {
                // The mask keeps the bits that say which button is the default.
                EXPECT_EQ(styles.front() & 0x300, int(MessageBox::DefaultButton1));
            }
            if (!c.closed) {
                EXPECT_EQ(e.TXTextControl1->text().trimmed(), QStringLiteral("x"));
                // The window that stayed open still holds changed text, so it asks again; No lets
                // this case end.
                expect(QStringLiteral("Save Changes"), int(MessageBox::No));
                e.cmdCancel->click();
            }
        });
        EXPECT_EQ(w.OK, c.ok);
    }
}

TEST_F(ContentEditor, CancelAndEscOfferTypedWorkForSavingAsTheCloseBoxDoes)
{
    // Fills the title, the text and a table. Inserting the table opens its dialog, which answer()
    // confirms with the size it offers.
    const auto all = [](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Plans"));
        type(e, QStringLiteral("Some words"));
        e.mnuTableInsertTable->trigger();
    };
    const struct {
        std::function<void(frmNewContent &)> work;
        QVariant answer; // invalid: no question at all
        bool closed;
        const char *why;
    } cases[] = {
        {[](frmNewContent &) {}, QVariant(), true, "nothing typed: closed at once"},
        {all, int(MessageBox::Yes), true, "Yes: saved, then closed"},
        {all, int(MessageBox::No), true, "No: given up, then closed"},
        {all, int(MessageBox::Cancel), false, "Cancel: the window stays with its work"},
        {[](frmNewContent &e) { e.txtTitle->setText(QStringLiteral("Plans")); }, int(MessageBox::Cancel), false,
         "a title alone is work"},
        {[](frmNewContent &e) { e.mnuTableInsertTable->trigger(); }, int(MessageBox::Cancel), false,
         "so is a table alone"},
    };
    // Both ways out must behave alike, so all six cases run once with the button and once with the
    // key.
    for (const bool esc : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(esc ? "Esc, " : "Cancel button, ") + c.why);
            db().exec(QStringLiteral("DELETE FROM Content"));
            frmNewContent w;
            asContentBankNew(w);
            run(w, [&](frmNewContent &e) {
                e.activateWindow();
                // Key presses need the active window. The ASSERT leaves only this lambda, not the
                // whole test, so the checks after run() are still made.
                ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
                c.work(e);
                // Text and table are noted before the attempt to leave, so that Cancel can be
                // shown to have changed neither.
                const QString text = e.TXTextControl1->text();
                const int table = e.TXTextControl1->tableNext(0);
                if (c.answer.isValid())
                    expect(QStringLiteral("Save Changes"), c.answer);
                styles.clear();
                // One question for one press: a second box would be unexpected.
                if (esc)
                    QTest::keyClick(e.TXTextControl1->editor(), Qt::Key_Escape);
                else
                    e.cmdCancel->click();
                EXPECT_EQ(!e.isVisible(), c.closed);
                if (c.answer.isValid()) {
                    // The size is checked with ASSERT because front() on an empty list is not
                    // allowed.
                    ASSERT_EQ(styles.size(), 1);
                    // This mask keeps the bits that name the set of buttons: all three must be
                    // there, or the user could not go back to the window.
                    EXPECT_EQ(styles.front() & 0x7, int(MessageBox::YesNoCancel));
                    EXPECT_EQ(styles.front() & 0x300, int(MessageBox::DefaultButton1));
                }
                if (!c.closed) {
                    EXPECT_TRUE(e.m_bChanged);
                    EXPECT_EQ(e.TXTextControl1->text(), text);
                    EXPECT_EQ(e.TXTextControl1->tableNext(0), table);
                    expect(QStringLiteral("Save Changes"), int(MessageBox::No));
                    e.cmdCancel->click();
                    EXPECT_FALSE(e.isVisible());
                }
            });
            // An invalid answer is not equal to Yes, so the case in which nothing is asked counts
            // as not saved.
            const bool saved = c.answer == QVariant(int(MessageBox::Yes));
            EXPECT_EQ(w.OK, saved);
            EXPECT_EQ(count(QStringLiteral("Content")), saved ? 1 : 0);
            if (saved) {
                EXPECT_EQ(w.ContentName, QStringLiteral("Plans"));
                EXPECT_TRUE(w.PlainText.contains(QStringLiteral("Some words")));
                EXPECT_TRUE(w.HTML.contains(QStringLiteral("<table"), Qt::CaseInsensitive));
            }
        }
    }
}

TEST_F(ContentEditor, ContentAndPlacementAreWrittenTogetherOrNotAtAll)
{
    // The placement cannot be added: the Content row goes back with it and the window keeps
    // the text for another try, which spell-checks no more.
    db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON IssueContent BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Both values must allow the check for this test: it counts on one spell check at the first
    // try.
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("AlwaysSpellCheck"), 0, 4);
    modExtLib::WriteRegValue(modBrevant::MessagesKey, QStringLiteral("SpellCheck"), 0, 4);
    frmNewContent w;
    asNewArticle(w);
    run(w, [&](frmNewContent &e) {
        e.txtTitle->setText(QStringLiteral("Fair"));
        type(e, QStringLiteral("Hello world"));
        // The spell check reports first and the failed insert second, so the answers are queued in
        // that order.
        expect(QStringLiteral("found no misspellings"), QVariantMap{{QStringLiteral("choice"), 0}, {QStringLiteral("dontShow"), false}});
        expect(QStringLiteral("refused"), int(MessageBox::Abort));
        e.cmdOK->click();
        EXPECT_TRUE(e.isVisible());
        // The trigger refuses only the IssueContent row. An empty Content table therefore shows
        // that the row written beside it was taken back.
        EXPECT_EQ(count(QStringLiteral("Content")), 0);
        EXPECT_EQ(count(QStringLiteral("IssueContent")), 0);
        // The id has to return to 0 with the row. If it kept the number, the next try would
        // rewrite a row that no longer exists instead of adding one.
        EXPECT_EQ(e.ContentID, 0);
        EXPECT_TRUE(e.m_bChanged);

        // With the trigger gone the same window saves without the text being typed again, and it
        // adds exactly one row to each table.
        db().exec(QStringLiteral("DROP TRIGGER refuse"));
        e.cmdOK->click(); // no second spell check: no box
    });
    ASSERT_TRUE(w.OK);
    EXPECT_EQ(count(QStringLiteral("Content")), 1);
    EXPECT_EQ(count(QStringLiteral("IssueContent")), 1);
}

TEST_F(ContentEditor, CtrlSSavesAndEscCancels)
{
    frmNewContent saved;
    asContentBankNew(saved);
    run(saved, [&](frmNewContent &e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        e.txtTitle->setText(QStringLiteral("Keys"));
        type(e, QStringLiteral("typed"));
        // Sent to the inner editor, where the caret is while typing, so the shortcut has to work
        // from there.
        QTest::keyClick(e.TXTextControl1->editor(), Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_TRUE(saved.OK);
    EXPECT_EQ(count(QStringLiteral("Content")), 1);

    frmNewContent cancelled;
    asContentBankNew(cancelled);
    run(cancelled, [&](frmNewContent &e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        type(e, QStringLiteral("typed"));
        expect(QStringLiteral("Save Changes"), int(MessageBox::No));
        QTest::keyClick(e.TXTextControl1->editor(), Qt::Key_Escape);
        EXPECT_FALSE(e.isVisible());
    });
    EXPECT_FALSE(cancelled.OK);
    // Still the one row from the first half: the window left with Esc added nothing.
    EXPECT_EQ(count(QStringLiteral("Content")), 1);
}

TEST_F(ContentEditor, LinksAreHighlightedInTheLinkColourOrBlue)
{
    const struct {
        qint32 linkColor;
        qint32 shown;
    } cases[] = {{-1, Blue}, {0x008000, 0x008000}};
    for (const auto &c : cases) {
        frmNewContent w;
        asContentBankNew(w);
        w.RTF = QStringLiteral("{\\rtf1\\ansi See {\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt site}} now\\par}");
        run(w, [&](frmNewContent &e) {
            // Set while the window is up, after loading has done its own colouring, so
            // HighlightHyperlinks has to be called to show it.
            e.MyLinkColor = c.linkColor;
            RichTextControl *rtc = e.TXTextControl1;
            // Counted from 0, "See site now" has the link at 4 to 7. Position 9 is the start of
            // "now", outside the link.
            rtc->setSelStart(9);
            e.HighlightHyperlinks();
            EXPECT_EQ(rtc->selStart(), 9) << "the caret stays";
            // Position 5 is inside "site", where both the colour and the underline must be set;
            // position 1 below lies in "See" and must not have the link colour.
            rtc->setSelStart(5);
            rtc->setSelLength(1);
            EXPECT_EQ(rtc->foreColor(), c.shown);
            EXPECT_EQ(rtc->fontUnderline(), 1);
            rtc->setSelStart(1);
            rtc->setSelLength(1);
            EXPECT_NE(rtc->foreColor(), c.shown) << "the text around the link keeps its colour";
        });
    }
}

// ---- The frame --------------------------------------------------------------------------

TEST_F(ContentEditor, BothLayoutsKeepTheirEdgesAtAnySize)
{
    // Measures the real positions of the controls in both layouts at two window sizes, so that a
    // control which keeps its place instead of following its edge is caught.
    for (const bool activity : {false, true}) {
        SCOPED_TRACE(activity ? "activity" : "ordinary");
        frmNewContent w;
        if (activity)
            asNewActivity(w);
        else
            asContentBankNew(w);
        run(w, [&](frmNewContent &e) {
            for (const QSize size : {QSize(700, 450), QSize(1100, 700)}) {
                e.resize(size);
                // Lets the resize reach the controls before their positions are read.
                QApplication::processEvents();
                // Distances are taken from the central widget, which leaves out the title and menu
                // bars.
                QWidget *client = e.centralWidget();
                const int W = client->width();
                const int H = client->height();
                const QRect title = e.txtTitle->geometry();
                const QRect cancel = e.cmdCancel->geometry();
                const QRect ok = e.cmdOK->geometry();
                const QRect text = e.TXTextControl1->geometry();
                // QRect::right() is the last pixel inside, so one is added to get the edge itself.
                // The margin of 75 twips is 5 pixels at 96 dots per inch, where a pixel is 15
                // twips.
                EXPECT_EQ(title.right() + 1, W - Twips::toPixelsX(75));
                EXPECT_EQ(cancel.right() + 1, W - Twips::toPixelsX(75));
                EXPECT_EQ(cancel.bottom() + 1, H - Twips::toPixelsY(75));
                // OK stands to the left of Cancel with a gap of 150 twips, twice the margin.
                EXPECT_EQ(ok.right() + 1 + Twips::toPixelsX(150), cancel.left());
                EXPECT_EQ(text.left(), Twips::toPixelsX(75));
                EXPECT_EQ(text.right() + 1, W - Twips::toPixelsX(75));
                EXPECT_LT(text.bottom(), cancel.top());
                if (activity) {
                    const QRect calendar = e.Calendar1->geometry();
                    // In the activity layout the calendar takes the upper left: the text starts
                    // below it and the title stands to its right.
                    EXPECT_GE(text.top(), calendar.bottom());
                    EXPECT_GT(title.left(), calendar.right());
                    EXPECT_EQ(e.txtLocation->geometry().right(), title.right());
                } else {
                    EXPECT_EQ(e.Label1[0]->geometry().left(), Twips::toPixelsX(75));
                    // Without the calendar the text follows straight under the title, one margin
                    // apart.
                    EXPECT_EQ(text.top(), title.bottom() + 1 + Twips::toPixelsY(75));
                }
            }
        });
    }
}

TEST_F(ContentEditor, F1OpensTheEditorsHelpOnceOnRelease)
{
    frmNewContent w;
    asContentBankNew(w);
    run(w, [&](frmNewContent &e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        QWidget *editor = e.TXTextControl1->editor();
        editor->setFocus();
        // Shift is held to show that it does not keep F1 from working. The key goes to the inner
        // editor, which must not swallow it.
        QTest::keyPress(editor, Qt::Key_F1, Qt::ShiftModifier);
        EXPECT_TRUE(topics.isEmpty()) << "not on the press";
        QTest::keyRelease(editor, Qt::Key_F1, Qt::ShiftModifier);
        // One key stroke gives one topic, so press and release together may not open the help
        // twice.
        EXPECT_EQ(topics, QStringList({"v2/article_entry.htm#editor"}));
        e.mnuContents->trigger();
        // The menu entry asks for help as well, adding a second topic to the list.
        EXPECT_EQ(topics.size(), 2);
    });
}

TEST_F(ContentEditor, CtrlAInTheLocationBoxSelectsItsText)
{
    frmNewContent w;
    asNewActivity(w);
    w.Location = QStringLiteral("Town square");
    run(w, [&](frmNewContent &e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // Gives the editor some text, so that a select-all going to the wrong place would show up
        // as a selection there.
        e.TXTextControl1->setSelText(QStringLiteral("body"));
        e.txtLocation->setFocus();
        // Starts with nothing selected, so the selection checked below can only come from the key.
        e.txtLocation->deselect();
        QTest::keyClick(e.txtLocation, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(e.txtLocation->selectedText(), QStringLiteral("Town square"));
        EXPECT_EQ(e.TXTextControl1->selLength(), 0);
    });
}

TEST_F(ContentEditor, ComingBackFromABoxWithTheCaretAtTheStartFocusesTheTitle)
{
    frmNewContent w;
    asNewActivity(w);
    run(w, [&](frmNewContent &e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        e.txtLocation->setFocus();
        // A bare second window takes the activation away, as a message box would; returning to the
        // editor is what moves the focus.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        // The text caret is still at the start, so the focus goes to the title even though the
        // location box had it before.
        EXPECT_TRUE(e.txtTitle->hasFocus());

        // With the caret further in the text the focus stays where it was.
        e.TXTextControl1->setSelText(QStringLiteral("words"));
        // The inserted words have left the caret behind them, so the same round trip must now give
        // the focus back to the location box.
        e.txtLocation->setFocus();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        EXPECT_TRUE(e.txtLocation->hasFocus());
    });
}

}
