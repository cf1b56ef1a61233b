#include "shared/settings/modBrevant_Upgrade.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSchema.h"
#include "shared/util/clsName.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <optional>

namespace {

const QString Activity = QStringLiteral("Activity");
const QString ActivityIndex = QStringLiteral("MailingListMessageIDReceivedBodyLength");

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void addFieldIfMissing(const Db &db, const QString &table, const QString &field, int type, int size = 0)
{
    if (!db.hasField(table, field))
        db.addField(table, field, type, size);
}

void addIndexIfMissing(const Db &db, const QString &table, const QString &index, const QStringList &fields)
{
    if (!db.hasIndex(table, index))
        db.createIndex(table, index, fields);
}

// SQLite adds a column only at the end and only with a constant default; a key or a default of
// "now" needs the table made anew. The table's own statement is reused with the column
// appended, so its collations and defaults stay; the rows keep their stored order, indexes and
// triggers are made again. Existing rows get Null in the new column, or the next numbers of a
// new key.
void appendColumnByRebuilding(const Db &db, const QString &table, const QString &column, const QString &definition, bool isKey)
{
    // Renaming the new table must not rewrite or check the views that name the old one.
    db.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    struct Restore {
        const Db &db;
        ~Restore()
        {
            try {
                db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            } catch (...) {
            }
        }
    } restore{db};

    Db::Transaction transaction(db);
    const auto found = db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                               {table});
    if (found.isEmpty())
        throw BvnError(DbErr::NoSuchTable, QStringLiteral("no such table: %1").arg(table), QStringLiteral("modBrevant_UpgradeDatabase"));
    const QString name = found.first().value(0).toString();
    const QString createSql = found.first().value(1).toString();
    QStringList dependents;
    for (const auto &r : db.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                                "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL ORDER BY rowid"),
                                 {name}))
        dependents << r.value(0).toString();
    QStringList columns;
    for (const Db::Field &f : db.fields(name))
        columns << Db::quoteName(f.name);

    const QString rebuilt = QStringLiteral("bvn_rebuild_") + name;
    QString newSql = createSql.mid(createSql.indexOf(QLatin1Char('(')));
    newSql.insert(newSql.lastIndexOf(QLatin1Char(')')), QStringLiteral(", %1 %2").arg(Db::quoteName(column), definition));
    db.exec(QStringLiteral("CREATE TABLE %1 %2").arg(Db::quoteName(rebuilt), newSql));

    const QString oldColumns = columns.join(QStringLiteral(", "));
    if (isKey)
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                    .arg(Db::quoteName(rebuilt), oldColumns, Db::quoteName(name)));
    else
        db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, NULL FROM %4 ORDER BY rowid")
                    .arg(Db::quoteName(rebuilt), oldColumns, Db::quoteName(column), Db::quoteName(name)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(Db::quoteName(name)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Db::quoteName(rebuilt), Db::quoteName(name)));
    for (const QString &sql : dependents)
        db.exec(sql);
    transaction.commit();
}

// A birth date later than 30 December 1899 (the day whose serial number is 0).
std::optional<QDate> birthDate(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: {
        const double serial = stored.toDouble();
        if (!(serial > 0))
            return std::nullopt;
        return zero.addMSecs(qint64(serial * 86400000.0)).date();
    }
    default:
        break;
    }
    const QDateTime when = VB::FromIsoDateTime(stored.toString());
    if (!when.isValid() || when <= zero)
        return std::nullopt;
    return when.date();
}

// Fills the name and birthday fields of every member from FullName and DateOfBirth. Runs in
// the transaction that added the fields, a batch of rows at a time.
void backFillMembers(const Db &db)
{
    const int batch = 500;
    clsName parser;
    QSqlQuery withBirthday(db.database());
    withBirthday.prepare(QStringLiteral("UPDATE [Member] SET [LastName] = ?, [FirstName] = ?, [BirthMonth] = ?, "
                                        "[BirthDay] = ? WHERE rowid = ?"));
    QSqlQuery namesOnly(db.database());
    namesOnly.prepare(QStringLiteral("UPDATE [Member] SET [LastName] = ?, [FirstName] = ? WHERE rowid = ?"));
    for (const QSqlQuery *q : {&withBirthday, &namesOnly})
        if (q->lastError().isValid())
            throw Db::error(*q, QStringLiteral("modBrevant_UpgradeDatabase"));

    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        const auto rows = db.rows(QStringLiteral("SELECT rowid, [FullName], [DateOfBirth] FROM [Member] "
                                                 "WHERE rowid > ? ORDER BY rowid LIMIT %1").arg(batch),
                                  {last});
        if (rows.isEmpty())
            break;
        for (const auto &row : rows) {
            last = row.value(0).toLongLong();
            const QVariant fullName = row.value(1);
            parser.setMyName(fullName.isNull() ? QString() : fullName.toString());
            QString first = parser.GivenName();
            // The fields hold at most 75 and 50 characters.
            const QString lastName = parser.Last().left(75);
            first = first.left(50);
            const auto born = birthDate(row.value(2));
            QSqlQuery &q = born ? withBirthday : namesOnly;
            int at = 0;
            q.bindValue(at++, Db::toStored(lastName));
            q.bindValue(at++, Db::toStored(first));
            if (born) {
                q.bindValue(at++, born->month());
                q.bindValue(at++, born->day());
            }
            q.bindValue(at++, last);
            if (!q.exec())
                throw Db::error(q, QStringLiteral("modBrevant_UpgradeDatabase"));
        }
    }
}

void addMemberNames(const Db &db)
{
    const QString member = QStringLiteral("Member");
    Db::Transaction transaction(db);
    addFieldIfMissing(db, member, QStringLiteral("BirthMonth"), DbType::Long);
    addFieldIfMissing(db, member, QStringLiteral("BirthDay"), DbType::Long);
    addFieldIfMissing(db, member, QStringLiteral("LastName"), DbType::Text, 75);
    addFieldIfMissing(db, member, QStringLiteral("FirstName"), DbType::Text, 50);
    // The rows are filled before the indexes are made: the same result, without updating five
    // indexes for every member.
    backFillMembers(db);
    addIndexIfMissing(db, member, QStringLiteral("LastName"), {QStringLiteral("LastName")});
    addIndexIfMissing(db, member, QStringLiteral("FirstName"), {QStringLiteral("FirstName")});
    addIndexIfMissing(db, member, QStringLiteral("BirthMonth"), {QStringLiteral("BirthMonth")});
    addIndexIfMissing(db, member, QStringLiteral("BirthDay"), {QStringLiteral("BirthDay")});
    addIndexIfMissing(db, member, QStringLiteral("MailingListIDFirstNameLastName"),
                      {QStringLiteral("MailingListID"), QStringLiteral("FirstName"), QStringLiteral("LastName")});
    transaction.commit();
}

void addFields(const Db &db, const QString &table, const QList<std::pair<QString, std::pair<int, int>>> &fields)
{
    Db::Transaction transaction(db);
    for (const auto &[field, type] : fields)
        addFieldIfMissing(db, table, field, type.first, type.second);
    transaction.commit();
}

}

namespace modBrevant {

void AddMissingField(const QString &table, const QString &field)
{
    // Only this exact name means the reply database; the main database has its own Activity.
    const bool reply = table == Activity;
    const Db &db = reply ? m_oResponseDatabase : m_oMainDatabase;
    if (db.hasField(table, field))
        return;

    if (reply) {
        if (same(field, QStringLiteral("BodyLength")))
            addFields(db, table, {{QStringLiteral("BodyLength"), {DbType::Long, 0}}});
        return;
    }
    if (same(table, QStringLiteral("Removal")) && same(field, QStringLiteral("RemovalID")))
        appendColumnByRebuilding(db, table, QStringLiteral("RemovalID"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), true);
    else if (same(table, QStringLiteral("Member")) && same(field, QStringLiteral("LastName")))
        addMemberNames(db);
    else if (same(table, QStringLiteral("Cache")) && same(field, QStringLiteral("DateAdded")))
        appendColumnByRebuilding(db, table, QStringLiteral("DateAdded"),
                                 QStringLiteral("DATETIME DEFAULT (datetime('now', 'localtime'))"), false);
    else if (same(table, QStringLiteral("PVN")) && same(field, QStringLiteral("UseWebSite")))
        addFields(db, table, {{QStringLiteral("UseWebSite"), {DbType::YesNo, 0}}, {QStringLiteral("UseEmail"), {DbType::YesNo, 0}}});
    else if (same(table, QStringLiteral("PVN")) && same(field, QStringLiteral("UseAltEmail")))
        addFields(db, table, {{QStringLiteral("UseAltEmail"), {DbType::YesNo, 0}}, {QStringLiteral("AltEmail"), {DbType::Text, 100}}});
    else if (same(table, QStringLiteral("Member")) && same(field, QStringLiteral("Notes")))
        addFields(db, table, {{QStringLiteral("Notes"), {DbType::Memo, 0}}});
    else if (same(table, QStringLiteral("Group")) && same(field, QStringLiteral("PreviewGroup")))
        addFields(db, table, {{QStringLiteral("PreviewGroup"), {DbType::YesNo, 0}}});
    else if (same(table, QStringLiteral("ContentType")) && same(field, QStringLiteral("HTMLSubtemplate")))
        addFields(db, table, {{QStringLiteral("HTMLSubtemplate"), {DbType::Text, 255}}});
    else if (same(table, QStringLiteral("ProcessedReply")) && same(field, QStringLiteral("Digest")))
        addFields(db, table, {{QStringLiteral("Digest"), {DbType::Text, 64}}});
}

void AddMissingIndex(const QString &table, const QString &index)
{
    if (table != Activity) {
        // An index of the main database's schema, made as the schema makes it.
        const modSchema::TableDef *def = modSchema::FindTable(modSchema::MainTables(), table);
        if (!def)
            return;
        for (const modSchema::IndexDef &i : def->indexes)
            if (same(i.name, index)) {
                const Db &db = m_oMainDatabase;
                if (!db.hasTable(def->name) || db.hasIndex(def->name, i.name))
                    return;
                // A file too old to hold the index's fields goes without it.
                for (const QString &field : i.fields)
                    if (!db.hasField(def->name, field))
                        return;
                db.createIndex(def->name, i.name, i.fields);
                return;
            }
        return;
    }
    if (!same(index, ActivityIndex))
        return;
    const Db &db = m_oResponseDatabase;
    if (db.hasIndex(table, index))
        return;
    db.createIndex(Activity, ActivityIndex,
                   {QStringLiteral("MailingListID"), QStringLiteral("MessageID"), QStringLiteral("Received"), QStringLiteral("BodyLength")});
}

void AddMissingTable(const QString &table)
{
    const Db &db = m_oMainDatabase;
    if (db.hasTable(table))
        return;
    if (same(table, QStringLiteral("PVN"))) {
        // A new table holds only the key and the name until the field steps add the rest.
        const modSchema::TableDef pvn{QStringLiteral("PVN"),
                                      {{QStringLiteral("PVN_ID"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
                                       {QStringLiteral("AccountName"), Db::columnDefinition(DbType::Text, 255)}},
                                      {}};
        Db::Transaction transaction(db);
        modSchema::CreateTable(db, pvn);
        transaction.commit();
    } else if (same(table, QStringLiteral("ActivityCalendar"))) {
        db.exec(modSchema::CreateActivityCalendarSql());
    } else if (const modSchema::TableDef *def = modSchema::FindTable(modSchema::MainTables(), table)) {
        // Any other table is made whole as the schema defines it.
        Db::Transaction transaction(db);
        modSchema::CreateTable(db, *def);
        transaction.commit();
    }
}

void UpgradeDatabase()
{
    AddMissingField(QStringLiteral("Removal"), QStringLiteral("RemovalID"));
    AddMissingField(QStringLiteral("Member"), QStringLiteral("LastName"));
    AddMissingField(Activity, QStringLiteral("BodyLength"));
    AddMissingField(QStringLiteral("Cache"), QStringLiteral("DateAdded"));
    AddMissingIndex(Activity, ActivityIndex);
    AddMissingTable(QStringLiteral("MergeDefault"));
    AddMissingTable(QStringLiteral("PVN"));
    AddMissingField(QStringLiteral("PVN"), QStringLiteral("UseWebSite"));
    AddMissingField(QStringLiteral("PVN"), QStringLiteral("UseAltEmail"));
    AddMissingField(QStringLiteral("Member"), QStringLiteral("Notes"));
    AddMissingTable(QStringLiteral("Failure"));
    // What the groups, the reuse of content and the editor's week listing read, which the
    // oldest files lack.
    AddMissingField(QStringLiteral("Group"), QStringLiteral("PreviewGroup"));
    AddMissingField(QStringLiteral("ContentType"), QStringLiteral("HTMLSubtemplate"));
    AddMissingTable(QStringLiteral("ActivityCalendar"));
    // What response processing keeps with its member changes.
    AddMissingTable(QStringLiteral("ProcessedReply"));
    AddMissingField(QStringLiteral("ProcessedReply"), QStringLiteral("Digest"));
    AddMissingIndex(QStringLiteral("ProcessedReply"), QStringLiteral("Digest"));
    AddMissingTable(QStringLiteral("ConfirmationJob"));
    // What the member list pages, sorts, counts and groups by.
    for (const char *index : {"MailingListIDLastName", "MailingListIDFirstName", "MailingListIDGreeting", "MailingListIDStatus"})
        AddMissingIndex(QStringLiteral("Member"), QLatin1String(index));
    AddMissingIndex(QStringLiteral("GroupMember"), QStringLiteral("MemberID"));
    // Where an import keeps how far it has got.
    AddMissingTable(QStringLiteral("MemberImport"));
    // SQLite reads the schema afresh for every statement: there is no list of tables to refresh.
}

}
