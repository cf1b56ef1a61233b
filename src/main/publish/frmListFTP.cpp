#include "main/publish/frmListFTP.h"

frmListFTP::frmListFTP(QWidget *parent)
    : SimpleForm(QStringLiteral("frmListFTP"), QStringLiteral("Web Sites"),
                 QStringLiteral("The web sites your pages are uploaded to."), parent)
{
}
