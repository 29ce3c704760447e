// Small text helpers shared by the content generators, which read whole source files of
// Debian's packages and trim blanks and tabs (never other control characters) from their fields.
#pragma once

#include "platform/exception.h"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sourcetext {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("Cannot open file " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines of a text, split at LF, each without a CR that ends it. A final line end makes no
// empty line after it.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// The text without leading and trailing blanks and tabs.
inline std::string trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace sourcetext
