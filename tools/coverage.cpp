// Phrase-file coverage over a list of typical inputs (see coverage.h).
#include "tools/coverage.h"

#include "conversation/phrasetable.h"
#include "conversation/scoring.h"
#include "platform/exception.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Drops every byte of code 0 to 32 from both ends, control codes as well as spaces, so "\t hi \r"
// becomes "hi" and an all-blank line becomes empty.
std::string trimControls(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

// The lines of a text file under the program's reading rules: LF or CR LF ends a line, a lone CR
// is dropped, a Ctrl-Z where a line would begin ends the file.
std::vector<std::string> readTextLines(const std::string& path) {
    // Read in binary so that CR bytes reach the loop below and follow its rules rather than the
    // stream's.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("File not found");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<std::string> lines;
    std::string line;
    bool atLineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Code 26 is Ctrl-Z; it ends the file only where a line would begin, and in mid-line it is
        // kept as an ordinary byte.
        if (atLineStart && c == 26)
            return lines;
        // Any other byte, even a CR that is then dropped, starts the line, so a later Ctrl-Z on
        // that line is kept.
        atLineStart = false;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            atLineStart = true;
        } else if (c != '\r') {
            line += c;
        }
    }
    // A last line without a final LF is still kept, while a text that ends in LF adds no empty
    // line after it.
    if (!atLineStart)
        lines.push_back(line);
    return lines;
}

} // namespace

PhraseTable loadPhraseSource(const std::string& path) {
    std::vector<std::string> lines = readTextLines(path);
    PhraseTable table;
    size_t next = 0;
    int g = 0;
    // One group per pass, as the loader reads: lines until an empty one, which is stored too.
    do {
        int s = 0;
        std::string stored;
        do {
            // Reading past the end yields an empty line, which closes the group. For example,
            // lines "a", "b", "", "c" give group 0 = a, b, "" and group 1 = c, "".
            stored = next < lines.size() ? trimControls(lines[next]) : std::string();
            ++next;
            // Lines beyond the table's bounds are still consumed, so the grouping of later lines
            // does not shift.
            if (g < kPhraseGroupCount && s < kPhraseSlotCount)
                table[g][s] = stored;
            ++s;
        } while (!stored.empty());
        ++g;
    } while (next < lines.size());
    return table;
}

std::vector<InputOutcome> scoreInputs(const PhraseTable& table,
                                      const std::vector<std::string>& inputs) {
    std::vector<InputOutcome> outcomes;
    for (const std::string& raw : inputs) {
        std::string input = trimControls(raw);
        std::string normalised = normaliseInput(input);
        if (normalised.empty())
            continue;
        const GroupChoice choice = scoreReply(table, normalised);
        outcomes.push_back({input, choice.group, choice.score, choice.reply});
    }
    return outcomes;
}

std::vector<std::string> readInputs(const std::string& path) {
    std::vector<std::string> inputs;
    // The line is kept untrimmed here; scoreInputs trims it later.
    for (std::string& line : readTextLines(path))
        if (!trimControls(line).empty())
            inputs.push_back(std::move(line));
    return inputs;
}

int runCoverage(const std::string& dataPath, const std::string& inputsPath) {
    const PhraseTable table = loadPhraseSource(dataPath);
    std::vector<InputOutcome> outcomes = scoreInputs(table, readInputs(inputsPath));
    size_t answered = 0;
    for (const InputOutcome& o : outcomes)
        answered += o.reply;
    std::printf("%zu of %zu inputs answered from a matching group (%.1f%%)\n", answered,
                outcomes.size(), outcomes.empty() ? 0.0 : 100.0 * answered / outcomes.size());
    for (const InputOutcome& o : outcomes)
        if (!o.reply)
            std::printf("fallback: %s\n", o.input.c_str());
    return 0;
}
