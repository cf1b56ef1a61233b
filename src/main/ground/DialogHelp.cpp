/*
 * Routes a help topic: an empty hook tests false, and the topic then goes to modBrevant::ShowHelp.
 */
#include "main/ground/DialogHelp.h"

#include "shared/settings/modBrevant_Help.h"

namespace DialogHelp {

void Show(const Hook &hook, const QString &topic)
{
    if (hook)
        hook(topic);
    else
        modBrevant::ShowHelp(topic);
}

}
