#pragma once

#include <QString>

// The clean-up of the HTML that the rich-text control exports, shared by the content editor's
// save and the template section body editor. It lives with the editor (not with the settings
// store's modBrevant) because it reads the editor's HTML dialect and the picture library.
namespace modBrevant {

// The stored HTML of a text: the inside of the body without the exporter's leftovers, library
// pictures at their published addresses (in their links), links opening a new window (in the
// link colour when one is given, -1 for none), and, unless exactWidths, tables 100% wide with
// cell widths in percent of the first row. An empty plainText keeps the pictures alone.
// unusedFlag and unusedColor are passed by every caller as false and 0xFF0000; they change
// nothing. Pictures are found by their file name in the main database's Cache rows
// (CacheType 1), read once per call. Characters outside Windows-1252 come back as character
// references, so the HTML survives a page written in that code page.
QString CleanEditorHTML(const QString &html, const QString &plainText, bool exactWidths, bool unusedFlag,
                        qint32 unusedColor, qint32 linkColor);

}
