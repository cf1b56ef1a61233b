#include "main/publish/frmResponse.h"

frmResponse::frmResponse(QWidget *parent)
    : SimpleForm(QStringLiteral("frmResponse"), QStringLiteral("Response"), QString(), parent)
{
}
