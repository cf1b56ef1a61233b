/*
 * Draws lines, boxes, 3-D edges and single-line text on a painter the caller supplies, and maps
 * system colour numbers to palette colours. Each drawing function saves the painter's state and
 * restores it, so pens and hints set here don't leak into the caller's drawing. Right and bottom
 * arguments are exclusive, whereas QPainter's own lines include their end point, hence the many "-
 * 1" terms.
 */
#include "main/ground/Gdi.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace Gdi {

QColor sysColor(int index, const QPalette &palette)
{
    // Grey text comes from the Disabled group and the rest from Active, so the colours don't
    // change when the window loses activation. An unlisted index gives the window background.
    switch (index) {
    case COLOR_WINDOW: return palette.color(QPalette::Active, QPalette::Base);
    case COLOR_WINDOWTEXT: return palette.color(QPalette::Active, QPalette::Text);
    case COLOR_HIGHLIGHT: return palette.color(QPalette::Active, QPalette::Highlight);
    case COLOR_BTNFACE: return palette.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNSHADOW: return palette.color(QPalette::Active, QPalette::Dark);
    case COLOR_GRAYTEXT: return palette.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNHIGHLIGHT: return palette.color(QPalette::Active, QPalette::Light);
    case COLOR_3DDKSHADOW: return palette.color(QPalette::Active, QPalette::Shadow);
    case COLOR_3DLIGHT: return palette.color(QPalette::Active, QPalette::Midlight);
    default: return palette.color(QPalette::Active, QPalette::Window);
    }
}

Pen::Pen(QPainter &painter) : m_painter(painter), m_color(Qt::black)
{
}

void Pen::lineTo(int x, int y)
{
    // Bresenham from the current position; the end point is where the next line starts.
    int x0 = m_at.x(), y0 = m_at.y();
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // err weighs the steps still due on each axis. From (0, 0) to (3, 1), dx is 3, dy is -1 and
    // err starts at 2; the points drawn are (0, 0), (1, 0) and (2, 1). A line to the current
    // position draws nothing.
    int err = dx + dy;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(QPen(m_color, 1));
    while (x0 != x || y0 != y) {
        m_painter.drawPoint(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    m_painter.restore();
    m_at = QPoint(x, y);
}

void rectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &line,
               const QColor &fill)
{
    if (right <= left || bottom <= top)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The fill goes first, over the whole box, so that the outline then covers its border pixels.
    // With left 0 and right 10, both span columns 0 to 9.
    if (fill.isValid())
        painter.fillRect(QRect(left, top, right - left, bottom - top), fill);
    painter.setPen(QPen(line, 1));
    painter.drawLine(left, top, right - 1, top);
    painter.drawLine(left, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(left, top, left, bottom - 1);
    painter.drawLine(right - 1, top, right - 1, bottom - 1);
    painter.restore();
}

void drawEdge(QPainter &painter, int left, int top, int right, int bottom, int edgeStyle,
              const QPalette &palette)
{
    // Outer ring first, then the inner ring one pixel in. The upper-left lines stop short
    // of the corners that the lower-right lines take.
    const bool raised = edgeStyle == EDGE_RAISED;
    // Each row is a ring, outer then inner: first its upper-left colour, then its lower-right one.
    // Raised puts the light colours at the upper left, sunken the dark ones.
    const QColor rings[2][2] = {
        {sysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW, palette),
         sysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT, palette)},
        {sysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW, palette),
         sysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT, palette)},
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int ring = 0; ring < 2; ++ring) {
        // For a box from 0 to 10 the outer ring runs from 0 to 9 and the inner from 1 to 8. A box
        // two pixels wide has no room for the inner ring, so the loop ends.
        const int l = left + ring, t = top + ring, r = right - 1 - ring, b = bottom - 1 - ring;
        if (r < l || b < t)
            break;
        painter.setPen(QPen(rings[ring][0], 1));
        painter.drawLine(l, t, r - 1, t);
        painter.drawLine(l, t, l, b - 1);
        painter.setPen(QPen(rings[ring][1], 1));
        painter.drawLine(l, b, r, b);
        painter.drawLine(r, t, r, b);
    }
    painter.restore();
}

void drawText(QPainter &painter, const QString &text, int left, int top, int right, int bottom,
              int format, const QColor &color)
{
    if (right <= left || bottom <= top)
        return;
    // The formats are compared as whole values, not as bits; anything but centre or right is
    // aligned left.
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    if (format == DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format == DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    painter.save();
    painter.setPen(color);
    painter.drawText(QRect(left, top, right - left, bottom - top), flags, text);
    painter.restore();
}

QSize measureText(const QFont &font, const QString &text)
{
    // The height is the font's line height, so it is the same for any text, even an empty one.
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

}
