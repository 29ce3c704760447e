// The start-up sequence.
#include "datafiles/startup.h"

#include "datafiles/conversationlog.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/phrasefile.h"
#include "datafiles/settings.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/folderlock.h"
#include "platform/runtime.h"
#include "platform/textfile.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

// Whether "data2.txt" beside an existing "data2.dat" is the plain text that file was made from,
// left by a start that was killed after making it and before removing the text: the same bytes
// as the dictionary deciphered. Such a copy of the dictionary in plain text would otherwise stay
// for good. A text that differs from it (the user's own, a newer source) is left alone.
bool isLeftoverSource(const std::string& passphrase) {
    const std::string textPath = currentDirPath("data2.txt");
    const std::string dictionaryPath = currentDirPath("data2.dat");
    struct stat text {
    }, dictionary{};
    if (::lstat(textPath.c_str(), &text) != 0 || !S_ISREG(text.st_mode) ||
        ::stat(dictionaryPath.c_str(), &dictionary) != 0 || text.st_size != dictionary.st_size)
        return false;
    std::string plain;
    try {
        plain = decipherDictionaryText(dictionaryPath, passphrase);
    } catch (const Exception&) {
        return false;
    }
    const int fd = fileio::openRegularForReading(textPath);
    if (fd < 0)
        return false;
    std::string source(plain.size() + 1, '\0'); // one byte more: a longer file differs
    size_t done = 0;
    for (;;) {
        const ssize_t n = fileio::read(fd, source.data() + done, source.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
        if (done == source.size())
            break;
    }
    fileio::close(fd);
    return done == plain.size() && std::string_view(source).substr(0, done) == plain;
}

} // namespace

void runStartupSequence(Runtime& runtime, PhraseTable& phrases, DictionaryLines& lines,
                        ConversationLog& log, MoodSettings& moods) {
    runtime.randomize(runtime.millisecondsSinceMidnightUtc());
    // The file work below (conversions, renames, removals, loads) takes turns with any other
    // start in this folder: a second start waits until the first is done with the files, then
    // finds them complete.
    const FolderLock lock(currentDirPath("."),
                          [&runtime](bool waiting) { runtime.waitingForFolder(waiting); });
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
    if (madeDictionary || isLeftoverSource(passphrase))
        deleteFile(currentDirPath("data2.txt"));

    phraseFile.close();
    log.open();
    loadMoodSettings(moods);
}
