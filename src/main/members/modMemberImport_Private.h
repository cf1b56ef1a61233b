#pragma once

// What the member import's own files share, and nobody else uses: the values of a record, and
// the record step's statements run on the engine's own handles.

#include "main/members/modMemberImport.h"

#include "platform/BvnError.h"
#include "platform/WriteFailure.h"
#include "shared/settings/Db.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <QVariant>

#include <cerrno>
#include <initializer_list>

#include <sqlite3.h>

namespace modMemberImport {

// The values of a row or record, as views into it, as splitting it at character 2 gives them;
// the list is emptied first and keeps its room.
void cutValues(QStringView row, QList<QStringView> &values);

// ---- The record's statements, run on the engine's own handles ----
// Qt prepares the look-up, the read of the stored values and the writes once per run and keeps
// their lifetime (they are finalized with their queries or when the connection closes). A record
// runs them through SQLite itself: Qt's way formats a name for every bound value and rebuilds
// the description of every column at every run of a statement: about a third of the record
// step's instructions. Values are bound and read as Qt binds and reads them.

// The engine's failure as the user reads it: a write refused for want of room is a full disk,
// with the file, as Db says it (the engine words it as an I/O error when the log's index found
// no room); anything else in the engine's words.
inline BvnError engineError(sqlite3 *engine)
{
    const QString source = QStringLiteral("frmBrevant_cmdImportMembers_Click");
    const int primary = sqlite3_extended_errcode(engine) & 0xff;
    const int systemError = sqlite3_system_errno(engine);
    if (primary == SQLITE_FULL
        || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && WriteFailure::isDiskFull(systemError))) {
        const char *file = sqlite3_db_filename(engine, "main");
        return WriteFailure::error(file ? QString::fromUtf8(file) : QString(),
                                   WriteFailure::isDiskFull(systemError) ? systemError : ENOSPC, source);
    }
    return BvnError(DbErr::General, QString::fromUtf8(sqlite3_errmsg(engine)), source);
}

inline sqlite3_stmt *engineStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        throw BvnError(DbErr::General, QStringLiteral("The member import needs an SQLite connection."),
                       QStringLiteral("frmBrevant_cmdImportMembers_Click"));
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.data());
    if (!statement)
        throw BvnError(DbErr::General, QStringLiteral("A statement of the member import is not prepared."),
                       QStringLiteral("frmBrevant_cmdImportMembers_Click"));
    return statement;
}

// One run of a statement: values bound from 1 on, the first row (if any) read, and the
// statement reset when the run goes out of scope, so that no statement stays open over a commit.
class EngineRun
{
public:
    explicit EngineRun(sqlite3_stmt *statement) : m_statement(statement) {}
    ~EngineRun() { sqlite3_reset(m_statement); }
    EngineRun(const EngineRun &) = delete;
    EngineRun &operator=(const EngineRun &) = delete;

    // The value must live until the run ends (texts are not copied).
    void bind(int place, const QVariant &value)
    {
        int result = SQLITE_OK;
        // Null as Qt takes it: also a null text or byte array.
        const bool null =
            value.isNull()
            || (value.typeId() == QMetaType::QString && static_cast<const QString *>(value.constData())->isNull())
            || (value.typeId() == QMetaType::QByteArray && static_cast<const QByteArray *>(value.constData())->isNull());
        if (null) {
            result = sqlite3_bind_null(m_statement, place);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                result = sqlite3_bind_int(m_statement, place, value.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                result = sqlite3_bind_int64(m_statement, place, value.toLongLong());
                break;
            case QMetaType::Double:
                result = sqlite3_bind_double(m_statement, place, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
                result = sqlite3_bind_blob(m_statement, place, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::QString: {
                const QString *text = static_cast<const QString *>(value.constData());
                result = sqlite3_bind_text16(m_statement, place, text->utf16(), int(text->size() * sizeof(QChar)),
                                             SQLITE_STATIC);
                break;
            }
            default: {
                const QString text = value.toString();
                result = sqlite3_bind_text16(m_statement, place, text.utf16(), int(text.size() * sizeof(QChar)),
                                             SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (result != SQLITE_OK)
            fail();
    }
    // Binds the values from place 1 on, as bind() does, but a text in UTF-8, the engine's own
    // form: written into `arena`, which must stay as it is until the run ends, the engine takes
    // it as it stands instead of converting it from UTF-16 itself. Gives the last place bound.
    int bindAll(const QList<QVariant> &values, QByteArray &arena)
    {
        const auto text = [](const QVariant &value) -> const QString * {
            if (value.typeId() != QMetaType::QString)
                return nullptr;
            const QString *s = static_cast<const QString *>(value.constData());
            return s->isNull() ? nullptr : s;
        };
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        qsizetype room = 0;
        for (const QVariant &value : values)
            if (const QString *s = text(value))
                room += utf8.requiredSpace(s->size());
        arena.resize(room); // room for all: nothing moves while the texts are written
        char *out = arena.data();
        int place = 0;
        for (const QVariant &value : values) {
            ++place;
            if (const QString *s = text(value)) {
                char *start = out;
                out = utf8.appendToBuffer(out, *s);
                if (sqlite3_bind_text(m_statement, place, start, int(out - start), SQLITE_STATIC) != SQLITE_OK)
                    fail();
            } else {
                bind(place, value);
            }
        }
        return place;
    }
    // The same text in the places given, in UTF-8 as bindAll writes it.
    void bindText(std::initializer_list<int> places, const QString &text, QByteArray &arena)
    {
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        arena.resize(utf8.requiredSpace(text.size()));
        const char *end = utf8.appendToBuffer(arena.data(), text);
        for (const int place : places)
            if (sqlite3_bind_text(m_statement, place, arena.constData(), int(end - arena.constData()), SQLITE_STATIC) != SQLITE_OK)
                fail();
    }
    void bindInteger(int place, qint64 value)
    {
        if (sqlite3_bind_int64(m_statement, place, value) != SQLITE_OK)
            fail();
    }
    // True with a row to read.
    bool step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // A column of the row as Qt reads it.
    QVariant value(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const void *bytes = sqlite3_column_blob(m_statement, column);
            return QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(m_statement, column));
        }
        default: {
            const void *text = sqlite3_column_text16(m_statement, column);
            return QString(static_cast<const QChar *>(text), sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
        }
        }
    }
    qint64 lastInsertId() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement)); }

private:
    [[noreturn]] void fail() const { throw engineError(sqlite3_db_handle(m_statement)); }

    sqlite3_stmt *m_statement;
};

}
