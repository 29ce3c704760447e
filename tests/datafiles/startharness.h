// A first start under test: sources of a chosen size, the start-up sequence run in this process
// or in a child (which a hang or a kill cannot take down with the test), and snapshots of what a
// start loaded, to compare one start with another.
#pragma once

#include "datafiles/settings.h"

#include <functional>
#include <string>

namespace startharness {

// A phrase source of about the given size, several groups of a few lines each.
std::string phraseSource(size_t bytes);
// A dictionary text of about the given size: "~~~" lines, headwords "word<n>", a definition.
std::string dictionarySource(size_t bytes);

// What one start left in memory.
struct Loaded {
    std::string message;    // the failure's message, "" when the sequence completed
    std::string phrases;    // every non-empty slot of the phrase table, with its place
    std::string dictionary; // every dictionary line
    bool logOpen = false;
    MoodSettings moods; // as the sequence left them
};

// Runs the start-up sequence in the working directory, with a fresh phrase table. afterSequence
// runs as soon as the sequence has returned or thrown, before anything is released.
Loaded runStart(const std::function<void()>& afterSequence = {});

// Runs the translation merge in the working directory and gives what it told the input line
// ("completed" when it went through) or the message of its failure.
std::string runMerge();

// The start-up sequence in a forked child, with setup run in the child first. The child
// reports its message; the parent waits at most timeoutMs and kills it after that.
struct ChildStart {
    bool finished = false; // reported and exited within the time
    std::string message;
    double seconds = 0;
};
ChildStart runStartInChild(int timeoutMs, const std::function<void()>& setup = {});

} // namespace startharness
