/*
 * Drives the settings dialogs for calendars, archive pages, publications and issue uploads as a
 * user would, and compares what each hands back with what was stored before it opened. A test puts
 * rows in the database and settings in files under the data folder, opens a dialog whose work is
 * queued to run inside exec(), and reads the dialog's public members once it has closed. Message
 * boxes are announced with expect() before the click that raises them, and are collected in `seen`
 * for later checks. The text rules the dialogs share are tested first, on plain strings.
 */
#include "main/issues/IssuesFixture.h"

#include "main/calendar/frmCalendarSettings.h"
#include "main/issues/frmPublicationSettings.h"
#include "main/issues/frmArchiveSettings.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmUpload.h"
#include "main/publish/frmUploadProgress.h"
#include "main/publish/modSettingsFrame.h"
#include "platform/Clock.h"
#include "shared/settings/clsSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The settings dialogs on a data folder with two templates, a site with folders of its own,
// a site without a settings file and the clock on 7 July 2002.
class SettingsDialogs : public IssuesTest
{
protected:
    // The fixed clock goes in before a dialog is built, because the tests compare literal entries
    // such as "mmm d, yyyy (Jul 7, 2002)".
    void SetUp() override
    {
        IssuesTest::SetUp();
        clock.current = QDateTime(QDate(2002, 7, 7), QTime(9, 0));
        Clock::install(&clock);
        // Emptying both tables leaves the rows added below as the whole content, so a test can say
        // which entry comes first in each list.
        for (const char *table : {"Template", "FTP"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // The rows go in against the order of their names, zulu before Alpha and Home before Bare.
        // A list in the order of insertion would start with the wrong entry, and the tests that
        // expect `alpha` and `bare` would fail.
        zulu = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("zulu")}}));
        alpha = qint32(db().add(QStringLiteral("Template"), {{QStringLiteral("TemplateName"), QStringLiteral("Alpha")}}));
        site = addSite(QStringLiteral("Home"), QStringLiteral("news\tArchive"));
        bare = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QStringLiteral("Bare")}}));
        // The hook captures this fixture object, so TearDown has to take it out again.
        SettingsDialog::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    // The help hook and the installed clock both refer to members of this fixture, which is
    // destroyed after the test. They are removed first, so that nothing run later reaches into a
    // dead object.
    void TearDown() override
    {
        SettingsDialog::setHelpHook({});
        Clock::install(nullptr);
        IssuesTest::TearDown();
    }

    // Adds a site's row and then its settings file; the row comes first because its new id is what
    // the settings are saved under. `folders` is one string with tabs between the folders.
    qint32 addSite(const QString &name, const QString &folders)
    {
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), name}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(id);
        s.m_sFolders = folders;
        s.SaveFTP();
        return id;
    }

    // Stores the settings of publication `id` (negative: its archive page).
    void store(qint32 id, const std::function<void(clsSettings &)> &set)
    {
        clsSettings s;
        s.setWorkingFolder(data);
        // The id is set before `set` runs, so the values the callback assigns are the ones in
        // place when SavePublication is called.
        s.setPublicationID(id);
        set(s);
        s.SavePublication();
    }

    // Finds a descendant of the dialog by type and object name. The check is an EXPECT because
    // ASSERT can return only from a void function; on a miss the failure gives the name, and null
    // goes back to the caller.
    template <typename T>
    static T *control(QWidget &d, const char *name)
    {
        T *found = d.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shows the dialog, lets `act` work it, and presses OK unless it closed already.
    static void run(QDialog &d, const std::function<void()> &act = {})
    {
        // exec() blocks until the dialog closes, so the work is queued beforehand and runs from
        // the event loop that exec() starts. Capturing by reference holds because this function
        // does not return before exec() does.
        QTimer::singleShot(0, &d, [&] {
            if (act)
                act();
            // An `act` that closed the dialog itself, by Cancel for instance, gets no second
            // click. One that leaves it open must leave contents that OK accepts, or exec() would
            // not return.
            if (d.isVisible())
                control<QPushButton>(d, "cmdOK")->click();
        });
        d.exec();
    }

    // Answers the web-site editor as a user who set up a site named `name` (none: cancelled).
    void answerEditor(const QString &name, bool *asked)
    {
        // Replaces the answerer until the next setAnswerer call and passes other requests on to
        // the fixture's `answer`. `name` is copied into the lambda but `asked` is a plain pointer,
        // so the caller's bool has to live as long as this answerer is installed.
        MessageBox::setAnswerer([this, name, asked](const MessageBox::Request &r) -> QVariant {
            if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmFTPSettings")) {
                *asked = true;
                auto *editor = qobject_cast<frmFTPSettings *>(r.extra.value<QObject *>());
                EXPECT_EQ(editor->m_sWorkingFolder, data);
                // Both paths return an empty QVariant: the outcome travels through the editor
                // itself. Without accept() the dialog that opened it sees a cancelled editor.
                if (name.isEmpty())
                    return QVariant();
                editor->m_sSettingsName = name;
                editor->m_sHost = QStringLiteral("ftp.added.example");
                // "zz" is listed before "aa" on purpose: the test expects "aa" to be chosen, which
                // shows that the folders are sorted before the first one is taken.
                editor->m_sFolders = QStringLiteral("http://added.example/zz\thttp://added.example/aa");
                editor->accept();
                return QVariant();
            }
            return answer(r);
        });
    }

    Clock::TestClock clock;
    // Help topics in the order they were asked for; a topic opened twice would appear twice.
    QStringList topics;
    // Row ids given out by the database in SetUp, so the tables of cases cannot hold them and use
    // 0 in their place.
    qint32 zulu = 0, alpha = 0, site = 0, bare = 0;
};

TEST(SettingsFrame, SharedRules)
{
    // `kept` is the text after filtering and `name` tells whether that result counts as a file
    // name. The filter lower-cases and drops characters, it does not reject: "a b/c:d" loses its
    // space, slash and colon and becomes "abcd", and "../../etc" loses its two slashes and becomes
    // "....etc". Names of dots alone pass the filter unchanged but fail as names, while the empty
    // text passes as one.
    const struct {
        const char *text, *kept;
        bool name;
    } names[] = {
        {"Index.HTM", "index.htm", true}, {"a b/c:d", "abcd", true}, {"../../etc", "....etc", true},
        {"..", "..", false},              {"...", "...", false},     {"", "", true},
        {"x_y-1.php", "x_y-1.php", true}, {"\xc3\xa9t\xc3\xa9.htm", "t.htm", true},
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.text);
        const QString kept = modSettingsFrame::FilteredWebFileName(QString::fromUtf8(c.text));
        EXPECT_EQ(kept, QLatin1String(c.kept));
        EXPECT_EQ(modSettingsFrame::IsWebFileName(kept), c.name);
    }
    // Extensions are judged as they stand, without filtering first: capitals and the empty text
    // pass, while a leading dot, a space, a slash or an accented letter fails.
    for (const char *good : {"htm", "HTML", "php5", ""})
        EXPECT_TRUE(modSettingsFrame::IsPageExtension(QLatin1String(good))) << good;
    for (const char *bad : {".html", "ht m", "a/b", "..", "h\xc3\xa9"})
        EXPECT_FALSE(modSettingsFrame::IsPageExtension(QString::fromUtf8(bad))) << bad;

    // The stored string is split at its tabs and sorted. A tab at the end adds no entry, but an
    // empty piece between two tabs stays and sorts first, so "b\t\ta" gives "", "a", "b". A null
    // string gives an empty list, not a list with one empty entry.
    EXPECT_EQ(modSettingsFrame::SiteFolders(QStringLiteral("news\tarchive")), QStringList({"archive", "news"}));
    EXPECT_EQ(modSettingsFrame::SiteFolders(QStringLiteral("news\t")), QStringList({"news"}));
    EXPECT_EQ(modSettingsFrame::SiteFolders(QStringLiteral("b\t\ta")), QStringList({"", "a", "b"}));
    EXPECT_EQ(modSettingsFrame::SiteFolders(QString()), QStringList());

    const QDate july7(2002, 7, 7);
    // The case of the month letters carries meaning: "mmm" writes Jul and "MMM" writes JUL, so two
    // entries may differ in nothing but case.
    EXPECT_EQ(modSettingsFrame::DateFormatEntries(july7),
              QStringList({"mmm d, yyyy (Jul 7, 2002)", "mmmm d, yyyy (July 7, 2002)", "MMM d, yyyy (JUL 7, 2002)",
                           "MMMM d, yyyy (JULY 7, 2002)", "m/d/yyyy (7/7/2002)", "d mmm yyyy (7 Jul 2002)", "d.m.yyyy (7.7.2002)"}));
    // A stored format is shown with its sample, and the match must respect case or the first two
    // lines would come out alike. "Mmm d" is not among the entries above; it still gets a sample,
    // and its mixed case reads as Jul, not JUL.
    EXPECT_EQ(modSettingsFrame::ShownDateFormat(QStringLiteral("MMM d, yyyy"), july7), QStringLiteral("MMM d, yyyy (JUL 7, 2002)"));
    EXPECT_EQ(modSettingsFrame::ShownDateFormat(QStringLiteral("mmm d, yyyy"), july7), QStringLiteral("mmm d, yyyy (Jul 7, 2002)"));
    EXPECT_EQ(modSettingsFrame::ShownDateFormat(QStringLiteral("Mmm d"), july7), QStringLiteral("Mmm d (Jul 7)"));
    // The way back from the shown text: what stands before the bracket is kept and trimmed. Text
    // after the bracket goes too, so "d (x) y" gives "d".
    EXPECT_EQ(modSettingsFrame::ChosenDateFormat(QStringLiteral("  d mmm  ")), QStringLiteral("d mmm"));
    EXPECT_EQ(modSettingsFrame::ChosenDateFormat(QStringLiteral("d (x) y")), QStringLiteral("d"));
    EXPECT_EQ(modSettingsFrame::ChosenDateFormat(QString()), QString());
}

TEST_F(SettingsDialogs, ANewCalendarStartsFromTheFirstOfEachListAndTheDefaults)
{
    // No publication id or name is given, so what the dialog shows comes from its defaults and
    // from the first entry of each list.
    frmCalendarSettings d;
    d.setWorkingFolder(data);
    run(d, [&] {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("New Calendar"));
        EXPECT_EQ(control<QLineEdit>(d, "txtPublicationName")->text(), QStringLiteral("New Calendar"));
        EXPECT_EQ(control<QComboBox>(d, "cboCalendarMonths")->currentText(), QStringLiteral("Future: 2 months (current to next month)"));
        EXPECT_EQ(control<QComboBox>(d, "cboDateFormat")->currentText(), QStringLiteral("mmm d, yyyy (Jul 7, 2002)"));
        // Bare sorts before Home. It has no settings file, which is why the folder list below is
        // empty and an empty folder is handed back.
        EXPECT_EQ(control<QComboBox>(d, "cboFTP")->currentText(), QStringLiteral("Bare"));
        EXPECT_EQ(control<QComboBox>(d, "cboFTPFolder")->count(), 0) << "a site without a settings file has no folders";
        EXPECT_EQ(control<QLineEdit>(d, "txtWebFileName")->text(), QStringLiteral("calendar.htm"));
    });
    EXPECT_TRUE(d.OKToSave);
    EXPECT_EQ(d.PublicationName, QStringLiteral("New Calendar"));
    EXPECT_EQ(d.m_lDefaultTemplate, alpha);
    EXPECT_EQ(d.m_lDefaultFTP, bare);
    EXPECT_EQ(d.m_sDefaultFTPFolder, QString());
    // The box showed "mmm d, yyyy (Jul 7, 2002)"; the sample in brackets is cut off before the
    // format is handed back.
    EXPECT_EQ(d.m_sDateFormat, QStringLiteral("mmm d, yyyy"));
    EXPECT_EQ(d.m_lCalendarMonths, 2);
    EXPECT_EQ(d.m_sWebFileName, QStringLiteral("calendar.htm"));
    EXPECT_EQ(d.m_sExtension, QString());
}

TEST_F(SettingsDialogs, EveryStoredRangeShowsItsTextAndComesBack)
{
    // Each row gives the stored number of months, the list entry it selects and the number handed
    // back. The last two rows, 0 and 7, match no entry: both fall to index 3 and come back as 2,
    // so opening the dialog and pressing OK changes such a value.
    const struct {
        qint32 stored;
        int index;
        qint32 back;
    } ranges[] = {{12, 0, 12}, {6, 1, 6},   {4, 2, 4},   {2, 3, 2},   {40, 4, 40},  {120, 5, 120},
                  {-2, 6, -2}, {-4, 7, -4}, {-6, 8, -6}, {-12, 9, -12}, {0, 3, 2},  {7, 3, 2}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(r.stored);
        // Id 12 is overwritten on each pass, and a new dialog is made afterwards so that it reads
        // the value just stored.
        store(12, [&](clsSettings &s) { s.m_lCalendarMonths = r.stored; });
        frmCalendarSettings d;
        d.setWorkingFolder(data);
        d.PublicationName = QStringLiteral("Town");
        d.m_lPublicationID = 12;
        run(d, [&] {
            auto *list = control<QComboBox>(d, "cboCalendarMonths");
            EXPECT_EQ(list->currentIndex(), r.index);
            // The list's entries must stand in the same order as Ranges, since one index is used
            // for both.
            EXPECT_EQ(list->currentText(), QLatin1String(frmCalendarSettings::Ranges[r.index].text));
        });
        EXPECT_EQ(d.m_lCalendarMonths, r.back);
    }
}

// A stored calendar and archive page whose site, folder and template are gone, or spelled
// otherwise, keep what was stored where their lists cannot show it.
TEST_F(SettingsDialogs, StoredPlacesThatAreGoneOrSpelledOtherwise)
{
    // An id that no row of either table has.
    const qint32 gone = 9999;
    // A 0 in an id column stands for the live row, `site` or `zulu`. Ids without a row come back
    // as stored, so "site gone" returns 9999, with an empty folder. A folder is treated
    // differently: when the site exists, both "archive" and "old" come back as "Archive", the
    // first of its sorted folders.
    const struct {
        const char *what;
        qint32 site;
        const char *folder;
        qint32 templateId;
        qint32 siteBack;
        const char *folderBack;
        qint32 templateBack;
    } cases[] = {
        {"all there", 0, "news", 0, 0, "news", 0},
        {"folder in other case", 0, "archive", 0, 0, "Archive", 0},
        {"folder gone", 0, "old", 0, 0, "Archive", 0},
        {"site gone", gone, "news", 0, gone, "", 0},
        {"template gone", 0, "news", gone, 0, "news", gone},
    };
    for (const bool archive : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (archive ? " (archive)" : " (calendar)"));
            const qint32 siteId = c.site ? c.site : site, templateId = c.templateId ? c.templateId : zulu;
            // The archive page of publication 7 keeps its settings under -7, so the two dialogs
            // read separate entries.
            const qint32 id = archive ? -7 : 7;
            store(id, [&](clsSettings &s) {
                s.m_lDefaultFTP = siteId;
                s.m_sDefaultFTPFolder = QLatin1String(c.folder);
                s.m_lDefaultTemplate = templateId;
                s.m_sWebFileName = QStringLiteral("Past.HTM");
            });
            // The id and name are set through the concrete type before the pointer is handed over;
            // from there on both dialogs are worked through their common base.
            std::unique_ptr<SettingsDialog> d;
            if (archive) {
                auto *a = new frmArchiveSettings;
                a->m_lPublicationID = id;
                d.reset(a);
            } else {
                auto *k = new frmCalendarSettings;
                k->m_lPublicationID = id;
                k->PublicationName = QStringLiteral("Town");
                d.reset(k);
            }
            d->setWorkingFolder(data);
            run(*d, [&] {
                // An index below 0 means that nothing is selected. That must be so exactly when
                // the case replaced the id by the missing one.
                EXPECT_EQ(control<QComboBox>(*d, "cboTemplate")->currentIndex() < 0, c.templateId != 0);
                EXPECT_EQ(control<QComboBox>(*d, "cboFTP")->currentIndex() < 0, c.site != 0);
                EXPECT_EQ(control<QLineEdit>(*d, "txtWebFileName")->text(), QStringLiteral("past.htm"));
            });
            // The results are copied into plain variables so that one set of checks serves both
            // classes.
            qint32 siteBack = 0, templateBack = 0;
            QString folderBack, fileBack;
            if (auto *a = qobject_cast<frmArchiveSettings *>(d.get())) {
                EXPECT_TRUE(a->OKToSave);
                siteBack = a->m_lDefaultFTP, templateBack = a->m_lDefaultTemplate, folderBack = a->m_sDefaultFTPFolder,
                fileBack = a->m_sWebFileName;
            } else {
                auto *k = qobject_cast<frmCalendarSettings *>(d.get());
                EXPECT_TRUE(k->OKToSave);
                EXPECT_EQ(k->PublicationName, QStringLiteral("Town"));
                siteBack = k->m_lDefaultFTP, templateBack = k->m_lDefaultTemplate, folderBack = k->m_sDefaultFTPFolder,
                fileBack = k->m_sWebFileName;
            }
            // As in the table, 0 stands for the live row's id.
            EXPECT_EQ(siteBack, c.siteBack ? c.siteBack : site);
            EXPECT_EQ(templateBack, c.templateBack ? c.templateBack : zulu);
            EXPECT_EQ(folderBack, QLatin1String(c.folderBack));
            EXPECT_EQ(fileBack, QStringLiteral("past.htm"));
        }
    }
}

TEST_F(SettingsDialogs, AnArchivePageWithoutANameShowsTheNameItIsWrittenUnder)
{
    // Never set up: nothing chosen, the default name.
    frmArchiveSettings fresh;
    fresh.setWorkingFolder(data);
    // An id for which nothing is stored yet leaves both lists without a choice. That differs from
    // having no id at all, tested at the end, where the first entries are chosen.
    fresh.m_lPublicationID = -3;
    run(fresh, [&] {
        EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Archive Settings"));
        EXPECT_EQ(control<QComboBox>(fresh, "cboTemplate")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>(fresh, "cboFTP")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>(fresh, "cboFTPFolder")->count(), 0);
    });
    EXPECT_EQ(fresh.m_lDefaultTemplate, 0);
    EXPECT_EQ(fresh.m_lDefaultFTP, 0);
    EXPECT_EQ(fresh.m_sWebFileName, QStringLiteral("archive.htm"));

    // From here the page has an extension but still no file name.
    store(-3, [](clsSettings &s) { s.m_sExtension = QStringLiteral("php"); });
    frmArchiveSettings php;
    php.setWorkingFolder(data);
    php.m_lPublicationID = -3;
    run(php, [&] { control<QLineEdit>(php, "txtWebFileName")->clear(); });
    EXPECT_EQ(php.m_sWebFileName, QString()) << "an emptied box hands back an empty name";
    frmArchiveSettings again;
    again.setWorkingFolder(data);
    again.m_lPublicationID = -3;
    // With an empty stored name the box is filled from the extension: "php" gives "archive.php",
    // where the page without an extension showed "archive.htm".
    run(again, [&] { EXPECT_EQ(control<QLineEdit>(again, "txtWebFileName")->text(), QStringLiteral("archive.php")); });

    // Without an id: the first of each list.
    frmArchiveSettings none;
    // m_lPublicationID keeps its initial value here, and `run` without an `act` just presses OK.
    none.setWorkingFolder(data);
    run(none);
    EXPECT_EQ(none.m_lDefaultTemplate, alpha);
    EXPECT_EQ(none.m_lDefaultFTP, bare);
    EXPECT_EQ(none.m_sWebFileName, QStringLiteral("archive.htm"));
}

// Typing and pasting into the web file name box: the rules hold whichever way the text came.
TEST_F(SettingsDialogs, TheWebFileNameBoxKeepsItsCharacters)
{
    frmArchiveSettings d;
    d.setWorkingFolder(data);
    // `typed` and `pasted` are UTF-8 bytes or plain ASCII; an empty one skips that step. In the
    // fourth row the start text shows that typing adds to what is there: "a" followed by "_-.9"
    // gives "a_-.9".
    const struct {
        const char *start;
        const char *typed;    // typed after the start text
        const char *pasted;   // then pasted with Ctrl+V
        const char *shown;
    } cases[] = {
        {"", "Ab C/:x", "", "abcx"},
        {"", "", "My File.HTM", "myfile.htm"},
        {"", "", "../../etc/passwd", "....etcpasswd"},
        {"a", "_-.9", "", "a_-.9"},
        {"", "\xc3\xa9z", "", "z"},
    };
    run(d, [&] {
        auto *box = control<QLineEdit>(d, "txtWebFileName");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.shown);
            box->setText(QLatin1String(c.start));
            box->setFocus();
            box->end(false);
            // Each character as a key of its own, letters outside a to z included.
            for (const QChar ch : QString::fromUtf8(c.typed)) {
                // The event carries the character as its text and no known key code, so the box
                // has to judge the text itself. That also lets a letter such as é be sent, which
                // has no plain char for QTest::keyClick.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(box, &press);
            }
            // Tests the first character: an empty string means no paste for this case.
            if (*c.pasted) {
                QApplication::clipboard()->setText(QLatin1String(c.pasted));
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(box->text(), QLatin1String(c.shown));
        }
        // Cut and undo by their keys do nothing; Ctrl+A selects all; the 51st character is refused.
        box->setText(QStringLiteral("keep.htm"));
        // The selection made here also gives the cut below something to act on.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), QStringLiteral("keep.htm"));
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("keep.htm"));
        // Fifty characters are the most the box takes. end(false) puts the cursor behind them
        // without a selection, so the key press would add a character and not replace one.
        box->setText(QString(50, u'a'));
        box->end(false);
        QTest::keyClick(box, Qt::Key_B);
        EXPECT_EQ(box->text(), QString(50, u'a'));
        // A name of dots only is refused at OK, with the dialog left open.
        box->setText(QStringLiteral(".."));
        // The expected message is announced before the click, because the click raises it and
        // waits for its answer. The text given is a part of the message, and the number is the
        // button to answer with.
        expect(QStringLiteral("dots only"), int(MessageBox::OK));
        control<QPushButton>(d, "cmdOK")->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.OKToSave);
        // F1 in the box opens the topic once.
        QTest::keyClick(box, Qt::Key_F1);
        // The box still holds "..", which OK would refuse again. Cancelling closes the dialog, so
        // `run` does not press OK.
        control<QPushButton>(d, "cmdCancel")->click();
    });
    EXPECT_FALSE(d.OKToSave);
    EXPECT_EQ(topics, QStringList({"v2/publication_settings.htm"}));
}

// A web file name the upload would refuse is refused where it comes in, by both dialogs that keep
// one, in the words the upload refuses it with, and the dialog stays open for another; a name the
// upload takes is kept as typed. The typing rules leave ".." in, from a path typed or pasted.
TEST_F(SettingsDialogs, BothDialogsKeepingAWebFileNameRefuseWhatTheUploadRefusesInItsWords)
{
    // Two dots next to each other decide the refusal, wherever they stand. "My Page/../X.HTM"
    // loses its space and slashes and becomes "mypage..x.htm", which is refused;
    // "spring.issue.htm" has two dots as well, but apart, and is taken.
    const struct {
        const char *why;
        const char *typed;
        const char *shown;   // what the box holds after the typing rules
        bool uploadTakes;
    } cases[] = {
        {"a path typed with a folder above", "My Page/../X.HTM", "mypage..x.htm", false},
        {"a pasted path out of the folder", "../../etc/passwd", "....etcpasswd", false},
        {"two dots inside a name", "a..b.htm", "a..b.htm", false},
        {"a plain name", "News-2_05.HTM", "news-2_05.htm", true},
        {"one dot before the extension, several names' worth", "spring.issue.htm", "spring.issue.htm", true},
    };
    // A web site the upload may log on to, for the issue whose stored name it refuses before that.
    clsSettings complete;
    complete.setWorkingFolder(data);
    complete.setFTPID(site);
    complete.m_sHost = QStringLiteral("ftp.example");
    complete.m_sLogin = QStringLiteral("web");
    complete.m_sPassword = QStringLiteral("secret");
    complete.SaveFTP();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        // The yes-or-no rule and the wording must agree: the refusal text is empty exactly for the
        // names that IsRemoteName accepts.
        EXPECT_EQ(frmUploadProgress::IsRemoteName(QLatin1String(k.shown)), k.uploadTakes) << "the upload's own rule";
        const QString words = frmUploadProgress::RemoteNameRefusal(QLatin1String(k.shown));
        EXPECT_EQ(words.isEmpty(), k.uploadTakes);
        // The issue's LocationOnline is the site's id, a space and a folder, for instance "3
        // news", so the row points at the site completed above.
        if (!k.uploadTakes) {
            // The upload of an issue stored under the name refuses it, in the same words.
            const qint32 issue = qint32(db().add(QStringLiteral("Issue"),
                                                 {{QStringLiteral("PublicationID"), 4},
                                                  {QStringLiteral("IssueDate"), QStringLiteral("2002-07-07 00:00:00")},
                                                  {QStringLiteral("LocationOnline"), QString::number(site) + QStringLiteral(" news")},
                                                  {QStringLiteral("WebFileName"), QLatin1String(k.shown)}}));
            // `seen` grows through the whole test, so the count is taken first to prove that
            // exactly one message was added.
            const size_t before = seen.size();
            expect(words, int(MessageBox::OK));
            frmUploadProgress upload;
            upload.Publication = 4;
            upload.Issue = issue;
            // The window is shown without exec() and hides itself when the upload ends. The wait
            // has a limit of ten seconds, so an upload that hangs fails the test and does not
            // block it.
            upload.show();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !upload.isVisible(); }, 10000));
            // An ASSERT, because back() below would otherwise read a message from an earlier step,
            // or an empty list.
            ASSERT_EQ(seen.size(), before + 1);
            EXPECT_EQ(seen.back().title, QStringLiteral("Unable to Upload"));
            EXPECT_EQ(seen.back().text, QStringLiteral("The page \"%1\" was not uploaded: %2.").arg(QLatin1String(k.shown), words));
        }
        for (const char *dialog : {"Archive Settings", "Upload Issue Settings"}) {
            SCOPED_TRACE(dialog);
            std::unique_ptr<QDialog> d;
            QLineEdit *box = nullptr;
            if (QLatin1String(dialog) == QLatin1String("Archive Settings")) {
                auto archive = std::make_unique<frmArchiveSettings>();
                archive->setWorkingFolder(data);
                archive->m_lPublicationID = -4;
                d = std::move(archive);
                box = control<QLineEdit>(*d, "txtWebFileName");
            } else {
                auto issue = std::make_unique<frmUpload>();
                issue->setWorkingFolder(data);
                issue->LoadFTPs();
                // `archive` and `issue` are null once moved from, so the box is looked up through
                // `d`.
                d = std::move(issue);
                box = control<QLineEdit>(*d, "txtFileName");
            }
            const size_t before = seen.size();
            if (!k.uploadTakes)
                expect(words, int(MessageBox::OK));
            bool stayedOpen = false;
            // OK is pressed here and not left to `run`, so that the state right after it can be
            // recorded. A dialog that stayed open is then cancelled; otherwise `run` would press
            // OK again and raise a second message, and the count of one would no longer hold.
            run(*d, [&] {
                box->clear();
                box->setFocus();
                // Sent key by key, so the text passes through the typing rules; the check on the
                // next line confirms what they left.
                QTest::keyClicks(box, QLatin1String(k.typed));
                EXPECT_EQ(box->text(), QLatin1String(k.shown));
                control<QPushButton>(*d, "cmdOK")->click();
                stayedOpen = d->isVisible();
                if (stayedOpen)
                    control<QPushButton>(*d, "cmdCancel")->click();
            });
            EXPECT_EQ(stayedOpen, !k.uploadTakes);
            // One of the two casts gives null, and `archive` being null is what selects the upload
            // dialog in the expressions below.
            const auto *archive = qobject_cast<frmArchiveSettings *>(d.get());
            const auto *issue = qobject_cast<frmUpload *>(d.get());
            const bool kept = archive ? archive->OKToSave : issue->OK;
            EXPECT_EQ(kept, k.uploadTakes);
            if (kept) {
                EXPECT_EQ(archive ? archive->m_sWebFileName : issue->WebFileName(), QLatin1String(k.shown));
            }
            if (k.uploadTakes)
                continue;
            ASSERT_EQ(seen.size(), before + 1);
            // Both dialogs use the same sentence but name the field differently: "web file name"
            // for the archive page, "file name" for the upload.
            EXPECT_EQ(seen.back().title, d->windowTitle());
            EXPECT_EQ(seen.back().text,
                      QStringLiteral("The %1 \"%2\" cannot be kept: %3.")
                          .arg(archive ? QStringLiteral("web file name") : QStringLiteral("file name"), QLatin1String(k.shown), words));
        }
    }
}

TEST_F(SettingsDialogs, AddWebSiteStoresTheSiteAndChoosesItOrStoresNothing)
{
    for (const char *dialogName : {"frmArchiveSettings", "frmCalendarSettings", "frmPublicationSettings"}) {
        SCOPED_TRACE(dialogName);
        // Builds a new dialog of the current class for each step, so no choice carries over from
        // the step before.
        const auto make = [&]() -> std::unique_ptr<QDialog> {
            if (QLatin1String(dialogName) == QLatin1String("frmArchiveSettings")) {
                auto d = std::make_unique<frmArchiveSettings>();
                d->setWorkingFolder(data);
                return d;
            }
            if (QLatin1String(dialogName) == QLatin1String("frmCalendarSettings")) {
                auto d = std::make_unique<frmCalendarSettings>();
                d->setWorkingFolder(data);
                return d;
            }
            auto d = std::make_unique<frmPublicationSettings>();
            d->setWorkingFolder(data);
            return d;
        };
        // Counted anew for each dialog, since the pass before left its added site in the table.
        const int sites = count(QStringLiteral("SELECT COUNT(*) FROM FTP"));

        // Cancelled in the editor: nothing changes.
        bool asked = false;
        answerEditor(QString(), &asked);
        auto cancelled = make();
        run(*cancelled, [&] {
            auto *list = control<QComboBox>(*cancelled, "cboFTP");
            const QString chosen = list->currentText();
            const int entries = list->count();
            control<QToolButton>(*cancelled, "cmdNew")->click();
            EXPECT_EQ(list->currentText(), chosen);
            EXPECT_EQ(list->count(), entries);
        });
        // Shows that the editor really was opened; without this, a button that did nothing would
        // pass the checks for a cancelled editor.
        EXPECT_TRUE(asked);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), sites);

        // Set up: stored, listed, chosen with its first folder; kept when the dialog is cancelled.
        const QString name = QStringLiteral("Added ") + QLatin1String(dialogName);
        answerEditor(name, &asked);
        auto added = make();
        // The dialog is left by Cancel, so the site must have been stored by the button's own
        // click and not by OK.
        QTimer::singleShot(0, added.get(), [&] {
            control<QToolButton>(*added, "cmdNew")->click();
            EXPECT_EQ(control<QComboBox>(*added, "cboFTP")->currentText(), name);
            EXPECT_EQ(control<QComboBox>(*added, "cboFTPFolder")->currentText(), QStringLiteral("http://added.example/aa"));
            control<QPushButton>(*added, "cmdCancel")->click();
        });
        added->exec();
        // A query without a result gives 0 here, which the check below turns into a failure.
        const qint32 id = db().scalar(QStringLiteral("SELECT FTPID FROM FTP WHERE FTPName = ?"), {name}).toInt();
        ASSERT_GT(id, 0);
        // A new settings object given the id reads the host back from what was saved, not from the
        // editor's fields.
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(id);
        EXPECT_EQ(s.m_sHost, QStringLiteral("ftp.added.example"));

        // A settings file that cannot be written: neither the row nor the file stays.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM FTP"));
        // A directory standing under a settings file's name makes writing that file fail. The id
        // the next row gets may lie above MAX(FTPID) + 1, so five candidates are blocked: with a
        // highest id of 3, f4.bvl to f8.bvl.
        const int next = db().scalar(QStringLiteral("SELECT MAX(FTPID) FROM FTP")).toInt() + 1;
        for (int i = next; i < next + 5; ++i)
            QDir(data).mkpath(QStringLiteral("Settings/f%1.bvl").arg(i));
        answerEditor(QStringLiteral("Broken"), &asked);
        expect(QStringLiteral("An error in Brevant has occurred"), int(MessageBox::Abort));
        auto broken = make();
        run(*broken, [&] { control<QToolButton>(*broken, "cmdNew")->click(); });
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), before);
        // The directories have to go again, because the next dialog's site will need one of these
        // names for its file.
        for (int i = next; i < next + 5; ++i)
            QDir(data).rmdir(QStringLiteral("Settings/f%1.bvl").arg(i));
        // Puts the plain answerer back before `asked` goes out of scope, since the editor's
        // answerer holds a pointer to it.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) { return answer(r); });
    }
}

TEST_F(SettingsDialogs, ThePublicationDialogRefusesAnExtensionOfOtherCharacters)
{
    // A site whose name is null must still be listed, under the text "New FTP".
    db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QVariant()}});
    frmPublicationSettings d;
    d.setWorkingFolder(data);
    run(d, [&] {
        EXPECT_NE(control<QComboBox>(d, "cboFTP")->findText(QStringLiteral("New FTP")), -1);
        auto *name = control<QLineEdit>(d, "txtPublicationName");
        name->setFocus();
        // Moving the cursor clears a selection made on entering the box, so the selection checked
        // below is the work of Ctrl+A.
        name->setCursorPosition(0);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(name->selectedText(), QStringLiteral("New Publication"));
        control<QComboBox>(d, "cboExtension")->setEditText(QStringLiteral(".html"));
        expect(QStringLiteral("letters and digits"), int(MessageBox::OK));
        control<QPushButton>(d, "cmdOK")->click();
        EXPECT_TRUE(d.isVisible());
        // Replaces the refused ".html" by a valid extension, so that the OK pressed by `run` can
        // close the dialog.
        control<QComboBox>(d, "cboExtension")->setEditText(QStringLiteral("html"));
    });
    EXPECT_TRUE(d.OKToSave);
    EXPECT_EQ(d.m_sExtension, QStringLiteral("html"));
}

}

namespace {

// Every way out but OK hands back nothing; the name box selects its whole name when entered
// from the keyboard, not when clicked into.
TEST_F(SettingsDialogs, EveryWayOutButOKHandsBackNothing)
{
    // Escape is sent to a list inside the dialog, not to the dialog itself, so the key has to
    // travel up to close it.
    const std::function<void(QDialog &)> ways[] = {
        [](QDialog &d) { control<QPushButton>(d, "cmdCancel")->click(); },
        [](QDialog &d) { QTest::keyClick(control<QComboBox>(d, "cboTemplate"), Qt::Key_Escape); },
        [](QDialog &d) { d.close(); },
    };
    for (const auto &way : ways) {
        frmCalendarSettings d;
        d.setWorkingFolder(data);
        d.PublicationName = QStringLiteral("Town");
        QTimer::singleShot(0, &d, [&] {
            auto *name = control<QLineEdit>(d, "txtPublicationName");
            d.activateWindow();
            // Focus changes take effect in the active window, so the steps below wait for this
            // dialog to become active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            control<QComboBox>(d, "cboCalendarMonths")->setFocus();
            // Shift+Tab moves from the month list back to the name box, which makes this an entry
            // from the keyboard.
            QTest::keyClick(control<QComboBox>(d, "cboCalendarMonths"), Qt::Key_Backtab);
            // The selection may arrive after the key event, so it is polled for up to 1000 times
            // 10 ms, about ten seconds.
            for (int i = 0; i < 1000 && name->selectedText() != QStringLiteral("Town"); ++i)
                QTest::qWait(10);
            EXPECT_EQ(name->selectedText(), QStringLiteral("Town"));
            // The focus is taken away first, so that the click really enters the box anew.
            control<QComboBox>(d, "cboCalendarMonths")->setFocus();
            QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(2, name->height() / 2));
            // Lets pending events run, so a selection made with a delay would show up before the
            // check.
            QTest::qWait(1);
            EXPECT_EQ(name->selectedText(), QString());
            // The text is changed so that handing back either the old or the new name would be
            // noticed.
            name->setText(QStringLiteral("Changed"));
            way(d);
        });
        d.exec();
        EXPECT_FALSE(d.OKToSave);
        // Even the "Town" given before opening is gone: after any of these ways the name is empty,
        // so callers must look at OKToSave before using it.
        EXPECT_EQ(d.PublicationName, QString());
    }
}

}
