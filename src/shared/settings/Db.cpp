#include "shared/settings/Db.h"

#include "platform/BvnError.h"
#include "platform/StopPoint.h"
#include "platform/VBCompat.h"
#include "platform/WriteFailure.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/settings/modSchema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <iterator>
#include <memory>

namespace modBrevant {
Db m_oMainDatabase;
Db m_oResponseDatabase;
}

namespace {

// Open transactions per connection, so that an inner one becomes a savepoint.
QHash<QString, int> g_depth;

// The fields of the indexes that look-ups name, per connection, with the schema version they
// were read at: a look-up then costs one statement, and a changed schema is read afresh.
struct IndexCache {
    int schemaVersion = -1;
    QHash<QString, QStringList> fields; // "table\nindex" in lower case
};
QHash<QString, IndexCache> g_indexCache;

// The waits of the connections opened with a keepWaiting test, by connection name: the engine
// holds the pointer until the connection is closed.
struct Wait {
    int timeoutMs = 0;
    std::function<bool()> keepWaiting;
    QElapsedTimer waited;
};
QHash<QString, std::shared_ptr<Wait>> g_waits;

// The steps of a wait for another program's write, as the engine's own busy timeout takes them at
// first, then at most the step after which the waiting program asks again whether to go on.
constexpr int kWaitSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25};
constexpr int kLongestWaitStepMs = 50;

int waitForWriter(void *context, int tries)
{
    Wait &wait = *static_cast<Wait *>(context);
    if (tries == 0)
        wait.waited.start();
    // Asked before the first step too: a wait that begins once the program has stopped ends at once.
    if (!wait.keepWaiting())
        return 0;
    if (tries == 0)
        StopPoint::reach("database-waiting"); // the moment a test ends the program during a wait
    const qint64 left = wait.timeoutMs - wait.waited.elapsed();
    if (left <= 0)
        return 0;
    const int step = tries < int(std::size(kWaitSteps)) ? kWaitSteps[tries] : kLongestWaitStepMs;
    sqlite3_sleep(int(qMin<qint64>(step, left)));
    return 1;
}

// Prepared look-up statements per connection. Preparing costs far more than running a
// look-up by index; SQLite prepares a kept statement again by itself when the schema changes.
QHash<QString, QHash<QString, QSqlQuery>> g_statements;
constexpr int kMaxStatements = 64;

long numberFor(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.databaseText();
    if (ok) {
        switch (code & 0xff) {
        case 5:  // busy
        case 6:  // locked
            return DbErr::Locked;
        case 19: // constraint
            if (code == 2067 || code == 1555) // unique, primary key
                return DbErr::Duplicate;
            break;
        case 14: // cannot open
        case 26: // not a database
            return DbErr::CannotOpen;
        default:
            break;
        }
    }
    if (text.startsWith(QLatin1String("no such table")))
        return DbErr::NoSuchTable;
    if (text.startsWith(QLatin1String("no such column")))
        return DbErr::NoSuchField;
    return DbErr::General;
}

sqlite3 *engineOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// The error as the callers and the user read it. A write refused for want of room, another
// program's write that outlasted the wait, and a write to a file this user may only read, are said
// as what they are, with the file: the engine words the first as an I/O error or a file that
// cannot be opened when it was the write-ahead log's index that found no room, the second as a
// lock and the third as a read-only database, without a file.
BvnError errorOf(const QSqlError &error, sqlite3 *engine, const QString &source)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const int primary = ok ? code & 0xff : -1;
    const int systemError = engine ? sqlite3_system_errno(engine) : 0;
    const char *file = engine ? sqlite3_db_filename(engine, "main") : nullptr;
    const QString path = file && *file ? QString::fromUtf8(file) : QString();
    if (primary == SQLITE_FULL
        || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && WriteFailure::isDiskFull(systemError)))
        return WriteFailure::error(path, WriteFailure::isDiskFull(systemError) ? systemError : ENOSPC, source);
    const long number = numberFor(error);
    if (number == DbErr::Locked && !path.isEmpty())
        return BvnError(number, Db::inUseText(path), source);
    if (primary == SQLITE_READONLY && !path.isEmpty())
        return BvnError(DbErr::ReadOnly, Db::readOnlyText(path), source);
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return BvnError(number, text, source);
}

[[noreturn]] void fail(const QSqlQuery &query, const QString &source)
{
    throw errorOf(query.lastError(), engineOf(query.driver()), source);
}

QString joinQuoted(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << Db::quoteName(n);
    return quoted.join(QStringLiteral(", "));
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, Db::toStored(values.at(i)));
}

// The id fields of the schema's tables (lower case): the whole-number fields whose names end in
// "ID". A row written by another program or an older file may hold Null in one; every reader of
// an id takes it as 0, "none", as the programs themselves store it.
const QSet<QString> &idFields()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const QList<modSchema::TableDef> *tables : {&modSchema::MainTables(), &modSchema::ReplyTables()})
            for (const modSchema::TableDef &table : *tables)
                for (const modSchema::ColumnDef &column : table.columns)
                    if (column.name.endsWith(QLatin1String("ID"), Qt::CaseInsensitive)
                        && column.definition.startsWith(QLatin1String("INTEGER"), Qt::CaseInsensitive))
                        out.insert(column.name.toLower());
        return out;
    }();
    return names;
}

// The positions of the stored id fields among a query's columns. A column the engine knows no
// stored type of (a count, a maximum) is no stored field, and its Null stays.
QList<int> idPositions(const QSqlRecord &columns)
{
    QList<int> positions;
    for (int i = 0; i < columns.count(); ++i) {
        const int type = columns.field(i).metaType().id();
        if ((type == QMetaType::Int || type == QMetaType::LongLong) && idFields().contains(columns.fieldName(i).toLower()))
            positions << i;
    }
    return positions;
}

QSqlRecord withIds(QSqlRecord row, const QList<int> &idColumns)
{
    for (const int i : idColumns)
        if (row.isNull(i))
            row.setValue(i, 0);
    return row;
}

// Runs a kept statement and gives its first row; the statement is reset at once so that it
// holds no read snapshot of the file.
std::optional<QSqlRecord> firstRow(const Db &db, const QString &sql, const QVariantList &values, const QString &source)
{
    // Kept statements go before the SQL drivers do, when the application ends.
    static const bool cleanedAtExit = (qAddPostRoutine([] { g_statements.clear(); }), true);
    Q_UNUSED(cleanedAtExit);
    QHash<QString, QSqlQuery> &kept = g_statements[db.connectionName()];
    auto it = kept.find(sql);
    if (it == kept.end()) {
        if (kept.size() >= kMaxStatements)
            kept.clear();
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q, source);
        it = kept.insert(sql, q);
    }
    QSqlQuery &q = *it;
    bindAll(q, values);
    if (!q.exec()) {
        const BvnError error = errorOf(q.lastError(), engineOf(q.driver()), source);
        kept.erase(it);
        throw error;
    }
    std::optional<QSqlRecord> row;
    if (q.next())
        row = withIds(q.record(), idPositions(q.record()));
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throw errorOf(error, engineOf(q.driver()), source);
    return row;
}

// Throws unless the engine reads the file as a database that holds something: a foreign or
// damaged file fails the read, an empty one has no page. Nothing is written by the look.
void checkIsDatabase(const Db &db, const QString &path)
{
    qint64 pages = 0;
    try {
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    } catch (const BvnError &e) {
        // Only the engine's refusal of its content says the file is not sound.
        if (modDatabaseCheck::MayBeSound(e.number()))
            throw;
        pages = 0;
    }
    if (pages <= 0)
        throw BvnError(DbErr::CannotOpen, modDatabaseCheck::UnreadableText(path), QStringLiteral("Db_open"));
}

// The logical name of a stored index ("Member_Email" on Member is "Email").
QString logicalIndexName(const QString &table, const QString &stored)
{
    const QString prefix = table + QLatin1Char('_');
    if (stored.startsWith(prefix, Qt::CaseInsensitive))
        return stored.mid(prefix.size());
    return stored;
}

}

Db::Db(const QString &connectionName) : m_connection(connectionName)
{
}

Db Db::open(const QString &path, const QString &connectionName)
{
    return open(path, connectionName, OpenOptions());
}

Db Db::open(const QString &path, const QString &connectionName, const OpenOptions &options)
{
    const QFileInfo info(path);
    if (!options.create && !info.isFile())
        throw BvnError(DbErr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path), QStringLiteral("Db_open"));
    if (QSqlDatabase::contains(connectionName))
        Db(connectionName).close();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // A URI with mode=rw refuses to make a file that is not there: a wrong folder must not
        // leave an empty database behind.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + (options.create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw BvnError(DbErr::CannotOpen,
                           QStringLiteral("Cannot open '%1': %2").arg(path, error.databaseText().isEmpty() ? error.text() : error.databaseText()),
                           QStringLiteral("Db_open"));
        }
    }

    Db db(connectionName);
    if (options.keepWaiting)
        db.waitWith(options.busyTimeoutMs, options.keepWaiting);
    try {
        // The file's kind is told by the engine, never by reading it beside the engine: closing
        // any descriptor of the file would drop the locks this program's other connections hold
        // on it, and another program's close would then take the write-ahead log away under
        // them. An empty file is one the engine would take for a new database and write into.
        if (!options.create)
            checkIsDatabase(db, path);
        // Three programs share the files: readers never wait for the writer, and a writer
        // waits for another up to the busy timeout.
        const QString mode = db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw BvnError(DbErr::CannotOpen, QStringLiteral("Cannot share '%1' (journal mode %2).").arg(path, mode),
                           QStringLiteral("Db_open"));
        db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

void Db::waitWith(int timeoutMs, const std::function<bool()> &keepWaiting) const
{
    auto wait = std::make_shared<Wait>();
    wait->timeoutMs = timeoutMs;
    wait->keepWaiting = keepWaiting;
    if (sqlite3 *engine = this->engine()) {
        sqlite3_busy_handler(engine, waitForWriter, wait.get());
        g_waits.insert(m_connection, wait);
    }
}

void Db::close()
{
    if (m_connection.isEmpty() || !QSqlDatabase::contains(m_connection))
        return;
    g_statements.remove(m_connection);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    g_waits.remove(m_connection); // the engine let go of it with the connection
    g_depth.remove(m_connection);
    g_indexCache.remove(m_connection);
}

bool Db::inTransaction() const
{
    return g_depth.value(m_connection) > 0;
}

bool Db::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::contains(m_connection)
        && QSqlDatabase::database(m_connection, false).isOpen();
}

sqlite3 *Db::engine() const
{
    return engineOf(database().driver());
}

BvnError Db::error(const QSqlQuery &query, const QString &source)
{
    return errorOf(query.lastError(), engineOf(query.driver()), source);
}

BvnError Db::engineError(sqlite3 *engine, int code, const QString &source)
{
    const QSqlError error(QStringLiteral("Unable to fetch row"),
                          engine ? QString::fromUtf8(sqlite3_errmsg(engine)) : QString(), QSqlError::StatementError,
                          QString::number(code));
    return errorOf(error, engine, source);
}

QString Db::inUseText(const QString &path)
{
    return QStringLiteral("The database file %1 is in use: another program is writing to it and did not finish in "
                          "time.")
        .arg(path);
}

QString Db::readOnlyText(const QString &path)
{
    return QStringLiteral("The database file %1 is read-only: nothing can be written to it.").arg(path);
}

QSqlDatabase Db::database() const
{
    if (!isOpen())
        throw BvnError(DbErr::General, QStringLiteral("The database is not open."), QStringLiteral("Db_database"));
    return QSqlDatabase::database(m_connection, false);
}

QString Db::path() const
{
    return scalar(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString();
}

QSqlQuery Db::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q, QStringLiteral("Db_exec"));
    bindAll(q, values);
    if (!q.exec())
        fail(q, QStringLiteral("Db_exec"));
    return q;
}

QVariant Db::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    if (q.next())
        return withIds(q.record(), idPositions(q.record())).value(0);
    if (q.lastError().isValid())
        fail(q, QStringLiteral("Db_scalar"));
    return QVariant();
}

QList<QSqlRecord> Db::rows(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    const QList<int> idColumns = idPositions(q.record());
    QList<QSqlRecord> result;
    while (q.next())
        result << withIds(q.record(), idColumns);
    if (q.lastError().isValid())
        fail(q, QStringLiteral("Db_rows"));
    return result;
}

std::optional<QSqlRecord> Db::seek(const QString &table, const QString &index, const QVariantList &keys) const
{
    IndexCache &cache = g_indexCache[m_connection];
    const int version = firstRow(*this, QStringLiteral("PRAGMA schema_version"), {}, QStringLiteral("Db_seek"))->value(0).toInt();
    if (version != cache.schemaVersion) {
        cache.fields.clear();
        cache.schemaVersion = version;
    }
    const QString cacheKey = table.toLower() + QLatin1Char('\n') + index.toLower();
    auto cached = cache.fields.constFind(cacheKey);
    if (cached == cache.fields.constEnd())
        cached = cache.fields.insert(cacheKey, indexFields(table, index));
    const QStringList fieldsOfIndex = *cached;
    if (fieldsOfIndex.isEmpty())
        throw BvnError(DbErr::General, QStringLiteral("'%1' isn't an index in table '%2'.").arg(index, table),
                       QStringLiteral("Db_seek"));
    if (keys.isEmpty() || keys.size() > fieldsOfIndex.size())
        throw BvnError(DbErr::General,
                       QStringLiteral("Index '%1' takes 1 to %2 key values.").arg(index).arg(fieldsOfIndex.size()),
                       QStringLiteral("Db_seek"));
    QStringList where;
    for (int i = 0; i < keys.size(); ++i)
        where << quoteName(fieldsOfIndex.at(i)) + QStringLiteral(" IS ?"); // IS: a Null key finds Null
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3, rowid LIMIT 1")
                            .arg(quoteName(table), where.join(QStringLiteral(" AND ")), joinQuoted(fieldsOfIndex));
    return firstRow(*this, sql, keys, QStringLiteral("Db_seek"));
}

std::optional<QSqlRecord> Db::find(const QString &table, const QStringList &fields, const QVariantList &values) const
{
    if (fields.isEmpty() || fields.size() != values.size())
        throw BvnError(DbErr::General, QStringLiteral("One value is needed for each field."), QStringLiteral("Db_find"));
    QStringList where;
    for (const QString &f : fields)
        where << quoteName(f) + QStringLiteral(" IS ?");
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                            .arg(quoteName(table), where.join(QStringLiteral(" AND ")));
    return firstRow(*this, sql, values, QStringLiteral("Db_find"));
}

qint64 Db::add(const QString &table, const Values &values) const
{
    QStringList names;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        names << name;
        bound << value;
    }
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(table), joinQuoted(names), placeholders(names.size()));
    QSqlQuery q = exec(sql, bound);
    return q.lastInsertId().toLongLong();
}

int Db::update(const QString &table, const QString &keyField, const QVariant &key, const Values &values) const
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList bound;
    for (const auto &[name, value] : values) {
        sets << quoteName(name) + QStringLiteral(" = ?");
        bound << value;
    }
    bound << key;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(quoteName(table), sets.join(QStringLiteral(", ")), quoteName(keyField));
    return exec(sql, bound).numRowsAffected();
}

int Db::remove(const QString &table, const QString &keyField, const QVariant &key) const
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteName(table), quoteName(keyField));
    return exec(sql, {key}).numRowsAffected();
}

QStringList Db::tables() const
{
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Db::hasTable(const QString &table) const
{
    return tables().contains(table, Qt::CaseInsensitive);
}

QList<Db::Field> Db::fields(const QString &table) const
{
    QList<Field> result;
    QSqlQuery q = exec(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next()) {
        Field f;
        f.name = q.value(0).toString();
        f.declaredType = q.value(1).toString();
        f.type = typeOf(f.declaredType);
        if (f.type == DbType::Text) {
            const int open = f.declaredType.indexOf(QLatin1Char('('));
            const int close = f.declaredType.indexOf(QLatin1Char(')'), open + 1);
            f.size = open > 0 && close > open ? f.declaredType.mid(open + 1, close - open - 1).trimmed().toInt() : 255;
        }
        f.defaultSql = q.value(2).toString();
        f.key = q.value(3).toInt() > 0 && f.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        result << f;
    }
    return result;
}

bool Db::hasField(const QString &table, const QString &field) const
{
    for (const Field &f : fields(table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Db::indexes(const QString &table) const
{
    QStringList names;
    for (const Field &f : fields(table))
        if (f.key)
            names << f.name;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                      "AND sql IS NOT NULL ORDER BY rowid"),
                       {table});
    while (q.next())
        names << logicalIndexName(table, q.value(0).toString());
    return names;
}

bool Db::hasIndex(const QString &table, const QString &index) const
{
    return indexes(table).contains(index, Qt::CaseInsensitive);
}

QStringList Db::indexFields(const QString &table, const QString &index) const
{
    for (const Field &f : fields(table))
        if (f.key && f.name.compare(index, Qt::CaseInsensitive) == 0)
            return {f.name};
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                      "AND sql IS NOT NULL ORDER BY rowid"),
                       {table});
    QString stored;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (logicalIndexName(table, name).compare(index, Qt::CaseInsensitive) == 0) {
            stored = name;
            break;
        }
    }
    QStringList result;
    if (stored.isEmpty())
        return result;
    QSqlQuery cols = exec(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {stored});
    while (cols.next())
        result << cols.value(0).toString();
    return result;
}

void Db::createIndex(const QString &table, const QString &index, const QStringList &fields, bool unique) const
{
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(storedIndexName(table, index)), quoteName(table),
                  joinQuoted(fields)));
}

void Db::addField(const QString &table, const QString &field, int type, int size) const
{
    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteName(table), quoteName(field), columnDefinition(type, size)));
}

QString Db::columnDefinition(int type, int size)
{
    switch (type) {
    case DbType::YesNo: return QStringLiteral("BOOLEAN DEFAULT 0"); // a yes/no field is never Null
    case DbType::Byte: return QStringLiteral("TINYINT");
    case DbType::Integer: return QStringLiteral("SMALLINT");
    case DbType::Long: return QStringLiteral("INTEGER");
    case DbType::Currency: return QStringLiteral("CURRENCY");
    case DbType::Single: return QStringLiteral("FLOAT");
    case DbType::Double: return QStringLiteral("DOUBLE");
    case DbType::Date: return QStringLiteral("DATETIME");
    case DbType::Text: return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size > 0 ? size : 255);
    case DbType::Memo: return QStringLiteral("LONGTEXT COLLATE NOCASE");
    default: break;
    }
    throw BvnError(DbErr::General, QStringLiteral("Unknown field type %1.").arg(type), QStringLiteral("Db_columnDefinition"));
}

int Db::typeOf(const QString &declaredType)
{
    QString base = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    base = base.section(QLatin1Char(' '), 0, 0);
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("YESNO") || base == QLatin1String("BIT"))
        return DbType::YesNo;
    if (base == QLatin1String("TINYINT") || base == QLatin1String("BYTE"))
        return DbType::Byte;
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT"))
        return DbType::Integer;
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG")
        || base == QLatin1String("BIGINT") || base == QLatin1String("COUNTER"))
        return DbType::Long;
    if (base == QLatin1String("CURRENCY") || base == QLatin1String("MONEY"))
        return DbType::Currency;
    if (base == QLatin1String("FLOAT") || base == QLatin1String("SINGLE"))
        return DbType::Single;
    if (base == QLatin1String("DOUBLE") || base == QLatin1String("REAL") || base == QLatin1String("NUMERIC")
        || base == QLatin1String("DECIMAL"))
        return DbType::Double;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP"))
        return DbType::Date;
    if (base == QLatin1String("LONGTEXT") || base == QLatin1String("MEMO") || base == QLatin1String("CLOB"))
        return DbType::Memo;
    return DbType::Text;
}

QString Db::storedIndexName(const QString &table, const QString &index)
{
    return table + QLatin1Char('_') + index;
}

bool Db::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
        switch (c.unicode()) {
        case '.': case '!': case '`': case '[': case ']': case '"':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString Db::quoteName(const QString &name)
{
    if (!isValidName(name))
        throw BvnError(DbErr::BadName, QStringLiteral("'%1' is not a valid name.").arg(name), QStringLiteral("Db_quoteName"));
    // Brackets, not double quotes: SQLite reads a double-quoted name that matches no column as a
    // string, so a misspelt field would compare with its own name instead of failing.
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QVariant Db::toStored(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString: // a Basic string is never Null
        return static_cast<const QString *>(value.constData())->isNull() ? QVariant(QStringLiteral("")) : value;
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(VB::IsoDateTime(dt)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(VB::IsoDateTime(QDateTime(d, QTime(0, 0)))) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        // A time alone is a time on the day whose serial number is 0.
        return t.isValid() ? QVariant(VB::IsoDateTime(QDateTime(QDate(1899, 12, 30), t))) : QVariant();
    }
    default:
        return value;
    }
}

Db::Transaction::Transaction(const Db &db) : m_connection(db.connectionName())
{
    m_level = ++g_depth[m_connection];
    try {
        // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a
        // transaction never fails half-way because another program began writing.
        db.exec(m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT bvn_%1").arg(m_level));
    } catch (...) {
        --g_depth[m_connection];
        m_done = true;
        throw;
    }
}

Db::Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        const Db db(m_connection);
        if (m_level == 1) {
            db.exec(QStringLiteral("ROLLBACK"));
        } else {
            db.exec(QStringLiteral("ROLLBACK TO bvn_%1").arg(m_level));
            db.exec(QStringLiteral("RELEASE bvn_%1").arg(m_level));
        }
    } catch (...) {
        // The connection is gone or the engine already rolled back; nothing is left to undo.
    }
    if (g_depth.contains(m_connection))
        --g_depth[m_connection];
}

void Db::Transaction::commit()
{
    if (m_done)
        return;
    const Db db(m_connection);
    db.exec(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE bvn_%1").arg(m_level));
    m_done = true;
    --g_depth[m_connection];
}

Db::ReadTogether::ReadTogether(const Db &db) : m_connection(db.connectionName())
{
    // A connection that is not open fails at its first statement, as it would without this.
    sqlite3 *engine = db.engine();
    m_own = engine && sqlite3_get_autocommit(engine) != 0;
    if (m_own)
        db.exec(QStringLiteral("BEGIN"));
}

Db::ReadTogether::~ReadTogether()
{
    if (!m_own)
        return;
    // Nothing was written: a commit ends the read, else a rollback does; a failed read may have
    // ended it already, and that is all the rollback is for.
    const Db db(m_connection);
    for (const char *end : {"COMMIT", "ROLLBACK"}) {
        try {
            db.exec(QString::fromLatin1(end));
            return;
        } catch (const BvnError &) {
        }
    }
}

Db::Adder::Adder(const Db &db, const QString &table, const QStringList &fields) : m_query(db.database()), m_count(int(fields.size()))
{
    m_query.setForwardOnly(true);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(table), joinQuoted(fields), placeholders(m_count));
    if (!m_query.prepare(sql))
        fail(m_query, QStringLiteral("Db_Adder"));
}

qint64 Db::Adder::add(const QVariantList &values)
{
    if (values.size() != m_count)
        throw BvnError(DbErr::General, QStringLiteral("One value is needed for each field."), QStringLiteral("Db_Adder"));
    bindAll(m_query, values);
    if (!m_query.exec())
        fail(m_query, QStringLiteral("Db_Adder"));
    return m_query.lastInsertId().toLongLong();
}
