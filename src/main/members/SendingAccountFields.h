#pragma once

#include <QString>
#include <QtGlobal>

// A list's personal sending account and its pacing, as the Sending Account window edits them
// and the list settings carry them.
struct SendingAccountFields
{
    QString SendingSMTPServer;
    QString SendingPOPServer;
    qint32 SendingIMAP = 0;
    qint32 SendingSMTPPort = 0;
    QString SendingOrgName;
    QString SendingEmail;
    QString SendingLoginName;
    QString SendingPassword;
    qint32 SendingAuthenticationRequired = 0;
    qint32 SendingSeconds = 0;
    qint32 SendingBatchNumber = 0;
    qint32 SendingBatchMinutes = 0;

    bool operator==(const SendingAccountFields &) const = default;
};
