// Case folding, the random generator and the date-time text.
#include "platform/charcase.h"
#include "platform/datetimetext.h"
#include "platform/randomgenerator.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Only 'A' to 'Z' change. Punctuation next to the letter ranges and bytes above 127 are returned
// unchanged.
TEST(CharCase, LowerAZTouchesOnlyAsciiCapitals) {
    EXPECT_EQ(lowerAz(std::string("AZaz@[`{\xC0\xDE\x8A")), "azaz@[`{\xC0\xDE\x8A");
}

// The expected value is built per byte. A to Z and 0xC0 to 0xDE, except 0xD7, gain 0x20. 0x8A,
// 0x8C and 0x8E gain 0x10, and 0x9F maps to 0xFF. Every other byte maps to itself.
TEST(CharCase, FoldCp1252) {
    for (int c = 0; c < 256; ++c) {
        const unsigned char u = static_cast<unsigned char>(c);
        int want = c;
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            want = c + 0x20;
        if (c == 0x8A || c == 0x8C || c == 0x8E)
            want = c + 0x10;
        if (c == 0x9F)
            want = 0xFF;
        EXPECT_EQ(foldCp1252(u), want) << c;
    }
    // 0xC9 folds to 0xE9 and 'T' to 't', so both strings fold alike.
    EXPECT_TRUE(equalsFoldCp1252("\xC9T\xC9", "\xE9t\xE9"));
    // 0xD7 is excluded from folding, so it stays different from 0xF7.
    EXPECT_FALSE(equalsFoldCp1252("\xD7", "\xF7"));
    EXPECT_FALSE(equalsFoldCp1252("ab", "abc"));
}

TEST(RandomGenerator, MatchesTheReferenceSequenceAndReseeds) {
    // The first outputs of MT19937 with the reference seed 5489 (std::mt19937 agrees).
    RandomGenerator gen(5489u);
    // next(2^31) keeps the draw's top 31 bits: 3499211612 >> 1.
    EXPECT_EQ(gen.next(0x7fffffff + 0), static_cast<int>((3499211612ull * 0x7fffffffull) >> 32));
    // Equal seeds must give equal sequences, and seed 43 must give a different sequence from seed
    // 42.
    RandomGenerator a(42), b(42), c(43);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 50; ++i) {
        da.push_back(a.next(1000));
        db.push_back(b.next(1000));
        dc.push_back(c.next(1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    // A range of one or of zero both yield 0.
    EXPECT_EQ(a.next(1), 0);
    EXPECT_EQ(a.next(0), 0);
}

TEST(RandomGenerator, DrawsAreUniformOverTheRange) {
    // Seed printed so a failure can be replayed.
    const uint32_t seed = 20240601;
    RandomGenerator gen(seed);
    std::vector<int> counts(5);
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const int r = gen.next(5);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 5);
        ++counts[r];
    }
    // n / 50 allows 2000 either side of the expected 20000 per bucket, which is 10 percent.
    for (int c : counts)
        EXPECT_NEAR(c, n / 5, n / 50) << "seed " << seed;
    // Shows that the highest value, 399, can be drawn, so the range is not cut short at the top.
    int hitTop = 0;
    for (int i = 0; i < 100000; ++i)
        hitTop += gen.next(400) == 399;
    EXPECT_GT(hitTop, 0);
}

TEST(DateTimeText, ShortDateBlankLongTimeAndDateAloneAtMidnight) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 9;
    // tm_mon counts from zero, so 2 is March. The C rules give month/day/two-digit year and a
    // 24-hour time.
    EXPECT_EQ(formatDateTimeText(t, "C"), "03/05/24 14:03:09");
    // At exactly midnight only the date is written.
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    EXPECT_EQ(formatDateTimeText(t, "C"), "03/05/24");
    // One second past midnight is enough to bring the time back.
    t.tm_sec = 1;
    EXPECT_EQ(formatDateTimeText(t, "C"), "03/05/24 00:00:01");
    // An unknown locale name falls back to the C rules instead of failing.
    EXPECT_EQ(formatDateTimeText(t, "xx_NOPE.UTF-8"), "03/05/24 00:00:01");
}

TEST(SystemRuntime, RunPendingEventsRunsTheCallbackAndTheClockIsInRange) {
    SystemRuntime runtime;
    runtime.runPendingEvents(); // no callback: nothing happens
    int runs = 0;
    runtime.setRunPendingEvents([&] { ++runs; });
    runtime.runPendingEvents();
    EXPECT_EQ(runs, 1);
    // 86,400,000 is the number of milliseconds in a day.
    EXPECT_LT(runtime.millisecondsSinceMidnightUtc(), 86400000u);
    // randomize reseeds the runtime's draws, which then match a fresh RandomGenerator given the
    // same seed.
    runtime.randomize(7);
    RandomGenerator same(7);
    EXPECT_EQ(runtime.random(1000), same.next(1000));
    EXPECT_FALSE(runtime.dateTimeText().empty());
}

} // namespace
