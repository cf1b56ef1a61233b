#pragma once

#include <QString>

// Brings an older main or reply database up to the current schema when Brevant starts, through
// the program's connections modBrevant::m_oMainDatabase and m_oResponseDatabase (both open).
// Every step first tests whether its field, index or table is there (names compare without
// regard to case), so a current database passes through unchanged and a second run is harmless.
// Each step runs in one transaction: a step that fails or is cut off half-way leaves nothing
// behind and is done again, whole, on the next start. Errors are not trapped here; they reach
// the caller as BvnError.
namespace modBrevant {

void UpgradeDatabase();

// Adds what belongs to a field when the table lacks it. "Activity" (exactly so) is the reply
// database's table; every other name is a table of the main database. A field for which no
// addition is known changes nothing.
void AddMissingField(const QString &table, const QString &field);
// Creates MailingListMessageIDReceivedBodyLength on the reply database's Activity, or an index
// of the main database's schema on its table, when missing.
void AddMissingIndex(const QString &table, const QString &index);
// Creates MergeDefault, PVN, Failure, ProcessedReply, ConfirmationJob, MemberImport or the view
// ActivityCalendar in the main database when missing.
void AddMissingTable(const QString &table);

}
