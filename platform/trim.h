// Trimming as every text of the program means it: every leading and every trailing character whose
// code is 32 or less goes (blanks, tabs, line breaks and other control characters).
#pragma once

#include <string_view>

constexpr std::string_view trimText(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}
