/*
 * Exercises the program's self-update in layers: judging, unpacking and installing a downloaded
 * zip, refusing a program folder by its owner, and the update dialog talking to a local HTTPS
 * server. zipOf() builds each archive in memory, the tests sign it with the test key, and
 * contentsOf() snapshots the update folder so that a refused archive can be shown to have changed
 * nothing. Ownership decides most of the flow, and the suite expects to run as root, whose folder
 * is refused. The dialog's full path therefore runs in a child process: the last test starts this
 * same binary as uid 65534 and reads its result.
 */
#include "main/settings/SettingsDialogsFixture.h"

#include "main/settings/frmUpdate.h"
#include "main/settings/modUpdateDownload.h"
#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/ZipArchive.h"
#include "platform/net/CurlSession.h"
#include "shared/settings/modUpdateManifest.h"
#include "shared/util/modExtLib_Registry.h"
#include "support/Servers.h"
#include "support/TryCheck.h"
#include "support/UpdateSigning.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used both as the owner given to a folder and as the uid the child process must have. The setpriv
// arguments in the last test spell the same number out, so the two have to change together.
const uid_t Nobody = 65534;

// An archive entry: its name, its content, and whether it is a symbolic link to the content.
struct Entry {
    // A name ending in a slash makes a folder entry, and its content is then ignored.
    const char *name;
    QByteArray content;
    bool link = false;
};

// Writes a zip archive as an update maker (or an attacker) would, names unchecked.
QByteArray zipOf(const std::vector<Entry> &entries)
{
    // The 4 signature bytes and 18 zero bytes make the 22 bytes of a zip end record whose entry
    // counts and comment length are zero.
    if (entries.empty()) // libzip writes no file for an archive without entries: its end record alone
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    // The folder and the archive in it are deleted when this goes out of scope, which is why the
    // function returns the bytes and not a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const Entry &e : entries) {
        if (QByteArray(e.name).endsWith('/')) {
            zip_dir_add(z, e.name, 0);
            continue;
        }
        // The last argument of zip_source_buffer, 1, hands the buffer to libzip, which releases it
        // with free(), so it must come from malloc and not from the QByteArray. At least one byte
        // is asked for because malloc(0) may return null.
        auto *copy = static_cast<char *>(malloc(size_t(std::max<qsizetype>(e.content.size(), 1))));
        memcpy(copy, e.content.constData(), size_t(e.content.size()));
        zip_source_t *source = zip_source_buffer(z, copy, zip_uint64_t(e.content.size()), 1);
        const zip_int64_t index = zip_file_add(z, e.name, source, ZIP_FL_ENC_UTF_8);
        // For an entry marked as made on Unix, the upper 16 bits of the external attributes hold
        // the file mode. S_IFLNK | 0777 is octal 120777, and shifted by 16 it makes the entry a
        // symbolic link whose target is its content.
        if (e.link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // libzip reads the sources and writes the file only here, so the archive can't be read back
    // any earlier.
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The installed Brevsend is compared with exactly these bytes, which tells it from the "old
// sender" the tests put there first.
const QByteArray NewSender = "#!/bin/sh\necho new sender\n";

QByteArray readFile(const QString &path)
{
    // A file that can't be opened gives the same empty result as an empty file. Where that
    // difference matters the tests ask QFile::exists as well.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are made on the way, so tests can name a deep path such as
    // update/help/v2/kept.htm directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion leaves this helper only. The calling test is marked as failed but goes on
    // with its next line.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// What a folder holds, path by path: each file's bytes, each folder as "<folder>".
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> found;
    // Hidden and System are needed for the snapshot to be complete: without them dot files and
    // broken links would go unnoticed. Links to folders are not followed, as FollowSymlinks is not
    // given.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder and keep their slash: with folder ".../update", the file
        // ".../update/stale" becomes "/stale". The map sorts them, so two snapshots compare equal
        // whatever order the iterator used.
        found.insert(path.mid(folder.size()), it.fileInfo().isDir() ? QByteArray("<folder>") : readFile(path));
    }
    return found;
}

// An update folder left by an earlier update, with a file in a subfolder.
QMap<QString, QByteArray> prefillUpdateFolder(const QString &program)
{
    // Starts from nothing, so that each caller gets the same four entries: /stale, /help, /help/v2
    // and /help/v2/kept.htm. The returned snapshot is what the folder must still hold after a
    // refused update.
    QDir(program + QStringLiteral("update")).removeRecursively();
    writeFile(program + QStringLiteral("update/stale"), "from an earlier update");
    writeFile(program + QStringLiteral("update/help/v2/kept.htm"), "kept page");
    return contentsOf(program + QStringLiteral("update"));
}

// The archive checks and the unpacking, on the test's own folders.
class UpdateArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = TestEnvironment::programFolder();
        archive = program + QStringLiteral("bv_update.zip.download");
    }
    TrustTestUpdateKey key;
    QString program;
    QString archive;
};

// Both conditions have to hold. The signed web page and the signed single byte fail on their start
// alone, while the unsigned and wrongly signed archives start correctly and fail on the signature.
// The cut archive keeps a correct start and the signature of the full file, so the signature must
// cover the whole content.
TEST_F(UpdateArchive, OnlyAZipStartAndTheTrustedSignatureMakeAnArchiveAuthentic)
{
    const QByteArray good = zipOf({{"Brevant", "new main"}});
    QByteArray lowerPk = good;
    lowerPk[0] = 'p'; // the start compared without regard to case, so the signature decides
    const struct {
        QByteArray file;
        QByteArray signature;
        bool authentic;
        const char *why;
    } cases[] = {
        {good, TrustTestUpdateKey::sign(good), true, "signed by the trusted key"},
        {good, TrustTestUpdateKey::sign(good).toBase64(), true, "the signature may come as base64"},
        {good, QByteArray(), false, "unsigned"},
        {good, TrustTestUpdateKey::sign(good + "x"), false, "a signature of other bytes"},
        {lowerPk, TrustTestUpdateKey::sign(lowerPk), true, "\"pK\" passes the start"},
        {"<html>nope</html>", TrustTestUpdateKey::sign("<html>nope</html>"), false, "a web page, even signed"},
        {"P", TrustTestUpdateKey::sign("P"), false, "a single byte"},
        {good.left(good.size() / 2), TrustTestUpdateKey::sign(good), false, "cut short"},
    };
    for (const auto &c : cases) {
        writeFile(archive, c.file);
        EXPECT_EQ(modUpdateDownload::IsAuthentic(archive, c.signature), c.authentic) << c.why;
    }
    // Replaces the trusted key while file and signature stay those of the first case, which
    // passed, so only the key can cause the refusal. The archive is written again because the last
    // case left the shortened one in its place.
    modUpdateManifest::setTrustedKeyForTests(QByteArray(32, '\x01'));
    writeFile(archive, good);
    EXPECT_FALSE(modUpdateDownload::IsAuthentic(archive, TrustTestUpdateKey::sign(good))) << "a key not trusted";
}

// One bad entry has to refuse the archive as a whole. Two cases put a good "Brevant" entry before
// the bad one, so an unpacking that stopped at the bad entry, with the good one already in place,
// would show in the snapshot.
TEST_F(UpdateArchive, AnEntryOutsideTheFolderALinkOrNoFileRefusesTheWholeArchive)
{
    const struct {
        std::vector<Entry> entries;
        const char *message;
        const char *why;
    } cases[] = {
        {{{"Brevant", "ok"}, {"../x", "escaped"}}, "outside its folder", "a \"..\" step"},
        {{{"help/../../x", "escaped"}}, "outside its folder", "a \"..\" step further in"},
        {{{"/tmp/x", "absolute"}}, "outside its folder", "an absolute path"},
        {{{"Brevant", "ok"}, {"Brevsend", "/etc/passwd", true}}, "a link", "a symbolic link"},
        {{}, "holds no files", "an empty archive"},
        {{{"help/", ""}}, "holds no files", "folders only"},
    };
    for (const auto &c : cases) {
        // Filled anew for each case, so that what one case might have damaged doesn't become the
        // expected state of the next.
        const QMap<QString, QByteArray> before = prefillUpdateFolder(program);
        writeFile(archive, zipOf(c.entries));
        try {
            // Unpack reports a refusal by throwing BvnError. Reaching the line after it means that
            // the archive was accepted, which is a failure for each of these cases.
            modUpdateDownload::Unpack(archive, program);
            ADD_FAILURE() << "unpacked: " << c.why;
        } catch (const BvnError &e) {
            EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << c.why << ": " << e.description().toStdString();
        }
        EXPECT_EQ(contentsOf(program + QStringLiteral("update")), before) << c.why << ": the update folder as it was";
        // No half-made .update-new folder may stay behind in the program folder after the refusal.
        EXPECT_FALSE(QDir(program).exists(QStringLiteral(".update-new"))) << c.why;
        EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("x"))) << c.why;
    }
}

// Two entries of 6 bytes unpack to 12. A limit of 11 throws and a limit of 12 passes, so the limit
// itself is still allowed. The first file alone would fit into 11 bytes, so finding no file after
// the throw shows that the sum is taken before the first write. The value 2 returned is the number
// of files.
TEST_F(UpdateArchive, TheUnpackedSizeIsBoundedBeforeAnythingIsWritten)
{
    writeFile(archive, zipOf({{"a", QByteArray(6, 'a')}, {"b", QByteArray(6, 'b')}}));
    QDir().mkpath(program + QStringLiteral("out"));
    EXPECT_THROW(ZipArchive::extractAll(archive, program + QStringLiteral("out"), 11), BvnError);
    EXPECT_EQ(QDir(program + QStringLiteral("out")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(ZipArchive::extractAll(archive, program + QStringLiteral("out"), 12), 2);
}

// Follows an accepted archive through its two steps, in their order: Unpack replaces the content
// of the update folder, then ReplaceSender takes Brevsend from there into the program folder.
TEST_F(UpdateArchive, UnpackingEmptiesTheUpdateFolderAndTheSenderIsFoundByItsExactName)
{
    writeFile(program + QStringLiteral("update/stale"), "from an earlier update");
    writeFile(program + QStringLiteral("Brevsend"), "old sender");
    // The entry "brevsend" comes first and lies nearer the top, so a search that ignored letter
    // case could pick it. The right file is the one in bin, which the search has to reach through
    // a subfolder.
    writeFile(archive, zipOf({{"brevsend", "wrong case"}, {"bin/", ""}, {"bin/Brevsend", NewSender}, {"Brevant", "new main"}}));
    modUpdateDownload::Unpack(archive, program);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("update/stale")));
    EXPECT_EQ(readFile(program + QStringLiteral("update/Brevant")), QByteArray("new main"));
    ASSERT_TRUE(modUpdateDownload::ReplaceSender(program));
    EXPECT_EQ(readFile(program + QStringLiteral("Brevsend")), NewSender);
    // zipOf sets attributes for links only and writeFile gives no execute permission, so the
    // permission has to come from ReplaceSender.
    EXPECT_TRUE(QFileInfo(program + QStringLiteral("Brevsend")).isExecutable());
    // The .Brevsend.new file must not outlive the replacement.
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".Brevsend.new")));

    // Unpacking the second archive also has to clear the first one away. If bin/Brevsend were
    // still in the update folder, ReplaceSender would find it and return true.
    writeFile(archive, zipOf({{"BREVSEND", "wrong case"}}));
    modUpdateDownload::Unpack(archive, program);
    EXPECT_FALSE(modUpdateDownload::ReplaceSender(program));
    EXPECT_EQ(readFile(program + QStringLiteral("Brevsend")), NewSender);
}

TEST_F(UpdateArchive, AFolderOfRootOrOfAnotherUserIsNeverUpdated)
{
    // The tests run as root, so the program folder is root's.
    ASSERT_EQ(::geteuid(), 0u);
    // The owner decides here, not the access: the process is root and could write the folder, yet
    // it is refused.
    EXPECT_TRUE(modUpdateDownload::RefusalFor(program).contains(QLatin1String("system administrator")));
    // Now the owner is 65534 while the effective user is still 0, so the two differ and the other
    // refusal applies.
    ASSERT_EQ(::chown(QFile::encodeName(program).constData(), Nobody, Nobody), 0);
    EXPECT_TRUE(modUpdateDownload::RefusalFor(program).contains(QLatin1String("another user")));
}

// The refusal names what stands in the way; only a folder of the user's own that the user may
// write passes.
TEST(UpdateRefusal, NamesWhatKeepsTheUserFromUpdating)
{
    // The facts are passed in, so ownership can be varied without making folders or changing
    // users.
    const QString folder = QStringLiteral("/opt/brevant/");
    // The rows also fix which reason is named when several apply. Root as owner is named even when
    // the user is root, and a folder of uid 1001 that user 1000 can't write is reported for its
    // owner, not for being unwritable.
    const struct {
        const char *why;
        modUpdateDownload::FolderFacts facts; // folder, owner, user, writable
        const char *says;                     // empty: updated
    } cases[] = {
        {"no folder there", {false, 0, 0, false}, "cannot be found"},
        {"root's folder, even for root", {true, 0, 0, true}, "system administrator"},
        {"another user's folder", {true, 1001, 1000, true}, "belongs to another user"},
        {"another user's, not writable either", {true, 1001, 1000, false}, "belongs to another user"},
        {"the user's own, not writable", {true, 1000, 1000, false}, "cannot be written"},
        {"the user's own and writable", {true, 1000, 1000, true}, ""},
    };
    for (const auto &c : cases) {
        const QString refusal = modUpdateDownload::RefusalFor(folder, c.facts);
        // An expected empty text needs its own comparison, because contains("") is true for every
        // string and would let a refusal through.
        if (*c.says == 0) {
            EXPECT_EQ(refusal, QString()) << c.why;
            continue;
        }
        EXPECT_TRUE(refusal.contains(QLatin1String(c.says))) << c.why << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(folder)) << c.why;
        // With owner and user equal, a text about another user would send the reader after the
        // wrong cause.
        if (c.facts.owner == c.facts.user) {
            EXPECT_FALSE(refusal.contains(QLatin1String("another user"))) << c.why;
        }
    }
}

// The dialog against an HTTPS stand-in of the update site.
class UpdateDialog : public SettingsDialogsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the server has to be running before its address can be
        // written as the update site.
        SettingsDialogsTest::SetUp();
        const QString net = QStringLiteral(BVN_TEST_FIXTURES_DIR "/net/");
        ASSERT_TRUE(site.startTls(net + QStringLiteral("selfsigned.crt"), net + QStringLiteral("selfsigned.key")))
            << site.errorString().toStdString();
        // The server's certificate is self-signed, so it is its own authority and has to be named
        // as trusted for the TLS connection to succeed.
        CurlSession::setTrustedAuthorities(net + QStringLiteral("selfsigned.crt"));
        modExtLib::WriteMachineRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("UpdateSiteRoot"),
                                        site.url(QString()), 1);
        frmUpdate::setCheckPause(0);
        program = Folders::programFolder();
    }
    void TearDown() override
    {
        // The pause and the trusted authority are set through static functions, not on one dialog,
        // so without this they would carry over into later tests of the same process.
        frmUpdate::setCheckPause(1000);
        CurlSession::setTrustedAuthorities(QString());
    }

    // Puts the archive (and its signature, when given) on the site under the code.
    void offer(const QString &code, const QByteArray &zip, const QByteArray &signature)
    {
        // A null signature writes no .sig file, so the site has none to give. An empty but
        // non-null one would still be written, as an empty file.
        writeFile(site.root() + code + QStringLiteral("/bv_update.zip"), zip);
        if (!signature.isNull())
            writeFile(site.root() + code + QStringLiteral("/bv_update.zip.sig"), signature);
    }

    // Types the code, presses Update and waits until the dialog has settled.
    QString update(frmUpdate &d, const QString &code)
    {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(control<QLineEdit>(d, "txtUpdateCode"), code);
        control<QPushButton>(d, "cmdUpdate")->click();
        auto *close = control<QPushButton>(d, "cmdClose");
        const QDeadlineTimer deadline(15000);
        // The update is over when Close is enabled again or the dialog asks for the shut-down.
        // qWait keeps the event loop running, without which the transfer could not proceed. After
        // 15 seconds the text is returned as it stands, and the caller's checks then show what is
        // lacking.
        while (!close->isEnabled() && !d.ShutDown && !deadline.hasExpired())
            QTest::qWait(20);
        return control<QPlainTextEdit>(d, "Text1")->toPlainText();
    }

    TrustTestUpdateKey key;
    HttpServer site;
    QString program;
};

// This runs as root on root's folder. An archive is on offer under the code, so the refusal can't
// come from an empty site. The absence of "Checking for update..." shows that the ownership is
// examined before the check begins.
TEST_F(UpdateDialog, OnAFolderOfRootNothingIsFetched)
{
    offer(QStringLiteral("abc"), zipOf({{"Brevsend", NewSender}}), QByteArray());
    frmUpdate d;
    const QString text = update(d, QStringLiteral("abc"));
    EXPECT_TRUE(text.contains(QLatin1String("system administrator"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Checking for update...")));
    EXPECT_FALSE(d.ShutDown);
}

// Characters that don't fit are dropped one by one and the rest is kept. The Update button is
// enabled exactly while some text remains.
TEST_F(UpdateDialog, TheCodeTakesItsCharactersOnlyAndUpdateFollowsIt)
{
    frmUpdate d;
    d.show();
    auto *code = control<QLineEdit>(d, "txtUpdateCode");
    auto *go = control<QPushButton>(d, "cmdUpdate");
    QTest::keyClicks(code, QStringLiteral("AB"));
    EXPECT_EQ(code->text(), QString());
    EXPECT_FALSE(go->isEnabled());
    QTest::keyClicks(code, QStringLiteral("a-1_z"));
    EXPECT_EQ(code->text(), QStringLiteral("a-1_z"));
    EXPECT_TRUE(go->isEnabled());
    // Of this text x, q and the hyphen stay. The slashes, the dots, the upper-case Y and the
    // question mark go, so the code can't carry a path step or a query.
    code->setText(QStringLiteral("x/../Y?q-")); // a paste passes the same rule
    EXPECT_EQ(code->text(), QStringLiteral("xq-"));
    code->clear();
    EXPECT_FALSE(go->isEnabled());
}

TEST_F(UpdateDialog, EscapeWaitsForCloseAndClosingRemovesWhatWasDownloaded)
{
    frmUpdate d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    writeFile(d.downloadPath(), "half an archive");
    // Puts the dialog in the state update() waits to see the end of: Close disabled. Escape must
    // then do nothing, whereas close() on the window still works and removes the file at
    // downloadPath().
    control<QPushButton>(d, "cmdClose")->setEnabled(false);
    QTest::keyClick(control<QLineEdit>(d, "txtUpdateCode"), Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.ShutDown);
    EXPECT_FALSE(QFile::exists(d.downloadPath()));
}

TEST_F(UpdateDialog, AnHttpSiteIsNeverAsked)
{
    modExtLib::WriteMachineRegValue(QStringLiteral("Software\\BVN\\2.0\\Settings"), QStringLiteral("UpdateSiteRoot"),
                                    QStringLiteral("http://127.0.0.1:1/"), 1);
    // An address that doesn't begin with https gives an empty string instead of a file address, so
    // there is nothing to request.
    EXPECT_EQ(modUpdateDownload::FileAddress(QStringLiteral("abc"), QStringLiteral("bv_update.zip")), QString());
}

// The dialog's whole road, as the owner of the program folder: each case runs in a process of
// uid 65534 (setpriv) on a folder it owns.
class UpdateAsOwner : public UpdateDialog
{
};
using DISABLED_UpdateAsOwner = UpdateAsOwner;

// The alias puts DISABLED_ before the suite's name, which makes GoogleTest pass it over in a
// normal run. There the process is root and the uid check below would fail. The child process
// turns disabled tests on and filters for this suite.
TEST_F(DISABLED_UpdateAsOwner, TheArchivesOfTheSite)
{
    ASSERT_EQ(::geteuid(), Nobody);
    const QByteArray good = zipOf({{"bin/", ""}, {"bin/Brevsend", NewSender}, {"Brevant", "new main"}});
    const QByteArray empty = zipOf({});
    const QByteArray escaping = zipOf({{"Brevant", "new"}, {"../x", "escaped"}});
    const QByteArray linked = zipOf({{"Brevsend", "/etc/passwd", true}});
    const QString NotOnTheWeb = QStringLiteral("The update information cannot be found on the web.");
    const struct {
        const char *code;
        QByteArray zip;
        QByteArray signature; // null: none on the site
        bool shutDown;
        QString lastLine;
        const char *why;
    } cases[] = {
        {"good", good, TrustTestUpdateKey::sign(good), true, QStringLiteral("Shutting down Brevant for update..."),
         "a signed archive, Brevsend in a subfolder"},
        {"unsigned", good, QByteArray(), false, NotOnTheWeb, "no signature on the site"},
        {"badsig", good, TrustTestUpdateKey::sign(good + "!"), false, NotOnTheWeb, "a signature of other bytes"},
        {"page", "<html><body>Sorry</body></html>", TrustTestUpdateKey::sign("<html>"), false, NotOnTheWeb, "a web page"},
        {"missing", QByteArray(), QByteArray(), false, QStringLiteral("404"), "no such code: the server's 404"},
        {"cut", good, TrustTestUpdateKey::sign(good), false, NotOnTheWeb, "the transfer broke off"},
        {"escape", escaping, TrustTestUpdateKey::sign(escaping), false, NotOnTheWeb, "a \"..\" entry"},
        {"link", linked, TrustTestUpdateKey::sign(linked), false, NotOnTheWeb, "a link entry"},
        {"empty", empty, TrustTestUpdateKey::sign(empty), false, NotOnTheWeb, "an empty archive"},
    };
    // The cases share one program folder, so the sender and the update folder are put back at the
    // start of each. The first case succeeds and changes both.
    for (const auto &c : cases) {
        const QString code = QLatin1String(c.code);
        // With no archive nothing is put on the site, and the server's own 404 is the answer under
        // test.
        if (!c.zip.isNull())
            offer(code, c.zip, c.signature);
        // This marker file beside the archive makes the server break off the transfer. Archive and
        // signature are the ones of the good case, so the interruption alone causes the refusal.
        if (code == QLatin1String("cut"))
            writeFile(site.root() + code + QStringLiteral("/bv_update.zip.truncate"), "");
        writeFile(program + QStringLiteral("Brevsend"), "old sender");
        const QMap<QString, QByteArray> before = prefillUpdateFolder(program);
        frmUpdate d;
        const QString text = update(d, code);
        SCOPED_TRACE(c.why + std::string(": ") + text.toStdString());
        TRY_ASSERT_EQ(d.ShutDown, c.shutDown);
        const QStringList lines = QString(text).remove(u'\r').split(u'\n');
        EXPECT_EQ(lines.first(), QString()); // the status box starts with a line break
        EXPECT_EQ(lines.value(1), QStringLiteral("Checking for update..."));
        EXPECT_TRUE(lines.last().contains(c.lastLine));
        EXPECT_FALSE(QFile::exists(d.downloadPath()));
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("bv_update.zip")));
        EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("x")));
        if (c.shutDown) {
            EXPECT_TRUE(text.contains(QLatin1String("Downloading update...")));
            EXPECT_TRUE(text.contains(QLatin1String("Download of update file complete.")));
            EXPECT_EQ(readFile(program + QStringLiteral("Brevsend")), NewSender);
            EXPECT_EQ(readFile(program + QStringLiteral("update/Brevant")), QByteArray("new main"));
            EXPECT_FALSE(QFile::exists(program + QStringLiteral("update/stale"))) << "an earlier update's files go";
            // Either the dialog has gone or its Close button is still disabled. A visible dialog
            // with Close enabled would offer to go on while the program shuts down.
            EXPECT_FALSE(control<QPushButton>(d, "cmdClose")->isEnabled() && d.isVisible());
        } else {
            EXPECT_EQ(readFile(program + QStringLiteral("Brevsend")), QByteArray("old sender"));
            EXPECT_EQ(contentsOf(program + QStringLiteral("update")), before) << "the update folder byte for byte as it was";
            EXPECT_FALSE(text.contains(QLatin1String("Download of update file complete."))) << "nothing was taken";
            // The empty first line, "Checking for update..." and the message make 3 lines. If the
            // download had begun, "Downloading update..." makes it 4. One more would mean that the
            // failure was reported twice.
            EXPECT_EQ(lines.size(), text.contains(QLatin1String("Downloading update...")) ? 4 : 3) << "one message";
            EXPECT_TRUE(control<QPushButton>(d, "cmdClose")->isEnabled());
        }
    }
}

// Here the user is 65534 and the folder root's, so both refusals would fit, and the one about the
// system administrator has to win. The folder is handed over by the parent test in the
// environment, and the override must come before the dialog is used.
TEST_F(DISABLED_UpdateAsOwner, AFolderOfRootIsRefusedAlsoToAnotherUser)
{
    ASSERT_EQ(::geteuid(), Nobody);
    const QString rootOwned = qEnvironmentVariable("BVN_ROOT_OWNED_FOLDER");
    ASSERT_FALSE(rootOwned.isEmpty());
    Folders::overrideProgramFolder(rootOwned);
    frmUpdate d;
    const QString text = update(d, QStringLiteral("good"));
    EXPECT_TRUE(text.contains(QLatin1String("system administrator"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Checking for update...")));
}

TEST(UpdateAsAnotherUser, TheOwnerOfAFolderUpdatesItAndAFolderOfRootIsRefused)
{
    // The child's own temporary folders are made by uid 65534 itself; the root-owned folder is ours.
    QTemporaryDir rootOwned;
    ASSERT_TRUE(rootOwned.isValid());
    // QTemporaryDir makes its folder accessible to the owner alone. Group and others get read and
    // enter but not write (0755), so the child can look at the folder and the refusal rests on who
    // owns it.
    QFile::setPermissions(rootOwned.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BVN_ROOT_OWNED_FOLDER"), rootOwned.path());
    // The child can't rely on folders that belong to root. It gets /tmp for its home and temporary
    // files, and the runtime folder of root's session is taken out of its environment.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv changes user and group, drops root's supplementary groups and then runs this same
    // test program.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DISABLED_UpdateAsOwner.*")});
    // This is false when setpriv can't be started as well as when the child needs more than two
    // minutes.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough, since a filter that matches no test also ends with 0. The
    // count has to be raised when a test is added to the child's suite.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 2 tests"))) << output.toStdString();
}

}
