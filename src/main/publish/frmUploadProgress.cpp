#include "main/publish/frmUploadProgress.h"

frmUploadProgress::frmUploadProgress(QWidget *parent)
    : SimpleForm(QStringLiteral("frmUploadProgress"), QStringLiteral("Uploading"),
                 QStringLiteral("Uploading the pages to the web site."), parent)
{
}
