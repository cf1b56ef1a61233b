/*
 * Drives the template editor pane inside the running main window and checks what it shows against
 * what it leaves on disk, in the database and in the registry. A typical test adds a template row
 * with its settings file, clicks its node in the tree, picks an HTML page through a scripted file
 * dialog, changes controls and saves. It then reads the result back through a fresh settings
 * object, SQL or the plain file, or opens another template in between so that the pane has to load
 * again. Answers to dialogs and message boxes are set up before the call that raises them, because
 * that call does not return until they are closed. A second fixture adds desktop entries and a
 * recording program for the outside HTML editor, and one test checks command line building with no
 * window at all.
 */
#include "main/templates/ctlTemplate.h"
#include "main/shell/BrevantFixture.h"

#include "main/issues/ctlIssueContent.h"
#include "main/render/PreviewBrowser.h"
#include "main/ground/MyTab.h"
#include "main/ground/clsViews.h"
#include "main/templates/frmNewTemplate.h"
#include "main/templates/frmTemplateTextBody.h"
#include "main/templates/modHtmlEditors.h"
#include "platform/Twips.h"
#include "shared/settings/clsContentArea.h"
#include "shared/settings/clsContentAreas.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "support/ModalDialogs.h"
#include "support/TryCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

// The main window on a fresh data folder, with the template editor pane and a folder of the
// user's own files beside it. Desktop entries are looked up in a folder of the test only.
class TemplateEditor : public BrevantTest
{
protected:
    // The order matters: the environment is saved and redirected first, then the hook for derived
    // fixtures runs, then the data is prepared, and only then does the main window start. Whatever
    // the program looks up while starting therefore already finds the test's own folders.
    void SetUp() override
    {
        BrevantTest::SetUp();
        // The old values are read before the first qputenv below. qgetenv gives a null array for a
        // variable that is not set, which TearDown uses to tell unset from set but empty.
        for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
            saved.push_back({name, qgetenv(name)});
        qputenv("XDG_DATA_HOME", (xdg.path() + QStringLiteral("/data")).toLocal8Bit());
        // The folder "none" is not created here, so desktop entries installed on the machine stay
        // out of the editor list and the counts in the tests do not depend on it.
        qputenv("XDG_DATA_DIRS", (xdg.path() + QStringLiteral("/none")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (xdg.path() + QStringLiteral("/config")).toLocal8Bit());
        QDir().mkpath(xdg.path() + QStringLiteral("/data/applications"));
        beforeStart();
        prepareData();
        w = start();
        pane = child<ctlTemplate>(w, "ctlTemplate1");
    }

    void TearDown() override
    {
        // The base class finishes first, while the redirected folders still apply; the environment
        // goes back afterwards. A variable that was unset is removed again instead of being left
        // as an empty string, since the two can mean different things to a reader of the
        // environment.
        BrevantTest::TearDown();
        for (const auto &[name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    // Hook for a derived fixture to put files and registry values in place. It runs after the
    // redirection of the XDG folders and before the main window exists, so what it writes is there
    // for the start.
    virtual void beforeStart() {}

    // A Template row and its settings file, listed in the main window.
    qint32 addTemplate(const QString &name, const std::function<void(clsSettings &)> &fill = {})
    {
        // The new row's id names the settings file as well, so the row has to exist before the
        // settings object can be given its id.
        const qint32 id = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), name}}));
        clsSettings s;
        s.setWorkingFolder(w->m_sWorkingFolder);
        s.setTemplateID(id);
        // The callback runs after the id is set and before the save, so its values end up in the
        // file.
        if (fill)
            fill(s);
        s.SaveTemplate();
        // Without this reload the tree has no node for the new row, and open() would have nothing
        // to click.
        w->LoadTemplates();
        return id;
    }

    // Goes through the tree as a user does, by the node key made of "!template" and the id, for
    // example "!template7". A click on the node that is already shown loads nothing, so tests that
    // want a fresh load open another template first.
    void open(qint32 id) { click(w, QStringLiteral("!template%1").arg(id)); }

    // Writes a file under the user's folder, making parent folders for names such as "My
    // Folder/page.html". WriteOnly empties an existing file, so calling it again with the same
    // name plays the part of an edit made outside the program. The content is complete on disk at
    // return, because the local QFile closes as it goes out of scope.
    QString userFile(const QString &name, const QByteArray &content)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Answers "<missing>" for a file that cannot be opened, so that a comparison tells a file that
    // is not there from an empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The answer of the file dialog is queued first, since the click handler opens the dialog and
    // waits for it. The handler is called directly, so the button need not be visible.
    void chooseHtml(const QString &path)
    {
        expect(QStringLiteral("ShowOpen"), QVariantMap{{QStringLiteral("FileName"), path}});
        pane->cmdOpenHTMLFile_Click();
    }

    // A new settings object for the same template, independent of the one the pane holds. Nothing
    // but the folder and the id is set, and callers read the fields straight away, so setting the
    // id is what brings the stored values in; the folder has to be known by then.
    std::unique_ptr<clsSettings> stored(qint32 id) const
    {
        auto s = std::make_unique<clsSettings>();
        s->setWorkingFolder(w->m_sWorkingFolder);
        s->setTemplateID(id);
        return s;
    }

    // Each record becomes one string with its cells joined by "|", in the column order of the
    // query, so a whole result compares with a string list. NULL and empty text both come out as
    // an empty cell.
    QStringList rows(const QString &sql, const QVariantList &values = {}) const
    {
        QStringList out;
        for (const QSqlRecord &r : db().rows(sql, values)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Both folders are made anew for each test, because the fixture object is, and QTemporaryDir
    // removes them with their content when it is destroyed.
    QTemporaryDir xdg;
    QTemporaryDir files;
    // The names are pointers to string literals, which live as long as the program, so no copy is
    // needed.
    std::vector<std::pair<const char *, QByteArray>> saved;
    // Set by SetUp from the started window; they are null until then, so beforeStart() must not
    // use them.
    frmBrevant *w = nullptr;
    ctlTemplate *pane = nullptr;
};

// The two markers give a template made from this page exactly two content areas, Main from the
// comment and Side from the bracketed field. The link colour in the body tag is what the colour
// test expects for an area that sets none of its own.
const QByteArray AreasPage = "<html><body link=\"#00FF00\">\r\n<!-- bvn_begin_Main -->\r\n[bvn_contentarea_Side]\r\n"
                             "</body></html>";

// A round trip of a whole template: set values on the tabs and in the settings object, save, show
// a different template, then come back. The visit to the plain template also proves that nothing
// of the first one lingers in the controls.
TEST_F(TemplateEditor, LoadShowsEveryTabFromTheSettingsFileAndTheCacheRow)
{
    // A template whose HTML file is cached, with two content areas of their own fonts and flags.
    const QString source = userFile(QStringLiteral("My Folder/it's & page.html"), AreasPage);
    const qint32 id = addTemplate(QStringLiteral("Looks"));
    open(id);
    chooseHtml(source);
    // Stops the test here if the page was not split into its areas, because the lines below
    // dereference Main and Side.
    ASSERT_EQ(pane->Settings()->ContentAreas().Count(), 2);
    pane->Settings()->ContentAreas().Item(QStringLiteral("Main"))->FontName = QStringLiteral("Verdana");
    pane->Settings()->ContentAreas().Item(QStringLiteral("Main"))->ShowTitles = 1;
    pane->Settings()->ContentAreas().Item(QStringLiteral("Side"))->ShowTitles = 0;
    pane->Settings()->ContentAreas().Item(QStringLiteral("Side"))->BackToTop = 0;
    pane->Settings()->BVNSelection = 9;
    pane->Settings()->BVNUseLogo = 0;
    pane->Settings()->BVNLogoAlignment = 2;
    pane->txtRSSTemplate->setText(QStringLiteral("/feeds/frame.xml"));
    pane->setTextWidth(80);
    pane->setFontName(QStringLiteral("arial"));
    pane->setFontSize(13);
    EXPECT_EQ(pane->SaveSettings(), id);

    // Another template, then this one again: every tab comes back from the files.
    const qint32 other = addTemplate(QStringLiteral("Plain"));
    // A template with nothing stored shows the defaults: no HTML file, no areas, Arial 10 and no
    // wrapping. Had the pane kept anything from the first template, one of these checks would
    // fail.
    open(other);
    EXPECT_EQ(pane->txtHTMLFile->text(), QString());
    EXPECT_EQ(pane->cboStyle->currentText(), QStringLiteral("Left and Right Bars"));
    EXPECT_EQ(pane->lvwContentAreas->topLevelItemCount(), 0);
    EXPECT_EQ(pane->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(pane->cboFontName->currentText(), QStringLiteral("Arial")) << "shown as stored, installed here or not";
    EXPECT_EQ(pane->FontSize(), 10);
    EXPECT_FALSE(pane->chkWrap->isChecked());

    open(id);
    EXPECT_EQ(pane->TemplateName(), QStringLiteral("Looks"));
    EXPECT_EQ(pane->txtHTMLFile->text(), source);
    EXPECT_EQ(pane->RSSFile(), QStringLiteral("/feeds/frame.xml"));
    EXPECT_TRUE(pane->chkWrap->isChecked());
    EXPECT_EQ(pane->txtTextWidth->text(), QStringLiteral("80"));
    EXPECT_EQ(pane->cboStyle->currentText(), QStringLiteral("Box")); // 9 and 5 alike
    EXPECT_FALSE(pane->chkLogo->isChecked());
    // With the logo switched off the list of images is disabled as well.
    EXPECT_FALSE(pane->cboImages->isEnabled());
    EXPECT_EQ(pane->cboAlignment->currentIndex(), 2);
    // The stored name keeps its letters; the list shows the installed font it matches.
    EXPECT_EQ(pane->FontName(), QStringLiteral("arial"));
    EXPECT_EQ(pane->FontSize(), 13);
    // The list offers no 13 and shows its default 10, while FontSize() still answers the stored
    // 13. Reading the size from the list instead would lose it at the next save.
    EXPECT_EQ(pane->cboFontSize->currentText(), QStringLiteral("10"));
    ASSERT_EQ(pane->lvwContentAreas->topLevelItemCount(), 2);
    const auto cells = [&](int row) {
        QStringList out;
        // Column 0 is the area's name, 4 its font, 5 the titles flag and 6 the back-to-top flag.
        // Columns 1 to 3 hold colours and are checked by their pixels in another test.
        for (int c : {0, 4, 5, 6})
            out << pane->lvwContentAreas->topLevelItem(row)->text(c);
        return out.join(QLatin1Char('|'));
    };
    EXPECT_EQ(cells(0), QStringLiteral("Main|Verdana|Yes|Yes"));
    // Only 1 reads "Yes".
    EXPECT_EQ(cells(1), QStringLiteral("Side|Arial|No|No"));
    EXPECT_TRUE(pane->lvwContentAreas->topLevelItem(0)->isSelected());
    EXPECT_EQ(pane->tabHTML->ActiveTab(), 0);
}

// An area's short font name and a flag other than 0 or 1 show the same after a save and a
// reopening as before it.
TEST_F(TemplateEditor, ContentAreasShowWhatWasSavedWhenReopened)
{
    const QString source = userFile(QStringLiteral("areas.html"), AreasPage);
    const qint32 id = addTemplate(QStringLiteral("Areas"));
    open(id);
    chooseHtml(source);
    ASSERT_EQ(pane->Settings()->ContentAreas().Count(), 2);
    // The areas are changed in the pane's own settings object, past the area dialog, because the
    // odd values used here are meant to reach the file exactly as they are.
    const auto main = pane->Settings()->ContentAreas().Item(QStringLiteral("Main"));
    main->FontName = QStringLiteral("Tms");
    main->ShowTitles = 2;
    const auto side = pane->Settings()->ContentAreas().Item(QStringLiteral("Side"));
    side->BackToTop = 2;
    // Changing the template's font after the areas were made does not touch them: Side still reads
    // Arial further down.
    pane->setFontName(QStringLiteral("Georgia"));
    EXPECT_EQ(pane->SaveSettings(), id);
    const auto cells = [&](int row) {
        QStringList out;
        for (int c : {0, 4, 5, 6})
            out << pane->lvwContentAreas->topLevelItem(row)->text(c);
        return out.join(QLatin1Char('|'));
    };

    // A different template has to be shown in between, otherwise the second click would load
    // nothing and the checks would only see what was already in memory.
    open(addTemplate(QStringLiteral("Other")));
    open(id);
    ASSERT_EQ(pane->lvwContentAreas->topLevelItemCount(), 2);
    // Main holds ShowTitles 2, which is neither 0 nor 1 and reads "No", while its untouched
    // back-to-top flag reads "Yes". For Side it is the other way round.
    EXPECT_EQ(cells(0), QStringLiteral("Main|Tms|No|Yes"));
    EXPECT_EQ(cells(1), QStringLiteral("Side|Arial|Yes|No"));
    // The cell says "No", but the number behind it is still 2, so saving and loading do not
    // squeeze the flag into 0 or 1.
    EXPECT_EQ(pane->Settings()->ContentAreas().Item(QStringLiteral("Main"))->ShowTitles, 2);
    EXPECT_EQ(pane->Settings()->ContentAreas().Item(QStringLiteral("Side"))->BackToTop, 2);
}

// A stored font too short to be a name: the list shows the template's font for the area, also
// after the editor saved it, while the pages are written in Arial.
TEST_F(TemplateEditor, AnAreaWithoutAFontNameShowsTheTemplatesFont)
{
    // The limit lies between two and three letters: "Ab" counts as no name, "Tms" does. For the
    // short ones the list and the settings object differ on purpose, the list naming the
    // template's Georgia and the object answering Arial.
    const struct {
        const char *stored;
        const char *shown;
        const char *page; // what the page generator reads
    } cases[] = {
        {"Ab", "Georgia", "Arial"},
        {"", "Georgia", "Arial"},
        {"Tms", "Tms", "Tms"},
        {"Verdana", "Verdana", "Verdana"},
    };
    const qint32 id = addTemplate(QStringLiteral("Fonts"));
    open(id);
    chooseHtml(userFile(QStringLiteral("fonts.html"), AreasPage));
    // Saves once so that the settings file holds the area Main, which the loop looks up and
    // changes.
    ASSERT_EQ(pane->SaveSettings(), id);
    const qint32 other = addTemplate(QStringLiteral("Between"));
    // Finds the row by its area name, so the check does not hang on the order of the rows, and
    // answers a text no font has when the row is missing.
    const auto mainCell = [&] {
        for (int i = 0; i < pane->lvwContentAreas->topLevelItemCount(); ++i)
            if (pane->lvwContentAreas->topLevelItem(i)->text(0) == QLatin1String("Main"))
                return pane->lvwContentAreas->topLevelItem(i)->text(4);
        return QStringLiteral("<no row>");
    };
    for (const auto &c : cases) {
        // Shows the other template before the file is rewritten behind the pane's back, so that
        // opening the first one afterwards reads the new file.
        open(other);
        auto s = stored(id);
        s->m_sFontName = QStringLiteral("Georgia");
        s->ContentAreas().Item(QStringLiteral("Main"))->FontName = QLatin1String(c.stored);
        s->SaveTemplate();
        // The first pass reads the font as written by the test. It then saves from the editor and
        // leaves the template, so the second pass reads what the editor wrote. For "Ab" both
        // passes must show Georgia, which would break if the first save stored Arial as a real
        // choice of the area.
        for (const char *when : {"as stored", "after the editor saved it"}) {
            open(id);
            EXPECT_EQ(mainCell(), QLatin1String(c.shown)) << c.stored << ", " << when;
            EXPECT_EQ(pane->Settings()->ContentAreas().Item(QStringLiteral("Main"))->FontName, QLatin1String(c.page))
                << c.stored << ", " << when;
            EXPECT_EQ(pane->SaveSettings(), id);
            open(other);
        }
    }
}

TEST_F(TemplateEditor, FontSizesAndStylesReadAsTheListsAllow)
{
    // The stored number, what FontSize() answers and what the list displays are three separate
    // things. 13 becomes 13 and "10", whereas 6 becomes 10 and "10", since it falls below the
    // lower limit before the list is consulted.
    struct Case {
        qint32 stored;
        qint32 size;
        const char *shown;
    } const cases[] = {
        {7, 10, "10"},  // below 8: the default size
        {12, 12, "12"},
        {13, 13, "10"}, // kept, though the list has no 13
        {6, 10, "10"},  // "6" is listed, but sizes start at 8
    };
    const QString source = userFile(QStringLiteral("t.htm"), AreasPage);
    const qint32 id = addTemplate(QStringLiteral("Sizes"));
    open(id);
    chooseHtml(source);
    pane->SaveSettings();
    // Picking the node shown already loads nothing: another template comes between.
    const qint32 other = addTemplate(QStringLiteral("Between"));
    for (const Case &c : cases) {
        open(other);
        auto s = stored(id);
        // Written straight into the settings file, because a value such as 7 has to arrive through
        // loading and not through the pane's own setter.
        s->m_lFontSize = c.stored;
        s->SaveTemplate();
        open(id);
        EXPECT_EQ(pane->FontSize(), c.size) << c.stored;
        EXPECT_EQ(pane->cboFontSize->currentText(), QLatin1String(c.shown)) << c.stored;
    }
    // The file is rewritten here while the pane still shows the template from the round before.
    // Moving to the other template must not save the pane's older style over it, or the next check
    // would show the previous style.
    for (const auto &[selection, shown] : std::vector<std::pair<int, QString>>{
             {1, QStringLiteral("Plain")}, {4, QStringLiteral("Left and Right Bars")}, {5, QStringLiteral("Box")}}) {
        auto s = stored(id);
        s->BVNSelection = selection;
        s->SaveTemplate();
        open(other);
        open(id);
        EXPECT_EQ(pane->cboStyle->currentText(), shown) << selection;
    }
}

// Follows one template through its saves and checks the places they reach: the row in Cache, the
// copied page, the rows of merge defaults and the settings file.
TEST_F(TemplateEditor, SavesTheCacheRowMergeDefaultsAndSettings)
{
    const QString source = userFile(QStringLiteral("news.html"), AreasPage);
    const qint32 id = addTemplate(QStringLiteral("Saved"));
    open(id);

    // Before a file is chosen nothing is written.
    pane->txtTextFile->setText(QStringLiteral("/nowhere/text.txt"));
    EXPECT_EQ(pane->SaveSettings(), id);
    // The text box was filled, yet the stored value stays empty: a template without an HTML file
    // returns its id from SaveSettings without writing its settings.
    EXPECT_EQ(stored(id)->m_sTextFile, QString());

    chooseHtml(source);
    // The file name is a bound value, and the type is part of the condition so that a Cache row of
    // another kind with the same name would not be counted.
    const QStringList cache = rows(QStringLiteral("SELECT CacheName, SourceLocation, SourceName, PublishLocation, "
                                                  "PublishName, CacheType FROM Cache WHERE CacheType = 2 AND SourceName = ?"),
                                   {QStringLiteral("news.html")});
    ASSERT_EQ(cache.size(), 1);
    const QString cacheName = cache.first().section(QLatin1Char('|'), 0, 0);
    EXPECT_TRUE(cacheName.endsWith(QLatin1String(".html")));
    // Everything after the cache name: the source folder, the file name, two empty publishing
    // fields and the type 2. The empty fields are why there are three bars in a row.
    EXPECT_EQ(cache.first().section(QLatin1Char('|'), 1), files.path() + QStringLiteral("|news.html|||2"));
    const QString cached = w->m_sWorkingFolder + QStringLiteral("Cache/") + cacheName;
    // The copy is there, byte for byte, as soon as the file is chosen, before any save.
    EXPECT_EQ(read(cached), AreasPage);

    // A default for Greeting, then the source edited outside and the template saved.
    QTreeWidgetItem *greeting = nullptr;
    for (int i = 0; i < pane->lvwMerge->topLevelItemCount(); ++i)
        if (pane->lvwMerge->topLevelItem(i)->text(0) == QLatin1String("Greeting"))
            greeting = pane->lvwMerge->topLevelItem(i);
    ASSERT_NE(greeting, nullptr);
    // The row pointer is used again after two saves, so this test also relies on SaveSettings
    // leaving the rows of the merge list in place. If a save refilled the list, the pointer would
    // have to be looked up again.
    greeting->setText(1, QStringLiteral("Valued Customer"));
    userFile(QStringLiteral("news.html"), "<html>changed</html>");
    pane->txtItemTemplate->setText(QStringLiteral("/feeds/item.xml"));
    EXPECT_EQ(pane->SaveSettings(), id);
    // Saving copies the source file again under the same cache name. An edit made in another
    // program thus reaches the copy without the file being chosen a second time.
    EXPECT_EQ(read(cached), QByteArray("<html>changed</html>"));
    const QString mergeSql = QStringLiteral("SELECT MergeDefaultField, MergeDefaultValue FROM MergeDefault WHERE TemplateID = ?");
    EXPECT_EQ(rows(mergeSql, {id}), QStringList{QStringLiteral("Greeting|Valued Customer")});
    // The settings file holds the name of the cached copy and not the path the user picked; the
    // path shown in the box comes from the Cache row.
    EXPECT_EQ(stored(id)->m_sHTMLFile, cacheName);
    EXPECT_EQ(stored(id)->m_sItemFile, QStringLiteral("/feeds/item.xml"));

    // A second save adds no row; an emptied default keeps its row with an empty value.
    pane->SaveSettings();
    EXPECT_EQ(rows(mergeSql, {id}).size(), 1);
    greeting->setText(1, QString());
    pane->SaveSettings();
    EXPECT_EQ(rows(mergeSql, {id}), QStringList{QStringLiteral("Greeting|")});
    // Repeated saves reuse the one Cache row of the source file and do not add more.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE SourceName = 'news.html'")).toInt(), 1);

    // An empty name box saves nothing, and still answers the template's id.
    pane->txtTemplateName->clear();
    pane->txtItemTemplate->setText(QStringLiteral("/feeds/other.xml"));
    EXPECT_EQ(pane->SaveSettings(), id);
    // The item file is still the one from the earlier save, although the box holds another path by
    // now.
    EXPECT_EQ(stored(id)->m_sItemFile, QStringLiteral("/feeds/item.xml"));
}

// The cached copy keeps the extension as it is written, including its letter case, and falls back
// to "htm" when the file name offers none that consists of plain letters and digits.
TEST_F(TemplateEditor, TheCachedCopyTakesAPlainExtensionOfTheFileName)
{
    const qint32 id = addTemplate(QStringLiteral("Extensions"));
    open(id);
    struct Case {
        const char *file;
        const char *extension;
    } const cases[] = {
        {"page.asp", "asp"},
        {"page.HTML", "HTML"},
        {"dotted.folder/noextension", "htm"}, // a dot in the folder names no extension
        {"odd.h tm", "htm"},                  // only letters and digits
    };
    for (const Case &c : cases) {
        // One template takes all the files in turn; each choice replaces the cached name in the
        // pane's settings, which is read at once without a save.
        chooseHtml(userFile(QLatin1String(c.file), "<html></html>"));
        EXPECT_EQ(QFileInfo(pane->Settings()->m_sHTMLFile).suffix(), QLatin1String(c.extension)) << c.file;
    }
}

// The source file, told by its folder and its exact name, decides which copy a template uses.
// Sharing means that a save of one template also renews the page of the other.
TEST_F(TemplateEditor, TwoTemplatesOfOneSourceShareOneCachedCopy)
{
    const QString source = userFile(QStringLiteral("shared.htm"), "<html>one</html>");
    // A second file whose name differs in one capital letter. This needs a file system that tells
    // letter case apart, otherwise it would overwrite the first.
    userFile(QStringLiteral("Shared.htm"), "<html>other file</html>");
    const qint32 first = addTemplate(QStringLiteral("First"));
    const qint32 second = addTemplate(QStringLiteral("Second"));
    open(first);
    chooseHtml(source);
    pane->SaveSettings();
    open(second);
    chooseHtml(source);
    pane->SaveSettings();
    EXPECT_EQ(stored(first)->m_sHTMLFile, stored(second)->m_sHTMLFile);
    // COLLATE BINARY makes the comparison exact whatever the column's own rule is, so a row for
    // "Shared.htm" could not be counted by mistake.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cache WHERE SourceName = 'shared.htm' COLLATE BINARY")).toInt(), 1);
    // Saving either template refreshes the copy both read.
    userFile(QStringLiteral("shared.htm"), "<html>two</html>");
    // The pane shows the second template at this point, while the next line reads the copy through
    // the name stored for the first.
    pane->SaveSettings();
    EXPECT_EQ(read(w->m_sWorkingFolder + QStringLiteral("Cache/") + stored(first)->m_sHTMLFile), QByteArray("<html>two</html>"));
    // Names differing in letter case are different files here, each with its own copy.
    chooseHtml(files.path() + QStringLiteral("/Shared.htm"));
    EXPECT_NE(pane->Settings()->m_sHTMLFile, stored(first)->m_sHTMLFile);
}

// Three attempts fail in turn: a file that has no copy yet, a file that has one, and a plain save.
// After them the Cache table and the template's stored file name must be the same as before.
TEST_F(TemplateEditor, AFailedCopyIsReportedAndChangesNothing)
{
    const QString source = userFile(QStringLiteral("first.htm"), AreasPage);
    const qint32 id = addTemplate(QStringLiteral("Kept"));
    open(id);
    chooseHtml(source);
    pane->SaveSettings();
    const QString before = stored(id)->m_sHTMLFile;
    const auto cacheRows = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Cache")).toInt(); };
    const int rowsBefore = cacheRows();
    // Without the Cache folder no copy can be made: neither a new file nor the known one.
    const QString cache = w->m_sWorkingFolder + QStringLiteral("Cache");
    // Moving the folder away makes the copy fail for real and keeps the existing copies, so they
    // can be put back at the end.
    ASSERT_TRUE(QDir().rename(cache, cache + QStringLiteral(".away")));
    // A file new to the cache reports "Path not found", while renewing the known copy reports
    // "Path/File access error". The two texts show which branch the failure came from.
    expect(QStringLiteral("ShowOpen"), QVariantMap{{QStringLiteral("FileName"), userFile(QStringLiteral("second.htm"), "<html/>")}});
    expect(QStringLiteral("Path not found"), MessageBox::Ignore);
    pane->cmdOpenHTMLFile_Click();
    EXPECT_EQ(cacheRows(), rowsBefore);
    // The pane keeps pointing at the old copy, and no row was left behind for a copy that does not
    // exist.
    EXPECT_EQ(pane->Settings()->m_sHTMLFile, before);
    expect(QStringLiteral("ShowOpen"), QVariantMap{{QStringLiteral("FileName"), source}});
    expect(QStringLiteral("Path/File access error"), MessageBox::Ignore);
    pane->cmdOpenHTMLFile_Click();
    // SaveSettings renews the copy as well and so raises the same message. It goes on after
    // Ignore, and the name it stores is unchanged.
    expect(QStringLiteral("Path/File access error"), MessageBox::Ignore);
    pane->SaveSettings();
    EXPECT_EQ(stored(id)->m_sHTMLFile, before);
    EXPECT_EQ(cacheRows(), rowsBefore);
    ASSERT_TRUE(QDir().rename(cache + QStringLiteral(".away"), cache));
}

// The name of a template may hold characters that a file name cannot. Each of them turns into one
// underscore: "../up" has two dots and a slash at its start and becomes "___up.txt", while blanks
// inside a name stay. An empty name yields just the extension.
TEST_F(TemplateEditor, ATextTemplateFileIsNamedSafely)
{
    struct Case {
        const char *name;
        const char *file;
    } const cases[] = {
        {"Spring News", "Spring News.txt"},
        {"../up", "___up.txt"},           // no way out of the folder
        {"a/b\\c", "a_b_c.txt"},         // separators
        {".hidden", "_hidden.txt"},      // no hidden file
        {"Q: \"why?\"", "Q_ _why__.txt"}, // characters other systems refuse
        {"", ".txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ctlTemplate::TextTemplateFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.file)) << c.name;
}

// Walks the button through its cases in order, each building on the file left by the one before:
// cancelled, new file, existing file, empty text, and finally a remembered folder that is gone.
TEST_F(TemplateEditor, EditMakesReplacesOrLeavesTheTextTemplate)
{
    // The name is chosen so that the file name has to be cleaned: "../Texty" is saved as
    // "___Texty.txt".
    const qint32 id = addTemplate(QStringLiteral("../Texty"));
    open(id);
    const QString folder = files.path() + QStringLiteral("/templates");
    QDir().mkpath(folder);
    // Plants the folder last used for templates, which is where a new text file goes as long as
    // that folder exists.
    Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                    QStringLiteral("Last Template Directory"), folder, Registry::String);
    // Prepares the answer for the next modal editor and must be called before the click, which
    // waits for the dialog. The inner function copies its values because it runs after this call
    // has returned. An empty expected text means that the starting body is not compared.
    const auto answerEditor = [this](const QString &expectedStart, const QString &text, bool save) {
        onNextModal([=](QDialog *d) {
            auto *editor = qobject_cast<frmTemplateTextBody *>(d);
            ASSERT_NE(editor, nullptr);
            // Without a file to start from the editor offers its default body.
            if (!expectedStart.isEmpty()) {
                EXPECT_EQ(editor->TXTextControl1->toPlainText(), expectedStart);
            }
            editor->TXTextControl1->setPlainText(text);
            (save ? editor->cmdOK : editor->cmdCancel)->click();
        });
    };
    // Cancel writes nothing.
    answerEditor(QString(), QStringLiteral("ignored"), false);
    pane->cmdTextNewTemplate_Click();
    // Neither a file nor a path in the box results from Cancel, although text had been entered in
    // the dialog.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(pane->TextFile(), QString());

    // Neither file: a new file named after the template, in the remembered folder.
    answerEditor(QString(), QStringLiteral("Hello [bvn_data_FirstName] Ω"), true);
    pane->cmdTextNewTemplate_Click();
    const QString made = folder + QStringLiteral("/___Texty.txt");
    EXPECT_EQ(pane->TextFile(), made);
    // The Greek letter shows that the file is written as UTF-8; the preview must show the same
    // text.
    EXPECT_EQ(QString::fromUtf8(read(made)), QStringLiteral("Hello [bvn_data_FirstName] Ω"));
    EXPECT_EQ(pane->txtTextPreview->toPlainText(), QStringLiteral("Hello [bvn_data_FirstName] Ω"));

    // An existing file: its text to start from, replaced whole; an empty text writes nothing.
    answerEditor(QStringLiteral("Hello [bvn_data_FirstName] Ω"), QStringLiteral("Short"), true);
    pane->cmdTextNewTemplate_Click();
    EXPECT_EQ(read(made), QByteArray("Short"));
    // Pressing OK on an emptied editor is not a way to empty the file: the earlier text stays.
    answerEditor(QStringLiteral("Short"), QString(), true);
    pane->cmdTextNewTemplate_Click();
    EXPECT_EQ(read(made), QByteArray("Short"));
    // Still one file, so the existing one was written again and no second one was made beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    // With the remembered folder gone, a new file goes to the program's own folder, which is
    // remembered from then on.
    QDir(folder).removeRecursively();
    // The path box is cleared as well. With a path still in it the button would have an existing
    // choice to work from and would not look for a folder.
    pane->txtTextFile->clear();
    answerEditor(QString(), QStringLiteral("Elsewhere"), true);
    pane->cmdTextNewTemplate_Click();
    const QString own = QDir::cleanPath(modBrevant::GetFolder(modBrevant::AppDataFolder) + QStringLiteral("/Brevant"));
    // The same cleaned name in the program's own folder. The registry value checked below has
    // moved there too, so the next new file starts from this folder.
    EXPECT_EQ(pane->TextFile(), own + QStringLiteral("/___Texty.txt"));
    EXPECT_EQ(read(own + QStringLiteral("/___Texty.txt")), QByteArray("Elsewhere"));
    EXPECT_EQ(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("Last Template Directory")).toString(),
              own);
}

// The check box and the width box work as a pair. Ticking the box fills in 65 and enables the
// field, clearing it empties and disables the field, and setting a width from code ticks the box.
TEST_F(TemplateEditor, TextWidthReadsTheWrapBox)
{
    const qint32 id = addTemplate(QStringLiteral("Widths"));
    open(id);
    EXPECT_FALSE(pane->chkWrap->isChecked());
    pane->chkWrap->setChecked(true);
    EXPECT_EQ(pane->txtTextWidth->text(), QStringLiteral("65"));
    EXPECT_TRUE(pane->txtTextWidth->isEnabled());
    // Halves go to the even neighbour: 72.5 reads 72 and 73.5 reads 74, so a cut or a plain
    // rounding up would fail one of the two. Negative numbers pass through, and text that is no
    // number reads 0.
    struct Case {
        const char *typed;
        qint32 width;
    } const cases[] = {{"72", 72}, {"72.5", 72}, {"73.5", 74}, {"-5", -5}, {"abc", 0}, {"", 0}};
    for (const Case &c : cases) {
        pane->txtTextWidth->setText(QLatin1String(c.typed));
        EXPECT_EQ(pane->TextWidth(), c.width) << c.typed;
    }
    pane->chkWrap->setChecked(false);
    EXPECT_EQ(pane->txtTextWidth->text(), QString());
    EXPECT_FALSE(pane->txtTextWidth->isEnabled());
    EXPECT_EQ(pane->TextWidth(), 0);
    pane->setTextWidth(80);
    EXPECT_TRUE(pane->chkWrap->isChecked());
    EXPECT_EQ(pane->txtTextWidth->text(), QStringLiteral("80"));
}

TEST_F(TemplateEditor, NameBoxRaisesChangeNameAndKeepsTheLastName)
{
    const qint32 id = addTemplate(QStringLiteral("Named"));
    open(id);
    // Counts the events raised by the pane, which tells a rename made in the name box from one set
    // by code.
    QSignalSpy changes(pane, &ctlTemplate::ChangeName);
    // Entering the box selects the whole name, so typing replaces it.
    pane->txtTemplateName->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->txtTemplateName->selectedText(), QStringLiteral("Named"));
    // Leaving the box empty is not a rename: no event is raised, and TemplateName() answers the
    // last name accepted.
    pane->txtTemplateName->clear();
    w->TreeView1()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(pane->TemplateName(), QStringLiteral("Named"));

    // Enter moves on; the new name reaches the row, the tree, the list and the heading.
    pane->txtTemplateName->setFocus();
    pane->txtTemplateName->setText(QStringLiteral("Renamed"));
    QTest::keyClick(pane->txtTemplateName, Qt::Key_Return);
    TRY_ASSERT(!pane->txtTemplateName->hasFocus());
    // At least one event, not an exact number: Enter and the loss of focus that follows may both
    // report the name.
    EXPECT_GE(changes.count(), 1);
    // The window listens to the event and carries the name on. The checks below cover the row, the
    // tree node, the heading, the template list and the choice in the issue pane, the last found
    // by id and not by text.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id}).toString(),
              QStringLiteral("Renamed"));
    EXPECT_EQ(w->node(QStringLiteral("!template%1").arg(id))->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(child<QLabel>(w, "labActive")->text(), QStringLiteral("Renamed"));
    auto *list = child<QTreeWidget>(w, "lvwTemplates");
    bool listed = false;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        listed = listed || list->topLevelItem(i)->text(0) == QLatin1String("Renamed");
    EXPECT_TRUE(listed);
    auto *choice = child<ctlIssueContent>(w, "ctlIssueContent1")->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->itemText(choice->findData(id)), QStringLiteral("Renamed"));

    // The tree's own rename reaches the pane without an event.
    const int raised = changes.count();
    // The setter is the way in for a name that is already known elsewhere. An event here would
    // send the window round the same rename again.
    pane->setTemplateName(QStringLiteral("From the tree"));
    EXPECT_EQ(pane->TemplateName(), QStringLiteral("From the tree"));
    EXPECT_EQ(changes.count(), raised);
}

// No save is called in this test; moving the focus from the pane to the tree has to be enough for
// both the settings file and the row.
TEST_F(TemplateEditor, LeavingThePaneSavesIt)
{
    const qint32 id = addTemplate(QStringLiteral("Left"));
    open(id);
    chooseHtml(userFile(QStringLiteral("left.htm"), AreasPage));
    pane->setRSSFile(QStringLiteral("/feeds/left.xml"));
    pane->txtTemplateName->setFocus();
    QCoreApplication::processEvents();
    // A name typed but not yet accepted reaches the row when the focus leaves the pane.
    pane->txtTemplateName->setText(QStringLiteral("Left Behind"));
    // The focus must really leave the pane. Moving between two controls inside it is not the case
    // tested here.
    w->TreeView1()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(id)->m_sRSSFile, QStringLiteral("/feeds/left.xml"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id}).toString(),
              QStringLiteral("Left Behind"));
    EXPECT_EQ(w->node(QStringLiteral("!template%1").arg(id))->text(0), QStringLiteral("Left Behind"));
}

// Tab 0 is showing at the start, so the four presses pass tabs 1, 2 and 3 and wrap round to 0.
TEST_F(TemplateEditor, CtrlTabStepsThroughTheTabsOnlyWhileShown)
{
    const qint32 id = addTemplate(QStringLiteral("Tabs"));
    open(id);
    ASSERT_TRUE(pane->Displayed);
    pane->txtTemplateName->setFocus();
    // isHidden() asks whether the frame itself was hidden and ignores its parents, so the answer
    // does not depend on whether the window is on the screen.
    const auto frameShown = [&] {
        for (QFrame *f : {pane->fraHTMLTemplate, pane->fraTextTemplate, pane->fraRSSTemplate, pane->fraMerge})
            if (!f->isHidden())
                return f->objectName();
        return QString();
    };
    const QStringList order{QStringLiteral("fraTextTemplate"), QStringLiteral("fraRSSTemplate"),
                            QStringLiteral("fraMerge"), QStringLiteral("fraHTMLTemplate")};
    for (const QString &expected : order) {
        QTest::keyClick(pane->txtTemplateName, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(frameShown(), expected);
    }
    // F5 inside the pane redraws the preview once, whichever tab shows.
    pane->txtTemplateName->setFocus();
    // Compared with the count just before the key, since opening and switching tabs may have drawn
    // the preview already.
    const int renders = pane->previewCount();
    QTest::keyClick(pane->txtTemplateName, Qt::Key_F5);
    EXPECT_EQ(pane->previewCount(), renders + 1);
    // Ctrl+A selects the whole name; Ctrl+Shift+A does not.
    pane->txtTemplateName->setCursorPosition(0);
    QTest::keyClick(pane->txtTemplateName, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pane->txtTemplateName->selectedText(), QString());
    QTest::keyClick(pane->txtTemplateName, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane->txtTemplateName->selectedText(), QStringLiteral("Tabs"));
    pane->tabTemplate->setActiveTab(3);
    // The help text has to contain real line breaks and not the characters of an escape.
    EXPECT_TRUE(pane->Label7->text().contains(QLatin1String("missing data.\n\nFor example")));
    pane->tabTemplate->setActiveTab(0);
    // With the flag off the pane ignores the key and stays on the first tab, even though one of
    // its controls still receives it.
    pane->Displayed = false;
    QTest::keyClick(pane->txtTemplateName, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pane->tabTemplate->ActiveTab(), 0);
}

// Ctrl+Tab from a control of any tab: the control goes hidden with its tab, yet the focus stays
// in the pane, so four presses come back to the tab they started on.
TEST_F(TemplateEditor, FourCtrlTabsFromAnyTabComeBackToIt)
{
    const qint32 id = addTemplate(QStringLiteral("Keys"));
    open(id);
    chooseHtml(userFile(QStringLiteral("keys.html"), AreasPage));
    ASSERT_TRUE(pane->Displayed);
    w->activateWindow();
    // hasFocus() is true only in an active window, so without this wait the checks on the focus
    // could fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        int tab;
        QWidget *control; // has the focus when the presses start
    } cases[] = {
        {0, pane->lvwContentAreas}, // the first look tab of a template of the user's own
        {1, pane->txtTextFile},
        {2, pane->txtRSSTemplate},
        {3, pane->lvwMerge},
    };
    for (const auto &c : cases) {
        // The tab comes first, because a control on a hidden tab cannot take the focus.
        pane->tabTemplate->setActiveTab(c.tab);
        c.control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(c.control->hasFocus()) << c.control->objectName().toStdString();
        QStringList visited;
        for (int press = 0; press < 4; ++press) {
            // Looked up again for each press: the control that had the focus was hidden with its
            // tab, so the next key has to go to whatever holds it now, as a real keyboard would
            // send it.
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            visited << QString::number(pane->tabTemplate->ActiveTab());
            EXPECT_TRUE(pane->isAncestorOf(QApplication::focusWidget()))
                << c.tab << ": the focus left the pane after press " << press + 1;
        }
        // The index wraps at four. Starting on tab 2 the presses visit 3, 0, 1 and 2.
        const QStringList expected{QString::number((c.tab + 1) % 4), QString::number((c.tab + 2) % 4),
                                   QString::number((c.tab + 3) % 4), QString::number(c.tab)};
        EXPECT_EQ(visited, expected) << c.control->objectName().toStdString();
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab from wherever the focus is in the pane, its tab strips and the
// preview's page included: one press moves one tab on or back, and the focus goes with it into
// the tab now shown.
TEST_F(TemplateEditor, CtrlTabFromAnyControlMovesOneTabAndTheFocusWithIt)
{
    const qint32 id = addTemplate(QStringLiteral("Everywhere"));
    open(id);
    chooseHtml(userFile(QStringLiteral("everywhere.htm"), AreasPage));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The preview with a page loaded, so that its own page widget takes the focus and the keys.
    auto *view = pane->WebBrowser1->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    // The spy is connected before the page is shown, so a load that finishes quickly is not
    // missed.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    pane->ShowHTMLTemplate();
    // A finished load alone could belong to an earlier page, so the address has to match too.
    // Loading happens in the web engine's own process, which is why this may take a while.
    TRY_ASSERT_WITH_TIMEOUT(!loaded.isEmpty() && view->url() == pane->WebBrowser1->LocationURL(), 15000);
    // The view hands its focus to an inner widget once a page is loaded. Keys pressed on the page
    // arrive there and not at the pane's own controls, which makes this the hardest case below.
    ASSERT_NE(view->focusProxy(), nullptr);
    // The merge cases below use the first row of the grid.
    ASSERT_GT(pane->lvwMerge->topLevelItemCount(), 0);

    // In the order of the tabs, so that a tab's index also picks its frame.
    const QList<QFrame *> frames{pane->fraHTMLTemplate, pane->fraTextTemplate, pane->fraRSSTemplate, pane->fraMerge};
    // A click in the middle of a tab of a strip, as the mouse gives it.
    const auto clickTab = [](MyTab *strip, int index) {
        QTest::mouseClick(strip->tabStrip(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(strip->tabLeft(index) + strip->tabWidth(index) / 2, strip->tabStrip()->height() / 2));
    };
    // Each entry names the tab to start on and an action that brings the focus to the place
    // described. The action may click a tab strip or open an edit box, because the way the focus
    // got there can decide where the key ends up.
    const struct {
        const char *start; // where the focus is when the key is pressed
        int tab;
        std::function<void()> focus;
    } cases[] = {
        {"the name box", 0, [&] { pane->txtTemplateName->setFocus(Qt::MouseFocusReason); }},
        {"the name box on the merge tab", 3, [&] { pane->txtTemplateName->setFocus(Qt::MouseFocusReason); }},
        {"the tab strip, HTML clicked", 0, [&] { clickTab(pane->tabTemplate, 0); }},
        {"the tab strip, Merge Data Defaults clicked", 3, [&] { clickTab(pane->tabTemplate, 3); }},
        {"the look tab strip", 0, [&] { clickTab(pane->tabHTML, 1); }},
        {"the preview's page", 0, [&] { view->setFocus(Qt::MouseFocusReason); }},
        {"the content area list", 0,
         [&] {
             pane->tabHTML->setActiveTab(0);
             pane->lvwContentAreas->setFocus(Qt::MouseFocusReason);
         }},
        {"the text template box", 1, [&] { pane->txtTextFile->setFocus(Qt::MouseFocusReason); }},
        {"the item template box", 2, [&] { pane->txtItemTemplate->setFocus(Qt::MouseFocusReason); }},
        {"a cell of the merge grid", 3,
         [&] {
             pane->lvwMerge->setCurrentItem(pane->lvwMerge->topLevelItem(0));
             pane->lvwMerge->setFocus(Qt::MouseFocusReason);
         }},
        {"a merge default being typed", 3,
         [&] {
             pane->lvwMerge->setCurrentItem(pane->lvwMerge->topLevelItem(0));
             pane->EditMergeDefault();
         }},
    };
    for (const auto &c : cases) {
        for (const bool back : {false, true}) {
            const std::string what = std::string(c.start) + (back ? ", Ctrl+Shift+Tab" : ", Ctrl+Tab");
            pane->tabTemplate->setActiveTab(c.tab);
            // From outside the pane, so that the focus is only in it where the case puts it.
            w->TreeView1()->setFocus(Qt::MouseFocusReason);
            c.focus();
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << what;
            ASSERT_TRUE(pane->isAncestorOf(focus)) << what << ": the focus is not in the pane to begin with";
            // The action must not have changed the outer tab, otherwise the expected index below
            // would be counted from the wrong start.
            ASSERT_EQ(pane->tabTemplate->ActiveTab(), c.tab) << what;
            // Shift+Tab comes as the back-tab key, as the keyboard gives it.
            if (back)
                QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            else
                QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            // Three steps forward in a ring of four are one step back: from tab 0 going back gives
            // 3, and from tab 3 going forward gives 0.
            const int expected = (c.tab + (back ? 3 : 1)) % 4;
            EXPECT_EQ(pane->tabTemplate->ActiveTab(), expected) << what;
            QWidget *now = QApplication::focusWidget();
            // It is not enough that the focus stays in the pane: it must be inside the frame of
            // the tab now showing. A focus left on the strip or in the name box fails here.
            EXPECT_TRUE(now && frames.at(expected)->isAncestorOf(now))
                << what << ": the focus is on " << (now ? now->objectName().toStdString() : "nothing");
        }
    }
}

TEST_F(TemplateEditor, MergeDefaultsListMemberFieldsAndEditInTheView)
{
    // The field is added before the template is opened, since the list of merge fields is filled
    // from the columns of Member at that time.
    db().addField(QStringLiteral("Member"), QStringLiteral("ShoeSize"), DbType::Long);
    const qint32 id = addTemplate(QStringLiteral("Merge"));
    // A default stored in the table without the pane, to show that loading puts it beside its
    // field.
    db().add(QStringLiteral("MergeDefault"), {{QStringLiteral("TemplateID"), id},
                                              {QStringLiteral("MergeDefaultField"), QStringLiteral("FirstName")},
                                              {QStringLiteral("MergeDefaultValue"), QStringLiteral("Friend")}});
    open(id);
    QStringList fields;
    QTreeWidgetItem *shoe = nullptr;
    QTreeWidgetItem *first = nullptr;
    for (int i = 0; i < pane->lvwMerge->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = pane->lvwMerge->topLevelItem(i);
        fields << row->text(0);
        if (row->text(0) == QLatin1String("ShoeSize"))
            shoe = row;
        if (row->text(0) == QLatin1String("FirstName"))
            first = row;
    }
    // Fields of the member table that must not be offered as merge fields. The letter case is
    // ignored, so a differently written column name would be found as well.
    for (const char *never : {"MemberID", "MailingListID", "DateOfBirth", "_Status", "_TextOnly"})
        EXPECT_FALSE(fields.contains(QLatin1String(never), Qt::CaseInsensitive)) << never;
    ASSERT_NE(shoe, nullptr);
    ASSERT_NE(first, nullptr);
    // A field added by the user comes after the built-in ones. The step from the last row to the
    // first, tested further down, builds on this.
    EXPECT_EQ(fields.last(), QStringLiteral("ShoeSize"));
    EXPECT_EQ(first->text(1), QStringLiteral("Friend"));

    // The edit box lies over the list, so its tab has to be showing before an edit starts.
    pane->tabTemplate->setActiveTab(3);
    // A whole-number field takes digits and one leading "-" only.
    pane->lvwMerge->setCurrentItem(shoe);
    pane->EditMergeDefault();
    ASSERT_TRUE(pane->MergeEditing());
    auto *box = pane->findChild<QLineEdit *>(QStringLiteral("txtMerge"));
    ASSERT_NE(box, nullptr);
    // The keys arrive one by one and the refused ones are dropped: "-4x2.5" loses the x and the
    // point and leaves "-425".
    QTest::keyClicks(box, QStringLiteral("-4x2.5"));
    EXPECT_EQ(box->text(), QStringLiteral("-425"));
    // Tab stores it and opens the next row (the first after the last).
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(shoe->text(1), QStringLiteral("-425"));
    ASSERT_TRUE(pane->MergeEditing());
    // ShoeSize is the last row, so Tab wraps to row 0 and keeps editing there.
    EXPECT_EQ(pane->lvwMerge->currentItem(), pane->lvwMerge->topLevelItem(0));

    // A text default holds at most 255 characters as typed.
    pane->lvwMerge->setCurrentItem(first);
    pane->EditMergeDefault();
    // Looked up again instead of reusing the pointer, because a new edit has begun since.
    box = pane->findChild<QLineEdit *>(QStringLiteral("txtMerge"));
    ASSERT_NE(box, nullptr);
    // Selecting the old text first makes the typed characters replace it, so the count starts at
    // zero and stops at 255 of the 300.
    box->selectAll();
    QTest::keyClicks(box, QString(300, QLatin1Char('z')));
    // A resize ends the edit, stored.
    pane->resize(pane->width() + 10, pane->height());
    EXPECT_FALSE(pane->MergeEditing());
    EXPECT_EQ(first->text(1), QString(255, QLatin1Char('z')));
}

TEST_F(TemplateEditor, LayoutAtTheFormSize)
{
    // Fixes the scale at 96 dots an inch, which makes one pixel 15 twips. All the sizes below are
    // multiples of 15, so converting them to pixels and back loses nothing on any screen.
    Twips::overrideDpi(96);
    // An editor on its own, outside the main window, so that its size can be set to exactly that
    // of the form.
    ctlTemplate editor;
    editor.resize(Twips::toPixelsX(8190), Twips::toPixelsY(8115));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Gives the place and size of a control as "x,y widthxheight" in twips, relative to its
    // parent, so that one comparison covers all four numbers.
    const auto twips = [](QWidget *c) {
        const QRect r = c->geometry();
        return QStringLiteral("%1,%2 %3x%4")
            .arg(Twips::fromPixelsX(r.x()))
            .arg(Twips::fromPixelsY(r.y()))
            .arg(Twips::fromPixelsX(r.width()))
            .arg(Twips::fromPixelsY(r.height()));
    };
    // The strip at the top takes 390 twips and the tabs the rest: 390 + 7725 = 8115, the full
    // height.
    EXPECT_EQ(twips(editor.tabTemplate), QStringLiteral("0,390 8190x7725"));
    // The four frames lie on top of each other, with a margin of 150 on three sides: 150 + 7890 +
    // 150 = 8190 across, and 840 + 7125 + 150 = 8115 down.
    for (QFrame *f : {editor.fraHTMLTemplate, editor.fraTextTemplate, editor.fraRSSTemplate, editor.fraMerge})
        EXPECT_EQ(twips(f), QStringLiteral("150,840 7890x7125")) << f->objectName().toStdString();
    // The look tabs stand under the inner tab strip, the preview fills the room above them.
    const int stripBottom = editor.tabHTML->y() + editor.tabHTML->tabStrip()->geometry().bottom();
    for (QFrame *f : {editor.fraOptions, editor.fraContentAreas, editor.fraColors, editor.fraPictures}) {
        EXPECT_GT(f->y(), stripBottom) << f->objectName().toStdString();
        EXPECT_EQ(Twips::fromPixelsX(f->x()), 150);
        EXPECT_EQ(Twips::fromPixelsX(f->width()), 7590);
        EXPECT_LE(f->geometry().bottom(), editor.tabHTML->geometry().bottom());
    }
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1. The tabs end 75 twips above the frame's lower edge: 7050 twips, or 470 pixels.
    EXPECT_EQ(editor.tabHTML->geometry().bottom() + 1, Twips::toPixelsY(7125 - 75));
    // Compares the position and the start of the width only. The height follows from the tabs
    // below the preview and is checked by the next line, which asks for a gap of 75 twips between
    // them.
    EXPECT_EQ(twips(editor.WebBrowser1).left(9), QStringLiteral("0,450 789"));
    EXPECT_EQ(editor.WebBrowser1->geometry().bottom() + 1 + Twips::toPixelsY(75), editor.tabHTML->y());
    EXPECT_EQ(Twips::fromPixelsX(editor.cmdRSSFindTemplate->x()), 7425);
    EXPECT_EQ(Twips::fromPixelsX(editor.cmdTextNewTemplate->x()), 7425);
    EXPECT_EQ(Twips::fromPixelsX(editor.txtRSSTemplate->width()), 7350);
    EXPECT_EQ(Twips::fromPixelsX(editor.cmdTextFindTemplate->x()), 6960);
    EXPECT_EQ(Twips::fromPixelsX(editor.txtTextFile->width()), 6885);
    // Right-aligned at 6225 when its text fits the form's width, further left when it needs more.
    EXPECT_EQ(Twips::fromPixelsX(editor.chkTextSample->x()),
              7890 - qMax(1665, Twips::fromPixelsX(editor.chkTextSample->sizeHint().width())));
    EXPECT_EQ(Twips::fromPixelsY(editor.chkTextSample->y()), 1485);
    EXPECT_EQ(Twips::fromPixelsX(editor.txtTextPreview->width()), 7890);
    // The preview ends level with the frame: a height of 5325 leaves 1800 above it out of 7125.
    // The merge grid does the same with 1125 + 6000.
    EXPECT_EQ(Twips::fromPixelsY(editor.txtTextPreview->height()), 5325);
    EXPECT_EQ(twips(editor.lvwMerge), QStringLiteral("0,1125 7890x6000"));
    // Takes the fixed scale away again, so that it does not reach the tests that run later in the
    // same process.
    Twips::overrideDpi(0);
}

// Every control of the look tabs lies whole inside its tab and under the inner tab strip, clear
// of its neighbours and as wide as its text, in the main window's first size and at 1366x768.
TEST_F(TemplateEditor, LookTabsShowEveryControlWholeAndApart)
{
    open(addTemplate(QStringLiteral("Plain")));
    ASSERT_TRUE(pane->isVisible());
    // The first size is read before anything is resized, so both runs use the sizes named above.
    for (const QSize size : {w->size(), QSize(1366, 768)}) {
        w->resize(size);
        QApplication::processEvents();
        // The tab strip is mapped into the HTML frame, because the look tabs are placed in that
        // frame and two rectangles can be compared only in the same coordinates.
        const QRect strip(pane->tabHTML->mapTo(pane->fraHTMLTemplate, pane->tabHTML->tabStrip()->geometry().topLeft()),
                          pane->tabHTML->tabStrip()->size());
        for (int tab = 0; tab < pane->tabHTML->NumberOfTabs(); ++tab) {
            pane->tabHTML->setActiveTab(tab);
            QApplication::processEvents();
            // Whichever look frame is visible after the switch is taken as the page, so the test
            // does not need to know which frame belongs to which index.
            QFrame *page = nullptr;
            for (QFrame *f : {pane->fraColors, pane->fraPictures, pane->fraContentAreas, pane->fraOptions})
                if (f->isVisible())
                    page = f;
            ASSERT_NE(page, nullptr) << tab;
            const std::string where = page->objectName().toStdString() + " at " + std::to_string(size.width());
            EXPECT_FALSE(page->geometry().intersects(strip)) << where;
            EXPECT_LE(page->geometry().right(), pane->fraHTMLTemplate->width()) << where;
            QList<QWidget *> shown;
            // Direct children only: their geometry is relative to the page, while that of deeper
            // children is relative to their own parents.
            for (QWidget *c : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (c->isVisible())
                    shown << c;
            for (QWidget *c : shown) {
                const std::string name = where + " " + c->objectName().toStdString();
                EXPECT_TRUE(page->rect().contains(c->geometry())) << name;
                // A label that wraps may be narrower than its text on one line, so only the ones
                // that do not wrap have to reach their natural width.
                if (qobject_cast<QLabel *>(c) && !static_cast<QLabel *>(c)->wordWrap()) {
                    EXPECT_GE(c->width(), c->sizeHint().width()) << name;
                }
                if (qobject_cast<QAbstractButton *>(c)) {
                    EXPECT_GE(c->width(), c->sizeHint().width()) << name;
                }
                // Each pair is compared in both directions, which costs little and names the two
                // controls from either side when they overlap.
                for (QWidget *other : shown)
                    if (other != c) {
                        EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                            << name << " / " << other->objectName().toStdString();
                    }
            }
        }
    }
}

TEST_F(TemplateEditor, RssButtonsFillOnlyTheirOwnBox)
{
    const qint32 id = addTemplate(QStringLiteral("Feeds"));
    open(id);
    const QString frame = userFile(QStringLiteral("frame.xml"), "<rss/>");
    const QString item = userFile(QStringLiteral("item.txt"), "<item/>"); // any extension is taken
    // The two buttons are used one after the other, and both boxes are checked at the end. A
    // button that also wrote into the other's box would show up there.
    expect(QStringLiteral("ShowOpen"), QVariantMap{{QStringLiteral("FileName"), frame}});
    pane->cmdRSSFindTemplate_Click();
    expect(QStringLiteral("ShowOpen"), QVariantMap{{QStringLiteral("FileName"), item}});
    pane->cmdItemTemplate_Click();
    EXPECT_EQ(pane->RSSFile(), frame);
    EXPECT_EQ(pane->ItemFile(), item);
    // Cancel leaves the box as it was; the dialog started in the folder remembered.
    expect(QStringLiteral("ShowOpen"), QVariant());
    pane->cmdRSSFindTemplate_Click();
    EXPECT_EQ(pane->RSSFile(), frame);
    // The folder of the last file chosen is remembered. The cancelled dialog afterwards has not
    // replaced it with something empty.
    EXPECT_EQ(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("Last Directory")).toString(),
              files.path());
    pane->setItemFile(QString());
    EXPECT_EQ(pane->ItemFile(), QString());
}

// Reads the colours from a picture of the list, since the cells are painted and hold no text to
// compare.
TEST_F(TemplateEditor, ContentAreaCellsShowTheAreasColours)
{
    const qint32 id = addTemplate(QStringLiteral("Colours"));
    open(id);
    chooseHtml(userFile(QStringLiteral("colours.htm"), AreasPage));
    auto main = pane->Settings()->ContentAreas().Item(QStringLiteral("Main"));
    ASSERT_TRUE(main);
    // The lowest byte is red and the highest blue, the reverse of the usual web order: 0x0000FF is
    // painted #ff0000, and 0xFF0000 further down is painted #0000ff.
    main->BackgroundColor = 0x0000FF; // red, as the settings hold colours
    // -1 means that the area sets no colour. The text column then shows the list's own text
    // colour, and the link column the one from the page's body tag.
    main->TextColor = -1;
    main->LinkColor = -1;
    auto side = pane->Settings()->ContentAreas().Item(QStringLiteral("Side"));
    side->LinkColor = 0xFF0000; // blue
    pane->tabHTML->setActiveTab(2);
    QTreeWidget *list = pane->lvwContentAreas;
    // Seven columns of 40 pixels need 280, narrow enough for all of them to be in the picture
    // without scrolling.
    for (int c = 0; c < 7; ++c)
        list->setColumnWidth(c, 40);
    const QImage cells = list->viewport()->grab().toImage();
    const auto colourAt = [&](int row, int column) {
        const QRect r = list->visualRect(list->model()->index(row, column));
        // One pixel inside the left edge and halfway down, where no text is drawn over the
        // background.
        return QColor(cells.pixel(r.left() + 1, r.center().y())).name();
    };
    EXPECT_EQ(colourAt(0, 1), QStringLiteral("#ff0000"));
    EXPECT_EQ(colourAt(0, 2), list->palette().color(QPalette::Text).name());
    EXPECT_EQ(colourAt(0, 3), QStringLiteral("#00ff00")); // the template's link colour
    EXPECT_EQ(colourAt(1, 3), QStringLiteral("#0000ff"));
    // The titles column is no colour column, so its cell keeps the plain background.
    EXPECT_EQ(colourAt(1, 5), list->palette().color(QPalette::Base).name());
}

// The content area dialog of a template just made with the wizard from a page of the user's
// own: Cancel leaves its settings file untouched, byte for byte and in its time, whether the
// dialog took the focus from the pane or from elsewhere; OK still writes what was changed.
TEST_F(TemplateEditor, ACancelledContentAreaDialogLeavesTheSettingsFileAlone)
{
    const QString page = userFile(QStringLiteral("fresh.htm"), AreasPage);
    // Registered before the click, as the wizard holds up the click handler until it closes. The
    // page path is captured by value, and the fields are filled directly before accepting, so the
    // wizard's own pages are not stepped through.
    OnNextModal([page](QDialog *d) {
        auto *wizard = qobject_cast<frmNewTemplate *>(d);
        ASSERT_NE(wizard, nullptr);
        wizard->TemplateName = QStringLiteral("Fresh");
        wizard->TemplateInfo = page;
        wizard->accept();
    });
    child<QToolButton>(w, "cmdAddTemplate")->click();
    // The template just made has the highest id. The next line checks that the pane has opened
    // exactly that one.
    const qint32 id = db().scalar(QStringLiteral("SELECT MAX(TemplateID) FROM Template")).toInt();
    ASSERT_EQ(pane->TemplateID(), id);
    ASSERT_FALSE(pane->isHidden());
    const QString path = w->m_sWorkingFolder + QStringLiteral("Settings/t%1.bvl").arg(id);
    // A day back, so that any write shows in the file's time as well as in its bytes.
    const QDateTime dayBack = QDateTime::currentDateTime().addDays(-1);
    // ReadWrite keeps the content, whereas WriteOnly would empty the file. The file has to be open
    // for its time to be set.
    const auto setBack = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(dayBack, QFileDevice::FileModificationTime));
    };
    // Whole seconds are precise enough against a difference of a day, and they do not depend on
    // how finely the file system stores times.
    const auto written = [&] { return QFileInfo(path).lastModified().toSecsSinceEpoch(); };
    QTreeWidget *list = pane->lvwContentAreas;
    // The area list belongs to templates made from the user's own page; without it there would be
    // no row to open the dialog on.
    ASSERT_FALSE(list->isHidden()) << "the page is the user's own";
    ASSERT_GT(list->topLevelItemCount(), 0);
    list->setCurrentItem(list->topLevelItem(0));
    const QString area = list->currentItem()->text(0);

    for (const bool focusInPane : {true, false}) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget *focus = focusInPane ? static_cast<QWidget *>(list) : w->TreeView1();
        focus->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(focus->hasFocus()) << "focus in the pane: " << focusInPane;
        // Done after the focus has moved, because leaving the pane saves the template by itself.
        // That write must not be mistaken for one caused by the dialog.
        setBack();
        const QByteArray before = read(path);
        ASSERT_NE(before, QByteArray("<missing>"));
        OnNextModal([](QDialog *d) {
            // Up and with the focus, as the user sees it before pressing Cancel.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            d->findChild<QCheckBox *>(QStringLiteral("chkShowTitles"))->setFocus(Qt::TabFocusReason);
            // A real change is made in the dialog before Cancel, otherwise an unchanged file would
            // prove nothing.
            d->findChild<QCheckBox *>(QStringLiteral("chkShowTitles"))->toggle();
            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        pane->lvwContentAreas_DblClick();
        // Lets pending focus events run before the file is read, so that a save triggered by the
        // closing dialog would still be caught.
        QCoreApplication::processEvents();
        EXPECT_EQ(read(path), before) << "focus in the pane: " << focusInPane;
        EXPECT_EQ(written(), dayBack.toSecsSinceEpoch()) << "focus in the pane: " << focusInPane;
    }

    // OK writes the changed flag.
    const qint32 titles = stored(id)->ContentAreas().Item(area)->ShowTitles;
    OnNextModal([](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("chkShowTitles"))->toggle();
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    pane->lvwContentAreas_DblClick();
    // The file's time was a day back after the loop above, so any newer time shows that OK wrote
    // it.
    EXPECT_NE(written(), dayBack.toSecsSinceEpoch());
    EXPECT_EQ(stored(id)->ContentAreas().Item(area)->ShowTitles, titles == 1 ? 0 : 1);
}

// ---- The outside HTML editor -------------------------------------------------------------------

class HtmlEditor : public TemplateEditor
{
protected:
    // A small program registered for text/html that records its arguments, one a line.
    void beforeStart() override
    {
        // Set before the script is written, since the script contains this path.
        record = xdg.path() + QStringLiteral("/args.txt");
        const QString program = xdg.path() + QStringLiteral("/record-args");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a temporary file that is then renamed. The test waits for the final
        // name to appear, so it cannot read a list that is half written.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                     record.toUtf8() + "\"\n");
        script.close();
        // The execute permission is needed for the script to be started as a program.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile entry(xdg.path() + QStringLiteral("/data/applications/record.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // An option stands before the file's field code, so the test sees that fixed arguments are
        // passed on as well. The type text/html is deliberately not the first in the list.
        entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + program.toUtf8() +
                    " --edit %f\nMimeType=text/plain;text/html;\n");
        QFile other(xdg.path() + QStringLiteral("/data/applications/viewer.desktop"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // An entry for images only, which must not turn up among the HTML editors.
        other.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %U\nMimeType=image/png;\n");
        QFile browser(xdg.path() + QStringLiteral("/data/applications/abrowser.desktop"));
        ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
        // A second entry for web pages, so that choosing the remembered one is a real choice
        // between two.
        browser.write("[Desktop Entry]\nType=Application\nName=A Browser\nExec=abrowser %u\nMimeType=text/html;\n");
        // The editor last used, in other letters.
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                        QStringLiteral("DefaultHTMLEditor"), QStringLiteral("RECORD.desktop"), Registry::String);
    }

    // Path of the file the recording program leaves behind; it does not exist until that program
    // has run to its end.
    QString record;
};

TEST_F(HtmlEditor, OpenStartsTheChosenEditorWithThePathIntact)
{
    // Only the entries for web pages, the remembered one chosen.
    ASSERT_EQ(pane->cboEditors->count(), 2);
    EXPECT_EQ(pane->cboEditors->currentText(), QStringLiteral("Recorder"));
    EXPECT_TRUE(pane->cmdOpenEditor->isEnabled());
    // The name contains blanks, both kinds of quotes, a semicolon and a command substitution. It
    // arrives unchanged only if the path is passed as one argument and no shell reads it.
    const QString source = userFile(QStringLiteral("a \"quoted\" name; $(rm -rf x) 'it'.htm"), "<html></html>");
    const qint32 id = addTemplate(QStringLiteral("Custom"));
    open(id);
    chooseHtml(source);
    pane->cmdOpenEditor_Click();
    // The editor runs as a process of its own, so the record appears some time after the click
    // returns.
    TRY_ASSERT(QFile::exists(record));
    // Two arguments, one a line: the option from the entry and then the whole path. A path split
    // at its blanks would give more lines.
    EXPECT_EQ(QString::fromUtf8(read(record)), QStringLiteral("--edit\n") + source + QLatin1Char('\n'));
    // Starting the editor stores the entry's name as its file spells it, in place of the capital
    // letters planted before the start.
    EXPECT_EQ(userValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("DefaultHTMLEditor")).toString(),
              QStringLiteral("record.desktop"));
}

// Turns the Exec line of a desktop entry into a program and its arguments. The path has a blank in
// it throughout, so any splitting after the field code is replaced would show as an extra
// argument.
TEST(HtmlEditorCommandLine, FieldCodesAndQuotes)
{
    // In "--title=%c 100%% %F" the name code leaves nothing behind, the doubled sign becomes one,
    // and the file code becomes the path. An empty line gives an empty list, not a list with just
    // the file.
    struct Case {
        const char *exec;
        QStringList args;
        const char *why;
    } const cases[] = {
        {"edit %f", {"edit", "/x y.htm"}, "the file is one argument"},
        {"edit", {"edit", "/x y.htm"}, "no field code: the file goes last"},
        {"\"/opt/My Editor/edit\" --new %U %i", {"/opt/My Editor/edit", "--new", "/x y.htm"}, "quoted program, icon dropped"},
        {"edit --title=%c 100%% %F", {"edit", "--title=", "100%", "/x y.htm"}, "%% is a percent sign"},
        {"sh\\s-c %f", {"sh", "-c", "/x y.htm"}, "an escaped blank is a blank between words"},
        {"", {}, "no program"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modHtmlEditors::CommandLine(QLatin1String(c.exec), QStringLiteral("/x y.htm")), c.args) << c.why;
}

// ---- The template list of the main window ------------------------------------------------------

TEST_F(TemplateEditor, DeleteAsksAndClearsEveryUse)
{
    auto *list = child<QTreeWidget>(w, "lvwTemplates");
    // Finds the row by the id kept in its tag. The name would not do here, because one template is
    // named after another's id.
    const auto select = [&](qint32 id) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (NavigationTree::tag(list->topLevelItem(i)).toInt() == id) {
                list->setCurrentItem(list->topLevelItem(i));
                list->topLevelItem(i)->setSelected(true);
            }
    };
    const qint32 keeper = addTemplate(QStringLiteral("Keeper"));
    // A name that reads as another template's id.
    const qint32 unused = addTemplate(QString::number(keeper));
    const qint32 used = addTemplate(QStringLiteral("Used"));
    const qint32 publication = qint32(db().add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("P")},
                                                                               {QStringLiteral("PublicationTypeID"), 0}}));
    clsSettings p;
    p.setWorkingFolder(w->m_sWorkingFolder);
    p.setPublicationID(publication);
    p.m_lDefaultTemplate = used;
    // The publication's default lives in its settings file, not in a row, so it is a second place
    // to clear beside the issues.
    p.SavePublication();
    const qint32 issue = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                                   {QStringLiteral("IssueName"), QStringLiteral("I")},
                                                                   {QStringLiteral("TemplateID"), used}}));
    const qint32 otherIssue = qint32(db().add(QStringLiteral("Issue"), {{QStringLiteral("PublicationID"), publication},
                                                                        {QStringLiteral("IssueName"), QStringLiteral("J")},
                                                                        {QStringLiteral("TemplateID"), unused}}));
    const auto templateCount = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Template")).toInt(); };
    const int before = templateCount();

    // No: nothing changes.
    select(used);
    // The whole question is compared, including the name, to show that the selected template is
    // the one about to go.
    expect(QStringLiteral("This template is in use by Publications and Issues. Are you sure that you want to delete Used?"),
           MessageBox::No);
    w->cmdDeleteTemplate_Click();
    EXPECT_EQ(templateCount(), before);

    // Yes: the row, the issue's template and the publication's default go; the other issue stays.
    select(used);
    expect(QStringLiteral("in use by Publications and Issues"), MessageBox::Yes);
    w->cmdDeleteTemplate_Click();
    EXPECT_EQ(templateCount(), before - 1);
    // The issue itself stays and loses its template, 0 standing for none. The issue that uses the
    // other template is untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {issue}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TemplateID FROM Issue WHERE IssueID = ?"), {otherIssue}).toInt(), unused);
    // Setting the id again loads the file anew; the object still held the old default in memory.
    p.setPublicationID(publication);
    EXPECT_EQ(p.m_lDefaultTemplate, 0);
    EXPECT_EQ(w->node(QStringLiteral("!template%1").arg(used)), nullptr);
    auto *choice = child<ctlIssueContent>(w, "ctlIssueContent1")->findChild<QComboBox *>(QStringLiteral("cboTemplate"));
    EXPECT_EQ(choice->findData(used), -1);

    // A hidden template without uses: the short question, and no node to remove.
    db().exec(QStringLiteral("UPDATE Issue SET TemplateID = 0"));
    w->Views()->Archived(QStringLiteral("!template%1").arg(unused));
    w->Views()->SetArchived(QStringLiteral("!template%1").arg(unused), true);
    // Loaded again so that the hidden template is in the list but has no node in the tree.
    w->LoadTemplates();
    select(unused);
    // The question shows the template's name, which here is a number equal to the keeper's id.
    expect(QStringLiteral("Are you sure that you want to delete %1?").arg(keeper), MessageBox::Yes);
    w->cmdDeleteTemplate_Click();
    EXPECT_EQ(templateCount(), before - 2);
    EXPECT_EQ(choice->findData(unused), -1);
    // The keeper is still on offer, so the deletion went by the id of the row and not by a name
    // that looks like one.
    EXPECT_NE(choice->findData(keeper), -1);
    EXPECT_EQ(seen.back().title, QStringLiteral("Delete Template?"));
    EXPECT_FALSE(seen.back().text.contains(QLatin1String("in use")));
}

TEST_F(TemplateEditor, TheVisibleColumnHidesAndShowsAndOpeningAHiddenTemplateShowsIt)
{
    const qint32 id = addTemplate(QStringLiteral("Toggled"));
    auto *list = child<QTreeWidget>(w, "lvwTemplates");
    // The list has to be on show before its rows have places that can be clicked.
    click(w, QStringLiteral("_templates"));
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (NavigationTree::tag(list->topLevelItem(i)).toInt() == id)
            item = list->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    // Moves the left edge past the first column, which leaves the part of the row where the
    // visible mark is.
    const QRect visible = list->visualItemRect(item).adjusted(list->columnWidth(0), 0, 0, 0);
    w->lvwTemplates_MouseDown(1, QPoint(visible.left() + 5, visible.center().y()));
    // The second column holds the hidden state as text, "1" for hidden and "0" for shown. The node
    // leaves the tree at once and the state is kept under the node's key.
    EXPECT_EQ(item->text(1), QStringLiteral("1"));
    EXPECT_EQ(w->node(QStringLiteral("!template%1").arg(id)), nullptr);
    EXPECT_TRUE(w->Views()->Archived(QStringLiteral("!template%1").arg(id)));

    // Opening it from its name shows it again and opens the editor on it.
    list->setCurrentItem(item);
    item->setSelected(true);
    const QRect name = list->visualItemRect(item);
    // The point lies in the first column. A double click there opens the template, while a press
    // in the second toggles it.
    w->lvwTemplates_DblClick(QPoint(name.left() + 5, name.center().y()));
    EXPECT_EQ(item->text(1), QStringLiteral("0"));
    // The node is back before the editor opens, so the tree can point at the template shown.
    ASSERT_NE(w->node(QStringLiteral("!template%1").arg(id)), nullptr);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_EQ(pane->TemplateID(), id);
    EXPECT_EQ(pane->TemplateName(), QStringLiteral("Toggled"));
}

// ---- The preview browser -----------------------------------------------------------------------

TEST_F(TemplateEditor, ChosenSourceShowsInTheBrowserWithoutItsScript)
{
    // The script would change the title from "Kept" to "Ran", which makes the title a simple sign
    // of whether it ran.
    const QString source = userFile(QStringLiteral("scripted.htm"),
                                    "<html><head><title>Kept</title></head><body>"
                                    "<script>document.title='Ran'</script>[bvn_contentarea]</body></html>");
    const qint32 id = addTemplate(QStringLiteral("Scripted"));
    open(id);
    chooseHtml(source);
    // The browser shows the user's own file and not the cached copy, so relative pictures and
    // styles beside the page can be found.
    EXPECT_EQ(pane->WebBrowser1->LocationURL(), QUrl::fromLocalFile(source));
    auto *view = pane->WebBrowser1->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    TRY_ASSERT_WITH_TIMEOUT(view->title() == QLatin1String("Kept"), 15000);
    // "Kept" is in place before the script would have its turn, so the title is read again after a
    // short wait to catch a late change.
    QTest::qWait(300);
    EXPECT_EQ(view->title(), QStringLiteral("Kept"));
}

}
