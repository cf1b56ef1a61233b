#include "platform/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

#include <unistd.h>

namespace WebEngineSandbox {

void prepare()
{
    prepareFor(::geteuid() == 0);
}

bool prepareFor(bool root)
{
    if (!root || qgetenv(kVariable) == "1")
        return false;
    qputenv(kVariable, "1");
    // Before the QApplication there is no message handler yet: the line goes straight to the log.
    std::fputs("Warning: running as root, so the browser views run without the web engine's sandbox.\n", stderr);
    return true;
}

}
