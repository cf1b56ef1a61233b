#pragma once

#include <QByteArray>

// The compressed form of every settings file: the length of the text in decimal, a colon,
// then zlib's stream of the text's bytes (one byte per character). The three programs read
// each other's files, so the form is fixed.
namespace SettingsCompression {

// Throws BvnError with the compression error numbers (base 0x80040000 + |zlib code|).
QByteArray compress(const QByteArray &text);

// Gives back the text; the length in the header decides its size (a shorter stream is padded
// with blanks). An empty argument gives an empty text. Throws BvnError for damaged data.
QByteArray uncompress(const QByteArray &compressed);

}
