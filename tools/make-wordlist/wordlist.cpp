// FreeDict English-Spanish to the program's word list (see wordlist.h).
#include "tools/make-wordlist/wordlist.h"
#include "tools/sourcetext.h"

#include "platform/exception.h"

#include <array>
#include <set>

namespace makewordlist {

namespace {

// The characters Windows-1252 places at 0x80..0x9F (0 where it places none).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Decodes one sequence at a time by its lead byte, then places the code point: below 0x80 and
// 0xA0..0xFF it is the same byte in Windows-1252, and anything else must be in the table. For
// example é (C3 A9) gives 3*64+41 = 0xE9, and € (E2 82 AC) gives 0x20AC, table index 0, byte 0x80.
std::optional<std::string> toCp1252(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text, or a following byte that is not a
        // continuation byte, makes the whole text unplaceable.
        if (i + len > utf8.size())
            return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += len;
        // Code points 0x80..0x9F fall through to the table, whose entries all lie above that
        // range, so they are rejected.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        if (cp == 0x2010 || cp == 0x2011) { // Unicode hyphens: the plain one reads the same
            out += '-';
            continue;
        }
        bool placed = false;
        // Index k of the table stands for byte 0x80 + k; zero entries are holes and match nothing.
        for (size_t k = 0; k < kHighControls.size() && !placed; ++k) {
            if (kHighControls[k] != 0 && kHighControls[k] == cp) {
                out += static_cast<char>(0x80 + k);
                placed = true;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    return out;
}

// Reads the digits most significant first, six bits each: "EFb" is 4*4096 + 5*64 + 27 = 16731. The
// check before each step refuses a value that would lose bits when shifted by six; an empty string
// yields 0.
unsigned long decodeIndexNumber(std::string_view digits) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned long value = 0;
    for (char c : digits) {
        size_t d = kDigits.find(c);
        if (d == std::string_view::npos || value > (~0UL >> 6))
            throw Exception("Malformed dictd index number \"" + std::string(digits) + "\"");
        value = value * 64 + d;
    }
    return value;
}

// The first line is the headword, cut at " /" where the pronunciation starts; only the next line,
// the first sense, is used, so later senses never reach the list.
std::optional<Pair> parseArticle(std::string_view article) {
    size_t eol = article.find('\n');
    std::string_view head = article.substr(0, eol);
    size_t pron = head.find(" /");
    Pair pair{sourcetext::trimBlanks(head.substr(0, pron)), {}};
    if (eol == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = article.substr(eol + 1);
    std::string first = sourcetext::trimBlanks(rest.substr(0, rest.find('\n')));
    // A numbered article starts its first sense with "1. ".
    if (first.size() > 3 && first.starts_with("1. "))
        first = sourcetext::trimBlanks(first.substr(3));
    if (pair.english.empty() || first.empty())
        return std::nullopt;
    pair.translation = first;
    return pair;
}

std::vector<Pair> readDatabase(const std::string& index, const std::string& data, size_t* skipped) {
    std::vector<Pair> pairs;
    std::set<std::string> seen;
    size_t dropped = 0;
    size_t pos = 0;
    // Each index line is headword, offset and length separated by tabs; the 00database entries
    // describe the database instead of a word and are skipped.
    while (pos < index.size()) {
        size_t end = index.find('\n', pos);
        if (end == std::string::npos)
            end = index.size();
        std::string_view line(index.data() + pos, end - pos);
        pos = end + 1;
        if (line.empty() || line.starts_with("00database") || line.starts_with("00-database"))
            continue;
        size_t tab1 = line.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos)
            throw Exception("Malformed dictd index line \"" + std::string(line) + "\"");
        unsigned long offset = decodeIndexNumber(line.substr(tab1 + 1, tab2 - tab1 - 1));
        unsigned long length = decodeIndexNumber(line.substr(tab2 + 1));
        // Offset is checked first so that data.size() - offset cannot wrap around.
        if (offset > data.size() || length > data.size() - offset)
            throw Exception("dictd index points past the end of the data");
        std::optional<Pair> pair = parseArticle(std::string_view(data).substr(offset, length));
        std::optional<std::string> english, translation;
        if (pair) {
            english = toCp1252(pair->english);
            translation = toCp1252(pair->translation);
        }
        // A headword holding a tab would split its output line wrongly, so it is dropped like an
        // article with no translation or with text outside the code page.
        if (!english || !translation || english->find('\t') != std::string::npos) {
            ++dropped;
            continue;
        }
        // Only the first line of a word is ever used; later articles of it would be dead weight.
        std::string key;
        // The key lowers only A to Z, so "Apple" and "apple" share one entry and the earlier in
        // index order stays; a repeat is not counted as dropped.
        for (char c : *english)
            key += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        if (!seen.insert(key).second)
            continue;
        pairs.push_back({*english, *translation});
    }
    // skipped may be null when the caller does not want the count.
    if (skipped)
        *skipped = dropped;
    return pairs;
}

} // namespace makewordlist
