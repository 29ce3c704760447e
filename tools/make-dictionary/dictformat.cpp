// Text helpers and the layout check of the dictionary generator (see dictformat.h).
#include "tools/make-dictionary/dictformat.h"

#include "dictionary/glyphwidths.h"
#include "platform/charcase.h"

#include <unordered_map>

namespace makedict {

namespace {

// Codes that Windows-1252 leaves unassigned: no font shows them, no file of ours holds them.
bool isUnassigned(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

} // namespace

// Maps each byte on its own through foldCp1252, so the result always has text's length; the check
// and mergeEntries both compare headwords in this folded form.
std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(foldCp1252(static_cast<unsigned char>(ch)));
    return out;
}

double lineWidth(std::string_view text) {
    // Whole-pixel advances are summed in an int; the double return lets callers compare with
    // fractional limits such as kMaxLineWidth.
    int width = 0;
    for (char ch : text)
        width += glyphwidths::kAdvance[static_cast<unsigned char>(ch)];
    return width;
}

namespace {

// Sum of the pane's advances of text, in pixels.
double paneAdvance(std::string_view text) {
    long units = 0;
    for (char ch : text)
        units += glyphwidths::kPaneAdvance[static_cast<unsigned char>(ch)];
    // The pane table holds advances in 1/kPaneUnit pixel units. Summing the integers first and
    // dividing once keeps the result exact.
    return double(units) / glyphwidths::kPaneUnit;
}

// Ink of the last character past its advance in the pane's face, in pixels.
double paneOverhang(std::string_view text) {
    // An empty text has no last character and so no overhang.
    return text.empty()
               ? 0.0
               : double(glyphwidths::kPaneOverhang[static_cast<unsigned char>(text.back())]) /
                     glyphwidths::kPaneUnit;
}

} // namespace

double paneWidth(std::string_view text) {
    // Trailing blanks hang past the edge: the pane never breaks a line for them.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    // Trimming comes first, so the overhang is that of the last non-blank character. An all-blank
    // text gives npos from find_last_not_of, npos + 1 wraps to 0, and the text trims to empty and
    // measures 0.
    return paneAdvance(text) + paneOverhang(text);
}

std::vector<std::string> wrapText(std::string_view text, std::string_view firstPrefix,
                                  std::string_view nextPrefix, double width, double paneLimit) {
    std::vector<std::string> lines;
    std::string current(firstPrefix);
    // The widths of current in both faces, kept as running sums (exact: whole pixels and
    // 1/kPaneUnit pixels add up without rounding).
    double currentWidth = lineWidth(current), currentPane = paneAdvance(current);
    // Tells a line that holds only its prefix from one with text. Only a line with text may be
    // broken, so a word too wide for an empty line is placed there anyway; no line is ever left
    // holding only a prefix.
    bool currentHasWord = false;
    size_t pos = 0;
    while (pos < text.size()) {
        // Runs of blanks are skipped, whether leading, inner or trailing, so the output joins
        // words with exactly one blank.
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end;
        const double wordWidth = lineWidth(word), wordPane = paneAdvance(word);
        // The break is decided before the word is added. The memo test sums widths; the pane test
        // also adds the new word's overhang, because that word would end the line. Example with
        // width 620: a line at 600 px, a 4 px blank and a 20 px word give 624 > 620, so the line
        // is pushed and the word starts the next line after nextPrefix.
        if (currentHasWord &&
            (currentWidth + lineWidth(" ") + wordWidth > width ||
             currentPane + paneAdvance(" ") + wordPane + paneOverhang(word) > paneLimit)) {
            lines.push_back(current);
            current = std::string(nextPrefix);
            currentWidth = lineWidth(current);
            currentPane = paneAdvance(current);
            currentHasWord = false;
        }
        if (currentHasWord) {
            current += ' ';
            currentWidth += lineWidth(" ");
            currentPane += paneAdvance(" ");
        }
        current += word;
        currentWidth += wordWidth;
        // currentPane is kept without overhang, because the overhang only matters in the test, for
        // whichever word ends the line.
        currentPane += wordPane;
        currentHasWord = true;
    }
    // The last line is kept if it holds a word. An empty or all-blank text still yields one line
    // holding just firstPrefix.
    if (currentHasWord || lines.empty())
        lines.push_back(current);
    return lines;
}

std::vector<std::string> checkDictionary(const std::vector<std::string>& lines,
                                         const CheckRules& rules, size_t maxProblems) {
    std::vector<std::string> problems;
    // Lines are numbered from 1 in the messages. Problems past maxProblems are dropped without
    // notice, but the scan still runs to the end.
    auto report = [&](size_t line, const std::string& what) {
        if (problems.size() < maxProblems)
            problems.push_back("line " + std::to_string(line + 1) + ": " + what);
    };

    // Without a leading separator no entry boundary can be trusted, so the check stops with this
    // single problem.
    if (lines.empty() || lines.front() != kSeparator) {
        report(0, "the text must start with a \"~~~\" line");
        return problems;
    }
    if (lines.back() != kSeparator)
        report(lines.size() - 1, "the last entry is not followed by a \"~~~\" line");

    // First pass: the headwords, each right after a separator.
    std::unordered_map<std::string, size_t> headwords;
    std::vector<bool> isHeadword(lines.size(), false);
    // The bound i + 1 < size means a separator on the last line closes the last entry and has no
    // headword after it.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != kSeparator)
            continue;
        const std::string& head = lines[i + 1];
        // The second separator is not marked as a headword, so the second pass still treats it as
        // a separator.
        if (head == kSeparator) {
            report(i + 1, "a separator follows a separator: entry without a headword");
            continue;
        }
        isHeadword[i + 1] = true;
        // An empty or blank-edged headword is already marked as a headword, so it is not reported
        // again as a text line. It never enters the map.
        if (head.empty() || head.front() == ' ' || head.back() == ' ') {
            report(i + 1, "the headword is empty or has blanks around it");
            continue;
        }
        // Keys are folded, so "Will" and "will" collide. emplace keeps the first line number, and
        // later reports cite that line.
        auto [it, added] = headwords.emplace(foldCase(head), i + 1);
        if (!added)
            report(i + 1, "headword \"" + head + "\" repeats line " +
                              std::to_string(it->second + 1) +
                              "; only the first could ever be found");
    }

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A line of blanks only is reported once and skips every other check for that line.
        if (line.find_first_not_of(' ') == std::string::npos) {
            report(i, "empty line");
            continue;
        }
        for (char ch : line) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (c < 32 || c == 127 || isUnassigned(c)) {
                report(i, "control or unassigned byte " + std::to_string(c));
                // One byte report per line is enough.
                break;
            }
        }
        if (line != kSeparator) {
            size_t first = line.find_first_not_of(' ');
            size_t last = line.find_last_not_of(' ');
            // Catches a separator padded with blanks, such as " ~~~", which the exact comparisons
            // do not treat as a boundary.
            if (first != std::string::npos && line.substr(first, last - first + 1) == kSeparator)
                report(i, "a separator with blanks around it");
        }
        // The memo width is tested first, and the pane width only for lines that fit the memo, so
        // a line gets at most one width problem.
        if (lineWidth(line) > rules.maxWidth)
            report(i, "wider than the memo (" + std::to_string(int(lineWidth(line))) + " px)");
        else if (paneWidth(line) > rules.maxPaneWidth)
            report(i,
                   "wider than the output pane (" + std::to_string(int(paneWidth(line))) + " px)");
        // Lines are compared folded, like the headword map. Headword lines and separators are left
        // out, so only text lines are caught.
        if (line != kSeparator && !isHeadword[i]) {
            auto it = headwords.find(foldCase(line));
            if (it != headwords.end())
                report(i, "text line equals the headword of line " +
                              std::to_string(it->second + 1) + "; the lookup would stop here");
        }
    }

    // The first headword is compared exactly, not folded.
    if (lines.size() < 2 || lines[1] != rules.firstHeadword) {
        report(1, "the first entry must be \"" + rules.firstHeadword + "\"");
    } else if (!rules.requiredNotice.empty()) {
        // Compare with the wrapping undone: blanks runs count as one blank.
        auto squeeze = [](std::string_view text, std::string& out) {
            // A blank is kept only after a non-blank, so leading blanks vanish and runs shrink to
            // one. A blank is then appended, so the lines join into one text. Example: "free  to"
            // then "use" give "free to use ".
            for (char ch : text)
                if (ch != ' ' || (!out.empty() && out.back() != ' '))
                    out += ch;
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        };
        std::string firstEntry, notice;
        for (size_t i = 2; i < lines.size() && lines[i] != kSeparator; ++i)
            squeeze(lines[i], firstEntry);
        squeeze(rules.requiredNotice, notice);
        // The notice's own trailing blank is dropped so that the notice can match at the very end
        // of the entry text.
        if (!notice.empty())
            notice.pop_back();
        if (firstEntry.find(notice) == std::string::npos)
            report(1, "the first entry lacks the notice \"" + rules.requiredNotice + "\"");
    }
    return problems;
}

} // namespace makedict
