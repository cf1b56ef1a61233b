#pragma once

#include <QString>

#include <functional>

// Program services shared by all three programs: the error reporter every error trap ends
// in, the texts of network errors, and the message box whose messages can be silenced.
namespace modBrevant {

// Answers of ReportError: what the trapping procedure does next.
enum ErrorAnswer : qint32 {
    ErrLeave = 0,    // leave the procedure quietly
    ErrAbort = 1,    // restore the normal mouse pointer and leave
    ErrRetry = 2,    // run the failing step again
    ErrContinue = 3, // go on with the next step
};

// Reports one error and answers 0, 1, 2 or 3 (see ErrorAnswer). The answer comes from the
// rule file err.dat (number TAB mode: 1 ask, 2 retry after 2 s and ask on every third
// automatic retry, 3 continue, anything else leave), or by asking the user. Every error is
// appended to bumps.txt. Both files are the user's own, in the state folder
// (Folders::stateFolder()), never beside the programs: an installed program could not write
// there, and a build that several users run would mix their errors. The 31st error of a
// run in which each came within 10 s of the one before ends the program after saying so.
// The user is asked about a damaged settings file once a run: reported again, the same damage
// answers 3 (continue) without a box (DamagedSettingsFiles.h); so is a database file that may
// only be read (DbErr::ReadOnly), unless the answer was retry. Never throws. Most code calls it
// through ErrorTrap (ErrorTrap.h).
qint32 ReportError(qint32 number, const QString &description, const QString &procedureName,
                   const QString &extra = QString());

// Where ReportError appends its log (bumps.txt in the user's state folder); the support
// request attaches it from there.
QString ErrorLogPath();

// True exactly for the numbers of the network layer's errors (socket and mail components).
bool IsSocketError(qint32 number);
// The English text for such a number; empty for any other.
QString SocketErrorText(qint32 number);

// How the program ends after the burst shut-down. The default ends the process at once with
// exit code 1, without closing windows. Tests install their own; when the hook returns,
// ReportError answers 0 (leave). An empty function restores the default.
using ExitHook = std::function<void(int exitCode)>;
void SetExitHook(ExitHook hook);

// Starts the reporter's counters afresh and forgets the damage told of, as a new program start
// does (tests call it).
void ResetErrorReporter();

// Where ReportError's boxes go in a program whose own boxes the user does not see (the response
// monitor, hidden in the tray while the user looks at the main window): the teller hands the
// box's title and text on and answers true once they reached the user. ReportError then does
// not wait for an answer: it goes on as the error box's default button, Ignore (continue),
// would. Without a teller, or when it answers false, the program's own box shows as usual.
// An empty function restores the boxes.
using ErrorTeller = std::function<bool(const QString &title, const QString &text)>;
void SetErrorTeller(ErrorTeller teller);

// Shows the message box that can be silenced (frmDontShow) and answers the zero-based index
// of the button pressed, -1 when it was closed without a button, or the answer remembered
// for `key` once the user ticked "Don't show this message again".
//   buttons: captions separated by TAB, left to right
//   icon: 1 information, 3 question, 5 warning (0 counts as 1), -1 none
//   defaultButton: zero-based index of the button that has the focus
//   hideCheckBox: true hides the check box; then the registry is neither read nor written
//   width: the window's width in twips, 0 to size it to its buttons
// The choice is kept in the current user's registry under Settings\Messages (1 once
// silenced) and Settings\Answers (the last answer) of Software\BVN\2.0.
qint32 ShowMessage(const QString &key, const QString &buttons, const QString &caption, const QString &message,
                   qint32 icon, qint32 defaultButton, bool hideCheckBox, qint32 width);

// Where the silenced messages live, under the current user's root.
inline const QString MessagesKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Messages");
inline const QString AnswersKey = QStringLiteral("Software\\BVN\\2.0\\Settings\\Answers");

}
