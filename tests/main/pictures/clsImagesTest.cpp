/*
 * Feeds small web pages to a clsImages scanner and compares the pictures, backgrounds and onward
 * pages it lists with the addresses expected. A typical test writes HTML under the root of a local
 * HTTP server, passes its address to GetImageList and waits until ListReady or NoContent has been
 * raised; the lists are read only after that. Redirections and late answers come from a scripted
 * server instead, because they need control over headers and timing. Failed fetches raise neither
 * signal, so their end is seen by the override cursor going away. The last test fills the lists
 * directly, without any fetch.
 */
#include "main/pictures/clsImages.h"
#include "platform/net/NetTestSupport.h"

#include "support/Servers.h"
#include "support/TestEnvironment.h"
#include "support/TryCheck.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test runs
// on. The file is closed when f goes out of scope, so the bytes are on disk before a caller can
// ask the server for them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The member pointers let one loop read the three lists, which have separate count and item
// methods. Positions run from 1 up to and including the count, so a loop from 0 would dereference
// the null that Item(0) gives.
QStringList addresses(const clsImages &scanner, qint32 (clsImages::*count)() const,
                      const clsImage *(clsImages::*item)(qint32) const)
{
    QStringList out;
    for (qint32 i = 1; i <= (scanner.*count)(); ++i)
        out << (scanner.*item)(i)->ImageAddress;
    return out;
}

QStringList pictures(const clsImages &s) { return addresses(s, &clsImages::Count, &clsImages::Item); }
QStringList backgrounds(const clsImages &s) { return addresses(s, &clsImages::BackgroundCount, &clsImages::BackgroundItem); }
QStringList pages(const clsImages &s) { return addresses(s, &clsImages::PageCount, &clsImages::PageItem); }


// One scan and what it raised.
struct Scan {
    // Must stay the first member: the two spies take its address when they are initialised, and
    // members are built in declaration order and destroyed in reverse.
    clsImages scanner;
    QSignalSpy ready{&scanner, &clsImages::ListReady};
    QSignalSpy none{&scanner, &clsImages::NoContent};

    // Adding both signals lets a test wait for "finished" without knowing the outcome. A scan that
    // ends the wrong way stops the wait at once and then fails a precise check, not a timeout.
    int events() const { return int(ready.count() + none.count()); }
    // The text is the first argument of the first NoContent. The guard is needed because first()
    // may not be called on an empty list.
    QString message() const { return none.isEmpty() ? QString() : none.first().first().toString(); }
};

class ImageScanner : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(http.start()) << http.errorString().toStdString(); }

    // Creates no folders: a name such as "d/page.htm" needs "d" made under the server's root
    // beforehand. Using the same name again overwrites the page and gives the same address.
    QString put(const QString &name, const QByteArray &html)
    {
        writeFile(http.root() + name, html);
        return http.url(name);
    }

    // Scans the address and waits for its one event.
    static void scan(Scan &s, const QString &url)
    {
        s.scanner.GetImageList(url);
        TRY_ASSERT_WITH_TIMEOUT(s.events() == 1, 10000);
    }

    HttpServer http;
};

TEST_F(ImageScanner, APageGivesItsLookItsPicturesAndItsBackgrounds)
{
    // The page sits one folder deep so that the three kinds of relative name differ: "logo.png"
    // belongs to site/, while "/images/top.jpg" and "../up.png" both lead to the root.
    QDir().mkpath(http.root() + QStringLiteral("site"));
    // Of the ten img tags six are listed. LOGO.PNG repeats logo.png, the file: and data: names are
    // not web addresses, and shot.bmp lacks an accepted extension.
    const QString url = put(QStringLiteral("site/index.htm"),
                            "<html><body vlink=\"#111111\" bgcolor=\"#FFCC00\" link=navy text=\"#000080\" background=\"bg.bmp?x=1\">\r\n"
                            "<font face=\" Verdana , Arial, sans-serif\">Hi</font><font face=\"Courier\">x</font>\n"
                            "<img src=\"pic.GIF?v=2\"><img   src = 'logo.png'><IMG SRC=\"LOGO.PNG\">"
                            "<img src=\"/images/top.jpg\"><img src=\"//cdn.example.com/c.gif\">"
                            "<img src=\"file:///etc/secret.gif\"><img src=\"data:image/gif;base64,R0lGOD\">"
                            "<img src=\"https://pics.example.com/a/b.jpeg\"><img src=\"shot.bmp\"><img src=\"../up.png\">"
                            "<table><td background=\"tile.gif?t\"><td background=\"file:///c/tile2.gif\"><td background=\"x.bmp\">"
                            "</table></body></html>");
    const QString site = http.url(QStringLiteral("site/"));
    const QString root = http.url(QString());
    Scan s;
    scan(s, url);
    EXPECT_EQ(s.ready.count(), 1);
    EXPECT_EQ(s.scanner.URL, url);
    EXPECT_EQ(s.scanner.BackgroundColor, QStringLiteral("FFCC00"));
    // "link" is read as its own attribute, not out of "vlink"; a colour name stays as written.
    EXPECT_EQ(s.scanner.LinkColor, QStringLiteral("navy"));
    // The accent matches the link colour here and not the "#111111" of vlink.
    EXPECT_EQ(s.scanner.AccentColor, QStringLiteral("navy"));
    EXPECT_EQ(s.scanner.TextColor, QStringLiteral("000080"));
    // Only the first family of the face list counts, with its blanks trimmed, and the later
    // Courier tag does not replace it.
    EXPECT_EQ(s.scanner.FontName, QStringLiteral("Verdana"));
    // The body's background is taken as named (query and all), and also listed once.
    EXPECT_EQ(s.scanner.BackgroundPicture, site + QStringLiteral("bg.bmp?x=1"));
    // The body's background is treated more loosely than a cell's: bg.bmp is listed with its
    // query, while the cells' x.bmp is left out and tile.gif loses its "?t".
    EXPECT_EQ(backgrounds(s.scanner), QStringList({site + QStringLiteral("bg.bmp?x=1"), site + QStringLiteral("tile.gif")}));
    // Picture order as on the page; the query dropped, the case kept; one "logo.png" whatever its
    // case; root- and scheme-relative addresses found as a browser finds them; nothing but web
    // addresses; no picture without a picture extension.
    EXPECT_EQ(pictures(s.scanner),
              QStringList({site + QStringLiteral("pic.GIF"), site + QStringLiteral("logo.png"), root + QStringLiteral("images/top.jpg"),
                           QStringLiteral("http://cdn.example.com/c.gif"), QStringLiteral("https://pics.example.com/a/b.jpeg"),
                           root + QStringLiteral("up.png")}));
    EXPECT_EQ(s.scanner.Item(2)->ImageName, QStringLiteral("logo.png"));
    EXPECT_EQ(s.scanner.PageCount(), 0);
    // Six pictures stand at positions 1 to 6, so 0 and 7 are the nearest positions outside the
    // list; both give null.
    EXPECT_EQ(s.scanner.Item(0), nullptr);
    EXPECT_EQ(s.scanner.Item(7), nullptr);
}

TEST_F(ImageScanner, PagesThatLeadOnListOnlyWhereTheyLead)
{
    struct Case {
        const char *why;
        QByteArray html;
        QStringList pages;    // relative to the stand-in's root
        QStringList pictures; // likewise
    };
    // In the frameset six frames become three pages and one picture: news.php goes into neither
    // list, and MENU.htm counts as a repeat of menu.htm because case is ignored.
    const QList<Case> cases = {
        {"a refresh tag gives its address; the page's pictures and colours are not read",
         "<html><head><META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL = next.htm\"></head>"
         "<body bgcolor=\"#FF0000\"><img src=\"logo.gif\"></body></html>",
         {QStringLiteral("d/next.htm")}, {}},
        {"a refresh to another scheme is no page to go on to",
         "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/passwd\"><p>Moved</p>", {}, {}},
        {"a frameset gives its frame pages without their queries, and a picture frame as a picture",
         "<frameset cols=\"20%,80%\"><frame src=\"menu.htm\"><frame src=\"main.asp?id=1\"><frame src=\"news.php\">"
         "<frame src=\"banner.gif\"><frame src=\"/top.html\"><frame src=\"MENU.htm\"></frameset>",
         {QStringLiteral("d/menu.htm"), QStringLiteral("d/main.asp"), QStringLiteral("top.html")}, {QStringLiteral("d/banner.gif")}},
    };
    QDir().mkpath(http.root() + QStringLiteral("d"));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        // Each case overwrites the same page, and a fresh Scan keeps one case's lists and signal
        // counts out of the next.
        const QString url = put(QStringLiteral("d/page.htm"), k.html);
        Scan s;
        s.scanner.GetImageList(url);
        TRY_ASSERT_WITH_TIMEOUT(s.events() == 1, 10000);
        QStringList wantPages, wantPictures;
        for (const QString &p : k.pages)
            wantPages << http.url(p);
        for (const QString &p : k.pictures)
            wantPictures << http.url(p);
        EXPECT_EQ(pages(s.scanner), wantPages);
        EXPECT_EQ(pictures(s.scanner), wantPictures);
        // For the refresh page this shows that its bgcolor of "#FF0000" was not taken over.
        EXPECT_EQ(s.scanner.BackgroundColor, QString());
        // One event is already certain here, so a ready count of 0 means that the event was
        // NoContent. A single page or picture is enough for ListReady.
        EXPECT_EQ(s.ready.count(), wantPages.isEmpty() && wantPictures.isEmpty() ? 0 : 1);
    }
}

// A name with a scheme other than the web's is never listed, not even once the tag readers
// have joined it to the page's folder, where it would pass for an address on the site.
TEST_F(ImageScanner, NamesOfOtherSchemesAreNeverListed)
{
    // The refused names end in accepted extensions, so the extension test alone would let them
    // through. Where a case also holds ok.gif, its presence in the result shows that the scan went
    // on past the refused names and did not merely stop early.
    const struct {
        const char *why;
        QByteArray html;
        QStringList pictures; // relative to the stand-in's root
    } cases[] = {
        {"a script as a picture", "<img src=\"javascript:alert(1)//x.gif\"><img src=\"ok.gif\">", {"d/ok.gif"}},
        {"any case, blanks and tabs before or inside the scheme",
         "<img src=\"JavaScript:alert(1)//x.gif\"><img src=\" vbscript:msgbox(1)//y.gif\">"
         "<img src=\"java\tscript:alert(1)//z.gif\"><img src=\"ok.gif\">",
         {"d/ok.gif"}},
        {"inline data and a local file without \"://\"",
         "<img src=\"data:image/gif,GIF89a//x.gif\"><img src=\"file:/etc/x.gif\"><img src=\"ok.gif\">", {"d/ok.gif"}},
        {"backgrounds of the body and of a cell",
         "<body background=\"javascript:alert(1)//b.gif\"><table><td background=\"vbscript:x//t.gif\"></table>"
         "<img src=\"ok.gif\"></body>",
         {"d/ok.gif"}},
        {"frames", "<frameset><frame src=\"javascript:alert(1)//f.htm\"><frame src=\"data:x//f.gif\">"
                   "<frame src=\"ok.gif\"></frameset>",
         {"d/ok.gif"}},
        {"a refresh", "<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)//n.htm\"><p>Moved</p>", {}},
        // The check and the address read the same "src=" or "url=", whatever another
        // attribute's text holds before it.
        {"a frame whose title holds \"src<TAB>=\"",
         "<frameset><frame title=\"src\t=a\" src=\"javascript:alert(1)//f.htm\"><frame src=\"ok.gif\"></frameset>",
         {"d/ok.gif"}},
        {"a refresh whose title holds \"url<TAB>=\"",
         "<meta title=\"url\t=a\" http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)//n.htm\"><p>Moved</p>", {}},
    };
    QDir().mkpath(http.root() + QStringLiteral("d"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Scan s;
        scan(s, put(QStringLiteral("d/page.htm"), c.html));
        QStringList want;
        for (const QString &p : c.pictures)
            want << http.url(p);
        EXPECT_EQ(pictures(s.scanner), want);
        EXPECT_EQ(backgrounds(s.scanner), QStringList());
        // Checked apart from the list, because the body's background is kept both here and among
        // the backgrounds.
        EXPECT_EQ(s.scanner.BackgroundPicture, QString());
        EXPECT_EQ(pages(s.scanner), QStringList());
    }
}

TEST_F(ImageScanner, ARedirectionIsAPageToGoOnTo)
{
    // The three targets cover a relative address, an absolute one on another host, and one whose
    // scheme is not the web's.
    for (const QString &location : {QStringLiteral("moved/here.htm"), QStringLiteral("http://other.example.com/x.htm"),
                                    QStringLiteral("file:///etc/passwd")}) {
        SCOPED_TRACE(location.toStdString());
        ScriptedServer server;
        // The location header is sent in lower case, since HTTP header names are case-insensitive.
        // The body holds a picture tag on purpose: if it were read, Count() would be 1.
        ASSERT_TRUE(server.start({QStringLiteral("recvuntil "), QStringLiteral("send HTTP/1.1 302 Found"),
                                  QStringLiteral("send location: ") + location, QStringLiteral("send Content-Length: 18"),
                                  QStringLiteral("send "), QStringLiteral("sendraw <img src=\"a.gif\">x"), QStringLiteral("sleep 1000")}))
            << server.errorString().toStdString();
        Scan s;
        s.scanner.GetImageList(QStringLiteral("http://127.0.0.1:%1/old/start.htm").arg(server.port()));
        TRY_ASSERT_WITH_TIMEOUT(s.events() == 1, 10000);
        // Its body is never read, so its picture is not listed.
        EXPECT_EQ(s.scanner.Count(), 0);
        if (location.startsWith(QLatin1String("file"))) {
            EXPECT_EQ(s.none.count(), 1);
            EXPECT_EQ(s.scanner.PageCount(), 0);
        } else {
            // A relative target is resolved against the folder of the page asked for: from
            // /old/start.htm, "moved/here.htm" becomes /old/moved/here.htm. An absolute target is
            // listed as it was sent.
            EXPECT_EQ(pages(s.scanner), QStringList(location.contains(QLatin1String("://"))
                                                        ? location
                                                        : QStringLiteral("http://127.0.0.1:%1/old/moved/here.htm").arg(server.port())));
        }
    }
}

TEST_F(ImageScanner, APageWithoutFindsSaysWhatItHolds)
{
    struct Case {
        const char *why;
        QByteArray html;
        QString message;
    };
    const QList<Case> cases = {
        {"Flash content is named", "<html><body><embed src=\"movie.swf\" type=\"application/x-ShockWave-flash\"></body></html>",
         QStringLiteral("This page contains Flash animation. There are no pictures that can be found on it.")},
        {"colours alone are no find: the page's text is given",
         "<html><body bgcolor=\"#FFFFFF\"><p>Under construction</p></body></html>", QStringLiteral("Under construction")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.why);
        Scan s;
        scan(s, put(QStringLiteral("empty.htm"), k.html));
        EXPECT_EQ(s.none.count(), 1);
        // Trimming pins the words of the message but leaves blanks around the page's text open.
        EXPECT_EQ(s.message().trimmed(), k.message);
    }
}

TEST_F(ImageScanner, AFetchThatFailsEndsWithoutAWordAndWithTheNormalPointer)
{
    const ClosedPort closed;
    // Three ways to fail: a port that takes no connection, a host name under .invalid, which is
    // reserved and does not resolve, and a file absent from a running server.
    const QList<QString> urls = {
        QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closed.port()),
        QStringLiteral("http://no-such-host.invalid/x.htm"),
        http.url(QStringLiteral("missing.htm")),
    };
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        Scan s;
        // Left over on purpose: without an entry beforehand, the page count of 0 at the end would
        // not show that GetImageList emptied the list.
        s.scanner.PageAdd(QStringLiteral("http://left.over/"));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        s.scanner.GetImageList(url);
        // Qt keeps override cursors on a stack, so this turns null only when each one set has been
        // restored. With no signal to wait for, it is also the sign that the fetch has ended.
        TRY_ASSERT_WITH_TIMEOUT(QGuiApplication::overrideCursor() == nullptr, 10000);
        // Gives a signal raised just after the cursor change time to arrive before the count is
        // checked.
        QTest::qWait(100);
        EXPECT_EQ(s.events(), 0);
        EXPECT_EQ(s.scanner.PageCount(), 0);
    }
}

TEST_F(ImageScanner, OnlyTheLatestPageIsScanned)
{
    ScriptedServer slow;
    // The answer is held back for 1500 ms, long enough for the second scan to be asked for while
    // the first is still waiting.
    ASSERT_TRUE(slow.start({QStringLiteral("recvuntil "), QStringLiteral("sleep 1500"), QStringLiteral("send HTTP/1.1 200 OK"),
                            QStringLiteral("send Content-Length: 19"), QStringLiteral("send "),
                            QStringLiteral("sendraw <img src=\"slow.gif\">")}))
        << slow.errorString().toStdString();
    const QString fast = put(QStringLiteral("fast.htm"), "<img src=\"fast.gif\">");
    Scan s;
    s.scanner.GetImageList(QStringLiteral("http://127.0.0.1:%1/slow.htm").arg(slow.port()));
    // Lets the first request get under way, so that the second call replaces a running fetch.
    QTest::qWait(200);
    s.scanner.GetImageList(fast);
    TRY_ASSERT_WITH_TIMEOUT(s.events() == 1, 10000);
    // Outlasts the slow server's 1500 ms. If the abandoned fetch could still report, its event
    // would raise the count to 2 or its picture would appear in the list.
    QTest::qWait(2000);
    EXPECT_EQ(s.events(), 1);
    EXPECT_EQ(pictures(s.scanner), QStringList(http.url(QStringLiteral("fast.gif"))));
}

TEST_F(ImageScanner, APageIsReadOnlyUpToItsLimit)
{
    QByteArray html = "<img src=\"first.gif\">";
    // The padding alone is as long as the limit, so the 21 bytes of the first tag push the second
    // tag wholly beyond it, whatever value MaxPageBytes has.
    html += QByteArray(clsImages::MaxPageBytes, ' ');
    html += "<img src=\"beyond.gif\">";
    Scan s;
    scan(s, put(QStringLiteral("big.htm"), html));
    EXPECT_EQ(pictures(s.scanner), QStringList(http.url(QStringLiteral("first.gif"))));
}

TEST(ImageScannerLists, EachAddressStandsOnceInAListWhateverItsCase)
{
    clsImages s;
    EXPECT_NE(s.Add(QStringLiteral("a.gif"), QStringLiteral("http://x/a.gif")), nullptr);
    // A repeat gives null and adds nothing, as the count of 1 further down confirms. Callers must
    // therefore expect null from Add.
    EXPECT_EQ(s.Add(QStringLiteral("A.GIF"), QStringLiteral("HTTP://X/A.GIF")), nullptr);
    // The same address is accepted by the other two lists, so the rule against repeats holds
    // within a list and not across them.
    EXPECT_NE(s.BackgroundAdd(QStringLiteral("a.gif"), QStringLiteral("http://x/a.gif")), nullptr);
    EXPECT_NE(s.PageAdd(QStringLiteral("http://x/a.gif")), nullptr);
    EXPECT_TRUE(s.IsLoaded(QStringLiteral("http://X/a.gif")));
    // With one picture present, position 5 is out of range and the call changes nothing.
    s.Delete(5);
    EXPECT_EQ(s.Count(), 1);
    s.Delete(1);
    EXPECT_EQ(s.Count(), 0);
    // The background and page lists still hold this address, so IsLoaded answers for the pictures
    // alone. Deleting also frees the address, which lets the next Add succeed.
    EXPECT_FALSE(s.IsLoaded(QStringLiteral("http://x/a.gif")));
    EXPECT_NE(s.Add(QStringLiteral("a.gif"), QStringLiteral("http://x/a.gif")), nullptr);
    s.Clear();
    EXPECT_EQ(s.Count() + s.BackgroundCount() + s.PageCount(), 0);
}

}
