/*
 * Feeds short HTML snippets to modPreviewPictures::WithCopies, together with one map from web
 * addresses to local file URLs, and compares the result byte for byte. The map's keys are made
 * with ComparedForm, so a hit depends on the page's spelling of an address being brought to that
 * same form.
 */
#include "main/render/modPreviewPictures.h"

#include <gtest/gtest.h>

// Which addresses of a page a preview shows from the picture library's copy, and how the page's
// text reads then.
TEST(PreviewPictures, TheAddressesOfTheLibrarysPicturesAreShownFromTheirCopies)
{
    const QString copy = QStringLiteral("file:///data/Cache/logo.jpg");
    // Two entries serve all the cases: back-slashes, a doubled slash and capitals in a page must
    // each lead to the one key for logo.jpg.
    const QHash<QString, QString> copies = {
        {modPreviewPictures::ComparedForm(QStringLiteral("http://www.example.org/pics/logo.jpg")), copy},
        {modPreviewPictures::ComparedForm(QStringLiteral("https://www.example.org/a&b.jpg")), QStringLiteral("file:///data/Cache/a&b.jpg")},
    };
    // Quotes in the page are kept as they are, but a bare attribute value gains double quotes.
    // With an entity, a&amp;b.jpg is matched as a&b.jpg, and the & of the copy's address is
    // written back as &amp;.
    const struct {
        const char *why;
        const char *page;
        const char *shown; // empty: the page is loaded as it stands
    } cases[] = {
        {"a picture", "<img src=\"http://www.example.org/pics/logo.jpg\">", "<img src=\"file:///data/Cache/logo.jpg\">"},
        {"in single quotes", "<IMG SRC='http://www.example.org/pics/logo.jpg'>", "<IMG SRC='file:///data/Cache/logo.jpg'>"},
        {"without quotes", "<td background=http://www.example.org/pics/logo.jpg>", "<td background=\"file:///data/Cache/logo.jpg\">"},
        {"in a style", "<div style=\"background: url('http://www.example.org/pics/logo.jpg')\">",
         "<div style=\"background: url('file:///data/Cache/logo.jpg')\">"},
        {"the folder written with back-slashes, as the library may hold it",
         "<img src=\"http:\\\\www.example.org\\pics\\logo.jpg\">", "<img src=\"file:///data/Cache/logo.jpg\">"},
        {"a folder that ends in a slash joined with another", "<img src=\"http://www.example.org/pics//logo.jpg\">",
         "<img src=\"file:///data/Cache/logo.jpg\">"},
        {"letter case, which the library does not regard", "<img src=\"HTTP://WWW.example.org/pics/LOGO.jpg\">",
         "<img src=\"file:///data/Cache/logo.jpg\">"},
        {"an address with an entity", "<img src=\"https://www.example.org/a&amp;b.jpg\">", "<img src=\"file:///data/Cache/a&amp;b.jpg\">"},
        {"a picture the library does not have", "<img src=\"http://www.example.org/pics/other.jpg\">", ""},
        {"the address as text or as a link", "<a href=\"http://www.example.org/pics/logo.jpg\">http://www.example.org/pics/logo.jpg</a>", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(modPreviewPictures::WithCopies(QByteArray(c.page), copies), QByteArray(c.shown));
    }
    // The page's own bytes stay as they are around the addresses (here Windows-1252).
    EXPECT_EQ(modPreviewPictures::WithCopies(QByteArray("<p>caf\xe9</p><img src=\"http://www.example.org/pics/logo.jpg\">"), copies),
              QByteArray("<p>caf\xe9</p><img src=\"file:///data/Cache/logo.jpg\">"));
}
