// The create-new-template routine on a data folder made by the set-up step, the New Template
// wizard answered through its public fields: rows, template files, cached copies and settings
// files for wizard looks and own HTML files, a name twice, a shared source, sources that differ
// only in case, cancel, and copies that fail.

#include "main/templates/modNewTemplate.h"

#include "main/templates/frmNewTemplate.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/settings/modSchema.h"
#include "shared/settings/modSetup.h"
#include "support/ExpectedBoxes.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, just like a file without content. A test that needs
// the file to be there has to check for bytes as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Missing parent folders are made first, and opening for writing empties an existing file, so a
// second call replaces the whole content. The bytes are on disk once f is closed at the end of the
// function.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The cases call the routine directly, without a main window, and check its three kinds of result
// against each other: database rows, files on disk and the settings read back through clsSettings.
class NewTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be prepared before the database in it can be opened.
        modSetup::PrepareDataFolder();
        data = modBrevant::GetFolder(modBrevant::DataFolder);
        modBrevant::m_oMainDatabase = Db::open(data + modSchema::MainDatabaseName, QStringLiteral("newtemplate.main"));
        preview = modBrevant::GetFolder(modBrevant::HandOverFolder) + QStringLiteral("~preview.htm");
        templates = modBrevant::GetFolder(modBrevant::NewTemplatesFolder);
        // Message boxes raised by the routine are answered from boxes, so a test must register an
        // expected box before it calls create().
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return boxes.nextAnswer(r); });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture, so it is taken away before the fixture is
        // destroyed.
        MessageBox::setAnswerer({});
        modBrevant::m_oMainDatabase.close();
        boxes.checkAllShown();
    }

    // Runs the routine with the wizard answered by `fill`; no fill cancels it.
    qint32 create(const std::function<void(frmNewTemplate &)> &fill)
    {
        // The answer is armed before the call below, which comes back only when the wizard is
        // closed.
        OnNextModal([fill](QDialog *d) {
            auto *w = qobject_cast<frmNewTemplate *>(d);
            ASSERT_NE(w, nullptr);
            if (fill)
                fill(*w);
            // The wizard is accepted with or without a fill. Without one it closes with its fields
            // untouched, and the routine is expected to take that as a cancel and return 0.
            w->accept();
        });
        // The result is the new TemplateID, or 0 when nothing was stored.
        return modNewTemplate::CreateNewTemplate(modNewTemplate::Member::CalendarSettings);
    }
    // A look made with the wizard's tools.
    std::function<void(frmNewTemplate &)> look(const QString &name)
    {
        // The returned function can also be called on a wizard directly, so a test can take this
        // look and then change a single field of it.
        return [this, name](frmNewTemplate &w) {
            w.TemplateName = name;
            w.TemplateInfo = preview;
            w.MyFontName = QStringLiteral("Verdana");
            w.MyFontSize = 11;
            w.BVNBackColor = 0xFFFFFF;
            w.BVNAccentColor = 0x00FF00;
            w.BVNTextColor = 0;
            w.BVNLinkColor = 0xFF0000;
            w.BVNSelection = 4;
            w.BVNLogoAlignment = 1;
        };
    }
    // Just the name and the file are set. TemplateInfo pointing at a file other than the preview
    // is what sets this apart from look().
    std::function<void(frmNewTemplate &)> own(const QString &name, const QString &file)
    {
        return [name, file](frmNewTemplate &w) {
            w.TemplateName = name;
            w.TemplateInfo = file;
        };
    }
    // A table name cannot be a bound parameter, so it is joined into the SQL text; the callers
    // pass fixed literals.
    int count(const QString &table) const
    {
        return modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Goes from the template through its settings to the name of its cached copy, a name relative
    // to the Cache folder. The working folder is set first, as the id alone does not say where the
    // settings are.
    QString cacheNameOf(qint32 templateId)
    {
        clsSettings s;
        s.setWorkingFolder(data);
        s.setTemplateID(templateId);
        return s.m_sHTMLFile;
    }
    // Id 7 gives "Settings/t7.bvl" below the data folder.
    QString settingsFile(qint32 id) const { return data + QStringLiteral("Settings/t%1.bvl").arg(id); }

    // data and templates end in a separator, since file names are joined straight on to them;
    // preview is the full path of one file.
    QString data, preview, templates;
    ExpectedBoxes boxes;
};

TEST_F(NewTemplate, CancelledWizardStoresNothing)
{
    const int templates0 = count(QStringLiteral("Template")), cache0 = count(QStringLiteral("Cache"));
    // The file names are compared besides the row counts, so a copy left in Cache without a row
    // would be noticed.
    const QStringList files0 = QDir(data + QStringLiteral("Cache")).entryList(QDir::Files);
    EXPECT_EQ(create({}), 0);
    EXPECT_EQ(count(QStringLiteral("Template")), templates0);
    EXPECT_EQ(count(QStringLiteral("Cache")), cache0);
    EXPECT_EQ(QDir(data + QStringLiteral("Cache")).entryList(QDir::Files), files0);
}

TEST_F(NewTemplate, WizardLookWithoutPictures)
{
    const qint32 id = create(look(QStringLiteral("Spring")));
    ASSERT_GT(id, 0);
    EXPECT_EQ(modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                  .toString(),
              QStringLiteral("Spring"));
    const QString source = templates + QStringLiteral("Spring.htm");
    const QByteArray page = readAll(source);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains("<!-- bvn_templatewizard -->"));
    EXPECT_TRUE(page.contains("font-family:'Verdana';font-size:11pt;"));
    // look() names no picture. The flags for background and logo still read back as 1 further
    // down, so a flag alone must not put a picture into the page.
    EXPECT_FALSE(page.contains("background=")) << "no background picture";
    EXPECT_FALSE(page.contains("<img")) << "no logo";

    // The values below are read by their position in this SELECT: 0 is CacheName, 2 is
    // SourceLocation, 4 is PublishLocation.
    QSqlQuery row = modBrevant::m_oMainDatabase.exec(
        QStringLiteral("SELECT CacheName, CacheType, SourceLocation, SourceName, PublishLocation, PublishName FROM Cache "
                       "WHERE SourceName = 'Spring.htm'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toInt(), 2);
    // SourceLocation is stored without its closing slash, so one is added for the comparison.
    EXPECT_EQ(row.value(2).toString() + QStringLiteral("/"), templates);
    EXPECT_EQ(row.value(4).toString(), QString());
    // The cached copy has to match the source byte for byte.
    EXPECT_EQ(readAll(data + QStringLiteral("Cache/") + row.value(0).toString()), page);

    clsSettings s;
    s.setWorkingFolder(data);
    s.setTemplateID(id);
    // This name is the link between a template and its Cache row.
    EXPECT_EQ(s.m_sHTMLFile, row.value(0).toString());
    EXPECT_EQ(s.m_sFontName, QStringLiteral("Verdana"));
    EXPECT_EQ(s.m_lFontSize, 11);
    EXPECT_EQ(s.BVNAccentColor, 0x00FF00);
    EXPECT_EQ(s.BVNSelection, 4);
    // look() does not set this flag; the routine stores 1 for it.
    EXPECT_EQ(s.BVNIncludeLink, 1);
    EXPECT_EQ(s.BVNUseBackground, 1) << "the default stays";
    EXPECT_EQ(s.BVNUseLogo, 1);
    EXPECT_EQ(s.BVNBackground, QString());
    EXPECT_EQ(s.BVNLogo, QString());
}

TEST_F(NewTemplate, SameNameTwiceGetsAFreshFileAndItsOwnCopy)
{
    const qint32 first = create(look(QStringLiteral("Twin")));
    const qint32 second = create(look(QStringLiteral("Twin")));
    ASSERT_GT(second, first);
    // Sorting by name puts "Twin.htm" before "Twin_...", because the dot comes before the
    // underscore.
    const QStringList files = QDir(templates).entryList({QStringLiteral("Twin*.htm")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QStringLiteral("Twin.htm"));
    // The second file gets an underscore, lower-case letters and digits after the name, so
    // "Twin_ab12.htm" would match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Twin_[a-z]+\\d+\\.htm$")).match(files[1]).hasMatch()) << files[1].toStdString();
    EXPECT_NE(cacheNameOf(first), cacheNameOf(second));
}

TEST_F(NewTemplate, NeverTakesOverAnotherTemplatesCopy)
{
    // "Old.htm" went from the template folder, but an earlier template's Cache row still names it.
    const qint32 earlier = create(look(QStringLiteral("Old")));
    const QString earlierCopy = data + QStringLiteral("Cache/") + cacheNameOf(earlier);
    const QByteArray before = readAll(earlierCopy);
    // Only the source file goes; the Cache row stays. A check for a free file name on disk alone
    // would now take "Old.htm" as unused and could lead to the earlier template's copy.
    ASSERT_TRUE(QFile::remove(templates + QStringLiteral("Old.htm")));
    auto redder = [this](frmNewTemplate &w) {
        look(QStringLiteral("Old"))(w);
        // Another back colour makes the two pages differ, so an overwritten earlier copy would
        // show up in the byte comparison.
        w.BVNBackColor = 0x0000FF;
    };
    const qint32 later = create(redder);
    EXPECT_NE(cacheNameOf(later), cacheNameOf(earlier));
    EXPECT_EQ(readAll(earlierCopy), before) << "the earlier template keeps its look";
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("Old.htm"))) << "the held name is not used again";
}

TEST_F(NewTemplate, OwnFileSharedAndRefreshedButCaseMakesTwoSources)
{
    const QString own1 = data + QStringLiteral("mine/News.htm");
    writeFile(own1, "<html>one [bvn_contentarea]</html>");
    const qint32 a = create(own(QStringLiteral("A"), own1));
    const int cacheRows = count(QStringLiteral("Cache"));
    // The same path gets new content before the second template is made. The routine has to find
    // the existing row, keep its cache name and refresh the copy, so template A shows the new
    // content as well.
    writeFile(own1, "<html>two [bvn_contentarea]</html>");
    const qint32 b = create(own(QStringLiteral("B"), own1));
    EXPECT_EQ(count(QStringLiteral("Cache")), cacheRows) << "one Cache row for one source";
    ASSERT_EQ(cacheNameOf(a), cacheNameOf(b));
    EXPECT_EQ(readAll(data + QStringLiteral("Cache/") + cacheNameOf(a)), QByteArray("<html>two [bvn_contentarea]</html>"));

    // Folder and letters are the same and just the case of the N differs, so a lookup that ignores
    // case would wrongly find the first row.
    const QString own2 = data + QStringLiteral("mine/news.htm");
    writeFile(own2, "<html>lower</html>");
    const qint32 c = create(own(QStringLiteral("C"), own2));
    EXPECT_EQ(count(QStringLiteral("Cache")), cacheRows + 1) << "News.htm and news.htm are two sources";
    EXPECT_NE(cacheNameOf(c), cacheNameOf(a));

    // An own file leaves the look empty, with the link flag set.
    clsSettings s;
    s.setWorkingFolder(data);
    s.setTemplateID(c);
    EXPECT_EQ(s.m_sFontName, QString());
    EXPECT_EQ(s.m_lFontSize, 0);
    EXPECT_EQ(s.BVNSelection, 0);
    EXPECT_EQ(s.BVNIncludeLink, 1);
}

TEST_F(NewTemplate, CacheRowNamingAFileOutsideCacheGetsACopyInside)
{
    const QString source = data + QStringLiteral("mine/outside.htm");
    writeFile(source, "<html>[bvn_contentarea]</html>");
    writeFile(data + QStringLiteral("victim.htm"), "keep me");
    // The row matches the source by folder and name, so the routine's lookup can find it. Its
    // CacheName, joined to the Cache folder, leads to "victim.htm" one level up, and a copy
    // written there would replace "keep me".
    modBrevant::m_oMainDatabase.add(QStringLiteral("Cache"), {{QStringLiteral("CacheName"), QStringLiteral("../victim.htm")},
                                                              {QStringLiteral("CacheType"), 2},
                                                              {QStringLiteral("SourceLocation"), data + QStringLiteral("mine")},
                                                              {QStringLiteral("SourceName"), QStringLiteral("outside.htm")}});
    const qint32 id = create(own(QStringLiteral("Outside"), source));
    const QString name = cacheNameOf(id);
    // A name without a slash cannot lead out of the Cache folder.
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    EXPECT_EQ(readAll(data + QStringLiteral("Cache/") + name), QByteArray("<html>[bvn_contentarea]</html>"));
    EXPECT_EQ(readAll(data + QStringLiteral("victim.htm")), QByteArray("keep me"));
}

TEST_F(NewTemplate, OwnFileKeepsItsExtension)
{
    const QString asp = data + QStringLiteral("mine/page.asp");
    writeFile(asp, "<html>asp</html>");
    // Looks made by the wizard end in ".htm", but here the cached name must take its ending from
    // the source file.
    const qint32 id = create(own(QStringLiteral("Asp"), asp));
    EXPECT_TRUE(cacheNameOf(id).endsWith(QStringLiteral(".asp")));
}

TEST_F(NewTemplate, FailedCopyIsReportedAndLeavesNothing)
{
    const int templates0 = count(QStringLiteral("Template")), cache0 = count(QStringLiteral("Cache"));
    // The id the failed template would have had is worked out beforehand, as there is no returned
    // id to look for: a highest id of 7 gives 8, and an empty table gives 1.
    const qint64 nextId = modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT COALESCE(MAX(TemplateID), 0) + 1 FROM Template")).toLongLong();
    boxes.expect(QStringLiteral("cannot be found"), int(MessageBox::Abort));
    // The source file was never written, so the copy must fail. No row and no settings file may
    // remain from the attempt.
    EXPECT_EQ(create(own(QStringLiteral("Gone"), data + QStringLiteral("mine/removed.htm"))), 0);
    EXPECT_EQ(count(QStringLiteral("Template")), templates0);
    EXPECT_EQ(count(QStringLiteral("Cache")), cache0);
    EXPECT_FALSE(QFileInfo::exists(settingsFile(qint32(nextId))));
}

TEST_F(NewTemplate, NameIsCleanedAndStaysInTheTemplateFolder)
{
    // The expected names show the rule: a pair of dots becomes one underscore, and so does each
    // slash, backslash or tab. "../../escape" has two pairs and two slashes, hence four
    // underscores. The file names all differ, so no case gets a suffix for a name already in use.
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("../../escape"), QStringLiteral("____escape.htm")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.htm")},
        {QStringLiteral(".."), QStringLiteral("_.htm")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here.htm")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(modNewTemplate::CleanFileName(c.name) + QStringLiteral(".htm"), c.file);
        const qint32 id = create(look(c.name));
        ASSERT_GT(id, 0);
        // Looking in the template folder itself shows that "../../escape" did not climb out of it.
        EXPECT_TRUE(QFileInfo::exists(templates + c.file)) << c.file.toStdString();
        EXPECT_EQ(modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                      .toString(),
                  c.name) << "the template keeps the name as given";
    }
}

TEST_F(NewTemplate, MissingCacheFolderIsMadeAgain)
{
    ASSERT_TRUE(QDir(data + QStringLiteral("Cache")).removeRecursively());
    const qint32 id = create(look(QStringLiteral("Again")));
    const QString name = cacheNameOf(id);
    // With an empty name the path below would be the Cache folder itself, and the existence check
    // would pass without any copy.
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("Cache/") + name));
}

// Opened from a dialog that itself runs modally (New Publication's button beside its template
// list), the wizard belongs to that dialog: stacked over it, the one window that takes input
// also once its look pages show the preview, and its template chosen in the dialog's list.
TEST_F(NewTemplate, WizardOpenedFromADialogBelongsToItAndHandsTheTemplateBack)
{
    QDialog caller;
    auto *layout = new QVBoxLayout(&caller);
    auto *list = new QComboBox(&caller);
    list->addItem(QStringLiteral("Basic"), 1);
    layout->addWidget(list);
    QToolButton *button = modNewTemplate::AddNewTemplateButton(list, modNewTemplate::Member::PublicationSettings, true);

    // The checks inside the lambdas count for nothing if the lambdas never run, so this flag is
    // asserted after exec().
    bool wizardSeen = false;
    // The answers are nested: the outer one runs once the caller is open, and it arms the inner
    // one just before the click that opens the wizard. The captured references stay valid because
    // exec() returns only after both have run.
    OnNextModal([&](QDialog *d) {
        ASSERT_EQ(d, &caller);
        OnNextModal(
            [&](QDialog *w) {
                auto *wizard = qobject_cast<frmNewTemplate *>(w);
                ASSERT_NE(wizard, nullptr);
                wizardSeen = true;
                EXPECT_EQ(wizard->parentWidget(), &caller);
                EXPECT_TRUE(wizard->isModal());
                wizard->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Harbour"));
                auto *next = wizard->findChild<QPushButton *>(QStringLiteral("cmdNext"));
                // Four steps lead from the name page to the colours page, where the preview is
                // shown.
                for (int i = 0; i < 4; ++i)
                    next->click();
                EXPECT_EQ(wizard->page(), frmNewTemplate::ColorsPage);
                EXPECT_TRUE(wizard->previewShown());
                // Pending window events are handled first, so the check sees which window is modal
                // after the preview has appeared.
                QApplication::processEvents();
                EXPECT_EQ(QApplication::activeModalWidget(), wizard);
                ASSERT_NE(wizard->windowHandle(), nullptr);
                // The parent widget alone does not prove the stacking; the native window must also
                // be tied to the caller's window.
                EXPECT_EQ(wizard->windowHandle()->transientParent(), caller.windowHandle());
                wizard->findChild<QPushButton *>(QStringLiteral("cmdFinish"))->click();
            },
            300, nullptr, true);
        // The click returns when the wizard has finished, so the list is already filled when the
        // caller is accepted and exec() ends.
        button->click();
        caller.accept();
    }, 300, nullptr, true);
    caller.exec();

    ASSERT_TRUE(wizardSeen);
    EXPECT_EQ(list->currentText(), QStringLiteral("Harbour"));
    const qint32 id = list->currentData().toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(modBrevant::m_oMainDatabase.scalar(QStringLiteral("SELECT TemplateName FROM Template WHERE TemplateID = ?"), {id})
                  .toString(),
              QStringLiteral("Harbour"));
}

}
