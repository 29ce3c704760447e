// The case rules of the program. lowerAZ lowers only the 26 ASCII capitals: the conversation
// engine and the translation merge use it. foldCp1252 folds every Windows-1252 letter, so the
// accented capitals of that code page compare equal to their small letters: the dictionary search
// and the dictionary generator use it, through the one table below. unaccentCp1252 takes the
// accents off the code page's letters, for the dictionary's last try at a word.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Lower case for A to Z only; every other byte, letters above 127 included, is left unchanged.
constexpr char lowerAz(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline std::string lowerAz(std::string text) {
    for (char& c : text)
        c = lowerAz(c);
    return text;
}

namespace charcase_detail {
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    for (int i = 'A'; i <= 'Z'; ++i)
        table[i] = static_cast<unsigned char>(i + 0x20);
    // Latin-1 capitals with accents; 0xD7 is the multiplication sign, not a letter.
    for (int i = 0xC0; i <= 0xDE; ++i)
        if (i != 0xD7)
            table[i] = static_cast<unsigned char>(i + 0x20);
    // The capitals that Windows-1252 places in 0x80-0x9F: S and Z with caron, OE, Y diaeresis.
    table[0x8A] = 0x9A;
    table[0x8C] = 0x9C;
    table[0x8E] = 0x9E;
    table[0x9F] = 0xFF;
    return table;
}
inline constexpr std::array<unsigned char, 256> kFoldTable = makeFoldTable();
} // namespace charcase_detail

// The small-letter form of a Windows-1252 byte, for case-insensitive comparison.
constexpr unsigned char foldCp1252(unsigned char c) {
    return charcase_detail::kFoldTable[c];
}

// Whole string against whole string, Windows-1252 case folded, no trimming.
inline bool equalsFoldCp1252(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCp1252(static_cast<unsigned char>(a[i])) !=
            foldCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace charcase_detail {
constexpr std::array<unsigned char, 256> makeUnaccentTable() {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i);
    const auto base = [&table](int first, int last, char letter) {
        for (int i = first; i <= last; ++i)
            table[i] = static_cast<unsigned char>(letter);
    };
    // The Latin-1 letters with a diacritic, capitals (0xC0-0xDD) and small ones (0xE0-0xFF).
    // Letters of their own stay: AE, eth, thorn, sharp s.
    for (int small = 0; small <= 0x20; small += 0x20) {
        base(0xC0 + small, 0xC5 + small, static_cast<char>('A' + small));
        base(0xC7 + small, 0xC7 + small, static_cast<char>('C' + small));
        base(0xC8 + small, 0xCB + small, static_cast<char>('E' + small));
        base(0xCC + small, 0xCF + small, static_cast<char>('I' + small));
        base(0xD1 + small, 0xD1 + small, static_cast<char>('N' + small));
        base(0xD2 + small, 0xD6 + small, static_cast<char>('O' + small));
        base(0xD8 + small, 0xD8 + small, static_cast<char>('O' + small));
        base(0xD9 + small, 0xDC + small, static_cast<char>('U' + small));
        base(0xDD + small, 0xDD + small, static_cast<char>('Y' + small));
    }
    base(0xFF, 0xFF, 'y');
    // Windows-1252's own: S and Z with caron, Y with diaeresis. OE is a letter of its own.
    base(0x8A, 0x8A, 'S');
    base(0x9A, 0x9A, 's');
    base(0x8E, 0x8E, 'Z');
    base(0x9E, 0x9E, 'z');
    base(0x9F, 0x9F, 'Y');
    return table;
}
inline constexpr std::array<unsigned char, 256> kUnaccentTable = makeUnaccentTable();
} // namespace charcase_detail

// The base letter of an accented Windows-1252 letter (é gives e, Š gives S); every other byte is
// left as it is.
constexpr unsigned char unaccentCp1252(unsigned char c) {
    return charcase_detail::kUnaccentTable[c];
}

inline std::string unaccentCp1252(std::string text) {
    for (char& c : text)
        c = static_cast<char>(unaccentCp1252(static_cast<unsigned char>(c)));
    return text;
}
