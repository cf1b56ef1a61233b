/*
 * Writes chosen rows of Member to a quoted, comma-separated file. ExportMembers builds its columns
 * from the table, writes the header and then fetches the members in batches, turning each value
 * into text with ValueText and each row into a line with CsvLine. Lines wait in a hash until they
 * can be written in the caller's order. Both the header and the rows go through write, which
 * encodes them and checks that they were taken in full.
 */
#include "main/members/modMemberExport.h"

#include "platform/BvnError.h"
#include "platform/Codec1252.h"
#include "platform/VBCompat.h"
#include "shared/settings/Db.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>

namespace modMemberExport {

namespace {

// Each id in a batch takes one bound '?', so this also limits the number of values in a statement.
constexpr int Batch = 200;

// ExportedFields and ExportMembers both ask here, which keeps the published field list and the
// file's columns the same.
bool exported(const QString &field)
{
    static const QStringList left = {QStringLiteral("MailingListID"), QStringLiteral("DateOfBirth"), QStringLiteral("MemberID")};
    return !field.startsWith(QLatin1Char('_')) && !left.contains(field, Qt::CaseInsensitive);
}

void write(QFile &file, const QString &line)
{
    const QByteArray bytes = Codec1252::fromUnicode(line) + "\r\n";
    if (file.write(bytes) != bytes.size())
        throw BvnError(61, QStringLiteral("Disk full"), QStringLiteral("modMemberExport_ExportMembers"));
}

}

QStringList ExportedFields(const Db &db)
{
    QStringList names;
    for (const Db::Field &f : db.fields(QStringLiteral("Member")))
        if (exported(f.name))
            names << f.name;
    return names;
}

QString ValueText(const QVariant &value, int dbType)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (dbType) {
    case DbType::Date: {
        // Text that cannot be read as a date is exported as stored, so the value is not lost.
        const QDateTime when = VB::FromIsoDateTime(value.toString());
        return when.isValid() ? VB::GeneralDate(when) : value.toString();
    }
    case DbType::YesNo: return value.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case DbType::Single:
    case DbType::Double:
    case DbType::Currency: return VB::NumberText(value.toDouble());
    default: return value.toString();
    }
}

QString CsvLine(const QStringList &values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    // Each value is copied because replace changes the string in place.
    for (QString v : values)
        quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

void ExportMembers(const Db &db, const QString &path, int count, const std::function<qint32(int)> &memberAt,
                   const std::function<void(int)> &progress)
{
    QList<Db::Field> fields;
    for (const Db::Field &f : db.fields(QStringLiteral("Member")))
        if (exported(f.name))
            fields << f;
    QStringList names, columns;
    for (const Db::Field &f : fields) {
        names << f.name;
        columns << Db::quoteName(f.name);
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BvnError(75, QStringLiteral("Path/File access error: %1").arg(file.errorString()),
                       QStringLiteral("modMemberExport_ExportMembers"));
    write(file, CsvLine(names));

    // The rows are read a batch at a time, each batch in one statement, and written in list order.
    for (int start = 0; start < count; start += Batch) {
        const int end = qMin(count, start + Batch);
        QList<qint32> ids;
        QVariantList values;
        for (int r = start; r < end; ++r) {
            ids << memberAt(r);
            values << ids.last();
        }
        QStringList marks(ids.size(), QStringLiteral("?"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT [MemberID], %1 FROM [Member] WHERE [MemberID] IN (%2)")
                                  .arg(columns.join(QStringLiteral(", ")), marks.join(QLatin1Char(','))),
                              values);
        // IN promises no order of rows, so the lines are kept by id and written in a second pass
        // over ids.
        QHash<qint32, QString> lines;
        while (q.next()) {
            QStringList texts;
            // Column 0 is the MemberID added in front for the lookup, so field i is found at i +
            // 1.
            for (int i = 0; i < fields.size(); ++i)
                texts << ValueText(q.value(i + 1), fields.at(i).type);
            lines.insert(q.value(0).toInt(), CsvLine(texts));
        }
        for (int i = 0; i < ids.size(); ++i) {
            const auto line = lines.constFind(ids.at(i));
            if (line != lines.constEnd())
                write(file, *line);
            // Rows without a line are counted too, so progress still reaches 100. Row 250 of 500
            // gives 50; the product is taken in 64 bits because a large row number times 100 could
            // overflow an int.
            if (progress)
                progress(int(qint64(start + i + 1) * 100 / count));
        }
    }
    // QFile buffers its output, so a full disk may show only when the rest is flushed.
    if (!file.flush())
        throw BvnError(61, QStringLiteral("Disk full"), QStringLiteral("modMemberExport_ExportMembers"));
}

}
