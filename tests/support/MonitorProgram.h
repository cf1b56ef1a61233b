#pragma once

#include <QString>

// The real response monitor in the current test's program folder, where the main window starts
// it, behind a start that takes `delayMs` more, as a first start from the disk can. Its error log
// and rules are then the test's too. Every copy started is noted; those still running when this
// goes are killed.
class MonitorProgram
{
public:
    MonitorProgram() = default;
    MonitorProgram(const MonitorProgram &) = delete;
    MonitorProgram &operator=(const MonitorProgram &) = delete;
    ~MonitorProgram();

    // False, with errorString(), when the program cannot be put there.
    bool install(int delayMs = 0);
    QString errorString() const { return m_error; }

    // True once every copy started has ended (or none was).
    bool allEnded() const;

private:
    static QString pidsFile();

    QString m_error;
};
