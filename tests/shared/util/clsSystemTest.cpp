/*
 * Tests the text report of clsSystem and the single queries behind it. FakeDrives replaces the two
 * virtual drive methods, so the drive counts and blocks are known in advance while the other
 * report lines still describe the real machine. The remaining tests use a plain clsSystem and
 * check only what holds on differing machines. The last one changes TMPDIR for the whole process
 * and puts it back.
 */
#include "shared/util/clsSystem.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// A machine with the drives the test names.
class FakeDrives : public clsSystem
{
public:
    explicit FakeDrives(std::vector<std::pair<QString, QString>> drives) : m_drives(std::move(drives)) {}

    // The root must match exactly, closing slash included. An unknown root gives a null string,
    // which compares equal to the empty type that a listed drive may have.
    QString DriveType(const QString &root) override
    {
        for (const auto &[r, type] : m_drives)
            if (r == root)
                return type;
        return QString();
    }

protected:
    // Keeps the order of the list, which the order of the expected disk blocks relies on.
    QStringList LogicalDrives() override
    {
        QStringList roots;
        for (const auto &d : m_drives)
            roots << d.first;
        return roots;
    }

private:
    std::vector<std::pair<QString, QString>> m_drives;
};

// Gives the rest of the first line that starts with the label, so the label has to include the
// padding and "= ". A line that is absent gives "<missing>", which keeps it apart from a line with
// an empty value.
QString valueOf(const QString &report, const QString &label)
{
    for (const QString &line : report.split("\r\n"))
        if (line.startsWith(label))
            return line.mid(label.size());
    return "<missing>";
}

QString osReleaseName()
{
    QFile f("/etc/os-release");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // 12 is the length of PRETTY_NAME= and the quotes are dropped, so PRETTY_NAME="Some Linux"
    // gives Some Linux.
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n'))
        if (line.startsWith("PRETTY_NAME="))
            return line.mid(12).remove('"');
    return QString();
}

}

TEST(SystemReport, LinesCountsAndDriveBlocks)
{
    // The drive with an empty type gets a block of its own but adds to none of the counts: four
    // blocks, counts that sum to three.
    FakeDrives machine({{"/", "Fixed drive"}, {"/media/usb/", "Removable drive"}, {"/mnt/share/", "Network drive"},
                        {"/proc/", ""}});
    const QString report = machine.MySystemInfo();
    ASSERT_TRUE(report.endsWith("\r\n"));

    const QStringList lines = report.split("\r\n");
    const QStringList labels = {"Operating System", "User name", "Windows Directory", "System Directory",
                                "Temp Directory", "Keyboard Type", "Functionkeys", "Computername",
                                "Number of Processors", "Active Processor", "Processor Type", "Total RAM",
                                "Free RAM", "RAM used"};
    // Each label is padded to 21 columns and followed by "= ", 23 characters in all.
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(lines[i].left(23), labels[i].leftJustified(21) + "= ") << i;
    EXPECT_EQ(lines[14], "");
    const QStringList counts = {"Removable drives     = 1", "Fixed drives         = 1", "CD-ROM drives        = 0",
                                "RAM drives           = 0", "Network drives       = 1"};
    EXPECT_EQ(lines.mid(15, 5), counts);
    const QStringList blocks = {"", "Disk /", "Drive Type           = Fixed drive",
                                "", "Disk /media/usb/", "Drive Type           = Removable drive",
                                "", "Disk /mnt/share/", "Drive Type           = Network drive",
                                "", "Disk /proc/", "Drive Type           = ", ""};
    EXPECT_EQ(lines.mid(20), blocks);

    EXPECT_EQ(valueOf(report, "Operating System     = "), osReleaseName());
    EXPECT_TRUE(valueOf(report, "Total RAM            = ").endsWith(" Kb"));
    EXPECT_TRUE(valueOf(report, "RAM used             = ").endsWith(" %"));
    EXPECT_EQ(valueOf(report, "Windows Directory    = "), "/");

    FakeDrives single(std::vector<std::pair<QString, QString>>{{"/", "Fixed drive"}});
    EXPECT_EQ(single.MySystemInfo().count("Disk "), 1);
}

TEST(SystemReport, ThisMachine)
{
    clsSystem sys;
    const QString report = sys.MySystemInfo();
    EXPECT_TRUE(report.contains("\r\nDisk /\r\n")) << report.toStdString();
    // The leading line end counts "Disk " only where it starts a line.
    const int disks = int(report.count("\r\nDisk "));
    int counted = 0;
    for (const char *label : {"Removable drives     = ", "Fixed drives         = ", "CD-ROM drives        = ",
                              "RAM drives           = ", "Network drives       = "})
        counted += valueOf(report, label).toInt();
    // Drives with an empty type are listed but not counted, so they are taken off: five blocks,
    // two of them without a type, must give counts that sum to three.
    EXPECT_EQ(counted, disks - int(report.count("Drive Type           = \r\n")));

    quint8 percent = 0;
    qint64 total = 0, free = 0;
    sys.FreeMemory(percent, total, free);
    EXPECT_GT(total, 0);
    EXPECT_LE(free, total);
    EXPECT_LE(percent, 100);

    QString processor;
    qint32 count = 0, mask = 0;
    sys.SystemInfo(processor, count, mask);
    EXPECT_FALSE(processor.isEmpty());
    EXPECT_GE(count, 1);
    EXPECT_NE(mask, 0);

    // Arbitrary start values that show WinVer leaves both numbers untouched and fills in only the
    // platform.
    qint16 major = 7, minor = 9;
    QString platform;
    sys.WinVer(major, minor, platform);
    EXPECT_EQ(platform, "32");
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 9);

    EXPECT_FALSE(sys.UserName().isEmpty());
    EXPECT_FALSE(sys.ComputerName().isEmpty());
    EXPECT_TRUE(sys.SystemDir().endsWith('/'));
    const QString keyboard = sys.KeyboardType();
    EXPECT_EQ(sys.FunctionKeys(), keyboard.isEmpty() ? 0 : 12);
}

TEST(SystemReport, DriveTypeOnlyForVolumeRoots)
{
    clsSystem sys;
    EXPECT_FALSE(sys.DriveType("/").isEmpty());
    EXPECT_EQ(sys.DriveType(TestEnvironment::home()), "");
    EXPECT_EQ(sys.DriveType("/no/such/folder/"), "");
    EXPECT_EQ(sys.DriveType(""), "");
    // A RAM file system, where the machine has one mounted.
    QFile mounts("/proc/self/mounts");
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The fields are device, mount point and type. The size check also skips the empty piece
        // after the last line end. Without a tmpfs on /dev/shm nothing is compared here.
        if (f.size() > 2 && f[2] == "tmpfs" && f[1] == "/dev/shm") {
            EXPECT_EQ(sys.DriveType("/dev/shm/"), "RAM-disk");
            EXPECT_EQ(sys.DriveType("/dev/shm"), "RAM-disk");
        }
    }
}

TEST(SystemReport, FoldersTooLongForTheBufferReadAsTheSeparator)
{
    clsSystem sys;
    // A null value means TMPDIR was not set, which differs from set but empty, so the restore
    // below can tell whether to unset it.
    const QByteArray saved = qgetenv("TMPDIR");
    const QString shortTemp = TestEnvironment::home() + "t";
    // The 60 letters alone make this path too long, wherever the home folder is.
    const QString longTemp = TestEnvironment::home() + QString(60, 'x');
    QDir().mkpath(shortTemp);
    QDir().mkpath(longTemp);
    qputenv("TMPDIR", shortTemp.toLocal8Bit());
    const QString fits = sys.TempDir();
    qputenv("TMPDIR", longTemp.toLocal8Bit());
    const QString tooLong = sys.TempDir();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    // The home folder may itself be long, so the short path is compared only when it is under 50
    // characters.
    if (shortTemp.size() < 50) {
        EXPECT_EQ(fits, shortTemp + "/");
    }
    // A path that does not fit gives the bare separator, not a path cut short.
    EXPECT_EQ(tooLong, "/");
}
