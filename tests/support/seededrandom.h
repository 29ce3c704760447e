// The seeded generator for randomised tests: the seed comes from SOVEL_TEST_SEED when it is set,
// from the system otherwise, and is printed (and kept as a test property) so that a failing run
// can be repeated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

inline std::mt19937_64 SeededRandom(const std::string& testName) {
    uint64_t seed = std::random_device{}();
    if (const char* env = std::getenv("SOVEL_TEST_SEED"))
        seed = std::strtoull(env, nullptr, 0);
    std::cout << "[ seed     ] " << testName << ": SOVEL_TEST_SEED=" << seed << std::endl;
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return std::mt19937_64(seed);
}
