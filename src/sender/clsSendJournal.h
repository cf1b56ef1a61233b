#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The sender's note of the messages on the wire (sending.jnl in the hand-over folder). Before
// the end of a message's data goes out, the member is noted as in flight; once the message's
// IssueMember row is committed (or the server refused the message) the note is settled. A
// note that is still there when a sender starts tells of a run that ended between the two:
// the server may have taken that message without its row being written, so the new run
// records the member once, tells of the uncertain delivery and never sends it again.
//
// A confirmation mail gets no row; its note names its job as the job's mark does, the size of the
// recipients file and the number of its line in it, and a digest of the line, which finds the line
// again once the file is written anew. A note left behind keeps that line from going again.
//
// The file is a log: a line "+<IssueID>\x02<address>" (a confirmation's with "\x02<job>\x02<size>
// \x02<line>\x02<digest>" after it) notes a message, the same line with "-" settles that note, and
// now and then the file is made anew with the open notes alone. Each line is one write of its own, so a note the program made survives the
// program being killed the next moment. The file is not forced to the disk for each message:
// that costs a disk round trip (milliseconds here), more than a whole message, and the
// IssueMember row the note pairs with is committed on the same terms (WAL, synchronous=NORMAL).
class clsSendJournal
{
public:
    struct Note {
        Note(qint32 issue = 0, const QString &to = QString()) : issueID(issue), address(to) {}
        // A confirmation mail's: its job, the recipients file's size, its line and digestOf(that line).
        static Note confirmation(const QString &to, const QString &job, qint64 datSize, qint32 line,
                                 const QByteArray &digest)
        {
            Note n(0, to);
            n.job = job;
            n.datSize = datSize;
            n.line = line;
            n.digest = digest;
            return n;
        }
        qint32 issueID = 0;
        QString address;
        QString job;
        qint64 datSize = -1;
        qint32 line = -1;
        QByteArray digest;
        bool custom() const { return !job.isEmpty(); }
        bool operator==(const Note &o) const
        {
            return issueID == o.issueID && address == o.address && job == o.job && datSize == o.datSize
                   && line == o.line && digest == o.digest;
        }
    };
    static QByteArray digestOf(const QString &line);

    clsSendJournal() = default;
    ~clsSendJournal();
    clsSendJournal(const clsSendJournal &) = delete;
    clsSendJournal &operator=(const clsSendJournal &) = delete;

    static QString defaultPath(); // sending.jnl in the hand-over folder

    void setPath(const QString &path);
    const QString &path() const { return m_path; }

    // The notes an earlier run left behind, oldest first (empty when there is no file). With
    // damaged given, it tells whether the file could not be read whole: it cannot be opened, or
    // a complete line of it is no note (the last line a run ended in the middle of is not).
    QList<Note> leftBehind(bool *damaged = nullptr) const;

    // Makes the file when it is not there, so that a run which does not end in order always
    // leaves one behind: a job whose run was killed and that has none lost it since.
    void ensureFile();

    // Throw BvnError when the file cannot be written.
    void noteInFlight(const Note &note);
    void noteInFlight(qint32 issueID, const QString &address) { noteInFlight(Note{issueID, address}); }
    // Settles the note of that message.
    void settle(const Note &note);
    void settle(qint32 issueID, const QString &address) { settle(Note{issueID, address}); }
    // Settles every note, those left behind included, but the ones given, which stay open.
    void retain(const QList<Note> &notes);
    void clear() { retain({}); }
    void close();
    // Closes the file and removes it when it holds no open note, of this run or an earlier one,
    // so that nothing is left of it once the sender has nothing more to do. Returns whether the
    // file is gone.
    bool removeIfSettled();

    int open() const { return int(m_open.size()); }

private:
    void ensureOpen();
    void append(const QByteArray &line);
    void empty();
    void compact();

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    QList<Note> m_open;
};
