// The phrase file: conversion of the source and loading into the phrase table.
#include "datafiles/phrasefile.h"

#include "conversation/phrasetable.h"
#include "datafiles/datacipher.h"
#include "datafiles/datafileerror.h"
#include "platform/files.h"
#include "platform/textfile.h"
#include "platform/trim.h"

namespace {

// The group loop shared by the file load and the source check. nextLine gives the next
// enciphered line ("" at the end), atEnd tells whether the source is used up.
template <class NextLine, class AtEnd>
PhraseLoadStats fillPhraseTable(PhraseTable& table, NextLine nextLine, AtEnd atEnd,
                                TCL_blockcipher& cipher) {
    constexpr uint64_t groupCount = PhraseGroupCount;
    constexpr uint64_t slotCount = PhraseSlotCount;
    PhraseLoadStats stats;
    uint64_t g = 0;
    do {
        uint64_t s = 0;
        bool ended;
        do {
            std::string text = cipher.DecipherText(nextLine());
            ++stats.linesRead;
            ended = text.empty();
            // The table has no room past its last group or a group's last slot; those lines are
            // still deciphered above so that the lines after them come out right.
            if (g < groupCount && s < slotCount)
                table[g][s] = std::move(text);
            else if (!ended)
                ++stats.linesDropped;
            ++s;
        } while (!ended);
        if (g >= groupCount)
            ++stats.groupsDropped;
        ++g;
    } while (!atEnd());
    stats.groupsRead = g;
    return stats;
}

} // namespace

// Every step on source or target names its file when it fails.
void EncipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase, TComponent* owner) {
    TextFile source;
    OnDataFile(srcPath, [&] { source.OpenRead(srcPath); });
    DataCipherPass cipher(owner, passphrase);
    TextFile target;
    OnDataFile(dstPath, [&] { target.Rewrite(dstPath); }); // in place only once complete
    target.SetFlushEachLine(false); // one write per buffer; Close() reports a failure
    do {
        const std::string line = OnDataFile(srcPath, [&] { return source.ReadLine(); });
        const std::string enciphered = cipher->EncipherText(std::string(TrimText(line)));
        OnDataFile(dstPath, [&] { target.WriteLine(enciphered); });
    } while (!OnDataFile(srcPath, [&] { return source.Eof(); }));
    OnDataFile(dstPath, [&] { target.Close(); });
    OnDataFile(srcPath, [&] { source.Close(); });
}

void DecipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase, TComponent* owner) {
    TextFile source;
    OnDataFile(srcPath, [&] { source.OpenRead(srcPath); });
    DataCipherPass cipher(owner, passphrase);
    TextFile target;
    OnDataFile(dstPath, [&] { target.Rewrite(dstPath); }); // in place only once complete
    target.SetFlushEachLine(false);
    while (!OnDataFile(srcPath, [&] { return source.Eof(); })) {
        const std::string line = OnDataFile(srcPath, [&] { return source.ReadLine(); });
        const std::string deciphered = cipher->DecipherText(line);
        OnDataFile(dstPath, [&] { target.WriteLine(deciphered); });
    }
    OnDataFile(dstPath, [&] { target.Close(); });
    OnDataFile(srcPath, [&] { source.Close(); });
}

void ConvertPhraseSource(const std::string& passphrase, TComponent* owner) {
    EncipherPhraseFile(CurrentDirPath("data.txt"), CurrentDirPath("data.dat"), passphrase, owner);
}

PhraseLoadStats LoadPhraseFile(PhraseTable& table, TextFile& dataFile,
                               const std::string& passphrase, TComponent* owner) {
    DataCipherPass cipher(owner, passphrase);
    const std::string path = CurrentDirPath("data.dat");
    OnDataFile(path, [&] { dataFile.OpenRead(path); });
    return fillPhraseTable(
        table, [&] { return OnDataFile(path, [&] { return dataFile.ReadLine(); }); },
        [&] { return OnDataFile(path, [&] { return dataFile.Eof(); }); }, *cipher);
}

PhraseLoadStats LoadPhraseSource(PhraseTable& table, const std::string& srcPath,
                                 const std::string& passphrase, TComponent* owner) {
    TextFile source;
    OnDataFile(srcPath, [&] { source.OpenRead(srcPath); });
    DataCipherPass writer(owner, passphrase);
    DataCipherPass reader(owner, passphrase);
    // The conversion's loop runs at least once, so the enciphered file has at least one line,
    // and the load reads it to its end: nextLine stops handing out lines when the source does.
    bool first = true;
    auto nextLine = [&]() -> std::string {
        if (!first && OnDataFile(srcPath, [&] { return source.Eof(); }))
            return {};
        first = false;
        const std::string line = OnDataFile(srcPath, [&] { return source.ReadLine(); });
        return writer->EncipherText(std::string(TrimText(line)));
    };
    return fillPhraseTable(
        table, nextLine,
        [&] { return !first && OnDataFile(srcPath, [&] { return source.Eof(); }); }, *reader);
}
