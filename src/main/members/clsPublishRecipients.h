#pragma once

#include "shared/settings/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class clsMembers;
class clsRecipientWriter;

// The recipients of one pass of a mailing, written through the recipient-line writer: the
// sendable members of a list, of a group or with a birthday this week (status 0 or 1 and an
// address not excluded from the list, read in one query each), members picked one by one
// (the same test, one look-up each), or a direct address. The counts are of lines written:
// a recipient the writer refused is no recipient.
//
// With an issue id given as the send record, members that already received that issue are
// left out and counted instead; only members whose address passes the address test count.
//
// A recipient counts only when the sender will send to it: a member whose address fails the
// address test of its route, or that the sender would refuse (modHandOver::addressFault), is
// left out, neither written nor counted, and named in LeftOut() for the report of the run.
class clsPublishRecipients
{
public:
    clsPublishRecipients(const Db &db, clsRecipientWriter &writer, qint32 mailingListID);

    void List(qint32 sentIssueID);
    void Group(qint32 groupID, qint32 sentIssueID);
    void Birthdays(const QDate &today);
    void Picked(const clsMembers &picked, bool addressTest, qint32 sentIssueID);
    bool Direct(const QString &address);

    // Why a member with this address is left out of a mailing of its list, worded to follow
    // "<address>: not sent, " (the members' address test, then the sender's); empty when the
    // member is sent to. The member grids mark an address this refuses.
    static QString AddressFault(const QString &address);

    qint32 Recipients() const { return m_lRecipients; }
    qint32 AlreadySent() const { return m_lAlreadySent; }
    // "<address>: not sent, <why>" for each recipient left out for its address.
    const QStringList &LeftOut() const { return m_leftOut; }

    // Today and the six days after it, on BirthDay and BirthMonth of Member (alias m); the
    // condition's values are appended to `values`.
    static QString BirthdaySQL(const QDate &today, QVariantList &values);

private:
    void walk(const QString &where, const QVariantList &values, qint32 sentIssueID);
    // False, with the address named in LeftOut(), when the address test of the route (when
    // asked) or the sender's refuses it.
    bool keep(const QString &address, bool addressTest);

    Db m_db;
    clsRecipientWriter &m_writer;
    qint32 m_lMailingListID;
    qint32 m_lRecipients = 0;
    qint32 m_lAlreadySent = 0;
    QStringList m_leftOut;
};
