#pragma once

#include "main/shell/SimpleForm.h"

// The settings of one mailing list: sending, subscriptions and responses.
class frmMailingListSettings : public SimpleForm
{
    Q_OBJECT

public:
    explicit frmMailingListSettings(qint32 mailingListId, QWidget *parent = nullptr);

    qint32 MailingListID() const { return m_lMailingListID; }

private:
    qint32 m_lMailingListID;
};
