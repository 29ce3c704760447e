// The start-up sequence.
#include "datafiles/startup.h"

#include "datafiles/conversationlog.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/phrasefile.h"
#include "datafiles/settings.h"
#include "platform/files.h"
#include "platform/folderlock.h"
#include "platform/runtime.h"
#include "platform/textfile.h"

void runStartupSequence(Runtime& runtime, PhraseTable& phrases, DictionaryLines& lines,
                        ConversationLog& log, DriveSettings& drives) {
    runtime.randomize(runtime.millisecondsSinceMidnightUtc());
    // The file work below (conversions, renames, removals, loads) takes turns with any other
    // start in this folder: a second start waits until the first is done with the files, then
    // finds them complete.
    const FolderLock lock(currentDirPath("."));
    const std::string passphrase = dataPassphrase();

    if (fileExists(currentDirPath("data.txt")))
        convertPhraseSource(passphrase);
    TextFile phraseFile;
    loadPhraseFile(phrases, phraseFile, passphrase);

    bool madeDictionary = false;
    if (!fileExists(currentDirPath("data2.dat"))) {
        convertDictionarySource(passphrase);
        madeDictionary = true;
    }
    loadDictionaryFile(lines, passphrase);
    // The plain text served only to make "data2.dat"; from now on that file is the dictionary.
    if (madeDictionary)
        deleteFile(currentDirPath("data2.txt"));

    phraseFile.close();
    log.open();
    loadDriveSettings(drives);
}
