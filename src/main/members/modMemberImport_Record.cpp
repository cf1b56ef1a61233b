// The record step of the member import: one run into one mailing list, each record of the
// hand-over a member written in short transactions.
#include "main/members/modMemberImport.h"
#include "main/members/modMemberImport_Private.h"

#include "platform/BvnError.h"
#include "platform/Clock.h"
#include "platform/StopPoint.h"
#include "platform/VBCompat.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/modMemberFields.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlError>

#include <algorithm>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace modMemberImport {

namespace {

// What a tracked run keeps free for its last write: the deletion of its row in MemberImport,
// with the log's pages and index that it may need.
constexpr qint64 kKeptRoom = 256 * 1024;

// New members go in this many to a statement: the engine then keeps the table's count of ids
// and does its own work for a statement once for all of them, not once a member.
constexpr int kRowsPerInsert = 64;

// An address hashed as the list's index of addresses compares it: letters A to Z in either case
// alike, every other character as it is (64-bit FNV-1a over its UTF-16 units).
size_t indexHash(const char16_t *text, qsizetype length)
{
    quint64 hash = 14695981039346656037ull;
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        hash = (hash ^ c) * 1099511628211ull;
    }
    return size_t(hash);
}

size_t indexHash(const QString &address)
{
    return indexHash(reinterpret_cast<const char16_t *>(address.utf16()), address.size());
}

}

Run::Run(const Db &db, qint32 mailingListId, qint32 groupId, const QStringList &mapping, const QDate &today)
    : m_db(db), m_listId(mailingListId), m_groupId(groupId), m_mapping(mapping), m_today(today)
{
    m_emailPosition = EmailPositionOf(m_mapping);
    QHash<QString, int> types;     // Member's columns by name (lower case) and DbType
    QHash<QString, QString> names; // the same, lower case to the stored name
    for (const Db::Field &f : db.fields(QStringLiteral("Member"))) {
        types.insert(f.name.toLower(), f.type);
        names.insert(f.name.toLower(), f.name);
    }
    // The program's own values come first, in the places ImportRecord writes them.
    for (const char *own : {"MailingListID", "Email", "_DateEntered", "_SourceID", "_DateRemoved", "_Status"})
        slotOf(QLatin1String(own));
    for (const QString &target : std::as_const(m_mapping)) {
        Target t;
        if (target == Email) {
            t.kind = Target::Skip;
        } else if (target == FullName) {
            t.kind = Target::FullName;
        } else if (target == FirstName) {
            t.kind = Target::FirstName;
        } else if (target == LastName) {
            t.kind = Target::LastName;
        } else if (target == Greeting) {
            t.kind = Target::Greeting;
        } else if (target == Birthdate) {
            t.kind = Target::Birthdate;
        } else {
            const QString key = target.trimmed().toLower();
            const QString column = names.value(key);
            if (!types.contains(key)) {
                t.kind = Target::Unknown;
                t.name = target.trimmed();
            } else if (column.startsWith(QLatin1Char('_')) || column == QLatin1String("MemberID")
                       || column == QLatin1String("MailingListID")) {
                t.kind = Target::Skip; // the program's own fields are never the file's to write
            } else {
                switch (types.value(key)) {
                case DbType::Byte:
                case DbType::Integer:
                case DbType::Long:
                    t.kind = Target::WholeNumber;
                    break;
                case DbType::Currency:
                case DbType::Single:
                case DbType::Double:
                    t.kind = Target::Number;
                    break;
                case DbType::Date:
                    t.kind = Target::Date;
                    break;
                default:
                    t.kind = Target::Text;
                    break;
                }
                t.slot = slotOf(column);
            }
        }
        m_targets << t;
    }
    m_birthMonth = slotOf(QStringLiteral("BirthMonth"));
    m_birthDay = slotOf(QStringLiteral("BirthDay"));
    m_greeting = slotOf(QStringLiteral("Greeting"));
    m_firstName = slotOf(QStringLiteral("FirstName"));
    m_lastName = slotOf(QStringLiteral("LastName"));
    m_fullName = slotOf(QStringLiteral("FullName"));
    m_values.resize(m_slots.size());
    m_written.resize(m_slots.size() + 1);

    m_todayText = VB::IsoDay(today);
    // The values that are the same for every record of the run, in the places set above.
    const QString todayLiteral = QLatin1Char('\'') + m_todayText + QLatin1Char('\'');
    m_literals = QStringList(m_slots.size());
    m_literals[0] = QString::number(m_listId);
    m_literals[2] = todayLiteral;
    m_literals[3] = QStringLiteral("2");
    m_literals[4] = todayLiteral;
    m_literals[5] = QStringLiteral("-1");
    // A long file touches every index of Member in no particular order: a larger page cache for
    // the run keeps their pages in memory instead of reading them again and again.
    m_cacheSize = db.scalar(QStringLiteral("PRAGMA cache_size"));
    db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    beginBatches();
}

void Run::beginBatches()
{
    // However many columns a file brings, a statement stays within the engine's number of values.
    if (sqlite3 *engine = m_db.engine()) {
        const int places = int(std::count(m_literals.cbegin(), m_literals.cend(), QString()));
        m_rowsPerInsert = std::clamp(sqlite3_limit(engine, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / std::max(places, 1), 1,
                                     kRowsPerInsert);
    }
    m_batch = std::make_unique<DbBatch>(m_db);
    m_batch->setBeforeCommit([this] {
        flushInserts();
        keepProgress();
        m_doneInCommit = m_done;
        if (m_knowing == Knowing::Kept)
            noteLastIds();
    });
    if (m_knowing == Knowing::Kept)
        learnAddresses(); // what other programs wrote while no batch was open
}

int Run::slotOf(const QString &column)
{
    const qsizetype at = m_slots.indexOf(column);
    if (at >= 0)
        return int(at);
    m_slots << column;
    return int(m_slots.size()) - 1;
}

void Run::put(int slot, const QVariant &value)
{
    m_values[slot] = value;
    m_written[slot] = 1;
}

Run::~Run()
{
    m_batch.reset();
    m_queries.clear();
    if (!m_keptRoom.isEmpty())
        QFile::remove(m_keptRoom);
    if (m_cacheSize.isValid() && m_db.isOpen())
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize.toLongLong()));
}

void Run::Finish()
{
    commitBatches(true);
}

void Run::commitBatches(bool last)
{
    if (!m_batch) {
        if (!last || m_importId == 0)
            return;
        beginBatches(); // the run's row still goes
    }
    m_lastBatch = last;
    // A member the engine refuses is told after the others are committed.
    std::optional<BvnError> refusal;
    try {
        flushInserts();
    } catch (const BvnError &e) {
        // After a full disk nothing of the batch is committed: it goes back with the run.
        if (e.number() == BvnErr::DiskFull)
            throw;
        refusal = e;
    }
    m_batch->commit();
    m_batches += m_batch->committed();
    m_batch.reset();
    m_committedDone = m_doneInCommit;
    if (last) {
        m_importId = 0;
        m_complete = true;
    }
    if (refusal)
        throw *refusal;
}

void Run::Track(const QString &fileName, int records)
{
    if (!m_batch)
        beginBatches();
    // Room kept on the database's disk for as long as the run works, given back when it ends: a
    // run that a full disk stops can still take its row away once the user has been told, instead
    // of leaving it for the next start to tell again. Without that room the run goes on all the same.
    m_keptRoom = KeptRoomPath(m_db);
    const QByteArray room = QFile::encodeName(m_keptRoom);
    const int fd = ::open(room.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    const bool kept = fd >= 0 && ::posix_fallocate(fd, 0, kKeptRoom) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!kept) {
        ::unlink(room.constData());
        m_keptRoom.clear();
    }
    m_tracked = CutImport{};
    m_tracked.listName = m_db.scalar(QStringLiteral("SELECT [MailingListName] FROM [MailingList] WHERE [MailingListID] = ?"), {m_listId})
                             .toString();
    m_tracked.fileName = fileName;
    m_tracked.started = VB::IsoDateTime(Clock::now());
    m_tracked.records = records;
    const QSqlQuery added = m_db.exec(
        QStringLiteral("INSERT INTO [MemberImport] ([MailingListID], [MailingListName], [FileName], [Started], [Records], [Done]) "
                       "VALUES (?, ?, ?, ?, ?, 0)"),
        {m_listId, m_tracked.listName, fileName, m_tracked.started, records});
    m_importId = added.lastInsertId().toLongLong();
    m_tracked.id = m_importId;
    m_expected = records;
    StopPoint::reach("import-tracked"); // the room kept, the run's row not yet committed
}

void Run::keepProgress()
{
    if (m_importId == 0)
        return;
    QSqlQuery &note = m_lastBatch ? prepared(QStringLiteral("DELETE FROM [MemberImport] WHERE [MemberImportID] = %1").arg(m_importId))
                                  : prepared(QStringLiteral("UPDATE [MemberImport] SET [Done] = ? WHERE [MemberImportID] = %1").arg(m_importId));
    if (!m_lastBatch)
        note.bindValue(0, m_done);
    if (!note.exec())
        throw Db::error(note, QStringLiteral("frmBrevant_cmdImportMembers_Click"));
}

QSqlQuery &Run::prepared(const QString &sql)
{
    std::shared_ptr<QSqlQuery> &q = m_queries[sql];
    if (!q) {
        q = std::make_shared<QSqlQuery>(m_db.database());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw Db::error(*q, QStringLiteral("frmBrevant_cmdImportMembers_Click"));
    }
    return *q;
}

namespace {

// Whether the text is numbers of ASCII digits joined by the separator, the least and the most
// digits of each number given by `widths`; the numbers go to `out`.
bool plainNumbers(QStringView text, QChar separator, std::initializer_list<std::pair<int, int>> widths, int *out)
{
    qsizetype at = 0;
    int n = 0;
    for (const auto &[least, most] : widths) {
        if (n > 0) {
            if (at >= text.size() || text.at(at) != separator)
                return false;
            ++at;
        }
        int value = 0;
        int digits = 0;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9' && digits < most) {
            value = value * 10 + (text.at(at).unicode() - u'0');
            ++digits;
            ++at;
        }
        if (digits < least)
            return false;
        out[n++] = value;
    }
    return at == text.size();
}

// The date of a value as the regional settings write it. The plain forms a member file holds
// ("12/31/1980", "1980-12-31") are read here directly: the general reader goes through the time
// zone for every value, which at a hundred thousand records is most of the import's time.
std::optional<QDate> dateOf(QStringView text)
{
    int n[3] = {};
    // A year of three digits is none of the plain forms.
    const bool shortYear = plainNumbers(text, u'/', {{1, 2}, {1, 2}, {2, 2}}, n);
    if (shortYear || plainNumbers(text, u'/', {{1, 2}, {1, 2}, {4, 4}}, n)) {
        const int year = shortYear ? n[2] + (n[2] < 30 ? 2000 : 1900) : n[2];
        const QDate day(year, n[0], n[1]);
        if (day.isValid())
            return day;
    } else if (plainNumbers(text, u'-', {{4, 4}, {1, 2}, {1, 2}}, n)) {
        const QDate day(n[0], n[1], n[2]);
        if (day.isValid())
            return day;
    }
    bool ok = false;
    const QDateTime when = VB::ParseDate(text.toString(), &ok);
    if (!ok)
        return std::nullopt;
    return when.date();
}

// Whether a stored value is the very value a write would store: the same kind (text, whole
// number, decimal) and the same content, letter case included.
bool sameStored(const QVariant &stored, const QVariant &value)
{
    if (stored.isNull() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString:
        return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return stored.typeId() == QMetaType::LongLong && stored.toLongLong() == value.toLongLong();
    case QMetaType::Double:
        return stored.typeId() == QMetaType::Double && stored.toDouble() == value.toDouble();
    default:
        return false;
    }
}

// A value of one to nine ASCII digits and nothing else, as a number; the general test of
// numbers reads such a value the same way, only much more slowly.
std::optional<int> plainWholeNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}

void Run::learnAddresses()
{
    if (m_knowing == Knowing::NotKept)
        return;
    if (m_knowing == Knowing::Undecided) {
        // Reading an address costs a small part of a look-up: knowing the list's addresses pays
        // unless the list is large beside the file. One of more than sixteen addresses for each
        // record the run will be given (a hundred thousand when it was not told) is looked up
        // address by address, as a small file into a large list should be.
        const qint64 most = m_expected > 0 ? qint64(m_expected) * 16 : 100000;
        qint64 addresses = m_expected;
        for (const char *table : {"Member", "Removal"}) {
            const qint64 held = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM [%1] WHERE [MailingListID] = %2 LIMIT %3)")
                                                .arg(QLatin1String(table), m_literals.at(0))
                                                .arg(most + 1))
                                    .toLongLong();
            if (held > most) {
                m_knowing = Knowing::NotKept;
                return;
            }
            addresses += held;
        }
        m_known.reserve(addresses); // the list's and the file's: no growing on the way
        m_knowing = Knowing::Kept;
    }
    const bool first = m_knownMembers < 0;
    const auto learn = [&](const char *table, const char *key, qint64 &last) {
        // The first time every address of the list through the list's index of addresses (the
        // index alone holds them); later only the rows added since, by their ids, whose order
        // AUTOINCREMENT keeps: the unary plus keeps the planner off the list's index there.
        QSqlQuery &read = first ? prepared(QStringLiteral("SELECT [Email] FROM [%1] WHERE [MailingListID] = %2")
                                               .arg(QLatin1String(table), m_literals.at(0)))
                                : prepared(QStringLiteral("SELECT [Email] FROM [%1] WHERE +[MailingListID] = %2 AND [%3] > ?")
                                               .arg(QLatin1String(table), m_literals.at(0), QLatin1String(key)));
        sqlite3_stmt *statement = engineStatement(read);
        EngineRun rows(statement);
        if (!first)
            rows.bindInteger(1, last);
        for (bool row = rows.step(); row; row = rows.step()) {
            if (const void *text = sqlite3_column_text16(statement, 0))
                m_known.insert(indexHash(static_cast<const char16_t *>(text), sqlite3_column_bytes16(statement, 0) / 2));
        }
    };
    learn("Member", "MemberID", m_knownMembers);
    learn("Removal", "RemovalID", m_knownRemovals);
    noteLastIds();
}

void Run::noteLastIds()
{
    EngineRun last(engineStatement(prepared(QStringLiteral(
        "SELECT (SELECT COALESCE(MAX([MemberID]), 0) FROM [Member]), (SELECT COALESCE(MAX([RemovalID]), 0) FROM [Removal])"))));
    if (last.step()) {
        m_knownMembers = last.integer(0);
        m_knownRemovals = last.integer(1);
    }
}

Run::Outcome Run::ImportRecord(const QString &record)
{
    const Outcome outcome = WriteRecord(record);
    MoveOn();
    return outcome;
}

Run::Outcome Run::WriteRecord(const QString &record, bool again)
{
    // A record the step refuses with an error is done too: the command goes on with the next
    // one or leaves, and the count stays the record's place in the file.
    Outcome outcome = Rejected;
    try {
        outcome = importRecord(record);
    } catch (...) {
        if (!again)
            ++m_done;
        throw;
    }
    if (!again)
        ++m_done;
    return outcome;
}

void Run::MoveOn()
{
    if (!m_batch) {
        beginBatches(); // the one after the last could not begin
        return;
    }
    const int before = m_batch->committed();
    try {
        m_batch->next();
    } catch (...) {
        // Committed, and the next could not begin: nothing goes in outside a transaction, where
        // each statement would be a commit of its own and the log would grow with every one.
        if (m_batch->committed() != before) {
            m_committedDone = m_doneInCommit;
            m_batch.reset();
        }
        throw;
    }
    if (m_batch->committed() != before)
        m_committedDone = m_doneInCommit;
    if (m_batch->committed() != before && m_knowing == Knowing::Kept)
        learnAddresses(); // what other programs wrote in the pause
}

Run::Outcome Run::importRecord(const QString &record)
{
    // The record's values, as views into it, in a list the run keeps for every record.
    cutValues(record, m_parts);
    const int v = int(m_parts.size()) - 1;
    const QString address = m_emailPosition <= v ? modExtLib::TrimSpaces(m_parts.at(m_emailPosition).toString()) : QString();

    if (!modExtLib::IsValidEmail(address))
        return Rejected;
    if (address.size() > modMemberFields::EmailSize)
        return LongAddress;
    if (!m_batch)
        beginBatches(); // none began after the last commit (the update question's, or one the file was held after)
    const size_t key = indexHash(address);
    if (m_knowing == Knowing::Undecided)
        learnAddresses();
    const bool known = m_knowing != Knowing::Kept || m_known.contains(key);
    // A new member held back for its insert is not in the table yet: its address met again goes
    // in first, so that the look-up finds it.
    if (known && m_heldRows > 0 && m_heldKeys.contains(key))
        flushInserts();

    // The exclusion and the member in one look-up: two index seeks inside SQLite. Whether the
    // member was entered today and whether its stored address has the file's letter case are
    // answered there too, as numbers; the list and the day are the run's, written in. An address
    // whose hash the run has not met is neither a member nor excluded: it needs no look-up.
    if (!m_lookup)
        m_lookup = &prepared(QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM [Removal] WHERE [MailingListID] = %1 AND [Email] = ?), m.[MemberID], "
            "m.[_DateEntered] IS NULL OR m.[_DateEntered] = %2, m.[Email] = ? COLLATE BINARY "
            "FROM (SELECT 1) LEFT JOIN [Member] AS m ON m.[MailingListID] = %1 AND m.[Email] = ? LIMIT 1")
                                 .arg(m_literals.at(0), m_literals.at(2)));
    bool excluded = false;
    qint64 memberId = 0;
    bool enteredToday = false;
    bool sameAddress = false;
    if (known) {
        EngineRun lookup(engineStatement(*m_lookup));
        lookup.bindText({1, 2, 3}, address, m_utf8);
        if (lookup.step()) {
            excluded = lookup.integer(0) != 0;
            memberId = lookup.integer(1);
            if (memberId != 0) {
                enteredToday = lookup.integer(2) != 0;
                sameAddress = lookup.integer(3) != 0;
            }
        }
    }

    if (memberId != 0) {
        if (enteredToday) {
            linkGroup(memberId);
            return LeftAlone;
        }
        if (!m_asked) {
            // No transaction stays open while the question waits: Brevsend and Brevwatch write on.
            commitBatches(false);
            m_answer = AskUpdate ? AskUpdate() : false;
            m_asked = true;
            beginBatches();
        }
        if (!m_answer) {
            linkGroup(memberId);
            return LeftAlone;
        }
    }

    m_written.fill(0);
    // The run's own values (list, entry date, source, removal) are written into the statements
    // themselves; the marks say which of them a record writes.
    // An updated row is already the list's: its MailingListID is left alone.
    // The address is written when it is new or its letter case changes; an unchanged one would
    // only rewrite the entries of its indexes.
    if (memberId == 0)
        m_written[0] = 1;
    if (memberId == 0 || !sameAddress)
        put(1, address);
    m_written[2] = 1;
    m_written[3] = 1;
    if (excluded) {
        m_written[4] = 1;
        m_written[5] = 1;
    }

    QString fullName, firstName, lastName, greeting;
    for (int k = 0; k < m_targets.size() && k <= v; ++k) {
        const Target &target = m_targets.at(k);
        if (target.kind == Target::Skip)
            continue;
        const QStringView t = m_parts.at(k).trimmed();
        switch (target.kind) {
        case Target::FullName:
            fullName = t.toString();
            break;
        case Target::FirstName:
            firstName = t.toString();
            break;
        case Target::LastName:
            lastName = t.toString();
            break;
        case Target::Greeting:
            greeting = t.toString();
            break;
        case Target::Birthdate:
            if (const std::optional<QDate> day = dateOf(t)) {
                put(m_birthMonth, day->month());
                put(m_birthDay, day->day());
            }
            break;
        case Target::Unknown:
            throw BvnError(DbErr::NoSuchField, QStringLiteral("Item not found in this collection: %1").arg(target.name),
                           QStringLiteral("frmBrevant_cmdImportMembers_Click"));
        case Target::WholeNumber:
            if (const std::optional<int> n = plainWholeNumber(t))
                put(target.slot, *n);
            else if (const QString text = t.toString(); VB::IsNumeric(text))
                put(target.slot, VB::CLng(text));
            break;
        case Target::Number:
            if (const std::optional<int> n = plainWholeNumber(t))
                put(target.slot, double(*n));
            else if (const QString text = t.toString(); VB::IsNumeric(text))
                put(target.slot, VB::CDbl(text));
            break;
        case Target::Date:
            if (const std::optional<QDate> day = dateOf(t))
                put(target.slot, VB::IsoDay(*day));
            break;
        case Target::Text:
            if (!t.isEmpty())
                put(target.slot, t.toString());
            break;
        case Target::Skip:
            break;
        }
    }

    const MemberNames names = NamesOf(fullName, firstName, lastName, greeting);
    m_longName = LongNameOf(fullName, names);
    if (!m_longName.isEmpty())
        return LongName;
    // An update writes only what the file gives: an address-only file keeps the stored names.
    if (memberId == 0 || !names.greeting.isEmpty())
        put(m_greeting, names.greeting);
    if (memberId == 0 || !names.first.isEmpty())
        put(m_firstName, names.first);
    if (memberId == 0 || !names.last.isEmpty())
        put(m_lastName, names.last);
    if (!fullName.isEmpty())
        put(m_fullName, fullName);

    // A value the member holds already is left out of the update: writing it again would only
    // take its entries out of the indexes and put them back. The member's row is the one the
    // look-up has just read, so it is found again in the page cache.
    if (memberId != 0 && m_slots.size() > kStoredFrom) {
        if (!m_stored) {
            QStringList columns;
            for (int i = kStoredFrom; i < m_slots.size(); ++i)
                columns << Db::quoteName(m_slots.at(i));
            m_stored = &prepared(QStringLiteral("SELECT %1 FROM [Member] WHERE [MemberID] = ?").arg(columns.join(QStringLiteral(", "))));
        }
        EngineRun stored(engineStatement(*m_stored));
        stored.bindInteger(1, memberId);
        if (stored.step())
            for (int i = kStoredFrom; i < m_slots.size(); ++i)
                if (m_written.at(i) && sameStored(stored.value(i - kStoredFrom), Db::toStored(m_values.at(i))))
                    m_written[i] = 0;
    }

    // The statement for this set of columns is prepared once per run; a file's records mostly
    // share one set.
    m_written[m_slots.size()] = memberId == 0 ? '+' : '=';
    m_bound.clear(); // the values as stored, kept until the write has run
    for (int i = 0; i < m_slots.size(); ++i)
        if (m_written.at(i) && m_literals.at(i).isEmpty())
            m_bound << Db::toStored(m_values.at(i));
    // A new member is held back and goes in with the next ones of the same columns, before the
    // batch whose look-ups found it new commits. A member joining a group goes in at once: its
    // link needs its id.
    if (memberId == 0 && m_knowing == Knowing::Kept)
        m_known.insert(key); // met again, it is looked up
    if (memberId == 0 && m_groupId < 1) {
        if (m_heldRows > 0 && m_heldMarks != m_written)
            flushInserts();
        m_heldMarks = m_written;
        m_heldValues += m_bound;
        m_heldAddresses << address;
        m_heldRecords.append({m_done + 1, record});
        m_heldKeys.insert(key);
        if (++m_heldRows == m_rowsPerInsert)
            flushInserts();
        return Imported;
    }
    QSqlQuery *statement = m_statements.value(m_written);
    if (!statement) {
        statement = &prepared(writeSql(m_written, 1));
        m_statements.insert(m_written, statement);
    }
    {
        EngineRun write(engineStatement(*statement));
        int at = write.bindAll(m_bound, m_utf8);
        if (memberId != 0)
            write.bindInteger(++at, memberId);
        write.step();
        if (memberId == 0 && m_groupId >= 1)
            memberId = write.lastInsertId();
    }
    linkGroup(memberId);
    return Imported;
}

QString Run::writeSql(const QByteArray &marks, int rows) const
{
    QStringList quoted, places;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (!marks.at(i))
            continue;
        quoted << Db::quoteName(m_slots.at(i));
        places << (m_literals.at(i).isEmpty() ? QStringLiteral("?") : m_literals.at(i));
    }
    if (marks.at(m_slots.size()) == '+') {
        const QString row = QLatin1Char('(') + places.join(QStringLiteral(", ")) + QLatin1Char(')');
        return QStringLiteral("INSERT INTO [Member] (%1) VALUES %2")
            .arg(quoted.join(QStringLiteral(", ")), QStringList(rows, row).join(QStringLiteral(", ")));
    }
    QStringList sets;
    for (int i = 0; i < quoted.size(); ++i)
        sets << quoted.at(i) + QStringLiteral(" = ") + places.at(i);
    return QStringLiteral("UPDATE [Member] SET %1 WHERE [MemberID] = ?").arg(sets.join(QStringLiteral(", ")));
}

void Run::insertHeld(const QList<QVariant> &values, int rows)
{
    const QByteArray key = m_heldMarks + QByteArray::number(rows);
    QSqlQuery *statement = m_inserts.value(key);
    if (!statement) {
        statement = &prepared(writeSql(m_heldMarks, rows));
        m_inserts.insert(key, statement);
    }
    EngineRun write(engineStatement(*statement));
    write.bindAll(values, m_utf8);
    write.step();
}

void Run::flushInserts()
{
    if (m_heldRows == 0)
        return;
    // The held members are let go whatever happens: written, or named in the error. The list of
    // values keeps its room for the next ones.
    QList<QVariant> values;
    values.swap(m_heldValues);
    m_heldValues.swap(m_spareValues);
    const auto keepRoom = qScopeGuard([&] {
        values.clear();
        m_spareValues.swap(values);
    });
    const QStringList addresses = std::exchange(m_heldAddresses, {});
    const QList<Refused> records = std::exchange(m_heldRecords, {});
    const int rows = std::exchange(m_heldRows, 0);
    m_heldKeys.clear();
    std::optional<BvnError> refusal;
    try {
        insertHeld(values, rows);
        return;
    } catch (const BvnError &e) {
        // A full disk refuses every member alike: it ends the run, told as itself.
        if (e.number() == BvnErr::DiskFull)
            throw;
        refusal = e;
    }
    // The engine refused the statement: each member goes in on its own, so that every member
    // it takes is written and those it refuses are named.
    QStringList refused;
    if (rows > 1) {
        refusal.reset();
        const qsizetype perRow = values.size() / rows;
        for (int r = 0; r < rows; ++r) {
            try {
                insertHeld(values.mid(r * perRow, perRow), 1);
            } catch (const BvnError &e) {
                if (e.number() == BvnErr::DiskFull)
                    throw;
                refused << addresses.at(r);
                m_refused << records.at(r);
                if (!refusal)
                    refusal = e;
            }
        }
        if (!refusal)
            return;
    } else {
        refused = addresses;
        m_refused += records;
    }
    const QString who = refused.size() == 1
                            ? refused.first()
                            : QStringLiteral("%1 and %2 more").arg(refused.first()).arg(refused.size() - 1);
    throw BvnError(refusal->number(), QStringLiteral("%1 could not be added: %2").arg(who, refusal->description()),
                   refusal->source());
}

void Run::linkGroup(qint64 memberId)
{
    if (m_groupId < 1)
        return;
    if (!m_link)
        m_link = &prepared(QStringLiteral("INSERT INTO [GroupMember] ([GroupID], [MemberID]) SELECT %1, ? WHERE NOT EXISTS "
                                          "(SELECT 1 FROM [GroupMember] WHERE [GroupID] = %1 AND [MemberID] = ?)")
                               .arg(m_groupId));
    m_link->bindValue(0, memberId);
    m_link->bindValue(1, memberId);
    if (!m_link->exec())
        throw Db::error(*m_link, QStringLiteral("frmBrevant_cmdImportMembers_Click"));
}

}
