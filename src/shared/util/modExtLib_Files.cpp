#include "shared/util/modExtLib_Files.h"

#include "shared/util/modExtLib_Text.h"
#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace modExtLib {

namespace {

void letEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString trimSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

bool entryExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink(); // a dangling link is still an entry of its folder
}

// One wildcard pattern against a name, without regard to case.
bool matchOne(QStringView name, QStringView mask)
{
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// The directory search: a literal name, or any entry matching wildcards in the last component.
bool searchFinds(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return false; // a search never finds a name written with a trailing separator
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return entryExists(path);
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &e : entries)
        if (matchOne(e, name))
            return true;
    return false;
}

void findFilesIn(const QString &folder, const QString &pattern, QStringList &list, bool descend,
                 QSet<QString> &visited)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // A folder reached twice through links is listed once, so a link loop cannot run forever.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);

    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &e : entries) {
        if (e.isDir()) {
            if (descend)
                findFilesIn(folder + e.fileName() + QLatin1Char('/'), pattern, list, descend, visited);
        } else if (MatchFileSpec(e.fileName(), pattern)) {
            list << folder + e.fileName();
        }
    }
}

// --- INI files ---------------------------------------------------------------------------

struct IniText {
    QStringList lines;
    QString eol = QStringLiteral("\r\n");
};

IniText loadIni(const QString &file)
{
    IniText ini;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    const QString text = Codec1252::toUnicode(f.readAll());
    if (text.isEmpty())
        return ini;
    if (text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n")))
        ini.eol = QStringLiteral("\n"); // keep a file made with LF line ends as it is
    ini.lines = text.split(QLatin1Char('\n'));
    if (ini.lines.last().isEmpty())
        ini.lines.removeLast();
    for (QString &line : ini.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return ini;
}

// The section name of a header line "[name]", or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Index of the first header of the section, -1 when it has none.
qsizetype findSection(const IniText &ini, const QString &section)
{
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString s = sectionOf(ini.lines[i]);
        if (!s.isNull() && s.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool readIni(const QString &file, const QString &section, const QString &key, QString &value)
{
    const IniText ini = loadIni(file);
    const qsizetype start = findSection(ini, section);
    if (start < 0)
        return false;
    for (qsizetype i = start + 1; i < ini.lines.size(); ++i) {
        const QString &line = ini.lines[i];
        if (!sectionOf(line).isNull())
            break;
        if (!line.contains(QLatin1Char('=')) || keyOf(line).compare(key.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        // A value in matching quotes is read without them.
        if (v.size() > 1 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
            && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        value = v;
        return true;
    }
    return false;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool saveIni(const QString &file, const IniText &ini)
{
    QSaveFile f(file);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = ini.lines.join(ini.eol);
    if (!ini.lines.isEmpty())
        text += ini.eol;
    f.write(Codec1252::fromUnicode(text));
    return f.commit();
}

const QString kHistory = QStringLiteral("History");
constexpr int kHistoryKeys = 51;

QStringList historyEntries(const QString &file)
{
    QStringList entries;
    for (int i = 0; i < kHistoryKeys; ++i) {
        const QString e = ReadIniString(kHistory, QString::number(i), file);
        if (e.isEmpty())
            break;
        entries << e;
    }
    return entries;
}

}

qint32 FileExists(const QString &path)
{
    qint32 result = 0;
    if (!path.isEmpty()) {
        const QString p = trimSpaces(path);
        if (!p.isEmpty()) {
            if (searchFinds(p)) {
                result = FoundBySearch;
            } else {
                const QFileInfo fi(p);
                if (fi.exists())
                    result = fi.isDir() ? FoundFolder : FoundOtherEntry;
            }
        }
    }
    letEventsRun();
    return result;
}

QString GetPathRoot(QString &path)
{
    path = trimSpaces(path);
    return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
}

bool CreateFolderPath(const QString &path)
{
    if (FileExists(path) != 0)
        return true;
    QString p = path;
    const QString root = AddBackslash(GetPathRoot(p));
    QString rest = TextAfter(p, root);
    QString made;
    while (!rest.isEmpty() && rest != QLatin1String("/")) {
        const QString component = TextBefore(rest, QStringLiteral("/"));
        const QString folder = root + (made.isEmpty() ? QString() : made + QLatin1Char('/')) + component;
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error"),
                           QStringLiteral("modExtLib_CreateFolderPath"));
        made = made.isEmpty() ? component : made + QLatin1Char('/') + component;
        rest = TextAfter(rest, QStringLiteral("/"));
    }
    return false;
}

void FindFiles(QString &folder, const QString &pattern, QStringList &list, qint32, qint32 noSubfolders)
{
    folder = AddBackslash(folder);
    letEventsRun();
    QSet<QString> visited;
    findFilesIn(folder, pattern, list, noSubfolders == 0, visited);
}

void DeleteFiles(const QString &folder, const QString &pattern)
{
    QString f = folder;
    QStringList files;
    FindFiles(f, pattern, files, 0, 1);
    for (const QString &file : files) {
        if (!QFile::remove(file))
            throw BvnError(BvnErr::PermissionDenied, QStringLiteral("Permission denied"),
                           QStringLiteral("modExtLib_DeleteFiles"));
    }
}

bool MatchFileSpec(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    for (QString mask : pattern.split(QLatin1Char(';'))) {
        while (mask.startsWith(QLatin1Char(' ')))
            mask.remove(0, 1);
        if (matchOne(name, mask))
            return true;
    }
    return false;
}

QString QualifyFileName(const QString &name, const QString &folder)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(QLatin1Char('/')) || folder.isEmpty())
        return name;
    return folder + name;
}

QString AddBackslash(const QString &text)
{
    return AddSlash(text);
}

QString RemoveBackslash(const QString &text)
{
    return RemoveSlash(text);
}

QString AddSlash(const QString &text)
{
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString RemoveSlash(const QString &text)
{
    return text.endsWith(QLatin1Char('/')) ? text.chopped(1) : text;
}

QVariant MakeUniqueFileName(const QString &folder, const QString &prefix, const QString &extension)
{
    if (FileExists(folder) == 0)
        return QVariant();
    const QString base = AddBackslash(folder) + prefix;
    QString candidate;
    do {
        const int number = int(QRandomGenerator::global()->bounded(999999)) + 1;
        candidate = base + MakeRandomWord(false, 5, 5) + QString::number(number) + QLatin1Char('.') + extension;
    } while (entryExists(candidate));
    return candidate;
}

QString MakeSafeFileName(const QString &text)
{
    static const QString unsafe = QStringLiteral(":/\\*?\"<>|. ");
    QString out = text;
    for (QChar &c : out)
        if (unsafe.contains(c))
            c = QLatin1Char('_');
    return out.toLower();
}

void ShellOpen(const QString &file)
{
    ::ShellOpen::open(file);
}

bool CopyFolderFiles(const QString &sourceFolder, const QString &targetFolder)
{
    const QString source = RemoveBackslash(sourceFolder);
    const QString target = RemoveBackslash(targetFolder);
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || target.isEmpty() || !sourceInfo.isDir())
        return false;
    // Copying a folder into itself would never end.
    const QString canonicalSource = AddBackslash(sourceInfo.canonicalFilePath());
    if (AddBackslash(QDir::cleanPath(QDir(target).absolutePath())).startsWith(
            AddBackslash(QDir::cleanPath(sourceInfo.absoluteFilePath()))))
        return false;
    if (!QDir().mkpath(target))
        return false;
    const QString canonicalTarget = AddBackslash(QFileInfo(target).canonicalFilePath());
    if (canonicalTarget.isEmpty() || canonicalTarget.startsWith(canonicalSource))
        return false;

    QStringList relative; // files and folders below the source, parents first
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        relative << it.filePath().mid(source.size() + 1);
    }

    std::unique_ptr<QProgressDialog> progress;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && QApplication::activeWindow()
        && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Copying..."), QStringLiteral("Cancel"), 0,
                                                     int(relative.size()), QApplication::activeWindow());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(500);
    }

    int done = 0;
    for (const QString &rel : relative) {
        if (progress) {
            progress->setValue(done++);
            if (progress->wasCanceled())
                return false;
        }
        const QFileInfo from(source + QLatin1Char('/') + rel);
        const QString to = target + QLatin1Char('/') + rel;
        if (from.isDir()) {
            if (!QDir().mkpath(to))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(to).path());
        if (entryExists(to)) {
            const int answer = MessageBox::show(
                QStringLiteral("This folder already contains a file named '%1'.\r\n\r\n"
                               "Would you like to replace the existing file?")
                    .arg(from.fileName()),
                MessageBox::YesNoCancel | MessageBox::Question, QStringLiteral("Confirm File Replace"));
            if (answer == MessageBox::Cancel)
                return false;
            if (answer != MessageBox::Yes)
                continue;
            if (!QFile::remove(to))
                return false;
        }
        if (!QFile::copy(from.filePath(), to))
            return false;
    }
    if (progress)
        progress->setValue(int(relative.size()));
    return true;
}

QString ReadIniString(const QString &section, const QString &key, const QString &file)
{
    QString value;
    if (!readIni(file, section, key, value))
        value = QStringLiteral("XXX"); // the default that marks "missing"
    value = TrimNull(value.left(254));
    return value == QLatin1String("XXX") ? QString() : value;
}

qint32 ReadIniInteger(const QString &section, const QString &key, const QString &file)
{
    QString value;
    if (!readIni(file, section, key, value))
        return 0;
    qsizetype i = 0;
    while (i < value.size() && value[i].isSpace())
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+')))
        negative = value[i++] == QLatin1Char('-');
    qint64 n = 0;
    while (i < value.size() && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9')) {
        n = n * 10 + (value[i++].unicode() - '0');
        if (n > 0xFFFFFFFFLL)
            break;
    }
    return qint32(quint32(negative ? -n : n));
}

void WriteIniString(const QString &section, const QString &key, const QString &value, const QString &file)
{
    const QString sec = oneLine(section);
    const QString k = oneLine(key);
    const QString v = oneLine(value);

    // The programs share these files: one change at a time, and readers never see half a file.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return;

    IniText ini = loadIni(file);
    const qsizetype start = findSection(ini, sec);
    if (start < 0) {
        ini.lines << QLatin1Char('[') + sec + QLatin1Char(']') << k + QLatin1Char('=') + v;
        saveIni(file, ini);
        return;
    }
    qsizetype lastContent = start;
    for (qsizetype i = start + 1; i < ini.lines.size(); ++i) {
        const QString &line = ini.lines[i];
        if (!sectionOf(line).isNull())
            break;
        if (line.contains(QLatin1Char('=')) && keyOf(line).compare(k.trimmed(), Qt::CaseInsensitive) == 0) {
            ini.lines[i] = keyOf(line) + QLatin1Char('=') + v;
            saveIni(file, ini);
            return;
        }
        if (!line.trimmed().isEmpty())
            lastContent = i;
    }
    ini.lines.insert(lastContent + 1, k + QLatin1Char('=') + v);
    saveIni(file, ini);
}

QString GetHistory(const QString &file)
{
    return historyEntries(file).join(QLatin1String("\r\n"));
}

void AddToHistory(const QString &text, qint32 count, const QString &file)
{
    const QStringList entries = historyEntries(file);
    WriteIniString(kHistory, QStringLiteral("0"), text, file);

    const QString wanted = AddSlash(text);
    qsizetype same = -1;
    for (qsizetype k = 0; k < entries.size() && same < 0; ++k)
        if (AddSlash(entries[k]).compare(wanted, Qt::CaseInsensitive) == 0)
            same = k;

    if (same >= 0) {
        // The listed entry moves to the top; the ones above it move down by one.
        for (qsizetype j = 1; j <= same; ++j)
            WriteIniString(kHistory, QString::number(j), entries[j - 1], file);
        return;
    }
    // A new text (also one that only appears inside a longer listed entry) pushes the list down.
    for (qsizetype j = 0; j < entries.size() && j + 1 < count; ++j)
        WriteIniString(kHistory, QString::number(j + 1), entries[j], file);
}

// ---- Text of outside files ------------------------------------------------------------------------

QString DecodeText(const QByteArray &bytes)
{
    const auto decode = [](QStringConverter::Encoding encoding, QByteArrayView data) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return QString(decoder.decode(data));
    };
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, view.sliced(2));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(view);
    // A lone byte above 127, as Windows-1252 text has, is never valid UTF-8.
    return utf8.hasError() ? Codec1252::toUnicode(bytes) : text;
}

bool HoldsNoText(const QString &decoded)
{
    for (const QChar c : decoded)
        if (!c.isSpace() && c != QChar(QChar::ByteOrderMark))
            return false;
    return true;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + path, QStringLiteral("modExtLib_ReadTextFile"));
    if (!file.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: ") + path,
                       QStringLiteral("modExtLib_ReadTextFile"));
    return DecodeText(file.readAll());
}


}
