#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QPushButton;

class QAbstractItemView;
class QComboBox;
class QEvent;
class QWidget;

// Window and form helpers: remembering a window's place, centring, key filters for text
// boxes, system metrics, and finding, bringing forward or starting another program's window
// by its caption (through platform/Ipc.h).
namespace modExtLib {

// A rectangle as four edges.
struct Rect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
};

// One entry of the window list: a caption and its handle (see Ipc.h).
struct WindowListEntry {
    QString Caption;
    qint32 hWnd = 0;
};

// Where the windows keep their metrics, under the current user's root.
inline const QString MetricsKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Metrics");

// Restores a form's place from key\<objectName> (Maximized, Left, Top, Width, Height in
// twips). Without stored metrics, or with a place that is not wholly positive or lies off
// every screen, the form is centred. With keepSize non-zero the form keeps its size (a form
// not shown yet: the size its layout asks for) and is never maximised. A place larger than
// the work area is fitted to it, a dialog's content then scrolling.
void RestoreFormPosition(QWidget *form, const QString &key, qint32 keepSize);
// Writes the form's metrics under key\<objectName>, then puts back the normal mouse pointer.
// Left and Top are those of the inner rectangle, the one RestoreFormPosition puts back: the
// frame around it is the window manager's and differs between them.
void SaveFormPosition(QWidget *form, const QString &key);
// Centres a form, its frame included, in the work area of its screen, at the size it shows
// with; a minimised or maximised form stays put.
void CenterForm(QWidget *form);

// Gives each dialog of the program (a QDialog named "frm...") the frame of a fixed dialog as
// it shows: a caption with the close button, and the help button where the form has one, but
// no minimise or maximise button, and a size the user cannot drag. A form that asks for a
// minimise or maximise button itself is sizable and keeps its frame; so does one whose
// caption carries no buttons at all. Installed once by the program.
void InstallDialogFrames();

// The hourglass pointer while a piece of work runs; the pointer before it comes back at the end.
struct Hourglass {
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// The OK and Cancel buttons of a small modal window, named cmdOK and cmdCancel, OK the default.
// The caller lays the box out and connects the buttons.
struct OkCancelButtons {
    QDialogButtonBox *box;
    QPushButton *ok;
    QPushButton *cancel;
};
OkCancelButtons AddOkCancel(QWidget *dialog);

// The least width of a window whose caption is to show whole: the caption in the title font
// (the application's font, bold) and room for the title bar's icon and buttons.
int CaptionWidth(const QString &caption);
// Raises the form's minimum width to CaptionWidth of its caption.
void FitCaption(QWidget *form);

// Fills the rectangle with the primary screen's work area in twips and answers the height
// of a window caption in twips.
qint32 GetWorkArea(Rect &rect);
qint32 GetCaptionHeight();
// The font of window captions: face, size in points, and its style.
void GetCaptionFont(QString &faceName, qint32 &size, bool &bold, bool &italic, bool &underline);
// How many rows the view shows at once, whole rows only.
qint32 GetVisibleRowCount(QAbstractItemView *view);
// Edges included.
bool PointInRect(const Rect &rect, qint32 x, qint32 y);

// Selects the whole text of a line edit, editable combo box or text edit, so that typing
// replaces it; only when the control's "Tag" property is empty, or with force.
void SelectAllText(QWidget *control, bool force = false);
// Moves the focus on as Tab does, once the key being handled is done with: Enter in a one-line
// title box of a pane.
void MoveOnAsTab(QObject *context);
// A window's key hook (the window as an application event filter) listens only while the
// window is the active one; called from the window's changeEvent.
void KeyHookFollowsActivation(QWidget *window, bool &hookOn);
// F1 in a dialog's event filter: the key's press and release are taken, and the help opens on
// the release, once however long the key is held. True when the event was F1.
bool HelpOnF1Release(QEvent *event, const std::function<void()> &help);

// Key filter modes.
enum FilterMode : qint32 {
    FilterLowerName = 1,  // 0-9 - _ a-z
    FilterName = 2,       // 0-9 - _ A-Z a-z
    FilterWhole = 4,      // 0-9, one leading "-"
    FilterDecimal = 7,    // 0-9, one ".", one leading "-"
    FilterHex = 13,       // 0-9 A-F a-f
};
// The key code when the key may be typed into the control in the mode, else 0. Backspace
// (8) always passes. Modes 4 and 7 look at the control's text and where its selection starts.
qint32 FilterKey(QWidget *control, qint32 keyCode, qint32 mode);
// Applies FilterKey to every character typed into the control; keys that type nothing
// (arrows, Delete, shortcuts with Ctrl or Alt) are left alone. The filter belongs to the control.
void InstallKeyFilter(QWidget *control, qint32 mode);

// Empties the combo box and fills it with the installed font families.
void LoadFontNames(QComboBox *combo);
// Selects the font family of that name, regardless of case. A family this machine lacks is
// still a template's font for its readers: it is added to the list in its place and selected,
// so that showing a template's font never changes it. An empty name selects nothing.
void SelectFontName(QComboBox *combo, const QString &name);

// Copies a rectangle of the window (pixels) into a picture: of its client area, or with
// client false measured from the window's outer corner (the window manager's frame itself
// cannot be copied and stays blank).
QPixmap CaptureClientArea(QWidget *window, qint32 left, qint32 top, qint32 width, qint32 height);
QPixmap CaptureWindowArea(QWidget *window, bool client, qint32 left, qint32 top, qint32 width, qint32 height);

// Rebuilds the window list: the windows of this user's programs that can be found by caption.
void ListWindows();
const QList<WindowListEntry> &WindowList();
// The handle of the first listed window whose caption contains the text, letter case
// ignored; -1 when there is none.
qint32 FindWindowByCaption(const QString &text);
// Brings forward the first listed window whose caption contains the text and whose handle
// is not ownHandle (0 excludes nothing). False when none matched.
bool ActivateWindowByCaption(qint32 ownHandle, const QString &text);
// Brings the program forward, or starts it when no window matches (program: a path, or a
// name in the program folder; arguments passed as they are, no shell). Either way events run
// for one second, then the handle of the first window whose caption contains the text is
// answered (-1 when none). A program it started and whose window is not there yet is waited
// for while it runs, up to ten seconds more. A program that cannot be started throws BvnError 53.
qint32 RunOrActivate(qint32 ownHandle, const QString &text, const QString &program,
                     const QStringList &arguments = QStringList());

// Waits while letting window events run.
void WaitMilliseconds(qint32 ms);

}
