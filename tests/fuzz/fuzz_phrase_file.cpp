// The phrase file from arbitrary bytes: as "data.dat" it must load without failing or touching
// memory outside the table; as "data.txt" its conversion must decipher back, line for line, to
// the source's trimmed lines.
#include "conversation/phrasetable.h"
#include "datafiles/datacipher.h"
#include "datafiles/phrasefile.h"
#include "fuzzfolder.h"
#include "platform/component.h"
#include "platform/textfile.h"
#include "platform/trim.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfolder::Inside inside;
    TComponent owner;

    fuzzfolder::write("data.dat", data, size);
    {
        PhraseTable phrases;
        TextFile file;
        LoadPhraseFile(phrases, file, "", &owner); // reading never fails on content
    }

    fuzzfolder::write("data.txt", data, size);
    ConvertPhraseSource("", &owner);
    std::vector<std::string> expected;
    TextFile source;
    source.OpenRead("data.txt");
    do
        expected.emplace_back(TrimText(source.ReadLine()));
    while (!source.Eof());

    TextFile converted;
    converted.OpenRead("data.dat");
    DataCipherPass cipher(&owner, "");
    for (const std::string& line : expected)
        if (converted.Eof() || cipher->DecipherText(converted.ReadLine()) != line)
            __builtin_trap();
    if (!converted.Eof())
        __builtin_trap();
    return 0;
}
