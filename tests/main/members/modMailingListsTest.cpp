#include "ListsFixture.h"

#include "main/members/modMailingLists.h"
#include "platform/BvnError.h"
#include "shared/settings/DbBatch.h"
#include "shared/settings/modSchema.h"

namespace {

using modMailingLists::RemovalQuestion;
using modMailingLists::RemovalTitle;

TEST(RemovalQuestion, NamesTheCountAndTheCommand)
{
    const struct {
        qint32 count;
        bool fromDialog;
        const char *text;
        const char *title;
    } cases[] = {
        {0, false, "Are you sure that you want to delete the selected Mailing List from use?", "Delete Mailing List?"},
        {0, true, "Are you sure that you want to remove the selected Mailing List from use?", "Remove Mailing List?"},
        {1, false,
         "This mailing list is used by 1 Publication. Are you sure that you want to delete the selected Mailing List "
         "from use?",
         "Delete Mailing List?"},
        {2, true,
         "This mailing list is used by 2 Publications. Are you sure that you want to delete the selected Mailing List "
         "from use?",
         "Delete Mailing List?"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RemovalQuestion(c.count, c.fromDialog), QLatin1String(c.text)) << c.count << c.fromDialog;
        EXPECT_EQ(RemovalTitle(c.count, c.fromDialog), QLatin1String(c.title)) << c.count << c.fromDialog;
    }
}

using MailingLists = Lists;

TEST_F(MailingLists, TheFortySettingsTravelBothWaysUnchanged)
{
    const qint32 id = addList(QStringLiteral("Travel"));
    MailingListFields given = MailingListFields::NewList(QStringLiteral("proof@example.com"));
    // Values no default shares, so that a field copied into the wrong member shows.
    given.PVNOrg = "org";
    given.PVNEmail = "pvn@example.com";
    given.SendingSMTPServer = "smtp.example.com";
    given.SendingPOPServer = "pop.example.com";
    given.SendingIMAP = 1;
    given.SendingSMTPPort = 587;
    given.SendingOrgName = "Sender";
    given.SendingEmail = "sender@example.com";
    given.SendingLoginName = "login";
    given.SendingPassword = "secret";
    given.SendingAuthenticationRequired = 1;
    given.SendingSeconds = 3;
    given.SendingBatchNumber = 40;
    given.SendingBatchMinutes = 7;
    given.SendingBouncebackCheck = 1;
    given.SendingBouncebackCount = 5;
    given.SendingMode = 2;
    given.SubscriptionUseBVN = 1;
    given.AlwaysCleanServer = 0;
    given.OtherAccounts = 1;
    given.SubscriptionSubscribeSubjectLine = "Welcome";
    given.SubscriptionRemoveSubjectLine = "Goodbye";
    given.SubscriptionSubscribeConfirmation = "In\r\nnow";
    given.SubscriptionRemoveConfirmation = "Out\r\nnow";
    given.SubscriptionPOPServer = "sub.example.com";
    given.SubscriptionIMAP = 1;
    given.SubscriptionSubscribeLogin = "sublogin";
    given.SubscriptionSubscribePassword = "subpw";
    given.SubscriptionSubscribeEmail = "sub@example.com";
    given.SubscriptionRemovePOPServer = "rem.example.com";
    given.SubscriptionRemoveIMAP = 1;
    given.SubscriptionRemoveLogin = "remlogin";
    given.SubscriptionRemovePassword = "rempw";
    given.SubscriptionRemoveEmail = "rem@example.com";
    given.ResponseConfirmation = 0;
    given.ResponseNewsletter = 1;
    given.ResponseSaveOnServer = 0;
    given.ResponsePublication = 9;
    modMailingLists::SaveSettings(w->m_sWorkingFolder, id, given);
    EXPECT_EQ(SettingsFileFixture::keysInFile(listFile(id)), listKeys());
    const auto s = listSettings(id);
    EXPECT_EQ(s->m_sPVNOrgName, "org");
    EXPECT_EQ(s->m_lResponsepublication, 9);
    EXPECT_EQ(modMailingLists::LoadSettings(w->m_sWorkingFolder, id), given);
}

TEST_F(MailingLists, ANewListGetsItsRowPhrasesAndFile)
{
    dropDefaultPhrases();
    const qint32 lowest = addList(QStringLiteral("Lowest"));
    const qint32 other = addList(QStringLiteral("Other"));
    addPhrase(other, 1, QStringLiteral("not copied"));
    addPhrase(lowest, 2, QStringLiteral("subscribe"), -1);
    addPhrase(lowest, 3, QVariant(), 0); // a Null text is copied as an empty one
    // A removed list's phrases stay; as the lowest id they are the ones copied.
    modBrevant::m_oResponseDatabase.exec(QStringLiteral("UPDATE Phrase SET MailingListID = 0 WHERE MailingListID = ?"),
                                         {lowest});

    const qint32 id = modMailingLists::CreateMailingList(w->m_sWorkingFolder, QStringLiteral("Fresh"),
                                                         MailingListFields::NewList(QStringLiteral("me@example.com")));
    EXPECT_EQ(modMailingLists::ListName(id), QStringLiteral("Fresh"));
    expectNewListFile(id, QStringLiteral("me@example.com"));
    const QList<QSqlRecord> copied = modBrevant::m_oResponseDatabase.rows(
        QStringLiteral("SELECT EmailTypeID, Phrase, InSubjectLine, InBody FROM Phrase WHERE MailingListID = ? ORDER BY "
                       "EmailTypeID"),
        {id});
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[0].value(0).toInt(), 2);
    EXPECT_EQ(copied[0].value(1).toString(), QStringLiteral("subscribe"));
    EXPECT_EQ(copied[0].value(2).toInt(), -1);
    EXPECT_EQ(copied[1].value(1).toString(), QString());
    EXPECT_FALSE(copied[1].value(1).isNull());
    EXPECT_EQ(copied[1].value(3).toInt(), -1);
}

// A new data folder brings the phrases for the replies the programs' own links ask for and for
// the usual bounces; the first start's list and every list made after it copy them.
TEST_F(MailingLists, TheFirstListsOfANewDataFolderRecogniseRepliesOutOfTheBox)
{
    const qint32 first = db().scalar(QStringLiteral("SELECT MailingListID FROM MailingList WHERE MailingListName = "
                                                    "'My Mailing List'")).toInt();
    ASSERT_GT(first, 0);
    const qint32 fresh = modMailingLists::CreateMailingList(w->m_sWorkingFolder, QStringLiteral("Fresh"),
                                                            MailingListFields::NewList(QStringLiteral("me@example.com")));
    for (const qint32 id : {first, fresh}) {
        const auto typeOf = [id](const char *phrase) {
            return modBrevant::m_oResponseDatabase
                .scalar(QStringLiteral("SELECT EmailTypeID FROM Phrase WHERE MailingListID = ? AND Phrase = ?"),
                        {id, QString::fromLatin1(phrase)})
                .toInt();
        };
        EXPECT_EQ(typeOf("remove"), modSchema::EmailType::Removed) << id;
        EXPECT_EQ(typeOf("unsubscribe"), modSchema::EmailType::Removed) << id;
        EXPECT_EQ(typeOf("subscribe"), modSchema::EmailType::Subscribed) << id;
        EXPECT_EQ(typeOf("MAILER-DAEMON"), modSchema::EmailType::Bounceback) << id;
        EXPECT_EQ(typeOf("Undelivered Mail Returned to Sender"), modSchema::EmailType::Bounceback) << id;
    }
}

TEST_F(MailingLists, ANewListWithoutAnyPhraseStillComesIntoBeing)
{
    dropDefaultPhrases();
    const qint32 id = modMailingLists::CreateMailingList(w->m_sWorkingFolder, QStringLiteral("Bare"),
                                                         MailingListFields::NewList(QStringLiteral("me@example.com")));
    EXPECT_GT(id, 0);
    EXPECT_EQ(phraseCount(id), 0);
    EXPECT_TRUE(hasListFile(id));
}

TEST_F(MailingLists, PublicationsUsingTheListAreCountedAndCleared)
{
    const qint32 list = addList(QStringLiteral("Used"));
    const qint32 a = addPublication(QStringLiteral("A"), list, 0);
    const qint32 b = addPublication(QStringLiteral("B"), list, 1);
    const qint32 c = addPublication(QStringLiteral("C"), list + 100, 0);
    // A publication without a settings file never counts.
    db().add(QStringLiteral("Publication"), {{QStringLiteral("PublicationName"), QStringLiteral("D")},
                                            {QStringLiteral("PublicationTypeID"), 0}});
    EXPECT_EQ(modMailingLists::CountPublicationsUsing(w->m_sWorkingFolder, list), 2);
    const QByteArray otherBefore = SettingsFileFixture::fileBytes(QStringLiteral("p%1.bvl").arg(c));
    modMailingLists::ClearPublicationsUsing(w->m_sWorkingFolder, list);
    EXPECT_EQ(publicationDefaultList(a), 0);
    EXPECT_EQ(publicationDefaultList(b), 0);
    EXPECT_EQ(publicationDefaultList(c), list + 100);
    EXPECT_EQ(SettingsFileFixture::fileBytes(QStringLiteral("p%1.bvl").arg(c)), otherBefore);
    EXPECT_EQ(modMailingLists::CountPublicationsUsing(w->m_sWorkingFolder, list), 0);
}

TEST_F(MailingLists, RemovalTakesWhatBelongsToTheListAloneAndNothingElse)
{
    const qint32 gone = addList(QStringLiteral("Gone"));
    const qint32 kept = addList(QStringLiteral("Kept"));
    const auto member = [](qint32 list, const char *email) {
        return db().add(QStringLiteral("Member"),
                        {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QLatin1String(email)}});
    };
    const auto group = [](qint32 list, const char *name) {
        return db().add(QStringLiteral("Group"),
                        {{QStringLiteral("MailingListID"), list}, {QStringLiteral("GroupName"), QLatin1String(name)}});
    };
    const auto join = [](qint64 groupId, qint64 memberId) {
        db().exec(QStringLiteral("INSERT INTO GroupMember (GroupID, MemberID) VALUES (?, ?)"), {groupId, memberId});
    };
    join(group(gone, "g"), member(gone, "a@example.com"));
    join(group(kept, "k"), member(kept, "b@example.com"));
    for (qint32 list : {gone, kept}) {
        db().add(QStringLiteral("Removal"), {{QStringLiteral("MailingListID"), list}, {QStringLiteral("Email"), QStringLiteral("x@example.com")}});
        addPhrase(list, 1, QStringLiteral("p"));
        modMailingLists::SaveSettings(w->m_sWorkingFolder, list, MailingListFields::NewList(QString()));
    }

    modMailingLists::RemoveMailingList(w->m_sWorkingFolder, gone);

    const struct {
        const char *sql;
        int gone;
        int kept;
    } tables[] = {
        {"SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?", 0, 1},
        {"SELECT COUNT(*) FROM Member WHERE MailingListID = ?", 0, 1},
        {"SELECT COUNT(*) FROM [Group] WHERE MailingListID = ?", 0, 1},
        {"SELECT COUNT(*) FROM GroupMember WHERE GroupID IN (SELECT GroupID FROM [Group] WHERE MailingListID = ?)", 0, 1},
        {"SELECT COUNT(*) FROM Removal WHERE MailingListID = ?", 0, 1},
    };
    for (const auto &t : tables) {
        EXPECT_EQ(count(QLatin1String(t.sql), {gone}), t.gone) << t.sql;
        EXPECT_EQ(count(QLatin1String(t.sql), {kept}), t.kept) << t.sql;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GroupMember")), 1);
    EXPECT_EQ(phraseCount(gone), 0);
    EXPECT_EQ(phraseCount(kept), 1);
    EXPECT_FALSE(hasListFile(gone));
    EXPECT_TRUE(hasListFile(kept));
}

TEST_F(MailingLists, AListWithoutASettingsFileIsRemovedAllTheSame)
{
    const qint32 id = addList(QStringLiteral("No file"));
    ASSERT_FALSE(hasListFile(id));
    modMailingLists::RemoveMailingList(w->m_sWorkingFolder, id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 0);
}

TEST_F(MailingLists, ARemovalThatFailsPartWayLeavesEveryRow)
{
    const qint32 id = addList(QStringLiteral("Half"));
    db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), id}, {QStringLiteral("Email"), QStringLiteral("a@example.com")}});
    // The reply database refuses the phrase removal: nothing of the main database goes either.
    modBrevant::m_oResponseDatabase.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Phrase BEGIN SELECT RAISE(ABORT, 'no'); END"));
    addPhrase(id, 1, QStringLiteral("p"));
    EXPECT_THROW(modMailingLists::RemoveMailingList(w->m_sWorkingFolder, id), BvnError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {id}), 1);
    EXPECT_EQ(phraseCount(id), 1);
}

TEST_F(MailingLists, ALargeListLosesItsMembersInBatchesAndGoesItselfLast)
{
    const qint32 id = addList(QStringLiteral("Large"));
    const qint64 groupId =
        db().add(QStringLiteral("Group"), {{QStringLiteral("MailingListID"), id}, {QStringLiteral("GroupName"), QStringLiteral("g")}});
    {
        Db::Transaction filling(db());
        for (int i = 0; i < 2500; ++i) {
            const qint64 member = db().add(QStringLiteral("Member"), {{QStringLiteral("MailingListID"), id},
                                                                      {QStringLiteral("Email"), QStringLiteral("m%1@example.com").arg(i)}});
            db().exec(QStringLiteral("INSERT INTO GroupMember (GroupID, MemberID) VALUES (?, ?)"), {groupId, member});
        }
        filling.commit();
    }
    addPhrase(id, 1, QStringLiteral("p"));
    modBrevant::m_oResponseDatabase.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Phrase BEGIN SELECT RAISE(ABORT, 'no'); END"));
    DbBatch::setLimits(-1, 1, 0);
    int between = 0;
    int orphans = 0;
    DbBatch::setBetweenBatches([&] {
        ++between;
        // A member goes with its memberships, in the same batch.
        orphans += count(QStringLiteral("SELECT COUNT(*) FROM GroupMember WHERE MemberID NOT IN (SELECT MemberID FROM Member)"));
    });

    // The list itself refuses to go: the members removed in batches stay removed, the last
    // thousand stay with the list, and removing it again finishes the work.
    EXPECT_THROW(modMailingLists::RemoveMailingList(w->m_sWorkingFolder, id), BvnError);
    DbBatch::setLimits();
    DbBatch::setBetweenBatches({});
    EXPECT_GE(between, 1);
    EXPECT_EQ(orphans, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {id}), 500);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GroupMember")), 500);

    modBrevant::m_oResponseDatabase.exec(QStringLiteral("DROP TRIGGER refuse"));
    modMailingLists::RemoveMailingList(w->m_sWorkingFolder, id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MailingList WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Member WHERE MailingListID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GroupMember")), 0);
}

}
