/*
 * Turns a choice of members into recipient lines. Each choice becomes a query on Member that
 * carries the sendable condition; each address found then passes keep, next the send record when
 * one is asked for, and last the writer, whose answer decides whether it is counted. The
 * placeholders are positional, so values must be bound in the order in which the pieces of SQL are
 * joined. The counts and the left-out list add up over all calls on one object and are not reset
 * between them.
 */
#include "main/members/clsPublishRecipients.h"

#include "main/members/clsMembers.h"
#include "main/members/clsRecipientWriter.h"
#include "platform/BvnError.h"
#include "shared/settings/modHandOver.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Dates.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The sendable members of a list (alias m): status 0 or 1, the address not excluded from the list.
const QString &sendableCondition()
{
    // Holds one placeholder, the list id, and needs Member under the alias m. A Null status meets
    // neither comparison, so such a member is not selected.
    static const QString c = QStringLiteral(
        "m.[MailingListID] = ? AND m.[_Status] > -1 AND m.[_Status] < 2 AND NOT EXISTS (SELECT 1 FROM [Removal] r "
        "WHERE r.[MailingListID] = m.[MailingListID] AND r.[Email] = m.[Email])");
    return c;
}

// The send record of the member's address, read in the member's own query.
const QString &sentColumn()
{
    // Stands in the select list, ahead of the WHERE clause, so its issue id is bound before every
    // other value. The answer is read as column 1.
    static const QString c =
        QStringLiteral(", EXISTS (SELECT 1 FROM [IssueMember] i WHERE i.[IssueID] = ? AND i.[Email] = m.[Email])");
    return c;
}

void prepare(QSqlQuery &q, const QString &sql)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw BvnError(DbErr::General, QStringLiteral("Member: ") + q.lastError().text());
}

void run(QSqlQuery &q)
{
    // Kept apart from prepare so that Picked can run one prepared statement again for each member.
    if (!q.exec())
        throw BvnError(DbErr::General, QStringLiteral("Member: ") + q.lastError().text());
}

QString emailOf(const QSqlQuery &q)
{
    const QVariant v = q.value(0);
    return v.isNull() ? QString() : v.toString();
}

}

clsPublishRecipients::clsPublishRecipients(const Db &db, clsRecipientWriter &writer, qint32 mailingListID)
    : m_db(db), m_writer(writer), m_lMailingListID(mailingListID)
{
}

QString clsPublishRecipients::AddressFault(const QString &address)
{
    // The sender's reason is asked for only once the address is valid, so one reason at most is
    // given.
    if (!modExtLib::IsValidEmail(address))
        return QStringLiteral("it is not a valid e-mail address");
    return modHandOver::addressFault(address);
}

bool clsPublishRecipients::keep(const QString &address, bool addressTest)
{
    // Without addressTest only the sender's own test applies.
    const QString why = addressTest ? AddressFault(address) : modHandOver::addressFault(address);
    if (why.isEmpty())
        return true;
    const QString shown = modHandOver::shownValue(address);
    m_leftOut << (shown.isEmpty() ? QStringLiteral("(no address)") : shown) + QStringLiteral(": not sent, ") + why;
    return false;
}

void clsPublishRecipients::walk(const QString &where, const QVariantList &values, qint32 sentIssueID)
{
    // Issue id 0 means no send record: the query then has no column 1, and the loop must not read
    // it.
    const bool check = sentIssueID != 0;
    QSqlQuery q(m_db.database());
    prepare(q, QStringLiteral("SELECT m.[Email]") + (check ? sentColumn() : QString())
                   + QStringLiteral(" FROM [Member] m WHERE ") + sendableCondition() + where);
    // Binding follows the text: issue id in the select list, list id in the sendable condition,
    // then the values of the added condition.
    if (check)
        q.addBindValue(sentIssueID);
    q.addBindValue(m_lMailingListID);
    for (const QVariant &v : values)
        q.addBindValue(v);
    run(q);
    while (q.next()) {
        const QString email = emailOf(q);
        // The address is judged before the send record, so a refused address is named in the
        // left-out list even if it already received the issue.
        if (!keep(email, true))
            continue;
        if (check && q.value(1).toInt() != 0) {
            ++m_lAlreadySent;
            continue;
        }
        if (m_writer.writeMemberOfList(email))
            ++m_lRecipients;
    }
}

void clsPublishRecipients::List(qint32 sentIssueID)
{
    walk(QString(), {}, sentIssueID);
}

void clsPublishRecipients::Group(qint32 groupID, qint32 sentIssueID)
{
    // EXISTS rather than a join yields a member once, even if the group holds it in several rows.
    // The group id comes last because this text is appended to the sendable condition.
    walk(QStringLiteral(" AND EXISTS (SELECT 1 FROM [GroupMember] g WHERE g.[MemberID] = m.[MemberID] AND g.[GroupID] = ?)"),
         {groupID}, sentIssueID);
}

void clsPublishRecipients::Birthdays(const QDate &today)
{
    QVariantList values;
    // Fills the values in the order of its own placeholders, so it must run before walk is given
    // them.
    const QString condition = BirthdaySQL(today, values);
    walk(QStringLiteral(" AND ") + condition, values, 0);
}

void clsPublishRecipients::Picked(const clsMembers &picked, bool addressTest, qint32 sentIssueID)
{
    // Members picked one by one pass the same test as a list's: an excluded address is never
    // mailed, however it was chosen.
    const bool check = sentIssueID != 0;
    QSqlQuery q(m_db.database());
    prepare(q, QStringLiteral("SELECT m.[Email]") + (check ? sentColumn() : QString())
                   + QStringLiteral(" FROM [Member] m WHERE m.[MemberID] = ? AND ") + sendableCondition());
    // Item counts from 1. All values are bound anew on each pass, here with the member id ahead of
    // the list id, since the WHERE clause names them in that order.
    for (int i = 1; i <= picked.Count(); ++i) {
        if (check)
            q.addBindValue(sentIssueID);
        q.addBindValue(picked.Item(i));
        q.addBindValue(m_lMailingListID);
        run(q);
        if (!q.next()) { // deleted since it was picked, of another list, or not sendable
            q.finish();
            continue;
        }
        const QString email = emailOf(q);
        const bool sent = check && q.value(1).toInt() != 0;
        // Address and send record are copied out first, because the result cannot be read after
        // finish; the statement is then free for the next member.
        q.finish();
        if (!keep(email, addressTest))
            continue;
        if (sent) {
            ++m_lAlreadySent;
            continue;
        }
        if (m_writer.SetMemberForPublishing(email, QString()))
            ++m_lRecipients;
    }
}

bool clsPublishRecipients::Direct(const QString &address)
{
    // An address that fails the writer's test is no recipient at all; one the sender would
    // refuse is named.
    if (modExtLib::IsValidEmail(address) && !keep(address, false))
        return false;
    if (!m_writer.SetMemberForPublishing(QString(), address))
        return false;
    ++m_lRecipients;
    return true;
}

QString clsPublishRecipients::BirthdaySQL(const QDate &today, QVariantList &values)
{
    const qint32 d = today.day();
    const qint32 m = today.month();
    const qint32 n = modExtLib::DaysInMonth(today);
    // The seven days run past the month's end. On 28 March, n is 31 and 28 > 25, so the condition
    // takes days from 28 in month 3 and days up to 6 - 3 = 3 in month 4: four days plus three. In
    // December the second month is 1.
    if (d > n - 6) {
        values << d << m << 6 - (n - d) << (m == 12 ? 1 : m + 1);
        return QStringLiteral("((m.[BirthDay] >= ? AND m.[BirthMonth] = ?) OR (m.[BirthDay] <= ? AND m.[BirthMonth] = ?))");
    }
    // Here the sixth day after today is still in this month: on 25 March the range is 25 to 31.
    values << d << today.addDays(6).day() << m;
    return QStringLiteral("(m.[BirthDay] >= ? AND m.[BirthDay] <= ? AND m.[BirthMonth] = ?)");
}
