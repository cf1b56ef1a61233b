#pragma once

#include "shared/settings/Db.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

// Storing one member as the member dialog hands it back: the custom-field string the dialog
// shows and returns, the duplicate look-ups of a new member, adding a member and writing an
// edited member back with its groups, status and excluded address.
namespace modMembers {

// The custom-field string of the member dialog: one entry per column of Member that the user
// added, in column order, joined by Chr(2); an entry is name, Chr(0), value, Chr(0), type code.
// Without a row every value is empty; with one, each value is the row's, as text (Null as "").
QString CustomFields(const Db &db, const std::optional<QSqlRecord> &row = std::nullopt);

// What the entries of a custom-field string store: numbers (codes 4 and 7) only when the text
// reads as one, dates (8) only when it reads as a date, anything else only when not empty; every
// other value is stored as Null.
Db::Values CustomFieldValues(const QString &fields);

// The GroupIDs of the dialog's Groups text (CR LF between them); empty text, no groups.
QList<qint32> GroupIds(const QString &groups);

// The member of the list whose address equals the given one (letter case aside).
std::optional<qint32> FindByEmail(const Db &db, qint32 listId, const QString &email);
// The member of the list with that first and last name (letter case aside); "" finds only "" or Null.
std::optional<qint32> FindByName(const Db &db, qint32 listId, const QString &firstName, const QString &lastName);

// Whether the list excludes the address.
bool IsExcluded(const Db &db, qint32 listId, const QString &email);

// The entry of the list's excluded addresses that names `from` now names `to` (trimmed). A `to`
// that is no valid address is never stored; when `to` is excluded already the entry of `from`
// goes, so that the list keeps one entry per address.
void MoveExclusion(const Db &db, qint32 listId, const QString &from, const QString &to);

// The member's values as the dialog returned them. Addresses are stored trimmed.
struct MemberValues {
    qint32 MailingListID = 0;
    QString FullName;
    QString FirstName;
    QString LastName;
    QString EmailAddress;
    QString Greeting;
    QString Notes;
    qint32 BirthDay = 0;
    qint32 BirthMonth = 0;
    qint32 TextOnly = 0; // 1 text mail only
    QString Fields;      // the custom-field string
    QString Groups;      // GroupIDs joined by CR LF
};

// Adds a new member, entered by hand, with its group rows, in one transaction. An address the
// list excludes makes the member removed as of today. Gives the new MemberID.
qint32 AddMember(const Db &db, const MemberValues &member, qint32 source, const QDate &today);

struct MemberEdit {
    qint32 MemberID = 0;
    MemberValues values;
    bool Subscribed = false;
    bool ReSubscribed = false;
    qint32 BouncebackCount = 0;
    QString StartEmail;    // the address the dialog was opened with
    QString ExcludedEmail; // when not empty: the excluded entry of StartEmail moves to it
};

struct EditOutcome {
    bool found = false;     // the member's row was there
    qint32 oldStatus = 0;
    qint32 newStatus = 0;
    bool groupAdded = false; // a membership was added (the view's groups may have changed)
};

// Writes an edited member back in one transaction: the excluded entry carried over to the new
// address, the memberships in groups of the member's list, the row with its status.
EditOutcome SaveMember(const Db &db, const MemberEdit &edit, const QDate &today);

// Whether a status counts as removed (-1, or 2 and above).
bool CountsAsRemoved(qint32 status);
// The member list's text of a status.
QString StatusText(qint32 status);

}
