#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

// The few drawing calls the own-drawn controls are made of, with the pixel rules those
// controls were laid out by: a line stops one pixel short of its end point, a rectangle's
// right and bottom edges lie outside it, text boxes end before their right and bottom edges.
// Everything is drawn with aliasing off, so each pixel is exactly where the numbers say.
namespace Gdi {

// The system colours the controls name, taken from the palette the user's scheme gives.
enum SysColor {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};
QColor sysColor(int index, const QPalette &palette);

enum EdgeStyle { EDGE_RAISED = 5, EDGE_SUNKEN = 10 };
enum TextFormat { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2 };

// A current position and a colour, as move-to and line-to keep them.
class Pen
{
public:
    explicit Pen(QPainter &painter);
    void setColor(const QColor &color) { m_color = color; }
    void moveTo(int x, int y) { m_at = QPoint(x, y); }
    // From the current position to (x, y), leaving (x, y) itself undrawn; (x, y) becomes
    // the current position.
    void lineTo(int x, int y);
    QPoint position() const { return m_at; }

private:
    QPainter &m_painter;
    QColor m_color;
    QPoint m_at;
};

// Outline in the line colour, one pixel wide, over x left..right-1 and y top..bottom-1,
// filled inside with the fill colour (an invalid colour leaves the inside alone).
void rectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &line,
               const QColor &fill);

// A two-line 3-D edge around left..right-1, top..bottom-1.
void drawEdge(QPainter &painter, int left, int top, int right, int bottom, int edgeStyle,
              const QPalette &palette);

// One line of text in the box left..right-1, top..bottom-1, at its top, aligned by format.
void drawText(QPainter &painter, const QString &text, int left, int top, int right, int bottom,
              int format, const QColor &color);

// Width and height of a text in a font, as a measuring text call reports them.
QSize measureText(const QFont &font, const QString &text);

}
