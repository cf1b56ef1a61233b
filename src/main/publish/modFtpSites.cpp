/*
 * Turns text that comes from FTP servers and from typed web site settings into values and wording
 * that callers can use: folder names from listing lines, host and port from an address, messages
 * for failures and states, questions before a removal. The functions keep no state between calls
 * beyond compiled patterns and a constant table, so they can be called in any order. Two change
 * their arguments: NextWalkPart consumes the path it is given, and TidyWebAddress rewrites the
 * address in place. An empty string is the usual answer for "nothing to report".
 */
#include "main/publish/modFtpSites.h"

#include "shared/settings/modBrevant_Network.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QRegularExpression>

namespace modFtpSites {

namespace {

// The fields of a listing line with where each starts.
struct Field {
    QString text;
    // Offset into the line, so that a name can be cut from there to the end with its inner spaces
    // intact.
    qsizetype start;
};

QList<Field> fieldsOf(const QString &line)
{
    static const QRegularExpression field(QStringLiteral("\\S+"));
    QList<Field> out;
    for (auto m = field.globalMatch(line); m.hasNext();) {
        const auto f = m.next();
        out << Field{f.captured(0), f.capturedStart(0)};
    }
    return out;
}

}

// Gives the folder name in one listing line, or an empty string for a line that is no folder and
// for the "." and ".." entries. With "drwxr-xr-x 2 web web 4096 Jan 5 10:00 My Pages" the ninth
// field starts at "My", so the result is "My Pages".
QString FolderOfListingLine(const QString &text)
{
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    const bool unixLine = line.startsWith(QLatin1Char('d'), Qt::CaseInsensitive);
    const bool dos = line.contains(QLatin1String("<dir>"), Qt::CaseInsensitive);
    if (!unixLine && !dos)
        return QString();
    const QList<Field> fields = fieldsOf(line);
    QString name;
    // Stays -1 when "<dir>" occurs only as part of a longer word; the name then comes from one of
    // the later branches.
    qsizetype dirField = -1;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].text.compare(QLatin1String("<dir>"), Qt::CaseInsensitive) == 0) {
            dirField = i;
            break;
        }
    if (dos && dirField >= 0 && dirField + 1 < fields.size())
        name = line.mid(fields[dirField + 1].start); // date, time, <DIR>, name
    else if (unixLine && fields.size() >= 9)
        name = line.mid(fields[8].start); // mode, links, owner, group, size, month, day, time or year, name
    else
        name = modExtLib::TextAfterLast(line, QStringLiteral(" "));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString WithoutScheme(const QString &hostText)
{
    if (hostText.contains(QLatin1String("://")))
        return modExtLib::TextAfter(hostText, QStringLiteral("://"));
    return hostText;
}

HostAndPort SplitHost(const QString &hostText, int defaultPort)
{
    HostAndPort out;
    out.port = defaultPort;
    QString host = WithoutScheme(hostText).trimmed();
    // A path after the host names no part of the server.
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0)
        host.truncate(slash);
    // An IPv6 address can carry a port only in brackets: "[::1]:2121" gives "::1" and 2121. A bare
    // "::1" fits neither pattern, because the second allows a single colon, and is kept whole as
    // the host.
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\]]+)\\](?::(\\d{1,5}))?$"));
    static const QRegularExpression named(QStringLiteral("^([^:]*):(\\d{1,5})$"));
    if (const auto m = bracketed.match(host); m.hasMatch()) {
        out.host = m.captured(1);
        if (!m.captured(2).isEmpty())
            out.port = m.captured(2).toInt();
    } else if (const auto n = named.match(host); n.hasMatch()) {
        out.host = n.captured(1);
        out.port = n.captured(2).toInt();
    } else {
        out.host = host;
    }
    // Five digits can still be out of range: 0 or 70000 falls back to the default.
    if (out.port < 1 || out.port > 65535)
        out.port = defaultPort;
    return out;
}

// With an empty host the closing line that names the server is left out.
QString HostNotFoundText(const QString &host, int port)
{
    return QStringLiteral("It appears as though you can't connect to the server, which could be for a few reasons.\r\n\r\n"
                          "You might not be connected to the Internet at the moment, or you may have misspelled the name "
                          "of your web site host.\r\n\r\n"
                          "Re-check your Internet connection and the settings that you've entered and try again.")
           + (host.isEmpty() ? QString()
                             : QStringLiteral("\r\n\r\n") + modBrevant::ServerTried(QStringLiteral("Web server"), host, port));
}

// Adds the server and port unless the error text already names them in the form "host (port 21)",
// so the user isn't told twice.
QString LogOnFailureText(const QString &errorText, const QString &host, int port)
{
    if (errorText.contains(QStringLiteral("%1 (port %2)").arg(host).arg(port)))
        return errorText;
    return errorText + QStringLiteral("\r\n\r\n") + modBrevant::ServerTried(QStringLiteral("Web server"), host, port);
}

// Takes the first part off rest and leaves the remainder there for the next call: "a/b/c" returns
// "a" and leaves "b/c". The separator is chosen afresh at each call, and a single backslash
// anywhere in rest makes it the backslash.
QString NextWalkPart(QString &rest)
{
    const QString separator = rest.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    const QString part = modExtLib::TextBefore(rest, separator);
    rest = modExtLib::TextAfter(rest, separator);
    return part;
}

// Gives the server's words from a reply whose code is 500 or higher, and an empty string for
// anything else: "550 Permission denied" gives "Permission denied", while "226 Done" gives
// nothing.
QString RefusalText(const QString &traceLine)
{
    const QString line = modExtLib::TextBefore(traceLine, QStringLiteral("\r\n"));
    const QString trimmed = line.trimmed();
    const QString word = modExtLib::TextBefore(trimmed, QStringLiteral(" "));
    bool numeric = false;
    // A first word that isn't wholly a number, such as "550-Denied", fails the conversion and
    // counts as no refusal.
    const double value = word.toDouble(&numeric);
    if (!numeric || value < 500)
        return QString();
    return modExtLib::TextAfter(line, word).trimmed();
}

// The state number is the index into the table, so the order of the texts must follow the
// numbering: 0 is "Not currently connected.", 19 is "Putting file on website...". A number outside
// the table gives an empty string.
QString StateText(int state)
{
    static const char *const texts[] = {
        "Not currently connected.",
        "Connected and ready.",
        "Connecting to the server...",
        "Logging on -- username sent...",
        "Logging on -- password sent...",
        "Logging on -- account sent...",
        "Disconnecting from the server...",
        "Reading data from the server...",
        "Sending data to the server...",
        "Allocating space on the server...",
        "Creating folder on the server...",
        "Changing the folder...",
        "Deleting file...",
        "Deleting folder...",
        "Retrieving the current folder name.",
        "Negotiating the data socket with server.",
        "Have negotiated the data socket with server.",
        "Retrieving list of folders and files...",
        "Retrieving file from website...",
        "Putting file on website...",
        "Renaming file -- specifying file to rename...",
        "Renaming file -- specifying file's new name...",
        "Aborting action...",
        "Setting the server's transfer mode.",
        "Sending a raw command.",
    };
    if (state < 0 || state >= int(std::size(texts)))
        return QString();
    return QString::fromLatin1(texts[state]);
}

// The home page gets its closing slash before the search, so that the result doesn't begin with
// one.
QString RelativePath(const QString &folderAddress, const QString &homePage)
{
    return modExtLib::TextAfter(folderAddress, modExtLib::AddSlash(homePage));
}

// Picks the first folder of the TAB-separated list that isn't the home page itself, ignoring case
// and a closing slash. With no home page the first folder wins.
QString DefaultFolder(const QString &folders, const QString &homePage)
{
    const QStringList chosen = folders.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QString home = modExtLib::RemoveSlash(homePage);
    for (const QString &folder : chosen)
        if (home.isEmpty() || modExtLib::RemoveSlash(folder).compare(home, Qt::CaseInsensitive) != 0)
            return folder;
    // Reached when the list holds nothing but the home page, which is then the answer, or is
    // empty, where value(0) gives an empty string instead of failing as an index would.
    return chosen.value(0);
}

QString RemoveSiteQuestion(int count)
{
    const QString question = QStringLiteral("Are you sure that you want to remove the selected Web Site from use?");
    if (count <= 0)
        return question;
    // The verb is pluralised the opposite way to the noun, hence the swapped 0 and 1: "1
    // Publication uses", but "3 Publications use".
    return QStringLiteral("%1 %2 %3 the selected Web Site. ")
               .arg(count)
               .arg(modExtLib::Pluralize(count, QStringLiteral("Publication")),
                    modExtLib::Pluralize(count == 1 ? 0 : 1, QStringLiteral("use")))
           + question;
}

// Unlike the web site's question, this one states the count even when it is zero.
QString RemoveFolderQuestion(int count)
{
    return QStringLiteral("%1 %2 %3 the selected Web Site folder. Are you sure that you want to remove the selected "
                          "Web Site folder from use?")
        .arg(count)
        .arg(modExtLib::Pluralize(count, QStringLiteral("Publication")),
             modExtLib::Pluralize(count == 1 ? 0 : 1, QStringLiteral("use")));
}

// Returns true only when offer has been filled with a host name to propose; address may have been
// changed even when the result is false.
bool TidyWebAddress(QString &address, const QString &hostBoxText, QString &offer)
{
    address.replace(QLatin1String("///"), QLatin1String("//"));
    if (address.isEmpty())
        return false;
    const QString scheme = modExtLib::TextBefore(address, QStringLiteral("://")).toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ftp")) {
        // A host box that already has text is never given a proposal.
        if (!hostBoxText.isEmpty())
            return false;
        QString host = modExtLib::TextBefore(modExtLib::TextAfter(address, QStringLiteral("://")), QStringLiteral("/"));
        if (scheme == QLatin1String("ftp"))
            host.replace(QLatin1String("ftp"), QLatin1String("www"), Qt::CaseSensitive);
        // An address without its host ("http://", as the wizard starts) offers no blank entry.
        if (host.trimmed().isEmpty())
            return false;
        offer = host;
        return true;
    }
    if (!address.contains(QLatin1String("://")))
        address.prepend(QStringLiteral("http://"));
    return false;
}

}
