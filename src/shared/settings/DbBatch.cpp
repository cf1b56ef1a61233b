#include "shared/settings/DbBatch.h"

#include <QThread>

#include <limits>

namespace {

constexpr int kDefaultMilliseconds = 250;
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

}

DbBatch::DbBatch(const Db &db) : m_db(db)
{
    begin();
}

// An open batch rolls back with its transaction.
DbBatch::~DbBatch() = default;

void DbBatch::begin()
{
    m_transaction.emplace(m_db);
    m_clock.start();
    m_units = 0;
}

void DbBatch::next()
{
    if (!m_transaction)
        return;
    ++m_units;
    if (m_units < g_units && m_clock.elapsed() < g_milliseconds)
        return;
    commit();
    if (g_pause > 0)
        QThread::msleep(g_pause);
    if (betweenBatches())
        betweenBatches()();
    begin();
}

void DbBatch::commit()
{
    if (!m_transaction)
        return;
    m_transaction->commit();
    m_transaction.reset();
    ++m_committed;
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
