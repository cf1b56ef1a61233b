#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QWidget;

class QComboBox;
class QEvent;
class QObject;
class QLineEdit;
class QWidget;

// What the publication, calendar and archive settings dialogs share: their id-carrying lists,
// the web site's folders, the date formats with today's sample, the web file name's typing
// rules and the Add Web Site button's storing of a new site.
namespace modSettingsFrame {

// Adds an entry at its place in name order (letter case not regarded; after the entries of an
// equal name), carrying its own id. The choice does not change.
void AddEntry(QComboBox *list, const QString &name, qint32 id);
// Fills the list from the rows of `sql` (id first, name second); a Null name is listed as
// `nullName`. Nothing is chosen afterwards.
void FillList(QComboBox *list, const QString &sql, const QString &nullName);
// Chooses the first entry carrying the id; the choice stays as it was when none does.
void SelectEntryByID(QComboBox *list, qint32 id);
// The id of the chosen entry into `field`; the field as it was when none is chosen.
void ChosenEntryID(const QComboBox *list, qint32 &field);

// A site's folders as the folder list holds them: the TAB-separated pieces, a TAB at the very
// end ending the last piece without starting another; in name order, letter case not regarded.
QStringList SiteFolders(const QString &folders);
// Refills the folder list with the site's folders (Settings/f<id>.bvl) and chooses the first.
void FillFolders(QComboBox *folders, const QString &workingFolder, qint32 siteId);
// Chooses the folder spelled exactly so, letter case included; else the choice stays.
void SelectFolder(QComboBox *folders, const QString &folder);

// The seven date formats, each with the sample of `today`.
QStringList DateFormatEntries(const QDate &today);
// A stored format as the box shows it: the format and, in brackets, today in it (in capitals
// when the format says "MMM").
QString ShownDateFormat(const QString &format, const QDate &today);
// The format the box holds: its text before the first "(", blanks trimmed.
QString ChosenDateFormat(const QString &text);

// The web file name as kept: capitals made small, anything but a-z, 0-9, "-", "." and "_" left
// out.
QString FilteredWebFileName(const QString &text);
// Whether a web file name may name a file: not of dots only (an empty name means the default).
bool IsWebFileName(const QString &name);
// Whether a page extension holds letters and digits only.
bool IsPageExtension(const QString &extension);
// Gives the web file name box its rules: at most 50 characters, only the kept characters
// whether typed or pasted, no copy, cut or undo by their keys.
void KeepWebFileName(QLineEdit *box);

// Ctrl+A (without Shift or Alt) in a text box selects its whole text, whatever its mouse mark;
// true when it did. Other controls, drop-down boxes that take typing included, keep the key.
bool SelectAllOnCtrlA(QObject *watched, QEvent *event);

// The OK, Cancel and Help row of the settings and upload windows, at their least size in
// twips; OK is the default button and no button takes Enter for itself.
QHBoxLayout *ButtonRow(QWidget *dialog, QPushButton *&ok, QPushButton *&cancel, QPushButton *&help);

// The Add Web Site button's work: the web-site editor for a new site and, when the user set one
// up, its FTP row and its settings file stored together (neither when either fails). The new
// FTPID, or 0 when nothing was stored.
qint32 AddWebSite(QWidget *parent, const QString &workingFolder);

}
