#include "main/accounts/AccountStores.h"

#include "shared/util/modExtLib_Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountStores {

namespace {

// No account file of these programs comes near this; a larger file is not one of theirs.
constexpr qint64 kLargestStoreFile = 4 * 1024 * 1024;

QString joined(const QString &folder, const QString &name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// The plain files of one folder whose names match, by name; the folder alone, never below it.
QStringList filesIn(const QString &folder, const QStringList &patterns)
{
    QStringList out;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return out;
    for (const QString &name : dir.entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString file = FileInside(dir.filePath(name), folder);
        if (!file.isEmpty())
            out << file;
    }
    return out;
}

}

QString HomeFolder()
{
    return qEnvironmentVariable("HOME");
}

QString ConfigFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path there counts for nothing, as the freedesktop rules for it say.
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config;
    const QString home = HomeFolder();
    return home.isEmpty() ? QString() : joined(home, QStringLiteral(".config"));
}

QString FileInside(const QString &file, const QString &folder)
{
    if (file.isEmpty() || folder.isEmpty())
        return QString();
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return QString();
    const QString real = info.canonicalFilePath();
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || base.isEmpty() || !real.startsWith(base + QLatin1Char('/')))
        return QString();
    return file;
}

QString ReadStoreFile(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || f.size() > kLargestStoreFile || !f.open(QIODevice::ReadOnly))
        return QString();
    return modExtLib::DecodeText(f.read(kLargestStoreFile));
}

IniFile::IniFile(const QString &path)
{
    QString section;
    for (const QString &raw : modExtLib::SplitLines(ReadStoreFile(path))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // KDE writes a subgroup as [Group][Sub]: one name here.
            section = line.mid(1, line.size() - 2).toLower();
            if (!m_sections.contains(section))
                m_order << line.mid(1, line.size() - 2);
            m_sections[section];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed().toLower();
        // KDE marks a value's kind or language after the key ("Name[$e]", "Name[de]"): the plain key wins.
        if (key.endsWith(QLatin1Char(']'))) {
            if (!key.endsWith(QLatin1String("[$e]")))
                continue;
            key.chop(4);
        }
        m_sections[section].insert(key, line.mid(eq + 1).trimmed());
    }
}

bool IniFile::hasSection(const QString &section) const
{
    return m_sections.contains(section.toLower());
}

QString IniFile::value(const QString &section, const QString &key) const
{
    return m_sections.value(section.toLower()).value(key.toLower());
}

QString ThunderbirdPrefs()
{
    const QString home = HomeFolder();
    if (home.isEmpty())
        return QString();
    const QString places[] = {
        QStringLiteral(".thunderbird"),
        QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird"),
        QStringLiteral("snap/thunderbird/common/.thunderbird"),
    };
    for (const QString &place : places) {
        const QString base = joined(home, place);
        const QString listFile = FileInside(joined(base, QStringLiteral("profiles.ini")), base);
        if (listFile.isEmpty())
            continue;
        const IniFile profiles(listFile);
        // The profile an installation starts with, else the one marked default, else the first.
        QString path;
        bool relative = true;
        for (const QString &s : profiles.sections()) {
            if (s.startsWith(QLatin1String("Install"), Qt::CaseInsensitive) && !profiles.value(s, QStringLiteral("Default")).isEmpty()) {
                path = profiles.value(s, QStringLiteral("Default"));
                break;
            }
        }
        if (path.isEmpty()) {
            QString first, marked;
            bool firstRelative = true, markedRelative = true;
            for (const QString &s : profiles.sections()) {
                if (!s.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive) || profiles.value(s, QStringLiteral("Path")).isEmpty())
                    continue;
                const bool rel = profiles.value(s, QStringLiteral("IsRelative")) != QLatin1String("0");
                if (first.isEmpty()) {
                    first = profiles.value(s, QStringLiteral("Path"));
                    firstRelative = rel;
                }
                if (marked.isEmpty() && profiles.value(s, QStringLiteral("Default")) == QLatin1String("1")) {
                    marked = profiles.value(s, QStringLiteral("Path"));
                    markedRelative = rel;
                }
            }
            path = marked.isEmpty() ? first : marked;
            relative = marked.isEmpty() ? firstRelative : markedRelative;
        }
        if (path.isEmpty())
            continue;
        // A relative profile lies inside Thunderbird's folder and must stay there; a profile placed
        // elsewhere on purpose keeps its prefs.js inside itself.
        const QString profile = relative ? joined(base, path) : QDir::cleanPath(path);
        const QString prefs = FileInside(joined(profile, QStringLiteral("prefs.js")), relative ? base : profile);
        if (!prefs.isEmpty())
            return prefs;
    }
    return QString();
}

QString ClawsAccountFile()
{
    const QString home = HomeFolder();
    if (home.isEmpty())
        return QString();
    const QString folder = joined(home, QStringLiteral(".claws-mail"));
    return FileInside(joined(folder, QStringLiteral("accountrc")), folder);
}

QStringList ClawsAccounts()
{
    QStringList out;
    const IniFile file(ClawsAccountFile());
    for (const QString &s : file.sections()) {
        if (!s.startsWith(QLatin1String("Account:"), Qt::CaseInsensitive))
            continue;
        // 0 POP3, 3 IMAP; news, local and receive-nothing accounts send through no mailbox of theirs.
        const QString protocol = file.value(s, QStringLiteral("protocol"));
        if (protocol == QLatin1String("0") || protocol == QLatin1String("3"))
            out << s;
    }
    return out;
}

QString EvolutionSourcesFolder()
{
    const QString config = ConfigFolder();
    return config.isEmpty() ? QString() : joined(config, QStringLiteral("evolution/sources"));
}

QStringList EvolutionAccounts()
{
    QStringList out;
    for (const QString &file : filesIn(EvolutionSourcesFolder(), {QStringLiteral("*.source")})) {
        const IniFile source(file);
        const QString backend = source.value(QStringLiteral("Mail Account"), QStringLiteral("BackendName")).toLower();
        if (backend == QLatin1String("pop") || backend == QLatin1String("imapx") || backend == QLatin1String("imap"))
            out << file;
    }
    return out;
}

QStringList KMailResources()
{
    return filesIn(ConfigFolder(), {QStringLiteral("akonadi_imap_resource_*rc"), QStringLiteral("akonadi_pop3_resource_*rc")});
}

}
