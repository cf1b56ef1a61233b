#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Compressed strings: every settings file is one, so this form is shared by all three
// programs. A compressed string is the text length in decimal digits, a colon, and the
// zlib stream of the text's Windows-1252 bytes:
//
//     "1234:" + compress(bytes)
//
// The functions take and give the byte form (what lies in the file) on the compressed side
// and text on the other; the code-page conversion happens here, at the boundary.
namespace modZlib {

// Error numbers raised: the base of application errors plus zlib's code made positive.
constexpr long ErrorBase = -2147221504; // 0x80040000
constexpr long ErrBufferTooSmall = ErrorBase + 5;
constexpr long ErrOutOfMemory = ErrorBase + 4;
constexpr long ErrCorruptData = ErrorBase + 3;

// The longest text a compressed string may give back: what a settings file can hold (the
// reasons are beside the reader in modZlib.cpp).
constexpr qsizetype LargestText = qsizetype(8) << 20;

// Compresses the text of any value (converted as CStr does). Throws BvnError with source
// "CompressString" when zlib fails.
QByteArray CompressString(const QVariant &text);

// Gives back the text a compressed string was made from; an empty argument gives an empty
// text. The result is always as long as the header says: a stream that holds less is
// padded with blanks, one that holds more fails. Throws BvnError with source
// "UncompressString" for data that cannot be uncompressed. A header stating far more than
// the data could ever inflate to, or more than LargestText, counts as corrupt
// data and allocates nothing.
QString UncompressString(const QByteArray &compressed);

// The same as bytes, one a character, as the settings files hold them.
QByteArray UncompressBytes(const QByteArray &compressed);

// The length a compressed string's header states (0 when it starts with no number).
double StatedLength(const QByteArray &compressed);
// False when no zlib stream of the compressed string's size could inflate to that length.
bool CouldHold(const QByteArray &compressed, double length);

}
