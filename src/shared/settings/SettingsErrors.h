#pragma once

#include <QString>

#include <functional>

// How the settings store's procedures that trap their errors hand them on: to the program's
// error reporter, whose answer decides whether the failing step runs again (2), the procedure
// goes on with its next step (3) or leaves (anything else).
namespace SettingsErrors {

using Reporter = std::function<int(long number, const QString &description, const QString &procedure,
                                   const QString &extra)>;

// The program (or a test) installs its reporter; an empty one restores the default, which
// logs the error and answers leave.
void setReporter(Reporter reporter);
int report(long number, const QString &description, const QString &procedure);

// Runs one step of a trapping procedure; false when the answer is to leave.
bool trapped(const char *procedure, const std::function<void()> &step);

}
