// The suffix rules, the one copy that both the "define" lookup and the dictionary generator use.
#include "dictionary/suffixrules.h"

#include <gtest/gtest.h>

TEST(SuffixRules, IesBecomesYOrElseATrailingSGoes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"cats", "cat"},   {"flies", "fly"},   {"movies", "movy"},
                 {"glass", "glas"}, {"watch", "watch"}, {"s", ""}};
    for (auto c : cases) {
        std::string word = c.in;
        const bool applied = applySuffixRules(word);
        EXPECT_EQ(word, c.out) << c.in;
        EXPECT_EQ(applied, word != c.in) << c.in;
    }
}
