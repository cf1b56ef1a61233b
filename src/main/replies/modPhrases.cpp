/*
 * Gives a new mailing list its starting phrases by reading those of one existing list and storing
 * them again under the new id.
 */
#include "main/replies/modPhrases.h"

#include "shared/settings/Db.h"
#include "shared/util/modExtLib_Text.h"

#include <QSqlRecord>

namespace modPhrases {

int CopyPhrases(qint32 newListId)
{
    const Db &replies = modBrevant::m_oResponseDatabase;
    // MIN over an empty table is null and becomes 0 here.
    const qint32 source =
        modExtLib::ValueOrDefault(replies.scalar(QStringLiteral("SELECT MIN(MailingListID) FROM Phrase")), 0).toInt();
    const QList<QSqlRecord> phrases = replies.rows(
        QStringLiteral("SELECT EmailTypeID, Phrase, InSubjectLine, InBodyFirstLine, InBody, InSenderAddress "
                       "FROM Phrase WHERE MailingListID = ? ORDER BY rowid"),
        {source});
    // The phrases were read completely beforehand, so rows added in the loop are not copied again.
    // An error that leaves the loop skips the commit, so a partial set is not confirmed.
    Db::Transaction transaction(replies);
    for (const QSqlRecord &p : phrases) {
        replies.add(QStringLiteral("Phrase"),
                    {{QStringLiteral("MailingListID"), newListId},
                     {QStringLiteral("EmailTypeID"), p.value(0)},
                     {QStringLiteral("Phrase"), modExtLib::ValueOrDefault(p.value(1), QString()).toString()},
                     {QStringLiteral("InSubjectLine"), p.value(2)},
                     {QStringLiteral("InBodyFirstLine"), p.value(3)},
                     {QStringLiteral("InBody"), p.value(4)},
                     {QStringLiteral("InSenderAddress"), p.value(5)}});
    }
    transaction.commit();
    return int(phrases.size());
}

}
