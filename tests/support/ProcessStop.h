#pragma once

#include <QProcess>
#include <QString>

// A program started by a test and stopped at one of its stop points (platform/StopPoint.h): the
// test sets BREVANT_STOP_AT=<name> in the program's environment, waits here until the program
// has stopped itself there, and kills it at that moment.
namespace ProcessStop {

// The environment entry that stops a program at `name`.
QString variable();

// True once the process is stopped (its state in /proc is 'T'); false when it ended or did not
// stop within the time, as long as a loaded machine may need.
bool waitForStop(const QProcess &process, int timeoutMs = 60000);

// SIGKILL, and the wait for the process to be gone.
void killNow(QProcess &process);

// The process goes on from its stop.
void resume(const QProcess &process);

}
