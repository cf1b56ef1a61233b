#include "shared/util/modExtLib_Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct SystemColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The window system's colour indices 0..30, each matched with the palette entry that
// plays its part here. Index 25 is unused there and stays unknown.
bool systemColour(int index, SystemColour *out)
{
    using P = QPalette;
    static const struct { int index; P::ColorGroup group; P::ColorRole role; } table[] = {
        {0, P::Active, P::Button},           // scroll bar
        {1, P::Active, P::Window},           // desktop
        {2, P::Active, P::Highlight},        // active caption
        {3, P::Inactive, P::Mid},            // inactive caption
        {4, P::Active, P::Window},           // menu
        {5, P::Active, P::Base},             // window background
        {6, P::Active, P::Shadow},           // window frame
        {7, P::Active, P::WindowText},       // menu text
        {8, P::Active, P::Text},             // window text
        {9, P::Active, P::HighlightedText},  // caption text
        {10, P::Active, P::Window},          // active border
        {11, P::Inactive, P::Window},        // inactive border
        {12, P::Active, P::Dark},            // application workspace
        {13, P::Active, P::Highlight},       // selection
        {14, P::Active, P::HighlightedText}, // selected text
        {15, P::Active, P::Button},          // button face
        {16, P::Active, P::Dark},            // button shadow
        {17, P::Disabled, P::Text},          // grey text
        {18, P::Active, P::ButtonText},      // button text
        {19, P::Inactive, P::WindowText},    // inactive caption text
        {20, P::Active, P::Light},           // button highlight
        {21, P::Active, P::Shadow},          // dark 3-D shadow
        {22, P::Active, P::Midlight},        // 3-D light
        {23, P::Active, P::ToolTipText},     // tool tip text
        {24, P::Active, P::ToolTipBase},     // tool tip background
        {26, P::Active, P::Link},            // hot-tracked item
        {27, P::Active, P::Highlight},       // active caption gradient
        {28, P::Inactive, P::Mid},           // inactive caption gradient
        {29, P::Active, P::Highlight},       // highlighted menu item
        {30, P::Active, P::Window},          // menu bar
    };
    for (const auto &e : table) {
        if (e.index == index) {
            *out = {e.group, e.role};
            return true;
        }
    }
    return false;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

}

namespace modExtLib {

qint32 ResolveSystemColor(qint32 colour, bool *ok)
{
    if (ok)
        *ok = true;
    if (colour >= 0)
        return colour & 0xFFFFFF;
    SystemColour sc;
    if (!systemColour(colour & 0x7FFFFFFF, &sc)) {
        if (ok)
            *ok = false;
        return 0;
    }
    return ColorFromQColor(QGuiApplication::palette().color(sc.group, sc.role));
}

qint32 ColorFromQColor(const QColor &color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QColor ColorToQColor(qint32 colour)
{
    const qint32 rgb = ResolveSystemColor(colour);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

qint32 GetRed(qint32 colour)
{
    return ResolveSystemColor(colour) & 0xFF;
}

qint32 GetGreen(qint32 colour)
{
    return (ResolveSystemColor(colour) >> 8) & 0xFF;
}

qint32 GetBlue(qint32 colour)
{
    return (ResolveSystemColor(colour) >> 16) & 0xFF;
}

QString ColorToHex(qint32 colour)
{
    const auto two = [](qint32 v) { return QString::number(v, 16).toUpper().rightJustified(2, u'0'); };
    return two(GetRed(colour)) + two(GetGreen(colour)) + two(GetBlue(colour));
}

qint32 HexToColor(const QString &text)
{
    return HexPairToByte(text.left(2)) + 256 * HexPairToByte(text.mid(2, 2)) + 65536 * HexPairToByte(text.right(2));
}

qint32 HexPairToByte(const QString &pair)
{
    if (pair.isEmpty())
        return 0;
    return 16 * hexValue(pair.front()) + hexValue(pair.back());
}

bool IsHexColor(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        if (!hex)
            return false;
    }
    return true;
}

}
