#pragma once

#include "platform/BvnError.h"
#include "shared/settings/Db.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class clsSettings;

// Keeps the replies of one list's mailbox run as rows of Activity in response.mdb: the check
// that skips a message already stored, the sorting into a reply category by the list's
// phrases, the member address the reply concerns, and the new row. Both mail routes (POP3 and
// IMAP) hand their values here in the same form, decoded. A store lives for one mailbox: its
// statements are prepared once, at their first use, and run for every reply.
class clsReplyStore
{
public:
    // Reply categories, as EmailType numbers them.
    enum Category { NotRecognized = 0, Ignored = 1, Removed = 2, Subscribed = 3, Bounceback = 4, Office = 5 };

    // What a route gives for one message.
    struct Reply {
        QString messageId;
        QDateTime received;       // invalid: the date could not be read
        QString body;
        QString senderAddress;    // the bare address, for the phrases' sender test
        QString recipient;        // for the fallback by the list's own mailboxes
        QString subject;          // as classified (the stored one may be cut)
        QString storedSubject;
        QString displayName;
        QString from;             // stored as From
        QString headers;
        QString addressText;      // where the address collection is taken from (emptied once prepared)
        QString recognitionSender; // the sender GetRecognizedEmail looks for
        QString unrecognised;      // what RecognizedEmail holds where no member is recognised; empty: recognitionSender
        // Of a delivery-status notice: what became of the mail to each recipient it reports on
        // (DeliveryStatus::Actions); empty for any other message.
        QStringList deliveryActions;

        // Worked out from the above by Prepare(), on whichever thread reads the message, so
        // that the store's own thread only looks up and writes; Store works them out itself
        // for a reply that was not prepared.
        bool prepared = false;
        QString collection;       // the addresses found in addressText, joined by ";"
        QString greeting;         // of displayName, by the name rule that names the member
    };
    // Fills in the worked-out values of a reply. Touches no database: any thread may call it.
    static void Prepare(Reply &reply);

    enum Outcome { Stored, AlreadyStored, NotStored };

    // The error Store raises when the reply database cannot be written at all (a read-only
    // file): no reply of the run can be stored, so the run stops rather than fail at each one.
    static constexpr long CannotWrite = 3051;
    // True for the engine's refusal to write a read-only file.
    static bool IsReadOnly(const BvnError &e);
    // The CannotWrite error, naming the file.
    static BvnError CannotWriteError(const Db &reply);
    // A full disk under the reply database: the engine rolls back the batch under way with the
    // row that found it, so no reply of the run can be stored either, and the run stops.
    static bool IsDiskFull(const BvnError &e);
    // The error that says so, naming the file: BvnErr::DiskFull.
    static BvnError DiskFullError(const Db &reply);
    // True for the errors after which no reply of the run can be stored (CannotWrite, a full disk).
    static bool StopsTheRun(const BvnError &e);

    clsReplyStore(const Db &reply, const Db &main, const clsSettings &list);

    // The date a message without a readable date is stored with (30 December 1899, 00:00).
    static QDateTime NoDate();

    // Whether this same message is stored for the list: its Message-ID, date, header block and
    // text all agree with a row's. A message is deleted from the server only once it is stored,
    // so nothing else may pass for it.
    bool IsStored(const Reply &reply) const;
    qint32 MatchPhrase(const QString &sender, const QString &recipient, const QString &subject, const QString &body,
                       const QString &subscribeAddress, const QString &removeAddress) const;
    QString GetRecognizedEmail(const QString &collection, const QString &sender) const;
    // The same, giving `unknown` where no member is recognised: the sender as received, name and
    // all, where the sender is looked for by the bare address.
    QString GetRecognizedEmail(const QString &collection, const QString &sender, const QString &unknown) const;

    // Whether the reply is a delivery-status notice that tells of no failed delivery (a warning
    // that the mail is delayed and still being tried, a notice that it was delivered or relayed):
    // such a notice is never a bounce, whatever phrase takes it for one.
    static bool ReportsNoFailure(const Reply &reply);

    // The duplicate check, the classification and the row; NotStored for an ignored reply.
    // The category found is left in `category` (-1 when the message was stored before).
    Outcome Store(const Reply &reply, qint32 *category = nullptr);

    // Says that the reply database's connection has begun a transaction that holds the file
    // for writing (a batch of rows). Until it ends no other program can change the list's
    // phrases, so they are read once for the batch instead of once for every reply.
    void BatchBegun();

    // The member look-ups of a run of replies in one read of the main database, so that its
    // locks are taken once for the run rather than once for every address. A read keeps its
    // view of the file while it lasts: a run that waits for the server never holds one.
    class MemberReads
    {
    public:
        explicit MemberReads(const clsReplyStore &store);
        ~MemberReads();
        MemberReads(const MemberReads &) = delete;
        MemberReads &operator=(const MemberReads &) = delete;

    private:
        QSqlDatabase m_db;
        bool m_open = false;
    };

private:
    struct Statements;
    Statements &statements() const;

    Db m_reply;
    Db m_main;
    const clsSettings &m_list;
    mutable std::shared_ptr<Statements> m_statements;
};
