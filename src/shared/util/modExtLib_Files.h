#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// File-system helpers: existence tests, path roots, creating folder paths, listing and
// deleting files by wildcard pattern, unique and safe file names, opening a file or address
// for the user, copying a folder, INI files and the most-recent-first history list.
// Paths use '/': where a folder "ends in a backslash" it ends in '/' here, so AddBackslash
// and AddSlash both append '/'. None of these traps errors: a file that cannot be deleted or
// a folder that cannot be created throws BvnError to the caller.
namespace modExtLib {

// Answers for FileExists; any non-zero value means "exists".
constexpr qint32 FoundBySearch = -1;   // a directory search found the name (or the pattern)
constexpr qint32 FoundFolder = 16;     // only the attributes show a folder ("/", "dir/")
constexpr qint32 FoundOtherEntry = 1;  // only the attributes show another entry

// -1, 16, 1 or 0 as above. Wildcards ("*", "?") in the last component find any matching
// entry. Lets pending window events run before it answers.
qint32 FileExists(const QString &path);

// "/" for an absolute path, empty for a relative or empty one. Trims spaces off `path` in place.
QString GetPathRoot(QString &path);

// Creates every missing folder of the path, level by level. True when the path existed
// before, false when folders were created. Throws BvnError 75 when one cannot be created.
bool CreateFolderPath(const QString &path);

// Appends to `list` the full paths of the files below `folder` whose names match the pattern,
// each folder's files in the order the file system lists them, a subfolder's files where the
// subfolder is met; subfolders are skipped when `noSubfolders` is non-zero. `folder` gets its
// trailing '/' in place. `folderListing` is accepted and not used.
void FindFiles(QString &folder, const QString &pattern, QStringList &list, qint32 folderListing = 0,
               qint32 noSubfolders = 0);

// Deletes the matching files of the folder itself (not of its subfolders). Throws BvnError 70
// at the first file that cannot be deleted; the files after it stay.
void DeleteFiles(const QString &folder, const QString &pattern);

// Whether a file name matches a wildcard pattern: "*" any run of characters, "?" one character,
// without regard to case; several patterns may be separated by ";"; "*.*" matches every name.
bool MatchFileSpec(const QString &name, const QString &pattern);

// The folder (expected to end in '/') directly followed by the name; the name alone when it
// already holds a '/' or the folder is empty; empty for an empty name.
QString QualifyFileName(const QString &name, const QString &folder);

QString AddBackslash(const QString &text);    // appends '/' unless present; "" stays ""
QString RemoveBackslash(const QString &text); // removes one trailing '/'
QString AddSlash(const QString &text);
QString RemoveSlash(const QString &text);

// A full path in the folder of a file that does not exist yet: prefix, six random letters a-z,
// a number from 1 to 999999, ".", extension. The file is not created. Empty (an invalid
// QVariant) when the folder does not exist.
QVariant MakeUniqueFileName(const QString &folder, const QString &prefix, const QString &extension);

// Colons, slashes, backslashes, asterisks, question marks, double quotes, angle brackets,
// vertical bars, full stops and spaces become "_"; the result is lower case.
QString MakeSafeFileName(const QString &text);

// Opens the file or the web or mail address with the program the desktop associates with it.
// Only addresses and files the programs wrote are opened (see platform/ShellOpen.h); a refusal
// or a failure is not reported.
void ShellOpen(const QString &file);

// Copies everything in the source folder, files and subfolders with their contents, into the
// target folder (created when missing). Asks before replacing a file that exists; a progress
// window shows while a window of the program is active. True when everything asked for was
// copied; false when the source is missing, the target lies inside the source, a copy fails
// or the user cancels.
bool CopyFolderFiles(const QString &sourceFolder, const QString &targetFolder);

// Text of a file someone else made (imports, templates, pages): UTF-8 or UTF-16 (little or
// big endian) when it starts with that byte-order mark, which is dropped; else UTF-8 when the
// bytes are valid UTF-8; else Windows-1252, one character per byte.
QString DecodeText(const QByteArray &bytes);
// Whether a text so decoded holds nothing: nothing at all, or byte-order marks, white space and
// line ends alone. A body of such a file is empty, whatever its bytes.
bool HoldsNoText(const QString &decoded);
// The lines of a text: CR LF, LF and CR each end a line. A line end at the very end starts no
// further line, so an empty text has no lines.
QStringList SplitLines(const QString &text);
// The whole file, decoded by DecodeText. Throws BvnError 53 when the file is missing and 75
// when it cannot be read.
QString ReadTextFile(const QString &path);

// INI files (sections, "key=value" lines, names without regard to case, Windows-1252 text).
// The value of a key, cut to 254 characters and at its first NUL, without leading and trailing
// spaces; empty when the key, the section or the file is missing, or when the value is "XXX".
QString ReadIniString(const QString &section, const QString &key, const QString &file);
// The value read as a whole number (leading digits, an optional sign); 0 when missing.
qint32 ReadIniInteger(const QString &section, const QString &key, const QString &file);
// Writes the value under the key, creating the section and the file when missing. Line breaks
// in the value become spaces, so that one value never becomes several lines. A failure (a
// missing folder, a file that cannot be written) is ignored.
void WriteIniString(const QString &section, const QString &key, const QString &value, const QString &file);

// The history list of section "History" (keys "0", "1", ... up to "50", newest first), joined
// by CR LF; it ends at the first missing or empty key.
QString GetHistory(const QString &file);
// Puts the text at the top of the history list. A text that is already listed (compared with
// a trailing "/" and without regard to case) moves to the top; a new text pushes the others
// down, keeping at most `count` entries.
void AddToHistory(const QString &text, qint32 count, const QString &file);

}
