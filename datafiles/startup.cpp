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

void RunStartupSequence(Runtime& runtime, PhraseTable& phrases, DictionaryLines& lines,
                        ConversationLog& log, TComponent* owner) {
    runtime.Randomize(runtime.MillisecondsSinceMidnightUtc());
    // The file work below (conversions, renames, removals, loads) takes turns with any other
    // start in this folder: a second start waits until the first is done with the files, then
    // finds them complete.
    const FolderLock lock(CurrentDirPath("."));
    const std::string passphrase = DataPassphrase();

    if (FileExists(CurrentDirPath("data.txt")))
        ConvertPhraseSource(passphrase, owner);
    TextFile phraseFile;
    LoadPhraseFile(phrases, phraseFile, passphrase, owner);

    bool madeDictionary = false;
    if (!FileExists(CurrentDirPath("data2.dat"))) {
        ConvertDictionarySource(passphrase, owner);
        madeDictionary = true;
    }
    LoadDictionaryFile(lines, passphrase, owner);
    // The plain text served only to make "data2.dat"; from now on that file is the dictionary.
    if (madeDictionary)
        DeleteFile(CurrentDirPath("data2.txt"));

    phraseFile.Close();
    log.OpenConversationLog();
    LoadDriveSettings();
}
