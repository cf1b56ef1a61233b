/*
 * Runs the upload dialog modally against a database holding four known web sites, and checks what
 * its controls show while it is open and what its accessors return once it has closed. A fixture
 * rebuilds the site rows for each test, fills the dialog and drives it from a timer callback,
 * because exec() blocks the test until the dialog closes. Expectations on controls therefore sit
 * inside the callback, and those on the result come after it. Replaceable hooks stand in for the
 * help viewer and the site editor, so neither needs a user.
 */
#include "main/issues/IssuesFixture.h"

#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmUpload.h"
#include "main/publish/modSettingsFrame.h"
#include "shared/settings/clsSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The dialog on a data folder with web sites of their own folders, filled as the main window
// fills it for an issue.
class UploadSettings : public IssuesTest
{
protected:
    void SetUp() override
    {
        IssuesTest::SetUp();
        // Starts from an empty table, so the tests can rely on exact row counts and positions.
        db().exec(QStringLiteral("DELETE FROM FTP"));
        // The folders of a site are one string separated by tabs; this one holds two.
        zeta = addSite(QStringLiteral("Zeta"), QStringLiteral("http://z.example/news\thttp://z.example/archive/"));
        home = addSite(QStringLiteral("Home"), QStringLiteral("http://h.example/\thttp://h.example/News"));
        // Shares its name with the previous site on purpose, so only the id can tell the two
        // apart.
        twin = addSite(QStringLiteral("Home"), QString());
        // Stores a Null name rather than an empty one; the list has to show a substitute text for
        // it.
        unnamed = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QVariant()}}));
        frmUpload::setHelpHook([this](const QString &topic) { topics << topic; });
    }
    void TearDown() override
    {
        // The hook captured this fixture, so it is dropped before the fixture is destroyed; a
        // later help call would otherwise use a dangling pointer.
        frmUpload::setHelpHook({});
        IssuesTest::TearDown();
    }

    // Inserts a row with just the name to obtain an id, then writes the host and folders through
    // clsSettings, which needs the working folder and the id set before SaveFTP.
    qint32 addSite(const QString &name, const QString &folders)
    {
        const qint32 id = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), name}}));
        clsSettings s;
        s.setWorkingFolder(data);
        s.setFTPID(id);
        s.m_sHost = QStringLiteral("ftp.example");
        s.m_sFolders = folders;
        s.SaveFTP();
        return id;
    }

    // An empty folder means no particular one is asked for; the tests then expect the first folder
    // of the site. An id without a row leaves nothing chosen.
    void fill(frmUpload &d, qint32 site, const QString &folder, const QString &name)
    {
        d.setWorkingFolder(data);
        d.LoadFTPs();
        d.setDefaultFTPID(site);
        d.setFTPFolder(folder);
        d.setWebFileName(name);
    }

    template <typename T>
    static T *control(QWidget &d, const char *name)
    {
        // Finds the control by its Qt object name, so renaming a control in the dialog breaks
        // these tests even if its behaviour stays the same.
        T *found = d.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shows the dialog, lets `act` work it, and presses OK unless it closed already.
    static void run(frmUpload &d, const std::function<void()> &act)
    {
        // The zero timer fires only once exec() has started its event loop, so `act` sees an open
        // dialog. Capturing by reference is sound because exec() does not return before the dialog
        // closes. A failed ASSERT inside `act` leaves only `act`, so OK is still pressed and the
        // test cannot hang there.
        QTimer::singleShot(0, &d, [&] {
            act();
            if (d.isVisible())
                control<QPushButton>(d, "cmdOK")->click();
        });
        d.exec();
    }

    QStringList topics;
    qint32 zeta = 0, home = 0, twin = 0, unnamed = 0;
};

TEST_F(UploadSettings, ListsEveryWebSiteByNameAndHandsBackTheChosenOne)
{
    frmUpload d;
    fill(d, home, QStringLiteral("http://h.example/news"), QStringLiteral("20040315.htm"));
    QComboBox *sites = control<QComboBox>(d, "cboFTP");
    QComboBox *folders = control<QComboBox>(d, "cboFTPFolder");
    run(d, [&] {
        ASSERT_EQ(sites->count(), 4);
        EXPECT_EQ(sites->itemText(0), QStringLiteral("New FTP")); // a name that is Null
        EXPECT_EQ(sites->itemText(1), QStringLiteral("Home"));
        EXPECT_EQ(sites->itemText(2), QStringLiteral("Home"));
        EXPECT_EQ(sites->itemText(3), QStringLiteral("Zeta"));
        // Two entries read "Home", so the id kept as item data proves which one was chosen.
        EXPECT_EQ(sites->currentData().toInt(), home);
        // The stored folder differs only in case from the listed one, which is chosen.
        EXPECT_EQ(folders->currentText(), QStringLiteral("http://h.example/News"));
        // The folder has no trailing slash, so one is put between it and the file name.
        EXPECT_EQ(control<QLabel>(d, "labURL")->text(), QStringLiteral("http://h.example/News/20040315.htm"));
    });
    EXPECT_TRUE(d.OK);
    // The result is the site id, one blank and the folder in the spelling of the list, not the
    // spelling passed in.
    EXPECT_EQ(d.LocationOnline(), QString::number(home) + QStringLiteral(" http://h.example/News"));
    EXPECT_EQ(d.WebFileName(), QStringLiteral("20040315.htm"));

    // Choosing the other "Home", which has no folders: its own id and an empty folder.
    frmUpload other;
    fill(other, zeta, QString(), QStringLiteral("a.htm"));
    run(other, [&] {
        QComboBox *s = control<QComboBox>(other, "cboFTP");
        EXPECT_EQ(control<QComboBox>(other, "cboFTPFolder")->currentText(), QStringLiteral("http://z.example/news"));
        EXPECT_EQ(control<QLabel>(other, "labURL")->text(), QStringLiteral("http://z.example/news/a.htm"));
        s->setCurrentIndex(s->findData(twin));
        // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so
        // the test emits it to make the dialog reload the folders.
        Q_EMIT s->activated(s->currentIndex());
        EXPECT_EQ(control<QComboBox>(other, "cboFTPFolder")->count(), 0);
    });
    // Without a folder the blank after the id remains.
    EXPECT_EQ(other.LocationOnline(), QString::number(twin) + QLatin1Char(' '));
}

TEST_F(UploadSettings, AWebSiteThatIsGoneLeavesNoChoiceAndCancelHandsBackNothing)
{
    frmUpload d;
    fill(d, 999, QStringLiteral("http://gone.example/"), QStringLiteral("x.htm"));
    run(d, [&] {
        EXPECT_EQ(control<QComboBox>(d, "cboFTP")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>(d, "cboFTPFolder")->count(), 0);
    });
    // OK is still accepted with no site chosen; the empty location is what tells the caller so.
    EXPECT_TRUE(d.OK);
    EXPECT_TRUE(d.LocationOnline().isEmpty());

    frmUpload cancelled;
    fill(cancelled, home, QString(), QStringLiteral("x.htm"));
    QTimer::singleShot(0, &cancelled, [&] { control<QPushButton>(cancelled, "cmdCancel")->click(); });
    cancelled.exec();
    EXPECT_FALSE(cancelled.OK);
    EXPECT_TRUE(cancelled.LocationOnline().isEmpty());
}

TEST_F(UploadSettings, TheFileNameKeepsOnlyWhatAPlainFileNameMayHoldTypedOrPasted)
{
    struct Case {
        const char *why;
        const char *input;
        bool paste;
        const char *kept;
    };
    // Capitals are lowered, while other characters outside a-z, digits, dot, hyphen and underscore
    // are dropped, not replaced: "Übersicht-2_05.htm" loses its first letter and becomes
    // "bersicht-2_05.htm".
    const QList<Case> cases = {
        {"typed capitals and blanks", "News Letter.HTM", false, "newsletter.htm"},
        {"pasted text is filtered the same way", "My Page.HTM", true, "mypage.htm"},
        {"a pasted path loses its slashes", "/etc/passwd", true, "etcpasswd"},
        {"back slashes and markup go", "a\\b<i>.htm", true, "abi.htm"},
        {"letters outside a-z go", "Übersicht-2_05.htm", false, "bersicht-2_05.htm"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        frmUpload d;
        // The name starts empty, so the field ends up holding nothing but the filtered input.
        fill(d, home, QString(), QString());
        run(d, [&] {
            QLineEdit *name = control<QLineEdit>(d, "txtFileName");
            name->setFocus();
            if (k.paste) {
                QApplication::clipboard()->setText(QString::fromUtf8(k.input));
                QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(name, QString::fromUtf8(k.input));
            }
            EXPECT_EQ(name->text(), QLatin1String(k.kept));
            // The first folder already ends in a slash, and no second one is added.
            EXPECT_EQ(control<QLabel>(d, "labURL")->text(), QStringLiteral("http://h.example/") + QLatin1String(k.kept));
        });
        EXPECT_EQ(d.WebFileName(), QLatin1String(k.kept));
    }
    // Calls the filter directly: both slashes and the blank go, but consecutive dots stay.
    EXPECT_EQ(modSettingsFrame::FilteredWebFileName(QStringLiteral("A..\\/b c")), QStringLiteral("a..bc"));
}

TEST_F(UploadSettings, AddWebSiteStoresTheNewSiteAndChoosesItKeepingTheFileName)
{
    frmUpload d;
    fill(d, home, QString(), QStringLiteral("kept.htm"));
    bool asked = false;
    // Plays the user of the site editor: the request carries the form as a QObject, which is
    // filled in and accepted here. Any other request goes to the fixture's usual answer.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom && r.formName == QLatin1String("frmFTPSettings")) {
            asked = true;
            auto *editor = qobject_cast<frmFTPSettings *>(r.extra.value<QObject *>());
            EXPECT_EQ(editor->m_sWorkingFolder, data);
            editor->m_sSettingsName = QStringLiteral("Added");
            editor->m_sHost = QStringLiteral("ftp.added.example");
            editor->m_sLogin = QStringLiteral("me");
            editor->m_sPassword = QStringLiteral("pw");
            editor->m_sHomePage = QStringLiteral("http://added.example/");
            editor->m_lPort = 2121;
            editor->m_sFolders = QStringLiteral("http://added.example/news\thttp://added.example/");
            editor->accept();
            return QVariant();
        }
        return answer(r);
    });
    run(d, [&] { control<QToolButton>(d, "cmdNew")->click(); });
    ASSERT_TRUE(asked);
    const qint32 added = db().scalar(QStringLiteral("SELECT FTPID FROM FTP WHERE FTPName = 'Added'")).toInt();
    // A missing row would give a Null scalar and so 0, which stops the test before that id is
    // used.
    ASSERT_GT(added, 0);
    clsSettings s;
    s.setWorkingFolder(data);
    s.setFTPID(added);
    EXPECT_EQ(s.m_sHost, QStringLiteral("ftp.added.example"));
    EXPECT_EQ(s.m_lPort, 2121);
    // The new site replaces the earlier choice of "Home", with the first of its own folders.
    EXPECT_EQ(d.LocationOnline(), QString::number(added) + QStringLiteral(" http://added.example/news"));
    EXPECT_EQ(d.WebFileName(), QStringLiteral("kept.htm"));

    // An editor closed without a name stores nothing.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM FTP"));
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.kind == MessageBox::Request::Custom)
            return QVariant();
        return answer(r);
    });
    frmUpload again;
    fill(again, home, QString(), QStringLiteral("x.htm"));
    run(again, [&] { control<QToolButton>(again, "cmdNew")->click(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), before);
    // The choice made before the editor opened is still in place.
    EXPECT_EQ(again.LocationOnline(), QString::number(home) + QStringLiteral(" http://h.example/"));
}

TEST_F(UploadSettings, HelpAndF1OpenTheWebSiteTopic)
{
    frmUpload d;
    fill(d, home, QString(), QStringLiteral("x.htm"));
    run(d, [&] {
        control<QPushButton>(d, "cmdHelp")->click();
        QTest::keyClick(control<QLineEdit>(d, "txtFileName"), Qt::Key_F1);
    });
    // One entry comes from the button and one from F1 pressed in the file name field, so each must
    // ask for help exactly once.
    EXPECT_EQ(topics, (QStringList{QStringLiteral("v2/web_site_settings.htm"), QStringLiteral("v2/web_site_settings.htm")}));
}

}
