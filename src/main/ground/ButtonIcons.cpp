/*
 * Paints the button pictures in code, so no image files are needed. Each function passes its
 * drawing steps to drawn, which runs them once per size and collects the pixmaps in one icon. The
 * icon is then kept for later calls.
 */
#include "main/ground/ButtonIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// One picture at 16 and 32 pixels, drawn on a 16-unit grid.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The factor is 1 or 2, so the same coordinates fill both sizes.
        p.scale(size / 16.0, size / 16.0);
        draw(p);
        // The painter must let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}

namespace ButtonIcons {

QIcon New()
{
    // Built on the first call, since a QPixmap needs the running GUI application.
    static const QIcon icon = drawn([](QPainter &p) {
        QPainterPath page;
        page.moveTo(2.5, 0.5);
        page.lineTo(9.5, 0.5);
        page.lineTo(12.5, 3.5);
        page.lineTo(12.5, 14.5);
        page.lineTo(2.5, 14.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(70, 90, 120), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(page);
        p.setPen(QPen(QColor(140, 170, 210), 1));
        for (double y = 5.5; y < 13; y += 2)
            p.drawLine(QPointF(4.5, y), QPointF(9.5, y));
        p.setPen(QPen(QColor(30, 110, 40), 1));
        p.setBrush(QColor(50, 170, 60));
        // Drawn after the page, so the disc covers its lower right corner.
        p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(11.5, 9.3), QPointF(11.5, 13.7));
        p.drawLine(QPointF(9.3, 11.5), QPointF(13.7, 11.5));
    });
    return icon;
}

QIcon Remove()
{
    static const QIcon icon = drawn([](QPainter &p) {
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
    return icon;
}

}
