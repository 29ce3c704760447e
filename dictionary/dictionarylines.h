// DictionaryLines: the dictionary as the program holds it, in place of the hidden memo Memo3.
// The text is kept as one buffer of line contents (line ends removed) plus one 32-bit start
// offset per line, and a hash table over the case-folded lines makes FindLine a lookup rather
// than a scan. Lines are the memo's displayed lines: a text line wider than the memo is held as
// several consecutive lines, wrapped the way an edit control wraps (see LoadText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The line that separates the entries of the dictionary text: it stands before every headword
// line and after the last entry.
inline constexpr std::string_view EntrySeparator = "~~~";

// A text that comes in from front to back while it is being loaded (deciphered by other
// threads, for instance). WaitFor(n), for n at most the text's size, returns once at least the
// first n bytes are in place, and says how many are (n or more, at most the size).
class TextArrival {
public:
    virtual ~TextArrival() = default;
    virtual size_t WaitFor(size_t bytes) = 0;
};

// A text that is whole from the start.
class WholeText : public TextArrival {
public:
    explicit WholeText(size_t size) : m_size(size) {}
    size_t WaitFor(size_t) override { return m_size; }

private:
    size_t m_size;
};

class DictionaryLines {
public:
    // Largest text the memo takes, in bytes as handed to LoadText. Offsets are 32-bit, so the
    // limit must stay below 4 GiB; 1 GiB is far above any real dictionary (about 40 MB).
    static constexpr size_t kCapacity = size_t(1) << 30;

    // Holds the memo's design-time text: the single line "Memo3". The capacity can be made
    // smaller (for tests of the limit); it cannot exceed kCapacity.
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
    void LoadText(std::string text);
    // The same load, made while text arrives: the buffer has its full size from the start, stays
    // where it is (text is taken over only at the end) and the load reads only bytes that
    // arrival has reported in place. The result and the failures
    // are those of LoadText(text) for the finished text. Whether it returns or throws, it has
    // waited for the whole text first, so nothing arrives into the buffer once it is freed.
    // Up to indexThreads threads, the calling one included, build the search index of a large
    // text; FindLine answers the same for any number.
    void LoadText(std::string&& text, TextArrival& arrival, unsigned indexThreads = 1);

    int LineCount() const { return m_start.empty() ? 0 : static_cast<int>(m_start.size()) - 1; }

    // Line i, without its line end; "" for a number outside 0..LineCount()-1. The view stays
    // valid until the next LoadText.
    std::string_view Line(int i) const;

    // Number of the first line equal to s, compared case-insensitively under Windows-1252
    // (FoldCp1252), the whole line with the whole string and no trimming; -1 when none.
    int FindLine(std::string_view s) const;

    // Bytes of memory held by the store (its buffers' capacities), for measuring compactness.
    size_t BytesHeld() const;

private:
    struct NoInit {};
    explicit DictionaryLines(NoInit) {}
    uint32_t slotOf(uint64_t hash) const;
    uint32_t tagOf(uint64_t hash) const;
    bool foldedEqual(uint32_t line, std::string_view s) const;
    void buildIndex(unsigned threads);
    void insertLines(uint32_t begin, uint32_t end, std::vector<uint32_t>* setAside);
    void insertLine(uint32_t line, uint32_t home, uint32_t tag, uint32_t begin, uint32_t end,
                    std::vector<uint32_t>* setAside);

    std::string m_text;            // line contents back to back
    std::vector<uint32_t> m_start; // line i is m_text[m_start[i], m_start[i+1])
    // Open addressing, linear probing; 0 = free, else line number + 1 in the bits of
    // m_lineMask (the fewest that hold the line count) and hash bits above them.
    std::vector<uint32_t> m_slots;
    uint32_t m_lineMask = 0;
    size_t m_capacity = kCapacity;
};
