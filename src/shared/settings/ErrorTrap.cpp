/*
 * Runs a procedure's steps one at a time, turns a standard exception into a number and a text, and
 * lets the reporter's answer choose between trying again, going on and leaving. All steps go
 * through run(), which steps() and call() feed. Once m_left is set, run() returns false without
 * touching the step it was given.
 */
#include "shared/settings/ErrorTrap.h"

#include "platform/BvnError.h"
#include "shared/settings/modBrevant.h"

#include <QGuiApplication>

#include <new>

namespace {

constexpr long kOutOfMemory = 7;
constexpr long kInternalError = 51;

void restoreNormalPointer()
{
    // The cast also fails when there is no application object or it has no GUI, and then there is
    // no pointer to restore.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Override cursors stack up and each restore takes off one, so nested busy pointers need the
    // loop.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

}

ErrorTrap::ErrorTrap(QString procedureName)
    : m_procedureName(std::move(procedureName))
{
}

ErrorTrap::Described ErrorTrap::describe(const std::exception &error)
{
    // Must come before the fallback, which would report 51 in place of the error's own number.
    if (const auto *bvn = dynamic_cast<const BvnError *>(&error))
        return {bvn->number(), bvn->description()};
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return {kOutOfMemory, QStringLiteral("Out of memory")};
    return {kInternalError, QString::fromLocal8Bit(error.what())};
}

bool ErrorTrap::run(const std::function<void()> &step, const QString &extra)
{
    if (m_left)
        return false;
    for (;;) {
        // Filled in the handler but reported after it, so the exception is already gone while the
        // reporter runs.
        Described error;
        try {
            step();
            return true;
        } catch (const std::exception &e) {
            error = describe(e);
        }
        m_hadError = true;
        m_lastAnswer = modBrevant::ReportError(qint32(error.number), error.description, m_procedureName, extra);
        switch (m_lastAnswer) {
        case modBrevant::ErrRetry:
            continue;
        case modBrevant::ErrContinue:
            return true;
        case modBrevant::ErrAbort:
            restoreNormalPointer();
            m_left = true;
            return false;
        default:
            m_left = true;
            return false;
        }
    }
}

bool ErrorTrap::steps(std::initializer_list<std::function<void()>> list)
{
    for (const auto &step : list)
        if (!run(step))
            return false;
    // An empty list gets here too, and a trap that has already left still answers false.
    return !m_left;
}

bool ErrorTrap::call(const QString &procedureName, const std::function<void()> &step, const QString &extra)
{
    ErrorTrap trap(procedureName);
    return trap.run(step, extra);
}
