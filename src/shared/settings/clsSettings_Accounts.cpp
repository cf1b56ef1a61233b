#include "shared/settings/clsSettings.h"

#include "shared/settings/clsAccounts.h"
#include "platform/Registry.h"
#include "platform/VBCompat.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

// The reply mailboxes of a mailing list (the sending account's and the separate subscription
// and removal mailboxes) and the addresses readers write to to leave or join the list.

namespace {

// The delivery service receives mail for its accounts under this domain. The service exists
// nowhere, so the domain is one that can never be anybody's.
const QString kDeliveryServiceMailDomain = QStringLiteral("mail.brevant-delivery.example");

}

QString clsSettings::DeliveryServiceMailDomain()
{
    return kDeliveryServiceMailDomain;
}

qint32 clsSettings::LoadQueuedList()
{
    // "ml12" and "pl12" both name list 12.
    const qint32 list = VB::CLng(modExtLib::TextAfter(m_sQueueKey, QStringLiteral("l")));
    setMailingListID(list);
    m_sDatabaseName = Registry::read(Registry::Root::CurrentUser, QStringLiteral("Software\\BVN\\2.0\\Settings"),
                                     QStringLiteral("DatabaseName"))
                          .toString();
    if (m_sDatabaseName.isEmpty())
        m_sDatabaseName = QStringLiteral("bvn.mdb");
    LoadAccounts();
    return list;
}

void clsSettings::LoadAccounts()
{
    clsAccounts &accounts = Accounts();
    auto add = [&accounts](const QString &login, const QString &server, const QString &password, qint32 imap) {
        const auto account = accounts.Add(login, server);
        account->m_sSendingPassword = password;
        account->m_lSendingIMAP = imap;
    };
    if (m_lSubscriptionUseBVN == 1)
        add(m_sSendingLoginName, m_sSendingPOPServer, m_sSendingPassword, m_lSendingIMAP);
    if (m_lOtherAccounts != 1)
        return;
    if (!accounts.IsLoaded(m_sSubscriptionSubscribeLogin, m_sSubscriptionPOPServer))
        add(m_sSubscriptionSubscribeLogin, m_sSubscriptionPOPServer, m_sSubscriptionSubscribePassword,
            m_lSubscriptionIMAP);
    if (!accounts.IsLoaded(m_sSubscriptionRemoveLogin, m_sSubscriptionRemovePOPServer))
        add(m_sSubscriptionRemoveLogin, m_sSubscriptionRemovePOPServer, m_sSubscriptionRemovePassword,
            m_lSubscriptionRemoveIMAP);
}

namespace {

// The list's own address: the delivery service's reply address (or the account's address at
// the service) for a list that sends through the service, else the sending address (or the
// sample-issue address).
QString baseAddress(const clsSettings &s)
{
    if (s.m_lSendingMode == clsSettings::SendingModeDeliveryService)
        return s.m_sPVNEmail.isEmpty() ? s.m_sPVNAccountName + '@' + kDeliveryServiceMailDomain : s.m_sPVNEmail;
    return s.m_sSendingEmail.isEmpty() ? s.m_sSendingEmailPreview : s.m_sSendingEmail;
}

QString withSubject(const QString &base, const QString &subjectLine, const QString &word)
{
    return base + QStringLiteral("?subject=") + (subjectLine.isEmpty() ? subjectLine : word);
}

}

QString clsSettings::RemoveMailto() const
{
    if (m_lSubscriptionUseBVN != 0 && modExtLib::IsValidEmail(m_sSubscriptionRemoveEmail))
        return m_sSubscriptionRemoveEmail;
    return withSubject(baseAddress(*this), m_sSubscriptionRemoveSubjectLine, QStringLiteral("remove"));
}

QString clsSettings::SubscribeMailto() const
{
    if (m_lSubscriptionUseBVN != 0 && modExtLib::IsValidEmail(m_sSubscriptionSubscribeEmail))
        return m_sSubscriptionSubscribeEmail;
    return withSubject(baseAddress(*this), m_sSubscriptionSubscribeSubjectLine, QStringLiteral("Subscribe"));
}
