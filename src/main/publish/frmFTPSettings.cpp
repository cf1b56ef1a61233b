#include "main/publish/frmFTPSettings.h"

frmFTPSettings::frmFTPSettings(QWidget *parent)
    : SimpleForm(QStringLiteral("frmFTPSettings"), QStringLiteral("Upload Settings"),
                 QStringLiteral("The web site your pages are uploaded to."), parent, true)
{
}
