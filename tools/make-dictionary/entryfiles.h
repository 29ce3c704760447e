// The entry files we write by hand (English function words, given names), in the dictionary
// layout: read one, and merge several into one list of entries.
#pragma once

#include <string>
#include <vector>

namespace makedict {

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

} // namespace makedict
