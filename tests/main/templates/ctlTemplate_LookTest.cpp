// The template editor's look commands on a data folder made by the set-up step: each change
// stored, saved, generated into the template's own file and previewed, nothing written while a
// template loads, the colour and picture dialogs' Cancel; the content-area dialog and popup
// with the articles' flags they carry to the template's issues.

#include "main/ground/MyTab.h"
#include "main/pictures/frmInsertPicture.h"
#include "main/templates/ctlTemplate.h"

#include "main/templates/frmContentArea.h"
#include "main/templates/frmNewTemplate.h"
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

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QImage>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Yields an empty array both for a missing file and for an empty one, so tests that must tell
// these apart ask QFile::exists. Opened without the Text flag, the bytes come back untranslated
// and two readings can be compared exactly.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test scripts the user's answers by setting colour, link, pick or chosen before it gives a
// command, and afterwards reads what the dialogs were given from offered, preset, linkGiven and
// the counters. SetUp stores one wizard template but opens no editor; a test that needs one calls
// openEditor.
class TemplateLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the data folder is prepared, so the set-up already runs on the fixed
        // time. The clock is a member and so outlives its installation, which TearDown ends by
        // installing null.
        Clock::install(&clock);
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        // The fixture's handle and the application's global come from one open call, so rows a
        // test adds through db are in the database the application works on.
        db = modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("look.main"));
        // The colour dialog answers with `colour` (an invalid one is Cancel) and records what it was given.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) -> QVariant {
            // The first branch that matches decides the answer. A box that fits none of them
            // reaches the failure at the end, so a test also fails when a command asks something
            // it was not expected to ask.
            if (r.formName == QLatin1String("frmColorSelection")) {
                const QVariantMap given = r.extra.toMap();
                offered = given.value(QStringLiteral("ColorArray")).toString();
                preset = given.value(QStringLiteral("MyColor")).toInt();
                ++colourDialogs;
                // Read from the fixture at the moment of asking, so a test can change colour
                // between two clicks of the same button.
                return colour;
            }
            if (r.formName == QLatin1String("frmInsertPicture")) {
                // The request carries the library form itself, so the stub works its real widgets:
                // it makes the wanted row current and clicks OK. When no row has the name in pick,
                // nothing is clicked, which amounts to Cancel.
                auto *library = qobject_cast<frmInsertPicture *>(r.extra.value<QObject *>());
                const auto found = library->m_model->findItems(pick, Qt::MatchExactly);
                if (!found.isEmpty()) {
                    library->lvwImages->setCurrentIndex(found.first()->index());
                    library->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
                }
                return {};
            }
            if (r.formName == QLatin1String("frmHyperlink")) {
                linkGiven = r.extra.toMap().value(QStringLiteral("Hyperlink")).toString();
                return link;
            }
            if (r.formName == QLatin1String("frmDontShow") && r.text.startsWith(QLatin1String("Brevant locates special text tags"))) {
                ++contentWarnings;
                return 0;
            }
            // The open-file dialog shares its form name with the other common dialogs, so the text
            // is compared too. The answer is a map whose FileName entry holds the chosen path.
            if (r.formName == QLatin1String("clsDialog") && r.text == QLatin1String("ShowOpen"))
                return QVariantMap{{QStringLiteral("FileName"), chosen}};
            if (r.text.startsWith(QLatin1String("Setting the background color"))) {
                ++cautions;
                return int(MessageBox::OK);
            }
            ADD_FAILURE() << "unexpected box: " << r.text.toStdString() << " " << r.formName.toStdString();
            return int(MessageBox::Abort);
        });
        // Comes last because storing the template needs the open database, and a box raised
        // meanwhile needs the answerer.
        id = makeTemplate(QStringLiteral("Look"));
    }
    void TearDown() override
    {
        // The editor goes first, while the database is open and the answerer in place. Left to the
        // unique_ptr, it would be destroyed only after TearDown had taken both away.
        editor.reset();
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        Clock::install(nullptr);
    }

    // Stores a template and returns its id. Without info it refers to the hand-over folder's
    // ~preview.htm, which makes a template the editor treats as the wizard's; the path of any
    // other page gives a custom template.
    qint32 makeTemplate(const QString &name, const QString &info = QString())
    {
        frmNewTemplate w;
        w.TemplateName = name;
        w.TemplateInfo = info.isEmpty() ? modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm") : info;
        w.MyFontName = QStringLiteral("Verdana");
        w.MyFontSize = 10;
        // Colours hold red in the low byte. White and pure green read the same in either byte
        // order, so the order itself is checked by other values, such as 0x0000FF appearing in the
        // page as #FF0000.
        w.BVNBackColor = 0xFFFFFF;
        w.BVNAccentColor = 0x00FF00;
        // The stored style is the list index plus one, so 4 is index 3. The tests pick index 4 or
        // 0, and both are therefore real changes.
        w.BVNSelection = 4;
        w.BVNLogoAlignment = 1;
        return modNewTemplate::StoreTemplate(w);
    }
    // Opens the template that id names at that moment; a test that wants another one sets id
    // first. It returns void because ASSERT_TRUE may only be used in such a function.
    void openEditor()
    {
        editor = std::make_unique<ctlTemplate>();
        editor->resize(1000, 760);
        // The folder is set before the id, since setting the id loads the template from that
        // folder.
        editor->setWorkingFolder(data);
        editor->setTemplateID(id);
        editor->show();
        // Taken once, at opening. If a test then gives the template another page, file and page()
        // still refer to the earlier one.
        file = editor->HTMLFilePath();
        ASSERT_TRUE(QFile::exists(file));
    }
    // Opens a second settings object on the same folder and id, so a test sees what was saved and
    // not what the editor merely holds in memory. In a chained call the object lives until the end
    // of the full expression; to use an area for longer, keep the returned pointer.
    std::unique_ptr<clsSettings> stored() const
    {
        auto s = std::make_unique<clsSettings>();
        s->setWorkingFolder(data);
        s->setTemplateID(id);
        return s;
    }
    // Returns an empty path when the settings file does not exist. QFile::exists is false for an
    // empty name and QFile::remove does nothing with it, so callers may pass the result straight
    // on.
    QString settingsFile() const
    {
        const QStringList found = QDir(data + QStringLiteral("Settings")).entryList({QStringLiteral("t%1.bvl").arg(id)});
        return found.isEmpty() ? QString() : data + QStringLiteral("Settings/") + found.first();
    }
    QString page() const { return QString::fromUtf8(readBytes(file)); }

    // Articles of the template's issues, and of an issue of another template.
    qint32 addIssue(qint32 templateId)
    {
        // The template id is stored as given, without a check that such a template exists, which
        // lets a test make an issue that belongs to another template.
        return qint32(db.add(QStringLiteral("Issue"), {{QStringLiteral("IssueName"), QStringLiteral("Issue")},
                                                      {QStringLiteral("TemplateID"), templateId}}));
    }
    // The area is a QVariant so that a test can store a name, an empty string or a database null;
    // the last two both stand for an article without an area.
    qint32 addArticle(qint32 issue, const QVariant &area, bool showTitle, bool backToTop)
    {
        return qint32(db.add(QStringLiteral("IssueContent"), {{QStringLiteral("IssueID"), issue},
                                                             {QStringLiteral("ContentArea"), area},
                                                             {QStringLiteral("ShowTitle"), showTitle},
                                                             {QStringLiteral("BackToTop"), backToTop}}));
    }
    // "ShowTitle/BackToTop" of one article as "1/0".
    QString flags(qint32 article) const
    {
        const auto row = db.rows(QStringLiteral("SELECT ShowTitle, BackToTop FROM IssueContent WHERE IssueContentID = ?"),
                                 {article});
        // A row that has gone gives a text no expectation uses, so the comparison fails with a
        // readable message instead of reading past an empty result.
        if (row.isEmpty())
            return QStringLiteral("missing");
        // Any value other than zero counts as on, and a null reads as 0.
        const auto bit = [&](int i) { return row.first().value(i).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"); };
        return bit(0) + QLatin1Char('/') + bit(1);
    }

    Clock::TestClock clock{QDateTime(QDate(2024, 11, 20), QTime(10, 0))};
    // The data path is joined directly with names such as Settings, so it must end with a
    // separator.
    QString data, file, offered, pick, chosen;
    Db db;
    // The template that openEditor, stored and settingsFile work on. Some tests point it at a
    // second template, and all three follow.
    qint32 id = 0;
    // An invalid QVariant is Cancel, which is also how both start. Colour 0 is black and a valid
    // answer, so a plain number could not express Cancel.
    QVariant colour, link;
    QString linkGiven;
    qint32 preset = 0;
    int colourDialogs = 0, cautions = 0, contentWarnings = 0;
    std::unique_ptr<ctlTemplate> editor;
};

// The cases run in order on one editor, and each starts from what the one before it left. The
// order matters: the credit line, for example, has to be switched off before switching it on is a
// change at all.
TEST_F(TemplateLook, EachLookChangeIsStoredAndGeneratedAtOnce)
{
    openEditor();
    // For each case, stored looks at freshly loaded settings, while shows and hides are pieces of
    // text that the generated page must and must not contain.
    const struct {
        std::function<void(ctlTemplate &)> change;
        std::function<bool(clsSettings &)> stored;
        QStringList shows;
        QStringList hides;
        const char *why;
    } cases[] = {
        {[](ctlTemplate &t) { t.cboStyle->setCurrentIndex(4); }, [](clsSettings &s) { return s.BVNSelection == 5; },
         {QStringLiteral("<body  bgcolor=\"#00FF00\""), QStringLiteral("width=\"20\" bgcolor=\"#00FF00\"")},
         {},
         "Box: the page and the bars in the accent colour"},
        {[](ctlTemplate &t) { t.cboStyle->setCurrentIndex(0); }, [](clsSettings &s) { return s.BVNSelection == 1; },
         {QStringLiteral("<body  bgcolor=\"#FFFFFF\"")},
         {QStringLiteral("width=\"20\"")},
         "Plain: no bars"},
        {[this](ctlTemplate &t) {
             // Set before the click, because the colour dialog is answered while click() is still
             // running.
             colour = 0x0000FF;
             t.cmdColor[2]->click();
         },
         [](clsSettings &s) { return s.BVNTextColor == 0x0000FF; },
         {QStringLiteral("text=\"#FF0000\"")},
         {},
         "text colour, red in the low byte"},
        {[this](ctlTemplate &t) {
             // With red in the low byte, 0x804020 is red 0x20, green 0x40 and blue 0x80, which the
             // page writes as #204080. Three different channels reveal any swap.
             colour = 0x804020;
             // The release alone is sent, so the swatch has to react without a press before it.
             // sendEvent returns after the event was handled, and the colour is stored by then.
             QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(t.picColor[3], &click);
         },
         [](clsSettings &s) { return s.BVNLinkColor == 0x804020; },
         {QStringLiteral("link=\"#204080\" alink=\"#204080\" vlink=\"#204080\"")},
         {},
         "a click on the swatch picks its colour too"},
        {[](ctlTemplate &t) { t.chkIncludeLink->setChecked(false); }, [](clsSettings &s) { return s.BVNIncludeLink == 0; },
         {},
         {QStringLiteral("Published with ")},
         "credit line off"},
        {[](ctlTemplate &t) { t.chkIncludeLink->setChecked(true); }, [](clsSettings &s) { return s.BVNIncludeLink == 1; },
         {QStringLiteral("<p align=\"center\"><font style=\"font-family:'"), QStringLiteral("pt;\">Published with <a href=\"http://www.")},
         {},
         "credit line on, in the template's font"},
        {[](ctlTemplate &t) { t.cboFontSize->setCurrentText(QStringLiteral("14")); },
         [](clsSettings &s) {
             // The size must arrive in two places, the template and its (default) area, so a
             // change that reached just one of them fails here.
             return s.m_lFontSize == 14 && s.ContentAreas().Item(QStringLiteral("(default)"))->FontSize == 14;
         },
         {QStringLiteral("font-size:14pt;")},
         {},
         "font size into the template and its (default) area"},
    };
    for (const auto &c : cases) {
        // Counted before the change and compared as greater afterwards, because one change may
        // draw the preview more than once.
        const int previews = editor->previewCount();
        c.change(*editor);
        const auto s = stored();
        EXPECT_TRUE(c.stored(*s)) << c.why;
        const QString text = page();
        for (const QString &shown : c.shows)
            EXPECT_TRUE(text.contains(shown)) << c.why << ": " << shown.toStdString();
        for (const QString &hidden : c.hides)
            EXPECT_FALSE(text.contains(hidden)) << c.why << ": " << hidden.toStdString();
        EXPECT_GT(editor->previewCount(), previews) << c.why << ": previewed again";
    }
    EXPECT_EQ(editor->FontSize(), 14);
    // The dialog gets its swatches as decimal numbers in one tab-separated string, so the accent
    // colour 0x00FF00 is looked for as 65280. Splitting first keeps it from matching inside a
    // longer number.
    EXPECT_TRUE(offered.split(QLatin1Char('\t')).contains(QString::number(0x00FF00))) << "the swatches are offered";
}

// Works by taking files away: a file that is gone can come back only through a write, even one
// that would have produced the same bytes.
TEST_F(TemplateLook, LoadingAndCancelWriteNothing)
{
    openEditor();
    const QByteArray settingsBefore = readBytes(settingsFile());
    const QByteArray pageBefore = readBytes(file);
    // Guards the test against itself: with an empty reading, the later step would put back an
    // empty settings file.
    ASSERT_FALSE(settingsBefore.isEmpty());
    QFile::remove(settingsFile());
    QFile::remove(file);
    // Opening the template again sets every look control without storing anything.
    editor->setTemplateID(id);
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_FALSE(QFile::exists(file));
    // Both files back, the template opened with them, then its settings file taken away so
    // that any write shows.
    for (const auto &[path, bytes] : {std::pair{file, pageBefore}, std::pair{settingsFile(), settingsBefore}}) {
        // The list of pairs is built while the settings file is still missing, so settingsFile()
        // gives an empty path there and the name has to be spelled out.
        QFile f(path.isEmpty() ? data + QStringLiteral("Settings/t%1.bvl").arg(id) : path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    editor->setTemplateID(id);
    QFile::remove(settingsFile());
    // Cancel in the colour dialog: swatch, settings and both files as they were.
    colour = QVariant();
    // Colour button 0 belongs to swatch 0; the swatch shows its colour as the window colour of its
    // palette.
    const QColor swatch = editor->picColor[0]->palette().color(QPalette::Window);
    editor->cmdColor[0]->click();
    EXPECT_EQ(colourDialogs, 1);
    EXPECT_EQ(editor->picColor[0]->palette().color(QPalette::Window), swatch);
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(readBytes(file), pageBefore);
    // Cancel in the picture library and in the link dialog: nothing either.
    pick = QStringLiteral("none such");
    // No row has the name in pick, so the answerer leaves the library without clicking OK.
    editor->cmdSelectLogo->click();
    editor->cmdBackground->click();
    EXPECT_FALSE(QFile::exists(settingsFile()));
    // OK with the very colour the swatch has still saves and generates.
    QFile::remove(file);
    // The background value that makeTemplate stored. Since the colour does not change, only saving
    // and generating can bring the two removed files back.
    colour = 0xFFFFFF;
    editor->cmdColor[0]->click();
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_TRUE(page().contains(QStringLiteral("bgcolor=\"#FFFFFF\""))) << "generated again";
}

// Follows a reference from the library or the keyboard into the settings and on into the page:
// backslashes become slashes when it is taken, and special characters are escaped only where the
// page is written.
TEST_F(TemplateLook, PicturesAreReferencedWithSlashesAndEscapedInThePage)
{
    QDir().mkpath(data + QStringLiteral("Cache"));
    for (const auto &[cacheName, location, name] :
         {std::tuple{QStringLiteral("p1.gif"), QStringLiteral("C:\\Pictures\\Logos"), QStringLiteral("logo.gif")},
          std::tuple{QStringLiteral("p2.gif"), QStringLiteral("http://example.com/img"), QStringLiteral("tile.gif")},
          std::tuple{QStringLiteral("gone.gif"), QStringLiteral("http://example.com/img"), QStringLiteral("gone.gif")}}) {
        // All three pictures get a row in the Cache table, but gone.gif gets no file, so its
        // record points at a copy that does not exist.
        db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), cacheName},
                                         {QStringLiteral("PublishLocation"), location},
                                         {QStringLiteral("PublishName"), name},
                                         {QStringLiteral("CacheType"), 1}});
        if (cacheName != QLatin1String("gone.gif")) {
            // A picture the library can preview (its reader goes by the content, not the name).
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/") + cacheName, "PNG"));
        }
    }
    openEditor();
    // Clicked only when off, because a click on a ticked box would switch it off and the picture
    // would be left out of the page.
    for (QCheckBox *box : {editor->chkLogo, editor->chkBackground})
        if (!box->isChecked())
            box->click();

    pick = QStringLiteral("logo.gif");
    editor->cmdSelectLogo->click();
    // The location C:\Pictures\Logos and the name logo.gif are joined by a slash, and the
    // location's own backslashes are turned as well.
    EXPECT_EQ(stored()->BVNLogo, QStringLiteral("C:/Pictures/Logos/logo.gif"));
    EXPECT_EQ(editor->cboImages->currentText(), QStringLiteral("C:/Pictures/Logos/logo.gif"));
    EXPECT_TRUE(page().contains(QStringLiteral("<img src=\"C:/Pictures/Logos/logo.gif\"")));

    pick = QStringLiteral("tile.gif");
    editor->cmdBackground->click();
    EXPECT_EQ(stored()->BVNBackground, QStringLiteral("http://example.com/img/tile.gif"));
    EXPECT_TRUE(page().contains(QStringLiteral("background=\"http://example.com/img/tile.gif\"")));

    // A picture whose copy is missing from the Cache folder changes nothing.
    pick = QStringLiteral("gone.gif");
    editor->cmdBackground->click();
    EXPECT_EQ(stored()->BVNBackground, QStringLiteral("http://example.com/img/tile.gif"));

    // A typed reference is taken on Enter, once, and may not break out of its attribute.
    editor->cboImages->setCurrentText(QStringLiteral("a\"onload=\"x<b>.gif"));
    // The key goes to the combo box itself, so its own key handling has to take the typed text,
    // with no change of focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->cboImages, &enter);
    // The settings keep the text exactly as typed. Stored in escaped form, the quote would be
    // escaped a second time when the page is generated.
    EXPECT_EQ(stored()->BVNLogo, QStringLiteral("a\"onload=\"x<b>.gif"));
    EXPECT_TRUE(page().contains(QStringLiteral("<img src=\"a&quot;onload=&quot;x&lt;b&gt;.gif\"")));
    EXPECT_EQ(editor->cboImages->count(), 0) << "the list keeps only the loaded reference";

    // Unticking the logo disables its controls and generates the page without it; the reference stays.
    editor->chkLogo->click();
    EXPECT_FALSE(editor->cmdLink->isEnabled());
    EXPECT_FALSE(editor->cboAlignment->isEnabled());
    const auto s = stored();
    // The switch and the reference are separate settings, so ticking the box again can bring the
    // same picture back.
    EXPECT_EQ(s->BVNUseLogo, 0);
    EXPECT_EQ(s->BVNLogo, QStringLiteral("a\"onload=\"x<b>.gif"));
    EXPECT_FALSE(page().contains(QStringLiteral("<img src=")));
}

// The area has both flags on while the articles start at 1/0. That difference shows whether OK
// carries just the flag that was changed or copies the area's flags wholesale.
TEST_F(TemplateLook, ContentAreaDialogCancelChangesNothingOkCarriesOnlyAChangedFlag)
{
    const qint32 issue = addIssue(id);
    // The fixture stored a single template, so id + 1000 is a template id other than its own.
    const qint32 other = addIssue(id + 1000);
    // The articles' own choices: titles shown, no back-to-top links (the area has both on).
    const qint32 named = addArticle(issue, QStringLiteral("(default)"), true, false);
    const qint32 empty = addArticle(issue, QStringLiteral(""), true, false);
    const qint32 none = addArticle(issue, QVariant(), true, false);
    const qint32 side = addArticle(issue, QStringLiteral("Side"), true, false);
    const qint32 elsewhere = addArticle(other, QStringLiteral("(default)"), true, false);
    openEditor();
    ASSERT_NE(editor->lvwContentAreas->currentItem(), nullptr);
    ASSERT_EQ(editor->lvwContentAreas->currentItem()->text(0), QStringLiteral("(default)"));
    // The area's settings as one string, so a single comparison covers the whole area after
    // Cancel.
    const QString areaBefore = stored()->ContentAreas().Item(QStringLiteral("(default)"))->Settings();
    const QByteArray pageBefore = readBytes(file);

    // Has to be arranged before the click: a modal dialog runs its own event loop, and click()
    // returns only after this callback has closed it.
    OnNextModal([](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cboFontSize"))->setCurrentText(QStringLiteral("14"));
        d->findChild<QCheckBox *>(QStringLiteral("chkShowTitles"))->setChecked(false);
        d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    editor->cmdHTMLContentArea->click();
    EXPECT_EQ(stored()->ContentAreas().Item(QStringLiteral("(default)"))->Settings(), areaBefore);
    EXPECT_EQ(readBytes(file), pageBefore);
    // Had the unticked box been carried in spite of Cancel, the default area's articles would read
    // 0/0.
    for (qint32 article : {named, empty, none, side, elsewhere})
        EXPECT_EQ(flags(article), QStringLiteral("1/0")) << "Cancel keeps the articles' own flags";

    // OK with only the size changed: the unset colours stay unset, the articles keep their flags.
    OnNextModal([](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cboFontSize"))->setCurrentText(QStringLiteral("14"));
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // A double click on the row must lead to the same dialog as the button, so the second round
    // enters through the handler.
    editor->lvwContentAreas_DblClick();
    {
        // The block keeps the settings object alive for as long as its area is in use.
        const auto s = stored();
        const auto area = s->ContentAreas().Item(QStringLiteral("(default)"));
        EXPECT_EQ(area->FontSize, 14);
        // -1 means that no colour is set. The dialog must hand it back as it was and not replace
        // it with the colour it happens to show.
        EXPECT_EQ(area->BackgroundColor, -1);
        EXPECT_EQ(area->TextColor, -1);
        EXPECT_EQ(area->LinkColor, -1);
        EXPECT_EQ(s->m_lFontSize, 14) << "the (default) area's font is the template's";
    }
    EXPECT_TRUE(page().contains(QStringLiteral("font-size:14pt;")));
    // Had OK copied all of the area's flags, the default area's articles would now be 1/1, since
    // the area has back-to-top on.
    for (qint32 article : {named, empty, none, side, elsewhere})
        EXPECT_EQ(flags(article), QStringLiteral("1/0")) << "no flag of the area changed";

    // OK with titles switched off: the default area's articles follow, by name, empty or missing.
    OnNextModal([](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("chkShowTitles"))->setChecked(false);
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    editor->cmdHTMLContentArea_Click();
    // The area's titles went from on to off, which makes this the one flag to carry.
    EXPECT_EQ(stored()->ContentAreas().Item(QStringLiteral("(default)"))->ShowTitles, 0);
    EXPECT_EQ(editor->lvwContentAreas->currentItem()->text(5), QStringLiteral("No"));
    // 1/0 becomes 0/0: the title flag follows, while the second stays 0 although the area's own is
    // 1. A result of 0/1 would mean that an unchanged flag was carried too.
    for (qint32 article : {named, empty, none})
        EXPECT_EQ(flags(article), QStringLiteral("0/0"));
    EXPECT_EQ(flags(side), QStringLiteral("1/0")) << "another area's article";
    EXPECT_EQ(flags(elsewhere), QStringLiteral("1/0")) << "another template's issue";
}

// Calls the carrying step directly, with no editor open, as it needs just the template's id, the
// area's name and the flags. An empty optional leaves that flag alone in the articles.
TEST_F(TemplateLook, CarryReachesTheAreaByItsNameAsTheDatabaseComparesIt)
{
    const qint32 issue = addIssue(id);
    // The apostrophes would end a quoted string if the name were pasted into the SQL text, so the
    // name has to reach the query intact.
    const QString name = QStringLiteral("Tom's & Jerry's");
    const qint32 exact = addArticle(issue, name, true, true);
    const qint32 cased = addArticle(issue, QStringLiteral("TOM'S & JERRY'S"), true, true);
    // Begins like the area's name but is not equal to it, so a comparison by prefix would show
    // here.
    const qint32 other = addArticle(issue, QStringLiteral("Tom"), true, true);
    const qint32 fallback = addArticle(issue, QVariant(), true, true);
    // Titles off, back-to-top left alone: the matching articles go from 1/1 to 0/1.
    ctlTemplate::CarryAreaFlags(id, name, 0, std::nullopt);
    EXPECT_EQ(flags(exact), QStringLiteral("0/1"));
    EXPECT_EQ(flags(cased), QStringLiteral("0/1"));
    EXPECT_EQ(flags(other), QStringLiteral("1/1"));
    EXPECT_EQ(flags(fallback), QStringLiteral("1/1")) << "only (default) reaches articles without an area";
    // The special name is recognised whatever its case, and this time just the second flag is
    // carried: the article without an area goes from 1/1 to 1/0.
    ctlTemplate::CarryAreaFlags(id, QStringLiteral("(DEFAULT)"), std::nullopt, 0);
    EXPECT_EQ(flags(fallback), QStringLiteral("1/0"));
    EXPECT_EQ(flags(exact), QStringLiteral("0/1"));
}

TEST_F(TemplateLook, PopupSwitchesFlagsAndPresetsUnsetColoursAsTheListShowsThem)
{
    const qint32 issue = addIssue(id);
    const qint32 article = addArticle(issue, QStringLiteral("(default)"), true, false);
    openEditor();
    // These are the editor's live settings, not a copy loaded afresh, so area shows the effect of
    // each menu command at once.
    clsSettings *s = editor->Settings();
    const auto area = s->ContentAreas().Item(QStringLiteral("(default)"));
    ASSERT_EQ(area->LinkColor, -1);

    // The handler is called directly with the button. The menu opens without blocking, which is
    // why its state can be examined on the next line.
    editor->lvwContentAreas_MouseUp(Qt::RightButton);
    EXPECT_TRUE(editor->mnuPopupMenu->isVisible());
    EXPECT_TRUE(editor->mnuPopupMenu->findChild<QAction *>(QStringLiteral("mnuShowTitles"))->isChecked());
    editor->mnuPopupMenu->close();

    // Titles twice: the area and its articles follow both times; back-to-top stays the article's own.
    editor->mnuShowTitles_Click();
    // The area starts with titles on, so the first call makes it 0 and the second 1; the article
    // goes from 1/0 to 0/0 and back to 1/0.
    EXPECT_EQ(area->ShowTitles, 0);
    EXPECT_EQ(editor->lvwContentAreas->currentItem()->text(5), QStringLiteral("No"));
    EXPECT_EQ(flags(article), QStringLiteral("0/0"));
    editor->mnuShowTitles_Click();
    EXPECT_EQ(flags(article), QStringLiteral("1/0"));
    editor->mnuBackToTop_Click();
    // Here the area goes from 1 to 0 while the article's flag is 0 already, so the article reads
    // the same before and after.
    EXPECT_EQ(area->BackToTop, 0);
    EXPECT_EQ(flags(article), QStringLiteral("1/0"));

    // Link colour: preset to what the list paints, Cancel keeps it unset, OK sets it.
    colour = QVariant();
    editor->mnuLinkColor_Click();
    // An area without a link colour falls back to the template's, and if that is unset as well, to
    // 0xFF0000, which is blue with red in the low byte.
    EXPECT_EQ(preset, s->m_lLinkColor >= 0 ? s->m_lLinkColor : 0xFF0000);
    EXPECT_EQ(area->LinkColor, -1);
    colour = 0x123456;
    editor->mnuLinkColor_Click();
    EXPECT_EQ(area->LinkColor, 0x123456);
    // The background colour comes with its caution first.
    colour = QVariant();
    editor->mnuBackgroundColor_Click();
    // Counted once over the whole test, so the two link colour commands before it raised no
    // caution. The colour dialog that follows is cancelled, and the area stays unset.
    EXPECT_EQ(cautions, 1);
    EXPECT_EQ(area->BackgroundColor, -1);
}

TEST_F(TemplateLook, LogoLinkIsTakenOnlyFromOk)
{
    openEditor();
    if (!editor->chkLogo->isChecked())
        editor->chkLogo->click();
    editor->cboImages->setCurrentText(QStringLiteral("logo.gif"));
    // Setting the text from code moves no focus, so the handler that takes a typed reference is
    // called by hand.
    editor->cboImages_LostFocus();
    // Holds both an ampersand and quotes: the settings must return them unchanged, while the page
    // needs &amp; and &quot; inside the href attribute.
    link = QStringLiteral("https://example.com/?a=1&b=\"2\"");
    editor->cmdLink->click();
    EXPECT_EQ(linkGiven, QString()) << "the template had no link";
    EXPECT_EQ(stored()->BVNLogoLink, link.toString());
    EXPECT_TRUE(page().contains(QStringLiteral("<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\"")));
    // Cancel: the link stays, and the dialog opens with it the next time.
    link = QVariant();
    editor->cmdLink->click();
    EXPECT_EQ(linkGiven, QStringLiteral("https://example.com/?a=1&b=\"2\""));
    EXPECT_EQ(stored()->BVNLogoLink, QStringLiteral("https://example.com/?a=1&b=\"2\""));
}

TEST_F(TemplateLook, CustomTemplateAndModifiedMenuKeyChangeNothing)
{
    const QString own = data + QStringLiteral("own.htm");
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>[bvn_contentarea]</body></html>");
    }
    // Replaces the id from SetUp, so openEditor, stored and settingsFile now work on the custom
    // template.
    id = makeTemplate(QStringLiteral("Own"), own);
    openEditor();
    ASSERT_TRUE(editor->CustomTemplate());
    // Taken away after loading, so that a save by any of the commands below would bring it back.
    QFile::remove(settingsFile());
    editor->cboStyle->setCurrentIndex(0);
    editor->cboFontSize->setCurrentText(QStringLiteral("22"));
    editor->chkIncludeLink->setChecked(!editor->chkIncludeLink->isChecked());
    editor->cboAlignment->setCurrentIndex(2);
    EXPECT_FALSE(QFile::exists(settingsFile())) << "a custom template's look is its own file's";

    ASSERT_NE(editor->lvwContentAreas->currentItem(), nullptr);
    // The plain Menu key opens the popup; with Shift held it must not, and the two calls differ in
    // nothing else.
    editor->lvwContentAreas_KeyUp(Qt::Key_Menu, Qt::ShiftModifier);
    EXPECT_FALSE(editor->mnuPopupMenu->isVisible());
    editor->lvwContentAreas_KeyUp(Qt::Key_Menu, Qt::NoModifier);
    EXPECT_TRUE(editor->mnuPopupMenu->isVisible());
    editor->mnuPopupMenu->close();
    // Qt's clearSelection leaves the current item in place, so this also covers a row that is
    // current but not selected.
    editor->lvwContentAreas->clearSelection();
    editor->lvwContentAreas_MouseUp(Qt::RightButton);
    EXPECT_FALSE(editor->mnuPopupMenu->isVisible()) << "no row, no menu";
}

// Every look command of the pane, as the user gives it; each may write the template's page.
const struct LookChange {
    // Many entries choose their new value from the present one, so they are real changes whatever
    // the template holds. The table is run twice on one editor, with different templates loaded.
    std::function<void(ctlTemplate &)> change;
    const char *what;
} LookChanges[] = {
    {[](ctlTemplate &t) { t.cboStyle->setCurrentIndex(t.cboStyle->currentIndex() == 0 ? 4 : 0); }, "the Style list"},
    {[](ctlTemplate &t) { t.cmdColor[0]->click(); }, "a colour button"},
    {[](ctlTemplate &t) {
         QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(t.picColor[3], &click);
     },
     "a colour swatch"},
    {[](ctlTemplate &t) { t.cboFontName->setCurrentIndex(t.cboFontName->currentIndex() == 0 ? 1 : 0); }, "the font"},
    {[](ctlTemplate &t) { t.cboFontSize->setCurrentText(QStringLiteral("22")); }, "the font size"},
    {[](ctlTemplate &t) { t.chkIncludeLink->click(); }, "the credit line"},
    {[](ctlTemplate &t) { t.chkLogo->click(); }, "the logo box"},
    {[](ctlTemplate &t) { t.chkBackground->click(); }, "the background box"},
    {[](ctlTemplate &t) { t.cboAlignment->setCurrentIndex(t.cboAlignment->currentIndex() == 0 ? 2 : 0); }, "the logo's place"},
    {[](ctlTemplate &t) {
         // The text and the loss of focus go together: the text alone is not yet a reference the
         // pane has taken.
         t.cboImages->setCurrentText(QStringLiteral("typed.gif"));
         t.cboImages_LostFocus();
     },
     "a logo typed in"},
    {[](ctlTemplate &t) {
         t.cboBackground->setCurrentText(QStringLiteral("tile.gif"));
         t.cboBackground_LostFocus();
     },
     "a background typed in"},
    {[](ctlTemplate &t) { t.cmdSelectLogo->click(); }, "a logo from the library"},
    {[](ctlTemplate &t) { t.cmdBackground->click(); }, "a background from the library"},
    {[](ctlTemplate &t) { t.cmdLink->click(); }, "the logo's link"},
    {[](ctlTemplate &t) {
         // Arranged before the trigger, because the body dialog blocks until something closes it.
         // OK is clicked so that the command goes on to its write.
         OnNextModal([](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click(); });
         t.mnuPopupEditMenu->findChild<QAction *>(QStringLiteral("mnuEditNewsletterBody"))->trigger();
     },
     "the issue body"},
};

// A page of the user's own, chosen for a template the wizard made, is the template from then on:
// the pane shows a custom template at once, and no look command writes over the file or its
// copy. So too when the pane still takes the template for the one opened before it.
TEST_F(TemplateLook, AFileOfTheUsersOwnIsNeverWrittenByALookCommand)
{
    QDir().mkpath(data + QStringLiteral("Cache"));
    db.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("p1.gif")},
                                     {QStringLiteral("PublishLocation"), QStringLiteral("http://example.com/img")},
                                     {QStringLiteral("PublishName"), QStringLiteral("logo.gif")},
                                     {QStringLiteral("CacheType"), 1}});
    // A real picture file, so that the two library commands can complete and have a reference to
    // write. With nothing to choose they would pass without testing anything.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(data + QStringLiteral("Cache/p1.gif"), "PNG"));
    pick = QStringLiteral("logo.gif");
    // Together with pick and link, this gives each dialog an answer other than Cancel, so the
    // commands run to their end.
    colour = 0x0000FF;
    link = QStringLiteral("https://example.com/");
    // The user's pages lie outside the data folder, and the directory is removed with its files
    // when the test ends.
    QTemporaryDir outside;
    const QByteArray own = "<html><body><h1>Our own page</h1>[bvn_contentarea]</body></html>";
    // Returns the path of a fresh page with the bytes of own. The file is closed when the lambda
    // returns, so the content is on disk before the path is used. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    const auto ownFile = [&](const QString &name) {
        const QString path = outside.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(own);
        return path;
    };
    // Worked out anew at each call from the editor's present settings, so the result changes with
    // the template or its page.
    const auto cachedCopy = [&] { return data + QStringLiteral("Cache/") + editor->Settings()->m_sHTMLFile; };

    // Chosen on the Advanced Options tab of the wizard's template.
    openEditor();
    ASSERT_FALSE(editor->CustomTemplate());
    // Index 3 is Advanced Options while the pane shows the wizard's tabs. For a custom template
    // two tabs remain and the same one becomes index 1, so the pane has to move the active index
    // and not keep the number.
    editor->tabHTML->setActiveTab(3);
    chosen = ownFile(QStringLiteral("own.htm"));
    editor->cmdOpenHTMLFile_Click();
    ASSERT_EQ(editor->HTMLFilePath(), chosen);
    // Choosing a page also places a copy in the Cache folder, and it must equal the user's file
    // before the commands start.
    ASSERT_EQ(readBytes(cachedCopy()), own);
    EXPECT_TRUE(editor->CustomTemplate());
    EXPECT_EQ(editor->tabHTML->NumberOfTabs(), 2);
    EXPECT_EQ(editor->tabHTML->Caption(0), QStringLiteral("Content Area Styles"));
    EXPECT_EQ(editor->tabHTML->Caption(1), QStringLiteral("Advanced Options"));
    EXPECT_EQ(editor->tabHTML->ActiveTab(), 1);
    EXPECT_FALSE(editor->fraOptions->isHidden()) << "the tab the file was chosen on";
    // isHidden tells whether the widget itself was hidden, whatever its parents do, so controls on
    // a tab that is not in front are judged correctly too.
    for (QWidget *shown : std::initializer_list<QWidget *>{editor->labAdvanced[0], editor->txtHTMLFile, editor->cmdOpenHTMLFile,
                                                           editor->lvwContentAreas})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    for (QWidget *hidden : std::initializer_list<QWidget *>{editor->fraColors, editor->fraPictures, editor->cboFontName,
                                                            editor->cboFontSize, editor->cboHTMLPreview, editor->chkHTMLSample,
                                                            editor->cmdContent, editor->chkIncludeLink, editor->Label4})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    editor->tabHTML->setActiveTab(0);
    EXPECT_FALSE(editor->fraContentAreas->isHidden());
    EXPECT_TRUE(editor->fraColors->isHidden());
    const QString copy = cachedCopy();
    // Hidden controls still send their signals when driven from code, so hiding them is not
    // enough: the commands themselves must refrain from writing.
    for (const LookChange &c : LookChanges) {
        c.change(*editor);
        EXPECT_EQ(readBytes(chosen), own) << "chosen, then " << c.what;
        EXPECT_EQ(readBytes(copy), own) << "chosen, then " << c.what << ": the copy";
    }
    // Saved and opened again, it is the same custom template.
    editor->Settings()->SaveTemplate();
    // Loads the template again from what was saved, so its kind has to be worked out anew and not
    // remembered from the moment the file was chosen.
    editor->setTemplateID(id);
    EXPECT_TRUE(editor->CustomTemplate());
    EXPECT_EQ(editor->tabHTML->NumberOfTabs(), 2);

    // A custom template opened after the wizard's while its copy is gone: the pane cannot read
    // its kind and still holds the wizard's; the user's file is not its page to write.
    const QString second = ownFile(QStringLiteral("second.htm"));
    const qint32 ownId = makeTemplate(QStringLiteral("Own"), second);
    const qint32 wizardId = makeTemplate(QStringLiteral("Wizard"));
    // Opened in between so that the pane holds the state of a wizard template when the custom one
    // arrives.
    editor->setTemplateID(wizardId);
    ASSERT_FALSE(editor->CustomTemplate());
    id = ownId;
    // The copy has to go before the template is opened; stored() looks its name up through the new
    // id.
    QFile::remove(data + QStringLiteral("Cache/") + stored()->m_sHTMLFile);
    editor->setTemplateID(ownId);
    ASSERT_EQ(editor->HTMLFilePath(), second);
    // The copy no longer exists, so this round checks the user's own file alone.
    for (const LookChange &c : LookChanges) {
        c.change(*editor);
        EXPECT_EQ(readBytes(second), own) << "its copy gone, then " << c.what;
    }
}

TEST_F(TemplateLook, PreviewSwitchesRedrawAndBodyMenuOpensUnderItsButton)
{
    // An editor without a folder or a template has no page to draw, so a change of preview must
    // leave its count as it was.
    ctlTemplate blank;
    const int before = blank.previewCount();
    blank.cboHTMLPreview->setCurrentIndex(1);
    EXPECT_EQ(blank.previewCount(), before) << "no template file: nothing drawn";

    openEditor();
    int previews = editor->previewCount();
    editor->cboHTMLPreview->setCurrentIndex(3);
    // Exactly one redraw per switch. The increment also moves the expected count on for the next
    // check.
    EXPECT_EQ(editor->previewCount(), ++previews);
    editor->chkHTMLSample->click();
    EXPECT_EQ(editor->previewCount(), ++previews);
    editor->cmdRefresh->click();
    EXPECT_EQ(editor->previewCount(), ++previews);

    editor->cmdContent_Click();
    EXPECT_TRUE(editor->mnuPopupEditMenu->isVisible());
    // The menu's top left corner lies one pixel below the button's lower edge: for a button 25
    // high, at y 26 from its top, converted to screen coordinates.
    EXPECT_EQ(editor->mnuPopupEditMenu->pos(),
              editor->cmdContent->mapToGlobal(QPoint(0, editor->cmdContent->height() + 1)));
    editor->mnuPopupEditMenu->close();
    QString caption;
    OnNextModal([&](QDialog *d) {
        // property() returns an invalid value when the dialog has no MyCaption, and the window
        // title is used instead.
        caption = d->property("MyCaption").isValid() ? d->property("MyCaption").toString() : d->windowTitle();
        d->reject();
    });
    // The trigger returns after the callback has rejected the dialog, so caption is filled by the
    // time it is checked.
    editor->mnuPopupEditMenu->findChild<QAction *>(QStringLiteral("mnuEditGreetingCardBody"))->trigger();
    EXPECT_TRUE(caption.contains(QStringLiteral("Greeting Card Body")));
}

}
