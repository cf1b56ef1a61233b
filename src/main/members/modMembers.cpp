/*
 * Turns the member dialog's texts into database values and writes members with their group rows,
 * status and exclusion. The custom-field string travels both ways: CustomFields builds it from the
 * Member columns, CustomFieldValues reads it back. AddMember and SaveMember merge those values
 * with the standard columns and write within a transaction. The Removal table is shared state: it
 * can decide that a member ends up removed, and SaveMember also changes it, so the order of its
 * steps matters.
 */
#include "main/members/modMembers.h"

#include "shared/settings/modMemberFields.h"
#include "platform/VBCompat.h"
#include "shared/settings/modSchema.h"
#include "shared/util/modExtLib_Address.h"

#include <QSet>

namespace {

// Both directions of the custom-field string use these two characters, so changing one here also
// changes what the dialog has to send back.
const QChar EntrySeparator(2);
const QChar PartSeparator(0);

// The address as it is looked up and stored: without surrounding blanks.
QString cleanAddress(const QString &email)
{
    return email.trimmed();
}

void addGroupRow(const Db &db, qint32 groupId, qint32 memberId)
{
    db.add(QStringLiteral("GroupMember"), {{QStringLiteral("GroupID"), groupId}, {QStringLiteral("MemberID"), memberId}});
}

void exclude(const Db &db, qint32 listId, const QString &email)
{
    db.add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), listId}, {QStringLiteral("Email"), email}});
}

void unexclude(const Db &db, qint32 listId, const QString &email)
{
    db.exec(QStringLiteral("DELETE FROM Removal WHERE MailingListID = ? AND Email = ?"), {listId, email});
}

Db::Values standardValues(const modMembers::MemberValues &m)
{
    // Only a TextOnly of 1 sets the flag; 0 and other numbers store false.
    return {{QStringLiteral("FullName"), m.FullName},
            {QStringLiteral("Notes"), m.Notes},
            {QStringLiteral("FirstName"), m.FirstName},
            {QStringLiteral("LastName"), m.LastName},
            {QStringLiteral("Email"), cleanAddress(m.EmailAddress)},
            {QStringLiteral("Greeting"), m.Greeting},
            {QStringLiteral("BirthDay"), m.BirthDay},
            {QStringLiteral("BirthMonth"), m.BirthMonth},
            {QStringLiteral("_TextOnly"), m.TextOnly == 1}};
}

}

namespace modMembers {

QString CustomFields(const Db &db, const std::optional<QSqlRecord> &row)
{
    QStringList entries;
    for (const Db::Field &field : db.fields(QStringLiteral("Member"))) {
        if (!modSchema::IsUserField(field.name))
            continue;
        // Stays empty without a row, yet the entry is still written, so the string names each user
        // column and its type. A column Age of type 4 holding 7 gives Age, Chr(0), 7, Chr(0), 4.
        QString value;
        if (row)
            value = modMemberFields::valueText(row->value(field.name), modMemberFields::kindOfType(field.type));
        entries << field.name + PartSeparator + value + PartSeparator + QString::number(field.type);
    }
    return entries.join(EntrySeparator);
}

Db::Values CustomFieldValues(const QString &fields)
{
    Db::Values values;
    // Splitting an empty string yields one empty entry, which would become a value for a column
    // without a name.
    if (fields.isEmpty())
        return values;
    for (const QString &entry : fields.split(EntrySeparator)) {
        const QStringList parts = entry.split(PartSeparator);
        // value() gives an empty string for a missing part, so a short entry does not run past the
        // end of the list.
        const QString name = parts.value(0);
        const QString text = parts.value(1);
        const QString type = parts.value(2);
        QVariant value;
        if (type == QLatin1String("4")) {
            if (VB::IsNumeric(text))
                value = VB::CLng(text); // a number beyond the column fails the store, as it should
        } else if (type == QLatin1String("7")) {
            if (VB::IsNumeric(text))
                value = VB::CDbl(text);
        } else if (type == QLatin1String("8")) {
            if (VB::IsDate(text))
                value = VB::ParseDate(text);
        } else if (!text.isEmpty()) {
            value = text;
        }
        // Pushed even when the value is still Null: with code 4, "12" stores 12, while "abc"
        // clears the column on an update instead of leaving the old number.
        values.push_back({name, value});
    }
    return values;
}

QList<qint32> GroupIds(const QString &groups)
{
    QList<qint32> ids;
    // Without this the split would give one empty part, and CLng would be called on it.
    if (groups.isEmpty())
        return ids;
    for (const QString &part : groups.split(QStringLiteral("\r\n")))
        ids << VB::CLng(part);
    return ids;
}

std::optional<qint32> FindByEmail(const Db &db, qint32 listId, const QString &email)
{
    // When several members share the address, the lowest MemberID wins. The comparison names no
    // collation, so the column's own applies.
    const QVariant id = db.scalar(
        QStringLiteral("SELECT MemberID FROM Member WHERE MailingListID = ? AND Email = ? ORDER BY MemberID LIMIT 1"),
        {listId, cleanAddress(email)});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

std::optional<qint32> FindByName(const Db &db, qint32 listId, const QString &firstName, const QString &lastName)
{
    // IFNULL makes a Null name equal to "". Its result carries no column collation, hence the
    // explicit NOCASE on both comparisons.
    const QVariant id = db.scalar(QStringLiteral("SELECT MemberID FROM Member WHERE MailingListID = ? "
                                                 "AND IFNULL(FirstName, '') = ? COLLATE NOCASE AND IFNULL(LastName, '') = ? COLLATE NOCASE "
                                                 "ORDER BY MemberID LIMIT 1"),
                                  {listId, firstName, lastName});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

bool IsExcluded(const Db &db, qint32 listId, const QString &email)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Removal WHERE MailingListID = ? AND Email = ?"),
                     {listId, cleanAddress(email)})
               .toInt() > 0;
}

void MoveExclusion(const Db &db, qint32 listId, const QString &from, const QString &to)
{
    const QString target = cleanAddress(to);
    // Returns before the transaction opens, so an invalid target leaves the old entry as it was.
    if (!modExtLib::IsValidEmail(target))
        return;
    Db::Transaction transaction(db);
    const QVariant entry = db.scalar(
        QStringLiteral("SELECT RemovalID FROM Removal WHERE MailingListID = ? AND Email = ? ORDER BY RemovalID LIMIT 1"),
        {listId, from});
    if (entry.isValid() && !entry.isNull()) {
        // Leaving out the entry itself matters when both texts name the same address: the search
        // would otherwise find that very row, and the exclusion would be deleted instead of
        // updated.
        const QVariant other = db.scalar(
            QStringLiteral("SELECT RemovalID FROM Removal WHERE MailingListID = ? AND Email = ? AND RemovalID <> ? LIMIT 1"),
            {listId, target, entry});
        if (other.isValid() && !other.isNull())
            db.remove(QStringLiteral("Removal"), QStringLiteral("RemovalID"), entry);
        else
            db.update(QStringLiteral("Removal"), QStringLiteral("RemovalID"), entry, {{QStringLiteral("Email"), target}});
    }
    transaction.commit();
}

qint32 AddMember(const Db &db, const MemberValues &member, qint32 source, const QDate &today)
{
    Db::Transaction transaction(db);
    Db::Values values = CustomFieldValues(member.Fields);
    values += standardValues(member);
    values.push_back({QStringLiteral("MailingListID"), member.MailingListID});
    const QString email = cleanAddress(member.EmailAddress);
    // An invalid address skips the look-up; such a member is added without _Status and
    // _DateRemoved and takes the columns' defaults.
    if (modExtLib::IsValidEmail(email) && IsExcluded(db, member.MailingListID, email)) {
        values.push_back({QStringLiteral("_DateRemoved"), today});
        values.push_back({QStringLiteral("_Status"), modSchema::MemberStatus::Removed});
    }
    values.push_back({QStringLiteral("_SourceID"), source});
    values.push_back({QStringLiteral("_DateEntered"), today});
    // The member goes in first because the group rows need its new MemberID.
    const qint32 memberId = qint32(db.add(QStringLiteral("Member"), values));
    for (qint32 groupId : GroupIds(member.Groups))
        addGroupRow(db, groupId, memberId);
    transaction.commit();
    return memberId;
}

EditOutcome SaveMember(const Db &db, const MemberEdit &edit, const QDate &today)
{
    EditOutcome outcome;
    const MemberValues &m = edit.values;
    const qint32 listId = m.MailingListID;
    // Spans the whole edit. MoveExclusion opens a Transaction of its own inside this one, so
    // Db::Transaction has to allow nesting.
    Db::Transaction transaction(db);
    const std::optional<QSqlRecord> row = db.seek(QStringLiteral("Member"), QStringLiteral("MemberID"), {edit.MemberID});
    if (!row)
        return outcome;
    outcome.found = true;

    // The excluded entry the user chose to carry over to the new address comes first: the
    // status rules below then see the new address excluded.
    if (!edit.ExcludedEmail.isEmpty())
        MoveExclusion(db, listId, cleanAddress(edit.StartEmail), edit.ExcludedEmail);

    // Memberships: those named are added, those of this list's groups not named go.
    const QList<qint32> wanted = GroupIds(m.Groups);
    for (qint32 groupId : wanted) {
        // Asked of the table for each id, after the earlier adds, so an id named twice gets only
        // one row.
        const bool present = db.scalar(QStringLiteral("SELECT COUNT(*) FROM GroupMember WHERE GroupID = ? AND MemberID = ?"),
                                       {groupId, edit.MemberID})
                                 .toInt() > 0;
        if (!present) {
            addGroupRow(db, groupId, edit.MemberID);
            outcome.groupAdded = true;
        }
    }
    // The join limits this to groups of the member's list; a membership in another list's group is
    // not seen and stays. A member of 3 and 5 saved with 5 and 8 has gained 8 above and loses 3
    // here.
    const QList<QSqlRecord> current = db.rows(
        QStringLiteral("SELECT g.GroupID FROM [Group] g INNER JOIN GroupMember gm ON g.GroupID = gm.GroupID "
                       "WHERE g.MailingListID = ? AND gm.MemberID = ?"),
        {listId, edit.MemberID});
    for (const QSqlRecord &r : current) {
        const qint32 groupId = r.value(0).toInt();
        if (!wanted.contains(groupId))
            db.exec(QStringLiteral("DELETE FROM GroupMember WHERE GroupID = ? AND MemberID = ?"), {groupId, edit.MemberID});
    }

    Db::Values values = CustomFieldValues(m.Fields);
    values += standardValues(m);

    const QString email = cleanAddress(m.EmailAddress);
    const bool valid = modExtLib::IsValidEmail(email);
    // A Null status reads as 0 and is then treated like a member not yet removed.
    const qint32 stored = row->value(QStringLiteral("_Status")).toInt();
    qint32 status = stored;
    outcome.oldStatus = stored;
    if (!edit.Subscribed) {
        // Only a member not yet removed is taken out. One stored as -1, or as 2 and above, gets no
        // new removal date, so saving it again does not redate the earlier removal.
        if (stored == 0 || stored == 1) {
            status = modSchema::MemberStatus::Removed;
            values.push_back({QStringLiteral("_DateRemoved"), today});
            if (valid && !IsExcluded(db, listId, email))
                exclude(db, listId, email);
        }
    } else if (edit.ReSubscribed) {
        if (valid)
            unexclude(db, listId, email);
        // An invalid QVariant is written as Null, which wipes the removal date.
        values.push_back({QStringLiteral("_DateRemoved"), QVariant()});
        status = modSchema::MemberStatus::Subscribed;
    } else if (email.compare(cleanAddress(edit.StartEmail), Qt::CaseInsensitive) != 0 && valid
               && IsExcluded(db, listId, email)) {
        // Reached only when the address differs from the starting one by more than letter case: an
        // unchanged address that is excluded does not alter the member's status.
        values.push_back({QStringLiteral("_DateRemoved"), today});
        status = modSchema::MemberStatus::Removed;
    }
    // The bounce count stands for the status of a member with returned mail. Only a member
    // taken back from a bounce removal loses the exclusion of the address; a member confirmed
    // as it was keeps it.
    if (status > 0) {
        // Both the old status and the count are compared, so the old one is kept here. Status 3
        // with a count of 1 falls below the limit of 2 and frees the address; status 3 with a
        // count of 3 leaves the exclusion in place.
        const qint32 before = status;
        status = edit.BouncebackCount;
        if (before >= modSchema::MemberStatus::BouncebackRemoval && status < modSchema::MemberStatus::BouncebackRemoval
            && valid)
            unexclude(db, listId, email);
    }
    values.push_back({QStringLiteral("_Status"), status});
    // The row is written once, after the status is final, together with the custom and standard
    // values.
    db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), edit.MemberID, values);
    transaction.commit();
    outcome.newStatus = status;
    return outcome;
}

bool CountsAsRemoved(qint32 status)
{
    // A status of 1 is a bounce count still below the limit, so it does not count as removed.
    return status == modSchema::MemberStatus::Removed || status >= modSchema::MemberStatus::BouncebackRemoval;
}

QString StatusText(qint32 status)
{
    // Uses the same limits as CountsAsRemoved, so the two have to change together; 0 and 1 both
    // read as Subscribed.
    if (status == modSchema::MemberStatus::Removed)
        return QStringLiteral("Removed");
    if (status >= modSchema::MemberStatus::BouncebackRemoval)
        return QStringLiteral("Bounceback Removal");
    return QStringLiteral("Subscribed");
}

}
