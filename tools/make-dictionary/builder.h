// Builds the program's dictionary text from WordNet's database files, the hand-written entries for
// English function words and given names, and WordNet's licence: one entry per headword, senses
// grouped by part of speech, plus entries for inflected forms that the lookup's plural rules cannot
// reach.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace makedict {

inline constexpr const char* kAboutHeadword = "about this dictionary";
inline constexpr const char* kLicenceNotice =
    "WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.";

// One entry of the dictionary layout: the headword and its text lines (no separators).
struct Entry {
    std::string headword;
    std::vector<std::string> lines;
};

// Reads entries in the dictionary layout ("~~~", headword, text lines, ..., "~~~"). Throws
// Exception on a malformed text.
std::vector<Entry> parseEntries(const std::vector<std::string>& lines);

// Joins hand-written entry files, in order, into one list with one entry per headword (compared
// case-folded): a headword that an earlier file already has keeps that file's spelling and place,
// and the later file's lines follow its own ("will" as a verb, then as a name). Throws Exception
// when one file writes a headword twice, which is always a slip.
std::vector<Entry> mergeEntries(const std::vector<std::vector<Entry>>& files);

// The text of "License: WordNet3.0" from a Debian copyright file, as paragraphs.
std::vector<std::string> readLicence(const std::string& copyrightPath);

struct BuildStats {
    size_t lemmas = 0;      // WordNet lemmas
    size_t handWritten = 0; // hand-written entries: function words, given names
    size_t formEntries = 0; // entries made for inflected forms
    size_t formLines = 0;   // form notes added to existing entries
};

// The whole dictionary as lines, separators included, ready for the check and for writing.
// handWritten: our own entries (see mergeEntries); their lines come before WordNet's senses.
std::vector<std::string> buildDictionary(const std::string& wordnetDir,
                                         const std::vector<Entry>& handWritten,
                                         const std::vector<std::string>& licence,
                                         BuildStats* stats = nullptr);

} // namespace makedict
