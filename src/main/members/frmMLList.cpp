#include "main/members/frmMLList.h"

frmMLList::frmMLList(QWidget *parent)
    : SimpleForm(QStringLiteral("frmMLList"), QStringLiteral("Mailing Lists"),
                 QStringLiteral("Your mailing lists and their settings."), parent)
{
}
