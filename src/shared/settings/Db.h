#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

struct sqlite3;
class BvnError;

// Error numbers of database failures, as the error rules in err.dat know them.
namespace DbErr {
constexpr long General = 3000;     // any other failure the engine reports
constexpr long Duplicate = 3022;   // a unique index refused the row
constexpr long FileNotFound = 3024; // the database file is missing
constexpr long ReadOnly = 3027;    // the file can be read but not written
constexpr long CannotOpen = 3044;  // the file cannot be opened as a database
constexpr long NoSuchTable = 3078;
constexpr long BadName = 3125;     // a table, field or index name we refuse to put into SQL
constexpr long Locked = 3260;      // another program held the file longer than the busy timeout
constexpr long NoSuchField = 3265;
}

// Field type codes, numbered as the member forms and filters tell fields apart.
namespace DbType {
constexpr int YesNo = 1;
constexpr int Byte = 2;
constexpr int Integer = 3;
constexpr int Long = 4;
constexpr int Currency = 5;
constexpr int Single = 6;
constexpr int Double = 7;
constexpr int Date = 8;
constexpr int Text = 10;
constexpr int Memo = 12;
}

// One connection to bvn.mdb or response.mdb (SQLite files). A Db is a light handle: it names a
// Qt SQL connection of this thread, so copies share the connection. Every value reaches SQL as a
// bound parameter; table, field and index names are checked and quoted. Failures throw BvnError
// with a DbErr number and the engine's text, but for three that name the file: a disk too full for
// the file or its log is BvnErr::DiskFull ("The disk is full: <file> could not be written."),
// another program's write that outlasted the busy timeout is DbErr::Locked, the file in use by it,
// and a write to a file this user may only read is DbErr::ReadOnly.
// A program whose user may stop it while such a wait is on gives the connection a keepWaiting
// test (OpenOptions): the wait then goes in short steps, the test is asked before each, and a
// wait it gives up fails at once as DbErr::Locked.
//
// Values bound: an invalid QVariant (Empty) and a null QVariant store Null; a QString, null or
// not, stores text ("" for a null one, as a Basic string is never Null); true/false store -1/0;
// QDateTime and QDate store ISO text "yyyy-MM-dd HH:mm:ss" (a QDate at midnight).
//
// Values read (rows, seek, find, scalar): a Null stored in an id field of the schema (a whole
// number named "...ID", such as Issue.TemplateID) reads as 0, "none", as the programs store it
// themselves; every other Null reads as a null QVariant. A query run through exec is read as the
// engine gives it.
class Db
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    struct OpenOptions {
        bool create = false;       // make the file when it is missing (only the set-up does)
        int busyTimeoutMs = 5000;  // how long a write waits for another program's write

        // For the programs that work unseen (Brevsend, Brevwatch): a write waits two minutes
        // for another program's write, the same in both. Nobody waits at the screen for them,
        // and the main window's batches or a backup may hold the file far longer than a moment
        // (a minute and a half is seen); a write given up would end their run or ask the user.
        static constexpr int BackgroundBusyTimeoutMs = 120000;
        static OpenOptions background()
        {
            OpenOptions options;
            options.busyTimeoutMs = BackgroundBusyTimeoutMs;
            return options;
        }

        // Asked between the steps of a wait for another program's write (every 50 ms at most),
        // on the connection's thread: false gives the wait up. The sender lets its window's
        // events run here, so that Stop and SIGTERM reach the run however long the wait is, and
        // must not use the connection meanwhile. Empty: the engine's own busy timeout.
        std::function<bool()> keepWaiting;
    };

    struct Field {
        QString name;
        QString declaredType; // as the table was created, e.g. "VARCHAR(50)"
        int type = DbType::Text; // DbType code
        int size = 0;            // characters of a text field, else 0
        QString defaultSql;      // the default expression, empty when none
        bool key = false;        // the table's auto-numbered key
    };

    Db() = default;
    explicit Db(const QString &connectionName);

    // Opens (or re-opens) the file under the given connection name: WAL journal, busy timeout,
    // foreign keys off (the tables link by plain ids, and 0 stands for "none").
    static Db open(const QString &path, const QString &connectionName, const OpenOptions &options);
    static Db open(const QString &path, const QString &connectionName);
    // A connection of this thread under this name that was opened otherwise (a look at a file
    // read-only) waits for another program as one opened with OpenOptions::keepWaiting does,
    // until it is closed through close().
    void waitWith(int timeoutMs, const std::function<bool()> &keepWaiting) const;
    void close();

    bool isOpen() const;
    // True while a Transaction is open on this connection.
    bool inTransaction() const;
    QString connectionName() const { return m_connection; }
    QString path() const;
    QSqlDatabase database() const;
    // The engine's own handle of the connection, for the few calls the driver does not offer;
    // null when the connection is no SQLite one.
    sqlite3 *engine() const;

    // The failure of a statement run on a connection of this layer's files, as this layer throws
    // it, for the statements prepared outside it.
    static BvnError error(const QSqlQuery &query, const QString &source);
    // The same for a statement run on the engine's handle itself (code: what the engine answered),
    // with the text the driver would give it.
    static BvnError engineError(sqlite3 *engine, int code, const QString &source);
    // "The database file <path> is in use: another program is writing to it ..."
    static QString inUseText(const QString &path);
    // "The database file <path> is read-only: ..."
    static QString readOnlyText(const QString &path);

    // A statement with '?' placeholders, bound in order. The query is positioned before its first
    // row. Let it go (or finish() it) once read: while it is open it holds its snapshot of the
    // file, and the other programs' writes cannot be folded into the file meanwhile.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or Empty when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    QList<QSqlRecord> rows(const QString &sql, const QVariantList &values = {}) const;

    // The first row whose index fields equal the keys, in index order. Fewer keys than index
    // fields match on the leading fields. The key field's name is the key's index.
    std::optional<QSqlRecord> seek(const QString &table, const QString &index, const QVariantList &keys) const;
    // The first row (in stored order) whose named fields equal the values.
    std::optional<QSqlRecord> find(const QString &table, const QStringList &fields, const QVariantList &values) const;
    // Adds a row and gives back its new key.
    qint64 add(const QString &table, const Values &values) const;
    // Changes the row(s) whose keyField equals key; gives the number of rows changed.
    int update(const QString &table, const QString &keyField, const QVariant &key, const Values &values) const;
    int remove(const QString &table, const QString &keyField, const QVariant &key) const;

    // What the file holds. Names compare without regard to case.
    QStringList tables() const; // tables and views, in the order they were created
    bool hasTable(const QString &table) const;
    QList<Field> fields(const QString &table) const; // in column order
    bool hasField(const QString &table, const QString &field) const;
    QStringList indexes(const QString &table) const; // the key's index first
    bool hasIndex(const QString &table, const QString &index) const;
    QStringList indexFields(const QString &table, const QString &index) const;

    void createIndex(const QString &table, const QString &index, const QStringList &fields, bool unique = false) const;
    // Appends a field to a table (the fields users add to Member, and the upgrade's plain fields).
    void addField(const QString &table, const QString &field, int type, int size = 0) const;

    // The column definition of a field of a DbType (text fields compare without regard to case).
    static QString columnDefinition(int type, int size = 0);
    static int typeOf(const QString &declaredType);
    // Index names are per file in SQLite, so each is stored as "<table>_<index>".
    static QString storedIndexName(const QString &table, const QString &index);

    // A name that may be put into SQL once quoted: 1 to 64 characters, no control characters,
    // none of . ! ` [ ] " and no leading blank.
    static bool isValidName(const QString &name);
    static QString quoteName(const QString &name); // [name]; throws BvnError(DbErr::BadName) when invalid
    static QVariant toStored(const QVariant &value);

    // Several changes as one: commits when asked, rolls back when dropped without commit (an
    // exception on the way). Nested transactions become savepoints of the outer one.
    class Transaction
    {
    public:
        explicit Transaction(const Db &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();

    private:
        QString m_connection;
        int m_level = 0;
        bool m_done = false;
    };

    // Statements read from one state of the file, whatever another program commits meanwhile: a
    // read transaction for as long as it lives, unless one (of any kind) is open already on the
    // connection, whose statements share its state anyway. It takes no lock that keeps another
    // program from writing; it only keeps the log from being folded back into the file while it
    // lasts, so it is for a few statements, never for as long as a view is shown.
    class ReadTogether
    {
    public:
        explicit ReadTogether(const Db &db);
        ~ReadTogether();
        ReadTogether(const ReadTogether &) = delete;
        ReadTogether &operator=(const ReadTogether &) = delete;

    private:
        QString m_connection;
        bool m_own = false;
    };

    // Adds many rows to one table through one prepared statement (imports, the set-up).
    class Adder
    {
    public:
        Adder(const Db &db, const QString &table, const QStringList &fields);
        qint64 add(const QVariantList &values);

    private:
        QSqlQuery m_query;
        int m_count = 0;
    };

private:
    QString m_connection;
};

// The connections a program keeps for its whole run: the main database and the reply
// database (the sender opens only the main one). Each program's start-up opens them.
namespace modBrevant {
extern Db m_oMainDatabase;
extern Db m_oResponseDatabase;
}
