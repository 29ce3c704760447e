// make-wordlist: writes the English-Spanish word list from FreeDict's dictd files.
//   make-wordlist INDEX_FILE DATA_FILE OUTPUT   (DATA_FILE uncompressed: gzip -dc of .dict.dz)
#include "platform/exception.h"
#include "tools/make-wordlist/wordlist.h"
#include "tools/sourcetext.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the index and data files whole, turns them into pairs and writes one line per pair; the
// counts go to stdout and errors to stderr.
int main(int argc, char** argv) {
    // Status 2 marks a usage error and 1 a failed run.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INDEX_FILE DATA_FILE OUTPUT\n", argv[0]);
        return 2;
    }
    try {
        size_t skipped = 0;
        auto pairs = makewordlist::readDatabase(sourcetext::readFile(argv[1]),
                                                sourcetext::readFile(argv[2]), &skipped);
        // Binary mode keeps the written CR LF from being translated, and trunc replaces any
        // earlier list.
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        if (!out)
            throw Exception(std::string("Cannot create file ") + argv[3]);
        for (const auto& pair : pairs)
            out << pair.english << '\t' << pair.translation << "\r\n";
        // Flushing before the summary makes a failed write end with status 1 instead of a reported
        // success.
        if (!out.flush())
            throw Exception(std::string("Cannot write file ") + argv[3]);
        std::printf("make-wordlist: %zu pairs, %zu articles skipped\n", pairs.size(), skipped);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-wordlist: %s\n", e.what());
        return 1;
    }
}
