#include "shared/settings/clsSettings.h"

#include "shared/settings/clsAccounts.h"
#include "shared/settings/clsContentAreas.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"
#include "platform/WriteFailure.h"
#include "shared/settings/DamagedSettingsFiles.h"
#include "shared/settings/SettingsErrors.h"
#include "shared/settings/clsSettings_Fields.h"
#include "shared/settings/modZlib.h"
#include "shared/util/modExtLib_Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zlib.h>

namespace {

constexpr char kRecordMark = '\x02';
constexpr char kKeyEnd = '\0';

[[noreturn]] void raiseFileError(const QFileDevice &file, const QString &path, const char *procedure)
{
    long number = BvnErr::PathFileAccess;
    QString text = QStringLiteral("Path/File access error");
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        number = BvnErr::PathNotFound;
        text = QStringLiteral("Path not found");
    } else if (file.error() == QFileDevice::OpenError && !folder.isWritable()) {
        number = BvnErr::PermissionDenied;
        text = QStringLiteral("Permission denied");
    }
    throw BvnError(number, text + QStringLiteral(": ") + path + QStringLiteral(" (") + file.errorString() + ')',
                   QString::fromLatin1(procedure));
}

}

// ---- Fields -------------------------------------------------------------------------------------

namespace SettingsFields {

// The substitution every settings file's keys and values pass through: a character's
// position in this table (from 1) plus 31 is the code written for it. All three programs
// read each other's files, so the table never changes. It holds the printable ASCII
// characters, the accented letters of Windows-1252 and its common punctuation and signs.
const QString &substitutionTable()
{
    static const QString table = QString::fromUtf16(
        u"z!}\u00DF4\u00CA*GXM\u00DAZ\u00B0\u2020P\u00E4\u2014Q\u00DB\u00DE\u00DC\u00FE\u201C\u00E1p="
        u"\u00EB\u00D5['\u20AC\u00A9afqJ\u00C2&C0\u0153\u00C4\u2022\u017E\u00C8x\u00ECs-l78\u00FF\u00F7"
        u"\u2018\u017Dd~y\u00E9\u00AE)t\u00FC\u00D7\u00EE+n\u00E5\u00D9 b\u00F6v;BI\u00A5<\u2013\u00BF"
        u"\u00C5\u00E2.\u00D6\u201A\u201EW\u00A1O\u00C3\u00C1\u00CC\u00A7\u2122\u00ED\u00F8{>\u00AB\u00D4"
        u"\\V\u00C7\u00D8e\u00A3\u00D29\u00FAc2\u2026\u00D0S\u00F2\u0160?gA:\u00E0\u00CE\u00D1N\u00E7"
        u"\u0178HU\u00F0\u00BB6L\u2019\u201D\u00E6\u2030\u00F3\u00FB(\"\u00F1Ru\u00DD1\u00A0\u00F4m\u0152"
        u"@\u00CDY\u00F5\u00E8w,\u00CB\u00EF\u00A2|F%K_\u00E3^3\u00D3Dk\u0161`#EhT]i\u00B1\u00C6\u00CF"
        u"\u00EA$\u00C0/o\u00C95jr\u00FD\u00F9");
    return table;
}

bool readNumber(const QString &value, qint32 &out)
{
    if (value.trimmed().isEmpty() || !VB::IsNumeric(value))
        return false;
    out = VB::CLng(value);
    return true;
}

void setDefaults(clsSettings &settings, std::span<const Field> fields)
{
    for (const Field &f : fields) {
        if (f.text)
            settings.*f.text = QString::fromLatin1(f.textDefault);
        else
            settings.*f.number = f.numberDefault;
    }
}

const Field *find(std::span<const Field> fields, const QString &key)
{
    for (const Field &f : fields)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

void apply(clsSettings &settings, const Field &field, const QString &value)
{
    if (field.text) {
        settings.*field.text = value;
        return;
    }
    qint32 n = 0;
    if (readNumber(value, n))
        settings.*field.number = n;
    else if (!field.keepWhenNotNumeric)
        settings.*field.number = field.fallback;
}

clsSettings::Records records(const clsSettings &settings, std::span<const Field> fields)
{
    clsSettings::Records out;
    out.reserve(fields.size());
    for (const Field &f : fields)
        out.append({QString::fromLatin1(f.key), f.text ? settings.*f.text : QString::number(settings.*f.number)});
    return out;
}

}

// ---- Life ---------------------------------------------------------------------------------------

clsSettings::clsSettings() : m_sSubstitutionTable(SettingsFields::substitutionTable()) {}

clsSettings::~clsSettings() = default;

void clsSettings::setErrorReporter(ErrorReporter reporter)
{
    SettingsErrors::setReporter(std::move(reporter));
}

bool clsSettings::trapped(const char *procedure, const std::function<void()> &step) const
{
    return SettingsErrors::trapped(procedure, step);
}

clsAccounts &clsSettings::Accounts()
{
    if (!m_oAccounts)
        m_oAccounts = std::make_unique<clsAccounts>();
    return *m_oAccounts;
}

clsContentAreas &clsSettings::ContentAreas()
{
    if (!m_oContentAreas)
        m_oContentAreas = std::make_unique<clsContentAreas>();
    return *m_oContentAreas;
}

void clsSettings::AddColor(qint32 color)
{
    const QString text = QString::number(color);
    if (m_sColorArray.isEmpty())
        m_sColorArray = text;
    else if (!m_sColorArray.split(QLatin1Char('\t')).contains(text))
        m_sColorArray += QLatin1Char('\t') + text;
}

// ---- Folder ---------------------------------------------------------------------------------------

void clsSettings::setWorkingFolder(const QString &folder)
{
    // An empty folder leaves a relative "Settings/" (the current folder), never the root.
    const QString base = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString settingsFolder = base + QStringLiteral("Settings/");
    // The files hold passwords: the folder is the user's alone.
    if (QDir().mkpath(settingsFolder))
        QFile::setPermissions(settingsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_sSettingsFolder = settingsFolder;
    RemoveStrayTempFiles(settingsFolder);
    LoadNetworkSettings();
}

int clsSettings::RemoveStrayTempFiles(const QString &settingsFolder)
{
    // The temporary file of a save is the settings file's name, a dot and six letters or
    // digits; a save killed before its rename leaves it behind. One younger than a minute may
    // be another program's save in progress, and any other file is not ours to touch.
    static const QRegularExpression ours(QStringLiteral("^(w|[fdmpat]-?[0-9]+)\\.bvl\\.[A-Za-z0-9]{6}$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QFileInfoList entries = QDir(settingsFolder).entryInfoList({QStringLiteral("*.bvl.*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (!ours.match(entry.fileName()).hasMatch() || entry.isSymLink() || entry.lastModified() >= before)
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

QString clsSettings::WorkingFolder() const
{
    QString f = m_sSettingsFolder;
    if (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return modExtLib::TextBeforeLast(f, QStringLiteral("/"));
}

QString clsSettings::settingsFile(const QString &name) const
{
    return m_sSettingsFolder + name;
}

// ---- Substitution ---------------------------------------------------------------------------------

QByteArray clsSettings::Scramble(const QString &text, const QString &table) const
{
    const QString &t = table.isEmpty() ? m_sSubstitutionTable : table;
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 32) {
            out.append(char(c.unicode()));
            continue;
        }
        const qsizetype position = t.indexOf(c) + 1; // 0 when the table lacks it
        out.append(char(position == 0 ? 31 : position + 31));
    }
    return out;
}

QString clsSettings::Unscramble(const QByteArray &text, const QString &table) const
{
    const QString &t = table.isEmpty() ? m_sSubstitutionTable : table;
    QString out;
    out.reserve(text.size());
    for (char ch : text) {
        const int code = uchar(ch);
        if (code < 32)
            out.append(QChar(code));
        else if (code - 32 < t.size())
            out.append(t.at(code - 32));
    }
    return out;
}

// ---- Records --------------------------------------------------------------------------------------

clsSettings::Records clsSettings::readRecords(const QString &fileName) const
{
    Records records;
    const QString path = settingsFile(fileName);
    const QFileInfo info(path);
    // A missing file is the defaults; a file that is there but cannot be read is damage the
    // user must hear of, with the file's name, since all three programs read these files.
    if (!info.exists() || info.isDir()) {
        DamagedSettingsFiles::readable(path);
        return records;
    }
    // The next save of the object writes over the file: its bytes are kept first, and the
    // report says where.
    const auto damaged = [&path](long number, const QString &why) {
        QString description = QStringLiteral("The settings file %1 is damaged (%2) and cannot be read.").arg(path, why);
        const DamagedSettingsFiles::Copy copy = DamagedSettingsFiles::keep(path);
        description += copy.path.isEmpty() ? QStringLiteral(" No copy of it could be kept (%1).").arg(copy.error)
                                           : QStringLiteral(" A copy of it is kept as %1.").arg(copy.path);
        DamagedSettingsFiles::found(path, description);
        throw BvnError(number, description, QStringLiteral("UncompressString"));
    };
    // The compressed form of the longest text a settings file holds, and its header.
    const qint64 largestFile = qint64(compressBound(uLong(modZlib::LargestText))) + 32;
    if (info.size() == 0)
        damaged(modZlib::ErrCorruptData, QStringLiteral("it is empty"));
    if (info.size() > largestFile)
        damaged(modZlib::ErrCorruptData, QStringLiteral("it is %1 bytes long, more than any settings file").arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(file, path, "clsSettings_Load");
    const QByteArray compressed = file.read(largestFile);
    file.close();
    const double stated = modZlib::StatedLength(compressed);
    if (stated < 0)
        damaged(modZlib::ErrCorruptData, QStringLiteral("it states a negative length"));
    if (stated > double(modZlib::LargestText) || !modZlib::CouldHold(compressed, stated))
        damaged(modZlib::ErrCorruptData, QStringLiteral("it states a length of %1 characters, more than a settings file holds")
                                             .arg(stated, 0, 'f', 0));
    // The record marks, key ends and substituted codes are bytes.
    QByteArray text;
    try {
        text = modZlib::UncompressBytes(compressed);
    } catch (const BvnError &e) {
        QString why = e.description();
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        damaged(e.number(), why);
    }
    // Every kind of file holds fewer than fifty records; a file of thousands is damage, and its
    // records are not made one by one.
    constexpr qsizetype kLargestRecordCount = 1000;
    const qsizetype marks = text.count(kRecordMark);
    if (marks > kLargestRecordCount)
        damaged(modZlib::ErrCorruptData, QStringLiteral("it holds %1 records, more than a settings file holds").arg(marks));
    records.reserve(marks);
    qsizetype start = text.indexOf(kRecordMark);
    while (start >= 0) {
        const qsizetype next = text.indexOf(kRecordMark, start + 1);
        const QByteArray piece = text.mid(start + 1, next < 0 ? -1 : next - start - 1);
        const qsizetype end = piece.indexOf(kKeyEnd);
        const QString key = Unscramble(end < 0 ? piece : piece.left(end));
        const QString value = end < 0 ? QString() : Unscramble(piece.mid(end + 1));
        records.append({key, value});
        start = next;
    }
    DamagedSettingsFiles::readable(path);
    return records;
}

void clsSettings::writeRecords(const QString &fileName, const Records &records) const
{
    RemoveStrayTempFiles(m_sSettingsFolder);
    writeRecordsAt(settingsFile(fileName), records);
}

void clsSettings::writeRecordsAt(const QString &path, const Records &records) const
{
    QByteArray text;
    for (const auto &[key, value] : records) {
        text.append(kRecordMark);
        text.append(Scramble(key));
        text.append(kKeyEnd);
        text.append(Scramble(value));
    }
    const QByteArray content = modZlib::CompressString(Codec1252::toUnicode(text));

    // A temporary file renamed over the old one: a failed write leaves the old file, and a
    // reader in another program never finds the file missing or half written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        raiseFileError(file, path, "clsSettings_Save");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Unbuffered, so that a short write shows here: QSaveFile would otherwise commit a file cut
    // short by a failed flush. The cause is taken before the write is given up, which leaves
    // only that it was.
    if (const int failed = WriteFailure::writeAll(file, content)) {
        file.cancelWriting();
        throw WriteFailure::error(path, failed, QStringLiteral("clsSettings_Save"));
    }
    if (!file.commit())
        throw WriteFailure::error(path, WriteFailure::causeOf(file), QStringLiteral("clsSettings_Save"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void clsSettings::CopyWithoutPasswords(const QString &fileName, const QString &targetPath) const
{
    Records records = readRecords(fileName);
    for (auto &[key, value] : records)
        if (key.contains(QLatin1String("Password"), Qt::CaseInsensitive))
            value.clear();
    writeRecordsAt(targetPath, records);
}

// ---- Clearing -------------------------------------------------------------------------------------

void clsSettings::ClearAllSettings()
{
    applyFTPDefaults();
    applyMailingListDefaults();
    m_sPVNAccountName.clear();
    m_sPVNPassword.clear();
    // A cleared list sends without batches; only a list file without these keys gives 50 and 10.
    m_lSendingBatchNumber = 0;
    m_lSendingBatchMinutes = 0;
    applyPublicationDefaults();
    m_sHTMLFile.clear();
    ContentAreas().Clear();
    applyTemplateLookDefaults();
    applyDefaultBodies();
    BVNIncludeLink = 1;
}
