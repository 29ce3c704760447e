// Turns the English-Spanish FreeDict database (dictd index and uncompressed data) into the
// program's bilingual word list: "english<TAB>translation, translation" a line, Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace makewordlist {

// UTF-8 to Windows-1252; nothing when a character has no place in that code page.
std::optional<std::string> toCp1252(std::string_view utf8);

// Value of a dictd index number in its Base64 digits ("EFb").
unsigned long decodeIndexNumber(std::string_view digits);

struct Pair {
    std::string english;
    std::string translation;
};

// One article "headword /pronunciation/\n1. tr, tr\n2. ..." -> headword and the translations of
// its first sense; nothing for an article without a translation.
std::optional<Pair> parseArticle(std::string_view article);

// The pairs of the whole database in index order, one per English word (the first article wins,
// as only the first line of a word could ever be used), both sides in Windows-1252. skipped counts
// articles that were dropped (no translation, or text outside the code page).
std::vector<Pair> readDatabase(const std::string& index, const std::string& data, size_t* skipped);

} // namespace makewordlist
