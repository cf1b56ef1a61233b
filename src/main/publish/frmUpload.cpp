#include "main/publish/frmUpload.h"

frmUpload::frmUpload(QWidget *parent)
    : SimpleForm(QStringLiteral("frmUpload"), QStringLiteral("Upload Issue Settings"),
                 QStringLiteral("Where this issue's page is uploaded."), parent, true)
{
}
