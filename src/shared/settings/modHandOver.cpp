/*
 * Hands mail jobs from one program to another through files in one folder: default.pub describes
 * the job and publish.dat lists its recipients, one per CR LF line. A confirmation job is first
 * staged under its own number and then renamed into place, recipients before description, so that
 * a placement cut short can be recognised and finished. The reading side decodes the same files,
 * looks keys up in the description and splits each recipient line into its fields. The remaining
 * functions write params.txt, build preview paths, test addresses and append to the shared error
 * report under a lock.
 */
#include "shared/settings/modHandOver.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/StopPoint.h"
#include "platform/WholeFile.h"
#include "platform/WriteFailure.h"
#include "platform/net/SmtpAddress.h"
#include "shared/settings/Db.h"
#include "shared/settings/modBrevant_Folders.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Publish");
const QString kCrLf = QStringLiteral("\r\n");

// std::rename replaces an existing target in one step, where QFile::rename would refuse it. Both
// paths lie in the hand-over folder, so the move never becomes a copy.
void renameInto(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw WriteFailure::error(to, errno);
}

// The pattern in stagedJobs spells this name out again; the two must change together, or staged
// jobs are no longer found.
const QString kStagedName = QStringLiteral("confirm");

bool fileExists(const QString &path)
{
    return !path.isEmpty() && modExtLib::FileExists(path);
}

// A value on its own line of default.pub, or in its column of params.txt: a line break or a TAB
// in a subject would start a key (an HTML naming any file to mail) or a column of its own.
QString oneLineValue(QString value)
{
    // The pair goes first so that it becomes one space: "A\r\nB" gives "A B", where the loop below
    // alone would give two spaces.
    value.replace(kCrLf, QStringLiteral(" "));
    for (const char c : {'\r', '\n', '\t'})
        value.replace(QLatin1Char(c), QLatin1Char(' '));
    return value;
}

QString iniValue(const QString &value)
{
    return oneLineValue(value);
}

// default.pub in the private-profile form, written whole in UTF-8.
void writeJobFile(const QString &path, const QList<QPair<QString, QString>> &keys)
{
    QString text = QLatin1Char('[') + kSection + QLatin1Char(']') + kCrLf;
    for (const auto &k : keys)
        text += k.first + QLatin1Char('=') + iniValue(k.second) + kCrLf;
    WholeFile::save(path, text.toUtf8());
}

}

namespace modHandOver {

QString folder()
{
    return modBrevant::GetFolder(modBrevant::HandOverFolder); // the application data folder's Temp
}

QString defaultPubPath() { return folder() + QStringLiteral("default.pub"); }
QString publishDatPath() { return folder() + QStringLiteral("publish.dat"); }
QString emailPvnPath() { return folder() + QStringLiteral("email.pvn"); }
QString paramsTxtPath() { return folder() + QStringLiteral("params.txt"); }

// customLine puts this mark at the head of a line, and isCustomLine and parseCustomLine find the
// line by it, so writer and reader must share the one text.
const QString &customMark()
{
    static const QString mark = QStringLiteral("!bvncustom!");
    return mark;
}

const QString &previewPrefix()
{
    static const QString prefix = QStringLiteral("PREVIEW SAMPLE: ");
    return prefix;
}

// Removes the old description before anything else, so a failure further on leaves no description
// rather than that of an earlier job. Optional keys are left out, not written empty.
void writeDefaultPub(const JobDescription &job, const QString &pathIn)
{
    const QString path = pathIn.isEmpty() ? defaultPubPath() : pathIn;
    WriteFailure::removeFile(path);
    QList<QPair<QString, QString>> keys;
    auto put = [&](const char *key, const QString &value) { keys.append({QString::fromLatin1(key), value}); };
    put("PublicationTitle", job.publicationTitle);
    put("TemplateID", QString::number(job.templateID));
    put("MailingListID", QString::number(job.mailingListID));
    put("PublicationID", QString::number(job.publicationID));
    put("SubjectLine", job.subjectLine);
    // A missing IssueID reads back as 0, because an empty value converts to 0, so leaving it out
    // loses nothing.
    if (job.issueID != 0)
        put("IssueID", QString::number(job.issueID));
    if (fileExists(job.html))
        put("HTML", job.html);
    if (fileExists(job.text))
        put("Text", job.text);
    if (fileExists(job.attachment))
        put("Attachment", job.attachment);
    // 0 is a real value here, the one lastRecord gives for an empty table. Only a negative number
    // means that none is known, and lastRecordOf then returns -1 for the absent key.
    if (job.lastRecord >= 0)
        keys.append({lastRecordKey(), QString::number(job.lastRecord)});
    writeJobFile(path, keys);
}

const QString &lastRecordKey()
{
    static const QString key = QStringLiteral("LastRecord");
    return key;
}

qint64 lastRecord(const Db &db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM [IssueMember]")).toLongLong();
}

// Accepts the number only in the form writeDefaultPub gives it: "7" returns 7, while "007", "+7",
// "-1", an empty value or one too large for 64 bits returns -1.
qint64 lastRecordOf(const JobKeys &keys)
{
    const QString value = keys.value(lastRecordKey()).trimmed();
    bool ok = false;
    const qint64 row = value.toLongLong(&ok);
    return ok && row >= 0 && value == QString::number(row) ? row : -1;
}

// Either file alone counts as a waiting job, since publish.dat without default.pub may be a
// placement cut short between its two renames.
bool jobWaiting()
{
    return QFile::exists(defaultPubPath()) || QFile::exists(publishDatPath());
}

// A confirmation job is known by what it lacks: it has a mailing list but no issue, title or
// subject, which is what stageConfirmationJob writes.
bool describesConfirmations(const JobKeys &keys)
{
    return keys.value(QStringLiteral("MailingListID")).trimmed().toInt() > 0
           && keys.value(QStringLiteral("IssueID")).trimmed().toInt() == 0 && keys.value(QStringLiteral("PublicationTitle")).isEmpty()
           && keys.value(QStringLiteral("SubjectLine")).isEmpty();
}

// Tells whether the recipients can belong to the description. It looks for a contradiction, not
// for proof: with IssueID 12, a line naming issue 13 gives false, while custom lines, unnumbered
// lines or an empty list leave the answer true.
bool describes(const QByteArray &description, const QByteArray &recipients)
{
    const JobKeys keys = JobKeys::parse(description);
    const qint32 issue = keys.value(QStringLiteral("IssueID")).trimmed().toInt();
    const bool confirmation = describesConfirmations(keys);
    const QStringList lines = splitRecipients(decodeText(recipients));
    // The piece after the last CR LF is no line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || isCustomLine(line) || !line.contains(QChar(FieldSeparator)))
            continue;
        bool numbered = false;
        const QString named = parseOrdinaryLine(line).issueID;
        const qint32 id = named.toInt(&numbered);
        if (!numbered || id < 0 || named != QString::number(id))
            continue; // names no issue: refused on its own as the job is taken
        // Confirmations consist of custom lines, so a properly numbered line belongs to another
        // job. Where the description is no confirmation and names no issue, there is nothing to
        // compare with.
        if (confirmation || (issue != 0 && id != issue))
            return false;
    }
    return true;
}

QString stagedJobPath(qint64 job, const QString &extension)
{
    return folder() + kStagedName + QString::number(job) + QLatin1Char('.') + extension;
}

QList<qint64> stagedJobs()
{
    // No leading zero is allowed, since stagedJobPath would turn "confirm07" back into "confirm7",
    // another file. Eighteen digits always fit a qint64.
    static const QRegularExpression name(QStringLiteral("^confirm([1-9][0-9]{0,17})\\.(pub|dat)$"));
    QList<qint64> jobs;
    for (const QString &file : QDir(folder()).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = name.match(file);
        const qint64 job = m.hasMatch() ? m.captured(1).toLongLong() : 0;
        if (job > 0 && !jobs.contains(job))
            jobs << job;
    }
    // Sorted as numbers, so that job 9 comes before job 10, which the order of file names would
    // reverse.
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// Writes the recipients under their final name before the description. If the program ends between
// the two, the lone .dat is still enough for placeStagedJob, which can write the description from
// the mailing list number.
void stageConfirmationJob(qint64 job, qint32 mailingListID, const QStringList &customLines)
{
    WholeFile recipients(stagedJobPath(job, QStringLiteral("dat")));
    if (!recipients.open(QIODevice::WriteOnly))
        throw recipients.failureError();
    recipients.write((customLines.join(kCrLf) + kCrLf).toUtf8());
    StopPoint::reach("process-mail-job-writing"); // under its temporary name
    recipients.commit();
    writeJobFile(stagedJobPath(job, QStringLiteral("pub")), {{QStringLiteral("MailingListID"), QString::number(mailingListID)}});
}

// Picks up from whatever is left of the staged pair. Both files: both are renamed. Only .pub: the
// recipients went before, so the description follows. Only .dat: the description is written from
// mailingListID, which is not used otherwise. It does not look for a waiting job, whose files the
// renames would replace, so that is for the caller to ask first.
bool placeStagedJob(qint64 job, qint32 mailingListID)
{
    const QString dat = stagedJobPath(job, QStringLiteral("dat"));
    const QString pub = stagedJobPath(job, QStringLiteral("pub"));
    const bool hasDat = QFile::exists(dat);
    const bool hasPub = QFile::exists(pub);
    if (!hasDat && !hasPub)
        return false; // put in place before
    // The recipients first: the sender takes a job by its description.
    if (hasDat)
        renameInto(dat, publishDatPath());
    StopPoint::reach("process-mail-between-renames");
    if (hasPub)
        renameInto(pub, defaultPubPath());
    else
        writeJobFile(defaultPubPath(), {{QStringLiteral("MailingListID"), QString::number(mailingListID)}});
    return true;
}

void dropStagedJob(qint64 job)
{
    // The description first: a staged description without its recipients is always a job half
    // put in place (finishCutPlacement), never one half dropped.
    for (const char *extension : {"pub", "dat"})
        WriteFailure::removeFile(stagedJobPath(job, QString::fromLatin1(extension)));
}

// Completes a placement that stopped after the recipients were renamed: publish.dat is there,
// default.pub is not, and some job has its staged .pub but no .dat. Returns true only when it has
// put a description in place.
bool finishCutPlacement()
{
    if (QFile::exists(defaultPubPath()) || !QFile::exists(publishDatPath()))
        return false;
    for (const qint64 job : stagedJobs()) {
        const QString pub = stagedJobPath(job, QStringLiteral("pub"));
        if (QFile::exists(stagedJobPath(job, QStringLiteral("dat"))) || !QFile::exists(pub))
            continue;
        // publish.dat may come from another job, so its lines must agree with the staged
        // description. A file that cannot be opened passes the job over instead of ending the
        // search.
        QFile description(pub);
        QFile recipients(publishDatPath());
        if (!description.open(QIODevice::ReadOnly) || !recipients.open(QIODevice::ReadOnly)
            || !describes(description.readAll(), recipients.readAll()))
            continue;
        renameInto(pub, defaultPubPath());
        return true;
    }
    return false;
}

// Builds the mark and address, text, HTML and subject with a separator between them, the order in
// which parseCustomLine takes them apart.
QString customLine(const QString &address, const QString &text, const QString &html, const QString &subject)
{
    const QChar sep(FieldSeparator);
    auto field = [&](QString value) {
        // A separator inside a value would shift every later field when the line is read.
        value.remove(sep);
        // Every line break our text boxes give (CR LF, a lone CR, a lone LF) travels as Chr(0):
        // a raw one would end the line in publish.dat.
        value.replace(kCrLf, QString(QChar(LineBreak)));
        // Runs after the CR LF replacement; the other way round, one break would become two marks
        // and come back as two line breaks.
        value.replace(QLatin1Char('\r'), QChar(LineBreak));
        value.replace(QLatin1Char('\n'), QChar(LineBreak));
        return value;
    };
    // Subject and address lose their line breaks altogether, because parseCustomLine turns the
    // marks back into breaks only in the text and the HTML.
    QString s = subject;
    s.remove(sep);
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    QString a = address;
    a.remove(sep);
    a.remove(QLatin1Char('\r'));
    a.remove(QLatin1Char('\n'));
    return customMark() + a + sep + field(text) + sep + field(html) + sep + s;
}

QString ordinaryLine(qint32 issueID, const QString &address)
{
    return QString::number(issueID) + QChar(FieldSeparator) + address;
}

void writeParamsTxt(const QString &subject, const QString &pvnEmail, const QString &pathIn)
{
    const QString path = pathIn.isEmpty() ? paramsTxtPath() : pathIn;
    WriteFailure::removeFile(path);
    const QChar tab(u'\t');
    // One heading row and one value row. The two tabs at the end leave ScheduleDate and
    // ScheduleTime empty while keeping four columns.
    WholeFile::save(path, Codec1252::fromUnicode(QStringLiteral("SubjectLine\tAltEmail\tScheduleDate\tScheduleTime") + kCrLf
                                            + oneLineValue(subject) + tab + oneLineValue(pvnEmail) + tab + tab));
}

// A web file name wins, and date and extension are then ignored. For publication 12 without one,
// the name is "12_email_", the date, a dot and the extension. No slash is put after dataFolder, so
// it must end in one.
QString htmlVersionPath(const QString &dataFolder, qint32 publicationID, const QString &webFileName,
                        const QString &date, const QString &extension)
{
    const QString base = dataFolder + QStringLiteral("Preview/") + QString::number(publicationID) + QStringLiteral("_email_");
    if (!webFileName.isEmpty())
        return base + webFileName;
    return base + date + QLatin1Char('.') + extension;
}

QString textVersionPath(const QString &dataFolder, qint32 publicationID, const QString &date)
{
    return dataFolder + QStringLiteral("Preview/") + QString::number(publicationID) + QStringLiteral("_email_") + date
           + QStringLiteral(".txt");
}

// Takes the bytes as UTF-8 when they are valid as such and otherwise as Windows-1252: a lone byte
// E9 followed by a space is no UTF-8 and reads as "é".
QString decodeText(const QByteArray &bytesIn)
{
    QByteArray bytes = bytesIn;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Codec1252::toUnicode(bytes) : text;
}

JobKeys JobKeys::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BvnError(BvnErr::FileNotFound, QStringLiteral("File not found: ") + path);
    return parse(f.readAll());
}

// Keeps the keys under [Publish] and skips other sections and lines without "=". Splitting at LF
// and dropping a final CR accepts both kinds of line ending. Repeated keys are all kept, in file
// order.
JobKeys JobKeys::parse(const QByteArray &bytes)
{
    JobKeys job;
    job.m_text = decodeText(bytes);
    bool inSection = false;
    for (QString line : job.m_text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            // A heading without its closing bracket is taken to the end of the line.
            inSection = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        QString v = line.mid(eq + 1).trimmed();
        // One matching pair of quotes is taken off after trimming, so spaces inside the quotes
        // survive. The size test keeps a lone quote from counting as both ends.
        if (v.size() > 1 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        job.m_keys.append({line.left(eq).trimmed(), v});
    }
    return job;
}

// The first key of that name wins, whatever its case. A value ends at 254 characters or at a NUL,
// and both an absent key and the exact value "XXX" give an empty string.
QString JobKeys::value(const QString &key) const
{
    for (const auto &k : m_keys) {
        if (k.first.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString v = k.second.left(254);
        const qsizetype nul = v.indexOf(QChar(0));
        if (nul >= 0)
            v.truncate(nul);
        return v == QLatin1String("XXX") ? QString() : v;
    }
    return QString();
}

// The list ends in an empty piece unless it is empty itself, which is why describes stops one
// short of the end: "a\r\nb" and "a\r\nb\r\n" both give "a", "b" and "".
QStringList splitRecipients(const QString &recipients)
{
    if (recipients.isEmpty())
        return {};
    QStringList lines = recipients.split(kCrLf);
    if (!lines.last().isEmpty())
        lines << QString(); // a last line without its CR LF is still a line
    return lines;
}

bool isCustomLine(const QString &line)
{
    return line.contains(customMark(), Qt::CaseInsensitive);
}

// Takes the fields from left to right, each step cutting off what was just read, so the order of
// the statements is the order in the line. A break that was a lone CR or LF comes back as CR LF.
CustomLine parseCustomLine(const QString &line)
{
    const QString sep = QString(QChar(FieldSeparator));
    const QString crlfBack = kCrLf;
    QString rest = modExtLib::TextAfter(line, customMark());
    CustomLine c;
    c.address = modExtLib::TextBefore(rest, sep);
    rest = modExtLib::TextAfter(rest, sep);
    c.text = modExtLib::TextBefore(rest, sep).replace(QChar(LineBreak), crlfBack);
    rest = modExtLib::TextAfter(rest, sep);
    c.html = modExtLib::TextBefore(rest, sep).replace(QChar(LineBreak), crlfBack);
    rest = modExtLib::TextAfter(rest, sep);
    c.subject = modExtLib::TextBefore(rest, sep);
    return c;
}

// The issue stays text, so that describes can tell a missing or malformed number from a real one.
OrdinaryLine parseOrdinaryLine(const QString &line)
{
    const QString sep = QString(QChar(FieldSeparator));
    OrdinaryLine o;
    o.issueID = modExtLib::TextBefore(line, sep);
    o.address = modExtLib::TextBefore(modExtLib::TextAfter(line, sep), sep);
    return o;
}

bool isUsableAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')))
        return false;
    const QString domain = address.mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot <= 0 || domain.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || QStringLiteral("<>,;:\\\"()[]").contains(c))
            return false;
    return true;
}

QString addressFault(const QString &address)
{
    if (!isUsableAddress(address))
        return QStringLiteral("it is not a valid e-mail address");
    return SmtpAddress::lengthFault(address);
}

// Makes a value fit for one line of a message. The count is that of the value as given: 80
// characters that shrink to 70 show the first 60 and "(80 characters)".
QString shownValue(const QString &valueIn)
{
    QString value = valueIn;
    for (QChar &c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    value = value.simplified();
    constexpr qsizetype kShown = 60;
    if (value.size() <= kShown)
        return value;
    return value.left(kShown) + QStringLiteral("... (%1 characters)").arg(valueIn.size());
}

// Each line leaves the list once it is written, so after an exception the list holds just the
// lines still to be reported, and a further call repeats none.
void appendErrorReport(const QString &dataFolder, QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QString path = dataFolder + QStringLiteral("email_errors.dat");
    const QByteArray name = QFile::encodeName(path);
    auto fail = [&path](int number, const QString &why) { throw BvnError(number, why + path); };
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw WriteFailure::error(path, errno);
        // Closing also gives up the lock, on every way out of this pass, including the continue
        // statements that open the file again.
        const auto closeFile = qScopeGuard([fd] { ::close(fd); });
        // Both programs append here: one at a time, each line whole.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                fail(BvnErr::PermissionDenied, QStringLiteral("Permission denied: "));
        }
        // The file may have been made anew while this one waited (an older file put into
        // UTF-8, below): the lines then go into the new one.
        struct stat opened {};
        struct stat named {};
        // The lock belongs to the opened file, not to its name. Device and inode tell whether both
        // are still the same; if the name is gone, the next pass creates the file.
        if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 || opened.st_ino != named.st_ino
            || opened.st_dev != named.st_dev)
            continue;
        // The lines are UTF-8, so that every address reads as it is whatever its letters. A
        // file of an earlier version holds Windows-1252: it is put into UTF-8 first, whole, so
        // that the file is read in one encoding.
        if (opened.st_size > 0) {
            QByteArray old(qsizetype(opened.st_size), Qt::Uninitialized);
            if (::pread(fd, old.data(), size_t(old.size()), 0) != old.size())
                fail(BvnErr::PathFileAccess, QStringLiteral("Path/File access error: "));
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = utf8.decode(old); // to learn whether it is UTF-8
            if (utf8.hasError()) {
                WholeFile::save(path, Codec1252::toUnicode(old).toUtf8());
                // The name now leads to the new file while the lock is on the old one. The next
                // pass finds valid UTF-8 and goes on to the writing.
                continue;
            }
        }
        // One write a line: a program that ends meanwhile leaves whole lines.
        while (!lines.isEmpty()) {
            const QByteArray bytes = (lines.first() + kCrLf).toUtf8();
            // A line the disk has no room for goes whole or not at all, and a full disk is told as
            // one, so that it is one cause with the run's other files on it.
            const off_t end = ::lseek(fd, 0, SEEK_END);
            if (const int err = WriteFailure::writeAll(fd, bytes)) {
                // Cuts the file back to its length before this line. The lock is still held, so no
                // line of the other program can lie beyond that point.
                if (end >= 0 && ::ftruncate(fd, end) != 0) {
                    // the part that went stays: a shorter file needs no room, so this is rare
                }
                throw WriteFailure::error(path, err);
            }
            lines.removeFirst();
        }
        return;
    }
}

}
