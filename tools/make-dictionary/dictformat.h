// The rules a dictionary text must keep to be searchable by the program's "define" lookup, and the
// text helpers the dictionary generator shares with its check: Windows-1252 case folding, the
// pixel width of a line in the dictionary memo's font, and wrapping at blanks.
#pragma once

#include "dictionary/glyphwidths.h"

#include <string>
#include <string_view>
#include <vector>

namespace makedict {

inline constexpr std::string_view kSeparator = "~~~";

// A line wider than the memo (its advances summed as the program's dictionary store sums them)
// is held as several lines; a wrapped piece could then equal a headword.
inline constexpr double kMaxLineWidth = 689.0;
// Where the generator wraps its own text: below the memo's width, so that a window font that
// measures a little wider than the fixed table still keeps each line whole.
inline constexpr double kWrapWidth = 620.0;

// The output pane shows an entry's lines in its own, wider face: a line wider than the pane's
// text width (summed from glyphwidths::kPaneAdvance) breaks on screen where the text has no
// break. The generator wraps a few pixels short of it, for the rounding of the table's entries.
inline constexpr double kMaxPaneWidth = glyphwidths::kPaneTextWidth;
inline constexpr double kPaneWrapWidth = kMaxPaneWidth - 8;

// Folds a Windows-1252 string the way the dictionary search compares it (foldCp1252).
std::string foldCase(std::string_view text);

// Width in pixels of a Windows-1252 line in the memo's font (glyphwidths::kAdvance).
double lineWidth(std::string_view text);

// Width in pixels that a Windows-1252 line needs in the output pane's font: its advances
// (glyphwidths::kPaneAdvance), trailing blanks aside, and the ink of its last character past its
// advance (glyphwidths::kPaneOverhang).
double paneWidth(std::string_view text);

// Breaks text at blanks into lines no wider than width in the memo's font and no wider than
// paneLimit in the pane's font; the first line starts with firstPrefix, the others with
// nextPrefix. A single word wider than the width stays whole on its own line.
std::vector<std::string> wrapText(std::string_view text, std::string_view firstPrefix,
                                  std::string_view nextPrefix, double width = kWrapWidth,
                                  double paneLimit = kPaneWrapWidth);

struct CheckRules {
    std::string firstHeadword;  // the entry that must come first
    std::string requiredNotice; // text that the first entry must contain
    double maxWidth = kMaxLineWidth;
    double maxPaneWidth = kMaxPaneWidth;
};

// Lists every way the lines break the layout: entries between "~~~" lines, a headword after each,
// no empty line (an empty "define" word would find it), no text line equal to a headword (the
// lookup would stop there), no line wider than the memo or the output pane, no control or
// unassigned byte, unique
// headwords, and the first entry as the rules say. Empty result: the text is sound. At most
// maxProblems are listed.
std::vector<std::string> checkDictionary(const std::vector<std::string>& lines,
                                         const CheckRules& rules, size_t maxProblems = 50);

} // namespace makedict
