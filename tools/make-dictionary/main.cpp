// make-dictionary: writes the program's dictionary text (Windows-1252, CR LF) from WordNet, our
// function-word entries and WordNet's licence, and refuses to write one that breaks the layout.
//   make-dictionary WORDNET_DIR COPYRIGHT_FILE FUNCTION_WORDS OUTPUT
#include "platform/exception.h"
#include "tools/make-dictionary/builder.h"
#include "tools/make-dictionary/dictformat.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("Cannot open file " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s WORDNET_DIR COPYRIGHT_FILE FUNCTION_WORDS OUTPUT\n",
                     argv[0]);
        return 2;
    }
    try {
        using namespace makedict;
        std::vector<Entry> functionWords = parseEntries(readLines(argv[3]));
        std::vector<std::string> licence = readLicence(argv[2]);
        BuildStats stats;
        std::vector<std::string> lines = buildDictionary(argv[1], functionWords, licence, &stats);

        CheckRules rules{kAboutHeadword, kLicenceNotice};
        std::vector<std::string> problems = checkDictionary(lines, rules);
        if (!problems.empty()) {
            for (const std::string& p : problems)
                std::fprintf(stderr, "%s\n", p.c_str());
            std::fprintf(stderr, "make-dictionary: not written, the text breaks the layout\n");
            return 1;
        }

        std::string tmp = std::string(argv[4]) + ".tmp";
        size_t bytes = 0;
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (!out)
                throw Exception(std::string("Cannot create file ") + tmp);
            for (const std::string& line : lines) {
                out << line << "\r\n";
                bytes += line.size() + 2;
            }
            if (!out.flush())
                throw Exception(std::string("Cannot write file ") + tmp);
        }
        if (std::rename(tmp.c_str(), argv[4]) != 0)
            throw Exception(std::string("Cannot create file ") + argv[4]);
        size_t entries = 0;
        for (const std::string& line : lines)
            entries += line == kSeparator;
        std::printf("make-dictionary: %zu entries (%zu WordNet lemmas, %zu function words, %zu "
                    "inflected forms, %zu form notes), %zu lines, %.1f MB\n",
                    entries - 1, stats.lemmas, stats.functionWords, stats.formEntries,
                    stats.formLines, lines.size(), bytes / 1e6);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-dictionary: %s\n", e.what());
        return 1;
    }
}
