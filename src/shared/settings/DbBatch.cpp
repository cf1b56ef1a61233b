#include "shared/settings/DbBatch.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <limits>

#include <sqlite3.h>

namespace {

constexpr int kDefaultMilliseconds = 500;
// Sized by time alone: a fixed count is too few on a fast machine and too many on a slow one.
constexpr int kDefaultUnits = std::numeric_limits<int>::max();
constexpr int kDefaultPause = 100;

int g_milliseconds = kDefaultMilliseconds;
int g_units = kDefaultUnits;
int g_pause = kDefaultPause;

DbBatch::Hook &betweenBatches()
{
    static DbBatch::Hook hook;
    return hook;
}

// Copies what it can of the write-ahead log into the file, waiting for nobody: pages a reader
// still needs stay in the log for a later copy. The copy writes the log to the disk first.
void checkpoint(const Db &db)
{
    QSqlQuery copy(db.database());
    copy.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// Sends the write-ahead log to the disk through the engine's own handle of it: no file of a
// database is opened beside the engine while a connection to it is open, since closing such a
// descriptor drops the locks the connections hold.
void syncLog(const Db &db)
{
    sqlite3 *connection = db.engine();
    sqlite3_file *log = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        return;
    if (log && log->pMethods)
        log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
}

}

DbBatch::DbBatch(const Db &db) : m_db(db)
{
    m_outermost = !db.inTransaction();
    if (m_outermost) {
        // A commit waits for the log to reach the disk, and one that finds the log long copies it
        // into the file before it returns. The run does both in its pauses instead, where they
        // hold no lock: the other programs write on meanwhile. Until the next pause a power
        // failure may take back the batch just committed, as it would the one in progress; the
        // other programs' commits still reach the disk with everything before them, and the run
        // ends with all it wrote on the disk.
        m_synchronous = db.scalar(QStringLiteral("PRAGMA synchronous"));
        m_autoCheckpoint = db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
        db.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        db.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    }
    try {
        begin();
    } catch (...) {
        end(); // a batch that never began leaves the connection its own settings
        throw;
    }
}

// An open batch rolls back with its transaction.
DbBatch::~DbBatch()
{
    m_transaction.reset();
    end();
}

void DbBatch::begin()
{
    m_transaction.emplace(m_db);
    m_clock.start();
    m_units = 0;
}

void DbBatch::end()
{
    if (!m_synchronous.isValid())
        return;
    try {
        if (m_db.isOpen()) {
            m_db.exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_synchronous.toInt()));
            m_db.exec(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(m_autoCheckpoint.toInt()));
            if (m_committed > 0) {
                checkpoint(m_db);
                // What a reader kept the copy from is still only in the log: it goes to the disk
                // now, as a commit of the connection's own setting would have sent it.
                syncLog(m_db);
            }
        }
    } catch (...) {
        // The connection is going; its next opening starts with the engine's own settings.
    }
    m_synchronous = QVariant();
}

void DbBatch::next()
{
    if (!m_transaction)
        return;
    ++m_units;
    if (m_units < g_units && m_clock.elapsed() < g_milliseconds)
        return;
    if (m_beforeCommit)
        m_beforeCommit();
    m_transaction->commit();
    m_transaction.reset();
    ++m_committed;
    pause();
    if (betweenBatches())
        betweenBatches()();
    begin();
}

void DbBatch::pause()
{
    QElapsedTimer clock;
    clock.start();
    if (m_outermost)
        checkpoint(m_db);
    const qint64 left = g_pause - clock.elapsed();
    if (left > 0)
        QThread::msleep(ulong(left));
}

void DbBatch::commit()
{
    if (!m_transaction)
        return;
    if (m_beforeCommit)
        m_beforeCommit();
    m_transaction->commit();
    m_transaction.reset();
    ++m_committed;
    end();
}

double DbBatch::pauseSeconds()
{
    return g_pause / 1000.0;
}

void DbBatch::setLimits(int milliseconds, int units, int pauseMilliseconds)
{
    g_milliseconds = milliseconds >= 0 ? milliseconds : kDefaultMilliseconds;
    g_units = units >= 0 ? units : kDefaultUnits;
    g_pause = pauseMilliseconds >= 0 ? pauseMilliseconds : kDefaultPause;
}

void DbBatch::setBetweenBatches(Hook hook)
{
    betweenBatches() = std::move(hook);
}
