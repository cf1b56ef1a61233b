#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as RTF that the RTF reader, word processors and the print copy read:
// a font and a colour table, the generator mark "TX_RTF" by which the editors know their own
// rich text on the clipboard, then the page set-up "\margl0\margt0\margr0\margb0\pard" (the
// print copy takes an article's body from after it), then the body: paragraphs with their
// alignment, runs with font, size, bold, italic, underline, strike-through and colours, text
// in Windows-1252 (\'xx) and \uN beyond it, tables row by row with widths, shading and
// borders in twips, pictures as PNG or JPEG (a picture from a file inside an INCLUDEPICTURE
// field naming that file) and link fields as HYPERLINK fields.
namespace RtfWriter {

struct Options {
    int paperWidth = -1;          // twips; -1 writes no \paperw
    double textWidthTwips = 9360; // what columns without a fixed width share
    // Where pictures the document only names are looked up (the control's document when
    // writing a copied part of it); null: the document itself.
    const QTextDocument *resources = nullptr;
};

QByteArray write(const QTextDocument *doc, const Options &options = Options());

}
