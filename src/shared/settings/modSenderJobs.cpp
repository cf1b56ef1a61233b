#include "shared/settings/modSenderJobs.h"

#include "shared/settings/modHandOver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace modSenderJobs {

namespace {

// The numbers that have a file matching `extensions`, in order.
QList<int> numbersWith(const QString &extensions)
{
    static const QRegularExpression name(QStringLiteral("^sending([1-9][0-9]{0,8})?\\.(pub|dat|pos)$"));
    QList<int> out;
    const QStringList files = QDir(modHandOver::folder()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        const QRegularExpressionMatch m = name.match(file);
        if (!m.hasMatch() || !extensions.contains(m.captured(2)))
            continue;
        const int number = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        if (number == 1 && !m.captured(1).isEmpty())
            continue; // "sending1" is no name of ours: number 1 is plain "sending"
        if (!out.contains(number))
            out << number;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Complete, non-empty lines from line `from` on (a last line without its CR LF is not sent).
qint32 linesToSend(const QByteArray &bytes, qint32 from)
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
        ++line;
        start = end + 2;
    }
}

}

QString path(int number, const QString &extension)
{
    const QString base = number == 1 ? QStringLiteral("sending") : QStringLiteral("sending%1").arg(number);
    return modHandOver::folder() + base + QLatin1Char('.') + extension;
}

QList<int> numbers()
{
    return numbersWith(QStringLiteral("dat"));
}

QList<int> allNumbers()
{
    return numbersWith(QStringLiteral("pub dat pos"));
}

namespace {

struct PositionNote {
    qint64 size = -1;
    qint32 line = 0;
};

PositionNote readNote(int number)
{
    PositionNote note;
    QFile f(path(number, QStringLiteral("pos")));
    if (!f.open(QIODevice::ReadOnly))
        return note;
    const QList<QByteArray> parts = f.read(64).simplified().split(' ');
    bool sizeOk = false;
    bool lineOk = false;
    const qint64 size = parts.value(0).toLongLong(&sizeOk);
    const qint32 line = parts.value(1).toInt(&lineOk);
    if (sizeOk && lineOk && size >= 0 && line >= 0)
        note = {size, line};
    return note;
}

}

qint32 notedLine(int number, qint64 datSize)
{
    const PositionNote note = readNote(number);
    // A note of another recipients file counts for nothing.
    return note.size == datSize && note.line > 0 ? note.line : 0;
}

qint64 notedSize(int number)
{
    return readNote(number).size;
}

Summary summarize(const QString &pub, const QString &dat, int number)
{
    Summary s;
    try {
        const modHandOver::JobKeys keys = modHandOver::JobKeys::read(pub);
        s.publicationTitle = keys.value(QStringLiteral("PublicationTitle"));
        s.subjectLine = keys.value(QStringLiteral("SubjectLine"));
        s.issueID = keys.value(QStringLiteral("IssueID")).trimmed().toInt();
        s.mailingListID = keys.value(QStringLiteral("MailingListID")).trimmed().toInt();
    } catch (const std::exception &) {
        // a description that cannot be read names nothing
    }
    QFile f(dat);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        s.members = linesToSend(bytes, number > 0 ? notedLine(number, bytes.size()) : 0);
    }
    return s;
}

QString describe(const Summary &job, const QString &listName)
{
    QStringList lines;
    const QString prefix = modHandOver::previewPrefix().trimmed();
    if (job.publicationTitle.isEmpty() && job.subjectLine.isEmpty()) {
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
    lines << QStringLiteral("Mailing list: ")
                 + (listName.isEmpty() ? QStringLiteral("number %1").arg(job.mailingListID) : listName);
    lines << QStringLiteral("Members still to receive it: %1").arg(job.members);
    return lines.join(QStringLiteral("\r\n"));
}

}
