#pragma once

#include "shared/settings/Db.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The addresses a mailing list is never sent to (Removal rows), as the excluded-address list
// adds, changes, imports and exports them. Addresses are kept without the spaces around them,
// so that an exclusion always meets the member whose address it names; the lookups compare
// addresses without regard to case. A database failure throws BvnError.
namespace modNeverImport {

// The text with the spaces at both ends removed; other blank characters stay.
QString TrimSpaces(const QString &text);

// The address of one line of an import file: the text before the first comma, of that the
// text before the first TAB, spaces trimmed around each cut.
QString CandidateOf(const QString &line);
// The candidates of a whole import file in file order, its text read as every outside file is
// (modExtLib::DecodeText, SplitLines): double quotes removed, lines ended by CR LF, LF or CR.
QStringList Candidates(const QByteArray &fileBytes);

// Excludes an address for a list: adds its Removal row unless the list already holds it, and
// marks the list's member with that address removed (status -1, removed today) unless that
// member was removed before. True when a row was added.
bool Exclude(const Db &db, qint32 mailingListId, const QString &address, const QDate &today);

// The Removal row of a list that holds the address, or 0.
qint64 RemovalIdOf(const Db &db, qint32 mailingListId, const QString &address);

// Excludes every valid address of an import file; answers how many rows were added. A long
// file is written in batches (DbBatch): should a batch fail, the addresses of the batches
// before it stay excluded.
int Import(const Db &db, qint32 mailingListId, const QByteArray &fileBytes, const QDate &today);

// The export file of a list: every excluded address in address order, one per line ended by
// CR LF, in Windows-1252.
QByteArray ExportText(const Db &db, qint32 mailingListId);

}
