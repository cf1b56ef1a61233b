#pragma once

#include <QFile>
#include <QString>

// The job a sender works on. The main program and response processing hand a job over as
// default.pub and publish.dat; once the sender has found the job sound it takes it by renaming
// both into names of its own (sending.pub, sending.dat), so that a job handed over while it runs
// waits beside it and is never written over. The job stays there until every line of it is
// recorded or reported: a run that ends for any reason leaves it for the next start, which
// takes it before any job handed over since. sending.pos tells how far a run came, so that a
// run that was killed is picked up after its last finished line; the send journal covers the
// message that was on the wire.
//
// Every function here is called with the hand-over lock held, except notePosition.
class clsSenderJob
{
public:
    static QString pubPath();
    static QString datPath();
    static QString posPath();

    // Where the job to take lies: the sender's own names when an earlier run left a job there,
    // else the names of a job handed over. dat is empty when the job has no recipients file.
    struct Files {
        QString pub;
        QString dat;
        bool own = false;
    };
    static Files locate();
    // A job is waiting (its description is there).
    static bool waiting();

    // Renames a job handed over into the sender's own names. Throws BvnError when it cannot.
    static void take(const Files &files);

    // The line to go on from: the one after the last finished line a killed run noted, when the
    // note belongs to this recipients file; else 0.
    static qint32 resumeLine(qint64 datSize);

    // Notes that every line before `line` is done; the note is written in place.
    void notePosition(qint32 line, qint64 datSize);
    void close();

    // The lines still to send become the job's recipients file; no lines end the job. Throws
    // BvnError when the file cannot be written.
    static void keepRest(const QString &rest);
    // The job is done: its three files go.
    static void finish();

private:
    QFile m_pos;
};
