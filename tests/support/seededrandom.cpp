// The seeded generator of the randomised tests (see seededrandom.h).
#include "seededrandom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The seed of the test that is running and how many generators it has taken.
struct TestSeedState {
    const ::testing::TestInfo* test = nullptr;
    bool drawn = false;
    uint64_t seed = 0;
    uint64_t generators = 0;
};

TestSeedState& state() {
    static TestSeedState s;
    return s;
}

std::string testName(const ::testing::TestInfo* test) {
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "(outside a test)";
}

// SOVEL_TEST_SEED as a number (decimal, or hexadecimal after 0x); a value that is not one is
// reported as a failure rather than silently read as some other seed.
uint64_t seedFromEnvironment(const char* text) {
    char* end = nullptr;
    errno = 0;
    const uint64_t seed = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0' || errno == ERANGE)
        ADD_FAILURE() << "SOVEL_TEST_SEED=" << text << " is not a seed (a number up to 2^64-1)";
    return seed;
}

// Forgets the seed when a test ends, so that the next test, or the same test run again by
// --gtest_repeat, draws its own.
class ForgetSeedAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { state() = TestSeedState{}; }
};

TestSeedState& seedOfThisTest() {
    TestSeedState& s = state();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (s.drawn && s.test == test)
        return s;
    static const bool listening = [] {
        // gtest owns the listener from here on.
        ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetSeedAtTestEnd);
        return true;
    }();
    (void)listening;
    s = TestSeedState{test, true, 0, 0};
    if (const char* env = std::getenv("SOVEL_TEST_SEED")) {
        s.seed = seedFromEnvironment(env);
    } else {
        std::random_device device;
        s.seed = (uint64_t(device()) << 32) ^ device();
    }
    std::cout << "[ seed     ] " << testName(test) << ": SOVEL_TEST_SEED=" << s.seed
              << " repeats it" << std::endl;
    if (test)
        ::testing::Test::RecordProperty("seed", std::to_string(s.seed));
    return s;
}

} // namespace

std::mt19937_64 seededRandom() {
    TestSeedState& s = seedOfThisTest();
    return std::mt19937_64(s.seed + s.generators++);
}

uint64_t testSeed() {
    return seedOfThisTest().seed;
}
