// measure-define: the share of a word list that "define WORD" answers with an entry, using the
// program's own dictionary store and lookup.
//   measure-define DICTIONARY_TEXT WORD_LIST [MISSES_TO_LIST]
// The word list holds one word a line; words are lower-cased for A to Z as the input turn does.
#include "dictionary/dictionarylines.h"
#include "dictionary/lookup.h"
#include "platform/charcase.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DICTIONARY_TEXT WORD_LIST [MISSES_TO_LIST]\n", argv[0]);
        return 2;
    }
    std::ifstream dict(argv[1], std::ios::binary);
    std::ifstream list(argv[2], std::ios::binary);
    if (!dict || !list) {
        std::fprintf(stderr, "measure-define: cannot open the input files\n");
        return 1;
    }
    std::ostringstream text;
    text << dict.rdbuf();
    DictionaryLines lines;
    lines.loadText(text.str());
    int listMisses = argc > 3 ? std::atoi(argv[3]) : 20;

    size_t words = 0, found = 0;
    for (std::string word; std::getline(list, word);) {
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        if (word.empty())
            continue;
        ++words;
        if (lookupDefinition(lowerAz(word), lines).text.find("Sorry I have no data on that word") ==
            std::string::npos)
            ++found;
        else if (listMisses-- > 0)
            std::printf("miss: %s\n", word.c_str());
    }
    std::printf("%zu of %zu words found (%.2f%%)\n", found, words,
                words ? 100.0 * found / words : 0.0);
    return 0;
}
