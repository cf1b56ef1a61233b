#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace modSenderJobs {
struct Note;
enum class KeptFor;
}

// The job a sender works on. The main program and response processing hand a job over as
// default.pub and publish.dat; once the sender has read its recipients it takes it by renaming
// both into names of its own (modSenderJobs: sending.pub and sending.dat, or sending<n>.* while
// earlier jobs are still held), so that a job handed over while it runs waits beside it and is
// never written over. The job stays there until every line of it is recorded or reported: a run
// that ends for any reason leaves it for the next start, which takes the jobs held before any job
// handed over since. A job kept because its mail server could not be reached, its content or its
// description could not be used, or it has lost a file, is passed over for the rest of that start,
// so that the jobs after it go out. The
// position note (.pos) tells how far a run came, so that a run that was killed is picked up after
// its last finished line, and names the job, its description and its mailing; the send journal
// covers the message that was on the wire.
//
// Every function that looks at or moves a job handed over (locate, keepPart, waiting, and take
// of a job not yet under the sender's names) is called with the hand-over lock held; the rest
// work on the sender's own names, which only the sender that holds its claim on the folder
// writes.
class clsSenderJob
{
public:
    // The files of the job numbered `number` (1: sending.pub, sending.dat, sending.pos).
    static QString pubPath(int number = 1);
    static QString datPath(int number = 1);
    static QString posPath(int number = 1);
    // The recipients file of a job that is done, while the rest of it is cleared away.
    static QString donePath(int number = 1);

    // Where the job to take lies: the first job under the sender's names that is not passed over,
    // else the names of a job handed over and the number it is to be taken into. dat is empty
    // when the job has no recipients file. A job held that has lost a file names it in missing.
    struct Files {
        QString pub;
        QString dat;
        bool own = false;
        int number = 1;
        QStringList missing;
    };
    static Files locate(const QList<int> &passOver = {});
    // A job handed over that lost one of its files (locate names the other in missing) is taken
    // into the sender's names as it is, with a mark that names it, so that it is told and kept
    // while the jobs after it go. files then names the job held. Throws BvnError when it cannot.
    static void keepPart(Files &files);
    // A job is waiting (a file of one handed over is there, or a job under the sender's names),
    // other than those passed over.
    static bool waiting(const QList<int> &passOver = {});

    // Moves a job handed over into the sender's names, or finishes the move a take cut short
    // began, and gives the job its mark unless it has one. members: the lines it has still to
    // send. Returns the job as its mark names it. Throws BvnError when it cannot.
    static QString take(const Files &files, qint64 datSize, qint32 members);

    explicit clsSenderJob(int number = 1) : m_number(number) {}
    // The job this object works on.
    void setNumber(int number);
    int number() const { return m_number; }
    // The job as its mark names it; empty when it has none.
    QString name() const;

    // The line to go on from: the one after the last finished line a killed run noted, when the
    // note belongs to this recipients file; else 0.
    qint32 resumeLine(qint64 datSize) const;
    // The position note tells of a recipients file of another size than this one: the file was
    // changed or damaged after a run noted how far it came, so it cannot tell who is still to
    // receive the mailing. False without a note, or with one that cannot be read.
    bool noteDisagrees(qint64 datSize) const;
    // A run of this job noted how far it came and did not end in order (it was killed).
    bool hasNote() const;

    // Notes that every line before `line` is done, `left` members still to receive the mailing;
    // the note is written in place.
    void notePosition(qint32 line, qint64 datSize, qint32 left = -1);
    void close();

    // Records in the job's mark why it is kept (KeptFor::Nothing: it is not), for the main
    // program to tell; a job without a mark has nowhere to keep it. Throws BvnError when the note
    // cannot be written.
    void noteKept(modSenderJobs::KeptFor why, const QString &detail = QString());

    // The lines still to send become the job's recipients file; no lines end the job. Throws
    // BvnError when the file cannot be written.
    void keepRest(const QString &rest);
    // The job is done (or dropped): its files go.
    void finish();

private:
    static void writeNote(int number, const modSenderJobs::Note &note);
    void writeNoteLine(const modSenderJobs::Note &note);

    int m_number = 1;
    QFile m_pos;
};
