// scripts/run.sh, the newcomer's first start: it builds what it runs and nothing more. The script
// runs from a copy beside a cmake of the test's own, which notes what it is asked and leaves
// stand-ins of the programs; what it was asked to build is then looked up in this build tree.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFile::ExeOwner);
}

bool copyScript(const QString &name, const QString &to)
{
    return QFile::copy(QStringLiteral(BVN_SCRIPTS_DIR "/") + name, to + name);
}

// Every file ninja reads to build the targets in this build tree.
QStringList inputsOf(const QStringList &targets)
{
    QProcess ninja;
    ninja.setWorkingDirectory(QStringLiteral(BVN_BUILD_DIR));
    ninja.start(QStringLiteral("ninja"), QStringList{QStringLiteral("-t"), QStringLiteral("inputs")} + targets);
    if (!ninja.waitForFinished(60000) || ninja.exitCode() != 0)
        return {QStringLiteral("ninja failed: ") + QString::fromLocal8Bit(ninja.readAllStandardError())};
    return QString::fromLocal8Bit(ninja.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

TEST(RunScript, BuildsOnlyWhatItRunsThenSetsUpAndStartsBrevant)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString scripts = root.filePath(QStringLiteral("scripts/"));
    const QString tools = root.filePath(QStringLiteral("tools/"));
    const QString log = root.filePath(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(scripts) && QDir().mkpath(tools));
    ASSERT_TRUE(copyScript(QStringLiteral("run.sh"), scripts) && copyScript(QStringLiteral("build.sh"), scripts));
    ASSERT_TRUE(writeScript(scripts + QStringLiteral("setup.sh"), "#!/usr/bin/env bash\n"));
    ASSERT_TRUE(writeScript(tools + QStringLiteral("cmake"), R"(#!/usr/bin/env bash
echo "cmake $*" >> "$RUN_LOG"
if [[ "$1" == --build ]]; then
  mkdir -p "$2/bin"
  for program in brevant-setup Brevant; do
    printf '#!/usr/bin/env bash\necho "%s $*" >> "$RUN_LOG"\n' "$program" > "$2/bin/$program"
    chmod +x "$2/bin/$program"
  done
fi
)"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("RUN_LOG"), log);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {scripts + QStringLiteral("run.sh"), QStringLiteral("--from-test")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList steps = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(steps.size(), 4) << steps.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(steps[0].startsWith(QStringLiteral("cmake -S "))) << "configured first";
    EXPECT_EQ(steps[2], QStringLiteral("brevant-setup "));
    EXPECT_EQ(steps[3], QStringLiteral("Brevant --from-test"));

    // What the build was asked for: the named targets, or everything.
    const QStringList build = steps[1].split(QLatin1Char(' '));
    ASSERT_EQ(build.value(1), QStringLiteral("--build")) << steps[1].toStdString();
    const qsizetype named = build.indexOf(QStringLiteral("--target"));
    const QStringList targets = named < 0 ? QStringList{QStringLiteral("all")} : build.mid(named + 1);

    const QStringList inputs = inputsOf(targets);
    for (const QString &program : {QStringLiteral("main/main.cpp"), QStringLiteral("sender/main.cpp"),
                                   QStringLiteral("monitor/main.cpp"), QStringLiteral("tools/brevant-setup.cpp")})
        EXPECT_TRUE(inputs.contains(QStringLiteral(BVN_SOURCE_DIR "/") + program)) << program.toStdString();
    const QString source = QDir::cleanPath(QStringLiteral(BVN_SOURCE_DIR "/..")) + QLatin1Char('/');
    QStringList extra;
    for (const QString &input : inputs)
        if (input.startsWith(source + QStringLiteral("tests/")) || input.startsWith(source + QStringLiteral("bench/")))
            extra << input;
    EXPECT_TRUE(extra.isEmpty()) << "built for a first start: " << extra.mid(0, 5).join(QLatin1Char('\n')).toStdString();
}
