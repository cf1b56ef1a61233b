#pragma once

#include <QString>
#include <QtGlobal>

// One mail account that another mail program of this computer has set up, read from that
// program's own files under the user's home and config folders (HOME, XDG_CONFIG_HOME). The
// reading only reads: it writes nothing, asks nothing, and never reads a password (those sit
// in the user's keyring). It opens only the files it names, never walks a folder tree, and
// takes no file that a symbolic link places outside the program's own folder.
//
// Mail types, as the account search passes them with the account's location:
//   0 Thunderbird   the default profile's prefs.js (location not read: the profile is found here)
//   1 Claws Mail    a section of ~/.claws-mail/accountrc (location: the section's name)
//   2 Evolution     a mail account source of XDG_CONFIG_HOME/evolution/sources (location: its path)
//   3 KMail         an Akonadi IMAP or POP3 resource file of XDG_CONFIG_HOME (location: its path)
// Any other type reads nothing.
class clsEmailAccount
{
public:
    enum MailType : qint32 { Thunderbird = 0, ClawsMail = 1, Evolution = 2, KMail = 3 };

    QString Password; // never filled
    QString MailType; // never filled
    QString RealName;
    QString POPServer;
    QString LoginName;
    QString SMTPServer;
    QString Email;
    qint32 Authenticated = 0;

    // Reads the account; true when Email then holds at least one character. Fields that the
    // mail type does not provide keep what they held.
    bool ExtractEmailSettings(qint32 p_lType, const QString &p_sLocation);

private:
    void readThunderbird();
    void readClaws(const QString &section);
    void readEvolution(const QString &sourcePath);
    void readKMail(const QString &resourcePath);
};
