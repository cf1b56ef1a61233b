// The build installed as a Linux desktop program, into a prefix of the test's own: the programs,
// the files they read, the desktop entry and its icon in their places, and the installed
// programs starting from there on a new data folder.

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSettingsKey = QStringLiteral("Software\\BVN\\2.0\\Settings");

struct Ran {
    int code = -1; // -1: did not end normally
    QString output;
};

Ran run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Ran ran;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ran.output = QStringLiteral("%1 did not end: ").arg(program) + p.errorString();
        return ran;
    }
    ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.output = QString::fromLocal8Bit(p.readAll());
    return ran;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Installed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        const Ran installed =
            run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(BVN_BUILD_DIR), QStringLiteral("--prefix"),
                                          m_prefix.path()});
        ASSERT_EQ(installed.code, 0) << installed.output.toStdString();
    }

    QString path(const QString &relative) const { return m_prefix.filePath(relative); }

    // The programs as the desktop starts them, on the test's own folders.
    static QProcessEnvironment programEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BREVANT_HOME"), QDir(TestEnvironment::home()).absolutePath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private:
    QTemporaryDir m_prefix;
};

}

TEST_F(Installed, EverythingLandsInTheDesktopsPlaces)
{
    EXPECT_EQ(QDir(path(QStringLiteral("bin"))).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Brevant"), QStringLiteral("Brevsend"), QStringLiteral("Brevwatch"),
                           QStringLiteral("brevant-setup")}))
        << "the programs, and nothing of the tests or benchmarks";
    for (const QString &program : QDir(path(QStringLiteral("bin"))).entryList(QDir::Files))
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("bin/") + program)).isExecutable()) << program.toStdString();

    // Every shipped file, help pages included, as it is in the source tree.
    const QString shipped = QStringLiteral(BVN_SOURCE_DIR "/../resources");
    int files = 0;
    for (QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString relative = QDir(shipped).relativeFilePath(file);
        EXPECT_EQ(contents(path(QStringLiteral("share/brevant/") + relative)), contents(file)) << relative.toStdString();
        ++files;
    }
    EXPECT_GT(files, 4);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("share/brevant/help/index.htm"))).isFile());

    // The desktop entry passes the desktop's own check and starts the installed program.
    const QString entry = path(QStringLiteral("share/applications/brevant.desktop"));
    const Ran validated = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(validated.code, 0) << validated.output.toStdString();
    EXPECT_TRUE(validated.output.trimmed().isEmpty()) << validated.output.toStdString();
    // By name, as the icon: the entry is made with the build, before any prefix is known, and the
    // desktop finds the program on the PATH (bin/ of ~/.local and /usr/local is on it).
    const QStringList lines = QString::fromUtf8(contents(entry)).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=Brevant"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("TryExec=Brevant")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=brevant")));

    // The icon the entry names, scalable and in the sizes its folders promise.
    EXPECT_TRUE(contents(path(QStringLiteral("share/icons/hicolor/scalable/apps/brevant.svg"))).contains("<svg"));
    for (const int size : {48, 64, 128, 256}) {
        const QImage icon(path(QStringLiteral("share/icons/hicolor/%1x%1/apps/brevant.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
}

// The build is made by one user and installed by another, who cannot write to it: installing only
// copies what the build made. (CMake itself notes what it installed in install_manifest.txt in the
// build folder; that one file is handed to the installing user for the run.)
TEST(Install, FromABuildTheUserCannotWriteOnlyCopies)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the install as another user needs root";
    const QStringList asNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")};
    const QString build = QStringLiteral(BVN_BUILD_DIR);
    const auto as = [&](const QString &test, const QString &path) {
        return run(QStringLiteral("setpriv"), asNobody + QStringList{QStringLiteral("test"), test, path}).code;
    };
    ASSERT_EQ(as(QStringLiteral("-r"), build + QStringLiteral("/cmake_install.cmake")), 0)
        << "the build folder must be one the installing user can read";
    ASSERT_EQ(as(QStringLiteral("-w"), build), 1) << "the build folder must be one the installing user cannot write";

    const QByteArray manifest = QFile::encodeName(build + QStringLiteral("/install_manifest.txt"));
    if (!QFileInfo::exists(QFile::decodeName(manifest))) {
        QFile made(QFile::decodeName(manifest));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    struct stat owner {};
    ASSERT_EQ(::stat(manifest.constData(), &owner), 0);
    ASSERT_EQ(::chown(manifest.constData(), 65534, 65534), 0);
    const struct HandBack {
        const QByteArray &path;
        const struct stat &owner;
        ~HandBack() { (void)::chown(path.constData(), owner.st_uid, owner.st_gid); }
    } handBack{manifest, owner};

    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(prefix.path()).constData(), 65534, 65534), 0);
    const Ran installed = run(QStringLiteral("setpriv"),
                              asNobody + QStringList{QStringLiteral("cmake"), QStringLiteral("--install"), build,
                                                     QStringLiteral("--prefix"), prefix.path()});
    EXPECT_EQ(installed.code, 0) << installed.output.toStdString();

    const QString entry = prefix.filePath(QStringLiteral("share/applications/brevant.desktop"));
    const Ran validated = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(validated.code, 0) << validated.output.toStdString();
    EXPECT_TRUE(validated.output.trimmed().isEmpty()) << validated.output.toStdString();
    EXPECT_TRUE(contents(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/brevant.svg"))).contains("<svg"));
    for (const int size : {48, 64, 128, 256})
        EXPECT_EQ(QImage(prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/brevant.png").arg(size))).size(),
                  QSize(size, size));
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("bin/Brevant"))).isExecutable());
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("share/brevant/help/index.htm"))).isFile());
}

TEST_F(Installed, TheProgramsStartFromThereOnANewDataFolderAndReadTheInstalledFiles)
{
    const QProcessEnvironment env = programEnvironment();
    const Ran setup = run(path(QStringLiteral("bin/brevant-setup")), {}, env);
    ASSERT_EQ(setup.code, 0) << setup.output.toStdString();
    const QString data = Folders::defaultDataFolder();
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("bvn.mdb")).isFile());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("response.mdb")).isFile());
    // The clip art the first start unpacks comes from the installed files.
    EXPECT_EQ(contents(data + QStringLiteral("graphics.zip")), contents(path(QStringLiteral("share/brevant/graphics.zip"))));

    // With quotations on, the window's first line comes from the installed quotation file, and
    // the window notes the quotation shown only once it has read that file.
    Registry::write(Registry::Root::CurrentUser, kSettingsKey, QStringLiteral("QActive"), QStringLiteral("1"), Registry::String);
    QProcess brevant;
    brevant.setProcessEnvironment(env);
    brevant.start(path(QStringLiteral("bin/Brevant")), {});
    ASSERT_TRUE(brevant.waitForStarted()) << brevant.errorString().toStdString();
    const auto noted = [] {
        return Registry::read(Registry::Root::CurrentUser, kSettingsKey, QStringLiteral("LastQActive")).isValid();
    };
    for (QDeadlineTimer deadline(60000); !noted() && brevant.state() == QProcess::Running && !deadline.hasExpired();)
        QTest::qWait(50);
    const bool running = brevant.state() == QProcess::Running;
    brevant.kill();
    brevant.waitForFinished(10000);
    EXPECT_TRUE(running) << "Brevant ended by itself: " << brevant.readAllStandardError().toStdString();
    EXPECT_TRUE(noted()) << "the installed quotation file was not read";
}
