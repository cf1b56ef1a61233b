#pragma once

#include "shared/settings/ErrorTrap.h"

#include <QString>

#include <functional>

// How the settings store's procedures that trap their errors hand them on: through an
// ErrorTrap to the program's error reporter, whose answer decides whether the failing step
// runs again (2), the procedure goes on with its next step (3), or leaves (1 with the normal
// mouse pointer restored, anything else quietly).
namespace SettingsErrors {

using Reporter = ErrorTrap::Reporter;

// A test installs its own reporter in place of modBrevant::ReportError; an empty one
// restores that default.
void setReporter(Reporter reporter);

// Runs one step of a trapping procedure; false when the answer is to leave.
bool trapped(const char *procedure, const std::function<void()> &step);

}
