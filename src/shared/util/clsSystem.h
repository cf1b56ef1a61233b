#pragma once

#include <QString>
#include <QStringList>

// The system report appended to support requests, and the facts it is made of. Every
// member reads the machine afresh: /etc/os-release, /proc/cpuinfo, /proc/meminfo, the
// mounted volumes, the user and host names.
class clsSystem
{
public:
    virtual ~clsSystem() = default;

    // The report: one "label = value" line per fact (labels padded to 21 characters), then a
    // block per mounted volume; every line ends in CR LF.
    QString MySystemInfo();

    // strPlatform gets the short version code (modExtLib::GetWindowsVersionCode); the numbers
    // are left as they are.
    void WinVer(qint16 &intMajor, qint16 &intMinor, QString &strPlatform);
    // The name of the operating system as /etc/os-release gives it (else Qt's product name).
    QString OperatingSystemName();
    // Memory load in percent, total and available physical memory in kilobytes.
    void FreeMemory(quint8 &btePercentUsed, qint64 &lngTotalRam, qint64 &lngFreeRam);
    // The processor's model name (left unchanged when none can be read), the number of
    // processors online and the mask of the processors this program may run on (the first 32).
    void SystemInfo(QString &strProcessor, qint32 &lngNumOfProcessors, qint32 &lngActiveProcessor);
    // The keyboard type text of the console keyboard model; empty when unknown.
    QString KeyboardType();
    quint8 FunctionKeys();
    // Names and folders as read into a 50-character buffer: a name that does not fit is empty,
    // a folder that does not fit is "/". Folders end in '/'.
    QString UserName();
    QString ComputerName();
    QString WinDir();
    QString SystemDir();
    QString TempDir();
    // "Removable drive", "Fixed drive", "Network drive", "CD-ROM drive" or "RAM-disk" for the
    // root of a mounted volume; empty for anything else.
    virtual QString DriveType(const QString &strRoot);

protected:
    // The roots of the mounted volumes (with a trailing '/'), in mount order, at most 100.
    virtual QStringList LogicalDrives();

private:
    QString ListDrives();
    void CountDrives(qint32 &removable, qint32 &fixed, qint32 &cdrom, qint32 &ram, qint32 &network);
};
