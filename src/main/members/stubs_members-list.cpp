/*
 * Gives EditMember an empty body, so calling it changes nothing.
 */
#include "main/shell/frmBrevant.h"

void frmBrevant::EditMember(qint32 memberId)
{
    Q_UNUSED(memberId)
}
