/*
 * Gathers facts about a Linux machine and sets them out as one text report. MySystemInfo drives
 * the work: it has the memory, processor and drive figures filled in first, then writes the
 * labelled lines and ends with a block per drive. The facts come from small file-local readers of
 * /proc and of shell-style settings files, from Qt and from system calls. Nothing is kept between
 * calls, so two calls can differ. Drives pass through the virtual LogicalDrives and DriveType, so
 * a subclass that replaces these changes both the counts and the list.
 */
#include "shared/util/clsSystem.h"

#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_System.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include <pwd.h>
#include <sched.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

constexpr int kBuffer = 50;       // the buffer names and folders were read into
constexpr int kMaxDrives = 100;

enum DriveKind { Removable = 2, Fixed = 3, Network = 4, CdRom = 5, RamDisk = 6 };

// "key: value" lines of a /proc file; the first line with the key wins.
QString procValue(const QString &file, const QString &key)
{
    // A file that cannot be opened reads the same as a missing key: an empty string, on which the
    // callers base their fallbacks.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The key is trimmed because /proc/cpuinfo pads it before the colon: "model name\t: X" has
        // the key "model name". Only the first colon splits the line, so a value may hold more of
        // them.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

// KEY=value and KEY="value" lines of a shell-style settings file.
QString shellValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        // The "=" is part of the test, so a longer key that merely begins with this one does not
        // match.
        if (!t.startsWith(key + QLatin1Char('=')))
            continue;
        QString v = t.mid(key.size() + 1).trimmed();
        // Quotes come off only as a matching pair; the size test keeps a value that is one lone
        // quote from counting as both ends.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return QString();
}

// Up to 49 characters pass, as the 50th place of the buffer is left for the end mark; a name of 50
// comes back empty.
QString fitName(const QString &name)
{
    return name.size() < kBuffer ? name : QString();
}

// The length is measured before the separator is added, so a folder of 49 characters still fits.
// An empty folder stays empty rather than turning into "/".
QString fitFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QString f = modExtLib::AddBackslash(folder);
    // A folder longer than the buffer came back as nothing, with the separator appended.
    return folder.size() < kBuffer ? f : QStringLiteral("/");
}

// Resolves links first, since /sys/class/block lists devices under their kernel names and a volume
// may be mounted through a link. A device outside /dev/, or one that no longer exists, counts as
// not removable.
bool isRemovableDevice(const QString &device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    // A partition's folder lies inside its disk's folder, which says whether it is removable.
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // Two levels are enough: a whole disk has the "removable" file in its own folder, while for a
    // partition such as sdb1 the first open fails and the second round finds it in sdb. The first
    // file that opens decides.
    for (int level = 0; level < 2 && !sys.isEmpty(); ++level) {
        QFile f(sys + QStringLiteral("/removable"));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
        sys = QFileInfo(sys).path();
    }
    return false;
}

// The order of the tests matters. The file system type goes first, because an optical drive is
// usually flagged removable as well and would otherwise be reported as a removable drive. Fixed is
// what remains, including volumes that have no device under /dev/.
int driveKind(const QStorageInfo &volume)
{
    const QString fs = QString::fromLatin1(volume.fileSystemType()).toLower();
    static const QStringList network = {
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smbfs"),     QStringLiteral("smb3"),      QStringLiteral("ncpfs"),
        QStringLiteral("afs"),       QStringLiteral("9p"),        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),
        QStringLiteral("davfs"),     QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.glusterfs"),
    };
    if (network.contains(fs))
        return Network;
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf"))
        return CdRom;
    if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs"))
        return RamDisk;
    if (isRemovableDevice(QString::fromLocal8Bit(volume.device())))
        return Removable;
    return Fixed;
}

// CountDrives compares against these texts as well as the report printing them, so each kind needs
// a text of its own.
QString driveTypeText(int kind)
{
    switch (kind) {
    case Removable: return QStringLiteral("Removable drive");
    case Fixed: return QStringLiteral("Fixed drive");
    case Network: return QStringLiteral("Network drive");
    case CdRom: return QStringLiteral("CD-ROM drive");
    case RamDisk: return QStringLiteral("RAM-disk");
    default: return QString();
    }
}

// The console keyboard model, as the system's keyboard settings name it.
int keyboardCode()
{
    // A model of "pc105" gives 4 and "jp106" gives 7. A missing file or key gives an empty model
    // and so 0, which KeyboardType turns into an empty text and FunctionKeys into 0.
    const QString model = shellValue(QStringLiteral("/etc/default/keyboard"), QStringLiteral("XKBMODEL")).toLower();
    if (model.startsWith(QLatin1String("pc10")))
        return 4; // 101 to 105 keys: the enhanced keyboard
    if (model.startsWith(QLatin1String("jp")))
        return 7;
    return 0;
}

}

void clsSystem::WinVer(qint16 &, qint16 &, QString &strPlatform)
{
    strPlatform = modExtLib::GetWindowsVersionCode();
}

QString clsSystem::OperatingSystemName()
{
    QString name = shellValue(QStringLiteral("/etc/os-release"), QStringLiteral("PRETTY_NAME"));
    if (name.isEmpty())
        name = QSysInfo::prettyProductName();
    return name;
}

void clsSystem::FreeMemory(quint8 &btePercentUsed, qint64 &lngTotalRam, qint64 &lngFreeRam)
{
    // The value reads like "16384000 kB"; the part before the first blank is the number. A missing
    // key yields 0, which the steps below take as not available.
    const auto kb = [](const QString &key) {
        return procValue(QStringLiteral("/proc/meminfo"), key).section(QLatin1Char(' '), 0, 0).toLongLong();
    };
    const qint64 total = kb(QStringLiteral("MemTotal"));
    qint64 available = kb(QStringLiteral("MemAvailable"));
    // Older kernels do not report MemAvailable; free memory plus buffers and page cache stands in
    // for it.
    if (available == 0)
        available = kb(QStringLiteral("MemFree")) + kb(QStringLiteral("Buffers")) + kb(QStringLiteral("Cached"));
    lngTotalRam = total;
    // The estimate is capped at the total so that the used share cannot go below zero, which the
    // unsigned percentage could not hold. With 16000000 in total and 4000000 free, the result is
    // 75.
    lngFreeRam = qMin(available, total);
    btePercentUsed = total > 0 ? quint8(qRound(100.0 * double(total - lngFreeRam) / double(total))) : 0;
}

void clsSystem::SystemInfo(QString &strProcessor, qint32 &lngNumOfProcessors, qint32 &lngActiveProcessor)
{
    QString model;
    // The key that names the processor depends on the architecture, so they are tried in turn
    // until one has a value.
    for (const char *key : {"model name", "Processor", "cpu model", "Hardware"}) {
        model = procValue(QStringLiteral("/proc/cpuinfo"), QString::fromLatin1(key));
        if (!model.isEmpty())
            break;
    }
    if (model.isEmpty())
        model = QSysInfo::currentCpuArchitecture();
    if (!model.isEmpty())
        strProcessor = model;

    // sysconf returns -1 on failure; at least one processor is reported in any case.
    lngNumOfProcessors = qint32(qMax(1L, sysconf(_SC_NPROCESSORS_ONLN)));

    // Bit n stands for processor n, so a program allowed on processors 0 to 3 gets 15. If the
    // affinity cannot be read the mask stays 0. It is built unsigned so that the shift into bit 31
    // is well defined.
    quint32 mask = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < 32; ++cpu)
            if (CPU_ISSET(cpu, &set))
                mask |= 1u << cpu;
    }
    lngActiveProcessor = qint32(mask);
}

QString clsSystem::KeyboardType()
{
    switch (keyboardCode()) {
    case 1: return QStringLiteral("IBM PC/XT or compatible (83 key)");
    case 2: return QStringLiteral("Olivetti \"ico\" (102 key)");
    case 3: return QStringLiteral("IBM PC/AT or compatible (84 key)");
    case 4: return QStringLiteral("IBM enhanced (101 or 102 key)");
    case 5: return QStringLiteral("Nokia 1050 or compatible");
    case 6: return QStringLiteral("Nokia 9140 or compatible");
    case 7: return QStringLiteral("Japanese");
    default: return QString();
    }
}

quint8 clsSystem::FunctionKeys()
{
    const int code = keyboardCode();
    return (code == 4 || code == 7) ? 12 : 0;
}

QString clsSystem::UserName()
{
    QString name;
    // The account is that of the effective user id. An id without a passwd entry, as can happen in
    // containers, falls back to the USER variable. The entry lives in storage that later lookups
    // reuse, so the name is copied at once.
    if (const passwd *pw = getpwuid(geteuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = QString::fromLocal8Bit(qgetenv("USER"));
    return fitName(name);
}

QString clsSystem::ComputerName()
{
    return fitName(QSysInfo::machineHostName());
}

QString clsSystem::WinDir()
{
    return fitFolder(modExtLib::GetWindowsFolder());
}

QString clsSystem::SystemDir()
{
    return fitFolder(modExtLib::RemoveBackslash(modExtLib::GetSystemFolder()));
}

QString clsSystem::TempDir()
{
    return fitFolder(QDir::tempPath());
}

QString clsSystem::DriveType(const QString &strRoot)
{
    if (strRoot.isEmpty())
        return QString();
    const QStorageInfo volume(strRoot);
    // QStorageInfo accepts any path and describes the volume that holds it, so a plain folder
    // would get its volume's type. Comparing the roots turns such paths away; both sides get the
    // separator so that "/mnt/usb" and "/mnt/usb/" are equal.
    if (!volume.isValid() || modExtLib::AddBackslash(volume.rootPath()) != modExtLib::AddBackslash(strRoot))
        return QString();
    return driveTypeText(driveKind(volume));
}

QStringList clsSystem::LogicalDrives()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // The same root can be listed more than once when one volume is mounted over another; it
        // is taken once, so no drive is counted twice.
        const QString root = modExtLib::AddBackslash(volume.rootPath());
        // Single files mounted into the tree (as containers do) are no drives.
        if (!volume.isValid() || !QFileInfo(root).isDir() || roots.contains(root))
            continue;
        roots << root;
        if (roots.size() == kMaxDrives)
            break;
    }
    return roots;
}

// Adds to the counters without resetting them, so the caller must pass them in as zero. A volume
// whose type comes back empty is counted nowhere.
void clsSystem::CountDrives(qint32 &removable, qint32 &fixed, qint32 &cdrom, qint32 &ram, qint32 &network)
{
    for (const QString &root : LogicalDrives()) {
        const QString type = DriveType(root);
        if (type == driveTypeText(Removable))
            ++removable;
        else if (type == driveTypeText(Fixed))
            ++fixed;
        else if (type == driveTypeText(CdRom))
            ++cdrom;
        else if (type == driveTypeText(RamDisk))
            ++ram;
        else if (type == driveTypeText(Network))
            ++network;
    }
}

QString clsSystem::ListDrives()
{
    QString out;
    // Each block opens with a line break, which leaves a blank line between it and the text before
    // it.
    for (const QString &root : LogicalDrives())
        out += kCrLf + QStringLiteral("Disk ") + root + kCrLf + QStringLiteral("Drive Type           = ") + DriveType(root)
               + kCrLf;
    return out;
}

QString clsSystem::MySystemInfo()
{
    // The starting values matter: SystemInfo may leave the processor text untouched, and
    // CountDrives only increments.
    quint8 percentUsed = 0;
    qint64 totalRam = 0, freeRam = 0;
    FreeMemory(percentUsed, totalRam, freeRam);
    QString processor;
    qint32 processors = 0, activeProcessor = 0;
    SystemInfo(processor, processors, activeProcessor);
    qint32 removable = 0, fixed = 0, cdrom = 0, ram = 0, network = 0;
    CountDrives(removable, fixed, cdrom, ram, network);

    const auto line = [](const char *label, const QString &value) {
        return QString::fromLatin1(label) + value + kCrLf;
    };
    QString s;
    s += line("Operating System     = ", OperatingSystemName());
    s += line("User name            = ", UserName());
    s += line("Windows Directory    = ", WinDir());
    s += line("System Directory     = ", SystemDir());
    s += line("Temp Directory       = ", TempDir());
    s += line("Keyboard Type        = ", KeyboardType());
    s += line("Functionkeys         = ", QString::number(FunctionKeys()));
    s += line("Computername         = ", ComputerName());
    s += line("Number of Processors = ", QString::number(processors));
    s += line("Active Processor     = ", QString::number(activeProcessor));
    s += line("Processor Type       = ", processor);
    s += line("Total RAM            = ", QString::number(totalRam) + QStringLiteral(" Kb"));
    s += line("Free RAM             = ", QString::number(freeRam) + QStringLiteral(" Kb"));
    // The extra line break sets the drive counts apart from the facts above them.
    s += line("RAM used             = ", QString::number(percentUsed) + QStringLiteral(" %")) + kCrLf;
    s += line("Removable drives     = ", QString::number(removable));
    s += line("Fixed drives         = ", QString::number(fixed));
    s += line("CD-ROM drives        = ", QString::number(cdrom));
    s += line("RAM drives           = ", QString::number(ram));
    s += line("Network drives       = ", QString::number(network));
    // The volumes are read again here, so one mounted or removed since CountDrives ran can make
    // the list differ from the counts.
    s += ListDrives();
    return s;
}
