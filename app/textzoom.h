// The size of the text in the output pane, the input line and the help window, in steps from half
// to four times the normal size, and the file in the data folder that keeps it across runs.
//
// The size is kept in a file of its own, "zoom.txt" (one line: the percentage), written whole
// through a temporary file and a rename: the settings file stays exactly as the user and the
// program left it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace textzoom {

inline constexpr int kNormal = 100;
inline constexpr int kSmallest = 50;
inline constexpr int kLargest = 400;
inline constexpr const char* kFileName = "zoom.txt";

// The next step up or down from percent (a size between steps goes to the nearest step in that
// direction); the ends stay where they are.
int larger(int percent);
int smaller(int percent);

// The percentage a file's text holds: digits, then at most blanks and a line break; nothing for
// any other text or a size outside kSmallest..kLargest.
std::optional<int> parse(std::string_view text);

// The size kept in the file at path, kNormal when there is none that parse accepts.
int load(const std::string& path);
// Writes the size into the file at path: 0 or the errno value of the failure.
int save(const std::string& path, int percent);

} // namespace textzoom
