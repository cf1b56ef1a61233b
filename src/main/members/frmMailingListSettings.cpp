#include "main/members/frmMailingListSettings.h"

frmMailingListSettings::frmMailingListSettings(qint32 mailingListId, QWidget *parent)
    : SimpleForm(QStringLiteral("frmMailingListSettings"), QStringLiteral("Mailing List Settings"),
                 QStringLiteral("How this list sends its mail and handles its replies."), parent, true)
    , m_lMailingListID(mailingListId)
{
}
