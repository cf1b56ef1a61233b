/*
 * Loads and saves the settings of one mailing list, with a single table tying the stored keys to
 * members of clsSettings. Setting the list's ID picks the file, resets the table's members to
 * their defaults and then lays the stored records over them, so a key absent from the file keeps
 * its default. Saving writes the same table back under the ID last set, so the ID has to be set
 * before a save. Loading runs under traps, whereas saving adds none of its own.
 */
#include "shared/settings/clsSettings.h"

#include "shared/settings/clsSettings_Fields.h"

// m<id>.bvl: a mailing list's sending route and account, the pacing of sending, the reply
// mailboxes and the texts of the confirmation e-mails.

namespace {

using namespace SettingsFields;
using S = clsSettings;

// The last two numbers of numberWithFallback differ in purpose: the first is for an absent key,
// the second for a stored value that is no number. So a file without SendingBatchNumber gives 50,
// while one holding "abc" there gives 0. Fields made with number() keep what the member already
// holds instead. A key renamed here is no longer found in existing files, and its stored value is
// skipped.
constexpr Field kList[] = {
    text("PVNOrgName", &S::m_sPVNOrgName),
    text("PVNEmail", &S::m_sPVNEmail),
    text("SendingSMTPServer", &S::m_sSendingSMTPServer),
    numberWithFallback("PVN_ID", &S::m_lMailingList_PVN_ID, 0, 0),
    text("SendingPOPServer", &S::m_sSendingPOPServer),
    numberWithFallback("SendingIMAP", &S::m_lSendingIMAP, 0, 0),
    numberWithFallback("SendingSMTPPort", &S::m_lSendingSMTPPort, 25, 25),
    text("SendingOrgName", &S::m_sSendingOrgName),
    text("SendingEmail", &S::m_sSendingEmail),
    text("SendingLoginName", &S::m_sSendingLoginName),
    text("SendingPassword", &S::m_sSendingPassword),
    numberWithFallback("SendingAuthenticationRequired", &S::m_lSendingAuthenticationRequired, 0, 0),
    text("SendingEmailPreview", &S::m_sSendingEmailPreview),
    numberWithFallback("SendingSeconds", &S::m_lSendingSeconds, 2, 2),
    numberWithFallback("SendingBatchNumber", &S::m_lSendingBatchNumber, 50, 0),
    numberWithFallback("SendingBatchMinutes", &S::m_lSendingBatchMinutes, 10, 0),
    numberWithFallback("SendingBouncebackCheck", &S::m_lSendingBouncebackCheck, 0, 0),
    numberWithFallback("SendingBouncebackCount", &S::m_lSendingBouncebackCount, 2, 2),
    numberWithFallback("SendingMode", &S::m_lSendingMode, 0, 0),
    number("SubscriptionUseBVN", &S::m_lSubscriptionUseBVN, 0),
    number("AlwaysCleanServer", &S::m_lAlwaysCleanServer, 1),
    number("OtherAccounts", &S::m_lOtherAccounts, 0),
    text("SubscriptionSubscribeSubjectLine", &S::m_sSubscriptionSubscribeSubjectLine, "Subscription Confirmation"),
    text("SubscriptionRemoveSubjectLine", &S::m_sSubscriptionRemoveSubjectLine, "Removal Confirmation"),
    text("SubscriptionSubscribeConfirmation", &S::m_sSubscriptionSubscribeConfirmation,
         "You've been added to our mailing list."),
    text("SubscriptionRemoveConfirmation", &S::m_sSubscriptionRemoveConfirmation,
         "You've been removed from our mailing list."),
    text("SubscriptionPOPServer", &S::m_sSubscriptionPOPServer),
    numberWithFallback("SubscriptionIMAP", &S::m_lSubscriptionIMAP, 0, 0),
    text("SubscriptionSubscribeLogin", &S::m_sSubscriptionSubscribeLogin),
    text("SubscriptionSubscribePassword", &S::m_sSubscriptionSubscribePassword),
    text("SubscriptionSubscribeEmail", &S::m_sSubscriptionSubscribeEmail),
    text("SubscriptionRemovePOPServer", &S::m_sSubscriptionRemovePOPServer),
    numberWithFallback("SubscriptionRemoveIMAP", &S::m_lSubscriptionRemoveIMAP, 0, 0),
    text("SubscriptionRemoveLogin", &S::m_sSubscriptionRemoveLogin),
    text("SubscriptionRemovePassword", &S::m_sSubscriptionRemovePassword),
    text("SubscriptionRemoveEmail", &S::m_sSubscriptionRemoveEmail),
    numberWithFallback("ResponseConfirmation", &S::m_lResponseConfirmation, 1, 1),
    numberWithFallback("ResponseNewsletter", &S::m_lResponseNewsletter, 0, 0),
    numberWithFallback("ResponseSaveOnServer", &S::m_lResponseSaveOnServer, 0, 0),
    numberWithFallback("ResponsePublication", &S::m_lResponsepublication, 0, 0),
};

}

void clsSettings::applyMailingListDefaults()
{
    setDefaults(*this, kList);
}

// Selecting a list also loads it, replacing the table's values held for the previous one; ID 7
// reads m7.bvl.
void clsSettings::setMailingListID(qint32 id)
{
    static const char *const procedure = "ctlMailingListSettings_MailingListID";
    m_lMailingListID = id;
    // Must come before the read: if that fails, the list is left with defaults and not with the
    // previous list's values.
    applyMailingListDefaults();

    Records stored;
    if (!trapped(procedure, [&] { stored = readRecords(QStringLiteral("m%1.bvl").arg(id)); }))
        return;
    for (const auto &[key, value] : stored) {
        const Field *field = find(kList, key);
        // A key the table doesn't know is passed over, and as saving writes table fields only, it
        // isn't carried into the next save.
        if (!field)
            continue;
        // Each record has its own trap, so one bad value, such as a number beyond 32 bits, need
        // not cost the records after it.
        const bool goOn = trapped(procedure, [&] {
            if (field->number == &S::m_lMailingList_PVN_ID) {
                // The list's delivery-service account is loaded with it; a value that is no
                // number loads none.
                qint32 account = 0;
                // Overflow throws here, before the member is assigned, so the ID from before this
                // record stays.
                if (readNumber(value, account)) {
                    m_lMailingList_PVN_ID = account;
                    setPVN_ID(account);
                } else {
                    m_lMailingList_PVN_ID = 0;
                }
            } else if (field->text && value.isEmpty() && *field->textDefault) {
                // The subjects and texts of the confirmation e-mails are never left empty.
                this->*field->text = QString::fromLatin1(field->textDefault);
            } else {
                apply(*this, *field, value);
            }
        });
        // Stopping here keeps the records applied so far, leaves the rest at their defaults and
        // skips the server rule below.
        if (!goOn)
            return;
    }
    // A removal mailbox without a server of its own is on the subscription mailbox's server.
    if (m_sSubscriptionRemovePOPServer.isEmpty() && !m_sSubscriptionPOPServer.isEmpty())
        m_sSubscriptionRemovePOPServer = m_sSubscriptionPOPServer;
}

// A removal server filled in from the subscription server during loading is written out as the
// list's own value.
void clsSettings::SaveMailingList()
{
    writeRecords(QStringLiteral("m%1.bvl").arg(m_lMailingListID), records(*this, kList));
}
