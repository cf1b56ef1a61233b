#pragma once

#include <QList>
#include <QString>

// The mailings the sender holds in the hand-over folder. The sender takes a job handed over
// (default.pub and publish.dat) into names of its own once it has found it sound, numbered in the
// order taken: number 1 is sending.pub, sending.dat and sending.pos, number n sending<n>.pub,
// .dat and .pos. A job stays there until every line of it is sent or reported, or the user drops
// it: the one being sent, the rest of a run that ended before its last line, and one kept
// because its mail server could not be reached. The position note (.pos) tells how far a run
// came: the size of the recipients file it belongs to and the line to go on from.
//
// The main program reads what waits here to tell the user, and never writes here.
namespace modSenderJobs {

// The file of job `number` with the extension given ("pub", "dat", "pos").
QString path(int number, const QString &extension);

// The numbers of the jobs held (those with a recipients file), in the order taken.
QList<int> numbers();
// Every number that has a file of any of the three kinds, in order: leftovers of a finished job
// included.
QList<int> allNumbers();

// The line to go on from that job's position note gives, when the note belongs to a recipients
// file of datSize bytes; else 0.
qint32 notedLine(int number, qint64 datSize);
// The size of the recipients file that job's position note belongs to; -1 without a note, or
// with one that cannot be read.
qint64 notedSize(int number);

// What a box tells of a mailing.
struct Summary {
    QString publicationTitle;
    QString subjectLine;
    qint32 issueID = 0;
    qint32 mailingListID = 0;
    qint32 members = 0; // recipient lines still to send
};
// The description of a job and its lines still to send (from the line its position note gives
// when number is a job held here; pass 0 for a job handed over). Files that cannot be read give
// what could be read.
Summary summarize(const QString &pub, const QString &dat, int number = 0);
// The lines a box shows of a mailing: what it is, its list (by name where one is given) and the
// members still to receive it.
QString describe(const Summary &job, const QString &listName);

}
