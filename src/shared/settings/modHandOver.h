#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// The hand-over files through which a mailing passes from the main program (and from response
// processing) to the sender, in the Temp folder of the application data folder:
//
//   default.pub  the job: an INI file, section [Publish]
//   publish.dat  the recipient lines: "<IssueID>\x02<address>" or custom lines
//                "!bvncustom!<address>\x02<text>\x02<HTML>\x02<subject>"
//   email.pvn    the recipients for the delivery service (header line, TAB-separated values)
//   params.txt   the mailing's parameters for the delivery service
//
// default.pub and publish.dat, which the sender reads, are UTF-8 without a byte-order mark, so
// that any character of an article or a member's name reaches the sender intact; the two files
// of the delivery service stay Windows-1252. Lines end with CR LF (the last line of params.txt
// excepted). The folder holds one job handed over at a time; the sender takes each job into names
// of its own (modSenderJobs), one that cannot go yet included, and keeps it there until every line
// is sent or reported, so that the next job can be handed over while it runs or waits. A job handed over and not yet
// taken is replaced only when the user says so, and one of which a single file is there never.
namespace modHandOver {

// The hand-over folder, with a trailing '/', created when missing.
QString folder();
QString defaultPubPath();
QString publishDatPath();
QString emailPvnPath();
QString paramsTxtPath();

inline constexpr char16_t FieldSeparator = 2; // between the fields of a publish.dat line
inline constexpr char16_t LineBreak = 0;      // a CR LF inside a field of a custom line
const QString &customMark();                  // "!bvncustom!"
const QString &previewPrefix();               // "PREVIEW SAMPLE: "

// One job for the sender (default.pub). Zero ids and empty paths are keys not written.
struct JobDescription {
    QString publicationTitle;
    qint32 templateID = 0;
    qint32 mailingListID = 0;
    qint32 publicationID = 0;
    QString subjectLine;
    qint32 issueID = 0;   // issue mailings only: not for proof copies and greeting cards
    QString html;         // full paths of the mail versions; a file that does not exist
    QString text;         //   is left out of the job
    QString attachment;
    // The last row of IssueMember when the recipients were chosen (lastRecord), or -1 for none:
    // a member with a row after it was reached since, and is not sent the mailing again; a row
    // up to it (a resend) is no reason to leave a member out, however close in time.
    qint64 lastRecord = -1;
};

// Deletes default.pub and writes the job's keys in their fixed order. An issue mailing and a
// proof copy write PublicationTitle, TemplateID, MailingListID, PublicationID and SubjectLine
// always, IssueID when not 0, HTML, Text and Attachment when their files exist, and LastRecord
// last when it is given (a description without it is one of an earlier version).
void writeDefaultPub(const JobDescription &job, const QString &path = QString());

// The key of the job's last IssueMember row before its recipients were chosen.
const QString &lastRecordKey(); // "LastRecord"
// The last row of IssueMember that `db` holds (its rowid, 0 for none). Every row written after
// this moment has a higher one: the sender gives a row it writes or writes again the next
// number, and no program removes rows of IssueMember.
qint64 lastRecord(const Db &db);
// A description's LastRecord; -1 when it has none (one of an earlier version) or it is no number.
class JobKeys;
qint64 lastRecordOf(const JobKeys &keys);

// A job waits in the hand-over folder: its description or its recipients file is there. Both
// programs that hand over put the recipients first and the description after, holding the
// hand-over lock, so one file alone is a job whose hand-over was cut short: a job waiting all the
// same, never an empty place to write over.
bool jobWaiting();

// A description may be paired with a recipients file only when no complete line of it is of
// another job: a description of an issue takes no ordinary line of another issue, one of no issue
// (a proof copy, a card) ordinary lines of any, and the description of a confirmation job (no
// title, no subject) no ordinary line at all. A custom line carries its mail whole and goes with
// any job; a line that names no issue by its number is refused on its own when the job is taken.
bool describes(const QByteArray &description, const QByteArray &recipients);
// The description is of a confirmation job (its list, and no issue, no title, no subject): its
// mails are on its lines, content and all. One that names no list tells of no job at all.
bool describesConfirmations(const JobKeys &keys);

// The job of response processing: default.pub with MailingListID alone and publish.dat of custom
// lines. It is staged first under names of its own, confirm<job>.pub and confirm<job>.dat in the
// hand-over folder, <job> the number of its mark in the main database (ConfirmationJob), and put
// in place only once the changes it confirms are saved with that mark: a run that ends before
// leaves staged files without a mark, which are dropped, and one that ends after leaves a marked
// job that the next run puts in place.
QString stagedJobPath(qint64 job, const QString &extension); // "pub" or "dat"
// The numbers of the jobs with a staged file, in order.
QList<qint64> stagedJobs();
// Writes both staged files whole (recipients first), each replacing a file of that name.
void stageConfirmationJob(qint64 job, qint32 mailingListID, const QStringList &customLines);
// Puts what is left of a staged job in place: its recipients as publish.dat, then its description
// as default.pub, so that the sender never finds the description before the recipients. False
// when nothing of it is left to put there, as after an earlier put. The caller holds the hand-over
// lock (clsHandOverLock) and has found no job waiting.
bool placeStagedJob(qint64 job, qint32 mailingListID);
void dropStagedJob(qint64 job);
// Finishes the placement of a confirmation job cut short between its two renames: its recipients
// are publish.dat, its description still staged. True when a description was put beside them.
// The caller holds the hand-over lock.
bool finishCutPlacement();
// What a program that ended while it wrote a file of the hand-over folder whole (WholeFile) left
// there under the file's temporary name. Every file written whole into the folder is named here,
// each with the writer that alone may take its leftovers away, where no write of it can be under
// way:
//   MainWindow    the one main window of the data folder, at its start: a mailing's recipients
//                 (publish.dat, and email.pvn for the delivery service), its params.txt, the
//                 member import's hand-over (~import.txt), the template wizard's page (~preview.htm)
//   HandOverLock  whoever holds the hand-over lock, under which alone these are written: the job's
//                 description (default.pub, by the main window and by response processing) and
//                 response processing's staged jobs (confirm<job>.pub, confirm<job>.dat)
//   Sender        the sender that holds its claim on the folder: the recipients it keeps of a job
//                 it took (sending<n>.dat) and its note of the job's position (sending<n>.pos)
// A file in place is never taken, nor the temporary of a file of another name.
enum class Writer { MainWindow, HandOverLock, Sender };
QStringList leftBehind(Writer writer);
void dropLeftBehind(Writer writer);

// A custom line (without its CR LF): every line break in the text and the HTML (CR LF, CR, LF)
// becomes Chr(0), which the sender reads as CR LF. A field
// cannot carry Chr(2) or a line break of the subject, so those are removed from it.
QString customLine(const QString &address, const QString &text, const QString &html, const QString &subject);

// An ordinary line (without its CR LF).
QString ordinaryLine(qint32 issueID, const QString &address);

// params.txt of a delivery-service mailing, written in one piece.
void writeParamsTxt(const QString &subject, const QString &pvnEmail, const QString &path = QString());

// The mail versions the renderer leaves in the data folder's Preview folder.
// dataFolder ends with '/'; date is yyyymmdd; extension without the dot.
QString htmlVersionPath(const QString &dataFolder, qint32 publicationID, const QString &webFileName,
                        const QString &date, const QString &extension);
QString textVersionPath(const QString &dataFolder, qint32 publicationID, const QString &date);

// A hand-over file or mail version as text: UTF-8 when the bytes are valid UTF-8 (a byte-order
// mark dropped), else Windows-1252, as a job left by an older main program is.
QString decodeText(const QByteArray &bytes);

// The keys of default.pub as the sender reads them: section and key names without regard to
// case, a value cut to 254 characters, a value that is exactly "XXX" (or a key that is missing)
// empty. Throws BvnError when the file cannot be read.
class JobKeys
{
public:
    static JobKeys read(const QString &path);
    static JobKeys parse(const QByteArray &bytes);
    QString value(const QString &key) const;
    // The file's whole text, to put the job back when the run cannot go on with it.
    const QString &text() const { return m_text; }

private:
    QString m_text;
    QList<QPair<QString, QString>> m_keys;
};

// Reading publish.dat: the text split at CR LF. The last element is always the empty piece
// after the last line, so the upper index is the number of lines; a last line that lacks its
// CR LF is a line all the same.
QStringList splitRecipients(const QString &recipients);

bool isCustomLine(const QString &line);

struct CustomLine {
    QString address;
    QString text;
    QString html;
    QString subject;
};
CustomLine parseCustomLine(const QString &line);

struct OrdinaryLine {
    QString issueID; // the text before the first Chr(2); the caller converts it
    QString address;
};
OrdinaryLine parseOrdinaryLine(const QString &line);

// An address a message can go to: one '@' between a local part and a domain with a dot inside,
// nothing that would end or split the envelope's address. Kept wider than the address test of
// the member forms, so that no address those forms take is refused for its form.
bool isUsableAddress(const QString &address);
// Why the sender sends nothing to this address, worded to follow "<address>: not sent, "
// (not usable, or longer than a mail server takes); empty when it sends. A mailing counts a
// recipient only when this is empty.
QString addressFault(const QString &address);
// A value as a report line names it: on one line, and cut short, with its length, when long.
QString shownValue(const QString &value);

// Appends lines to the report of the messages that did not go out (email_errors.dat in the
// data folder, which ends with '/'), each as its own line in UTF-8, taking each off `lines` once
// it is written: after a BvnError (the file cannot be opened or written) `lines` holds what is
// left. A report of an earlier version, in Windows-1252, is put into UTF-8 first.
void appendErrorReport(const QString &dataFolder, QStringList &lines);

}
