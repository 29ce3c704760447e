// What a power cut may leave, and the check of what it left (see cutexpectation.h).
#include "cutexpectation.h"

#include <algorithm>
#include <functional>

namespace powercut {

namespace {

// The search resumes after the inserted text, so a replacement that itself contains `from` is
// never replaced again.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Where the line that starts at pos ends, its CR LF included.
size_t lineEnd(const std::string& text, size_t pos) {
    // With no CR LF left, the line runs to the end of the text, so a last line without a line end
    // still counts as one line.
    const size_t crlf = text.find("\r\n", pos);
    return crlf == std::string::npos ? text.size() : crlf + 2;
}

// A temporary file of one of the data files (".data2.dat.tmp" and the like).
bool isTemporaryOf(const std::string& name, const Expectation& e) {
    // Six is the least length of a dot, one character and ".tmp"; the rest of the name must begin
    // with "." and a data file's name, so ".data2.dat.tmp" matches "data2.dat".
    if (name.size() < 6 || name.front() != '.' || !name.ends_with(".tmp"))
        return false;
    for (const auto& [file, versions] : e.versions)
        if (name.starts_with("." + file))
            return true;
    return false;
}

} // namespace

Content contentOf(const FolderFiles& files, const std::string& name) {
    const auto it = files.find(name);
    // An absent name gives nullopt, which stays apart from an empty file, whose content is "".
    return it == files.end() ? Content() : Content(it->second);
}

std::string describe(const Content& c) {
    return c ? std::to_string(c->size()) + " bytes" : "absent";
}

std::string relative(const std::string& text, const std::string& root) {
    // The "root/" prefixes go first so paths become bare names; done the other way round, "root/x"
    // would become "the folder/x".
    return replaceAll(replaceAll(text, root + "/", ""), root, "the folder");
}

// Only lines holding '=' are counted as keys, and the others are kept as they come. For
// "[a]\r\nx=1\r\ny=2\r\n" with keys 1, this returns "[a]\r\nx=1\r\n"; keys 0 gives "", and asking
// for more keys than there are gives the whole text.
std::string settingsAfter(const std::string& complete, size_t keys) {
    size_t pos = 0, seen = 0;
    while (keys > 0 && pos < complete.size()) {
        const size_t end = lineEnd(complete, pos);
        if (complete.substr(pos, end - pos).find('=') != std::string::npos && ++seen == keys)
            return complete.substr(0, end);
        pos = end;
    }
    return complete.substr(0, pos);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = lineEnd(text, pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

std::string cutProblem(const Expectation& e, const FolderFiles& files, size_t returned, bool torn) {
    const Expectation::Floor none;
    // floors[returned - 1] is the floor once that many calls had returned; with none returned, a
    // default floor asks for nothing. at() throws when returned exceeds the floors.
    const Expectation::Floor& floor = returned == 0 ? none : e.floors.at(returned - 1);
    for (const auto& [name, versions] : e.versions) {
        const Content now = contentOf(files, name);
        // newest ends as the last index whose content matches, so a content that occurs twice
        // counts as its later version; versions.size() stays as the mark of no match.
        size_t newest = versions.size();
        for (size_t v = 0; v < versions.size(); ++v)
            if (versions[v] == now)
                newest = v;
        if (newest == versions.size())
            return name + " is " + describe(now) +
                   ": neither its old content nor a complete new one";
        // A data file missing from the floor's map may be at any of its versions.
        const auto least = floor.version.find(name);
        if (least != floor.version.end() && newest < least->second)
            return name + " is " + describe(now) + ", older than the content written by a call " +
                   "that had returned (version " + std::to_string(newest) + " of " +
                   std::to_string(least->second) + ")";
    }
    for (const auto& [name, source] : e.sources) {
        const Content now = contentOf(files, name);
        if (now && *now != source.bytes)
            return "the source " + name + " changed";
        // A missing source is allowed only when it names a file in goneOnlyAfter and that file
        // already holds its last version; an empty goneOnlyAfter never allows it.
        if (!now &&
            (source.goneOnlyAfter.empty() ||
             contentOf(files, source.goneOnlyAfter) != e.versions.at(source.goneOnlyAfter).back()))
            return "the source " + name + " is gone before what it was made into is complete";
    }
    const Content log = contentOf(files, "log.txt");
    // An absent log passes only when there was none before and no returned call needs a line of
    // it.
    if (!log && (e.logBefore || floor.logLines > 0))
        return "the log is gone";
    if (log) {
        const std::string before = e.logBefore.value_or("");
        if (!log->starts_with(before))
            return "the log lost what it held before";
        size_t pos = before.size(), lines = 0;
        // The expected lines are matched in order right after the old content, stopping at the
        // first one that is not there whole.
        while (lines < e.logLines.size() &&
               log->compare(pos, e.logLines[lines].size(), e.logLines[lines]) == 0) {
            pos += e.logLines[lines].size();
            ++lines;
        }
        const std::string rest = log->substr(pos);
        // Leftover bytes pass only after a torn write and only as the start of the next expected
        // line: with "b\r\n" next, a rest of "b\r" passes.
        const bool partOfNext = torn && lines < e.logLines.size() && !rest.empty() &&
                                e.logLines[lines].starts_with(rest);
        if (!rest.empty() && !partOfNext)
            return "the log holds " + std::to_string(rest.size()) +
                   " bytes after its last whole line that are no line it wrote";
        if (lines < floor.logLines)
            return "the log holds " + std::to_string(lines) + " of the " +
                   std::to_string(floor.logLines) + " lines whose call had returned";
    }
    // Names ending in '/' are folders and are always accepted.
    for (const auto& [name, bytes] : files) {
        const bool known = name.back() == '/' || name == "log.txt" || e.versions.count(name) ||
                           e.sources.count(name) || isTemporaryOf(name, e);
        if (!known)
            return "an unexpected file is left: " + name;
    }
    return "";
}

std::vector<Choice> choicesAt(const DiskModel& model, std::mt19937_64& random) {
    const size_t n = model.pendingCount();
    std::vector<std::vector<bool>> sets;
    if (n <= kExhaustive) {
        // Bit i of mask says whether change i reached the disk; for n = 8 that gives 256 sets.
        for (size_t mask = 0; mask < (size_t{1} << n); ++mask) {
            std::vector<bool> s(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = (mask >> i) & 1;
            sets.push_back(std::move(s));
        }
    } else {
        // With n = 9 this gives 10 prefixes, 9 singles and 9 leave-outs, then 64 random sets: 92
        // in all, some of which may repeat.
        for (size_t i = 0; i <= n; ++i) {
            std::vector<bool> prefix(n, false), alone(n, false), leftOut(n, true);
            std::fill(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(i), true);
            sets.push_back(prefix);
            if (i < n) {
                alone[i] = true;
                leftOut[i] = false;
                sets.push_back(alone);
                sets.push_back(leftOut);
            }
        }
        for (int k = 0; k < 64; ++k) {
            std::vector<bool> s(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = random() & 1;
            sets.push_back(std::move(s));
        }
    }
    // Only the last pending change that is a write can be torn, whatever changes come after it.
    size_t lastWrite = DiskModel::kNone;
    for (size_t i = 0; i < n; ++i)
        if (model.pendingIsWrite(i))
            lastWrite = i;
    std::vector<Choice> choices;
    for (auto& s : sets) {
        // At least two bytes are needed so that a torn length from 1 to size - 1 is a true part:
        // size 10 tears at 1 to 9 bytes.
        if (lastWrite != DiskModel::kNone && s[lastWrite] &&
            model.pendingWriteSize(lastWrite) >= 2) {
            const size_t size = model.pendingWriteSize(lastWrite);
            choices.push_back(
                {s, lastWrite, std::uniform_int_distribution<size_t>(1, size - 1)(random)});
        }
        choices.push_back({std::move(s)});
    }
    return choices;
}

size_t hashOf(const FolderFiles& files) {
    // The count seeds the hash, and names and contents are mixed in separately in the map's sorted
    // order, so equal folders always hash alike while different ones may still collide.
    size_t h = files.size();
    for (const auto& [name, bytes] : files) {
        h = h * 1000003u ^ std::hash<std::string>{}(name);
        h = h * 1000003u ^ std::hash<std::string>{}(bytes);
    }
    return h;
}

} // namespace powercut
