#include "shared/settings/SettingsErrors.h"

namespace SettingsErrors {

namespace {

Reporter &installed()
{
    static Reporter reporter;
    return reporter;
}

}

void setReporter(Reporter reporter)
{
    installed() = std::move(reporter);
}

bool trapped(const char *procedure, const std::function<void()> &step)
{
    return ErrorTrap(QString::fromLatin1(procedure), installed()).run(step);
}

}
