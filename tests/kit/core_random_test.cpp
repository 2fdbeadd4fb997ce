// The generator must reproduce the game's sequence exactly: replays depend on every draw.
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// KitGetRandom(INT_MAX) multiplies by 2^31 and shifts by 32: the raw tempered output shifted right once.
uint32_t RawHalf()
{
    return uint32_t(KitGetRandom(INT_MAX));
}

TEST(KitRandom, NeverSeededStartsFromSeed4357)
{
    KitRandomState fresh{};
    KitSetRandomState(&fresh); // as at program start: never seeded
    const uint32_t expected[] = {2867219139u, 1585203162u, 3113124129u};
    for (uint32_t e : expected) ASSERT_EQ(RawHalf(), e >> 1);
    KitSeedRandom(4357);
    for (uint32_t e : expected) ASSERT_EQ(RawHalf(), e >> 1) << "explicit seed 4357 must match the self-seed";
}

TEST(KitRandom, KnownVectors)
{
    KitSeedRandom(1);
    const uint32_t raw[] = {3556162021u, 4012392791u, 221657543u, 586320575u, 3355844478u};
    for (uint32_t e : raw) ASSERT_EQ(RawHalf(), e >> 1);

    KitSeedRandom(1);
    for (int e : {82, 93, 5, 13, 78}) ASSERT_EQ(KitGetRandom(99), e);

    KitSeedRandom(1000);
    const int expected64[] = {44, 41, 23, 29, 24, 56, 61, 36, 55, 36, 3, 12, 8, 60, 55, 10};
    for (int e : expected64) ASSERT_EQ(KitGetRandom(64), e);
}

TEST(KitRandom, StaysInRangeAcrossBlocksAndBounds)
{
    KitSeedRandom(7);
    for (int i = 0; i < 2000; ++i) { // crosses three 624-word blocks
        int v = KitGetRandom(40);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 40);
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(KitGetRandom(0), 0);
}

TEST(KitRandom, StateRestoreReplaysTheSameDraws)
{
    KitSeedRandom(99);
    KitGetRandom(10);
    KitRandomState saved;
    KitGetRandomState(&saved);
    std::vector<int> first, second;
    for (int i = 0; i < 700; ++i) first.push_back(KitGetRandom(1000));
    KitSetRandomState(&saved);
    for (int i = 0; i < 700; ++i) second.push_back(KitGetRandom(1000));
    EXPECT_EQ(first, second);
}

TEST(KitRandom, CRandIsTheFixedLcg)
{
    KitSetCRandState(1); // never seeded
    for (int e : {41, 18467, 6334, 26500, 19169}) ASSERT_EQ(KitCRand(), e);
}

} // namespace
