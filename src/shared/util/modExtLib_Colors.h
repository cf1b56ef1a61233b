#pragma once

#include <QColor>
#include <QString>

// Colour numbers: red + 256 * green + 65536 * blue. A negative number names a system
// colour (0x80000000 + its index, as the window system numbers them); its components are
// those the current palette shows for it at the time of the call.
namespace modExtLib {

qint32 GetRed(qint32 colour);
qint32 GetGreen(qint32 colour);
qint32 GetBlue(qint32 colour);

// "RRGGBB" in upper case.
QString ColorToHex(qint32 colour);
// From "RRGGBB"; callers check the text with IsHexColor first.
qint32 HexToColor(const QString &text);
// 16 * the first character's value + the last character's; anything but 0-9, A-F counts 0.
qint32 HexPairToByte(const QString &pair);
bool IsHexColor(const QString &text);

// The colour number with a system colour resolved to its current value; `ok` is false
// (and the result 0) for a system colour index the window system does not know.
qint32 ResolveSystemColor(qint32 colour, bool *ok = nullptr);

// Between colour numbers (red in the low byte) and QColor.
qint32 ColorFromQColor(const QColor &color);
QColor ColorToQColor(qint32 colour);

}
