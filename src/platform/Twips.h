#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Form positions and sizes in the settings are in twips: 1/1440 inch at the screen's
// logical DPI, so 15 twips a pixel at 96 DPI.
namespace Twips {

double perPixelX();
double perPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
QRect toPixels(const QRect &twips);
QRect fromPixels(const QRect &pixels);

// Tests fix the DPI so that the figures do not depend on the screen.
void overrideDpi(double dpi); // 0 restores the screen's

}
