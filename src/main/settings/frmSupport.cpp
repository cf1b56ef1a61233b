#include "main/settings/frmSupport.h"

frmSupport::frmSupport(QWidget *parent)
    : SimpleForm(QStringLiteral("frmSupport"), QStringLiteral("Technical Support"),
                 QStringLiteral("Send a support request with your settings and the error log."), parent)
{
}
