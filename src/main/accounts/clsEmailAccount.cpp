#include "main/accounts/clsEmailAccount.h"

#include "main/accounts/AccountStores.h"
#include "shared/settings/ErrorTrap.h"
#include "shared/util/modExtLib_Files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using AccountStores::IniFile;

namespace {

// The preferences of a prefs.js: each user_pref("name", value); line, a string value unescaped.
QHash<QString, QString> readPrefs(const QString &path)
{
    static const QRegularExpression line(
        QString::fromLatin1(R"re(^\s*user_pref\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*(.*?)\s*\)\s*;\s*$)re"));
    QHash<QString, QString> prefs;
    for (const QString &text : modExtLib::SplitLines(AccountStores::ReadStoreFile(path))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        QString value = m.captured(2);
        if (value.startsWith(QLatin1Char('"'))) {
            QString plain;
            for (qsizetype i = 1; i < value.size(); ++i) {
                const QChar c = value.at(i);
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                    const QChar next = value.at(++i);
                    plain += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
                } else {
                    plain += c;
                }
            }
            value = plain;
        }
        prefs.insert(m.captured(1), value);
    }
    return prefs;
}

QString firstOf(const QString &list)
{
    return list.section(QLatin1Char(','), 0, 0).trimmed();
}

// "host:port" as KDE writes an IMAP server: the host.
QString hostOf(const QString &server)
{
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    return colon > 0 && !server.contains(QLatin1Char(']')) && server.indexOf(QLatin1Char(':')) == colon ? server.left(colon)
                                                                                                     : server;
}

bool isTrue(const QString &value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

}

bool clsEmailAccount::ExtractEmailSettings(qint32 p_lType, const QString &p_sLocation)
{
    bool found = false;
    ErrorTrap::call(QStringLiteral("clsEmailAccount_ExtractEmailSettings"), [&] {
        switch (p_lType) {
        case Thunderbird:
            readThunderbird();
            break;
        case ClawsMail:
            readClaws(p_sLocation);
            break;
        case Evolution:
            readEvolution(p_sLocation);
            break;
        case KMail:
            readKMail(p_sLocation);
            break;
        default:
            break;
        }
        found = !Email.isEmpty();
    });
    return found;
}

void clsEmailAccount::readThunderbird()
{
    const QString path = AccountStores::ThunderbirdPrefs();
    if (path.isEmpty())
        return;
    const QHash<QString, QString> prefs = readPrefs(path);
    const auto pref = [&prefs](const QString &name) { return prefs.value(name); };
    // The first server is often Local Folders: the first account that fetches mail is the one.
    const QStringList accounts = pref(QStringLiteral("mail.accountmanager.accounts")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : accounts) {
        const QString account = raw.trimmed();
        const QString server = pref(QStringLiteral("mail.account.%1.server").arg(account));
        const QString type = pref(QStringLiteral("mail.server.%1.type").arg(server)).toLower();
        if (server.isEmpty() || (type != QLatin1String("pop3") && type != QLatin1String("imap")))
            continue;
        const QString identity = firstOf(pref(QStringLiteral("mail.account.%1.identities").arg(account)));
        QString smtp = pref(QStringLiteral("mail.identity.%1.smtpServer").arg(identity));
        if (smtp.isEmpty())
            smtp = pref(QStringLiteral("mail.smtp.defaultserver"));
        Email = pref(QStringLiteral("mail.identity.%1.useremail").arg(identity));
        RealName = pref(QStringLiteral("mail.identity.%1.fullName").arg(identity));
        POPServer = pref(QStringLiteral("mail.server.%1.hostname").arg(server));
        LoginName = pref(QStringLiteral("mail.server.%1.userName").arg(server));
        SMTPServer = smtp.isEmpty() ? QString() : pref(QStringLiteral("mail.smtpserver.%1.hostname").arg(smtp));
        return;
    }
}

void clsEmailAccount::readClaws(const QString &section)
{
    const IniFile file(AccountStores::ClawsAccountFile());
    if (section.isEmpty() || !file.hasSection(section))
        return;
    const auto value = [&](const char *key) { return file.value(section, QLatin1String(key)); };
    LoginName = value("user_id");
    Email = value("address");
    Authenticated = value("use_smtp_auth").toInt() != 0 ? 1 : 0;
    POPServer = value("receive_server");
    SMTPServer = value("smtp_server");
    RealName = value("name");
}

void clsEmailAccount::readEvolution(const QString &sourcePath)
{
    const QString folder = AccountStores::EvolutionSourcesFolder();
    const QString path = AccountStores::FileInside(sourcePath, folder);
    if (path.isEmpty())
        return;
    const IniFile account(path);
    // The account names its identity, and the identity its transport, by their sources' uids.
    const auto sourceOf = [&folder](const QString &uid) {
        if (uid.isEmpty() || uid.contains(QLatin1Char('/')) || uid.startsWith(QLatin1Char('.')))
            return IniFile();
        return IniFile(AccountStores::FileInside(QDir(folder).filePath(uid + QStringLiteral(".source")), folder));
    };
    const IniFile identity = sourceOf(account.value(QStringLiteral("Mail Account"), QStringLiteral("IdentityUid")));
    const IniFile transport = sourceOf(identity.value(QStringLiteral("Mail Submission"), QStringLiteral("TransportUid")));
    LoginName = account.value(QStringLiteral("Authentication"), QStringLiteral("User"));
    Email = identity.value(QStringLiteral("Mail Identity"), QStringLiteral("Address"));
    const QString method = transport.value(QStringLiteral("Authentication"), QStringLiteral("Method"));
    if (!transport.isEmpty())
        Authenticated = !method.isEmpty() && method.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0
                                && !transport.value(QStringLiteral("Authentication"), QStringLiteral("User")).isEmpty()
                            ? 1
                            : 0;
    POPServer = account.value(QStringLiteral("Authentication"), QStringLiteral("Host"));
    SMTPServer = transport.value(QStringLiteral("Authentication"), QStringLiteral("Host"));
    RealName = identity.value(QStringLiteral("Mail Identity"), QStringLiteral("Name"));
}

void clsEmailAccount::readKMail(const QString &resourcePath)
{
    const QString config = AccountStores::ConfigFolder();
    const QString path = AccountStores::FileInside(resourcePath, config);
    if (path.isEmpty())
        return;
    const IniFile resource(path);
    const bool imap = QFileInfo(path).fileName().startsWith(QLatin1String("akonadi_imap_resource_"));
    const IniFile identities(AccountStores::FileInside(QDir(config).filePath(QStringLiteral("emailidentities")), config));
    const IniFile transports(AccountStores::FileInside(QDir(config).filePath(QStringLiteral("mailtransports")), config));

    // The identity the account names, else the default one, else the first.
    QString uoid;
    for (const QString &s : resource.sections()) {
        uoid = resource.value(s, QStringLiteral("AccountIdentity"));
        if (!uoid.isEmpty())
            break;
    }
    if (uoid.isEmpty())
        uoid = identities.value(QStringLiteral("General"), QStringLiteral("Default Identity"));
    QString identity;
    for (const QString &s : identities.sections()) {
        if (!s.startsWith(QLatin1String("Identity"), Qt::CaseInsensitive))
            continue;
        if (identity.isEmpty() || identities.value(s, QStringLiteral("uoid")) == uoid) {
            const bool exact = identities.value(s, QStringLiteral("uoid")) == uoid;
            identity = s;
            if (exact)
                break;
        }
    }
    // The transport the identity names, else the default one, else the first.
    QString transportId = identity.isEmpty() ? QString() : identities.value(identity, QStringLiteral("Transport"));
    if (transportId.isEmpty())
        transportId = transports.value(QStringLiteral("General"), QStringLiteral("default-transport"));
    QString transport;
    for (const QString &s : transports.sections()) {
        if (!s.startsWith(QLatin1String("Transport"), Qt::CaseInsensitive))
            continue;
        const bool exact = transports.value(s, QStringLiteral("id")) == transportId;
        if (transport.isEmpty() || exact) {
            transport = s;
            if (exact)
                break;
        }
    }

    LoginName = imap ? resource.value(QStringLiteral("network"), QStringLiteral("UserName"))
                     : resource.value(QStringLiteral("General"), QStringLiteral("login"));
    if (!identity.isEmpty())
        Email = identities.value(identity, QStringLiteral("Email Address"));
    if (!transport.isEmpty())
        Authenticated = isTrue(transports.value(transport, QStringLiteral("auth"))) ||
                                isTrue(transports.value(transport, QStringLiteral("requiresAuthentication")))
                            ? 1
                            : 0;
    POPServer = imap ? hostOf(resource.value(QStringLiteral("network"), QStringLiteral("ImapServer")))
                     : resource.value(QStringLiteral("General"), QStringLiteral("host"));
    if (!transport.isEmpty())
        SMTPServer = transports.value(transport, QStringLiteral("host"));
    if (!identity.isEmpty())
        RealName = identities.value(identity, QStringLiteral("Name"));
}
