#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252: the code page of every file the programs write "one character per byte".
namespace Codec1252 {

QString toUnicode(const QByteArray &bytes);
// Characters outside the code page become '?'.
QByteArray fromUnicode(const QString &text);
bool canEncode(QChar c);

}
