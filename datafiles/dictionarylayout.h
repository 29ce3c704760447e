// The dictionary text's layout: it opens with a separator line ("~~~"), the line after it is the
// first headword (not a separator), and its last line (the text less one final line end) is the
// separator that closes the last entry. A text cut short, emptied, or deciphered from damaged
// bytes or under another passphrase fails this, whatever its length; a valid text is judged from
// its first line or two and its last few bytes only, so a load can check it before the whole
// text is deciphered.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The answer of the two parts of the check below when they cannot give an offset.
inline constexpr std::size_t kNoAnswer = std::string_view::npos;

// Where the headword line after the opening separator ends (the offset just past its first
// line-end character); 0 when head shows the layout broken; kNoAnswer when head, the text's first
// bytes but not the whole text, ends before that is known.
std::size_t headwordLineEnd(std::string_view head, bool whole);

// Where the closing separator line starts in a text of size bytes whose last bytes are tail, or
// kNoAnswer when the last line is no separator.
std::size_t closingSeparatorStart(std::string_view tail, std::size_t size);

// Raises "Damaged dictionary file %s" with path.
[[noreturn]] void refuseDamagedDictionary(const std::string& path);

// Raises "Damaged dictionary file %s" with path when text does not have the layout.
void checkDictionaryLayout(std::string_view text, const std::string& path);
