#include "main/settings/frmUpdate.h"

frmUpdate::frmUpdate(QWidget *parent)
    : SimpleForm(QStringLiteral("frmUpdate"), QStringLiteral("Get Product Update"),
                 QStringLiteral("Look for a newer version of Brevant."), parent)
{
}
