#pragma once

#include "shared/settings/modMemberFields.h"
#include "shared/settings/Db.h"
#include "shared/settings/modSenderJobs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the sender reads and writes of the main database: the members of the job's list, the
// merge defaults of its template, the record of every message that went out (IssueMember)
// and the record of the run (Session).
//
// The member look-ups of a pass are statements prepared when the pass begins, not queries built
// per message, and read the members of many lines at once. Every write is committed at once, so
// that the record of a message exists the moment it has gone out.
class clsSenderData
{
public:
    clsSenderData();
    ~clsSenderData();
    clsSenderData(const clsSenderData &) = delete;
    clsSenderData &operator=(const clsSenderData &) = delete;

    // Opens bvn.mdb shared for reading and writing. Throws BvnError.
    void open(const QString &path);
    // Asked while a write, or the open's look at the file, waits for another program
    // (Db::OpenOptions::keepWaiting), from the next open on.
    void setKeepWaiting(std::function<bool()> keepWaiting) { m_keepWaiting = std::move(keepWaiting); }
    void close();
    bool isOpen() const;
    QString name() const;

    // The Member fields in table order, with the kind that decides how each is merged.
    const QVector<modMemberFields::Field> &memberFields() const { return m_fields; }
    QStringList memberFieldNames() const;

    // Prepares the look-ups of one pass and loads the template's merge defaults. fields: the
    // fields (by index) whose values the pass merges; a member found then holds those and
    // _TextOnly, the others stay empty. Without it every field is read.
    void beginPass(qint32 mailingListID, qint32 templateID, const std::optional<QVector<int>> &fields = std::nullopt);
    void endPass();

    struct Member {
        bool found = false;
        QVector<QVariant> values; // by field, in table order
        qint32 textOnly = 0;      // 1 when the member wants plain text
    };
    Member findMember(const QString &address);
    // Reads the members of many addresses (the next lines of a job) in one statement: each
    // findMember of one of them in the next second takes what was read, once. A member changed
    // meanwhile is read as it was at most a second before its message is made.
    void readMembers(const QStringList &addresses);
    bool holdsMember(const QString &address) const;
    static constexpr int kReadTogether = 64;
    std::optional<QString> mergeDefault(const QString &field) const;

    // One row per issue and address; a second sending brings its When up to date and gives the
    // row the next rowid, so that a row written later always has a higher one than any before it.
    void recordIssueMember(qint32 issueID, const QString &address, const QDateTime &when);
    // The moment a job was handed over, as its files tell it: the last IssueMember row when its
    // members were chosen, or for a description of an earlier version, which does not name it, the
    // time its files were written.
    struct HandedOver {
        qint64 lastRecord = -1;
        QDateTime written;
        bool isValid() const { return lastRecord >= 0 || written.isValid(); }
        // As the job's description and recipients file tell it (either may be missing).
        static HandedOver of(const QString &pub, const QString &dat);
    };
    // The addresses (in lower case) whose row for the issue was written since the hand-over: after
    // its last row, or else in its second or later (a row of the same second may be either).
    QSet<QString> recordedSince(qint32 issueID, const HandedOver &since);
    void addSession(qint32 issueID, const QDateTime &start, const QDateTime &end, qint32 successful, qint32 failure);
    // The same row, unless the table holds one with all five values already: the row of a run
    // that a start writes for it, which may have got in before that start was ended.
    void addSessionUnlessRecorded(qint32 issueID, const QDateTime &start, const QDateTime &end, qint32 successful,
                                  qint32 failure);
    // The list's name; empty when the list has no row (or the database is not open).
    QString mailingListName(qint32 mailingListID) const;
    // A mailing that only its recipients name, named as this database records it.
    void nameMailing(modSenderJobs::Summary &job) const;

private:
    [[noreturn]] void fail(const QSqlQuery &q, const QString &what) const;

    QString m_connection;
    std::function<bool()> m_keepWaiting;
    Db m_db;
    QVector<modMemberFields::Field> m_fields;
    int m_textOnlyField = -1;
    qint32 m_mailingListID = 0;
    QHash<QString, QString> m_defaults; // field name in lower case -> value
    std::optional<QSqlQuery> m_member;
    QVector<int> m_memberColumns; // the field of each column the look-up reads
    std::optional<QSqlQuery> m_members; // the look-up of kReadTogether addresses
    QHash<QString, Member> m_read;      // by address as the engine compares it (ASCII letters in lower case)
    QElapsedTimer m_readAt;
    // The record of a message: statements of the engine's own, prepared once, in one
    // transaction a message. They run for every message, and the driver's own work around a
    // statement costs more than the statement.
    struct Statement;
    Statement &statement(std::unique_ptr<Statement> &s, const char *sql);
    [[noreturn]] void failRecord(int code) const;
    std::unique_ptr<Statement> m_beginSent;
    std::unique_ptr<Statement> m_findSent;
    std::unique_ptr<Statement> m_touchSent;
    std::unique_ptr<Statement> m_addSent;
    std::unique_ptr<Statement> m_commitSent;
};
