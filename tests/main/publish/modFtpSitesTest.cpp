/*
 * Feeds literal strings to the text helpers of modFtpSites and compares what comes back; no server
 * or database takes part. Where a test has a table, the reason in each row is printed when its
 * comparison fails. The tests share no state. The home-folder walk and the address tidying change
 * the QString they are given, so those tests build a new one for each row.
 */
#include "main/publish/modFtpSites.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(ListingLines, NameTheFoldersTheyShow)
{
    // An empty folder means that the line names none. In a Unix line the name starts after eight
    // fields, the last being the time or the year, so 4096 Dec 17 03:30 old news gives old news
    // with its blank. Dropping . and .. keeps a listing from offering the folder itself or its
    // parent.
    const struct {
        const char *line;
        const char *folder;
        const char *why;
    } cases[] = {
        {"drwxr-xr-x 2 web web 512 Jan 1 12:00 news", "news", "a Unix folder"},
        {"drwxr-xr-x   2 web      web          4096 Dec 17 03:30 old news", "old news",
         "a name with a blank comes out whole, not as its last word"},
        {"drwxr-xr-x 2 web web 512 Jan  1  2004 two  blanks\r\n", "two  blanks", "blanks inside kept, the line end dropped"},
        {"01-01-04  12:00PM       <DIR>          images", "images", "a DOS folder"},
        {"01-01-04  12:00PM       <dir>          Annual Reports", "Annual Reports", "DOS, either case, blanks kept"},
        {"-rw-r--r-- 1 web web 1024 Jan 1 12:00 index.htm", "", "a Unix file"},
        {"01-01-04  12:00PM                 1024 index.htm", "", "a DOS file"},
        {"lrwxrwxrwx 1 web web 7 Jan 1 12:00 www -> public", "", "a link is no folder"},
        {"drwxr-xr-x 2 web web 512 Jan 1 12:00 .", "", "the folder itself"},
        {"drwxr-xr-x 2 web web 512 Jan 1 12:00 ..", "", "its parent"},
        {"01-01-04  12:00PM       <DIR>          ..", "", "the DOS parent"},
        {"Drafts folder", "folder", "a line of neither shape: the text after its last blank"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modFtpSites::FolderOfListingLine(QString::fromLatin1(c.line)), QString::fromLatin1(c.folder)) << c.why;
}

TEST(HostTexts, GiveHostAndPort)
{
    // 21 is passed in as the fallback port. For ftp.example.com:99999 the number is above 65535,
    // so 21 comes back, yet the colon and digits are still cut from the host. The brackets keep
    // the colons of ::1 apart from the one before the port.
    const struct {
        const char *text;
        const char *host;
        int port;
        const char *why;
    } cases[] = {
        {"ftp.example.com", "ftp.example.com", 21, "a plain host uses the port given"},
        {"127.0.0.1:2121", "127.0.0.1", 2121, "a port after the host"},
        {"ftp://ftp.example.com", "ftp.example.com", 21, "the scheme is dropped"},
        {"ftp://ftp.example.com:2121/web", "ftp.example.com", 2121, "scheme, port and a path"},
        {"[::1]:2121", "::1", 2121, "an IPv6 address in brackets"},
        {"ftp.example.com:99999", "ftp.example.com", 21, "a port out of range is not one"},
        {"", "", 21, "nothing"},
    };
    for (const auto &c : cases) {
        const auto r = modFtpSites::SplitHost(QString::fromLatin1(c.text), 21);
        EXPECT_EQ(r.host, QString::fromLatin1(c.host)) << c.why;
        EXPECT_EQ(r.port, c.port) << c.why;
    }
    EXPECT_EQ(modFtpSites::WithoutScheme(QStringLiteral("FTP://host")), QStringLiteral("host"));
    EXPECT_EQ(modFtpSites::WithoutScheme(QStringLiteral("host")), QStringLiteral("host"));
}

TEST(HomeFolderWalk, TakesOnePartAtATime)
{
    // For a\b/c the first call returns a and leaves b/c, the next returns b and leaves c. For
    // /public the first call returns an empty part and leaves public, so an empty part does not
    // end the walk; an empty rest does.
    const struct {
        const char *home;
        QStringList parts;
        const char *why;
    } cases[] = {
        {"public_html/news", {"public_html", "news"}, "parts at /"},
        {"a\\b", {"a", "b"}, "a backslash separates"},
        {"a\\b/c", {"a", "b", "c"}, "the separator is chosen anew at each step"},
        {"../www", {"..", "www"}, "the parent first"},
        {"/public", {"", "public"}, "a leading separator gives an empty first part"},
        {"html/..", {"html", ".."}, "a walk may end on the parent"},
    };
    for (const auto &c : cases) {
        QString rest = QString::fromLatin1(c.home);
        QStringList parts;
        // The loop ends because NextWalkPart takes the returned part out of rest. Testing parts as
        // well forces a first call even for an empty path.
        while (!rest.isEmpty() || parts.isEmpty())
            parts << modFtpSites::NextWalkPart(rest);
        EXPECT_EQ(parts, c.parts) << c.why;
    }
}

TEST(ServerReplies, OnlyRefusalsShowTheirText)
{
    // Text comes back for a code beginning with 5 and followed by a blank, trimmed and cut at the
    // line end. The hyphen in 550- is FTP's sign that more lines follow, and such a line gives
    // nothing. QString() equals any empty string here, so null and empty both pass.
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("550 Failed to change directory.")),
              QStringLiteral("Failed to change directory."));
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("  530   Login incorrect.  \r\nmore")), QStringLiteral("Login incorrect."));
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("421 Too many users")), QString());
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("250 OK")), QString());
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("CWD news")), QString()); // what the client sent
    EXPECT_EQ(modFtpSites::RefusalText(QStringLiteral("550-continued")), QString());
}

TEST(StateTexts, CoverTheClientsStates)
{
    // States run from 0 to 24; the numbers just outside, 25 and -1, give an empty text.
    EXPECT_EQ(modFtpSites::StateText(0), QStringLiteral("Not currently connected."));
    EXPECT_EQ(modFtpSites::StateText(1), QStringLiteral("Connected and ready."));
    EXPECT_EQ(modFtpSites::StateText(17), QStringLiteral("Retrieving list of folders and files..."));
    EXPECT_EQ(modFtpSites::StateText(24), QStringLiteral("Sending a raw command."));
    EXPECT_EQ(modFtpSites::StateText(25), QString());
    EXPECT_EQ(modFtpSites::StateText(-1), QString());
}

// A first web site's default folder is one the user chose, not the home-page entry that
// connecting puts in front of the sorted list, unless that entry is all there is.
TEST(FirstSite, DefaultFolderIsTheUsersChoice)
{
    const struct { const char *why; const char *folders; const char *home; const char *folder; } cases[] = {
        {"the home-page entry first", "http://a.example\thttp://a.example/news", "http://a.example/", "http://a.example/news"},
        {"the home-page entry alone", "http://a.example", "http://a.example/", "http://a.example"},
        {"letter case aside", "HTTP://A.example\thttp://a.example/b", "http://a.example", "http://a.example/b"},
        {"no home page known", "http://a.example/news\thttp://a.example/old", "", "http://a.example/news"},
        {"no folders", "", "http://a.example", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modFtpSites::DefaultFolder(QLatin1String(c.folders), QLatin1String(c.home)), QLatin1String(c.folder))
            << c.why;
}

TEST(RemovalQuestions, CountTheUsers)
{
    // With no users the question stands alone. Otherwise a sentence with the count goes first, and
    // its noun and verb follow the number: 1 Publication uses, 3 Publications use.
    EXPECT_EQ(modFtpSites::RemoveSiteQuestion(0),
              QStringLiteral("Are you sure that you want to remove the selected Web Site from use?"));
    EXPECT_EQ(modFtpSites::RemoveSiteQuestion(1),
              QStringLiteral("1 Publication uses the selected Web Site. Are you sure that you want to remove the selected "
                             "Web Site from use?"));
    EXPECT_TRUE(modFtpSites::RemoveSiteQuestion(3).startsWith(QStringLiteral("3 Publications use the selected Web Site. ")));
    EXPECT_EQ(modFtpSites::RemoveFolderQuestion(1),
              QStringLiteral("1 Publication uses the selected Web Site folder. Are you sure that you want to remove the "
                             "selected Web Site folder from use?"));
    EXPECT_TRUE(modFtpSites::RemoveFolderQuestion(2).startsWith(QStringLiteral("2 Publications use the selected")));
}

TEST(WebAddresses, AreTidiedAndOfferTheirHost)
{
    const struct {
        const char *typed;
        const char *hostBox;
        const char *address;
        bool offered;
        const char *offer;
        const char *why;
    } cases[] = {
        {"http://www.example.com/news", "", "http://www.example.com/news", true, "www.example.com", "an http address"},
        {"HTTP://WWW.EXAMPLE.COM/News", "", "HTTP://WWW.EXAMPLE.COM/News", true, "WWW.EXAMPLE.COM",
         "only the scheme is compared in lower case"},
        {"http://", "", "http://", false, "", "the starting text offers no blank host"},
        {"http:// /news", "", "http:// /news", false, "", "nor does a host of spaces"},
        {"ftp://", "", "ftp://", false, "", "nor an ftp address without its host"},
        {"ftp://ftp.example.com/x", "", "ftp://ftp.example.com/x", true, "www.example.com", "ftp becomes www"},
        {"ftp://myftpftp.example.com", "", "ftp://myftpftp.example.com", true, "mywwwwww.example.com",
         "every lower-case ftp is replaced"},
        {"ftp://FTP.example.com", "", "ftp://FTP.example.com", true, "FTP.example.com", "capitals stay"},
        {"www.example.com", "", "http://www.example.com", false, "", "no scheme: http:// in front, nothing offered yet"},
        {"https://www.example.com", "", "https://www.example.com", false, "", "another scheme stays and offers nothing"},
        {"http:///www.example.com", "", "http://www.example.com", true, "www.example.com", "three slashes mended"},
        {"http://www.example.com", "typed.example.com", "http://www.example.com", false, "", "a host box with text gets no offer"},
        {"", "", "", false, "", "nothing to tidy"},
    };
    for (const auto &c : cases) {
        QString address = QString::fromLatin1(c.typed);
        // This starting value matches no expected offer, so a call that returns true without
        // setting the offer fails. After false the offer is not compared.
        QString offer = QStringLiteral("<none>");
        const bool offered = modFtpSites::TidyWebAddress(address, QString::fromLatin1(c.hostBox), offer);
        EXPECT_EQ(address, QString::fromLatin1(c.address)) << c.why;
        EXPECT_EQ(offered, c.offered) << c.why;
        if (c.offered) {
            EXPECT_EQ(offer, QString::fromLatin1(c.offer)) << c.why;
        }
    }
}

}
