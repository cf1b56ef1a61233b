#include "FakeMailLinks.h"
#include "SenderFixture.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "sender/clsUpdateInstaller.h"
#include "shared/settings/modUpdateManifest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// A signing key of the test's own, trusted in place of the maker's while the test runs.
class TestKey
{
public:
    TestKey()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
        size_t length = 32;
        QByteArray pub(32, '\0');
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(pub.data()), &length);
        modUpdateManifest::setTrustedKeyForTests(pub);
    }
    ~TestKey()
    {
        modUpdateManifest::setTrustedKeyForTests(QByteArray());
        EVP_PKEY_free(m_key);
    }
    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
};

// The sender in update mode on the test's own program folder, with a stand-in Brevant that
// notes each start, and an update prepared file by file.
class UpdateInstaller : public SenderFixture
{
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        program = Folders::programFolder();
        update = program + "update/";
        writeFile(program + "Brevant", script("old"));
        writeFile(program + "Brevwatch", "old monitor");
        writeFile(program + "help/v2/topic.htm", "old topic");
        QFile::setPermissions(program + "Brevant", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        MessageBox::setAnswerer([this](const MessageBox::Request &r) {
            boxes << r.title + ": " + r.text;
            return QVariant(int(MessageBox::OK));
        });
    }
    void TearDown() override
    {
        MessageBox::setAnswerer({});
        SenderFixture::TearDown();
    }

    QByteArray script(const char *version) const
    {
        return QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(QString::fromLatin1(version), startsPath()).toUtf8();
    }
    QString startsPath() const { return dataFolder() + "brevant-starts.txt"; }
    // The versions of Brevant started, once the stand-in has had time to note them.
    QString starts(int expected = 1) const
    {
        QDeadlineTimer deadline(5000);
        while (QString::fromUtf8(TestEnvironment::readFile(startsPath())).split(u'\n', Qt::SkipEmptyParts).size() < expected
               && !deadline.hasExpired())
            QTest::qWait(20);
        return QString::fromUtf8(TestEnvironment::readFile(startsPath())).trimmed();
    }

    // Files of the update and its manifest, signed; `tamper` changes the manifest after signing.
    void prepare(const QMap<QString, QByteArray> &files, const QStringList &listed, const QByteArray &tamper = {})
    {
        QDir(update).removeRecursively();
        QDir().mkpath(update);
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(update + it.key(), it.value());
        QByteArray manifest = "Brevant update 1\n";
        for (const QString &path : listed) {
            const QByteArray content = files.value(path);
            manifest += QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + '\t'
                        + QByteArray::number(content.size()) + '\t' + path.toUtf8() + '\n';
        }
        writeFile(update + "manifest.sig", key.sign(manifest).toBase64() + "\n");
        writeFile(update + "manifest", manifest + tamper);
    }

    // Starts the sender as the main program does after unpacking, and lets its timer tick.
    // The progress bar's values while files are copied go to `progressShown`.
    void runInstaller()
    {
        auto run = makeRun(smtp, pop);
        run->Form_Load();
        ASSERT_TRUE(run->updateMode());
        ASSERT_TRUE(run->timer3Active());
        progressShown.clear();
        QObject::connect(run.get(), &clsBrevsend::viewChanged, [&] {
            if (run->status() == QStringLiteral("Copying files...")
                && (progressShown.isEmpty() || progressShown.last() != run->progressValue()))
                progressShown << run->progressValue();
        });
        QElapsedTimer tick;
        tick.start();
        run->Timer3_Timer();
        // The second before the restart is waited with the window served, not slept through.
        EXPECT_LT(tick.elapsed(), 900);
        EXPECT_EQ(run->status(), QStringLiteral("Restarting Brevant..."));
        EXPECT_FALSE(run->isUnloaded());
        QDeadlineTimer deadline(5000);
        while (!run->isUnloaded() && !deadline.hasExpired())
            QTest::qWait(20);
        EXPECT_TRUE(run->isUnloaded());
        EXPECT_GE(tick.elapsed(), 1000);
    }

    // What is left below the update folder, folders too unless only files are asked for.
    QStringList updateLeft(bool filesOnly = false) const
    {
        QStringList left;
        QDirIterator it(update, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!filesOnly || !it.fileInfo().isDir() || it.fileInfo().isSymLink())
                left << it.filePath().mid(update.size());
        }
        left.sort();
        return left;
    }

    TestKey key;
    QString program;
    QString update;
    QStringList boxes;
    QList<int> progressShown;
    FakeSmtpLink *smtp = nullptr;
    FakePopLink *pop = nullptr;
};

}

// A signed update: the program files it names replace theirs in the program folder; anything
// else in the update folder, listed or not, a name in other letter case included, is deleted
// with the rest and never installed.
TEST_F(UpdateInstaller, InstallsTheSignedFilesAndStartsTheNewBrevant)
{
    prepare({{"Brevant", script("new")},
             {"Brevwatch", "new monitor"},
             {"help/v2/topic.htm", "new topic"},
             {"help/v2/added.htm", "added topic"},
             {"sub/brevant", "other case"},
             {"brevant", "a case twin, listed"},
             {"readme.txt", "listed, not a program file"},
             {"notes.txt", "not listed"}},
            {"Brevant", "Brevwatch", "help/v2/topic.htm", "help/v2/added.htm", "brevant", "readme.txt"});
    runInstaller();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(TestEnvironment::readFile(program + "Brevwatch"), "new monitor");
    EXPECT_EQ(TestEnvironment::readFile(program + "help/v2/topic.htm"), "new topic");
    EXPECT_EQ(TestEnvironment::readFile(program + "help/v2/added.htm"), "added topic");
    EXPECT_FALSE(QFile::exists(program + "sub/brevant"));
    EXPECT_FALSE(QFile::exists(program + "notes.txt"));
    EXPECT_FALSE(QFile::exists(program + "readme.txt"));
    EXPECT_FALSE(QFile::exists(program + "brevant"));
    EXPECT_TRUE(QFileInfo(program + "Brevant").isExecutable());
    EXPECT_EQ(updateLeft(), QStringList({"help", "help/v2", "sub"})) << "every file goes, the folders stay";
    EXPECT_EQ(starts(), QStringLiteral("new"));
    EXPECT_TRUE(QDir(program).entryList({"*.update-*"}).isEmpty());
}

// A program the update keeps in a folder of its own replaces the one in the program folder; the
// bar counts every file the manifest lists, installed or not, and never shows the end.
TEST_F(UpdateInstaller, AProgramInASubfolderGoesIntoTheProgramFolderItself)
{
    prepare({{"sub/Brevwatch", "new monitor"},
             {"Brevant", script("new")},
             {"help/v2/topic.htm", "new topic"},
             {"readme.txt", "listed, not a program file"}},
            {"sub/Brevwatch", "Brevant", "help/v2/topic.htm", "readme.txt"});
    runInstaller();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(TestEnvironment::readFile(program + "Brevwatch"), "new monitor");
    EXPECT_TRUE(QFileInfo(program + "Brevwatch").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(program + "sub"));
    EXPECT_EQ(TestEnvironment::readFile(program + "help/v2/topic.htm"), "new topic");
    EXPECT_EQ(progressShown, QList<int>({0, 25, 50, 75}));
    EXPECT_EQ(updateLeft(), QStringList({"help", "help/v2", "sub"}));
    EXPECT_EQ(starts(), QStringLiteral("new"));
}

// Brevsend runs with its new files private to the user (Folders::makeNewFilesPrivate), yet the
// program files it installs are read by every user of the installation: programs 0755, other
// files 0644, and each folder it makes for them 0755.
TEST_F(UpdateInstaller, TheInstalledFilesAndTheFoldersMadeForThemAreReadableByEveryUser)
{
    prepare({{"Brevant", script("new")}, {"help/v2/topic.htm", "new topic"}, {"help/v3/cards/thanks.htm", "new card"}},
            {"Brevant", "help/v2/topic.htm", "help/v3/cards/thanks.htm"});
    {
        const ScopedUmask asBrevsendRuns(077);
        runInstaller();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    const struct {
        const char *path;
        int mode;
    } cases[] = {
        {"Brevant", 0755},
        {"help/v2/topic.htm", 0644},
        {"help/v3", 0755},
        {"help/v3/cards", 0755},
        {"help/v3/cards/thanks.htm", 0644},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestEnvironment::fileMode(program + c.path), c.mode) << c.path;
    EXPECT_EQ(TestEnvironment::readFile(program + "help/v3/cards/thanks.htm"), "new card");
}

// What is refused installs nothing, all files or none, says why, empties the update folder and
// still starts the Brevant there was.
TEST_F(UpdateInstaller, RefusedUpdatesInstallNothing)
{
    QTemporaryDir elsewhere;
    writeFile(elsewhere.path() + "/topic.htm", "outside");
    struct Case {
        const char *why;
        std::function<void()> prepareIt;
        QString told;
    };
    const Case cases[] = {
        {"a manifest changed after signing",
         [&] { prepare({{"Brevant", script("new")}}, {"Brevant"}, "0000\t1\tBrevwatch\n"); }, "signature does not verify"},
        {"one file differs from the manifest: the good ones stay out too",
         [&] {
             prepare({{"Brevant", script("new")}, {"Brevwatch", "new monitor"}}, {"Brevant", "Brevwatch"});
             writeFile(update + "Brevwatch", "changed after signing");
         },
         "Brevwatch is missing or not the file the update names"},
        {"only a file the update may not install",
         [&] { prepare({{"Brevsend", "x"}}, {"Brevsend"}); }, "holds no program file"},
        {"only a path that climbs out", [&] { prepare({{"x", "x"}}, {"help/../../x"}); }, "holds no program file"},
        {"two copies of one program, wherever they lie",
         [&] { prepare({{"Brevwatch", "one monitor"}, {"sub/Brevwatch", "another"}}, {"Brevwatch", "sub/Brevwatch"}); },
         "Brevwatch and sub/Brevwatch would both be installed as Brevwatch"},
        {"a listed file reached through a link",
         [&] {
             prepare({{"Brevant", script("new")}}, {});
             QDir(update).removeRecursively();
             QDir().mkpath(update);
             QFile::link(elsewhere.path(), update + "help");
             const QByteArray content = "outside";
             const QByteArray manifest = "Brevant update 1\n" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()
                                         + "\t7\thelp/topic.htm\n";
             writeFile(update + "manifest", manifest);
             writeFile(update + "manifest.sig", key.sign(manifest).toBase64());
         },
         "help/topic.htm is reached through a link"},
        {"no signature at all",
         [&] {
             prepare({{"Brevant", script("new")}}, {"Brevant"});
             QFile::remove(update + "manifest.sig");
         },
         "manifest.sig is missing"},
    };
    int expectedStarts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        c.prepareIt();
        runInstaller();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(c.told)) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].startsWith("Update Not Installed")) << boxes[0].toStdString();
        EXPECT_EQ(TestEnvironment::readFile(program + "Brevant"), script("old"));
        EXPECT_EQ(TestEnvironment::readFile(program + "Brevwatch"), "old monitor");
        EXPECT_EQ(TestEnvironment::readFile(program + "help/v2/topic.htm"), "old topic");
        EXPECT_EQ(updateLeft(true), QStringList());
        EXPECT_EQ(TestEnvironment::readFile(elsewhere.path() + "/topic.htm"), "outside") << "a link is removed, never followed";
        ++expectedStarts;
        EXPECT_EQ(starts(expectedStarts).split(u'\n').size(), expectedStarts);
    }
}

// A failure while the files go in puts every old file back.
TEST_F(UpdateInstaller, AFailedRenamePutsTheOldFilesBack)
{
    prepare({{"Brevant", script("new")}, {"help/v2/topic.htm", "new topic"}}, {"Brevant", "help/v2/topic.htm"});
    // A folder where the help page's kept copy must go stops the second rename.
    QDir().mkpath(program + "help/v2/topic.htm.update-old/x");
    clsUpdateInstaller installer(program);
    EXPECT_THROW(installer.Install(), BvnError);
    EXPECT_EQ(TestEnvironment::readFile(program + "Brevant"), script("old"));
    EXPECT_EQ(TestEnvironment::readFile(program + "help/v2/topic.htm"), "old topic");
    EXPECT_FALSE(QFile::exists(program + "Brevant.update-new"));
    EXPECT_FALSE(QFile::exists(program + "Brevant.update-old"));
}

// The child side of UpdateInstaller.NeverInAProgramFolderTheUserCannotWrite: run as another user.
TEST(UpdateInstallerChild, InstallAsAnotherUser)
{
    const QString folder = QString::fromUtf8(qgetenv("BVN_INSTALL_CHILD_FOLDER"));
    if (folder.isEmpty())
        GTEST_SKIP() << "the child side of UpdateInstaller.NeverInAProgramFolderTheUserCannotWrite";
    clsUpdateInstaller installer(folder);
    try {
        installer.Install();
        printf("INSTALLED\n");
    } catch (const BvnError &e) {
        printf("REFUSED %s\n", e.description().toUtf8().constData());
    }
    fflush(stdout);
}

// A user who cannot write the program folder installs nothing there, whatever the update holds.
TEST_F(UpdateInstaller, NeverInAProgramFolderTheUserCannotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to start the installer as another user";
    // A program folder of root's that everyone may read, with an update in it.
    QTemporaryDir other(QStringLiteral("/tmp/bvn-program-XXXXXX"));
    const QString folder = other.path() + "/";
    QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    writeFile(folder + "Brevant", "old");
    prepare({{"Brevant", "new"}}, {"Brevant"});
    QDir().rename(update, folder + "update");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BVN_INSTALL_CHILD_FOLDER", folder);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/usr/bin/setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                 "--gtest_filter=UpdateInstallerChild.InstallAsAnotherUser"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("REFUSED The update cannot be installed: the program folder %1 cannot be written "
                                            "by this user.")
                                 .arg(folder)))
        << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(TestEnvironment::readFile(folder + "Brevant"), "old");
}
