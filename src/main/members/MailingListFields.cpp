/*
 * Moves the forty settings of a mailing list between a plain struct and a clsSettings object by
 * walking two tables of member pointers, one for texts and one for whole numbers. Reading and
 * writing differ only in which side of the assignment a row's two pointers stand on. The starting
 * values of a new list are set directly, without a settings object. The POP3 mailboxes are worked
 * out by copying the fields into a temporary clsSettings and letting it build its accounts, so the
 * answer follows the values held here at that moment.
 */
#include "main/members/MailingListFields.h"

#include "shared/settings/clsAccounts.h"
#include "shared/settings/clsSettings.h"

namespace {

// One row per setting: the field here and the member of the settings object, so both
// directions of the copy walk the same table and cannot drift apart.
template <typename T>
struct Pair {
    // Fields inherited from SendingAccountFields and ResponseFields fit here too, because a
    // pointer to a base class's member converts to a pointer to a member of the derived struct.
    T MailingListFields::*field;
    T clsSettings::*member;
};

// Both pointers of a row must have the table's type, so a text paired with a number does not
// compile. Two texts paired wrongly do compile, so the names on a row have to be checked by eye.
constexpr Pair<QString> kTexts[] = {
    {&MailingListFields::PVNOrg, &clsSettings::m_sPVNOrgName},
    {&MailingListFields::PVNEmail, &clsSettings::m_sPVNEmail},
    {&MailingListFields::SendingSMTPServer, &clsSettings::m_sSendingSMTPServer},
    {&MailingListFields::SendingPOPServer, &clsSettings::m_sSendingPOPServer},
    {&MailingListFields::SendingOrgName, &clsSettings::m_sSendingOrgName},
    {&MailingListFields::SendingEmail, &clsSettings::m_sSendingEmail},
    {&MailingListFields::SendingLoginName, &clsSettings::m_sSendingLoginName},
    {&MailingListFields::SendingPassword, &clsSettings::m_sSendingPassword},
    {&MailingListFields::SendingEmailPreview, &clsSettings::m_sSendingEmailPreview},
    {&MailingListFields::SubscriptionSubscribeSubjectLine, &clsSettings::m_sSubscriptionSubscribeSubjectLine},
    {&MailingListFields::SubscriptionRemoveSubjectLine, &clsSettings::m_sSubscriptionRemoveSubjectLine},
    {&MailingListFields::SubscriptionSubscribeConfirmation, &clsSettings::m_sSubscriptionSubscribeConfirmation},
    {&MailingListFields::SubscriptionRemoveConfirmation, &clsSettings::m_sSubscriptionRemoveConfirmation},
    {&MailingListFields::SubscriptionPOPServer, &clsSettings::m_sSubscriptionPOPServer},
    {&MailingListFields::SubscriptionSubscribeLogin, &clsSettings::m_sSubscriptionSubscribeLogin},
    {&MailingListFields::SubscriptionSubscribePassword, &clsSettings::m_sSubscriptionSubscribePassword},
    {&MailingListFields::SubscriptionSubscribeEmail, &clsSettings::m_sSubscriptionSubscribeEmail},
    {&MailingListFields::SubscriptionRemovePOPServer, &clsSettings::m_sSubscriptionRemovePOPServer},
    {&MailingListFields::SubscriptionRemoveLogin, &clsSettings::m_sSubscriptionRemoveLogin},
    {&MailingListFields::SubscriptionRemovePassword, &clsSettings::m_sSubscriptionRemovePassword},
    {&MailingListFields::SubscriptionRemoveEmail, &clsSettings::m_sSubscriptionRemoveEmail},
};

// The order of the rows has no effect, as each one is copied independently of the others.
constexpr Pair<qint32> kNumbers[] = {
    {&MailingListFields::MailingList_PVN_ID, &clsSettings::m_lMailingList_PVN_ID},
    {&MailingListFields::SendingIMAP, &clsSettings::m_lSendingIMAP},
    {&MailingListFields::SendingSMTPPort, &clsSettings::m_lSendingSMTPPort},
    {&MailingListFields::SendingAuthenticationRequired, &clsSettings::m_lSendingAuthenticationRequired},
    {&MailingListFields::SendingSeconds, &clsSettings::m_lSendingSeconds},
    {&MailingListFields::SendingBatchNumber, &clsSettings::m_lSendingBatchNumber},
    {&MailingListFields::SendingBatchMinutes, &clsSettings::m_lSendingBatchMinutes},
    {&MailingListFields::SendingBouncebackCheck, &clsSettings::m_lSendingBouncebackCheck},
    {&MailingListFields::SendingBouncebackCount, &clsSettings::m_lSendingBouncebackCount},
    {&MailingListFields::SendingMode, &clsSettings::m_lSendingMode},
    {&MailingListFields::SubscriptionUseBVN, &clsSettings::m_lSubscriptionUseBVN},
    {&MailingListFields::AlwaysCleanServer, &clsSettings::m_lAlwaysCleanServer},
    {&MailingListFields::OtherAccounts, &clsSettings::m_lOtherAccounts},
    {&MailingListFields::SubscriptionIMAP, &clsSettings::m_lSubscriptionIMAP},
    {&MailingListFields::SubscriptionRemoveIMAP, &clsSettings::m_lSubscriptionRemoveIMAP},
    {&MailingListFields::ResponseConfirmation, &clsSettings::m_lResponseConfirmation},
    {&MailingListFields::ResponseNewsletter, &clsSettings::m_lResponseNewsletter},
    {&MailingListFields::ResponseSaveOnServer, &clsSettings::m_lResponseSaveOnServer},
    {&MailingListFields::ResponsePublication, &clsSettings::m_lResponsepublication},
};

// The 21 texts and 19 numbers make 40. Adding a setting takes a field, a row and a new total here;
// a field without a row compiles but is left out of both copies.
static_assert(std::size(kTexts) + std::size(kNumbers) == 40, "a list has forty settings");

}

// Fields not assigned here keep the defaults of their declarations, so SubscriptionUseBVN, for
// example, starts at 0 and the server and login texts start empty.
MailingListFields MailingListFields::NewList(const QString &sampleAddress)
{
    MailingListFields f;
    f.SendingSMTPPort = 25;
    f.SendingEmailPreview = sampleAddress;
    f.SendingSeconds = 2;
    f.SendingBatchNumber = 50;
    f.SendingBatchMinutes = 10;
    f.SendingBouncebackCount = 2;
    f.AlwaysCleanServer = 1;
    f.SubscriptionSubscribeSubjectLine = QStringLiteral("Subscription Confirmation");
    f.SubscriptionRemoveSubjectLine = QStringLiteral("Removal Confirmation");
    f.SubscriptionSubscribeConfirmation = QStringLiteral("You've been added to our mailing list.");
    f.SubscriptionRemoveConfirmation = QStringLiteral("You've been removed from our mailing list.");
    f.ResponseConfirmation = 1;
    // A list made by hand keeps unrecognised mail on the server, although a list without a
    // settings file reads 0 here.
    f.ResponseSaveOnServer = 1;
    return f;
}

// Each field named in the tables is overwritten, whatever it held before.
void MailingListFields::FromSettings(const clsSettings &settings)
{
    // The dot binds tighter than the member pointer operators, so p.field and p.member are taken
    // first and then applied to this object and to the settings.
    for (const auto &p : kTexts)
        this->*p.field = settings.*p.member;
    for (const auto &p : kNumbers)
        this->*p.field = settings.*p.member;
}

// Only the members named in the tables are assigned, and the rest of the settings object stays as
// the caller passed it. Nothing is written to a file here.
void MailingListFields::ToSettings(clsSettings &settings) const
{
    for (const auto &p : kTexts)
        settings.*p.member = this->*p.field;
    for (const auto &p : kNumbers)
        settings.*p.member = this->*p.field;
}

QStringList MailingListFields::Pop3Mailboxes() const
{
    // The mailboxes as the monitor takes them from the list's settings, with monitoring on.
    clsSettings settings;
    // The copy has to come first: it also writes m_lSubscriptionUseBVN from the field here and
    // would undo the 1 set after it. Both must be in place before LoadAccounts builds the accounts
    // from the settings.
    ToSettings(settings);
    settings.m_lSubscriptionUseBVN = 1;
    settings.LoadAccounts();
    QStringList out;
    // An account marked as IMAP is passed over. The server is trimmed for the test only, so one
    // made of blanks counts as missing, while an accepted one goes out as it was typed. Login
    // "news" with server "pop" gives "news", a line break and "pop". Accounts that share a mailbox
    // give equal entries, as duplicates are not removed.
    for (const clsAccounts::Item_t &a : settings.Accounts())
        if (a->m_lSendingIMAP != 1 && !a->m_sSendingLoginName.isEmpty() && !a->m_sSendingPOPServer.trimmed().isEmpty())
            out << a->m_sSendingLoginName + u'\n' + a->m_sSendingPOPServer;
    return out;
}
