/*
 * Reads the state of sending jobs from the files of the hand-over folder and puts it into words
 * for the user. A job is a number whose files share a base name: pub holds the description, dat
 * the recipients, pos the note of progress, and done takes the job out of the open ones. The note
 * is parsed and formed here, and a summary joins it with the description and the recipients still
 * to come; the database can then fill in missing names before the summary becomes text. Nothing is
 * cached and no file is written here, so two calls in a row may see different states while a
 * sender works.
 */
#include "shared/settings/modSenderJobs.h"

#include "shared/settings/Db.h"
#include "shared/settings/modHandOver.h"
#include "shared/settings/modLockFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>


namespace modSenderJobs {

namespace {

const QString kSection = QStringLiteral("[Publish]");

// The numbers that have a file matching `extensions`, in order.
QList<int> numbersWith(const QString &extensions)
{
    // The number has no leading zero and at most nine digits, so the largest, 999999999, still
    // fits an int and toInt below cannot overflow.
    static const QRegularExpression name(QStringLiteral("^sending([1-9][0-9]{0,8})?\\.(pub|dat|pos|done)$"));
    QList<int> out;
    const QStringList files = QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch() || !extensions.split(QLatin1Char(' ')).contains(m.captured(2)))
            continue;
        // Plain "sending.dat" belongs to job 1 and "sending2.dat" to job 2; path() builds names by
        // the same rule, and the two must change together.
        const int number = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        if (number == 1 && !m.captured(1).isEmpty())
            continue; // "sending1" is no name of ours: number 1 is plain "sending"
        // A job usually has several files, so sending3.pub and sending3.dat must give 3 once.
        if (!out.contains(number))
            out << number;
    }
    // The folder lists by name, which puts sending10 before sending2; sorting the numbers puts 2
    // before 10.
    std::sort(out.begin(), out.end());
    return out;
}

// KeptFor as the mark spells it.
const QList<QPair<KeptFor, QString>> &keptNames()
{
    // noteBytes writes these words and note() looks them up again. If a spelling changes, marks
    // already on disk no longer match and their jobs lose the recorded reason.
    static const QList<QPair<KeptFor, QString>> names{{KeptFor::Server, QStringLiteral("server")},
                                                      {KeptFor::Content, QStringLiteral("content")},
                                                      {KeptFor::File, QStringLiteral("file")}};
    return names;
}

// Why the sender keeps a job, naming what it named when it kept it; empty when it recorded no reason.
QString keptText(const Note &note)
{
    const QString detail = note.keptDetail.trimmed();
    switch (note.kept) {
    case KeptFor::Server:
        return detail.isEmpty() ? QStringLiteral("Kept: its mail server could not be reached.")
                                : QStringLiteral("Kept: its mail server %1 could not be reached.").arg(detail);
    case KeptFor::Content:
        return detail.isEmpty() ? QStringLiteral("Kept: its content (a page, a text or an attachment) cannot be read.")
                                : QStringLiteral("Kept: its content cannot be read: %1.").arg(detail);
    case KeptFor::File:
        return detail.isEmpty() ? QStringLiteral("Kept: a file of the mailing is lost or damaged.")
                                : QStringLiteral("Kept: %1.").arg(detail);
    case KeptFor::Nothing:
        break;
    }
    // Reached when nothing was recorded. heldText takes the empty text as a sign to look for
    // another explanation.
    return QString();
}

// The mark holds one key per line. A line break inside a subject would end its value early and let
// the rest be read as a key of its own, so each CR and LF becomes a space.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

}

QString path(int number, const QString &extension)
{
    const QString base = number == 1 ? QStringLiteral("sending") : QStringLiteral("sending%1").arg(number);
    // The folder and the name are joined without a separator, so modHandOver::folder() has to end
    // with one.
    return modHandOver::folder() + base + QLatin1Char('.') + extension;
}

// Looks for the recipients file alone: a job that has lost it is missing here, and one with a done
// mark is still included.
QList<int> numbers()
{
    return numbersWith(QStringLiteral("dat"));
}

QList<int> jobNumbers()
{
    QList<int> out = numbersWith(QStringLiteral("pub dat pos"));
    // The done marks are read after the other files, so a job that finishes between the two
    // listings is left out rather than reported as open. With sending.dat, sending2.pos and
    // sending2.done in the folder, the result is 1 alone.
    const QList<int> done = numbersWith(QStringLiteral("done"));
    out.removeIf([&](int n) { return done.contains(n); });
    return out;
}

// A number counts here as long as any one of its four files exists, a lone done mark included.
QList<int> allNumbers()
{
    return numbersWith(QStringLiteral("pub dat pos done"));
}

qint32 membersIn(const QByteArray &bytes, qint32 from)
{
    qint32 line = 0;
    qint32 count = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            return count;
        if (line >= from && end > start)
            ++count;
        // Empty lines move the line number on as well, because `from` is a position in the file
        // and not a count of members.
        ++line;
        start = end + 2;
    }
}

Note note(int number)
{
    Note n;
    QFile f(path(number, QStringLiteral("pos")));
    if (!f.open(QIODevice::ReadOnly))
        return n;
    // The length limit keeps a damaged file without line breaks from being read whole.
    // simplified() removes the padding that noteLine adds, and an empty file gives one empty part,
    // which is refused below.
    const QList<QByteArray> parts = f.readLine(noteLineWidth + 1).simplified().split(' ');
    qint64 values[6] = {-1, 0, -1, -1, 0, -1};
    // A line of three or six numbers is taken whole. With any other count only the first two, size
    // and line, are used, and the rest keep their defaults.
    const qsizetype count = parts.size() == 6 || parts.size() == 3 ? parts.size() : qMin<qsizetype>(parts.size(), 2);
    if (count < 2)
        return n;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = parts[i].toLongLong(&ok);
        // The numbers come in threes of size, line and left. Only left may be -1, for a count not
        // known, and only size may exceed 32 bits. "120 5 -1" passes, while "120 -1 3" is refused
        // and returns a note that is not present, since n is filled only after the loop.
        if (!ok || values[i] < (i % 3 == 2 ? -1 : 0) || (i % 3 != 0 && values[i] > std::numeric_limits<qint32>::max()))
            return n;
    }
    n.present = true;
    n.size = values[0];
    n.line = qint32(values[1]);
    n.left = qint32(values[2]);
    n.formerSize = values[3];
    n.formerLine = qint32(values[4]);
    n.formerLeft = qint32(values[5]);
    f.close();
    // The position is already stored by now, so a mark that cannot be read costs the names and the
    // reason but not the progress.
    try {
        const modHandOver::JobKeys mark = modHandOver::JobKeys::read(f.fileName());
        n.job = mark.value(QStringLiteral("Job"));
        n.description = mark.value(QStringLiteral("Description"));
        n.mailing.publicationTitle = mark.value(QStringLiteral("PublicationTitle"));
        n.mailing.subjectLine = mark.value(QStringLiteral("SubjectLine"));
        n.mailing.issueID = mark.value(QStringLiteral("IssueID")).toInt();
        n.mailing.mailingListID = mark.value(QStringLiteral("MailingListID")).toInt();
        const QString kept = mark.value(QStringLiteral("Kept"));
        // An absent or unknown word matches no entry and leaves n.kept as it was.
        for (const auto &[why, name] : keptNames())
            if (kept == name)
                n.kept = why;
        if (n.kept != KeptFor::Nothing)
            n.keptDetail = mark.value(QStringLiteral("KeptDetail"));
    } catch (const std::exception &) {
        // a note without its mark
    }
    return n;
}

QByteArray noteLine(const Note &note)
{
    QByteArray line = QByteArray::number(note.size) + ' ' + QByteArray::number(note.line) + ' '
                      + QByteArray::number(note.left);
    // The former numbers go in only as a complete set, so a line has three or six numbers, the two
    // shapes that note() reads whole.
    if (note.formerSize >= 0)
        line += ' ' + QByteArray::number(note.formerSize) + ' ' + QByteArray::number(note.formerLine) + ' '
                + QByteArray::number(note.formerLeft);
    // Padding gives the line the same length whatever its numbers, so the mark behind it starts at
    // a fixed offset. leftJustified does not cut, so this holds only while the numbers fit the
    // width.
    return line.leftJustified(noteLineWidth - 1, ' ') + '\n';
}

QByteArray noteBytes(const Note &note)
{
    QString mark = kSection + QStringLiteral("\r\n");
    auto put = [&](const char *key, const QString &value) {
        mark += QString::fromLatin1(key) + QLatin1Char('=') + oneLine(value) + QStringLiteral("\r\n");
    };
    put("Job", note.job);
    put("Description", note.description);
    put("PublicationTitle", note.mailing.publicationTitle);
    put("SubjectLine", note.mailing.subjectLine);
    put("IssueID", QString::number(note.mailing.issueID));
    put("MailingListID", QString::number(note.mailing.mailingListID));
    // Only a kept job says why: a mark without the keys is one of a job not kept, as an earlier
    // version wrote every mark.
    for (const auto &[why, name] : keptNames()) {
        if (note.kept == why) {
            put("Kept", name);
            put("KeptDetail", note.keptDetail);
        }
    }
    return noteLine(note) + mark.toUtf8();
}

qint32 notedLine(int number, qint64 datSize)
{
    return note(number).lineFor(datSize);
}

bool noteDisagrees(int number, qint64 datSize)
{
    const Note n = note(number);
    // A note fits when either its present or its former size equals that of the recipients file.
    // With sizes 5000 and 7000 noted, 7000 agrees and 6000 does not. Without a note there is
    // nothing to disagree with.
    return n.present && n.size != datSize && n.formerSize != datSize;
}

// The job text starts with its number and a space. The number only finds the files; the whole text
// must equal the Job in the mark, so that another job under the same number is not mistaken for
// this one.
bool isHeld(const QString &job)
{
    bool ok = false;
    const int number = job.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok && jobNumbers().contains(number) && note(number).job == job;
}

// The digest covers the exact bytes, so the same description with other line ends or another
// encoding gives another result.
QString descriptionDigest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

Summary summarize(const QString &pub, const QString &dat, int number)
{
    Summary s;
    // A number of 0 or less stands for a mailing without a note, and a blank one takes its place.
    const Note noted = number > 0 ? note(number) : Note();
    try {
        const modHandOver::JobKeys keys = modHandOver::JobKeys::read(pub);
        s.publicationTitle = keys.value(QStringLiteral("PublicationTitle"));
        s.subjectLine = keys.value(QStringLiteral("SubjectLine"));
        s.issueID = keys.value(QStringLiteral("IssueID")).trimmed().toInt();
        s.mailingListID = keys.value(QStringLiteral("MailingListID")).trimmed().toInt();
    } catch (const std::exception &) {
        // A description that cannot be read names nothing; the job's mark names its mailing.
        s = noted.mailing;
    }
    QFile f(dat);
    if (!dat.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        s.members = membersIn(bytes, noted.lineFor(bytes.size()));
        // Nothing else names the mailing: an issue's lines name their issue (custom lines are
        // confirmation mails).
        if (s.publicationTitle.isEmpty() && s.subjectLine.isEmpty()) {
            const QStringList lines = modHandOver::splitRecipients(modHandOver::decodeText(bytes));
            // The first line that is not empty decides, and the last element of the list is never
            // looked at. A custom line leaves issueID and firstAddress as they are.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                const QString &line = lines.at(i);
                if (line.isEmpty())
                    continue;
                if (!modHandOver::isCustomLine(line)) {
                    const modHandOver::OrdinaryLine o = modHandOver::parseOrdinaryLine(line);
                    // An issue number from the description takes precedence over the one in the
                    // line. A negative or unreadable number becomes 0, meaning none.
                    if (s.issueID == 0)
                        s.issueID = qMax(0, o.issueID.trimmed().toInt());
                    s.firstAddress = o.address;
                }
                break;
            }
        }
    } else {
        // -1 means the count is not known, and describe then leaves out the line about members.
        // The noted count can be -1 itself.
        s.members = noted.present ? noted.left : -1; // the job lost its recipients
    }
    return s;
}

QString heldText(int number)
{
    // A job without its recipients file is told by what it has lost whatever was recorded before,
    // as the sender finds it: the description too when that is gone (with its recipients it may
    // still be under the name it was handed over in, which the sender looks for).
    const QString dat = path(number, QStringLiteral("dat"));
    const QString pub = path(number, QStringLiteral("pub"));
    if (!QFile::exists(dat))
        return QStringLiteral("Kept: %1.").arg(missingText(number, QFile::exists(pub) ? QStringList{dat}
                                                                                        : QStringList{pub, dat}));
    if (const QString kept = keptText(note(number)); !kept.isEmpty())
        return kept;
    // Nothing recorded why: a sender that runs has taken it up (a take takes the reason out), and
    // it goes out before the mailing now handed over.
    if (senderAtWork())
        return QStringLiteral("Not kept for a fault: Brevsend is sending it now.");
    return QStringLiteral("Kept for a reason not known: Brevsend recorded none (it was stopped while it sent this "
                          "mailing, or an earlier version of it kept it). It is tried again the next time Brevsend "
                          "starts.");
}

// For sending2.pub and sending2.dat this gives "its description, sending2.pub, and its recipients
// file, sending2.dat, are missing". Paths are compared as text, so they must be built by path() or
// publishDatPath(); any other path is called a description.
QString missingText(int number, const QStringList &missing)
{
    QStringList what;
    for (const QString &file : missing)
        what << (file == path(number, QStringLiteral("dat")) || file == modHandOver::publishDatPath()
                     ? QStringLiteral("its recipients file, %1,")
                     : QStringLiteral("its description, %1,"))
                    .arg(QFileInfo(file).fileName());
    return QStringLiteral("%1 %2 missing")
        .arg(what.join(QStringLiteral(" and ")), what.size() > 1 ? QStringLiteral("are") : QStringLiteral("is"));
}

// One claim covers the whole folder, not a single job. Its name does not match the pattern in
// numbersWith, so it is never listed as a job.
QString claimPath()
{
    return modHandOver::folder() + QStringLiteral("sender.lock");
}

bool senderAtWork()
{
    // Only looked at, never locked: a claim tried here could make a sender that starts meanwhile
    // believe another holds the folder.
    return modLockFiles::isHeld(claimPath());
}

qint32 confirmationsWaiting(const Db &db, qint32 mailingListID)
{
    if (!db.isOpen())
        return 0;
    qint32 members = 0;
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ConfirmationJobID FROM ConfirmationJob WHERE MailingListID = ?"),
                              {mailingListID});
        while (q.next()) {
            QFile staged(modHandOver::stagedJobPath(q.value(0).toLongLong(), QStringLiteral("dat")));
            // A staged file that cannot be opened adds nothing, and the remaining jobs are still
            // counted.
            if (staged.open(QIODevice::ReadOnly))
                members += membersIn(staged.readAll());
        }
    } catch (const std::exception &) {
        // A database of an earlier version marks no job: none waits.
    }
    return members;
}

void nameFromRecords(Summary &job, const Db &db)
{
    // Names already known are never replaced: the records are asked only when title and subject
    // are both empty and an issue number is there to search with.
    if (!job.publicationTitle.isEmpty() || !job.subjectLine.isEmpty() || job.issueID <= 0 || !db.isOpen())
        return;
    try {
        // The LEFT JOIN still returns the issue's subject when its publication no longer exists;
        // an inner join would return no row.
        const QList<QSqlRecord> issue = db.rows(
            QStringLiteral("SELECT [Issue].[SubjectLine], [Publication].[PublicationName] FROM [Issue] LEFT JOIN "
                           "[Publication] ON [Publication].[PublicationID] = [Issue].[PublicationID] WHERE "
                           "[Issue].[IssueID] = ?"),
            {job.issueID});
        if (!issue.isEmpty()) {
            job.subjectLine = issue.first().value(0).toString();
            job.publicationTitle = issue.first().value(1).toString();
        }
        // The list is inferred from the first recipient. An address can stand in several lists, so
        // the order by MemberID at least makes the answer the same each time: the member entered
        // with the lowest id.
        if (job.mailingListID == 0 && !job.firstAddress.isEmpty())
            job.mailingListID = db.scalar(QStringLiteral("SELECT [MailingListID] FROM [Member] WHERE [Email] = ? "
                                                         "ORDER BY [MemberID] LIMIT 1"),
                                          {job.firstAddress})
                                    .toInt();
    } catch (const std::exception &) {
        // named by its issue number
    }
}

QString describe(const Summary &job, const QString &listName)
{
    QStringList lines;
    // Trimmed so that a prefix ending in a space still matches a subject that has lost that space;
    // the space left in front of the rest is removed below.
    const QString prefix = modHandOver::previewPrefix().trimmed();
    if (job.publicationTitle.isEmpty() && job.subjectLine.isEmpty() && job.issueID > 0) {
        lines << QStringLiteral("Issue: number %1").arg(job.issueID);
    } else if (job.publicationTitle.isEmpty() && job.subjectLine.isEmpty()) {
        lines << QStringLiteral("Confirmation mails of processed replies");
    } else {
        if (!job.publicationTitle.isEmpty())
            lines << QStringLiteral("Publication: ") + job.publicationTitle;
        if (job.subjectLine.startsWith(prefix))
            lines << QStringLiteral("Proof copy: ") + job.subjectLine.mid(prefix.size()).trimmed();
        else if (job.issueID > 0)
            lines << QStringLiteral("Issue: ") + job.subjectLine;
        else if (!job.subjectLine.isEmpty())
            lines << QStringLiteral("Subject: ") + job.subjectLine;
    }
    // A list that nothing names is left unnamed rather than given as number 0.
    if (!listName.isEmpty() || job.mailingListID != 0)
        lines << QStringLiteral("Mailing list: ")
                     + (listName.isEmpty() ? QStringLiteral("number %1").arg(job.mailingListID) : listName);
    // A count of 0 is shown, as it says that nobody is left; only the unknown -1 is left out.
    if (job.members >= 0)
        lines << QStringLiteral("Members still to receive it: %1").arg(job.members);
    return lines.join(QStringLiteral("\r\n"));
}

}
