/*
 * Converts between twips and pixels, each axis by its own DPI. The DPI is looked up at every call:
 * a positive override wins, then the primary screen, then 96 without a GUI application or screen.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

double g_dpiOverride = 0;

double dpiX()
{
    if (g_dpiOverride > 0)
        return g_dpiOverride;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = app->primaryScreen())
            return s->logicalDotsPerInchX();
    return 96.0;
}

double dpiY()
{
    if (g_dpiOverride > 0)
        return g_dpiOverride;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = app->primaryScreen())
            return s->logicalDotsPerInchY();
    return 96.0;
}

}

namespace Twips {

double perPixelX() { return 1440.0 / dpiX(); }
double perPixelY() { return 1440.0 / dpiY(); }
int toPixelsX(double twips) { return int(std::lround(twips / perPixelX())); }
int toPixelsY(double twips) { return int(std::lround(twips / perPixelY())); }
int fromPixelsX(int pixels) { return int(std::lround(pixels * perPixelX())); }
int fromPixelsY(int pixels) { return int(std::lround(pixels * perPixelY())); }

// Position and size are rounded separately, so a far edge can differ from its own rounding: at 96
// DPI, x 7 and width 7 both give 0, though 14 twips give 1.
QRect toPixels(const QRect &t)
{
    return QRect(toPixelsX(t.x()), toPixelsY(t.y()), toPixelsX(t.width()), toPixelsY(t.height()));
}

QRect fromPixels(const QRect &p)
{
    return QRect(fromPixelsX(p.x()), fromPixelsY(p.y()), fromPixelsX(p.width()), fromPixelsY(p.height()));
}

void overrideDpi(double dpi) { g_dpiOverride = dpi; }

}
