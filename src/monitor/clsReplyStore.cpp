#include "monitor/clsReplyStore.h"

#include "platform/BvnError.h"
#include "platform/WriteFailure.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/clsName.h"
#include "shared/util/modExtLib_Address.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cerrno>

namespace {

[[noreturn]] void fail(const QSqlQuery &q)
{
    throw Db::error(q, QStringLiteral("clsReplyStore"));
}

QSqlQuery prepared(const Db &db, const QString &sql)
{
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    return q;
}

void run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, Db::toStored(values.at(i)));
    if (!q.exec())
        fail(q);
}

const QStringList kActivityFields = {
    QStringLiteral("MailingListID"), QStringLiteral("Received"),      QStringLiteral("From"),
    QStringLiteral("Subject"),       QStringLiteral("MessageID"),     QStringLiteral("Headers"),
    QStringLiteral("Body"),          QStringLiteral("BodyLength"),    QStringLiteral("SenderName"),
    QStringLiteral("Greeting"),      QStringLiteral("RecognizedEmail"), QStringLiteral("EmailCollection"),
    QStringLiteral("EmailTypeID"),   QStringLiteral("SendResponse"),  QStringLiteral("SendNewsletter"),
    QStringLiteral("Processed")};

bool isYes(const QVariant &v)
{
    return !v.isNull() && v.toInt() != 0;
}

// A phrase without a space is a word of the text; one with a space is looked for inside it.
bool inWordsOrText(const QString &phrase, const QStringList &words, const QString &text)
{
    if (!phrase.contains(u' ')) {
        for (const QString &w : words) {
            if (w.compare(phrase, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    return text.contains(phrase, Qt::CaseInsensitive);
}

}

// A reply text of this many characters is large: the statement that stored it is not kept.
constexpr qsizetype LargeText = 256 * 1024;

// The statements of a store. A read is reset as soon as it is done, so that it holds no
// snapshot of the file between replies.
struct clsReplyStore::Statements {
    QSqlQuery stored;  // a row of the same message: the fields of the index, then its header block and body
    QSqlQuery phrases;
    QSqlQuery member;
    std::optional<Db::Adder> add;
    // The phrases as read in the batch under way, in the order of the query.
    struct Phrase {
        qint32 type;
        QString text;
        bool sender, subject, firstLine, body;
    };
    std::optional<QList<Phrase>> batchPhrases;
    bool inBatch = false;
};

clsReplyStore::clsReplyStore(const Db &reply, const Db &main, const clsSettings &list)
    : m_reply(reply), m_main(main), m_list(list)
{
}

clsReplyStore::Statements &clsReplyStore::statements() const
{
    if (!m_statements) {
        auto s = std::make_shared<Statements>();
        // Found by the index, then compared whole and by case: replies without a Message-ID or a
        // Date (the "remove me" of five readers) agree in those fields and in their length, and
        // differ in their header block (the sender and subject are in it) or their text. The text
        // is compared here, not given to the engine, which would hold a copy of it twice the size.
        s->stored = prepared(m_reply, QStringLiteral("SELECT [Body] FROM [Activity] WHERE [MailingListID] IS ? AND "
                                                     "[MessageID] IS ? AND [Received] IS ? AND [BodyLength] IS ? AND "
                                                     "[Headers] IS ? COLLATE BINARY"));
        s->phrases = prepared(m_reply, QStringLiteral("SELECT [EmailTypeID], [Phrase], [InSenderAddress], [InSubjectLine], "
                                                      "[InBodyFirstLine], [InBody] FROM [Phrase] WHERE [MailingListID] = ? "
                                                      "AND [EmailTypeID] <> 0 ORDER BY [EmailTypeID]"));
        s->member = prepared(m_main, QStringLiteral("SELECT 1 FROM [Member] WHERE [Email] = ? LIMIT 1"));
        m_statements = std::move(s);
    }
    return *m_statements;
}

clsReplyStore::MemberReads::MemberReads(const clsReplyStore &store)
{
    // Inside a transaction of the connection's own the reads share it already.
    if (store.m_main.inTransaction())
        return;
    m_db = store.m_main.database();
    m_open = m_db.transaction();
}

clsReplyStore::MemberReads::~MemberReads()
{
    if (m_open)
        m_db.commit();
}

bool clsReplyStore::IsReadOnly(const BvnError &e)
{
    return e.number() == DbErr::ReadOnly || e.description().contains(QLatin1String("readonly database"));
}

BvnError clsReplyStore::CannotWriteError(const Db &reply)
{
    return BvnError(CannotWrite,
                    QStringLiteral("The reply database %1 cannot be written, so no reply is stored; the replies stay on the mail "
                                   "server.")
                        .arg(reply.path()),
                    QStringLiteral("clsReplyStore"));
}

bool clsReplyStore::IsDiskFull(const BvnError &e)
{
    // The engine's words ("database or disk is full"), or a write of ours that found no space.
    return e.number() == BvnErr::DiskFull || e.description().contains(QLatin1String("disk is full"), Qt::CaseInsensitive);
}

BvnError clsReplyStore::DiskFullError(const Db &reply)
{
    return BvnError(BvnErr::DiskFull,
                    WriteFailure::text(reply.path(), ENOSPC)
                        + QStringLiteral(" The replies not stored yet stay on the mail server."),
                    QStringLiteral("clsReplyStore"));
}

bool clsReplyStore::StopsTheRun(const BvnError &e)
{
    return e.number() == CannotWrite || e.number() == BvnErr::DiskFull;
}

void clsReplyStore::Prepare(Reply &reply)
{
    // The name itself is kept whole as the sender's name, so that the member it makes is named
    // from all of it: "J. Robert Smith" is Robert, which a first and a last name alone lose.
    clsName name;
    name.setMyName(reply.displayName);
    reply.greeting = name.Greeting();
    // It holds the body again: taken over and worked on in place, it is held once, and a large
    // reply waiting to be stored holds it no more.
    reply.collection = modExtLib::ExtractEmailAddresses(std::move(reply.addressText), QStringLiteral(";"));
    reply.addressText.clear();
    reply.prepared = true;
}

QDateTime clsReplyStore::NoDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool clsReplyStore::IsStored(const Reply &r) const
{
    QSqlQuery &q = statements().stored;
    run(q, {m_list.MailingListID(), r.messageId, r.received.isValid() ? r.received : NoDate(), qint64(r.body.size()),
            r.headers});
    bool found = false;
    while (!found && q.next())
        found = q.value(0).toString() == r.body;
    if (q.lastError().isValid())
        fail(q);
    q.finish();
    return found;
}

void clsReplyStore::BatchBegun()
{
    Statements &kept = statements();
    kept.batchPhrases.reset();
    kept.inBatch = true;
}

qint32 clsReplyStore::MatchPhrase(const QString &sender, const QString &recipient, const QString &subject,
                                  const QString &body, const QString &subscribeAddress,
                                  const QString &removeAddress) const
{
    // Read afresh for every message, so that phrases edited in the main window count from the
    // next message on; inside a batch that holds the file they cannot change, and are read once.
    Statements &kept = statements();
    const bool keep = kept.inBatch && m_reply.inTransaction();
    if (!keep || !kept.batchPhrases) {
        QSqlQuery &q = kept.phrases;
        run(q, {m_list.MailingListID()});
        QList<Statements::Phrase> phrases;
        while (q.next())
            phrases.append({q.value(0).toInt(), q.value(1).toString(), isYes(q.value(2)), isYes(q.value(3)),
                            isYes(q.value(4)), isYes(q.value(5))});
        if (q.lastError().isValid())
            fail(q);
        q.finish();
        kept.batchPhrases = std::move(phrases);
        if (!keep)
            kept.inBatch = false;
    }
    const QStringList subjectWords = subject.split(u' ');
    // The first line ends at the first line end the sender wrote: CR LF, or an LF or a CR alone.
    const auto lineEnd = std::find_if(body.cbegin(), body.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    const QString firstLine = body.first(lineEnd - body.cbegin());
    const QStringList firstLineWords = firstLine.split(u' ');
    for (const Statements::Phrase &p : std::as_const(*kept.batchPhrases)) {
        if ((p.sender && sender.contains(p.text, Qt::CaseInsensitive))
            || (p.subject && inWordsOrText(p.text, subjectWords, subject))
            || (p.firstLine && inWordsOrText(p.text, firstLineWords, firstLine))
            || (p.body && body.contains(p.text, Qt::CaseInsensitive)))
            return p.type;
    }
    // Sent to the list's own subscribe or remove mailbox: that says what the reader wants.
    const QString to = modExtLib::CleanAddress(recipient);
    if (!subscribeAddress.isEmpty() && to.compare(subscribeAddress, Qt::CaseInsensitive) == 0)
        return Subscribed;
    if (!removeAddress.isEmpty() && to.compare(removeAddress, Qt::CaseInsensitive) == 0)
        return Removed;
    return NotRecognized;
}

QString clsReplyStore::GetRecognizedEmail(const QString &collection, const QString &sender) const
{
    return GetRecognizedEmail(collection, sender, sender);
}

QString clsReplyStore::GetRecognizedEmail(const QString &collection, const QString &sender, const QString &unknown) const
{
    QStringList candidates;
    if (!collection.isEmpty())
        candidates = collection.split(u';');
    if (!sender.isEmpty())
        candidates << sender;
    // From the end: the sender first, then the addresses found in the reply from the last.
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const QString &c = candidates.at(i);
        if (c == m_list.m_sSendingEmail)
            continue;
        QSqlQuery &q = statements().member;
        run(q, {c});
        const bool member = q.next();
        q.finish();
        if (member)
            return c;
    }
    return unknown;
}

bool clsReplyStore::ReportsNoFailure(const Reply &reply)
{
    return !reply.deliveryActions.isEmpty() && !reply.deliveryActions.contains(QLatin1String("failed"));
}

clsReplyStore::Outcome clsReplyStore::Store(const Reply &r, qint32 *category)
{
    if (category)
        *category = -1;
    const QDateTime received = r.received.isValid() ? r.received : NoDate();
    if (IsStored(r))
        return AlreadyStored;
    qint32 type = MatchPhrase(r.senderAddress, r.recipient, r.subject, r.body,
                              m_list.m_sSubscriptionSubscribeEmail, m_list.m_sSubscriptionRemoveEmail);
    // A notice that the mail to a member is still being tried counts nothing against the member:
    // it is kept unsorted, for the user to see. The notice that the mail failed counts as ever.
    if (type == Bounceback && ReportsNoFailure(r))
        type = NotRecognized;
    if (category)
        *category = type;
    if (type == Ignored)
        return NotStored;
    Reply prepared;
    if (!r.prepared) {
        prepared = r;
        Prepare(prepared);
    }
    const Reply &p = r.prepared ? r : prepared;
    const QString &collection = p.collection;
    Statements &kept = statements();
    try {
        if (!kept.add)
            kept.add.emplace(m_reply, QStringLiteral("Activity"), kActivityFields);
        // In the order of kActivityFields.
        kept.add->add({m_list.MailingListID(), received, r.from, r.storedSubject, r.messageId, r.headers, r.body,
                   qint64(r.body.size()), r.displayName, p.greeting,
                   GetRecognizedEmail(collection, r.recognitionSender,
                                      r.unrecognised.isEmpty() ? r.recognitionSender : r.unrecognised),
                   collection, type,
                   m_list.m_lResponseConfirmation == 1 && (type == Removed || type == Subscribed),
                   m_list.m_lResponseNewsletter == 1 && type == Subscribed, false});
        // The statement keeps what it was given, and the engine its own copy of the text twice
        // the size, until the next row: after a large reply it is let go, so that the reply is
        // not held on while the next one is read.
        if (r.body.size() >= LargeText)
            kept.add.reset();
    } catch (const BvnError &e) {
        // A file that cannot be written takes no reply of the run: one error says so for all.
        if (IsReadOnly(e))
            throw CannotWriteError(m_reply);
        if (IsDiskFull(e))
            throw DiskFullError(m_reply);
        throw;
    }
    return Stored;
}
