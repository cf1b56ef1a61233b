// The template editor's sample previews and regeneration on a data folder made by the set-up
// step: each view's section uncovered and filled, the archive options, the preview file, the
// controls shown for wizard and custom templates, the text preview, the look generated again
// over the template's own file, and the colour list. A test clock fixes the dates.

#include "main/templates/ctlTemplate.h"

#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "main/templates/clsPreview.h"
#include "main/templates/frmContentArea.h"
#include "main/templates/frmNewTemplate.h"
#include "main/templates/frmTemplateBody.h"
#include "main/templates/modNewTemplate.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ModalDialogs.h"
#include "support/TryCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// Drives the template editor from a stored template to the HTML or text it shows, and checks the
// result in strings, files, settings and controls. The fixture sets up a data folder, the main
// database and a fixed clock; makeTemplate stores a template and openEditor loads it into a new
// editor. The editor and the clsSettings objects work on the same stored template, so a test that
// saves settings opens the editor again before it builds. readText gives an empty string for a
// file it cannot open, so a missing file fails a check for contained text.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The database handle, the message box answerer and the clock are global state: SetUp puts them in
// place for each test, and TearDown takes them out so that the next test does not meet them.
class TemplatePreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in before the folder is prepared and the editor is made, so whatever they
        // read from it is already fixed.
        Clock::install(&clock);
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("preview.main"));
        // A message box would wait for a user; here it is answered at once with Abort and fails
        // the test with its text.
        MessageBox::setAnswerer([](const MessageBox::Request &r) -> QVariant {
            ADD_FAILURE() << "unexpected box: " << r.text.toStdString();
            return int(MessageBox::Abort);
        });
        page = clsPreview().TemplateText();
    }
    void TearDown() override
    {
        // The editor is destroyed while the database is still open and the clock still installed.
        editor.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        Clock::install(nullptr);
    }

    // An editor with the controls the previews read and set, as the pane lays them out.
    void openEditor(qint32 templateId)
    {
        // The new editor is built before the old one is destroyed, and the raw pointers to the old
        // one's controls are stale until they are set again below.
        editor = std::make_unique<ctlTemplate>();
        editor->resize(1000, 760);
        editor->setWorkingFolder(data);
        // The pane's own controls that the previews read and set.
        view = editor->cboHTMLPreview;
        sample = editor->chkHTMLSample;
        sample->setChecked(true);
        tabs = editor->tabHTML;
        browser = editor->WebBrowser1;
        areas = editor->lvwContentAreas;
        body = editor->cmdContent;
        editor->setTemplateID(templateId);
        editor->show();
    }
    // Stores a template through the wizard's form object without showing it, and returns the new
    // id. Without an info path it passes the preview file's path, and the editor then treats the
    // template as one of the wizard's; with a path of its own, as in the custom template test,
    // CustomTemplate() is true.
    qint32 makeTemplate(const QString &name, const QString &info = QString())
    {
        frmNewTemplate w;
        w.TemplateName = name;
        w.TemplateInfo = info.isEmpty() ? modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm") : info;
        w.MyFontName = QStringLiteral("Verdana");
        w.MyFontSize = 10;
        w.BVNBackColor = 0xFFFFFF;
        w.BVNAccentColor = 0x00FF00;
        w.BVNSelection = 4;
        w.BVNLogoAlignment = 1;
        return modNewTemplate::StoreTemplate(w);
    }
    QString previewFile() const { return modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm"); }

    // The expected dates follow from this day: 13 November is a week earlier, and four months from
    // November 2024 end in February 2025.
    Clock::TestClock clock{QDateTime(QDate(2024, 11, 20), QTime(10, 0))};
    QString data, page;
    std::unique_ptr<ctlTemplate> editor;
    QComboBox *view = nullptr;
    QCheckBox *sample = nullptr;
    MyTab *tabs = nullptr;
    PreviewBrowser *browser = nullptr;
    QWidget *areas = nullptr;
    QPushButton *body = nullptr;
};

TEST_F(TemplatePreview, EachViewUncoversItsOwnSection)
{
    // View 0 is the issue, 2 the calendar and 3 the card; view 1, the archive, has a test of its
    // own, and -1 is no view. An empty hides means there is nothing to look for.
    const struct {
        int view;
        bool sample;
        QString shows;
        QString hides;
        const char *why;
    } cases[] = {
        {0, true, QStringLiteral("Hi Pat!"), QStringLiteral("<!-- bvn_startnewsletter:"), "issue with samples"},
        {0, true, QStringLiteral("<a name=\"content3\"></a><b>Introducing Our Newest Team Member</b>"), {}, "the third article"},
        {0, true, QStringLiteral("<a href=\"#content1\">Our Latest News</a><br>"), {}, "the article list links into the page"},
        {0, true, QStringLiteral("mailto:newsletter@example.com"), QStringLiteral("[bvn_responseemail]"), "the reply address"},
        {0, true, QLocale::system().toString(QDate(2024, 11, 13), QLocale::ShortFormat), QStringLiteral("[bvn_issuedate]"),
         "a week before today"},
        {2, true, QLocale::system().toString(QDate(2024, 11, 1), QStringLiteral("MMMM yyyy")) + QStringLiteral(" - ")
                      + QLocale::system().toString(QDate(2025, 2, 1), QStringLiteral("MMMM yyyy")),
         QStringLiteral("<!-- bvn_startcalendar:"), "the calendar title spans four months"},
        {3, false, QStringLiteral("[bvn_title]"), QStringLiteral("<!-- bvn_startcard:"), "card without samples keeps its tags"},
        {3, true, QStringLiteral("Happy Birthday"), QStringLiteral("[bvn_title]"), "card with samples"},
        {-1, true, QStringLiteral("<!-- bvn_startcard:"), QStringLiteral("Happy Birthday"), "no view: the text as loaded"},
    };
    for (const auto &c : cases) {
        const QString t = ctlTemplate::SampleHTML(page, c.view, c.sample, QStringLiteral("Verdana"));
        EXPECT_TRUE(t.contains(c.shows)) << c.why;
        // Every string contains the empty string, so an empty hides would fail the check below.
        if (!c.hides.isEmpty()) {
            EXPECT_FALSE(t.contains(c.hides)) << c.why;
        }
    }
    // Uncovering a section removes its opening comment mark. The card's mark is still there in the
    // issue view, so a browser keeps that section inside a comment.
    EXPECT_TRUE(ctlTemplate::SampleHTML(page, 0, true, QStringLiteral("Verdana")).contains(QStringLiteral("<!-- bvn_startcard:")))
        << "the other sections stay hidden";
    // Only the lower-case tag is replaced: the first one stays and the second becomes Issue 1.
    EXPECT_TRUE(ctlTemplate::SampleHTML(QStringLiteral("[BVN_ISSUENAME] [bvn_issuename]"), 0, true, QString())
                    .startsWith(QStringLiteral("[BVN_ISSUENAME] Issue 1")))
        << "another letter case stays";
}

TEST_F(TemplatePreview, ArchiveHeadingsAndArticlesFollowTheOptions)
{
    const QString today = QLocale::system().toString(QDate(2024, 11, 20), QLocale::ShortFormat);
    const struct {
        QString options;
        QString heading;
        QString articles;
        const char *why;
    } cases[] = {
        {QStringLiteral("bvn_archive_issuename"), QStringLiteral(">Issue 2</a></b>"), {}, "name only: no date"},
        {QStringLiteral("bvn_archive_issuedate"), QStringLiteral(">") + today + QStringLiteral("</a></b>"), {}, "date only: the date is the link"},
        {{}, QStringLiteral(">") + today + QStringLiteral("</a></b>"), {}, "neither: the date is the link"},
        {QStringLiteral("bvn_archive_issuename bvn_archive_issuedate"), QStringLiteral(">Issue 2</a>: ") + today + QStringLiteral("</b>"), {},
         "both: the name links, the date follows"},
        {QStringLiteral("bvn_archive_contentlist bvn_archive_contentpreviewlinks"), {},
         QStringLiteral("target=\"_blank\">Man Bites Dog</a><br>"), "preview links win over the list"},
        {QStringLiteral("bvn_archive_contentlist"), {}, QStringLiteral("\">Man Bites Dog<br>Sales Reach New Height<br>"), "a plain list"},
    };
    for (const auto &c : cases) {
        // The options are plain words in a comment ahead of the archive section, and the section
        // holds just the content area tag, so the markup checked below comes from the sample
        // archive and not from the input.
        const QString text = QStringLiteral("<!-- ") + c.options + QStringLiteral(" --><!-- bvn_startarchive:[BVN_ContentArea]:bvn_endarchive -->");
        const QString t = ctlTemplate::SampleHTML(text, 1, true, QStringLiteral("Verdana"));
        if (!c.heading.isEmpty()) {
            EXPECT_TRUE(t.contains(c.heading)) << c.why << "\n" << t.toStdString();
        }
        if (!c.articles.isEmpty()) {
            EXPECT_TRUE(t.contains(c.articles)) << c.why << "\n" << t.toStdString();
        }
        // Ending in the table's close shows that neither the tag nor the section's closing mark is
        // left behind it.
        EXPECT_TRUE(t.endsWith(QStringLiteral("</td></tr></table>"))) << "the content-area tag in any case";
    }
}

TEST_F(TemplatePreview, WizardTemplateWritesThePreviewAndShowsItsControls)
{
    openEditor(makeTemplate(QStringLiteral("Look")));
    view->setCurrentIndex(3);
    editor->ShowHTMLTemplate();
    const QString written = readText(previewFile());
    EXPECT_TRUE(written.contains(QStringLiteral("Happy Birthday")));
    EXPECT_TRUE(written.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_EQ(browser->LocationURL(), QUrl::fromLocalFile(previewFile()));
    EXPECT_FALSE(editor->CustomTemplate());
    EXPECT_EQ(tabs->NumberOfTabs(), 4);
    EXPECT_EQ(tabs->Caption(0), QStringLiteral("Borders and Colors"));
    EXPECT_EQ(tabs->Caption(3), QStringLiteral("Advanced Options"));
    // Shown or hidden on their own tab pages, whichever page is on view.
    EXPECT_FALSE(body->isHidden());
    EXPECT_TRUE(areas->isHidden());
}

TEST_F(TemplatePreview, BrowserShowsTheIssueWithSampleData)
{
    openEditor(makeTemplate(QStringLiteral("Shown")));
    editor->resize(800, 600);
    browser->resize(700, 500);
    editor->ShowHTMLTemplate();
    QWebEngineView *engine = nullptr;
    TRY_ASSERT((engine = browser->findChild<QWebEngineView *>()) != nullptr);
    // The template's title element holds a publication name tag, so this title appears only after
    // the sample data is filled in and the engine has loaded the page, which happens
    // asynchronously.
    TRY_ASSERT_EQ_WITH_TIMEOUT(engine->title(), QStringLiteral("Your Newsletter"), 20000);
}

TEST_F(TemplatePreview, CustomTemplateIsShownAsItIs)
{
    const QString own = data + QStringLiteral("own.htm");
    {
        // The inner block closes the file, which puts its bytes on disk before the editor reads
        // it.
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>[bvn_contentarea] [bvn_issuename]</body></html>");
    }
    openEditor(makeTemplate(QStringLiteral("Own"), own));
    // Removed first, so that finding no file later proves that this call wrote none.
    QFile::remove(previewFile());
    editor->ShowHTMLTemplate();
    EXPECT_TRUE(editor->CustomTemplate());
    EXPECT_EQ(browser->LocationURL(), QUrl::fromLocalFile(own));
    EXPECT_FALSE(QFile::exists(previewFile())) << "no substitution, no preview file";
    EXPECT_EQ(tabs->NumberOfTabs(), 2);
    EXPECT_EQ(tabs->Caption(0), QStringLiteral("Content Area Styles"));
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(body->isVisible());
    EXPECT_TRUE(areas->isVisible());
    // A look change never rewrites the user's own file.
    editor->BuildTemplate();
    EXPECT_EQ(readText(own), QStringLiteral("<html><body>[bvn_contentarea] [bvn_issuename]</body></html>"));
}

TEST_F(TemplatePreview, TextPreviewFillsTheIssueViewOnly)
{
    openEditor(makeTemplate(QStringLiteral("Text")));
    // The editor gets no pointer to these three controls; their parent and object names are its
    // only tie to them, so the names must match what it looks up.
    auto *file = new QLineEdit(editor.get());
    file->setObjectName(QStringLiteral("txtTextFile"));
    auto *text = new QPlainTextEdit(editor.get());
    text->setObjectName(QStringLiteral("txtTextPreview"));
    auto *textSample = new QCheckBox(editor.get());
    textSample->setObjectName(QStringLiteral("chkTextSample"));
    textSample->setChecked(true);
    const QString path = data + QStringLiteral("issue.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The CR LF pair in the file becomes a single line break in the text box, and the area
        // list tag becomes one line for each sample area.
        f.write("[bvn_issuename]\r\n[bvn_contentarealist]");
    }
    file->setText(path);
    editor->ShowTextTemplate();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Issue 1\nOur Latest News\nSales Reach New Heights\nOur Newest Team Member"));
    view->setCurrentIndex(1);
    editor->ShowTextTemplate();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("[bvn_issuename]\n[bvn_contentarealist]")) << "other views: as typed";
    // With the file gone, the old text must be cleared and the sample box disabled, not left as
    // they were after the call before.
    QFile::remove(path);
    editor->ShowTextTemplate();
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_FALSE(textSample->isEnabled());
}

TEST_F(TemplatePreview, LookChangeGeneratesTheTemplateAgain)
{
    const qint32 id = makeTemplate(QStringLiteral("Again"));
    openEditor(id);
    editor->ShowHTMLTemplate();
    const QString file = editor->HTMLFilePath();
    ASSERT_TRUE(QFile::exists(file));
    clsSettings settings;
    settings.setWorkingFolder(data);
    settings.setTemplateID(id);
    // The low byte is red, so 0x0000FF is written as #FF0000.
    settings.BVNAccentColor = 0x0000FF;
    settings.BVNLogo = QStringLiteral("logo.gif");
    settings.BVNLogoLink = QStringLiteral("https://example.com/");
    settings.BVNLogoAlignment = 0;
    settings.SaveTemplate();
    openEditor(id); // the template reopened
    editor->BuildTemplate();
    const QString page = readText(file);
    EXPECT_TRUE(page.contains(QStringLiteral("bgcolor=\"#FF0000\""))) << "the new accent";
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"https://example.com/\"target=\"_blank\">"))) << "the stored logo link";
    EXPECT_TRUE(page.contains(QStringLiteral("font-family:'Arial'"))) << "no content areas: Arial";

    // All four black: the file stays as it is.
    settings.BVNBackColor = settings.BVNAccentColor = settings.BVNTextColor = settings.BVNLinkColor = 0;
    settings.SaveTemplate();
    openEditor(id); // the template reopened
    editor->BuildTemplate();
    EXPECT_EQ(readText(file), page);
}

TEST_F(TemplatePreview, EditedBodyIsStoredAndGeneratedCancelChangesNothing)
{
    const qint32 id = makeTemplate(QStringLiteral("Bodies"));
    openEditor(id);
    editor->ShowHTMLTemplate();
    const QString file = editor->HTMLFilePath();
    const QString before = readText(file);
    // Cancelled: nothing stored, nothing generated.
    OnNextModal([](QDialog *d) { d->reject(); });
    // EditBody runs a modal dialog and returns when it closes, so the handler has to be registered
    // before the call.
    editor->EditBody(3);
    EXPECT_EQ(readText(file), before);

    QString rtfGiven;
    QString caption;
    OnNextModal([&](QDialog *d) {
        auto *body = qobject_cast<frmTemplateBody *>(d);
        ASSERT_NE(body, nullptr);
        // The texts are copied out while the dialog exists and checked after EditBody has
        // returned.
        rtfGiven = body->RTF;
        caption = body->MyCaption;
        // The two forms go separate ways: the RTF is stored in BVNCardBody, the HTML in
        // BVNHTMLCardBody and in the card section of the file.
        body->RTF = QStringLiteral("{\\rtf1 card}");
        body->HTML = QStringLiteral("<b>OUR CARD BODY</b>");
        body->accept();
    });
    editor->EditBody(3);
    EXPECT_EQ(caption, QStringLiteral("Greeting Card Body"));
    EXPECT_FALSE(rtfGiven.contains(QStringLiteral("bvn_fontname"), Qt::CaseInsensitive)) << "the font is filled in";
    EXPECT_TRUE(rtfGiven.contains(QStringLiteral("Arial;"))) << "the (default) area's font";
    const QString after = readText(file);
    EXPECT_TRUE(after.contains(QStringLiteral("<!-- bvn_startcard:<b>OUR CARD BODY</b>:bvn_endcard -->")));
    clsSettings settings;
    settings.setWorkingFolder(data);
    settings.setTemplateID(id);
    EXPECT_EQ(settings.BVNHTMLCardBody, QStringLiteral("<b>OUR CARD BODY</b>"));
    EXPECT_EQ(settings.BVNCardBody, QStringLiteral("{\\rtf1 card}"));
    // 675 is the length of the default newsletter HTML, so editing the card left this body alone.
    EXPECT_EQ(settings.BVNHTMLNewsletterBody.size(), 675) << "the other bodies keep their defaults";
}

TEST_F(TemplatePreview, ContentAreaDialogChangesTheAreaOnlyThroughOk)
{
    const qint32 id = makeTemplate(QStringLiteral("Areas"));
    openEditor(id);
    editor->ShowHTMLTemplate();
    const QString file = editor->HTMLFilePath();
    // A new settings object on each call makes the values before and after both come from storage.
    const auto area = [&] {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(id);
        return s.ContentAreas().Item(QStringLiteral("(default)"))->Settings();
    };
    const QString before = area();
    // The size is changed before Cancel is pressed, so an area written too early would show as a
    // difference.
    OnNextModal([](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cboFontSize"))->setCurrentText(QStringLiteral("14"));
        d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    editor->EditContentArea(QStringLiteral("(default)"));
    EXPECT_EQ(area(), before) << "Cancel keeps the unset colours unset";

    OnNextModal([](QDialog *d) {
        auto *dialog = qobject_cast<frmContentArea *>(d);
        ASSERT_NE(dialog, nullptr);
        // The dialog gets the bare file name: a path with a folder would differ from its own
        // fileName().
        EXPECT_EQ(dialog->Template, QFileInfo(dialog->Template).fileName());
        d->findChild<QComboBox *>(QStringLiteral("cboFontSize"))->setCurrentText(QStringLiteral("14"));
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    editor->EditContentArea(QStringLiteral("(default)"));
    clsSettings s;
    s.setWorkingFolder(data);
    s.setTemplateID(id);
    EXPECT_EQ(s.ContentAreas().Item(QStringLiteral("(default)"))->FontSize, 14);
    EXPECT_TRUE(readText(file).contains(QStringLiteral("font-size:14pt;"))) << "generated with the area's font";
}

TEST_F(TemplatePreview, ColourListKeepsEachColourOnceInOrder)
{
    ctlTemplate t;
    // 255 and 0 come back later without directly following their first entry, so the check for
    // duplicates must cover the whole list; 0, black, counts as a colour like the others.
    for (qint32 c : {255, 0, 255, 16711680, 0})
        t.AddColor(c);
    EXPECT_EQ(t.ColorArray(), QStringLiteral("255\t0\t16711680"));
}

}
