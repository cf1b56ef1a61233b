#include "sender/clsSenderData.h"

#include "platform/BvnError.h"
#include "platform/VBCompat.h"
#include "shared/settings/modDatabaseCheck.h"
#include "shared/settings/modHandOver.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

namespace {

QAtomicInt g_connections;

// An address as the database compares it (COLLATE NOCASE folds ASCII letters only).
QString comparedAddress(const QString &address)
{
    QString key = address;
    for (QChar &c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

// The failures the database layer words with the file, the same for every statement they stop.
bool namesTheFile(const BvnError &e)
{
    return e.number() == BvnErr::DiskFull || e.number() == DbErr::Locked || e.number() == DbErr::ReadOnly;
}

}

struct clsSenderData::Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

clsSenderData::clsSenderData()
    : m_connection(QStringLiteral("Brevsend.main.%1").arg(g_connections.fetchAndAddRelaxed(1)))
{
}

clsSenderData::~clsSenderData()
{
    close();
}

void clsSenderData::fail(const QSqlQuery &q, const QString &what) const
{
    // A full disk, another program's write that outlasted the wait and a file that may only be
    // read are told as the database layer tells them, with the file; any other failure names the
    // table.
    const BvnError e = Db::error(q, what);
    if (namesTheFile(e))
        throw e;
    throw BvnError(DbErr::General, what + QStringLiteral(": ") + q.lastError().text());
}

void clsSenderData::open(const QString &path)
{
    close();
    // A file that is no main database is left as it is, and said so. The look waits for another
    // program that holds the file as the writes do: a stop reaches the run meanwhile.
    modDatabaseCheck::CheckDatabaseFile(path, true, m_keepWaiting);
    // The main program writes members and issues in batches of its own; the record of a message
    // that went out waits for such a batch to end rather than fail beside it.
    Db::OpenOptions options = Db::OpenOptions::background();
    options.keepWaiting = m_keepWaiting;
    m_db = Db::open(path, m_connection, options);
    // A commit need not wait for the disk: what a finished statement wrote survives the
    // program being ended at any moment, and the run commits once per message.
    m_db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_fields = modMemberFields::read(m_db);
    m_textOnlyField = -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(QLatin1String("_TextOnly"), Qt::CaseInsensitive) == 0)
            m_textOnlyField = i;
}

void clsSenderData::close()
{
    endPass();
    // The engine's own statements go before the connection does.
    m_beginSent.reset();
    m_findSent.reset();
    m_touchSent.reset();
    m_addSent.reset();
    m_commitSent.reset();
    m_fields.clear();
    m_db.close();
    m_db = Db();
}

bool clsSenderData::isOpen() const
{
    return m_db.isOpen();
}

QString clsSenderData::name() const
{
    return m_db.isOpen() ? m_db.path() : QString();
}

QStringList clsSenderData::memberFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f.name;
    return names;
}

void clsSenderData::beginPass(qint32 mailingListID, qint32 templateID, const std::optional<QVector<int>> &fields)
{
    endPass();
    m_mailingListID = mailingListID;

    // Only what the messages use is read: each value read costs the look-up of every message.
    m_memberColumns.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        if (!fields || fields->contains(i) || i == m_textOnlyField)
            m_memberColumns << i;
    QString columns;
    for (int i : std::as_const(m_memberColumns))
        columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + Db::quoteName(m_fields[i].name);
    if (columns.isEmpty())
        columns = QStringLiteral("1"); // a member is found all the same
    m_member.emplace(m_db.database());
    m_member->setForwardOnly(true);
    if (!m_member->prepare(QStringLiteral("SELECT %1 FROM [Member] WHERE [MailingListID] = ? AND [Email] = ? "
                                          "ORDER BY [MemberID] LIMIT 1")
                               .arg(columns)))
        fail(*m_member, QStringLiteral("Member"));
    QString places = QStringLiteral("?");
    for (int i = 1; i < kReadTogether; ++i)
        places += QStringLiteral(", ?");
    m_members.emplace(m_db.database());
    m_members->setForwardOnly(true);
    if (!m_members->prepare(QStringLiteral("SELECT [Email], %1 FROM [Member] WHERE [MailingListID] = ? AND [Email] IN (%2) "
                                           "ORDER BY [MemberID]")
                                .arg(columns, places)))
        fail(*m_members, QStringLiteral("Member"));

    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("SELECT [MergeDefaultField], [MergeDefaultValue] FROM [MergeDefault] "
                                 "WHERE [TemplateID] = ? ORDER BY [MergeDefaultID]"),
                  {templateID});
    for (const QSqlRecord &r : rows) {
        const QString key = r.value(0).toString().toLower();
        if (!m_defaults.contains(key)) // the first row of a field is the one the index finds
            m_defaults.insert(key, r.value(1).isNull() ? QString() : r.value(1).toString());
    }
}

void clsSenderData::endPass()
{
    m_member.reset();
    m_members.reset();
    m_read.clear();
    m_defaults.clear();
}

bool clsSenderData::holdsMember(const QString &address) const
{
    return !m_read.isEmpty() && m_readAt.elapsed() < 1000 && m_read.contains(comparedAddress(address));
}

void clsSenderData::readMembers(const QStringList &addresses)
{
    m_read.clear();
    if (!m_members || addresses.isEmpty())
        return;
    m_members->addBindValue(m_mailingListID);
    for (int i = 0; i < kReadTogether; ++i)
        m_members->addBindValue(addresses.value(i, addresses.last())); // the places left: the last again
    m_readAt.start();
    if (!m_members->exec())
        fail(*m_members, QStringLiteral("Member"));
    // The first row of an address is the member its look-up alone finds.
    while (m_members->next()) {
        const QString key = comparedAddress(m_members->value(0).toString());
        if (m_read.contains(key))
            continue;
        Member &m = m_read[key];
        m.found = true;
        m.values.resize(m_fields.size());
        for (int c = 0; c < m_memberColumns.size(); ++c)
            m.values[m_memberColumns[c]] = m_members->value(c + 1);
        if (m_textOnlyField >= 0) {
            const QVariant &t = m.values[m_textOnlyField];
            m.textOnly = modMemberFields::isNull(t) || modMemberFields::isZero(t, modMemberFields::Kind::YesNo) ? 0 : 1;
        }
    }
    m_members->finish();
    for (int i = 0; i < qMin<int>(int(addresses.size()), kReadTogether); ++i) {
        const QString key = comparedAddress(addresses[i]);
        if (!m_read.contains(key))
            m_read.insert(key, Member()); // no member of that address
    }
}

clsSenderData::Member clsSenderData::findMember(const QString &address)
{
    Member m;
    if (!m_member)
        return m;
    if (!m_read.isEmpty()) {
        if (m_readAt.elapsed() < 1000) {
            const auto it = m_read.find(comparedAddress(address));
            if (it != m_read.end()) {
                m = std::move(it.value());
                m_read.erase(it);
                return m;
            }
        } else {
            m_read.clear();
        }
    }
    m_member->addBindValue(m_mailingListID);
    m_member->addBindValue(address);
    if (!m_member->exec())
        fail(*m_member, QStringLiteral("Member"));
    if (m_member->next()) {
        m.found = true;
        m.values.resize(m_fields.size());
        for (int c = 0; c < m_memberColumns.size(); ++c)
            m.values[m_memberColumns[c]] = m_member->value(c);
        if (m_textOnlyField >= 0) {
            const QVariant &t = m.values[m_textOnlyField];
            m.textOnly = modMemberFields::isNull(t) || modMemberFields::isZero(t, modMemberFields::Kind::YesNo) ? 0 : 1;
        }
    }
    m_member->finish();
    return m;
}

std::optional<QString> clsSenderData::mergeDefault(const QString &field) const
{
    const auto it = m_defaults.constFind(field.toLower());
    if (it == m_defaults.constEnd())
        return std::nullopt;
    return it.value();
}

clsSenderData::HandedOver clsSenderData::HandedOver::of(const QString &pub, const QString &dat)
{
    // The time stands in for the last row only in a description of an earlier version: the
    // description keeps the time of the hand-over (the take renames it), and the recipients file
    // the time the sender last wrote it.
    HandedOver since;
    try {
        since.lastRecord = modHandOver::lastRecordOf(modHandOver::JobKeys::read(pub));
    } catch (const std::exception &) {
        // no description to name it: the time tells
    }
    since.written = QFileInfo(pub).lastModified();
    const QDateTime datWritten = dat.isEmpty() ? QDateTime() : QFileInfo(dat).lastModified();
    if (!since.written.isValid() || (datWritten.isValid() && datWritten < since.written))
        since.written = datWritten;
    return since;
}

QSet<QString> clsSenderData::recordedSince(qint32 issueID, const HandedOver &since)
{
    QSqlQuery q(m_db.database());
    q.setForwardOnly(true);
    const bool byRow = since.lastRecord >= 0;
    if (!q.prepare(byRow ? QStringLiteral("SELECT [Email] FROM [IssueMember] WHERE [IssueID] = ? AND rowid > ?")
                         : QStringLiteral("SELECT [Email] FROM [IssueMember] WHERE [IssueID] = ? AND [When] >= ?")))
        fail(q, QStringLiteral("IssueMember"));
    q.addBindValue(issueID);
    if (byRow) {
        q.addBindValue(since.lastRecord);
    } else {
        const QDateTime &w = since.written;
        q.addBindValue(VB::IsoDateTime(QDateTime(w.date(), QTime(w.time().hour(), w.time().minute(), w.time().second()))));
    }
    if (!q.exec())
        fail(q, QStringLiteral("IssueMember"));
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString().toLower());
    return out;
}

clsSenderData::Statement &clsSenderData::statement(std::unique_ptr<Statement> &s, const char *sql)
{
    if (!s) {
        sqlite3 *engine = m_db.engine();
        auto made = std::make_unique<Statement>();
        const int code = engine ? sqlite3_prepare_v2(engine, sql, -1, &made->stmt, nullptr) : SQLITE_MISUSE;
        if (code != SQLITE_OK)
            failRecord(code);
        s = std::move(made);
    }
    return *s;
}

void clsSenderData::failRecord(int code) const
{
    // As fail() words it for the driver's statements.
    const QString what = QStringLiteral("IssueMember");
    sqlite3 *engine = m_db.isOpen() ? m_db.engine() : nullptr;
    const BvnError e = Db::engineError(engine, code, what);
    if (namesTheFile(e))
        throw e;
    const QString text = engine ? QString::fromUtf8(sqlite3_errmsg(engine)) : QString();
    throw BvnError(DbErr::General, what + QStringLiteral(": ") + text + QStringLiteral(" Unable to fetch row"));
}

void clsSenderData::recordIssueMember(qint32 issueID, const QString &address, const QDateTime &when)
{
    // The look-up and the row it leads to are one transaction, taken for writing from its start:
    // one set of the file's locks and one commit a message rather than a read and a write of
    // their own, and no other program's row can come between the two. Either statement alone
    // makes the record whole (a new row, or the new When of the row there), so a run ended
    // between two messages never leaves half a record.
    auto bindText = [](sqlite3_stmt *stmt, int place, const QString &text) {
        return sqlite3_bind_text16(stmt, place, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    };
    sqlite3 *engine = m_db.engine();
    // Whatever fails leaves no transaction open behind it: the engine has rolled it back, or
    // it is rolled back here.
    auto rollBack = [&] {
        if (engine && !sqlite3_get_autocommit(engine))
            sqlite3_exec(engine, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    // A statement that did not finish is reset at once: none holds the file after it.
    auto run = [&](sqlite3_stmt *stmt, int bound) {
        int code = bound == SQLITE_OK ? sqlite3_step(stmt) : bound;
        const bool row = code == SQLITE_ROW;
        const sqlite3_int64 rowid = row ? sqlite3_column_int64(stmt, 0) : 0;
        const int reset = sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            // The failure is worded before the roll-back, which would take the engine's words.
            try {
                failRecord(reset != SQLITE_OK ? reset : code);
            } catch (...) {
                rollBack();
                throw;
            }
        }
        return row ? std::optional<sqlite3_int64>(rowid) : std::nullopt;
    };
    const QString stamp = VB::IsoDateTime(when);
    // Another program's write is waited for here, by the busy timeout, as it was by the row's
    // own statement.
    run(statement(m_beginSent, "BEGIN IMMEDIATE").stmt, SQLITE_OK);
    try {
        sqlite3_stmt *find =
            statement(m_findSent, "SELECT rowid FROM [IssueMember] WHERE [IssueID] = ? AND [Email] = ? LIMIT 1").stmt;
        int bound = sqlite3_bind_int(find, 1, issueID);
        if (bound == SQLITE_OK)
            bound = bindText(find, 2, address);
        const std::optional<sqlite3_int64> row = run(find, bound);
        if (row) {
            sqlite3_stmt *touch = statement(m_touchSent, "UPDATE [IssueMember] SET [When] = ?, rowid = "
                                                         "(SELECT MAX(rowid) FROM [IssueMember]) + 1 WHERE rowid = ?")
                                      .stmt;
            bound = bindText(touch, 1, stamp);
            if (bound == SQLITE_OK)
                bound = sqlite3_bind_int64(touch, 2, *row);
            run(touch, bound);
        } else {
            sqlite3_stmt *add =
                statement(m_addSent, "INSERT INTO [IssueMember] ([IssueID], [Email], [When]) VALUES (?, ?, ?)").stmt;
            bound = sqlite3_bind_int(add, 1, issueID);
            if (bound == SQLITE_OK)
                bound = bindText(add, 2, address);
            if (bound == SQLITE_OK)
                bound = bindText(add, 3, stamp);
            run(add, bound);
        }
        run(statement(m_commitSent, "COMMIT").stmt, SQLITE_OK);
    } catch (...) {
        rollBack();
        throw;
    }
}

void clsSenderData::addSession(qint32 issueID, const QDateTime &start, const QDateTime &end, qint32 successful,
                               qint32 failure)
{
    m_db.add(QStringLiteral("Session"), {{QStringLiteral("IssueID"), issueID},
                                         {QStringLiteral("Start"), start},
                                         {QStringLiteral("End"), end},
                                         {QStringLiteral("Successful"), successful},
                                         {QStringLiteral("Failure"), failure}});
}

void clsSenderData::addSessionUnlessRecorded(qint32 issueID, const QDateTime &start, const QDateTime &end,
                                             qint32 successful, qint32 failure)
{
    // One statement, so that no other program's row comes between the look and the write.
    const QVariantList values{issueID, start, end, successful, failure};
    m_db.exec(QStringLiteral("INSERT INTO [Session] ([IssueID], [Start], [End], [Successful], [Failure]) "
                             "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM [Session] WHERE [IssueID] = ? "
                             "AND [Start] = ? AND [End] = ? AND [Successful] = ? AND [Failure] = ?)"),
              values + values);
}

void clsSenderData::nameMailing(modSenderJobs::Summary &job) const
{
    modSenderJobs::nameFromRecords(job, m_db);
}

QString clsSenderData::mailingListName(qint32 mailingListID) const
{
    if (!m_db.isOpen())
        return QString();
    return m_db.scalar(QStringLiteral("SELECT [MailingListName] FROM [MailingList] WHERE [MailingListID] = ?"), {mailingListID})
        .toString();
}
