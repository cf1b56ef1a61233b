#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

// Reads RTF into a QTextDocument: text in Windows-1252 (\'xx) and \uN with \ucN skipping,
// the font and colour tables, bold, italic, underline, strike-through, size, font, text and
// background colour, paragraph alignment, tables (\trowd \cellxN ... \cell \row, widths in
// twips, cell shading \clcbpat and borders \clbrdr*), PNG and JPEG pictures (\pict, also
// inside INCLUDEPICTURE fields, whose path the picture keeps) and HYPERLINK fields, whose
// shown text comes from \fldrslt alone. What it does not know it skips: unknown \*
// destinations, style sheets, headers, objects' data.
//
// The input is untrusted (layout files, other programs' clipboard): groups deeper than
// MaxDepth are skipped whole, \bin and picture data are checked against what is left of the
// input and against MaxPictureBytes, a table row has at most MaxColumns cells, and any input
// ends the read in one pass over it.
namespace RtfReader {

constexpr int MaxDepth = 256;
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;
constexpr int MaxColumns = 63;

struct Result {
    bool ok = false;       // the input began as RTF ("{\rtf"); else nothing was read
    bool complete = false; // every group was closed and nothing was cut short
    // The page set-up the text carried, in twips; -1 where it said nothing.
    int paperWidth = -1;
    int marginLeft = -1;
    int marginRight = -1;
};

// Replaces the document's text and clears its undo history.
Result read(const QByteArray &rtf, QTextDocument *doc);
// Inserts at the cursor (the first paragraph joins the cursor's), as one undo step.
Result insert(const QByteArray &rtf, QTextCursor &cursor);

// Whether the bytes begin as RTF.
bool looksLikeRtf(const QByteArray &data);

}
