// The dictionary file from arbitrary bytes: as "data2.dat" it loads harmlessly into the lines or
// is refused; as "data2.txt" it enciphers to a file of the same length that deciphers back to it.
#include "datafiles/dictionaryfile.h"
#include "dictionary/dictionarylines.h"
#include "fuzzfolder.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfolder::Inside inside;
    fuzzfolder::write("data2.dat", data, size);
    DictionaryLines lines;
    try {
        loadDictionaryFile(lines, "");
    } catch (const Exception&) {
        // Refused as no dictionary: harmless too.
    }

    fuzzfolder::write("data2.txt", data, size);
    convertDictionarySource("");
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (fuzzfolder::read("data2.dat").size() != size ||
        decipherDictionaryText("data2.dat", "") != source)
        __builtin_trap();
    return 0;
}
