/*
 * Hands an error to the installed reporter and lets its answer repeat, skip or end the step that
 * trapped() is running. The reporter is shared by the whole process.
 */
#include "shared/settings/SettingsErrors.h"

#include "platform/BvnError.h"

#include <QDebug>

namespace SettingsErrors {

namespace {

constexpr int kRetry = 2;
constexpr int kContinue = 3;

// Built on first use, so a reporter can be installed even during static initialisation.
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

int report(long number, const QString &description, const QString &procedure)
{
    if (installed())
        return installed()(number, description, procedure, QString());
    qWarning().noquote() << procedure << number << description;
    return 0;
}

// Catches BvnError only; any other exception passes through to the caller.
bool trapped(const char *procedure, const std::function<void()> &step)
{
    while (true) {
        try {
            step();
            return true;
        } catch (const BvnError &e) {
            const int answer = report(e.number(), e.description(), QString::fromLatin1(procedure));
            if (answer == kRetry)
                continue;
            return answer == kContinue;
        }
    }
}

}
