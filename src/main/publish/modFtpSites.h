#pragma once

#include <QString>

// What the web-site list, the web-site editor with its folder browser and the new-site wizard
// work out without a window: reading the lines of a folder listing, the host and port a host text
// stands for, the walk to the home folder, the server's error replies, the state texts, the
// questions asked before a site or a folder is removed, and the tidying of a typed web address.
namespace modFtpSites {

// The name of the folder a listing line shows, or an empty string when the line shows a file,
// the folder itself (".") or its parent (".."). A line shows a folder when it starts with "d"
// (a Unix listing) or holds "<DIR>" (a DOS listing), either case. The name is read by the
// line's fields, so a name with blanks comes out whole: the ninth field on of a Unix line, the
// field after "<DIR>" on of a DOS line; a line of neither shape gives the text after its last
// blank. CR and LF are dropped first.
QString FolderOfListingLine(const QString &line);

// A host as the user entered it: anything up to and including "://" is dropped, and a port may
// follow the host after ":" ("ftp.example.com:2121", "[::1]:2121"). Without one, the port given.
struct HostAndPort {
    QString host;
    int port = 21;
};
HostAndPort SplitHost(const QString &hostText, int defaultPort = 21);
// The host text without anything up to and including its first "://".
QString WithoutScheme(const QString &hostText);

// What the web-site windows say when a log-on fails, naming the host and port tried: the box
// "Unable to Connect to Server" for a host that cannot be found, and the client's own text for
// every other failure of the log-on (and of what the upload does after it). Without a host, none
// is named. The FTP client's own texts that tell what failed in words name the server already
// ("the web server HOST (port N)"): it is named once.
QString HostNotFoundText(const QString &host, int port);
QString LogOnFailureText(const QString &errorText, const QString &host, int port);

// One step of the walk to the home folder: the first part of the path left (the parts are
// separated by "\" when the path holds one, else by "/"); `rest` becomes what follows it.
QString NextWalkPart(QString &rest);

// The text of a permanent refusal (reply 500 and up) in a line of the conversation, after its
// number, blanks trimmed; an empty string for every other line.
QString RefusalText(const QString &traceLine);

// The status text of a connection state of the FTP client; an empty string for a state
// without one (the panel then keeps what it shows).
QString StateText(int state);

// A folder's path below the home folder, from its address: what follows the home page address
// and "/" (letter case not regarded); empty for the home folder itself.
QString RelativePath(const QString &folderAddress, const QString &homePage);

// The folder a first web site gives the publications and archive pages without one: the first of
// the chosen folders (TAB-separated) other than the home-page entry that connecting adds, which
// is given only when it is the only one; empty without folders.
QString DefaultFolder(const QString &folders, const QString &homePage);

// "1 Publication uses the selected Web Site. ..." and the like: the question before a site used
// by `count` publications is removed; the short question when none uses it.
QString RemoveSiteQuestion(int count);
// The question before a folder that `count` (1 or more) publications and archive pages name as
// their default is removed.
QString RemoveFolderQuestion(int count);

// The wizard's tidying of the web address on Next: "///" becomes "//"; an address without a
// scheme gets "http://" in front. `offer` receives the host to add to the host list (for
// http and ftp addresses while the host box is empty; an ftp address offers its host with
// "ftp" made "www"; never an empty host); it is left alone when nothing is offered. Answers
// whether to offer.
bool TidyWebAddress(QString &address, const QString &hostBoxText, QString &offer);


// Copies the fields a site's editor and the site's settings share, either way: all but the
// site's name and its hosted-account id.
template <typename From, typename To>
void CopySiteFields(const From &from, To &to)
{
    to.m_sHost = from.m_sHost;
    to.m_sLogin = from.m_sLogin;
    to.m_sAccount = from.m_sAccount;
    to.m_sPassword = from.m_sPassword;
    to.m_sHomeDirectory = from.m_sHomeDirectory;
    to.m_sHomePage = from.m_sHomePage;
    to.m_lPort = from.m_lPort;
    to.m_lPassiveConnection = from.m_lPassiveConnection;
    to.m_sFolders = from.m_sFolders;
}

}
