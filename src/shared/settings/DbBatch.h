#pragma once

#include "shared/settings/Db.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

// A long run of writes (an import, the removal of many rows) as a row of short transactions,
// so that Brevsend and Brevwatch, waiting on the same file with their busy timeout, are never
// locked out for the length of the whole run. The caller does its work in units that must land
// together (a member with its group memberships, one excluded address with its member's mark)
// and calls next() after each; once the batch has held the file for its time (half a second,
// far inside the others' busy timeout of five seconds and more; tests may also limit its number
// of units), next() commits it, pauses, and begins the
// next one.
// The pause is as long as the longest wait between two tries of a program waiting on the file
// (SQLite's busy handler tries again at least every 100 ms), so that a waiting write always
// gets in between two batches instead of finding the next one begun. The commits do not wait
// for the disk; in that pause the batches' pages are synced and copied from the write-ahead log
// into the file instead: the copy holds no write lock, so the other programs write on
// meanwhile, and the run's own time goes to its work. When the run ends, all it wrote is on the
// disk. A failure rolls back only the batch in progress: what earlier batches wrote stays, so a
// batched run is only for work whose every unit stands on its own.
//
// Inside a transaction already open on the connection the batches are savepoints of that
// transaction and hold the file as long as it does.
class DbBatch
{
public:
    explicit DbBatch(const Db &db);
    ~DbBatch();
    DbBatch(const DbBatch &) = delete;
    DbBatch &operator=(const DbBatch &) = delete;

    // After a unit of work: commits and begins again when the batch is long enough.
    void next();
    // Commits the batch in progress; nothing more is written through this object.
    void commit();
    // Runs before each commit, inside the batch: work the caller holds back (rows gathered for
    // one statement) lands in the batch whose look-ups decided it. When it throws, nothing is
    // committed and the batch stays open.
    void setBeforeCommit(std::function<void()> hook) { m_beforeCommit = std::move(hook); }
    // The pause after a batch, in seconds.
    static double pauseSeconds();
    // Batches committed so far, the last one included once commit() has run.
    int committed() const { return m_committed; }

    // How long a batch may hold the file, how many units it may take and how long the pause
    // after it is (the defaults, 500 ms, no limit and 100 ms, for values below 0). Tests make
    // batches small.
    static void setLimits(int milliseconds = -1, int units = -1, int pauseMilliseconds = -1);
    // Runs between two batches, with no transaction open (tests write from another connection
    // there); empty removes it.
    using Hook = std::function<void()>;
    static void setBetweenBatches(Hook hook);

private:
    void begin();
    void end();
    void pause();

    Db m_db;
    std::function<void()> m_beforeCommit;
    std::optional<Db::Transaction> m_transaction;
    QElapsedTimer m_clock;
    int m_units = 0;
    int m_committed = 0;
    bool m_outermost = false; // not inside another transaction of the connection
    QVariant m_synchronous, m_autoCheckpoint; // the connection's own, put back at the end
};
