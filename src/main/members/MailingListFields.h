#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "main/members/SendingAccountFields.h"
#include "main/replies/ResponseFields.h"

class clsSettings;

// The forty settings of a mailing list as the list settings dialog carries them. Each one is a
// member of clsSettings and a key of the list's m<id>.bvl; three travel under other names here
// (PVNOrg for m_sPVNOrgName, MailingList_PVN_ID for the PVN_ID key, ResponsePublication for
// m_lResponsepublication). The list's name is not among them: it lives in its MailingList row.
struct MailingListFields : SendingAccountFields, ResponseFields
{
    QString PVNOrg;
    QString PVNEmail;
    qint32 MailingList_PVN_ID = 0;
    QString SendingEmailPreview;
    qint32 SendingBouncebackCheck = 0;
    qint32 SendingBouncebackCount = 0;
    qint32 SendingMode = 0;
    qint32 SubscriptionUseBVN = 0;
    qint32 ResponseNewsletter = 0;
    qint32 ResponsePublication = 0;

    // What a list made by hand starts with: the proof address the user gave, the default pacing
    // and confirmation texts, and unknown mail kept on the server.
    static MailingListFields NewList(const QString &sampleAddress);

    // The one copy between a list's settings object and the dialog, both ways, unchanged.
    void FromSettings(const clsSettings &settings);
    void ToSettings(clsSettings &settings) const;

    // The mailboxes the response monitor reads over POP3 once monitoring is on (clsSettings::
    // LoadAccounts), each as its login and server on a line; one without a server or a login is
    // not read at all. What the monitor reads over POP3 it deletes from the server unless the
    // list keeps it there.
    QStringList Pop3Mailboxes() const;

    MailingListFields &fields() { return *this; }
    const MailingListFields &fields() const { return *this; }

    bool operator==(const MailingListFields &) const = default;
};
