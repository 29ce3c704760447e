// The check of the dictionary text's layout.
#include "datafiles/dictionarylayout.h"

#include "dictionary/dictionarylines.h"
#include "platform/exception.h"

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

size_t headwordLineEnd(std::string_view head, bool whole) {
    const size_t sep = kEntrySeparator.size();
    // Too short for the separator, its line end and one more byte. A whole text is broken; a
    // partial head needs more bytes.
    if (head.size() < sep + 2)
        return whole ? 0 : kNoAnswer;
    if (head.substr(0, sep) != kEntrySeparator || !isLineEnd(head[sep]))
        return 0;
    // A CR LF after the separator is skipped as a pair, and a lone CR or LF as one byte.
    const size_t headword = head[sep] == '\r' && head[sep + 1] == '\n' ? sep + 2 : sep + 1;
    const size_t end = head.find_first_of("\r\n", headword);
    if (end == std::string_view::npos)
        return whole ? 0 : kNoAnswer; // a first line and nothing after the headword: no closing
    // The line after the opening separator must not itself be a separator.
    if (head.substr(headword, end - headword) == kEntrySeparator)
        return 0;
    return end + 1;
}

size_t closingSeparatorStart(std::string_view tail, size_t size) {
    size_t n = tail.size();
    // One final line end is set aside, so that the separator must be the last line.
    if (n >= 2 && tail[n - 2] == '\r' && tail[n - 1] == '\n')
        n -= 2;
    else if (n >= 1 && isLineEnd(tail[n - 1]))
        n -= 1;
    const size_t sep = kEntrySeparator.size();
    // The line end before the separator must also lie within tail, so n needs sep+1 bytes.
    if (n < sep + 1 || tail.substr(n - sep, sep) != kEntrySeparator ||
        !isLineEnd(tail[n - sep - 1]))
        return kNoAnswer;
    // For size 1000 and a 32-byte tail ending in CR LF, n is 30, giving 998 - sep.
    return size - tail.size() + n - sep;
}

void refuseDamagedDictionary(const std::string& path) {
    throw Exception("Damaged dictionary file " + path);
}

void checkDictionaryLayout(std::string_view text, const std::string& path) {
    const size_t headword = headwordLineEnd(text, true);
    const size_t closing = closingSeparatorStart(text, text.size());
    if (headword == 0 || closing == kNoAnswer || closing < headword)
        refuseDamagedDictionary(path);
}
