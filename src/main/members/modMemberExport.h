#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Db;

// The member export file: a header line of field names, then one line per member, every value
// between double quotes, separated by commas, CR LF after every line, in Windows-1252.
namespace modMemberExport {

// The fields of Member that are exported, in the table's order: all but MailingListID,
// DateOfBirth, MemberID and those whose name begins with "_".
QStringList ExportedFields(const Db &db);
// A stored value as the export writes it: dates as the short date with the time only when it
// has one, yes/no fields as True or False, numbers without grouping, Null as nothing.
QString ValueText(const QVariant &value, int dbType);
// One line of the file without its line end: each value quoted, a quote inside doubled, so a
// value with commas, quotes or line breaks reads back as one value.
QString CsvLine(const QStringList &values);

// Writes the file: the members in the order memberAt gives them for rows 0 to count - 1; a
// member no longer in the table is left out. progress gets the integer part of i / count * 100
// after row i (1-based). Throws BvnError when the file cannot be written.
void ExportMembers(const Db &db, const QString &path, int count, const std::function<qint32(int row)> &memberAt,
                   const std::function<void(int percent)> &progress = {});

}
