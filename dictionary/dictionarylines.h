// DictionaryLines: the dictionary as the program holds it, the hidden text that define looks in.
// The text is kept as one buffer of line contents (line ends removed) plus a start offset per
// line in about two bytes, and a hash table over the case-folded distinct lines makes findLine a
// lookup rather than a scan. Lines are the memo's displayed lines: a text line wider than the memo
// is held as several consecutive lines, wrapped the way an edit control wraps (see loadText).
//
// This header is the whole interface. Behind it: the load in dictionarylines.cpp, the word wrap
// in wordwrap.h, the packed starts in linestarts.*, the distinct-line estimate that sizes the
// index in distinctestimate.*, the index that findLine asks in lineindex.*, and the eight-byte
// scans and the folded hash they share in bytescan.h and foldedhash.h.
#pragma once

#include "dictionary/lineindex.h"
#include "dictionary/linestarts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The line that separates the entries of the dictionary text: it stands before every headword
// line and after the last entry.
inline constexpr std::string_view kEntrySeparator = "~~~";

// The single line the lines hold before any dictionary is loaded. The text is the program's own
// and is kept exactly as it stands: a define made before a load finds it.
inline constexpr std::string_view kPlaceholderLine = "Memo3";

// A text that comes in from front to back while it is being loaded (deciphered by other
// threads, for instance). waitFor(n), for n at most the text's size, returns once at least the
// first n bytes are in place, and says how many are (n or more, at most the size).
class TextArrival {
public:
    virtual ~TextArrival() = default;
    virtual size_t waitFor(size_t bytes) = 0;
};

// A text that is whole from the start.
class WholeText : public TextArrival {
public:
    explicit WholeText(size_t size) : m_size(size) {}
    size_t waitFor(size_t) override { return m_size; }

private:
    size_t m_size;
};

class DictionaryLines {
public:
    // Largest text the memo takes, in bytes as handed to loadText. Offsets are 32-bit, so the
    // limit must stay below 4 GiB; 1 GiB is far above any real dictionary (about 40 MB).
    static constexpr size_t kCapacity = size_t(1) << 30;

    // Holds the single line kPlaceholderLine until a dictionary is loaded. The
    // capacity can be made smaller (for tests of the limit); it cannot exceed kCapacity.
    explicit DictionaryLines(size_t capacity = kCapacity);

    // Replaces the whole content with text. CR LF, LF alone and CR alone each end a line; an
    // empty last line is not counted. Each text line is then wrapped at glyphwidths::kWrapWidth
    // pixels:
    //  - a line takes characters while their advances fit the width; its first character is
    //    always taken, however wide;
    //  - when a character no longer fits, the line breaks after the last blank (space or tab)
    //    seen on it, so the blank stays at the end of the first piece;
    //  - a blank that does not fit hangs: it and every blank right after it stay at the end of
    //    the line, and the next line begins with the following non-blank;
    //  - a word wider than the whole width, with no blank before it on the line, is broken
    //    inside, after the last character that fits;
    //  - a tab advances to the next multiple of glyphwidths::kTabStop from the line's start.
    // A text longer than the capacity throws Exception("Text exceeds memo capacity") and the old
    // content stays.
    void loadText(std::string text);
    // The same load, made while text arrives: the buffer has its full size from the start, stays
    // where it is (text is taken over only at the end) and the load reads only bytes that
    // arrival has reported in place. The result and the failures
    // are those of loadText(text) for the finished text. Whether it returns or throws, it has
    // waited for the whole text first, so nothing arrives into the buffer once it is freed.
    // Up to indexThreads threads, the calling one included, build the search index of a large
    // text; findLine answers the same for any number.
    // The index is sized for the number of distinct lines, as estimated while the lines are
    // made; distinctHint, when not 0, stands in for that estimate (for tests: a hint too low
    // gives the same answers, from a table sized as if every line differed).
    void loadText(std::string&& text, TextArrival& arrival, unsigned indexThreads = 1,
                  size_t distinctHint = 0);

    int lineCount() const {
        return m_starts.size() == 0 ? 0 : static_cast<int>(m_starts.size()) - 1;
    }

    // Line i, without its line end; "" for a number outside 0..lineCount()-1. The view stays
    // valid until the next loadText.
    std::string_view line(int i) const;

    // Number of the first line equal to s, compared case-insensitively under Windows-1252
    // (foldCp1252), the whole line with the whole string and no trimming; -1 when none.
    int findLine(std::string_view s) const { return m_index.find({m_text, m_starts}, s); }

    // Bytes of memory held by the store (its buffers' capacities), for measuring compactness.
    size_t bytesHeld() const;

private:
    struct NoInit {};
    explicit DictionaryLines(NoInit) {}

    std::string m_text;  // line contents back to back
    LineStarts m_starts; // line i is m_text[m_starts[i], m_starts[i+1])
    LineIndex m_index;   // over m_text and m_starts
    size_t m_capacity = kCapacity;
};
