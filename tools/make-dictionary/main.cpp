// make-dictionary: writes the program's dictionary text (Windows-1252, CR LF) from WordNet, our
// hand-written entries (function words, given names) and WordNet's licence, and refuses to write
// one that breaks the layout.
//   make-dictionary WORDNET_DIR COPYRIGHT_FILE ENTRIES... OUTPUT
// The entry files are merged in the order given: a headword in several of them keeps the first
// file's lines first.
#include "platform/exception.h"
#include "tools/make-dictionary/builder.h"
#include "tools/make-dictionary/dictformat.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The file is read in binary and one trailing CR is stripped per line, so CR LF and LF files both
// work. A final line break adds no empty last line.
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WORDNET_DIR COPYRIGHT_FILE ENTRIES... OUTPUT\n", argv[0]);
        return 2;
    }
    const char* output = argv[argc - 1];
    try {
        using namespace makedict;
        std::vector<std::vector<Entry>> files;
        // The entry files are argv[3] to argv[argc - 2], kept in command-line order for
        // mergeEntries.
        for (int i = 3; i < argc - 1; ++i) {
            std::vector<std::string> text = readLines(argv[i]);
            try {
                files.push_back(parseEntries(text));
            } catch (const Exception& e) {
                // The error is thrown again with the file name, so a parse error says which file
                // it came from.
                throw Exception(std::string(argv[i]) + ": " + e.what());
            }
        }
        std::vector<Entry> handWritten = mergeEntries(files);
        std::vector<std::string> licence = readLicence(argv[2]);
        BuildStats stats;
        std::vector<std::string> lines = buildDictionary(argv[1], handWritten, licence, &stats);

        CheckRules rules{kAboutHeadword, kLicenceNotice};
        // Nothing is written when any problem is found, so an existing output stays as it was.
        std::vector<std::string> problems = checkDictionary(lines, rules);
        if (!problems.empty()) {
            for (const std::string& p : problems)
                std::fprintf(stderr, "%s\n", p.c_str());
            std::fprintf(stderr, "make-dictionary: not written, the text breaks the layout\n");
            return 1;
        }

        // The text goes to a temporary file first; the output name is used only after every line
        // has been written and flushed.
        std::string tmp = std::string(output) + ".tmp";
        size_t bytes = 0;
        {
            // The block scope closes the stream before the rename.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (!out)
                throw Exception(std::string("Cannot create file ") + tmp);
            for (const std::string& line : lines) {
                out << line << "\r\n";
                // Counts the bytes written, CR LF included, for the size shown in the summary.
                bytes += line.size() + 2;
            }
            if (!out.flush())
                throw Exception(std::string("Cannot write file ") + tmp);
        }
        if (std::rename(tmp.c_str(), output) != 0)
            throw Exception(std::string("Cannot create file ") + output);
        size_t entries = 0;
        // Every entry is closed by a separator and the text also opens with one, so n entries have
        // n + 1 separators. Example: "~~~ a ~~~ b ~~~" holds 2 entries.
        for (const std::string& line : lines)
            entries += line == kSeparator;
        std::printf("make-dictionary: %zu entries (%zu WordNet lemmas, %zu hand-written, %zu "
                    "inflected forms, %zu form notes), %zu lines, %.1f MB\n",
                    entries - 1, stats.lemmas, stats.handWritten, stats.formEntries,
                    stats.formLines, lines.size(), bytes / 1e6);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-dictionary: %s\n", e.what());
        return 1;
    }
}
