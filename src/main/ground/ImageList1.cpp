/*
 * Draws the 16 by 16 tree icons in code and hands them out by position. icon checks the position,
 * draws the picture on first request and keeps it for later calls. Small helpers paint the motifs
 * (page, envelope, person, calendar sheet), and draw combines them from back to front, so the
 * later ones overlap the earlier. A hidden item has no picture of its own: its neighbour's is
 * drawn and greyed.
 */
#include "main/ground/ImageList1.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

const QColor Ink(60, 60, 60);
const QColor Paper(255, 255, 255);
const QColor CardGreen(60, 160, 70);
const QColor EnvelopeYellow(250, 230, 150);
const QColor SheetRed(200, 60, 50);
const QColor PictureBlue(70, 120, 200);

void page(QPainter &p, const QRect &r, const QColor &fill = Paper)
{
    p.setPen(Ink);
    p.setBrush(fill);
    // With a one-pixel pen the outline reaches one pixel beyond the rectangle's right and bottom:
    // QRect(3, 1, 10, 14) covers x 3 to 13 and y 1 to 15, still inside the pixmap.
    p.drawRect(r);
    p.setPen(QColor(150, 150, 150));
    // Text lines fall on every second row. For QRect(3, 1, 10, 14) they are at y 4, 6, 8, 10 and
    // 12. The pen stays grey afterwards.
    for (int y = r.top() + 3; y < r.bottom() - 1; y += 2)
        p.drawLine(r.left() + 2, y, r.right() - 2, y);
}

void envelope(QPainter &p, const QRect &r)
{
    p.setPen(Ink);
    p.setBrush(EnvelopeYellow);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.center());
    p.drawLine(r.topRight(), r.center());
}

void person(QPainter &p, int x, int y, const QColor &shirt)
{
    p.setPen(Ink);
    p.setBrush(QColor(240, 200, 160));
    p.drawEllipse(QRect(x + 1, y, 4, 4));
    p.setBrush(shirt);
    p.drawRect(QRect(x, y + 5, 6, 5));
}

void calendarSheet(QPainter &p, const QRect &r)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(r);
    // The red band fills three rows just inside the outline, so the frame stays visible around it.
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 3), SheetRed);
    for (int y = r.top() + 6; y < r.bottom(); y += 3)
        for (int x = r.left() + 2; x < r.right(); x += 3)
            p.drawPoint(x, y);
}

void pictureDocument(QPainter &p, const QRect &r)
{
    page(p, r);
    // Painted after the page so that it hides the upper text lines. For QRect(3, 1, 10, 14) it
    // covers y 3 to 8, leaving the lines at 10 and 12 below the picture.
    p.fillRect(QRect(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 2 - 1), PictureBlue);
}

QPixmap draw(int position)
{
    QPixmap pixmap(16, 16);
    // The background must be cleared, as a new pixmap's content is undefined. A position without a
    // case below stays fully transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (position) {
    case ImageList1::Publications:
        page(p, QRect(5, 0, 9, 11));
        page(p, QRect(3, 2, 9, 11));
        page(p, QRect(1, 4, 9, 11));
        break;
    case ImageList1::Publication: page(p, QRect(3, 1, 10, 14)); break;
    case ImageList1::Issue:
        envelope(p, QRect(5, 4, 10, 8));
        p.setPen(Ink);
        p.drawLine(0, 6, 3, 6);
        p.drawLine(1, 9, 3, 9);
        break;
    case ImageList1::Cards:
        page(p, QRect(5, 1, 9, 11), CardGreen.lighter(130));
        page(p, QRect(2, 4, 9, 11), CardGreen);
        break;
    case ImageList1::Card: page(p, QRect(3, 2, 10, 12), CardGreen); break;
    case ImageList1::ContentBank:
        page(p, QRect(3, 0, 8, 8));
        page(p, QRect(6, 1, 8, 8));
        // page left its grey pen set, so the box needs the ink colour again.
        p.setPen(Ink);
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRect(1, 7, 14, 8));
        break;
    case ImageList1::MailingLists:
        person(p, 0, 1, QColor(90, 110, 190));
        person(p, 5, 3, QColor(190, 90, 90));
        envelope(p, QRect(9, 9, 6, 5));
        break;
    case ImageList1::MailingList:
        person(p, 2, 2, QColor(90, 110, 190));
        envelope(p, QRect(8, 8, 7, 6));
        break;
    case ImageList1::Calendars:
        calendarSheet(p, QRect(4, 0, 11, 11));
        calendarSheet(p, QRect(1, 4, 11, 11));
        break;
    case ImageList1::Calendar: calendarSheet(p, QRect(2, 2, 12, 12)); break;
    case ImageList1::Templates:
        pictureDocument(p, QRect(5, 0, 9, 11));
        pictureDocument(p, QRect(2, 4, 9, 11));
        break;
    case ImageList1::Template: pictureDocument(p, QRect(3, 1, 10, 14)); break;
    case ImageList1::Home:
        envelope(p, QRect(0, 5, 12, 9));
        p.setPen(QPen(Ink, 2));
        p.drawLine(9, 10, 15, 1);
        break;
    default: break;
    }
    return pixmap;
}

QPixmap greyed(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Halving the grey and adding 128 maps black to 128 and white to 255, which fades the
            // picture without losing its shapes. Alpha is kept, so the background stays
            // transparent.
            const int g = 128 + qGray(c.rgb()) / 2;
            image.setPixelColor(x, y, QColor(g, g, g, c.alpha()));
        }
    }
    return QPixmap::fromImage(image);
}

}

namespace ImageList1 {

bool isHiddenIcon(int position)
{
    return position == IssueHidden || position == CardHidden || position == MailingListHidden ||
           position == CalendarHidden || position == TemplateHidden;
}

QIcon icon(int position)
{
    // Slot 0 is unused because positions start at 1. QPixmap needs a running GUI application, so
    // the pictures are drawn on demand, not at program start.
    static std::array<QIcon, Count + 1> icons;
    if (position < 1 || position > Count)
        return QIcon();
    if (icons[position].isNull()) {
        // A hidden item's icon is the icon just before it, greyed.
        icons[position] = QIcon(isHiddenIcon(position) ? greyed(draw(position - 1)) : draw(position));
    }
    return icons[position];
}

}
