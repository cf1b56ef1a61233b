#pragma once

#include "platform/BvnError.h"
#include "shared/settings/Db.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class DbBatch;

// The member import without its windows: reading a member file into rows, recognising its
// address and name columns, the hand-over between the import dialog and the import command
// (~import.txt and the mapping), and the member record each line of the file becomes.
//
// A row or record holds its values joined by character 2; the hand-over joins its records by
// character 1. Neither character can stand inside a value: reading a file turns both into
// blanks, so no value of the file ever splits a record.
namespace modMemberImport {

inline constexpr QChar ValueSeparator = QChar(2);
inline constexpr QChar RecordSeparator = QChar(1);

// The mapping targets the import knows by name; every other mapping names a column of Member.
inline const QString Ignore = QStringLiteral("Ignore");
inline const QString NewField = QStringLiteral("New Field");
inline const QString Email = QStringLiteral("Email");
inline const QString FullName = QStringLiteral("Full Name");
inline const QString FirstName = QStringLiteral("First Name");
inline const QString LastName = QStringLiteral("Last Name");
inline const QString Greeting = QStringLiteral("Greeting");
inline const QString Birthdate = QStringLiteral("Birthdate");

// ---- Reading a member file ----

// The file's text (UTF-8 when valid, a BOM dropped, else Windows-1252) cut into its non-empty
// records. Values are separated by commas or TABs, also mixed; a value in double quotes may hold
// separators and line ends, a doubled double quote inside it standing for one, and ends at a
// quote followed by a separator, a line end or the end of the text (blanks between them
// dropped). A value whose opening quote closes nothing before the separator or the line end
// ("Bud" Jones) is read as it stands, its quotes with it. CR LF, LF and CR each end a record
// outside quotes. `progress`, when given, hears the share read so far (0 to
// 80) each time it moves on.
QStringList ReadRows(const QString &text, const std::function<void(int)> &progress = {});
// The largest number of values in a row; 0 without rows.
int CalculateColumns(const QStringList &rows);

// What the preview recognises in the rows: the caption of each column ("Ignore" where nothing
// was recognised), the column of the addresses (-1 when none) and whether the first row holds
// field names.
struct Recognition {
    QStringList captions;
    int emailColumn = -1;
    bool headerRow = false;
};
Recognition Recognize(const QStringList &rows, int columns);

// ---- The hand-over ----

// One column of the preview: its mapping and, for a new field, its type code (0 text,
// 1 integer, 2 decimal, 3 date; -1 for every other mapping).
struct Column {
    QString caption;
    int type = -1;
};
// The mapping entries of the columns not ignored, joined by character 2; a new field's entry is
// its name, a TAB and its type code.
QString FieldsOf(const QList<Column> &columns);
// The rows cut to the columns not ignored, joined by character 1.
QString HandOverText(const QStringList &rows, const QList<Column> &columns);
// The hand-over file in the hand-over folder.
QString HandOverPath();
// Writes the text to the hand-over file whole (UTF-8) or not at all; throws BvnErr::DiskFull
// naming the file when the disk has no room for it, else BvnError 75 when it cannot be written.
void WriteHandOver(const QString &text);
// The text of the hand-over file; throws BvnError 53 when it is missing.
QString ReadHandOver();

// A new field's name as it may become a column of Member: every character but ASCII letters,
// digits, "-" and "_" becomes "_".
QString CleanFieldName(const QString &name);
// True when a new field's name cannot be used: it begins with "_" (the program's own fields) or
// Member or the mapping targets already have it, compared without regard to case. The name
// comes from the name box, which keeps it plain, so each taken name also counts as the box
// would have left it: "New Field" typed arrives as "NewField", pasted as "New_Field".
bool FieldNameConflicts(const QString &name, const QStringList &taken);

// Adds the new fields of a mapping (entries "name<TAB>code") to Member and cuts each entry to its
// name. A code outside 0 to 3 adds nothing. Throws BvnError when a column cannot be added.
void AddNewColumns(const Db &db, QStringList &mapping);

// ---- The records ----

// The first name, last name and greeting a member gets from the names its record gives (each
// value with its outer blanks removed, empty where the file maps none): given names stay as
// written; a full name, a first name with no last name, or a last name or greeting alone is
// split by the name parser. A name is never lost: a word that is the whole name is the first
// name ("J.R.", "Ann.Marie"). The greeting is the record's own, else the first name in its
// proper case (modNameCase).
struct MemberNames {
    QString first;
    QString last;
    QString greeting;
};
MemberNames NamesOf(const QString &fullName, const QString &firstName, const QString &lastName, const QString &greeting);
// Where the first of a member's names (the full name as given, then the names above) is longer
// than its field may hold, what the user is told of it ("its first name is longer than the 50
// characters a member's first name may have"); else nothing.
QString LongNameOf(const QString &fullName, const MemberNames &names);

// An import that a crash or a full disk cut off: what its row in MemberImport says.
struct CutImport {
    qint64 id = 0;
    QString listName;
    QString fileName;
    QString started; // yyyy-MM-dd HH:mm:ss
    int records = 0;
    int done = 0;
};

// One import run into one mailing list: the record step for each record of the hand-over, the
// update question asked at most once, and the writes in short transactions (DbBatch) that are
// all closed while the question waits for the user.
class Run
{
public:
    Run(const Db &db, qint32 mailingListId, qint32 groupId, const QStringList &mapping, const QDate &today);
    ~Run();

    // Rejected: its address is not one; LongAddress: its address is longer than a member's
    // address may be (modMemberFields::EmailSize), never stored cut, which would make it another.
    // LongName: one of its names is longer than its field may hold (LongNameOf, which LongNameTold()
    // gives), never stored whole to be cut when the member is next saved.
    enum Outcome { Rejected, Imported, LeftAlone, LongAddress, LongName };
    // For the record whose outcome was LongName, what the user is told of its name.
    const QString &LongNameTold() const { return m_longName; }
    // Keeps a row of the run in MemberImport: written with the run's first transaction, its
    // count of records done committed with every later one and the row deleted with the last
    // (Finish), so that what a run cut off by a crash leaves behind says how far it went (see
    // CutImports). Called once, before the first record; `records` is the number of records
    // the run will be given.
    void Track(const QString &fileName, int records);
    // The record step and the move to the next transaction (WriteRecord, then MoveOn).
    // Throws BvnError when a value cannot be written (a mapping naming no column of Member);
    // BvnErr::DiskFull, naming the database, when the disk has no room for a write, after which
    // the run has nothing more to do but go (what it had not committed goes back with it).
    Outcome ImportRecord(const QString &record);
    // The record step alone, counted among the records done whether it throws or not. `again`:
    // the same record given once more after the error it threw (the command's retry), which
    // counts it no second time.
    Outcome WriteRecord(const QString &record, bool again = false);
    // After each record: commits the transaction in progress once it has held the file for its
    // time, and begins the next. When the next cannot begin (another program holds the file past
    // the wait), it throws with no transaction open: the run writes nothing until a transaction
    // begins again, in MoveOn once more or with the next record.
    void MoveOn();
    // Commits what is written so far: the run is complete.
    void Finish();
    // What Track put in the run's row, as it was before any record was done (id 0 before Track).
    // The row itself holds how far the committed transactions went.
    const CutImport &Tracked() const { return m_tracked; }

    // "Update existing records?"; true for Yes. The command shows the message box.
    std::function<bool()> AskUpdate;

    int EmailPosition() const { return m_emailPosition; }
    // The records done so far, written or not: after WriteRecord, the record's place among the
    // records the run was given (1 for the first).
    int Done() const { return m_done; }
    // A new member the engine refused when the members held back for their insert went in (the
    // error that named it was thrown), with its place among the records done.
    struct Refused {
        int position = 0;
        QString record;
    };
    // The members refused since the last call.
    QList<Refused> TakeRefused() { return std::exchange(m_refused, {}); }
    bool UpdateAsked() const { return m_asked; }
    // The transactions written so far (once Finish has run, all of them).
    int Batches() const { return m_batches; }
    // The records done when the last transaction committed: how far what is in the file goes.
    int CommittedDone() const { return m_committedDone; }
    // True once the last transaction committed (Finish), also when a member refused in it is
    // told after.
    bool Complete() const { return m_complete; }

private:
    QSqlQuery &prepared(const QString &sql);
    void linkGroup(qint64 memberId);
    // The record step without its count and its batch.
    Outcome importRecord(const QString &record);
    // Batches of writes, each ending with the held members written and the run's row brought
    // up to date.
    void beginBatches();
    // Commits the batch in progress; after the last, the run's row is gone with it.
    void commitBatches(bool last);
    void keepProgress();
    // Reads into m_known the addresses of the list's members and exclusions that are not there
    // yet: all of them the first time, those that other programs added since at every later
    // batch. Runs inside the batch's transaction, which no other program writes through. The
    // first time, it decides whether the run keeps them at all.
    void learnAddresses();
    // Takes note of the ids up to which the addresses are known, before a batch commits.
    void noteLastIds();
    // The insert of that many rows or the update, of the columns the marks name.
    QString writeSql(const QByteArray &marks, int rows) const;
    // Writes the members held back for their insert; those the engine refuses are named in the
    // error it throws, the others written.
    void flushInserts();
    void insertHeld(const QList<QVariant> &values, int rows);
    // The place of a column among the values a record writes, added at the end when new.
    int slotOf(const QString &column);
    void put(int slot, const QVariant &value);

    // What the run does with each column of the file, worked out once from the mapping.
    struct Target {
        enum Kind { Skip, FullName, FirstName, LastName, Greeting, Birthdate, Number, WholeNumber, Date, Text, Unknown };
        Kind kind = Skip;
        int slot = -1;
        QString name; // an unknown mapping, for its error
    };

    Db m_db;
    qint32 m_listId;
    qint32 m_groupId;
    QStringList m_mapping;
    QList<Target> m_targets;
    int m_emailPosition = 0;
    QDate m_today;
    QString m_todayText;
    bool m_asked = false;
    bool m_answer = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
    // The columns a record may write, in the order of their values, and for the record in hand
    // its values with a mark per column written (the last mark: insert or update). The marks
    // name the statement, prepared once per run for each set of columns.
    QStringList m_slots;
    QStringList m_literals; // per column: the run's own value, written into the statements
    QList<QVariant> m_values;
    QList<QVariant> m_bound; // the values of the write in hand, as they are stored
    QByteArray m_utf8;       // the texts of the statement in hand, as the engine takes them
    // From this place on, the columns are those of the file and the names; an update reads the
    // member's values of them (m_stored) and leaves out those it holds already.
    static constexpr int kStoredFrom = 6;
    QList<QStringView> m_parts; // the record in hand, cut at its separators
    QByteArray m_written;
    int m_birthMonth = -1, m_birthDay = -1, m_greeting = -1, m_firstName = -1, m_lastName = -1, m_fullName = -1;
    QHash<QByteArray, QSqlQuery *> m_statements;
    QSqlQuery *m_lookup = nullptr;
    QSqlQuery *m_stored = nullptr;
    QSqlQuery *m_link = nullptr;
    // New members held back to go in several to a statement: their values (as stored, the
    // same columns for each), addresses and the addresses as the index compares them.
    QList<QVariant> m_heldValues;
    QList<QVariant> m_spareValues; // emptied, with its room, for the values after them
    QByteArray m_heldMarks;
    int m_heldRows = 0;
    int m_rowsPerInsert = 1;
    QStringList m_heldAddresses;
    QList<Refused> m_heldRecords; // the records they came from, for a refusal
    QList<Refused> m_refused;
    QSet<size_t> m_heldKeys; // their addresses, hashed as m_known holds them
    // The addresses of the list's members (the run's own new ones with them) and exclusions, each
    // hashed as the list's index compares it: an address whose hash is not here is a new member
    // and no exclusion, and needs no look-up. A hash that is here is looked up as ever.
    QSet<size_t> m_known;
    qint64 m_knownMembers = -1, m_knownRemovals = -1; // the last ids read into it; -1 before the first
    enum class Knowing { Undecided, Kept, NotKept };
    Knowing m_knowing = Knowing::Undecided;
    int m_expected = 0; // the records the run will be given, when told
    QHash<QByteArray, QSqlQuery *> m_inserts; // by marks and number of rows
    int m_batches = 0;
    qint64 m_importId = 0; // the run's row in MemberImport, while it is kept
    CutImport m_tracked;
    QString m_keptRoom; // the file that holds room for the run's last write, while it is kept
    int m_done = 0;        // records done, written or not
    int m_doneInCommit = 0; // the records done that the commit in hand brings
    int m_committedDone = 0;
    bool m_complete = false;
    bool m_lastBatch = false;
    QVariant m_cacheSize; // the connection's own, put back at the end of the run
    std::unique_ptr<DbBatch> m_batch;
    QString m_longName;
};

// ---- What an import left out ----

// The records an import did not import, in the order the file gives them, and why. The end of
// the import tells them by count, naming the first of each kind, whatever the boxes on the way
// were answered, and offers them for saving (InvalidRecordsText). What an import left out is
// found in the list once it has ended (LeftOutOf), never counted on the way.
class LeftOut
{
public:
    enum Why {
        InvalidAddress, // the address test refused it
        LongAddress,    // its address is longer than a member's address may be
        LongName,       // one of its names is longer than its field may hold (failure: LongNameOf)
        Failed,         // an error stopped it and the import went on without it (Ignore)
    };
    // `position`: the record's place among the records of the run (1 for the first); `name`: what
    // the user knows the record by (RecordName); `failure`: what stopped it, for Failed.
    void add(Why why, int position, const QString &record, const QString &name, const QString &failure = QString());
    bool isEmpty() const { return m_entries.isEmpty(); }
    int count(Why why) const;
    // The records, in the order of the file.
    QStringList records() const;
    // What was left out of the first `done` records: the part of an import cut off after them
    // that is not in the list although the import got through it.
    LeftOut upTo(int done) const;
    // What the user is told: a sentence for each kind, how many records were not imported and
    // why, and (but for invalid addresses, which are offered for saving as they always were)
    // the first of them by name. Empty when nothing was left out.
    QString Told() const;

private:
    struct Entry {
        Why why;
        int position;
        QString record;
        QString name;
        QString failure;
    };
    QList<Entry> m_entries;
};

// What the user knows a record by: its address, or, where it has none, its values.
QString RecordName(const QString &record, int emailPosition);

// The place of the address among the values of a record, as the mapping gives it (0 when it maps
// none).
int EmailPositionOf(const QStringList &mapping);

// What an import into the list left out, as the file and the list tell it once the import has
// ended, however it ended: each record of the run (`records` from `first` on, the empty ones
// passed over, as the run is given them; positions from 1) is looked for in the list by its
// address, as the record step matches it. A record whose address is none, or too long for a
// member's, is left out for that; one whose member is not in the list, or is not as the run
// leaves a member, is left out as failed, with the words of what stopped it (`failureOf` its
// position). As the run leaves a member: in the group (`groupId` from 1 on) when the import is
// into one, and, with `updatedOn` (when the run updates members or would have asked), entered
// that day or with no entry date. Reads from one state of the file, while no transaction of the
// run is open.
LeftOut LeftOutOf(const Db &db, qint32 listId, qint32 groupId, int emailPosition, const QStringList &records, int first,
                  const QString &updatedOn, const std::function<QString(int)> &failureOf,
                  const QHash<int, QString> &longNames = {});

// The imports whose rows are still there, oldest first.
QList<CutImport> CutImports(const Db &db);
// What the user is told of one: how far it went, what of the records it got through is not in
// the list (leftOut, those of the first `done` records), and what importing the file again does.
QString CutImportMessage(const CutImport &cut, const LeftOut &leftOut = LeftOut());
// What the user is told of an import that a write refused for want of room ended: the failure
// (the disk is full, and the file), then how far the import went as CutImportMessage says it.
QString FullDiskMessage(const BvnError &failure, const CutImport &cut, const LeftOut &leftOut = LeftOut());
// The file by which a tracked run keeps room for its last write on the database's disk; the run
// takes it away when it goes, and a crash leaves it for the next start to take away.
QString KeptRoomPath(const Db &db);
// Deletes its row, once the user has been told.
void ForgetCutImport(const Db &db, const CutImport &cut);
// The same, for a cut the user has just been told of, when the file lets it: while another
// program holds the file past the wait, the disk has no room or the file may only be read, the
// row stays, marked as told (ToldCutsPath), and goes without a word at the next TellCutImports
// (the end of the next import, the next start). One cut, one telling.
void ForgetToldCutImport(const Db &db, const CutImport &cut);
// Tells each cut import through `tell`, once, and deletes its row as ForgetToldCutImport does;
// a row marked as told is only deleted. True when there were any.
bool TellCutImports(const Db &db, const std::function<void(const CutImport &)> &tell);
// Where the cut imports told whose rows could not yet be deleted are noted, beside the database.
QString ToldCutsPath(const Db &db);
// Takes away what an import that no longer runs left in the folders: the hand-over file, also
// under the temporary name it is written under, and the room kept beside the database. Only
// for a start that knows no import runs: one that holds the user's one main window.
void RemoveLeftovers(const Db &db);

// The value the progress bar shows for record i of the records up to the last index L: from 25
// to 100; 100 when there is one record only.
int ProgressOf(int i, int last);

// The records left out (LeftOut::records) as a CSV file: the mapping names as a header line, then one line per
// record, each value in double quotes with its own double quotes doubled, lines ended by CR LF
// but the last.
QString InvalidRecordsText(const QStringList &mapping, const QStringList &records);

// The message offering the rejected records for saving.
QString InvalidRecordsMessage(int count);
// The message at the end of an import that left records out: what LeftOut::Told says, then the
// offer to save them; for records rejected for their address alone, InvalidRecordsMessage.
QString LeftOutMessage(const LeftOut &leftOut);

}
