// The records an import left out, and what the user is told of them at its end.
#include "main/members/modMemberImport.h"
#include "main/members/modMemberImport_Private.h"

#include "platform/BvnError.h"
#include "shared/settings/modMemberFields.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace modMemberImport {

namespace {

// A name as a box can show it: a word the box cannot wrap is cut off at its edge, so a long one
// (an address too long for a member, thousands of characters of a value) is shown by its ends.
QString shown(const QString &name)
{
    constexpr qsizetype kMost = 80;
    if (name.size() <= kMost)
        return name;
    return name.left(50) + QChar(0x2026) + name.right(29);
}

// An error's words as the end of a sentence.
QString sentence(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) || t.endsWith(QLatin1Char('?')))
        return t;
    return t + QLatin1Char('.');
}

QString invalidSentence(int count)
{
    return QStringLiteral("%1 %2 %3 not imported because of an invalid email address.")
        .arg(QString::number(count), modExtLib::Pluralize(count, QStringLiteral("record")),
             count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

const QString kSaveOffer = QStringLiteral("You can store this information into a file for you to inspect and correct. Would you "
                                          "like to save the information now?");

}

void LeftOut::add(Why why, int position, const QString &record, const QString &name, const QString &failure)
{
    m_entries.append({why, position, record, name, failure});
}

int LeftOut::count(Why why) const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [why](const Entry &e) { return e.why == why; }));
}

QStringList LeftOut::records() const
{
    // A member the engine refused is noted after the records that followed it.
    QList<Entry> sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    QStringList out;
    for (const Entry &e : std::as_const(sorted))
        out << e.record;
    return out;
}

LeftOut LeftOut::upTo(int done) const
{
    LeftOut out;
    for (const Entry &e : m_entries)
        if (e.position <= done)
            out.m_entries.append(e);
    return out;
}

QString LeftOut::Told() const
{
    QStringList told;
    if (const int n = count(InvalidAddress))
        told << invalidSentence(n);
    // The first of a kind is the first in the file.
    const auto first = [this](Why why) {
        const Entry *found = nullptr;
        for (const Entry &e : m_entries)
            if (e.why == why && (!found || e.position < found->position))
                found = &e;
        return found;
    };
    if (const int n = count(LongAddress)) {
        const QString name = shown(first(LongAddress)->name);
        const QString most = QString::number(modMemberFields::EmailSize);
        told << (n == 1 ? QStringLiteral("1 record was not imported because its email address is longer than the %1 characters "
                                         "a member's address may have: %2.")
                              .arg(most, name)
                        : QStringLiteral("%1 records were not imported because their email addresses are longer than the %2 "
                                         "characters a member's address may have; the first is %3.")
                              .arg(QString::number(n), most, name));
    }
    if (const int n = count(LongName)) {
        const Entry *e = first(LongName);
        told << (n == 1 ? QStringLiteral("1 record was not imported because %1: %2.").arg(e->failure, shown(e->name))
                        : QStringLiteral("%1 records were not imported because a name in each is longer than its field may "
                                         "hold; the first is %2: %3.")
                              .arg(QString::number(n), shown(e->name), e->failure));
    }
    if (const int n = count(Failed)) {
        const Entry *e = first(Failed);
        QString text = n == 1 ? QStringLiteral("1 record was not imported because an error stopped it: %1.").arg(shown(e->name))
                              : QStringLiteral("%1 records were not imported because errors stopped them; the first is %2.")
                                    .arg(QString::number(n), shown(e->name));
        if (const QString why = sentence(e->failure); !why.isEmpty())
            text += (n == 1 ? QStringLiteral(" The error: ") : QStringLiteral(" Its error: ")) + why;
        told << text;
    }
    return told.join(QLatin1Char(' '));
}

QString RecordName(const QString &record, int emailPosition)
{
    const QStringList values = record.split(ValueSeparator);
    const QString address = modExtLib::TrimSpaces(values.value(emailPosition));
    if (!address.isEmpty())
        return address;
    QStringList given;
    for (const QString &v : values)
        if (const QString t = modExtLib::TrimSpaces(v); !t.isEmpty())
            given << t;
    return given.join(QStringLiteral(", "));
}

int EmailPositionOf(const QStringList &mapping)
{
    int position = 0;
    for (int k = 0; k < mapping.size(); ++k)
        if (mapping.at(k) == Email)
            position = k;
    return position;
}

namespace {

// An address as the list's index of addresses compares it: letters A to Z in either case alike.
// One in lower case already is itself.
QString indexKey(const QString &address)
{
    const auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (std::none_of(address.cbegin(), address.cend(), upper))
        return address;
    QString key = address;
    for (QChar &c : key)
        if (upper(c))
            c = QChar(c.unicode() + 32);
    return key;
}

// The address of a record, as the record step cuts it from the record: the value in its place,
// without the blanks around it.
QString addressIn(QStringView record, int emailPosition)
{
    qsizetype from = 0;
    for (int k = 0; k < emailPosition; ++k) {
        from = record.indexOf(ValueSeparator, from);
        if (from < 0)
            return QString();
        ++from;
    }
    const qsizetype to = record.indexOf(ValueSeparator, from);
    QStringView value = record.sliced(from, (to < 0 ? record.size() : to) - from);
    while (!value.isEmpty() && value.front() == u' ')
        value = value.sliced(1);
    while (!value.isEmpty() && value.back() == u' ')
        value.chop(1);
    return value.toString();
}

// Addresses looked for in one statement: well inside the engine's number of values, and enough
// that a file of a hundred thousand records takes a few hundred statements.
constexpr int kAddressesAStatement = 500;

}

LeftOut LeftOutOf(const Db &db, qint32 listId, qint32 groupId, int emailPosition, const QStringList &records, int first,
                  const QString &updatedOn, const std::function<QString(int)> &failureOf,
                  const QHash<int, QString> &longNames)
{
    const QString source = QStringLiteral("frmBrevant_cmdImportMembers_Click");
    LeftOut out;
    // The records with an address a member may have, each by its place, its address and the
    // address as the index compares it.
    struct Sought {
        int position;
        qsizetype record;
        QString address;
        QString key;
    };
    QList<Sought> sought;
    sought.reserve(records.size());
    int position = 0;
    for (qsizetype i = qMax<qsizetype>(first, 0); i < records.size(); ++i) {
        const QString &record = records.at(i);
        if (record.isEmpty())
            continue;
        ++position;
        const QString address = addressIn(record, emailPosition);
        if (!modExtLib::IsValidEmail(address)) {
            out.add(LeftOut::InvalidAddress, position, record, RecordName(record, emailPosition));
        } else if (address.size() > modMemberFields::EmailSize) {
            out.add(LeftOut::LongAddress, position, record, RecordName(record, emailPosition));
        } else if (const auto longName = longNames.constFind(position); longName != longNames.cend()) {
            // Never stored, whatever member of that address the list has: told by its name.
            out.add(LeftOut::LongName, position, record, RecordName(record, emailPosition), longName.value());
        } else {
            sought.append({position, i, address, indexKey(address)});
        }
    }
    if (sought.isEmpty())
        return out;

    // The members of the list among the addresses, as the run leaves a member, read from one
    // state of the file on the engine's own handle, as the record step reads (Qt's way costs
    // more than the reading). A list not much larger than the file is read whole through its
    // index of addresses: reading an address costs a small part of looking one up. Into a larger
    // one the addresses are looked up, many a statement.
    QSet<QString> there;
    there.reserve(sought.size());
    // As the run leaves a member: brought up to date, and in the group the import is into.
    QString asLeft;
    QList<QVariant> asLeftValues;
    if (!updatedOn.isEmpty()) {
        asLeft += QStringLiteral(" AND ([_DateEntered] IS NULL OR [_DateEntered] = ?)");
        asLeftValues << updatedOn;
    }
    if (groupId >= 1) {
        asLeft += QStringLiteral(" AND EXISTS (SELECT 1 FROM [GroupMember] WHERE [GroupID] = ? AND [MemberID] = [Member].[MemberID])");
        asLeftValues << groupId;
    }
    const auto read = [&](const QString &sql, const QList<QVariant> &values, QByteArray &arena) {
        QSqlQuery query(db.database());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw Db::error(query, source);
        sqlite3_stmt *statement = engineStatement(query);
        EngineRun rows(statement);
        rows.bindAll(values, arena);
        while (rows.step()) {
            const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, 0));
            there.insert(indexKey(QString(text, sqlite3_column_bytes16(statement, 0) / int(sizeof(QChar)))));
        }
    };
    const Db::ReadTogether together(db);
    QByteArray arena;
    const qint64 most = qint64(sought.size()) * 16;
    const qint64 held = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM [Member] WHERE [MailingListID] = ? LIMIT ?)"),
                                  {listId, most + 1})
                            .toLongLong();
    if (held <= most) {
        read(QStringLiteral("SELECT [Email] FROM [Member] WHERE [MailingListID] = ?") + asLeft, QList<QVariant>{listId} + asLeftValues,
             arena);
    } else {
        QStringList keys; // each once
        {
            QSet<QString> asked;
            for (const Sought &s : std::as_const(sought))
                if (!asked.contains(s.key)) {
                    asked.insert(s.key);
                    keys << s.key;
                }
        }
        for (qsizetype from = 0; from < keys.size(); from += kAddressesAStatement) {
            const int n = int(qMin<qsizetype>(kAddressesAStatement, keys.size() - from));
            QList<QVariant> values;
            values.reserve(n + 2);
            values << listId;
            for (int k = 0; k < n; ++k)
                values << keys.at(from + k);
            values += asLeftValues;
            read(QStringLiteral("SELECT [Email] FROM [Member] WHERE [MailingListID] = ? AND [Email] IN (%1)")
                         .arg(QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")))
                     + asLeft,
                 values, arena);
        }
    }
    for (const Sought &s : std::as_const(sought))
        if (!there.contains(s.key))
            out.add(LeftOut::Failed, s.position, records.at(s.record), s.address, failureOf ? failureOf(s.position) : QString());
    return out;
}

QString InvalidRecordsText(const QStringList &mapping, const QStringList &records)
{
    const auto line = [](const QStringList &values) {
        QStringList quoted;
        for (QString v : values)
            quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return quoted.join(QLatin1Char(','));
    };
    QStringList lines = {line(mapping)};
    for (const QString &r : records)
        lines << line(r.split(ValueSeparator));
    return lines.join(QStringLiteral("\r\n"));
}

QString InvalidRecordsMessage(int count)
{
    return invalidSentence(count) + QLatin1Char(' ') + kSaveOffer;
}

QString LeftOutMessage(const LeftOut &leftOut)
{
    return leftOut.Told() + QLatin1Char(' ') + kSaveOffer;
}

}
