#pragma once

#include <QString>

// HTML to plain text laid out for e-mail: paragraphs one empty line apart, list items on
// lines of their own with a number or a bullet, a short table row on one line with its cells
// three blanks apart, a link's address in parentheses before its text, scripts and comments
// gone, and a line broken at a blank once it reaches 1000 characters. Line breaks are CR LF.
//
// One pass over the text with all state local to the call, so a conversion started while
// another runs is independent of it. It lets no window events run: the caller's state cannot
// change under it.
namespace modStripTags {

// With an output path the text is also written there (UTF-8, then one line break); a file
// that cannot be written is passed over and the text still returned.
QString StripTags(const QString &html, const QString &outputPath = QString());

// The characters between "&" and ";" of one character reference: a decimal or hexadecimal
// number ("#233", "#x20AC"), numbers 128 to 159 read as in Windows-1252 as browsers do, or a
// name of HTML. A name is matched in exact case first; else, as the earlier rule had it, in
// any case, a name with a capital giving the capital letter ("AGRAVE" is "À", "COPY" is "©").
// Empty for what it does not know.
QString DecodeEntity(const QString &name);

// The string without its blanks (code 32); tabs and line breaks stay.
QString RemoveBlanks(const QString &text);

}
