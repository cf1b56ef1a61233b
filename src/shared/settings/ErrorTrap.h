#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>

// The one way a procedure traps its errors. Each step of the procedure runs through the
// trap; an error thrown in a step (BvnError, or a standard exception mapped to a number)
// goes to modBrevant::ReportError under the procedure's name, and the answer decides:
//   2 retry   - the step runs again, still trapped
//   3 continue - the step is given up and the procedure goes on with the next one
//   1 abort   - the normal mouse pointer comes back and the procedure leaves
//   0 leave   - the procedure leaves
// Once a step answered leave or abort, later steps of the same trap do not run.
//
// A procedure of several steps:
//
//     void frmMain::LoadLists()
//     {
//         ErrorTrap trap(QStringLiteral("frmMain_LoadLists"));
//         if (!trap.run([&] { openDatabase(); }))
//             return;
//         if (!trap.run([&] { fillPublications(); }))
//             return;
//         trap.run([&] { fillMembers(); });
//     }
//
// or, the same with the steps in a list:
//
//     ErrorTrap(QStringLiteral("frmMain_LoadLists")).steps({
//         [&] { openDatabase(); },
//         [&] { fillPublications(); },
//         [&] { fillMembers(); },
//     });
//
// A procedure whose result keeps what it had when it leaves:
//
//     bool clsSettings::Save()
//     {
//         bool ok = false;
//         ErrorTrap::call(QStringLiteral("clsSettings_Save"), [&] { writeFile(); ok = true; });
//         return ok;
//     }
//
// Errors not derived from std::exception are not caught.
class ErrorTrap
{
public:
    explicit ErrorTrap(QString procedureName);

    // Runs one step. True when the procedure goes on (the step ran, or its error was
    // answered "continue"); false when it must leave. `extra` goes to the log with the error.
    bool run(const std::function<void()> &step, const QString &extra = QString());

    // Runs the steps in order while the procedure goes on; answers as run() did last.
    bool steps(std::initializer_list<std::function<void()>> steps);

    // A procedure of a single step.
    static bool call(const QString &procedureName, const std::function<void()> &step,
                     const QString &extra = QString());

    bool hasLeft() const { return m_left; }
    // True once any step raised an error, whatever the answer.
    bool hadError() const { return m_hadError; }
    // The reporter's last answer in this trap; -1 while no error came.
    int lastAnswer() const { return m_lastAnswer; }
    const QString &procedureName() const { return m_procedureName; }

    // The number and description an exception is reported with: a BvnError's own;
    // 7 "Out of memory" for std::bad_alloc; 51 and the exception's text for any other
    // standard exception.
    struct Described {
        long number;
        QString description;
    };
    static Described describe(const std::exception &error);

private:
    QString m_procedureName;
    bool m_left = false;
    bool m_hadError = false;
    int m_lastAnswer = -1;
};
