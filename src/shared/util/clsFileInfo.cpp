/*
 * Gives version texts for the program's own executables, built from compile-time version numbers
 * rather than read out of the file. Load checks that the file exists and hands over to
 * ReadVersionInfo, which clears all fields and fills them when name and folder both match;
 * QueryValue then looks the texts up by name.
 */
#include "shared/util/clsFileInfo.h"

#include "shared/util/modExtLib_Files.h"
#include "platform/Folders.h"

#include <QFileInfo>

#include <exception>

namespace {

// The program a file is, when it is one of ours lying beside the programs; else empty.
QString ownProgram(const QString &path)
{
    // The ".exe" ending is optional and case is ignored, so "brevsend.EXE" yields "Brevsend",
    // spelled as in the list.
    const QFileInfo fi(path);
    QString name = fi.fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    static const QString programs[] = {QStringLiteral("Brevant"), QStringLiteral("Brevsend"),
                                       QStringLiteral("Brevwatch")};
    // Canonical paths make links to the same folder compare equal. They are empty for paths that
    // do not exist, so without the isEmpty() test two missing folders would match.
    const QString folder = fi.canonicalPath();
    bool beside = false;
    for (const QString &f : {Folders::resourceFolder(), Folders::programFolder()})
        if (!folder.isEmpty() && QFileInfo(f).canonicalFilePath() == folder)
            beside = true;
    if (!beside)
        return QString();
    for (const QString &p : programs)
        if (name.compare(p, Qt::CaseInsensitive) == 0)
            return p;
    return QString();
}

}

QString clsFileInfo::ProgramVersion()
{
    // The widths are minimums: 3, 12 and 45 give "3.12.0045", and a longer number is not cut.
    return QStringLiteral("%1.%2.%3")
        .arg(BVN_VERSION_MAJOR)
        .arg(BVN_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(BVN_VERSION_PATCH, 4, 10, QLatin1Char('0'));
}

void clsFileInfo::Load(const QString &path)
{
    // Returning here leaves the fields from an earlier Load in place, because clearing happens in
    // ReadVersionInfo.
    if (modExtLib::FileExists(path) == 0)
        return;
    try {
        ReadVersionInfo(path);
    } catch (const std::exception &) {
        // A file whose texts cannot be read simply has none.
    }
}

bool clsFileInfo::ReadVersionInfo(const QString &path)
{
    *this = clsFileInfo();
    const QString program = ownProgram(path);
    if (!program.isEmpty()) {
        FileDescription = program;
        FileVersion = ProgramVersion();
        InternalName = program;
        OriginalFileName = QFileInfo(path).fileName();
        ProductName = QStringLiteral("Brevant");
        ProductVersion = ProgramVersion();
    }
    return !ProductVersion.trimmed().isEmpty();
}

QString clsFileInfo::QueryValue(const QString &name) const
{
    // The table points into this object and lives just for the call; the caller gets a copy. Key
    // spelling can differ from the member's, as with "OriginalFilename".
    const struct { const char *key; const QString *value; } fields[] = {
        {"CompanyName", &CompanyName},       {"FileDescription", &FileDescription},
        {"FileVersion", &FileVersion},       {"InternalName", &InternalName},
        {"LegalCopyright", &LegalCopyright}, {"OriginalFilename", &OriginalFileName},
        {"ProductName", &ProductName},       {"ProductVersion", &ProductVersion},
    };
    for (const auto &f : fields)
        if (name.compare(QLatin1String(f.key), Qt::CaseInsensitive) == 0)
            return *f.value;
    return QString();
}
