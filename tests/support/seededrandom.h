// The one seeded generator of the randomised tests. Each test draws its seed once, from
// SOVEL_TEST_SEED when that is set and from the system otherwise, prints it on a line of its own
// (which ctest --output-on-failure shows with the failure) and records it as the test's "seed"
// property, so that SOVEL_TEST_SEED=<seed> repeats what the test drew.
#pragma once

#include <cstdint>
#include <random>

// A generator for the running test. The first call in a test draws and prints the seed; further
// calls in the same test return generators seeded from it too, each on its own stream (the k-th
// from seed + k), so that one printed seed repeats all of them.
std::mt19937_64 seededRandom();

// The seed of the running test (drawing it as seededRandom does if the test has not yet).
uint64_t testSeed();
