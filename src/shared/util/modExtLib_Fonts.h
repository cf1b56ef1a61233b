#pragma once

#include <QStringList>

namespace modExtLib {

// The font families by the names a reader's browser and mail program know. Where two foundries
// make a family of the same name the font system tells them apart as "Name [foundry]"; such a
// name goes into templates that every reader gets, where it names no font. The tag is dropped
// and each name kept once, in the order given.
QStringList PlainFontFamilies(const QStringList &families);

}
