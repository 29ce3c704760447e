// The phrase file: "data.txt", the plain source the content maker edits, and "data.dat", its
// enciphered form that start-up loads into the phrase table.
//
// "data.dat" holds one line for each line of the source, trimmed and enciphered with
// encipherText by one cipher object for the whole file, so the CFB 8-bit chain runs on from line
// to line and the file can only be read from its start, in order. An empty line ends a group.
#pragma once

#include <cstdint>
#include <string>

class PhraseTable;
class TextFile;

struct PhraseLoadStats {
    uint64_t groupsRead = 0;    // groups met in the file, stored or not
    uint64_t linesRead = 0;     // lines deciphered, the empty ones included
    uint64_t groupsDropped = 0; // groups past the table's last group
    uint64_t linesDropped = 0;  // non-empty lines that found no slot (past slot 25 or group 20000)
};

// Enciphers the text file srcPath into dstPath, line by line: each line trimmed of every leading
// and trailing character of code 32 or less, enciphered, written with CR LF. The loop runs at
// least once, so an empty source gives one empty line. srcPath is opened before dstPath is
// created, so an unreadable source leaves dstPath untouched. Failures raise InOutError; those
// of this file and the others below are DataFileError, naming the file.
void encipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase);

// The reverse, for the content maker: every line of srcPath deciphered in order by one object and
// written to dstPath with CR LF, as many lines as srcPath has.
void decipherPhraseFile(const std::string& srcPath, const std::string& dstPath,
                        const std::string& passphrase);

// "data.txt" of the working directory into "data.dat" of the working directory.
void convertPhraseSource(const std::string& passphrase);

// Opens "data.dat" of the working directory into dataFile and fills table from it, group by
// group: a group's lines go to slots 0, 1, ... and the empty text that ends it into the slot
// after them; the end of the file is tested only after a group has ended. The file is left open
// for the caller to close. Groups past 20000 and lines past a group's slot 25 are deciphered (to
// keep the chain in step) and then dropped; the stats count them. Slots the file does not reach
// keep what they held. A failure part-way leaves the groups read so far in the table, which is
// why the caller's table is filled rather than a new one returned.
PhraseLoadStats loadPhraseFile(PhraseTable& table, TextFile& dataFile,
                               const std::string& passphrase);

// Fills table from a plain source as if it had been converted and then loaded: every line
// trimmed, enciphered and deciphered again by the same pair of passes. Writes no file; used to
// check a data folder without touching it.
PhraseLoadStats loadPhraseSource(PhraseTable& table, const std::string& srcPath,
                                 const std::string& passphrase);
