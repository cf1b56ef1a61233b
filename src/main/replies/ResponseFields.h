#pragma once

#include <QString>
#include <QtGlobal>

// How a list answers and keeps the requests that reach it by mail, with its separate request
// mailboxes and confirmation texts, as the Response Settings window edits them and the list
// settings carry them.
struct ResponseFields
{
    qint32 AlwaysCleanServer = 0;
    qint32 OtherAccounts = 0;
    qint32 ResponseConfirmation = 0;
    qint32 ResponseSaveOnServer = 0;
    QString SubscriptionSubscribeSubjectLine;
    QString SubscriptionRemoveSubjectLine;
    QString SubscriptionSubscribeConfirmation;
    QString SubscriptionRemoveConfirmation;
    QString SubscriptionPOPServer;
    qint32 SubscriptionIMAP = 0;
    QString SubscriptionSubscribeLogin;
    QString SubscriptionSubscribePassword;
    QString SubscriptionSubscribeEmail;
    QString SubscriptionRemovePOPServer;
    qint32 SubscriptionRemoveIMAP = 0;
    QString SubscriptionRemoveLogin;
    QString SubscriptionRemovePassword;
    QString SubscriptionRemoveEmail;

    bool operator==(const ResponseFields &) const = default;
};
