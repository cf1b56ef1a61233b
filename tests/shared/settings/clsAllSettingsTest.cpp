/*
 * Checks the queue of jobs, each a settings object found by position from 1 or by key. Add loads a
 * mailing list at once under the key ml plus its ID, AddForFTP notes a publication and an issue,
 * and AddForResponse keeps just the key until LoadQueuedList is called.
 */
#include "support/SettingsFileFixture.h"

#include "shared/settings/clsAllSettings.h"

#include <gtest/gtest.h>

using namespace SettingsFileFixture;

namespace {

// The folder is set before a job is added because Add hands it to the new job and loads its files
// from there.
std::unique_ptr<clsAllSettings> queue()
{
    auto q = std::make_unique<clsAllSettings>();
    q->m_sWorkingFolder = dataFolder();
    return q;
}

}

TEST(clsAllSettings, JobsKnowTheirFolderAndWhatTheyAreFor)
{
    writeRecords("w.bvl", {{"SMTPPort", "2525"}});
    writeRecords("m7.bvl", {{"SendingOrgName", "Seven"}});
    const auto q = queue();

    const auto list = q->Add(7);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->WorkingFolder(), dataFolder().chopped(1));
    EXPECT_EQ(list->m_lSMTPPort, 2525); // the network settings came with the folder
    EXPECT_EQ(list->MailingListID(), 7);
    EXPECT_EQ(list->m_sSendingOrgName, "Seven");

    const auto upload = q->AddForFTP(3, 11);
    EXPECT_EQ(upload->UploadPublication, 3);
    EXPECT_EQ(upload->UploadIssue, 11);

    const auto fetch = q->AddForResponse("pl7");
    EXPECT_EQ(fetch->QueueKey(), "pl7");
    EXPECT_EQ(fetch->MailingListID(), 0); // loaded only when the job is worked

    ASSERT_EQ(q->Count(), 3);
    EXPECT_EQ(q->Item(1), list);
    EXPECT_EQ(q->Item("ML7"), list);
    EXPECT_EQ(q->Item(2), upload);
    EXPECT_EQ(q->Item("pl7"), fetch);
}

TEST(clsAllSettings, LookupsAndDeletesThatMatchNothing)
{
    const auto q = queue();
    q->Add(1);
    q->AddForFTP(2, 5);
    EXPECT_EQ(q->Item(0), nullptr);
    EXPECT_EQ(q->Item(3), nullptr);
    EXPECT_EQ(q->Item("ml9"), nullptr);
    EXPECT_EQ(q->Item(""), nullptr);
    q->Delete(0);
    q->Delete("ml9");
    EXPECT_EQ(q->Count(), 2);
    q->Delete("ml1");
    EXPECT_EQ(q->Count(), 1);
    // Deleting ml1 moved the upload job from position 2 to 1, so a position noted before a delete
    // may be out of date.
    EXPECT_EQ(q->Item(1)->UploadIssue, 5);
    q->Delete(1);
    EXPECT_EQ(q->Count(), 0);
    q->Clear();
    EXPECT_EQ(q->Count(), 0);
}

TEST(clsAllSettings, IsLoadedAndIsFTPLoaded)
{
    const auto q = queue();
    EXPECT_FALSE(q->IsLoaded(7));
    q->AddForResponse("ml7");
    EXPECT_FALSE(q->IsLoaded(7)); // a waiting job has no list yet
    // The list ID comes from the key: ml7 gives 7.
    q->Item(1)->LoadQueuedList();
    EXPECT_TRUE(q->IsLoaded(7));
    q->AddForFTP(4, 9);
    EXPECT_TRUE(q->IsFTPLoaded(4, 9));
    EXPECT_FALSE(q->IsFTPLoaded(4, 8));
    EXPECT_FALSE(q->IsFTPLoaded(5, 9));
}

TEST(clsAllSettings, SecondJobUnderAKeyIsRefusedAndTheAnswerDecides)
{
    const auto q = queue();
    const auto first = q->AddForResponse("ml7");
    EXPECT_NE(q->AddForResponse("pl7"), nullptr); // fetch and process of one list may wait together
    {
        // Answer 0 gives up and returns no job. Each block has its own reporter, so its reports
        // count from none.
        ScopedReporter reporter({0});
        EXPECT_EQ(q->AddForResponse("ml7"), nullptr);
        ASSERT_EQ(reporter.reports().size(), 1u);
        EXPECT_EQ(reporter.reports()[0].number, 457);
        EXPECT_EQ(reporter.reports()[0].procedure, "clsAllSettings_AddForResponse");
    }
    {
        // Answer 3 carries on: the caller gets a job with its key, but outside the queue, so Count
        // stays at 2 and ml7 still finds the first job. ML7 clashes in spite of its capitals, as
        // keys are compared without case.
        ScopedReporter reporter({3});
        const auto unqueued = q->AddForResponse("ML7");
        ASSERT_NE(unqueued, nullptr);
        EXPECT_EQ(unqueued->QueueKey(), "ML7");
    }
    EXPECT_EQ(q->Count(), 2);
    EXPECT_EQ(q->Item("ml7"), first);
    {
        // Add(7) makes the key ml7 itself and so meets the job already waiting.
        ScopedReporter reporter({0});
        q->Add(7);
        EXPECT_EQ(reporter.reports()[0].procedure, "clsAllSettings_Add");
    }
}
