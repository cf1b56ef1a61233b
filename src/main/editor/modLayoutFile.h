#pragma once

#include <QByteArray>
#include <QString>

// Layout files (".bvt"): a text of the content editor kept so that others can start from it.
// The bytes are the exact-widths flag ("1" or "0"), one TAB, and the text's RTF, with nothing
// before or after. A layout file comes from anywhere the user picks, so reading one checks
// that it is a layout before anything of it is used.
namespace modLayoutFile {

struct Layout {
    bool exactWidths = false;
    QByteArray rtf;
};

QByteArray Build(bool exactWidths, const QByteArray &rtf);

// The layout the bytes hold. A flag before the first TAB is a whole number (any number but 0
// sets exact widths); the text after it (further TABs belong to it) must be RTF. Anything else
// throws BvnError "The file, <source>, is not a layout."
Layout Parse(const QByteArray &bytes, const QString &source);

// Writes the file as a new one, byte for byte.
void Write(const QString &path, const Layout &layout);
Layout Read(const QString &path);

}
