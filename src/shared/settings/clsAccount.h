#pragma once

#include <QString>

// One incoming mailbox that a list's replies are read from.
class clsAccount
{
public:
    QString m_sSendingPOPServer;
    qint32 m_lSendingIMAP = 0; // 1: IMAP; anything else POP3
    QString m_sSendingLoginName;
    QString m_sSendingPassword;
};
