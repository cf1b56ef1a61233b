#include "shared/settings/clsSettings.h"

#include "platform/BvnError.h"
#include "platform/Folders.h"
#include "platform/Ipc.h"
#include "platform/StopPoint.h"
#include "shared/settings/Db.h"
#include "shared/settings/clsHandOverLock.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modSchema.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Response processing: the recognised replies of one mailing list become subscriptions,
// removals and bounce counts in Member and Removal, every reply handled is marked processed,
// and the confirmations due go to the sender as a job in the hand-over folder.
//
// Both databases are reached through one connection of the run's own (response.mdb attached
// to the main database). A commit over both files is atomic in each but not across the two, so
// each commit here writes one file's part of the work that the other file's part can follow:
//   1. the member changes, a ProcessedReply row for each reply they came from, and the mark of
//      the confirmation job (ConfirmationJob), saved together in bvn.mdb once the job is
//      staged whole in the hand-over folder under names of its own;
//   2. the job put in place for the sender;
//   3. the Processed marks of response.mdb set for the replies bvn.mdb names as done.
// A run that ends before 1 is saved leaves nothing done; one that ends after it has its replies
// marked and its job put in place by the next run, which makes no change twice. A job that
// cannot be staged saves nothing of the run, whatever its error is answered.
//
// ProcessedReply names a reply by its row and a digest of its message: the rows of a reply
// database made anew are numbered from 1 again, and an older copy put back holds replies done
// since it was made. Its rows are kept, so whatever copy of response.mdb is in place, and
// whichever route fetched the reply into it, a reply found there that bvn.mdb names as done is
// only marked.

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
    QVariant messageID;
    QString digest;
    QString earlierDigest; // as the versions before named it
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
          addDone(db, QStringLiteral("INSERT INTO main.ProcessedReply (EmailID, MailingListID, MessageID, Received, "
                                     "Digest) VALUES (?, ?, ?, ?, ?)")),
          findDone(db, QStringLiteral("SELECT 1 FROM main.ProcessedReply WHERE Digest = ? LIMIT 1")),
          renameDone(db, QStringLiteral("UPDATE main.ProcessedReply SET Digest = ? WHERE Digest = ?")),
          nameOlderDone(db, QStringLiteral("UPDATE main.ProcessedReply SET Digest = ? WHERE Digest IS NULL AND "
                                           "EmailID = ? AND MessageID IS ? AND Received IS ?")),
          markDone(db, QStringLiteral("UPDATE reply.Activity SET Processed = -1 WHERE EmailID = ? "
                                      "AND COALESCE(Processed, 0) = 0"))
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
    Statement addDone;
    Statement findDone;
    Statement renameDone;
    Statement nameOlderDone;
    Statement markDone;
};

// One field of a digest: its length, then its bytes, so that no two messages run into the same
// bytes; Null apart from empty.
void addDigestField(QCryptographicHash &hash, const QVariant &v, const QByteArray &bytes)
{
    hash.addData(v.isNull() ? QByteArrayView("-") : QByteArrayView(QByteArray::number(bytes.size()) + ':'));
    hash.addData(bytes);
}

void addDigestField(QCryptographicHash &hash, const QVariant &v)
{
    addDigestField(hash, v, v.isNull() ? QByteArray() : v.toString().toUtf8());
}

// A reply's text as either route gives it: every line end CR LF, and without the line end at the
// end of the text. Over POP3 every line comes with CR LF, the last one too, where IMAP gives the
// message as the server keeps it (a last line without a line end; a server's own line ends).
QByteArray routeFreeText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            out += '\r';
        out += utf8[i];
    }
    if (out.endsWith("\r\n"))
        out.chop(2);
    return out;
}

// What names a reply in ProcessedReply, whatever its row and whichever route fetched it: a digest
// of its message as response.mdb holds it (the list, Message-ID, date, header block and text, of
// the fields MailingListID, From, Subject, MessageID, Received, Headers, Body from `first` on). The
// same for the same message in any copy of the file, fetched again into a file made anew, over
// POP3 or IMAP; another for another reply with the same row in a file made anew, even when
// neither has a Message-ID or a Date (their header blocks or texts differ). The stored From and
// Subject are each route's own form of what the header block holds (over POP3 the sender's
// address and the subject's first 150 characters, over IMAP both whole): they count only for a
// reply without a header block.
QString replyDigest(const QSqlQuery &q, int first)
{
    const QVariant headers = q.value(first + 5);
    const QVariant body = q.value(first + 6);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addDigestField(hash, q.value(first));
    if (headers.isNull() || headers.toString().isEmpty()) {
        addDigestField(hash, q.value(first + 1));
        addDigestField(hash, q.value(first + 2));
    }
    addDigestField(hash, q.value(first + 3));
    addDigestField(hash, q.value(first + 4));
    addDigestField(hash, headers);
    addDigestField(hash, body, body.isNull() ? QByteArray() : routeFreeText(body.toString()));
    return QString::fromLatin1(hash.result().toHex());
}

// The digest by which the versions before named a reply: each of those fields as stored, which
// the route that fetched the reply shapes. A reply named so is known by it, and from then on by
// replyDigest.
QString storedFieldsDigest(const QSqlQuery &q, int first)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = first; i < first + 7; ++i)
        addDigestField(hash, q.value(i));
    return QString::fromLatin1(hash.result().toHex());
}

// The list's replies not marked processed, in the order they arrived, so the confirmations go
// out in that order. A reply that ProcessedReply names as done (its change saved, its mark not,
// or a copy of response.mdb put back) goes to `done`, to be marked without a change.
QList<Reply> unprocessedReplies(const Db &db, Statements &s, qint32 list, QList<QVariant> &done)
{
    // Read one by one: a reply's text may be large, and only its digest is kept.
    QSqlQuery q = db.exec(QStringLiteral("SELECT EmailID, [From], EmailCollection, SenderName, Greeting, Received, "
                                         "EmailTypeID, SendResponse, MessageID, "
                                         "MailingListID, [From], Subject, MessageID, Received, Headers, Body "
                                         "FROM reply.Activity WHERE MailingListID = ? AND COALESCE(Processed, 0) = 0 "
                                         "ORDER BY EmailID"),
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
        r.messageID = q.value(8);
        r.digest = replyDigest(q, 9);
        r.earlierDigest = storedFieldsDigest(q, 9);
        replies << r;
    }
    q.finish();

    // A row of an earlier version names its reply by the digest of its fields as stored, or by its
    // row and date alone; the reply it names takes its digest, and from then on is known by that.
    const bool older =
        db.scalar(QStringLiteral("SELECT 1 FROM main.ProcessedReply WHERE Digest IS NULL LIMIT 1")).isValid();
    QList<Reply> left;
    for (const Reply &r : std::as_const(replies)) {
        if (s.findDone.first({r.digest})
            || (r.earlierDigest != r.digest && s.renameDone.run({r.digest, r.earlierDigest}).numRowsAffected() > 0)
            || (older && s.nameOlderDone.run({r.digest, r.emailID, r.messageID, r.received}).numRowsAffected() > 0))
            done << r.emailID;
        else
            left << r;
    }
    return left;
}

// The member of the list that a reply comes from: by its sender's address, else by the first
// address the monitor collected from the message that is a member. Answers the member's row
// and the address it was found under.
struct Match {
    std::optional<QSqlRecord> member;
    QString address;
};

Match findSender(Statements &s, qint32 list, const QString &sender, const QString &collection)
{
    Match m;
    if (!sender.isEmpty()) {
        m.member = s.findMember.first({list, sender});
        if (m.member) {
            m.address = sender;
            return m;
        }
    }
    // Collected addresses are looked up as they stand, blanks included, one after the other in
    // place: a reply may have collected millions of them.
    for (const QStringView part : QStringView(collection).tokenize(u';', Qt::SkipEmptyParts)) {
        const QString candidate = part.toString();
        m.member = s.findMember.first({list, candidate});
        if (m.member) {
            m.address = candidate;
            return m;
        }
    }
    return m;
}

void addToRemoval(Statements &s, qint32 list, const QString &address)
{
    if (!s.findRemoval.first({list, address}))
        s.addRemoval.run({list, address});
}

// The replies whose changes are saved (or were before) take their mark.
void markDoneReplies(Statements &s, const QList<QVariant> &done)
{
    for (const QVariant &emailID : done)
        s.markDone.run({emailID});
}

// A main database that the main program has not brought up to date yet names its replies
// without their digest: the field and the index a reply is looked up by are added here, as the
// upgrade adds them.
void addDigestIfMissing(const Db &db)
{
    const QString table = QStringLiteral("ProcessedReply");
    const QString digest = QStringLiteral("Digest");
    if (!db.hasField(table, digest))
        db.addField(table, digest, DbType::Text, 64);
    if (!db.hasIndex(table, digest))
        db.createIndex(table, digest, {digest});
}

// A staged job whose changes were not saved goes; one left behind all the same (a file that
// cannot be removed) has no mark, and the next run drops it.
void dropStagedJob(qint64 job)
{
    if (job <= 0)
        return;
    try {
        modHandOver::dropStagedJob(job);
    } catch (const BvnError &) {
    }
}

// The confirmation jobs that earlier runs saved and did not put in place go there, the first
// while the hand-over folder is free; a mark goes once nothing of its job is left staged. Staged
// files without a saved mark belong to a run that ended before its changes were saved: they go.
// Called with the hand-over lock held, inside the run's transaction.
void settleStagedJobs(const Db &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ConfirmationJobID, MailingListID FROM main.ConfirmationJob "
                                         "ORDER BY ConfirmationJobID"));
    QList<std::pair<qint64, qint32>> jobs;
    while (q.next())
        jobs.append({q.value(0).toLongLong(), q.value(1).toInt()});
    q.finish();
    // A job whose placement was cut short between its renames is finished first: its recipients
    // in the hand-over folder are a job waiting.
    modHandOver::finishCutPlacement();
    // A run cut off while it wrote a job (staged, or its description in place) left it under a
    // temporary name.
    modHandOver::dropLeftBehind(modHandOver::Writer::HandOverLock);
    const QList<qint64> staged = modHandOver::stagedJobs();
    for (const auto &[job, list] : jobs) {
        // Nothing staged is left of a job put in place before its mark could go.
        if (staged.contains(job)) {
            if (modHandOver::jobWaiting())
                continue; // it waits for the job there
            modHandOver::placeStagedJob(job, list);
        }
        db.exec(QStringLiteral("DELETE FROM main.ConfirmationJob WHERE ConfirmationJobID = ?"), {job});
    }
    for (const qint64 job : staged)
        if (std::none_of(jobs.cbegin(), jobs.cend(), [job](const auto &marked) { return marked.first == job; }))
            modHandOver::dropStagedJob(job);
}

}

void clsSettings::ProcessMail()
{
    const qint32 list = m_lMailingListID;
    const QString folder = Folders::withSlash(WorkingFolder());
    const QString mainName = m_sDatabaseName.isEmpty() ? modSchema::MainDatabaseName : m_sDatabaseName;

    // True once the run has looked into the hand-over folder: a job there (this run's, an
    // earlier run's or the main program's) then gets the sender started, whatever else failed.
    bool lookedAtJobs = false;

    const auto run = [&] {
        // Dropped in reverse: the transaction (rolled back unless committed), the statements,
        // then the connection.
        Db db;
        struct Closer {
            Db &db;
            ~Closer() { db.close(); }
        } closer{db};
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
                addDigestIfMissing(db);
                statements = std::make_unique<Statements>(db);
            })
            || !statements)
            return;

        // Both files are held for writing before the hand-over lock is taken: a wait for another
        // program's write never keeps a mailing or the sender from the hand-over folder.
        if (!trapped(kProcedure, [&] { transaction = std::make_unique<Db::Transaction>(db); }) || !transaction)
            return;

        QList<Reply> replies;
        QList<QVariant> done; // the replies whose changes this run saves or an earlier one saved
        bool read = false;
        trapped(kProcedure, [&] {
            done.clear();
            replies = unprocessedReplies(db, *statements, list, done);
            read = true;
        });
        if (!read)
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
                    name.setMyName(r.senderName);
                    const QString first = name.GivenName().left(kFirstNameSize);
                    const QString last = name.Last().left(kLastNameSize);
                    if (!m.member) {
                        s.addMember.run(
                            {list, address, today, first, last, r.greeting, modSchema::MemberSource::ByReply});
                    } else {
                        // A member found through a collected address takes the sender's address.
                        const QString email = sender.isEmpty() ? address : sender;
                        s.resubscribe.run({list, email, today, first, last, r.greeting,
                                           modSchema::MemberSource::ByReply, modSchema::MemberStatus::Subscribed,
                                           m.member->value(0)});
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
                s.addDone.run({r.emailID, list, r.messageID, r.received, r.digest});
                one.commit();
                done << r.emailID;
                if (!line.isEmpty())
                    lines << line;
            });
            if (!goOn)
                return;
        }

        // The hand-over lock is held only from the moment the hand-over folder is looked at until
        // this run's job is in place or left staged, and given up before any box of the run, so
        // that no box holds a mailing or the sender from the folder. The confirmation jobs earlier runs saved go in
        // place first, while the folder is free. This run's job is staged whole before the changes
        // it confirms are saved with its mark: it waits staged, under its own number, while another
        // job is in the hand-over folder, so that no removal or subscription waits for that job. A
        // job that cannot be written saves nothing, answered as it may be: "continue" gives up the
        // job and the changes it confirms, and its replies wait for the next run.
        qint64 job = 0;
        bool staged = false;
        std::optional<clsHandOverLock> handOver;
        const auto locked = [&handOver](std::function<void()> body) {
            return clsHandOverLock::stepUnder(handOver, std::move(body));
        };
        trapped(kProcedure, locked([&] {
            lookedAtJobs = true;
            settleStagedJobs(db);
            if (lines.isEmpty()) {
                staged = true;
                return;
            }
            if (job == 0)
                job = db.add(QStringLiteral("ConfirmationJob"), {{QStringLiteral("MailingListID"), list}});
            try {
                modHandOver::stageConfirmationJob(job, list, lines);
            } catch (const BvnError &e) {
                dropStagedJob(job);
                throw BvnError(e.number(),
                               e.description()
                                   + QStringLiteral(" No reply is processed and no member changed; the next Process "
                                                    "Mail with room for the confirmations does them."),
                               e.source());
            } catch (...) {
                dropStagedJob(job);
                throw;
            }
            staged = true;
        }));
        // Without confirmations to stage, the changes are saved though the earlier jobs could not
        // be looked at: the next run puts those in place.
        if (!staged && !lines.isEmpty())
            return; // the transaction goes back, the mark with the changes
        StopPoint::reach("process-mail-job-staged");

        bool committed = false;
        trapped(kProcedure, locked([&] {
            transaction->commit();
            committed = true;
        }));
        if (!committed) {
            // The staged job confirms changes that were not saved: it is ours, and it goes.
            dropStagedJob(job);
            return;
        }
        StopPoint::reach("process-mail-changes-saved");

        // Put in place when the hand-over folder is free. A job that waits for the one there, or
        // that cannot be put there, stays staged and marked, for the next run.
        bool placed = false;
        if (job > 0)
            trapped(kProcedure, locked([&] {
                if (modHandOver::jobWaiting())
                    return;
                modHandOver::placeStagedJob(job, list);
                placed = true;
            }));
        StopPoint::reach("process-mail-job-placed");
        handOver.reset();

        // The marks follow the saved changes; those this leaves unsaved the next run sets.
        trapped(kProcedure, [&] {
            Db::Transaction marks(db);
            markDoneReplies(*statements, done);
            if (placed)
                db.exec(QStringLiteral("DELETE FROM main.ConfirmationJob WHERE ConfirmationJobID = ?"), {job});
            marks.commit();
        });
    };
    run();

    if (lookedAtJobs && modHandOver::jobWaiting()) {
        trapped(kProcedure, [&] {
            // The job stays in the hand-over folder for the sender's next start.
            if (!Ipc::startProgram(QStringLiteral("Brevsend")))
                throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: Brevsend"),
                               QString::fromLatin1(kProcedure));
        });
    }
}
