// Our hand-written entry files: read in the dictionary layout, and merged into one list.
#include "tools/make-dictionary/entryfiles.h"

#include "platform/exception.h"
#include "tools/make-dictionary/dictformat.h"

#include <map>
#include <set>

namespace makedict {

std::vector<Entry> parseEntries(const std::vector<std::string>& lines) {
    std::vector<Entry> entries;
    size_t i = 0;
    // Leading empty lines are skipped; a file holding only empty lines yields no entries.
    while (i < lines.size() && lines[i].empty())
        ++i;
    if (i < lines.size() && lines[i] != kSeparator)
        throw Exception("Entries must start with a \"~~~\" line");
    while (i + 1 < lines.size()) {
        ++i; // past the separator
        // One empty line right after the last separator, as the file's final line, ends the read
        // instead of becoming an empty headword.
        if (lines[i].empty() && i + 1 == lines.size())
            break;
        Entry entry{lines[i], {}};
        ++i;
        // Text lines are taken up to the next separator, which is left in place to open the next
        // entry. Empty text lines are kept.
        while (i < lines.size() && lines[i] != kSeparator)
            entry.lines.push_back(lines[i++]);
        if (i >= lines.size())
            throw Exception("Entry \"" + entry.headword + "\" is not closed by a \"~~~\" line");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> mergeEntries(const std::vector<std::vector<Entry>>& files) {
    std::vector<Entry> merged;
    std::map<std::string, size_t> index; // folded headword -> place in merged
    for (const std::vector<Entry>& file : files) {
        std::set<std::string> inThisFile;
        for (const Entry& entry : file) {
            std::string key = foldCase(entry.headword);
            // inThisFile is fresh for each file, so a headword repeated across files merges, while
            // a repeat within one file throws.
            if (!inThisFile.insert(key).second)
                throw Exception("Hand-written entry \"" + entry.headword + "\" is written twice");
            // index maps a folded headword to its place in merged, so the first file keeps the
            // spelling and position and later lines are appended. Example: "Will" in file 1 and
            // "will" in file 2 give one entry, "Will".
            auto [it, added] = index.emplace(key, merged.size());
            if (added)
                merged.push_back(entry);
            else
                merged[it->second].lines.insert(merged[it->second].lines.end(), entry.lines.begin(),
                                                entry.lines.end());
        }
    }
    return merged;
}

} // namespace makedict
