// The phrase file from arbitrary bytes: as "data.dat" it must load without failing or touching
// memory outside the table; as "data.txt" its conversion must decipher back, line for line, to
// the source's trimmed lines.
#include "conversation/phrasetable.h"
#include "datafiles/datacipher.h"
#include "datafiles/phrasefile.h"
#include "fuzzfolder.h"
#include "platform/textfile.h"
#include "platform/trim.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfolder::Inside inside;

    fuzzfolder::write("data.dat", data, size);
    {
        PhraseTable phrases;
        TextFile file;
        loadPhraseFile(phrases, file, ""); // reading never fails on content
    }

    fuzzfolder::write("data.txt", data, size);
    convertPhraseSource("");
    std::vector<std::string> expected;
    TextFile source;
    source.openRead("data.txt");
    do
        expected.emplace_back(trimText(source.readLine()));
    while (!source.eof());

    TextFile converted;
    converted.openRead("data.dat");
    DataCipherPass cipher("");
    for (const std::string& line : expected)
        if (converted.eof() || cipher->decipherText(converted.readLine()) != line)
            __builtin_trap();
    if (!converted.eof())
        __builtin_trap();
    return 0;
}
