#!/usr/bin/env bash
# Builds the tests of the threaded start-up with ThreadSanitizer in build-tsan/ and runs them: the
# dictionary file's chunked deciphering by worker threads, the start-up sequence that uses it, and
# the search index built by several threads. Any report of a data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOVEL_TSAN=ON \
    -DSOVEL_GUI=OFF -DSOVEL_BENCH=OFF -DSOVEL_CONTENT=OFF -DSOVEL_WERROR=ON
cmake --build build-tsan --target datafiles_test dictionary_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j2 \
    -R '^(DictionaryFileTest|StartupTest|DictionaryLines)\.'
