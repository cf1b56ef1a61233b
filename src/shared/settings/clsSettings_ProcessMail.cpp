#include "shared/settings/clsSettings.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <memory>
#include <optional>

// Response processing: the recognised replies of one mailing list become subscriptions,
// removals and bounce counts in Member and Removal, every reply handled is marked processed,
// and the confirmations due go to the sender as a job in the hand-over folder.
//
// Both databases are reached through one connection of the run's own (response.mdb attached
// to the main database), and the whole run is one transaction: a reply's member change and its
// Processed mark are saved together or not at all, and nothing is saved before the job that
// confirms the replies is in the hand-over folder. A run that stops early leaves its replies
// unprocessed for the next run, which does them again; nothing is half done.

namespace {

const char *const kProcedure = "clsSettings_ProcessMail";
const QString kConnection = QStringLiteral("clsSettings.ProcessMail");

// Field sizes of Member that a sender's name may exceed.
constexpr int kFirstNameSize = 50;
constexpr int kLastNameSize = 75;

// One statement of the run, prepared once and run for every reply with its values bound.
class Statement
{
public:
    Statement(const Db &db, const QString &sql) : m_query(db.database())
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            fail();
    }

    QSqlQuery &run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, Db::toStored(values.at(i)));
        if (!m_query.exec())
            fail();
        return m_query;
    }

    // The first row's first columns, or nothing.
    std::optional<QSqlRecord> first(const QVariantList &values)
    {
        QSqlQuery &q = run(values);
        std::optional<QSqlRecord> row;
        if (q.next())
            row = q.record();
        q.finish();
        return row;
    }

private:
    [[noreturn]] void fail() const
    {
        throw Db::error(m_query, QString::fromLatin1(kProcedure));
    }

    QSqlQuery m_query;
};

struct Reply {
    QVariant emailID;
    QString from;
    QString collection;
    QString senderName;
    QString greeting;
    QVariant received;
    int category = 0;
    bool sendResponse = false;
};

struct Statements {
    explicit Statements(const Db &db)
        : findMember(db, QStringLiteral("SELECT MemberID, _Status FROM Member WHERE MailingListID = ? AND Email = ? "
                                        "ORDER BY MemberID LIMIT 1")),
          addMember(db, QStringLiteral("INSERT INTO Member (MailingListID, Email, _DateEntered, FirstName, LastName, "
                                       "Greeting, _SourceID) VALUES (?, ?, ?, ?, ?, ?, ?)")),
          resubscribe(db, QStringLiteral("UPDATE Member SET MailingListID = ?, Email = ?, _DateEntered = ?, "
                                         "_DateRemoved = NULL, FirstName = ?, LastName = ?, Greeting = ?, "
                                         "_SourceID = ?, _Status = ? WHERE MemberID = ?")),
          setRemoved(db, QStringLiteral("UPDATE Member SET _Status = ?, _DateRemoved = ? WHERE MemberID = ?")),
          setBounced(db, QStringLiteral("UPDATE Member SET _Status = ? WHERE MemberID = ?")),
          findRemoval(db, QStringLiteral("SELECT RemovalID FROM Removal WHERE MailingListID = ? AND Email = ? LIMIT 1")),
          addRemoval(db, QStringLiteral("INSERT INTO Removal (MailingListID, Email) VALUES (?, ?)")),
          deleteRemovals(db, QStringLiteral("DELETE FROM Removal WHERE MailingListID = ? AND Email = ?")),
          markProcessed(db, QStringLiteral("UPDATE reply.Activity SET Processed = -1 WHERE EmailID = ?"))
    {
    }
    Statement findMember;
    Statement addMember;
    Statement resubscribe;
    Statement setRemoved;
    Statement setBounced;
    Statement findRemoval;
    Statement addRemoval;
    Statement deleteRemovals;
    Statement markProcessed;
};

QList<Reply> unprocessedReplies(const Db &db, qint32 list)
{
    // In the order the replies arrived, so the confirmations go out in that order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT EmailID, [From], EmailCollection, SenderName, Greeting, Received, "
                                         "EmailTypeID, SendResponse FROM reply.Activity "
                                         "WHERE MailingListID = ? AND COALESCE(Processed, 0) = 0 ORDER BY EmailID"),
                          {list});
    QList<Reply> replies;
    while (q.next()) {
        Reply r;
        r.emailID = q.value(0);
        r.from = q.value(1).toString();
        r.collection = q.value(2).toString();
        r.senderName = q.value(3).toString();
        r.greeting = q.value(4).toString();
        r.received = q.value(5);
        r.category = q.value(6).isNull() ? 0 : q.value(6).toInt();
        r.sendResponse = !q.value(7).isNull() && q.value(7).toInt() != 0;
        replies << r;
    }
    return replies;
}

// The member of the list that a reply comes from: by its sender's address, else by the first
// address the monitor collected from the message that is a member. Answers the member's row
// and the address it was found under.
struct Match {
    std::optional<QSqlRecord> member;
    QString address;
};

Match findSender(Statements &s, qint32 list, const QString &sender, const QString &collectionIn)
{
    Match m;
    if (!sender.isEmpty()) {
        m.member = s.findMember.first({list, sender});
        if (m.member) {
            m.address = sender;
            return m;
        }
    }
    QString collection = collectionIn;
    const QString semicolon = QStringLiteral(";");
    while (!collection.isEmpty()) {
        // Collected addresses are looked up as they stand, blanks included.
        const QString candidate = modExtLib::TextBefore(collection, semicolon);
        if (!candidate.isEmpty()) {
            m.member = s.findMember.first({list, candidate});
            if (m.member) {
                m.address = candidate;
                return m;
            }
        }
        collection = modExtLib::TextAfter(collection, semicolon);
    }
    return m;
}

void addToRemoval(Statements &s, qint32 list, const QString &address)
{
    if (!s.findRemoval.first({list, address}))
        s.addRemoval.run({list, address});
}

}

void clsSettings::ProcessMail()
{
    const qint32 list = m_lMailingListID;
    const QString folder = Folders::withSlash(WorkingFolder());
    const QString mainName = m_sDatabaseName.isEmpty() ? modSchema::MainDatabaseName : m_sDatabaseName;

    // Dropped in reverse: the transaction (rolled back unless committed), the statements, the
    // hand-over lock, then the connection.
    Db db;
    struct Closer {
        Db &db;
        ~Closer() { db.close(); }
    } closer{db};
    std::unique_ptr<clsHandOverLock> lock;
    std::unique_ptr<Statements> statements;
    std::unique_ptr<Db::Transaction> transaction;

    if (!trapped(kProcedure, [&] {
            // The run is the monitor's, which nobody waits for at the screen: it waits for
            // another program's write as long as the sender does.
            db = Db::open(folder + mainName, kConnection, Db::OpenOptions::background());
            const QString replies = folder + modSchema::ReplyDatabaseName;
            // ATTACH would make an empty file where none is.
            if (!QFileInfo(replies).isFile())
                throw BvnError(DbErr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(replies),
                               QString::fromLatin1(kProcedure));
            db.exec(QStringLiteral("ATTACH DATABASE ? AS reply"), {replies});
            statements = std::make_unique<Statements>(db);
        })
        || !statements)
        return;

    // Both files are held for writing before the hand-over lock is taken: a wait for another
    // program's write never keeps a mailing or the sender from the hand-over folder.
    if (!trapped(kProcedure, [&] { transaction = std::make_unique<Db::Transaction>(db); }) || !transaction)
        return;

    // A job still waiting in the hand-over folder (a mailing, or confirmations of an earlier
    // run) is never replaced: the replies that would need a confirmation wait for the next run.
    bool jobPending = false;
    if (!trapped(kProcedure, [&] {
            lock = std::make_unique<clsHandOverLock>();
            jobPending = modExtLib::FileExists(modHandOver::defaultPubPath()) != 0;
        })
        || !lock)
        return;

    QList<Reply> replies;
    if (!trapped(kProcedure, [&] { replies = unprocessedReplies(db, list); }))
        return;

    Statements &s = *statements;
    clsName name;
    QStringList lines;
    const QDate today = QDate::currentDate();

    for (const Reply &r : replies) {
        // Each reply is done whole or not at all, so a retry starts it afresh and a reply
        // given up stays unprocessed.
        const bool goOn = trapped(kProcedure, [&] {
            Db::Transaction one(db);
            QString sender = modExtLib::ExtractEmailAddresses(r.from, QStringLiteral(" "));
            // A sender field without one valid address gives no address to add or to write to.
            if (!modExtLib::IsValidEmail(sender))
                sender.clear();
            const Match m = findSender(s, list, sender, r.collection);
            QString address = m.address;
            QString line;

            switch (r.category) {
            case modSchema::EmailType::Subscribed: {
                if (!m.member)
                    address = sender;
                if (address.isEmpty())
                    break; // nobody to add and nobody to confirm to
                if (r.sendResponse)
                    line = modHandOver::customLine(address, m_sSubscriptionSubscribeConfirmation, QString(),
                                                   m_sSubscriptionSubscribeSubjectLine);
                if (jobPending && !line.isEmpty())
                    return; // waits, unchanged and unmarked, until the job waiting has gone
                name.setMyName(r.senderName);
                const QString first = (name.First().contains(QLatin1Char('.')) ? name.MI() : name.First()).left(kFirstNameSize);
                const QString last = name.Last().left(kLastNameSize);
                if (!m.member) {
                    s.addMember.run({list, address, today, first, last, r.greeting, modSchema::MemberSource::ByReply});
                } else {
                    // A member found through a collected address takes the sender's address.
                    const QString email = sender.isEmpty() ? address : sender;
                    s.resubscribe.run({list, email, today, first, last, r.greeting, modSchema::MemberSource::ByReply,
                                       modSchema::MemberStatus::Subscribed, m.member->value(0)});
                }
                s.deleteRemovals.run({list, address});
                break;
            }
            case modSchema::EmailType::Removed: {
                if (!m.member)
                    break;
                if (r.sendResponse)
                    line = modHandOver::customLine(address, m_sSubscriptionRemoveConfirmation, QString(),
                                                   m_sSubscriptionRemoveSubjectLine);
                if (jobPending && !line.isEmpty())
                    return;
                s.setRemoved.run({modSchema::MemberStatus::Removed, r.received, m.member->value(0)});
                addToRemoval(s, list, address);
                break;
            }
            case modSchema::EmailType::Bounceback: {
                if (!m.member)
                    break;
                const QVariant stored = m.member->value(1);
                const int status = stored.isNull() ? 0 : stored.toInt();
                // A member who asked to leave stays removed whatever comes back.
                if (status < 0)
                    break;
                if (status > 0) {
                    s.setRemoved.run({status + 1, r.received, m.member->value(0)});
                    addToRemoval(s, list, address);
                } else {
                    s.setBounced.run({status + 1, m.member->value(0)});
                }
                break;
            }
            default:
                break;
            }
            s.markProcessed.run({r.emailID});
            one.commit();
            if (!line.isEmpty())
                lines << line;
        });
        if (!goOn)
            return;
    }

    // The job goes into the hand-over folder before the marks of the replies it confirms are
    // saved: a run that ends in between sends a confirmation twice, never not at all.
    bool jobWritten = lines.isEmpty();
    if (!lines.isEmpty()) {
        if (!trapped(kProcedure, [&] {
                modHandOver::writeConfirmationJob(list, lines);
                jobWritten = true;
            }))
            return;
    }
    if (!jobWritten)
        return; // without its job the run saves nothing; the replies wait for the next run

    bool committed = false;
    trapped(kProcedure, [&] {
        transaction->commit();
        committed = true;
    });
    if (!committed) {
        // The job confirms changes that were not saved: it is ours, and it goes.
        if (!lines.isEmpty()) {
            QFile::remove(modHandOver::defaultPubPath());
            QFile::remove(modHandOver::publishDatPath());
        }
        return;
    }
    lock.reset();

    if (!lines.isEmpty()) {
        trapped(kProcedure, [&] {
            // The job stays in the hand-over folder for the sender's next start.
            if (!Ipc::startProgram(QStringLiteral("Brevsend")))
                throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: Brevsend"),
                               QString::fromLatin1(kProcedure));
        });
    }
}
