/*
 * Creates, reads, renames and removes mailing lists, whose data is split between rows in the main
 * database, phrases in the reply database and a settings file in the working folder. Settings pass
 * between MailingListFields and that file through a clsSettings object built for the call. The
 * publications that send to a list are found by loading the settings of each publication in turn.
 * ConfirmAndRemove ties the removal together: it counts, asks, clears those publications and then
 * calls RemoveMailingList, which deletes the rows first and the file last.
 */
#include "main/members/modMailingLists.h"

#include "main/replies/modPhrases.h"

#include "platform/BvnError.h"
#include "platform/MessageBox.h"
#include "shared/settings/Db.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/clsSettings.h"
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Text.h"

#include <QFile>
#include <QSqlRecord>

namespace modMailingLists {

namespace {

// Members removed in one statement when a large list goes; a list no larger goes all at once.
constexpr int kMembersPerChunk = 1000;

// List 7 gives a path ending in Settings/m7.bvl. RemoveMailingList deletes by this path, so it has
// to match the file that clsSettings writes.
QString settingsFilePath(const QString &workingFolder, qint32 listId)
{
    return modExtLib::AddBackslash(workingFolder) + QStringLiteral("Settings/m%1.bvl").arg(listId);
}

}

qint32 CreateMailingList(const QString &workingFolder, const QString &name, const MailingListFields &fields)
{
    const Db &main = modBrevant::m_oMainDatabase;
    const Db &replies = modBrevant::m_oResponseDatabase;
    // Both commits stand at the end, after the settings file is written: an exception from
    // CopyPhrases or SaveSettings leaves the function before either commit, so neither the row nor
    // the phrases are kept.
    Db::Transaction mainTransaction(main);
    Db::Transaction replyTransaction(replies);
    const auto id = qint32(main.add(QStringLiteral("MailingList"), {{QStringLiteral("MailingListName"), name}}));
    modPhrases::CopyPhrases(id);
    SaveSettings(workingFolder, id, fields);
    replyTransaction.commit();
    mainTransaction.commit();
    return id;
}

MailingListFields LoadSettings(const QString &workingFolder, qint32 listId)
{
    // setMailingListID is the call that loads, so the working folder has to be set before it.
    clsSettings settings;
    settings.setWorkingFolder(workingFolder);
    settings.setMailingListID(listId);
    MailingListFields fields;
    fields.FromSettings(settings);
    return fields;
}

void SaveSettings(const QString &workingFolder, qint32 listId, const MailingListFields &fields)
{
    clsSettings settings;
    settings.setWorkingFolder(workingFolder);
    // Loading first keeps whatever the object holds beside the forty; the forty replace it all.
    settings.setMailingListID(listId);
    fields.ToSettings(settings);
    settings.SaveMailingList();
}

QString KnownSampleAddress(const QString &workingFolder)
{
    // Each turn loads the settings of one list, and the loop ends at the first address that
    // passes, so the lists after it are not loaded.
    const QList<QSqlRecord> lists =
        modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT MailingListID FROM MailingList ORDER BY rowid"));
    for (const QSqlRecord &list : lists) {
        const QString address = LoadSettings(workingFolder, list.value(0).toInt()).SendingEmailPreview;
        if (modExtLib::IsValidEmail(address))
            return address;
    }
    return QString();
}

QString ListName(qint32 listId)
{
    return modExtLib::ValueOrDefault(modBrevant::m_oMainDatabase.scalar(
                                         QStringLiteral("SELECT MailingListName FROM MailingList WHERE MailingListID = ?"),
                                         {listId}),
                                     QString())
        .toString();
}

void RenameList(qint32 listId, const QString &name)
{
    // An update that touches no row means that the id is not in the table; it is raised as an
    // error so that the caller does not take the rename for done.
    if (modBrevant::m_oMainDatabase.update(QStringLiteral("MailingList"), QStringLiteral("MailingListID"), listId,
                                           {{QStringLiteral("MailingListName"), name}})
        == 0)
        throw BvnError(3021, QStringLiteral("No current record."));
}

namespace {

// Calls visit for each publication whose default list is listId, while the settings object holds
// that publication. One object serves the whole loop, so visit must finish with it before
// returning. The ids are read before the loop starts, so a visit that saves does not disturb the
// list being walked.
template <typename Visit>
void forEachPublicationUsing(const QString &workingFolder, qint32 listId, Visit visit)
{
    clsSettings settings;
    settings.setWorkingFolder(workingFolder);
    const QList<QSqlRecord> publications =
        modBrevant::m_oMainDatabase.rows(QStringLiteral("SELECT PublicationID FROM Publication ORDER BY PublicationID"));
    for (const QSqlRecord &p : publications) {
        settings.setPublicationID(p.value(0).toInt());
        if (settings.m_lDefaultMailingList == listId)
            visit(settings);
    }
}

}

qint32 CountPublicationsUsing(const QString &workingFolder, qint32 listId)
{
    qint32 count = 0;
    forEachPublicationUsing(workingFolder, listId, [&](clsSettings &) { ++count; });
    return count;
}

void ClearPublicationsUsing(const QString &workingFolder, qint32 listId)
{
    forEachPublicationUsing(workingFolder, listId, [](clsSettings &settings) {
        settings.m_lDefaultMailingList = 0;
        settings.SavePublication();
    });
}

QString RemovalQuestion(qint32 publications, bool fromListDialog)
{
    if (publications > 0) {
        return QStringLiteral("This mailing list is used by %1 %2. Are you sure that you want to delete the selected "
                              "Mailing List from use?")
            .arg(publications)
            .arg(modExtLib::Pluralize(publications, QStringLiteral("Publication")));
    }
    return fromListDialog ? QStringLiteral("Are you sure that you want to remove the selected Mailing List from use?")
                          : QStringLiteral("Are you sure that you want to delete the selected Mailing List from use?");
}

QString RemovalTitle(qint32 publications, bool fromListDialog)
{
    // Remove needs both conditions: with 0 publications the list dialog gets it, while with 2
    // publications both windows get Delete, in step with the text of RemovalQuestion.
    return publications == 0 && fromListDialog ? QStringLiteral("Remove Mailing List?")
                                               : QStringLiteral("Delete Mailing List?");
}

void RemoveMailingList(const QString &workingFolder, qint32 listId)
{
    const Db &main = modBrevant::m_oMainDatabase;
    const Db &replies = modBrevant::m_oResponseDatabase;
    // A list of many members loses them a chunk at a time first (each member with its group
    // memberships), in batches that Brevsend and Brevwatch write between; the list itself and
    // its last chunk then go all or nothing. Should that fail, the list stays, without the
    // members already removed, and removing it again finishes the work.
    if (main.scalar(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {listId}).toInt() > 0) {
        DbBatch batch(main);
        const QString chunk = QStringLiteral("SELECT MemberID FROM Member WHERE MailingListID = ? ORDER BY MemberID LIMIT %1")
                                  .arg(kMembersPerChunk);
        // The inner LIMIT stops the count at 1001, enough to tell whether more than one chunk is
        // left. With 2500 members two turns take 1000 each and the last 500 are left to the
        // transaction below; with exactly 1000 the loop does not run.
        while (main.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Member WHERE MailingListID = ? LIMIT ?)"),
                           {listId, kMembersPerChunk + 1})
                   .toInt() > kMembersPerChunk) {
            // Both statements pick the same lowest 1000 ids, because the first leaves Member
            // unchanged. In the reverse order the second would pick the next thousand, and the
            // memberships of the members just deleted would stay behind.
            main.exec(QStringLiteral("DELETE FROM GroupMember WHERE MemberID IN (") + chunk + QLatin1Char(')'), {listId});
            main.exec(QStringLiteral("DELETE FROM Member WHERE MemberID IN (") + chunk + QLatin1Char(')'), {listId});
            batch.next();
        }
        batch.commit();
    }
    Db::Transaction mainTransaction(main);
    Db::Transaction replyTransaction(replies);
    if (main.remove(QStringLiteral("MailingList"), QStringLiteral("MailingListID"), listId) == 0)
        throw BvnError(3021, QStringLiteral("No current record."));
    // Memberships go while [Group] and Member still hold their rows, because both sub-queries read
    // them. The list id is bound twice, once for each sub-query.
    main.exec(QStringLiteral("DELETE FROM GroupMember WHERE GroupID IN (SELECT GroupID FROM [Group] WHERE MailingListID = ?) "
                             "OR MemberID IN (SELECT MemberID FROM Member WHERE MailingListID = ?)"),
              {listId, listId});
    main.exec(QStringLiteral("DELETE FROM [Group] WHERE MailingListID = ?"), {listId});
    main.exec(QStringLiteral("DELETE FROM Member WHERE MailingListID = ?"), {listId});
    main.exec(QStringLiteral("DELETE FROM Removal WHERE MailingListID = ?"), {listId});
    replies.exec(QStringLiteral("DELETE FROM Phrase WHERE MailingListID = ?"), {listId});
    replyTransaction.commit();
    mainTransaction.commit();

    // The file goes after both commits, so a removal that fails in the database leaves the
    // settings in place.
    const QString file = settingsFilePath(workingFolder, listId);
    if (QFile::exists(file) && !QFile::remove(file))
        throw BvnError(75, QStringLiteral("Path/File access error"), file);
}

bool ConfirmAndRemove(const QString &workingFolder, qint32 listId, bool fromListDialog, QWidget *parent)
{
    const qint32 count = CountPublicationsUsing(workingFolder, listId);
    // No is the default button, so pressing Enter alone deletes nothing.
    const int answer = MessageBox::show(RemovalQuestion(count, fromListDialog),
                                        MessageBox::YesNo | MessageBox::Question | MessageBox::DefaultButton2,
                                        RemovalTitle(count, fromListDialog), parent);
    if (answer != MessageBox::Yes)
        return false;
    // Cleared before the list goes, so that no publication is left naming a deleted list as its
    // default. A count of 0 spares the second pass over the publication settings.
    if (count > 0)
        ClearPublicationsUsing(workingFolder, listId);
    RemoveMailingList(workingFolder, listId);
    return true;
}

}
