/*
 * Checks that clsMembers holds ids in the order added without repeats, and that bad ids or
 * positions raise error 9. Both tests read the set through small helpers that turn its contents or
 * its error into a plain value.
 */
#include "main/members/clsMembers.h"

#include "platform/BvnError.h"

#include <gtest/gtest.h>

namespace {

// Positions run from 1 to Count inclusive.
QList<qint32> idsOf(const clsMembers &set)
{
    QList<qint32> out;
    for (int i = 1; i <= set.Count(); ++i)
        out << set.Item(i);
    return out;
}

// Returns 0 when nothing was thrown.
long errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const BvnError &e) {
        return e.number();
    }
    return 0;
}

}

TEST(clsMembers, KeepsEachIdOnceInTheOrderAdded)
{
    clsMembers set;
    EXPECT_EQ(set.Count(), 0);
    // Position 0 gives 0 without an error, unlike -1 or a position past the end.
    EXPECT_EQ(set.Item(0), 0);
    EXPECT_TRUE(set.Add(5));
    EXPECT_TRUE(set.Add(3));
    EXPECT_FALSE(set.Add(5));
    EXPECT_TRUE(set.Add(7));
    EXPECT_EQ(idsOf(set), (QList<qint32>{5, 3, 7}));
    // Delete takes the id, not the position.
    set.Delete(3);
    EXPECT_EQ(idsOf(set), (QList<qint32>{5, 7}));
    EXPECT_TRUE(set.Add(3)); // back at the end
    EXPECT_EQ(idsOf(set), (QList<qint32>{5, 7, 3}));
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

TEST(clsMembers, AbsentIdsAndPositionsAreSubscriptErrors)
{
    clsMembers set;
    EXPECT_EQ(errorOf([&] { set.Delete(1); }), 9);
    set.Add(5);
    set.Add(7);
    EXPECT_EQ(errorOf([&] { set.Delete(6); }), 9);
    EXPECT_EQ(idsOf(set), (QList<qint32>{5, 7}));
    EXPECT_EQ(errorOf([&] { set.Item(3); }), 9);
    EXPECT_EQ(errorOf([&] { set.Item(-1); }), 9);
}
