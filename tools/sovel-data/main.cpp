// sovel-data: the content maker's tool. It runs the program's own data-file code, so a file it
// writes is byte for byte the file the program writes, and "check" loads a data folder the way
// start-up does without changing anything in it.
//
// Exit status: 0 success, 1 failure (one line on stderr), 2 usage error.
#include "app/version.h"
#include "conversation/phrasetable.h"
#include "datafiles/datafileerror.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/dictionarylayout.h"
#include "datafiles/phrasefile.h"
#include "datafiles/settings.h"
#include "dictionary/dictionarylines.h"
#include "dictionary/spellingsuggester.h"
#include "dictionary/translationmerge.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/inifile.h"
#include "platform/runtime.h"
#include "platform/textfile.h"
#include "tools/coverage.h"
#include "tools/sovel-data/define.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kUsageText =
    R"(usage: sovel-data [--passphrase-file FILE] COMMAND ARGS...

Commands:
  encipher-phrases SRC DST     plain phrase source (data.txt) -> enciphered phrase file (data.dat)
  decipher-phrases SRC DST     enciphered phrase file -> one deciphered line per line
  encipher-dictionary SRC DST  plain dictionary text (data2.txt) -> enciphered file (data2.dat)
  decipher-dictionary SRC DST  enciphered dictionary file -> plain text
  check DIR                    load the data folder DIR as start-up does, changing nothing in it,
                               and print what it holds
  define [--dir DIR] WORD...   print the dictionary entry of each WORD as the window shows it for
                               "define WORD", or for a word not found the window's answer and,
                               when headwords are close, "Did you mean: ...?"; the dictionary is
                               the data folder's, read as "check" reads it (DIR, by default the
                               current folder), and nothing in the folder changes; exit status 1
                               when a word was not found
  coverage DATA.TXT INPUTS.TXT share of the inputs (one a line) that the plain phrase source
                               answers from a matching group, and those that fall back
  merge-translations           in the working folder: data2.txt and soveldata/english-spanish.txt
                               -> data4.txt

Options:
  --passphrase-file FILE  the data passphrase is the content of FILE, less one trailing newline
                          (LF or CR LF); FILE must be a regular file of at most 64 KiB, and the
                          passphrase one a settings.ini can hold: no blanks, tabs or CR at its
                          start or end (the program trims them from the value) and no line
                          break in it, else the tool stops with status 2 (default: the empty
                          passphrase; "check" then reads the folder's own settings.ini as the
                          program does)

An output file must not be the input file (the same file under another name or through a link
included): the tool then stops with status 2 and writes nothing.
  --help                  this text
  --version               the version

Exit status: 0 success, 1 failure (one line on stderr), 2 usage error.
)";

struct Options {
    std::optional<std::string> passphrase;
    std::optional<std::string> dir; // define's --dir
    std::vector<std::string> args;  // the command and its arguments
};

struct UsageError {
    std::string message;
};

// Whether the program could be given pass through settings.ini: its values lose blanks, tabs
// and CR at both ends, and a value ends at the line's end.
bool settingsCanHold(std::string_view pass) {
    return pass.find('\n') == std::string_view::npos && trimIniValue(pass) == pass;
}

// A passphrase is short; a bigger file is not one (and a device could feed bytes forever).
constexpr size_t kMaxPassphraseFile = 64 * 1024;

std::string readPassphraseFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw UsageError{"the passphrase file " + path + " is not a regular file"};
    // Opening never waits (a FIFO put there meanwhile) and takes only a regular file.
    const int fd = fileio::openRegularForReading(path);
    if (fd < 0)
        throw Exception("Cannot open file " + path);
    std::string pass;
    int err = 0;
    while (pass.size() <= kMaxPassphraseFile) {
        char buffer[4096];
        const ssize_t n = fileio::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        pass.append(buffer, static_cast<size_t>(n));
    }
    fileio::close(fd);
    if (err)
        throw Exception("Cannot read file " + path + ": " + std::strerror(err));
    if (pass.size() > kMaxPassphraseFile)
        throw UsageError{"the passphrase file " + path + " is larger than 64 KiB"};
    if (!pass.empty() && pass.back() == '\n') {
        pass.pop_back();
        if (!pass.empty() && pass.back() == '\r')
            pass.pop_back();
    }
    // Files made under a passphrase the program cannot be given would never be readable by it.
    if (!settingsCanHold(pass))
        throw UsageError{"the passphrase in " + path +
                         " has blanks, tabs or CR around it or a line break in it, which "
                         "settings.ini cannot hold"};
    return pass;
}

// ---- the same file as input and output ------------------------------------------------------

// Whether the output path names the input file: the same file once links are followed (a hard
// link included), or, for an output that does not exist yet, the same path once resolved.
bool sameFile(const std::string& input, const std::string& output) {
    struct stat in {
    }, out{};
    if (::stat(input.c_str(), &in) != 0)
        return false; // no input: the command fails to open it, writing nothing
    if (::stat(output.c_str(), &out) == 0)
        return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    const fs::path a = fs::weakly_canonical(fs::absolute(input), ec1);
    const fs::path b = fs::weakly_canonical(fs::absolute(output), ec2);
    return !ec1 && !ec2 && a == b;
}

// ---- check ----------------------------------------------------------------------------------

std::string readWholeFile(const std::string& path) {
    FileStream in(path, FileStream::OpenRead);
    std::string text(in.size(), '\0');
    text.resize(in.read({reinterpret_cast<uint8_t*>(text.data()), text.size()}));
    return text;
}

void enterFolder(const std::string& dir) {
    if (chdir(dir.c_str()) != 0)
        throw Exception("Cannot open folder " + dir + ": " + std::strerror(errno));
}

// The dictionary of the working folder as start-up loads it. Without "data2.dat" start-up would
// make it from "data2.txt" and decipher it again, which gives back the same bytes; reading the
// source directly loads the same text.
void loadFolderDictionary(DictionaryLines& lines, const std::string& passphrase) {
    if (fileExists(currentDirPath("data2.dat"))) {
        loadDictionaryFile(lines, passphrase);
    } else {
        std::string text = readWholeFile(currentDirPath("data2.txt"));
        checkDictionaryLayout(text, currentDirPath("data2.txt"));
        lines.loadText(std::move(text));
    }
}

int checkFolder(const std::string& dir, const std::optional<std::string>& givenPassphrase) {
    enterFolder(dir);
    const std::string passphrase = givenPassphrase ? *givenPassphrase : dataPassphrase();

    // Phrases: a present source is what start-up would convert and then load.
    PhraseTable phraseTable;
    PhraseLoadStats phrases;
    if (fileExists(currentDirPath("data.txt"))) {
        phrases = loadPhraseSource(phraseTable, currentDirPath("data.txt"), passphrase);
    } else {
        TextFile phraseFile;
        phrases = loadPhraseFile(phraseTable, phraseFile, passphrase);
    }

    DictionaryLines lines;
    loadFolderDictionary(lines, passphrase);

    const bool haveSettings = fileExists(currentDirPath("settings.ini"));
    MoodSettings moods;
    if (haveSettings)
        loadMoodSettings(moods); // an existing file is only read

    int stored = 0, scored = 0, responses = 0;
    const PhraseTable& table = phraseTable; // read only: the writing access makes room
    for (int g = 0; g < kPhraseGroupCount; ++g) {
        if (!table[g][0].empty() || table.responseCount(g) > 0)
            ++stored;
        responses += table.responseCount(g);
    }
    // The scoring looks at groups up to the first empty trigger after group 0.
    for (scored = 1; scored < kPhraseGroupCount && !table[scored][0].empty(); ++scored) {
    }
    int entries = 0;
    for (int i = 0; i + 1 < lines.lineCount(); ++i)
        if (lines.line(i) == "~~~")
            ++entries;

    std::printf("phrase groups in file: %llu\n", (unsigned long long)phrases.groupsRead);
    std::printf("phrase groups stored: %d\n", stored);
    std::printf("groups scored: %d\n", scored);
    std::printf("responses: %d\n", responses);
    std::printf("opener responses: %d\n", table.responseCount(kOpenerGroup));
    std::printf("closer responses: %d\n", table.responseCount(kCloserGroup));
    std::printf("remark responses: %d\n", table.responseCount(kRemarkGroup));
    if (phrases.groupsDropped || phrases.linesDropped)
        std::printf("phrase lines without room in the table: %llu (in %llu groups past the "
                    "last)\n",
                    (unsigned long long)phrases.linesDropped,
                    (unsigned long long)phrases.groupsDropped);
    std::printf("dictionary entries: %d\n", entries);
    std::printf("dictionary lines: %d\n", lines.lineCount());
    if (haveSettings)
        std::printf("settings: money %d, runtime %d, volume %d, interest %d, anger %d, sex %d\n",
                    moods.money, moods.runtime, moods.volume, moods.interest, moods.anger,
                    moods.sex);
    else
        std::printf("settings: no settings.ini (start-up creates it)\n");
    return 0;
}

// ---- define ---------------------------------------------------------------------------------

int defineInFolder(const Options& o) {
    if (o.args.size() < 2)
        throw UsageError{"define needs a word"};
    enterFolder(o.dir.value_or("."));
    const std::string passphrase = o.passphrase ? *o.passphrase : dataPassphrase();
    DictionaryLines lines;
    loadFolderDictionary(lines, passphrase);
    const std::vector<std::string> words(o.args.begin() + 1, o.args.end());
    return defineWords(words, lines, currentDirPath(kFrequencyFile), stdout);
}

// ---- commands -------------------------------------------------------------------------------

struct Command {
    const char* name;
    int argCount;
    std::function<int(const Options&)> run;
    bool writesOutput = false; // ARGS are SRC DST: DST is written
};

std::string pass(const Options& o) {
    return o.passphrase.value_or("");
}

// One entry per command; a large command keeps its work in a source file of its own.
const std::vector<Command>& commands() {
    static const std::vector<Command> list{
        {"encipher-phrases", 2,
         [](const Options& o) {
             encipherPhraseFile(o.args[1], o.args[2], pass(o));
             return 0;
         },
         true},
        {"decipher-phrases", 2,
         [](const Options& o) {
             decipherPhraseFile(o.args[1], o.args[2], pass(o));
             return 0;
         },
         true},
        {"encipher-dictionary", 2,
         [](const Options& o) {
             encipherDictionaryFile(o.args[1], o.args[2], pass(o));
             return 0;
         },
         true},
        {"decipher-dictionary", 2,
         [](const Options& o) {
             decipherDictionaryFile(o.args[1], o.args[2], pass(o));
             return 0;
         },
         true},
        {"check", 1, [](const Options& o) { return checkFolder(o.args[1], o.passphrase); }},
        {"coverage", 2, [](const Options& o) { return runCoverage(o.args[1], o.args[2]); }},
        {"merge-translations", 0,
         [](const Options&) {
             SystemRuntime runtime;
             mergeTranslations(runtime,
                               [](const std::string& text) { std::printf("%s\n", text.c_str()); });
             return 0;
         }},
    };
    return list;
}

Options parseArgs(int argc, char** argv, bool& help, bool& version) {
    Options o;
    help = false;
    version = false;
    std::optional<std::string> passphraseFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--passphrase-file") {
            if (i + 1 >= argc)
                throw UsageError{"--passphrase-file needs a file name"};
            passphraseFile = argv[++i];
        } else if (a.rfind("--passphrase-file=", 0) == 0) {
            passphraseFile = a.substr(std::strlen("--passphrase-file="));
        } else if (a == "--dir") {
            if (i + 1 >= argc)
                throw UsageError{"--dir needs a folder name"};
            o.dir = argv[++i];
        } else if (a.rfind("--dir=", 0) == 0) {
            o.dir = a.substr(std::strlen("--dir="));
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError{"unknown option " + a};
        } else {
            o.args.push_back(a);
        }
    }
    if (help || version)
        return o;
    if (o.args.empty())
        throw UsageError{"no command given"};
    if (o.dir && o.args[0] != "define")
        throw UsageError{"--dir goes with define only"};
    if (passphraseFile)
        o.passphrase = readPassphraseFile(*passphraseFile);
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with EFBIG, reported as any failed write, rather than
    // end the tool with a file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        bool help, version;
        Options o = parseArgs(argc, argv, help, version);
        if (help) {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        if (version) {
            std::puts("sovel-data " SOVEL_VERSION);
            return 0;
        }
        if (o.args[0] == "define")
            return defineInFolder(o);
        for (const Command& c : commands()) {
            if (o.args[0] != c.name)
                continue;
            if (static_cast<int>(o.args.size()) - 1 != c.argCount)
                throw UsageError{std::string(c.name) + " takes " + std::to_string(c.argCount) +
                                 " argument" + (c.argCount == 1 ? "" : "s")};
            if (c.writesOutput && sameFile(o.args[1], o.args[2]))
                throw UsageError{"the output " + o.args[2] + " is the input file " + o.args[1]};
            return c.run(o);
        }
        throw UsageError{"unknown command " + o.args[0]};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "sovel-data: %s (try --help)\n", e.message.c_str());
        return 2;
    } catch (const DataFileError& e) {
        std::fprintf(stderr, "sovel-data: %s: %s\n", e.path.c_str(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sovel-data: %s\n", e.what());
        return 1;
    }
}
