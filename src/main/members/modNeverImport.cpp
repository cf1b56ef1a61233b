/*
 * Maintains a list's excluded addresses and keeps its members in step with them. An import runs
 * from bytes to lines to candidates, and each valid one passes through Exclude, which adds the
 * Removal row and marks the member. Because Exclude looks before it adds, importing the same file
 * again adds no second rows.
 */
#include "main/members/modNeverImport.h"

#include "platform/Codec1252.h"
#include "shared/settings/DbBatch.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"


namespace modNeverImport {

QString TrimSpaces(const QString &text)
{
    // The kept part is the range from start up to but not including end. For a text of spaces
    // only, start reaches end, the second loop does not run and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString CandidateOf(const QString &line)
{
    QString candidate = TrimSpaces(line);
    // Each cut can expose new spaces at the end, so the text is trimmed again. "A [TAB] B, C"
    // becomes "A [TAB] B" and then "A".
    candidate = TrimSpaces(modExtLib::TextBefore(candidate, QStringLiteral(",")));
    return TrimSpaces(modExtLib::TextBefore(candidate, QStringLiteral("\t")));
}

QStringList Candidates(const QByteArray &fileBytes)
{
    QString text = modExtLib::DecodeText(fileBytes);
    // Quotes go before the lines are cut, so a comma inside a quoted field ends the address like
    // any other.
    text.remove(QLatin1Char('"'));
    QStringList candidates;
    for (const QString &line : modExtLib::SplitLines(text))
        candidates << CandidateOf(line);
    return candidates;
}

qint64 RemovalIdOf(const Db &db, qint32 mailingListId, const QString &address)
{
    const std::optional<QSqlRecord> row =
        db.seek(QStringLiteral("Removal"), QStringLiteral("MailingListIDEmail"), {mailingListId, address});
    return row ? row->value(QStringLiteral("RemovalID")).toLongLong() : 0;
}

namespace {

void markMemberRemoved(const Db &db, qint32 mailingListId, const QString &address, const QDate &today)
{
    const std::optional<QSqlRecord> member =
        db.seek(QStringLiteral("Member"), QStringLiteral("MailingListIDEmail"), {mailingListId, address});
    // A member removed earlier keeps its first removal date and its status.
    if (!member || !member->value(QStringLiteral("_DateRemoved")).isNull())
        return;
    db.update(QStringLiteral("Member"), QStringLiteral("MemberID"), member->value(QStringLiteral("MemberID")),
              {{QStringLiteral("_DateRemoved"), today}, {QStringLiteral("_Status"), -1}});
}

}

bool Exclude(const Db &db, qint32 mailingListId, const QString &address, const QDate &today)
{
    const QString trimmed = TrimSpaces(address);
    Db::Transaction transaction(db);
    bool added = false;
    if (RemovalIdOf(db, mailingListId, trimmed) == 0) {
        db.add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), mailingListId}, {QStringLiteral("Email"), trimmed}});
        added = true;
    }
    // Runs even when the row already existed, so a member who joined after the exclusion is still
    // marked.
    markMemberRemoved(db, mailingListId, trimmed, today);
    transaction.commit();
    return added;
}

int Import(const Db &db, qint32 mailingListId, const QByteArray &fileBytes, const QDate &today)
{
    // A file of many thousand addresses is written a batch at a time, so that Brevsend and
    // Brevwatch write between the batches. Each address (its Removal row and its member's
    // mark) lands whole in one batch and stands on its own.
    DbBatch batch(db);
    int added = 0;
    for (const QString &candidate : Candidates(fileBytes)) {
        // Blank lines, headings and other text that is no address are passed over without being
        // counted.
        if (!modExtLib::IsValidEmail(candidate))
            continue;
        QString name;
        const QString address = modExtLib::SplitAddress(candidate, name);
        // An address repeated in the file counts once, since the second pass finds the row of the
        // first.
        if (Exclude(db, mailingListId, address, today))
            ++added;
        batch.next();
    }
    // Writes the last batch, which may be only partly filled.
    batch.commit();
    return added;
}

QByteArray ExportText(const Db &db, qint32 mailingListId)
{
    QString text;
    for (const QSqlRecord &r : db.rows(QStringLiteral("SELECT Email FROM Removal WHERE MailingListID = ? ORDER BY Email"),
                                       {mailingListId}))
        text += modExtLib::ValueOrDefault(r.value(0), QString()).toString() + QStringLiteral("\r\n");
    return Codec1252::fromUnicode(text);
}

}
