/*
 * These tests drive the picture upload window against an FTP server and an HTTPS service run by
 * the tests, then read what arrived there, what the window logged and which results it left. A
 * test stores a site with site(), shows the window with open(), chooses the site by id and calls
 * runUpload(), which presses OK and waits for the window to close or for a condition of the test.
 * Boxes are answered by the callback installed in SetUp, so the answers a test expects have to be
 * set before runUpload(). The results in PublishName and PublishLocation are read from the window
 * object after it has closed, while the unique_ptr still holds it.
 */
#include "main/publish/UploadFixture.h"

#include "main/pictures/frmUploadPicture.h"
#include "main/publish/clsVelm.h"
#include "main/publish/frmFTPSettings.h"
#include "main/publish/frmResponse.h"
#include "platform/net/FtpClient.h"
#include "shared/util/modExtLib_Files.h"
#include "support/ModalDialogs.h"
#include "support/TryCheck.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {

// A data folder with web sites on the FTP server, a picture file to upload and the window's
// results read after it has closed.
class UploadPicture : public UploadTest
{
protected:
    // The base runs first because the paths below are built on its data folder. The hook and the
    // answerer both capture this fixture.
    void SetUp() override
    {
        UploadTest::SetUp();
        picture = data + QStringLiteral("Temp/~pic.jpg");
        QDir().mkpath(data + QStringLiteral("Temp"));
        // The length 12 leaves the literal's last blank out, so 900 repeats give 10,800 bytes.
        // Uploads are compared with these bytes, so a cut or doubled transfer shows as a
        // difference.
        pictureBytes = QByteArray("\xff\xd8\xff\xe0 picture ", 12).repeated(900);
        writeFile(picture, pictureBytes);
        frmUploadPicture::setHelpHook([this](const QString &topic) { helpTopics << topic; });
        // The response window's text is kept before the window goes.
        MessageBox::setAnswerer([this](const MessageBox::Request &r) {
            // There is no return here: the request goes on to answer(r) like any other box, so a
            // test that awaits a response window still has to expect it.
            if (r.formName == QLatin1String("frmResponse"))
                responses << qobject_cast<frmResponse *>(r.extra.value<QObject *>())->Response;
            // With answerErrors set, error boxes of this title are counted and answered with Abort
            // before answer(r) sees them. It is off by default, so in the other tests such a box
            // goes to answer(r).
            if (answerErrors && r.title == QLatin1String("Brevant Error")) {
                ++errorsSeen;
                return QVariant(int(MessageBox::Abort));
            }
            return answer(r);
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and is taken out before the fixture goes.
        frmUploadPicture::setHelpHook({});
        UploadTest::TearDown();
    }

    // A web site on the FTP server reached by its host and port fields (the server's port is
    // one of the high ones), with the folders given.
    qint32 site(const QString &name, const QString &folders, const std::function<void(clsSettings &)> &fill = {})
    {
        const qint32 id = addSite([&](clsSettings &s) {
            s.m_sHost = QStringLiteral("127.0.0.1");
            s.m_lPort = ftp.port();
            s.m_sHomePage = QStringLiteral("http://www.example.org");
            s.m_sFolders = folders;
            // The fill function runs after the usual values are set, so it can replace them, the
            // folders included.
            if (fill)
                fill(s);
        });
        // The name is a column of the FTP row and not one of the settings filled in above, so it
        // is written separately once the id is known.
        db().update(QStringLiteral("FTP"), QStringLiteral("FTPID"), id, {{QStringLiteral("FTPName"), name}});
        return id;
    }

    // Sites have to be stored before this call, as the tests read the filled lists right after it.
    // The three values are set between construction and show(), so the window has them when it
    // appears. The caller owns the window, and in a loop each pass destroys its own.
    std::unique_ptr<frmUploadPicture> open(qint32 publication = 0, const QString &suggested = QStringLiteral("logo"))
    {
        auto w = std::make_unique<frmUploadPicture>();
        w->PublicationID = publication;
        w->TempName = picture;
        w->SuggestedName = suggested;
        w->show();
        return w;
    }

    // findChild gives null when no child has both this name and this type, and the callers use the
    // result without a check. A renamed or retyped control therefore crashes the test instead of
    // failing an expectation.
    template <typename T>
    static T *control(frmUploadPicture *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    static QStringList entries(QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    static bool okEnabled(frmUploadPicture *w) { return control<QPushButton>(w, "cmdOK")->isEnabled(); }

    // OK, then the wait until the window closes itself or a box has been answered.
    static bool runUpload(frmUploadPicture *w, const std::function<bool()> &failed)
    {
        // True means that the wait ended, not that the upload worked, so callers check visibility
        // or results afterwards. The condition is polled again and again while the window is
        // visible and is not asked once it is hidden. A condition that returns false leaves
        // closing as the one way to succeed within the 20 seconds.
        w->cmdOK_Click();
        return QTest::qWaitFor([&] { return !w->isVisible() || failed(); }, 20000);
    }

    QString picture;
    // What was written to the picture file, kept to compare with the file found on the server.
    QByteArray pictureBytes;
    QStringList helpTopics;
    QStringList responses;
    bool answerErrors = false;
    int errorsSeen = 0;
};

// The sites are added as Zeta, Alpha and a row without a name, so the listed order cannot come
// from the order of insertion.
TEST_F(UploadPicture, ListsSitesByNameAndFoldersInStoredOrder)
{
    site(QStringLiteral("Zeta"), QStringLiteral("http://www.example.org/z"));
    const qint32 alpha = site(QStringLiteral("Alpha"),
                              QStringLiteral("http://www.example.org/b\t\thttp://www.example.org/a\t"));
    // The row has a null name and is shown as "New FTP". By its shown text it would stand between
    // Alpha and Zeta; its place at the top comes from the null.
    const qint32 unnamed = qint32(db().add(QStringLiteral("FTP"), {{QStringLiteral("FTPName"), QVariant()}}));
    auto w = open(0, QStringLiteral("My.Logo"));
    auto *sites = control<QComboBox>(w.get(), "cboFTP");
    auto *folders = control<QComboBox>(w.get(), "cboFTPFolder");
    EXPECT_EQ(entries(sites), QStringList({"New FTP", "Alpha", "Zeta"}));
    EXPECT_EQ(sites->itemData(0).toInt(), unnamed);
    // The first site has no settings file: no folders, OK stays off.
    EXPECT_EQ(sites->currentIndex(), 0);
    EXPECT_EQ(folders->count(), 0);
    EXPECT_FALSE(okEnabled(w.get()));
    // The suggested name goes through the same rule as typed text: "My.Logo" loses its dot and its
    // capitals.
    EXPECT_EQ(control<QLineEdit>(w.get(), "txtImageName")->text(), QStringLiteral("mylogo"));

    // Two TABs in a row give an empty entry, a TAB at the end none; the stored order stays.
    w->setDefaultFTPID(alpha);
    EXPECT_EQ(entries(folders), QStringList({"http://www.example.org/b", "", "http://www.example.org/a"}));
    EXPECT_EQ(folders->currentIndex(), 0);
    EXPECT_TRUE(okEnabled(w.get()));
    // The folder is matched without regard to case: this spelling finds the third entry, index 2.
    w->setFTPFolder(QStringLiteral("HTTP://www.example.org/A"));
    EXPECT_EQ(folders->currentIndex(), 2);

    // OK needs a name, a site and a folder.
    control<QLineEdit>(w.get(), "txtImageName")->clear();
    EXPECT_FALSE(okEnabled(w.get()));
    // The log starts anew with every opening.
    EXPECT_EQ(readFile(frmUploadPicture::LogPath()), QByteArray("FTP Log"));
    // The mask keeps the read bits of the group and of others, and both have to be off.
    EXPECT_EQ(QFile::permissions(frmUploadPicture::LogPath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(UploadPicture, PreselectsThePublicationsSiteOrNoneWhenItIsGone)
{
    site(QStringLiteral("Alpha"), QStringLiteral("http://www.example.org/a"));
    const qint32 beta = site(QStringLiteral("Beta"), QStringLiteral("http://www.example.org/b"));
    setPublication(7, beta, QString());
    // No site has the id 999, so this publication points at a row that does not exist.
    setPublication(8, 999, QString());
    struct Case {
        qint32 publication;
        QString site;
        QString folder;
    } cases[] = {
        {0, "Alpha", "http://www.example.org/a"},
        {7, "Beta", "http://www.example.org/b"},
        {8, "", ""}, // its default site was deleted
    };
    // Publication 0 falls to the first site by name. Publication 7 gets Beta although Alpha stands
    // before it. Publication 8 selects nothing instead of falling back to Alpha, which leaves the
    // folder box empty and OK off.
    for (const Case &c : cases) {
        auto w = open(c.publication);
        EXPECT_EQ(control<QComboBox>(w.get(), "cboFTP")->currentText(), c.site) << c.publication;
        EXPECT_EQ(control<QComboBox>(w.get(), "cboFTPFolder")->currentText(), c.folder) << c.publication;
        EXPECT_EQ(okEnabled(w.get()), !c.site.isEmpty()) << c.publication;
    }
}

TEST_F(UploadPicture, NameBoxKeepsTypedAndPastedNamesToSafeCharacters)
{
    site(QStringLiteral("Alpha"), QStringLiteral("http://www.example.org/a"));
    auto w = open(0, QString());
    auto *box = control<QLineEdit>(w.get(), "txtImageName");
    // The site and its folder are already selected here, so the missing name alone keeps OK off.
    EXPECT_FALSE(okEnabled(w.get()));
    box->setFocus();
    // Typed key by key, "My Photo 1.JPG" loses its two blanks and its dot and turns to lower case.
    QTest::keyClicks(box, QStringLiteral("My Photo 1.JPG"));
    EXPECT_EQ(box->text(), QStringLiteral("myphoto1jpg"));
    EXPECT_TRUE(okEnabled(w.get()));
    // What a paste puts in goes by the same rule: no blank, "/" or ".." reaches the remote name.
    box->setText(QStringLiteral("../Summer Photo/x.JPG"));
    EXPECT_EQ(box->text(), QStringLiteral("summerphotoxjpg"));
    // A name made up of dropped characters alone gives an empty string, which in the window keeps
    // OK off.
    EXPECT_EQ(frmUploadPicture::PictureName(QStringLiteral(" \\..//")), QString());

    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(helpTopics, QStringList({"v2/pictures.htm"}));
}

// Reached by the keyboard, the name box selects its whole text; a click places the caret where
// it was made, also when the click brings the focus.
TEST_F(UploadPicture, NameBoxSelectsAllWhenTabbedIntoButNotWhenClicked)
{
    site(QStringLiteral("Alpha"), QStringLiteral("http://www.example.org/a"));
    auto w = open(0, QStringLiteral("summer"));
    w->activateWindow();
    auto *box = control<QLineEdit>(w.get(), "txtImageName");
    auto *other = control<QComboBox>(w.get(), "cboFTP");
    // The focus is moved away first, so that each way of reaching the box really brings the focus.
    // Without that, the second call would act on a box that already has it.
    const auto focusBy = [&](const std::function<void()> &how) {
        other->setFocus();
        QCoreApplication::processEvents();
        how();
        TRY_ASSERT(box->hasFocus());
        QTest::qWait(20); // the selection is made once the focus has settled
    };
    // The second round tabs in after a click, which shows that neither way of entering leaves
    // anything behind that changes the other.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        focusBy([&] { box->setFocus(Qt::TabFocusReason); });
        TRY_ASSERT_EQ(box->selectedText(), QStringLiteral("summer"));
        // The click lands 4 pixels from the right edge, past the end of the short text, so the
        // caret goes behind the sixth letter of "summer" and nothing is selected.
        focusBy([&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2)); });
        EXPECT_EQ(box->selectedText(), QString());
        EXPECT_EQ(box->cursorPosition(), 6);
    }
}

TEST_F(UploadPicture, AddWebSiteStoresTheRowAndItsFileTogether)
{
    site(QStringLiteral("Zeta"), QStringLiteral("http://www.example.org/z"));
    auto w = open();
    QString name = QStringLiteral("Club");
    // This replaces the answerer set in SetUp, so the error branch is repeated here. The site name
    // is captured by reference, which lets the second part of the test change it without a new
    // answerer.
    MessageBox::setAnswerer([&](const MessageBox::Request &r) -> QVariant {
        if (r.formName == QLatin1String("frmFTPSettings")) {
            auto *editor = qobject_cast<frmFTPSettings *>(r.extra.value<QObject *>());
            EXPECT_NE(editor, nullptr);
            editor->Timer2()->stop();
            editor->m_sSettingsName = name;
            editor->m_sHost = QStringLiteral("ftp.club.example");
            editor->m_sFolders = QStringLiteral("http://club.example/pics\thttp://club.example/");
            // The editor is left through cmdCancel_Click, and the new site is still expected to be
            // stored, as the row and the settings file checked below show.
            editor->cmdCancel_Click();
            return QVariant();
        }
        if (answerErrors && r.title == QLatin1String("Brevant Error")) {
            ++errorsSeen;
            return QVariant(int(MessageBox::Abort));
        }
        return answer(r);
    });
    w->cmdNew_Click();
    // The highest FTPID belongs to the row just added.
    const qint32 id = count(QStringLiteral("SELECT MAX(FTPID) FROM FTP"));
    EXPECT_EQ(row(QStringLiteral("FTP"), QStringLiteral("FTPID"), id).value(QStringLiteral("FTPName")).toString(),
              QStringLiteral("Club"));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("Settings/f%1.bvl").arg(id)));
    auto *sites = control<QComboBox>(w.get(), "cboFTP");
    EXPECT_EQ(entries(sites), QStringList({"Club", "Zeta"}));
    // The new site is selected at once, although the window was opened with Zeta, and its first
    // folder with it.
    EXPECT_EQ(sites->currentData().toInt(), id);
    EXPECT_EQ(control<QComboBox>(w.get(), "cboFTPFolder")->currentText(), QStringLiteral("http://club.example/pics"));

    // A settings file that cannot be written takes the row with it.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("Settings/f%1.bvl").arg(id + 1)));
    // A folder now stands where the next site's settings file would go, so that file cannot be
    // opened for writing. This relies on the next row getting the number id + 1.
    name = QStringLiteral("Broken");
    answerErrors = true;
    w->cmdNew_Click();
    EXPECT_GE(errorsSeen, 1);
    // Club and Zeta are left: the row for "Broken" was taken out again when its file failed, and
    // the list does not show it either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FTP")), 2);
    EXPECT_EQ(entries(sites), QStringList({"Club", "Zeta"}));
}

// The walk from the log-on folder to the chosen folder: the folder names asked for, and where
// the picture lands on the server. Folders are made on the server beforehand; none is made by
// the upload.
TEST_F(UploadPicture, WalksIntoTheChosenFolderOneNameAtATime)
{
    const QString H = QStringLiteral("http://www.example.org");
    struct Case {
        QString homeDirectory;
        QString homePage;
        QString folder;
        QStringList names;    // asked for after the log-on, "" passed over without a request
        QString landsIn;      // below the server's root
        QStringList commands; // what the server gets after the log-on: one change a name, then the store
    } cases[] = {
        {"", H, H, {}, "", {"STOR logo.jpg"}},
        {"", H, H + "/pics/new", {"", "pics", "new"}, "pics/new/", {"CWD pics", "CWD new", "STOR logo.jpg"}},
        {"", H + "/", H + "/pics", {"pics"}, "pics/", {"CWD pics", "STOR logo.jpg"}},
        {"www", H, H + "/pics", {"www", "pics"}, "www/pics/", {"CWD www", "CWD pics", "STOR logo.jpg"}},
        {"www", H, "HTTP://WWW.EXAMPLE.ORG/pics/", {"www", "pics"}, "www/pics/", {"CWD www", "CWD pics", "STOR logo.jpg"}},
        // The test server keeps a client that climbs above its home folder in that folder.
        {"../../html", H, H, {"..", "..", "html"}, "html/", {"CDUP", "CDUP", "CWD html", "STOR logo.jpg"}},
        {"\\web", H, H + "/pics", {"", "web", "pics"}, "web/pics/", {"CWD web", "CWD pics", "STOR logo.jpg"}},
        {"www", H, "http://elsewhere.example/x", {"www"}, "www/", {"CWD www", "STOR logo.jpg"}},
        {"", H, "http://elsewhere.example/x", {}, "", {"STOR logo.jpg"}},
        {"www/a/../b", H, H, {"www", "a", "..", "b"}, "www/b/", {"CWD www", "CWD a", "CDUP", "CWD b", "STOR logo.jpg"}},
    };
    // In these cases the home directory is followed by what the folder has beyond the home page,
    // and the whole is split at the slashes: "www" and "/pics" give www, pics. An empty home
    // directory with "/pics/new" gives "", pics, new, while a home page ending in a slash leaves
    // "pics" without the empty name. The home page is matched without regard to case, and a folder
    // outside it adds nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 | %2 | %3").arg(c.homeDirectory, c.homePage, c.folder).toStdString());
        EXPECT_EQ(frmUploadPicture::WalkOf(c.homeDirectory, c.homePage, c.folder), c.names);
        QDir().mkpath(ftp.root() + c.landsIn);
        // The last case walks through www/a and back up before it enters www/b, so www/a has to
        // exist although nothing is stored there.
        for (const QString &sub : {QStringLiteral("www/a"), QStringLiteral("www/b")})
            QDir().mkpath(ftp.root() + sub);
        // Several cases store in the same folder. A picture left by an earlier one would let a
        // failed upload pass.
        QFile::remove(ftp.root() + c.landsIn + QStringLiteral("logo.jpg"));
        const qint32 id = site(QStringLiteral("Site"), c.folder, [&](clsSettings &s) {
            s.m_sHomeDirectory = c.homeDirectory;
            s.m_sHomePage = c.homePage;
        });
        auto w = open();
        // The sites of earlier passes stay in the list under the same name, so this pass picks its
        // own by id.
        w->setDefaultFTPID(id);
        ASSERT_TRUE(runUpload(w.get(), [&] { return !seen.empty(); }));
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(readFile(ftp.root() + c.landsIn + QStringLiteral("logo.jpg")), pictureBytes);
        EXPECT_EQ(w->PublishName, QStringLiteral("logo.jpg"));
        EXPECT_EQ(w->PublishLocation, modExtLib::RemoveSlash(c.folder));
        const QStringList all = ftp.commands();
        // The server's list also holds the commands of earlier uploads. Starting after the last
        // log-on leaves those of this pass.
        const QStringList afterLogOn = all.mid(all.lastIndexOf(QStringLiteral("PASS ****")) + 1);
        // The filter drops commands such as the one that opens a data connection, but keeps MKD,
        // so a folder made by the upload would break the comparison. The end-of-text alternative
        // lets CDUP match, which has no argument.
        EXPECT_EQ(afterLogOn.filter(QRegularExpression(QStringLiteral("^(CWD|XCWD|CDUP|XCUP|STOR|MKD)( |$)"))), c.commands)
            << afterLogOn.join(QLatin1Char('|')).toStdString();
    }
    // Backslashes are used up before any slash.
    EXPECT_EQ(frmUploadPicture::WalkOf("\\web\\pics/new", H, QString()), QStringList({"", "web", "pics", "new"}));
}

TEST_F(UploadPicture, ProgressStaysWithinAHundredAndTheLogHidesThePassword)
{
    // Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    // Values past the size stop at 100, negative ones at 0, and a size of 0 counts as finished
    // without a division.
    const struct {
        qint64 sent;
        double size;
        int percent;
    } cases[] = {{1, 3, 33}, {1, 8, 12}, {3, 8, 38}, {8, 8, 100}, {9, 8, 100}, {0, 8, 0}, {-1, 8, 0}, {0, 0, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(frmUploadPicture::PercentOf(c.sent, c.size), c.percent) << c.sent << "/" << c.size;

    const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org"));
    auto w = open();
    w->setDefaultFTPID(id);
    // Collected from before OK is pressed, so the steps between the start and the end are checked
    // too, not just the last value.
    QList<int> values;
    QObject::connect(control<QProgressBar>(w.get(), "pgbStatus"), &QProgressBar::valueChanged,
                     [&](int v) { values << v; });
    ASSERT_TRUE(runUpload(w.get(), [&] { return !seen.empty(); }));
    EXPECT_EQ(readFile(ftp.root() + QStringLiteral("logo.jpg")), pictureBytes);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    for (int v : values)
        EXPECT_TRUE(v >= 0 && v <= 100) << v;

    const QByteArray log = readFile(frmUploadPicture::LogPath());
    // The heading is followed directly by the first entry's quotation mark; the entries checked
    // here stand in quotes and end with a carriage return and line feed.
    EXPECT_TRUE(log.startsWith("FTP Log\"")) << log.constData();
    EXPECT_TRUE(log.contains("\"USER web\"\r\n")) << log.constData();
    EXPECT_TRUE(log.contains("\"PASS ")) << log.constData();
    // The PASS entry itself is in the log, as the check before this one shows, but without the
    // password.
    EXPECT_FALSE(log.contains(ftp.password().toUtf8())) << log.constData();
}

TEST_F(UploadPicture, FailuresLeaveTheWindowOpenWithoutResults)
{
    // Each case spoils one value of a site that would otherwise work and names the text of the box
    // that has to follow.
    struct Case {
        std::function<void(clsSettings &)> fill;
        QString box;
    } cases[] = {
        {[](clsSettings &s) { s.m_sFolders = QStringLiteral("http://www.example.org/missing"); }, "Upload Error"},
        {[](clsSettings &s) { s.m_sHost = QStringLiteral("nosuchhost.invalid"); }, "Web server: nosuchhost.invalid, port "},
        {[](clsSettings &s) { s.m_sPassword = QStringLiteral("wrong"); }, "Unable to connect to the web server."},
        {[](clsSettings &s) { s.m_sPassword.clear(); }, "You'll need to enter your web site settings"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        // Boxes seen in the previous case would end the wait of this one at once.
        seen.clear();
        const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org"), c.fill);
        auto w = open();
        w->setDefaultFTPID(id);
        expect(c.box, int(MessageBox::OK));
        ASSERT_TRUE(runUpload(w.get(), [&] { return !seen.empty(); }));
        // The wait can end while the box is still being answered. The extra time lets a second box
        // or a late closing show up.
        QTest::qWait(50);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_TRUE(w->PublishName.isEmpty());
        EXPECT_TRUE(w->PublishLocation.isEmpty());
        // OK has to be usable again, because the user can correct the choice and retry in the same
        // window.
        EXPECT_TRUE(okEnabled(w.get()));
    }
    EXPECT_TRUE(stored().isEmpty());

    // After a refused folder, OK again logs on afresh and walks from the log-on folder.
    QDir().mkpath(ftp.root() + QStringLiteral("late"));
    seen.clear();
    // The first folder exists on the server and the second does not. The trailing slash of the
    // first is gone from PublishLocation at the end.
    const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org/late/\thttp://www.example.org/none"));
    auto w = open();
    w->setDefaultFTPID(id);
    w->setFTPFolder(QStringLiteral("http://www.example.org/none"));
    expect(QStringLiteral("Upload Error"), int(MessageBox::OK));
    ASSERT_TRUE(runUpload(w.get(), [&] { return !seen.empty(); }));
    w->setFTPFolder(QStringLiteral("http://www.example.org/late/"));
    // This is the same window as in the failed try. If the walk went on from where the refused one
    // stopped, or over the old connection, the picture might not land in late/.
    ASSERT_TRUE(runUpload(w.get(), [] { return false; }));
    EXPECT_EQ(stored(), QStringList({"late/logo.jpg"}));
    EXPECT_EQ(w->PublishLocation, QStringLiteral("http://www.example.org/late"));
}

// The host as entered may carry a scheme, which is dropped for the connection only; a stored 1
// means active data connections, a stored 0 passive ones; an empty account is not handed on.
TEST_F(UploadPicture, ConnectsAsTheSiteSays)
{
    for (const qint32 passiveSetting : {1, 0}) {
        SCOPED_TRACE(passiveSetting);
        QFile::remove(ftp.root() + QStringLiteral("logo.jpg"));
        const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org"), [&](clsSettings &s) {
            s.m_sHost = QStringLiteral("ftp://127.0.0.1");
            s.m_lPassiveConnection = passiveSetting;
        });
        auto w = open();
        w->setDefaultFTPID(id);
        // The window lets its client go as it closes: what it connected with is read while it runs.
        QString server, account;
        int port = 0;
        bool passive = false, read = false;
        // The wait's condition doubles as a look at the running upload. The flag makes it read the
        // client once, and the check after the wait fails if there was none to read.
        ASSERT_TRUE(runUpload(w.get(), [&] {
            if (FtpClient *client = w->ftp(); client && !read) {
                read = true;
                server = client->server();
                port = client->port();
                passive = client->passive();
                account = client->account();
            }
            return !seen.empty();
        }));
        ASSERT_TRUE(read);
        EXPECT_EQ(server, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(port, ftp.port());
        EXPECT_EQ(passive, passiveSetting == 0);
        EXPECT_EQ(account, QString());
        EXPECT_EQ(readFile(ftp.root() + QStringLiteral("logo.jpg")), pictureBytes);
        // A fresh object reads the site back from the data folder, to show that the scheme was
        // dropped for the connection and not in the stored settings. The folder is set before the
        // id.
        clsSettings stored;
        stored.setWorkingFolder(data);
        stored.setFTPID(id);
        EXPECT_EQ(stored.m_sHost, QStringLiteral("ftp://127.0.0.1"));
    }
}

// A server that offers TLS gets the log-on inside it, in passive and in active mode, and the
// picture arrives whole: also where its certificate does not verify (self-signed, as a stock
// server's), and the log then says so.
TEST_F(UploadPicture, UploadsOverTlsWhenTheServerOffersItWhateverItsCertificate)
{
    // TLS is set up while the server is stopped. The sites are added after the restart, so they
    // take the port the server has then.
    ftp.stop();
    ftp.offerTls(fixture("selfsigned.crt"), fixture("selfsigned.key"));
    ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
    for (const bool trusted : {false, true}) {
        // Naming the self-signed certificate as an authority is what makes it verify; without that
        // the same certificate fails.
        CurlSession::setTrustedAuthorities(trusted ? fixture("selfsigned.crt") : QString());
        for (const qint32 passiveSetting : {0, 1}) {
            SCOPED_TRACE(std::string(trusted ? "trusted, " : "untrusted, ") + (passiveSetting ? "passive" : "active"));
            QFile::remove(ftp.root() + QStringLiteral("logo.jpg"));
            const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org"),
                                   [&](clsSettings &s) { s.m_lPassiveConnection = passiveSetting; });
            auto w = open();
            w->setDefaultFTPID(id);
            ASSERT_TRUE(runUpload(w.get(), [&] { return !seen.empty(); }));
            EXPECT_TRUE(seen.empty());
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(readFile(ftp.root() + QStringLiteral("logo.jpg")), pictureBytes);
            const QByteArray log = readFile(frmUploadPicture::LogPath());
            EXPECT_TRUE(log.contains("\"AUTH TLS\"\r\n") || log.contains("\"AUTH SSL\"\r\n")) << log.constData();
            // AUTH has to come before USER, or the name and password would go out before the
            // connection is encrypted.
            EXPECT_LT(log.indexOf("\"AUTH "), log.indexOf("\"USER ")) << log.constData();
            const qsizetype unverified = log.indexOf("\"TLS: the server's certificate did not verify (self-signed certificate)");
            // The note has to be there when the certificate is not trusted and absent when it is;
            // a note in both cases would fail as well.
            EXPECT_EQ(unverified >= 0, !trusted) << log.constData();
            if (unverified >= 0) {
                EXPECT_LT(unverified, log.indexOf("\"USER ")) << log.constData();
            }
        }
    }
    // The authorities are set for the whole process and not for one window, so they would carry
    // over into later tests.
    CurlSession::setTrustedAuthorities(QString());
}

// The window comes back where it was closed, with its own size.
TEST_F(UploadPicture, OpensWhereItWasClosed)
{
    QPoint place;
    // The block ends the first window's life before the second one opens, so the position can
    // reach the second only through what was saved.
    QSize size;
    {
        auto w = open();
        size = w->size();
        // The shift makes the place differ from the one the window opened at, so a window that
        // ignores the saved position fails the check.
        w->move(w->pos() + QPoint(37, 23));
        place = w->geometry().topLeft();
        QTest::keyClick(w.get(), Qt::Key_Escape);
    }
    auto again = open();
    EXPECT_EQ(again->geometry().topLeft(), place);
    EXPECT_EQ(again->size(), size);
}

// Cancel and Esc close the window at once, also while an upload runs, with no results.
TEST_F(UploadPicture, CancelClosesWithoutResults)
{
    const qint32 id = site(QStringLiteral("Site"), QStringLiteral("http://www.example.org"));
    for (const bool running : {false, true}) {
        auto w = open();
        w->setDefaultFTPID(id);
        if (running)
            w->cmdOK_Click();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        // An upload broken off may still have events waiting. They get 300 ms to arrive, and must
        // not fill in results or bring the client back.
        QTest::qWait(300);
        EXPECT_TRUE(w->PublishName.isEmpty());
        EXPECT_TRUE(w->PublishLocation.isEmpty());
        EXPECT_EQ(w->ftp(), nullptr);
    }
}

// The delivery service's stand-in over HTTPS with the tests' certificate.
class UploadPictureToService : public UploadPicture
{
protected:
    void SetUp() override
    {
        UploadPicture::SetUp();
        ASSERT_TRUE(service.startTls(fixture("selfsigned.crt"), fixture("selfsigned.key"))) << service.errorString().toStdString();
        CurlSession::setTrustedAuthorities(fixture("selfsigned.crt"));
        // The window finds the service through this registry value, which is pointed at the local
        // server here.
        Registry::write(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("PVNAddress"),
                        service.url(QString()), Registry::String);
        // The account is stored under the id 3, and the site below refers to it by the same
        // number. The id is set before the values are filled in and saved.
        clsSettings account;
        account.setWorkingFolder(data);
        account.setPVN_ID(3);
        account.m_sPVNAccountName = QStringLiteral("club");
        account.m_sPVNPassword = QStringLiteral("pw");
        account.SavePVNAccount();
        // A site with an account behind it goes to the service, whatever its FTP values.
        siteId = site(QStringLiteral("Service"), QStringLiteral("http://pics.example/club//"),
                      [](clsSettings &s) { s.m_lFTP_PVN_ID = 3; });
    }

    HttpServer service;
    qint32 siteId = 0;
};

TEST_F(UploadPictureToService, PostsThePictureAndClosesAfterTheAnswer)
{
    // The leading 0 means success. Of the rest, the response window shows just the text between
    // the two dividers; "tail" is left out.
    service.setReply("0#!SysDivider!#Picture stored.#!Divider!#tail");
    auto w = open();
    w->setDefaultFTPID(siteId);
    expect(QStringLiteral("Response"), QVariant());
    ASSERT_TRUE(runUpload(w.get(), [] { return false; }));
    EXPECT_EQ(responses, QStringList({"Picture stored."}));
    EXPECT_EQ(w->PublishName, QStringLiteral("logo.jpg"));
    // The stored folder ends in two slashes and one is taken off, so one remains.
    EXPECT_EQ(w->PublishLocation, QStringLiteral("http://pics.example/club/"));
    const auto posts = service.posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value(QStringLiteral("path")).toString(), QStringLiteral("/bvo/image.php"));
    QMap<QString, QString> fields;
    for (const QJsonValue &f : posts[0].value(QStringLiteral("fields")).toArray())
        fields[f[QStringLiteral("name")].toString()] = f[QStringLiteral("value")].toString();
    EXPECT_EQ(fields.value(QStringLiteral("name")), QStringLiteral("club"));
    EXPECT_EQ(fields.value(QStringLiteral("password")), QStringLiteral("pw"));
    EXPECT_EQ(fields.value(QStringLiteral("imagename")), QStringLiteral("logo.jpg"));
    // Nothing reached the FTP server, although the site also has working FTP values.
    EXPECT_TRUE(stored().isEmpty());
}

// Both cases end in the response window but for different reasons: in the first the service
// answers with a leading 1, in the second the connection fails before its reply counts, even
// though that reply begins with a 0.
TEST_F(UploadPictureToService, ARefusalOrAnUntrustedServiceKeepsTheWindowOpen)
{
    struct Case {
        bool trusted;
        QByteArray reply;
        QString shown;
    } cases[] = {
        {true, "1Wrong password.", "Wrong password."},
        {false, "0Picture stored.", "certificate"}, // the client's transport error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        CurlSession::setTrustedAuthorities(c.trusted ? fixture("selfsigned.crt") : QString());
        service.setReply(c.reply);
        // The wait below ends on the first response, so one left from the previous case would end
        // it too early.
        responses.clear();
        auto w = open();
        w->setDefaultFTPID(siteId);
        expect(QStringLiteral("Response"), QVariant());
        ASSERT_TRUE(runUpload(w.get(), [&] { return !responses.isEmpty(); }));
        // A successful upload closes the window after its answer. The 400 ms give a mistaken
        // closing time to happen before visibility is checked.
        QTest::qWait(400);
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(responses.size(), 1);
        EXPECT_TRUE(responses[0].contains(c.shown)) << responses[0].toStdString();
        EXPECT_TRUE(control<QProgressBar>(w.get(), "pgbStatus")->isVisible());
        EXPECT_TRUE(w->PublishName.isEmpty());
        EXPECT_TRUE(w->PublishLocation.isEmpty());
    }
    EXPECT_EQ(service.posts().size(), 1); // the untrusted service never got the picture
}

}
