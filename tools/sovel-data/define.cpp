// sovel-data define (see define.h).
#include "tools/sovel-data/define.h"

#include "dictionary/dictionarylines.h"
#include "dictionary/lookup.h"
#include "dictionary/spellingsuggester.h"
#include "platform/charcase.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// The characters of Windows-1252's 0x80-0x9F (0 where the code page has none); from 0xA0 its
// codes are Unicode's.
constexpr std::array<uint16_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const uint32_t code = c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c;
        appendUtf8(out, code ? code : 0xFFFD);
    }
    return out;
}

// A UTF-8 argument in Windows-1252; a character the code page lacks, or bytes that are not
// UTF-8, become '?', which no headword holds.
std::string cp1252FromUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size())
            code = (c & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F), length = 2;
        else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size())
            code = (c & 0x0F) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6 |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3F),
            length = 3;
        else if (c >= 0x80)
            code = 0xFFFD;
        i += length;
        if (code < 0x80 || (code >= 0xA0 && code < 0x100)) {
            out += static_cast<char>(code);
            continue;
        }
        char byte = '?';
        for (size_t k = 0; k < kHighControls.size(); ++k)
            if (kHighControls[k] == code)
                byte = static_cast<char>(0x80 + k);
        out += byte;
    }
    return out;
}

// Prints the lines of text between its CR LF breaks, each with a line feed; an empty line after
// the last break is none.
void printLines(std::string_view text, std::FILE* out) {
    constexpr std::string_view kCrLf = "\r\n";
    while (!text.empty()) {
        const size_t br = text.find(kCrLf);
        std::fprintf(out, "%s\n", utf8FromCp1252(text.substr(0, br)).c_str());
        if (br == std::string_view::npos)
            break;
        text.remove_prefix(br + kCrLf.size());
    }
}

} // namespace

int defineWords(const std::vector<std::string>& words, const DictionaryLines& lines,
                const std::string& frequencyPath, std::FILE* out) {
    SpellingSuggester suggester;
    suggester.setSource(lines, frequencyPath);
    int status = 0;
    for (const std::string& word : words) {
        const Definition answer = lookupDefinition(lowerAz(cp1252FromUtf8(word)), lines, suggester);
        // The pane's lines as the window shows them: the entry's block, or the not-found answer.
        printLines(answer.text, out);
        if (answer.text == kNoDataAnswer) {
            status = 1;
            if (!answer.didYouMean.empty())
                std::fprintf(out, "%s\n", utf8FromCp1252(answer.didYouMean).c_str());
        }
    }
    return status;
}
