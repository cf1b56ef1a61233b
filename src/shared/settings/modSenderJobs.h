#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The mailings the sender holds in the hand-over folder. The sender takes a job handed over
// (default.pub and publish.dat) into names of its own once it has read its recipients, numbered in
// the order taken: number 1 is sending.pub, sending.dat and sending.pos, number n sending<n>.pub,
// .dat and .pos. A job stays there until every line of it is sent or reported, or the user drops
// it: the one being sent, the rest of a run that ended before its last line, one kept because its
// mail server could not be reached or its content or settings could not be read, and one that has
// lost a file, which is told at every start.
// A job that is done first has its recipients file renamed to .done, so that what a run ended in
// the middle of its clearing away is never taken for a job that lost its recipients.
//
// The position note (.pos) is the job's own record. Its first line, rewritten in place, tells how
// far the runs came: the size of the recipients file it belongs to, the line to go on from and the
// members still to receive the mailing; while the recipients file is written anew, it tells the
// same of the file before as well. After it, written once as the job is taken, the job's mark
// names the job (its number and a token of its own), the description it was taken with (by a
// digest of its bytes) and the mailing (title, subject, issue, list), so that each file of a job is
// known to be this job's and a job that has lost a file can still be named. When the sender keeps
// the job it adds why (KeptFor), and takes it out again when a run takes the job: the note is then
// written anew whole.
//
// The main program reads what waits here to tell the user, and never writes here.
namespace modSenderJobs {

// The file of job `number` with the extension given ("pub", "dat", "pos", "done").
QString path(int number, const QString &extension);

// The numbers of the jobs held with their recipients file, in the order taken.
QList<int> numbers();
// The numbers of every job held, those that have lost a file included: any of the three files
// there, and no mark of a job that is done.
QList<int> jobNumbers();
// Every number that has a file of any of the four kinds, in order: leftovers of a finished job
// included.
QList<int> allNumbers();

// What a box tells of a mailing.
struct Summary {
    QString publicationTitle;
    QString subjectLine;
    qint32 issueID = 0;
    qint32 mailingListID = 0;
    qint32 members = 0; // recipient lines still to send; -1 when no file of a job held tells
    // With no description and no mark to name it, an issue's recipients file still names its
    // issue on every line: the first address, by which the records tell its list.
    QString firstAddress;
};

// Why the sender keeps a job it holds, as the job's mark records it when the sender keeps it;
// nothing while a run has it (one sends it now, or the last ended before its end: a stop, a kill).
enum class KeptFor {
    Nothing,
    Server,  // its mail server could not be reached
    Content, // a page, a text or an attachment it names cannot be read
    File,    // a file of the job is lost or damaged
};

// A job's position note as read.
struct Note {
    bool present = false; // the file is there and its first line could be read
    qint64 size = -1;
    qint32 line = 0;
    qint32 left = -1;     // -1: a note of an older sender, which did not count them
    // The recipients file before the one being written, while it is.
    qint64 formerSize = -1;
    qint32 formerLine = 0;
    qint32 formerLeft = -1;
    // The mark; empty in a note of an older sender.
    QString job;          // "<number> <token>"
    QString description;  // descriptionDigest() of the description file
    Summary mailing;      // members not set
    KeptFor kept = KeptFor::Nothing;
    QString keptDetail;   // what the box that kept it named: the server, the files and why

    // The line to go on from, and the members left there, for a recipients file of datSize
    // bytes: a note of another recipients file counts for nothing (0, and -1 left).
    qint32 lineFor(qint64 datSize) const
    {
        return size == datSize ? line : formerSize == datSize ? formerLine : 0;
    }
    qint32 leftFor(qint64 datSize) const
    {
        return size == datSize ? left : formerSize == datSize ? formerLeft : -1;
    }
};
Note note(int number);
// The first line of a note, always noteLineWidth bytes long, so that one write in place replaces
// it; with the mark after it when the note is made whole.
constexpr int noteLineWidth = 128;
QByteArray noteLine(const Note &note);
QByteArray noteBytes(const Note &note);

// The line to go on from that job's position note gives, when the note belongs to a recipients
// file of datSize bytes; else 0.
qint32 notedLine(int number, qint64 datSize);
// The note belongs to another recipients file than one of datSize bytes: the file was changed or
// damaged since. False without a note, or with one that cannot be read.
bool noteDisagrees(int number, qint64 datSize);
// Whether a job named as its mark names it is held: its number is in use by that very job.
bool isHeld(const QString &job);

// What names a description file in a job's mark.
QString descriptionDigest(const QByteArray &bytes);
// Complete, non-empty lines of a recipients file from line `from` on (a last line without its
// CR LF is not sent).
qint32 membersIn(const QByteArray &recipients, qint32 from = 0);

// The description of a job and its lines still to send (from the line its position note gives
// when number is a job held here; pass 0 for a job handed over). Files that cannot be read give
// what could be read; of a job held, what its position note names stands in for them.
Summary summarize(const QString &pub, const QString &dat, int number = 0);
// What the main program tells of job `number` as its files and the sender stand now: a file it
// has lost, as the sender names it (missingText); the reason the sender recorded when it kept it;
// that the sender is sending it, when one holds its claim (claimPath) and recorded no reason; else
// that the reason is not known (a run that was stopped or killed, or an earlier version's sender,
// which recorded none).
QString heldText(int number);
// The files of job `number` among `missing` (its description, its recipients file) that it has
// lost, named as the sender and the main program tell them: "its recipients file, sending2.dat,
// is missing".
QString missingText(int number, const QStringList &missing);

// The lock file the sender that works on the hand-over folder holds (modSenderInstance).
QString claimPath();

// A sender holds its claim on the hand-over folder (sender.lock): the process its lock file names
// still runs. A sender at work takes a job handed over once the one it sends is done.
bool senderAtWork();
// The confirmation mails that response processing saved for a list and has not put in place yet:
// their jobs wait staged under their own numbers (modHandOver::stagedJobPath), marked in the main
// database, until the hand-over folder is free. The members they go to, counted from the staged
// recipients of each marked job.
qint32 confirmationsWaiting(const Db &db, qint32 mailingListID);

// A mailing that only its recipients name (its issue, no title or subject) named as the main
// database records it: the issue's subject and publication, and the list of its first member.
void nameFromRecords(Summary &job, const Db &db);
// The lines a box shows of a mailing: what it is, its list (by name where one is given) and the
// members still to receive it (when they are known).
QString describe(const Summary &job, const QString &listName);

}
