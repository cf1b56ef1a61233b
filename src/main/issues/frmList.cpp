#include "main/issues/frmList.h"

frmList::frmList(const QString &item, QWidget *parent)
    : SimpleForm(QStringLiteral("frmList"), item + QStringLiteral("s"),
                 QStringLiteral("The %1 list.").arg(item.toLower()), parent)
    , m_sItem(item)
{
}
