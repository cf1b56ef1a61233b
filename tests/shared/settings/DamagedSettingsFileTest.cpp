// A settings file that is there but cannot be read is never lost: its bytes are kept beside it,
// under a name no earlier copy holds, before a save can write over it, and the report of the damage
// names the copy. The program's own reporter asks about one damage once a run.

#include "support/SettingsFileFixture.h"

#include "platform/BvnError.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/settings/clsSettings.h"
#include "shared/settings/modBrevant.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace SettingsFileFixture;

namespace {

void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(dataFolder() + "Settings");
    QFile f(settingsPath(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString damageReport(const QString &fileName, const QString &keptAs)
{
    return "The settings file " + settingsPath(fileName) + " is damaged (cannot uncompress corrupt data) and cannot be read. "
           "A copy of it is kept as " + settingsPath(keptAs) + ".";
}

}

TEST(DamagedSettingsFile, IsKeptUnderAFreeNameBeforeASaveWritesOverIt)
{
    const QByteArray damaged = "no compressed string at all";
    const struct {
        const char *why;
        std::vector<std::pair<const char *, QByteArray>> earlier; // copies already beside it
        const char *keptAs;
    } cases[] = {
        {"no earlier copy", {}, "p1.bvl.damaged"},
        {"an earlier copy of other bytes is never written over", {{"p1.bvl.damaged", "older damage"}}, "p1.bvl.damaged.1"},
        {"nor are two", {{"p1.bvl.damaged", "older damage"}, {"p1.bvl.damaged.1", "old damage"}}, "p1.bvl.damaged.2"},
        {"a copy of the same bytes is the copy", {{"p1.bvl.damaged", damaged}}, "p1.bvl.damaged"},
        {"also after an earlier copy of other bytes",
         {{"p1.bvl.damaged", "older damage"}, {"p1.bvl.damaged.1", damaged}}, "p1.bvl.damaged.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QDir(dataFolder() + "Settings").removeRecursively();
        QStringList expectedFiles = {"p1.bvl", c.keptAs};
        for (const auto &[name, bytes] : c.earlier) {
            writeBytes(name, bytes);
            expectedFiles << name;
        }
        expectedFiles.removeDuplicates();
        expectedFiles.sort();
        writeBytes("p1.bvl", damaged);

        ScopedReporter reporter({clsSettings::AnswerContinue});
        clsSettings s;
        s.setWorkingFolder(dataFolder());
        s.setPublicationID(1);
        ASSERT_EQ(reporter.reports().size(), 1u);
        EXPECT_EQ(reporter.reports()[0].description, damageReport("p1.bvl", c.keptAs));
        s.m_sWebFileName = "news.htm";
        s.SavePublication();

        EXPECT_EQ(fileBytes(c.keptAs), damaged);
        for (const auto &[name, bytes] : c.earlier)
            if (QLatin1String(name) != QLatin1String(c.keptAs)) {
                EXPECT_EQ(fileBytes(name), bytes) << name;
            }
        // A copy made holds what the file held, passwords perhaps: the user's alone, as the file is.
        if (c.earlier.empty()) {
            EXPECT_EQ(QFileInfo(settingsPath(c.keptAs)).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                      QFile::ReadOwner | QFile::WriteOwner);
        }
        EXPECT_EQ(QDir(dataFolder() + "Settings").entryList(QDir::Files, QDir::Name), expectedFiles);
        clsSettings again;
        again.setWorkingFolder(dataFolder());
        again.setPublicationID(1);
        EXPECT_EQ(again.m_sWebFileName, "news.htm");
    }
}

// Reading a damaged file keeps it whatever reads it next: a damaged w.bvl, which every settings
// object reads first, is kept before any save of the network settings.
TEST(DamagedSettingsFile, ADamagedNetworkFileIsKeptBeforeItsSave)
{
    writeBytes("w.bvl", "garbage");
    clsSettings s;
    try {
        s.setWorkingFolder(dataFolder());
        ADD_FAILURE() << "read as defaults";
    } catch (const BvnError &e) {
        EXPECT_EQ(e.description(), damageReport("w.bvl", "w.bvl.damaged"));
    }
    s.m_lSMTPPort = 2525;
    s.SaveNetworkSettings();
    EXPECT_EQ(fileBytes("w.bvl.damaged"), "garbage");
    clsSettings again;
    again.setWorkingFolder(dataFolder());
    EXPECT_EQ(again.m_lSMTPPort, 2525);
}

// Many procedures read w.bvl; the user hears of its damage once a run, and each later report goes
// on as the box's default button would. A file read well in between, or damaged anew, is news.
TEST(DamagedSettingsFile, TheProgramsReporterAsksAboutOneDamageOnceARun)
{
    modBrevant::ResetErrorReporter();
    ScopedAnswers answers;
    answers.answerAll(MessageBox::Ignore);
    const auto load = [] {
        return ErrorTrap::call("test_Load", [] {
            clsSettings s;
            s.setWorkingFolder(dataFolder());
        });
    };
    const auto boxesNaming = [&](const QString &keptAs) {
        int n = 0;
        for (const MessageBox::Request &r : answers.seen())
            n += r.text.endsWith(damageReport("w.bvl", keptAs)) ? 1 : 0;
        return n;
    };

    writeBytes("w.bvl", "garbage");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(load()) << "goes on as Ignore does";
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(boxesNaming("w.bvl.damaged"), 1);
    // Each report is still logged.
    QFile log(modBrevant::ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("test_Load"), 4);
    log.close();

    // Other damage, with no good read between.
    writeBytes("w.bvl", "other garbage");
    load();
    load();
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(boxesNaming("w.bvl.damaged.1"), 1);

    // Repaired and read, then the first damage again: the user hears of it again.
    writeRecords("w.bvl", {{"SMTPPort", "2525"}});
    EXPECT_TRUE(load());
    writeBytes("w.bvl", "garbage");
    load();
    load();
    EXPECT_EQ(answers.count(), 3);
    EXPECT_EQ(boxesNaming("w.bvl.damaged"), 2);

    // A new start hears of it anew.
    modBrevant::ResetErrorReporter();
    load();
    EXPECT_EQ(answers.count(), 4);
    modBrevant::ResetErrorReporter();
}
