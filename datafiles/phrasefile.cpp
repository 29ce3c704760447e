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
                                BlockCipher& cipher) {
    constexpr uint64_t groupCount = kPhraseGroupCount;
    constexpr uint64_t slotCount = kPhraseSlotCount;
    PhraseLoadStats stats;
    uint64_t g = 0;
    do {
        uint64_t s = 0;
        bool ended;
        do {
            std::string text = cipher.decipherText(nextLine());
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
void encipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase) {
    TextFile source;
    onDataFile(srcPath, [&] { source.openRead(srcPath); });
    DataCipherPass cipher(passphrase);
    TextFile target;
    onDataFile(dstPath, [&] { target.rewrite(dstPath); }); // in place only once complete
    target.setFlushEachLine(false); // one write per buffer; close() reports a failure
    do {
        const std::string line = onDataFile(srcPath, [&] { return source.readLine(); });
        const std::string enciphered = cipher->encipherText(std::string(trimText(line)));
        onDataFile(dstPath, [&] { target.writeLine(enciphered); });
    } while (!onDataFile(srcPath, [&] { return source.eof(); }));
    onDataFile(dstPath, [&] { target.close(); });
    onDataFile(srcPath, [&] { source.close(); });
}

void decipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase) {
    TextFile source;
    onDataFile(srcPath, [&] { source.openRead(srcPath); });
    DataCipherPass cipher(passphrase);
    TextFile target;
    onDataFile(dstPath, [&] { target.rewrite(dstPath); }); // in place only once complete
    target.setFlushEachLine(false);
    while (!onDataFile(srcPath, [&] { return source.eof(); })) {
        const std::string line = onDataFile(srcPath, [&] { return source.readLine(); });
        const std::string deciphered = cipher->decipherText(line);
        onDataFile(dstPath, [&] { target.writeLine(deciphered); });
    }
    onDataFile(dstPath, [&] { target.close(); });
    onDataFile(srcPath, [&] { source.close(); });
}

void convertPhraseSource(const std::string& passphrase) {
    encipherPhraseFile(currentDirPath("data.txt"), currentDirPath("data.dat"), passphrase);
}

PhraseLoadStats loadPhraseFile(PhraseTable& table, TextFile& dataFile,
                               const std::string& passphrase) {
    DataCipherPass cipher(passphrase);
    const std::string path = currentDirPath("data.dat");
    onDataFile(path, [&] { dataFile.openRead(path); });
    return fillPhraseTable(
        table, [&] { return onDataFile(path, [&] { return dataFile.readLine(); }); },
        [&] { return onDataFile(path, [&] { return dataFile.eof(); }); }, *cipher);
}

PhraseLoadStats loadPhraseSource(PhraseTable& table, const std::string& srcPath,
                                 const std::string& passphrase) {
    TextFile source;
    onDataFile(srcPath, [&] { source.openRead(srcPath); });
    DataCipherPass writer(passphrase);
    DataCipherPass reader(passphrase);
    // The conversion's loop runs at least once, so the enciphered file has at least one line,
    // and the load reads it to its end: nextLine stops handing out lines when the source does.
    bool first = true;
    auto nextLine = [&]() -> std::string {
        if (!first && onDataFile(srcPath, [&] { return source.eof(); }))
            return {};
        first = false;
        const std::string line = onDataFile(srcPath, [&] { return source.readLine(); });
        return writer->encipherText(std::string(trimText(line)));
    };
    return fillPhraseTable(
        table, nextLine,
        [&] { return !first && onDataFile(srcPath, [&] { return source.eof(); }); }, *reader);
}
