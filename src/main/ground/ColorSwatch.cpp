/*
 * Shows a colour number as the background of a sunken panel: setColor keeps the number and
 * recolours the palette's Window role, which auto-fill paints.
 */
#include "main/ground/ColorSwatch.h"

#include "platform/Twips.h"
#include "shared/util/modExtLib_Colors.h"

ColorSwatch::ColorSwatch(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setMinimumSize(Twips::toPixelsX(1440), Twips::toPixelsY(390));
}

void ColorSwatch::setColor(qint32 color)
{
    m_lColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, modExtLib::ColorToQColor(color));
    setPalette(pal);
}
