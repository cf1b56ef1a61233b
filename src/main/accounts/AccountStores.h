#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Where the other mail programs of this computer keep their accounts, and the reading of their
// files. Everything is found from HOME and XDG_CONFIG_HOME (or HOME/.config), so the places
// follow the user's environment. Only the files named here are opened (a store's own folder
// is at most listed, never walked), and a file that a symbolic link places outside its
// program's folder is taken as missing.
namespace AccountStores {

QString HomeFolder();
QString ConfigFolder();

// The file when it is a plain file that lies, after every link, inside the folder; else empty.
QString FileInside(const QString &file, const QString &folder);
// The text of a store file: UTF-8, else Windows-1252. Empty for a missing file and for one
// larger than any store file grows.
QString ReadStoreFile(const QString &path);

// A settings file of sections and key=value lines, as these programs write them. Section and
// key names are compared without regard to case; a key's value is the text after its first
// "=", trimmed. KDE's group names ([A][B]) read as one name.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);
    bool isEmpty() const { return m_sections.isEmpty(); }
    QStringList sections() const { return m_order; }
    bool hasSection(const QString &section) const;
    QString value(const QString &section, const QString &key) const;

private:
    QHash<QString, QHash<QString, QString>> m_sections;
    QStringList m_order;
};

// Thunderbird: the prefs.js of the default profile, looked for in the usual place, then the
// Flatpak's and the snap's; empty when none has one.
QString ThunderbirdPrefs();
// Claws Mail: its account file and the account sections in it, in file order.
QString ClawsAccountFile();
QStringList ClawsAccounts();
// Evolution: the folder of its sources and the mail account sources there (POP3 or IMAP), by name.
QString EvolutionSourcesFolder();
QStringList EvolutionAccounts();
// KMail: the Akonadi resource files of its IMAP and POP3 accounts, by name.
QStringList KMailResources();

}
