// Helpers of the DictionaryLines tests: the lines an object holds, and the lines a text becomes.
#pragma once

#include "dictionary/dictionarylines.h"

#include <string>
#include <vector>

inline std::vector<std::string> linesOf(const DictionaryLines& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.lineCount(); ++i)
        out.emplace_back(d.line(i));
    return out;
}

inline std::vector<std::string> load(const std::string& text) {
    DictionaryLines d;
    d.loadText(text);
    return linesOf(d);
}
