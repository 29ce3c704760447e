// sovel-data, run as a program: its files are byte for byte the program's, "check" changes
// nothing in the folder it reads, and the exit codes and messages.
#include "app/version.h"
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/phrasefile.h"
#include "datafiles/settings.h"
#include "datafiles/startup.h"
#include "datafilestest.h"
#include "dictionary/dictionarylines.h"
#include "tests/support/fakeruntime.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace datafilestest;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

class ToolTest : public InTempFolder {
protected:
    // Runs sovel-data with args (already quoted as needed) in the current folder; one that
    // runs for more than 20 seconds is stopped (status 124).
    ToolRun tool(const std::string& args) {
        std::string command = std::string("timeout 20 '") + SOVEL_DATA_TOOL + "' " + args + " >'" +
                              full("out.txt") + "' 2>'" + full("err.txt") + "'";
        int raw = std::system(command.c_str());
        ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(full("out.txt")),
                  readBytes(full("err.txt"))};
        fs::remove(full("out.txt"));
        fs::remove(full("err.txt"));
        return r;
    }
    // Every entry of the folder with its bytes and time, to see that nothing changed.
    static std::map<std::string, std::string> snapshot(const fs::path& folder) {
        std::map<std::string, std::string> entries;
        for (const auto& e : fs::directory_iterator(folder))
            entries[e.path().filename().string()] =
                readBytes(e.path().string()) + "@" +
                std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
        return entries;
    }
};

const char* const kPhraseSource = " hello \nHi there!\n\nbye\nSee you\nLater\n\nremark\n";
const char* const kDictionarySource = "~~~\r\ncat\r\nA small animal.\r\n~~~\r\ndog\r\n~~~\r\n";

TEST_F(ToolTest, FilesAreByteIdenticalToTheProgramsOwn) {
    fs::create_directory("data");
    fs::current_path("data");
    writeBytes("data.txt", kPhraseSource);
    writeBytes("data2.txt", kDictionarySource);
    writeBytes("settings.ini", "[data]\r\npassphrase=not empty\r\n");
    FakeRuntime runtime;
    PhraseTable phrases;
    DictionaryLines lines;
    ConversationLog log{runtime, [] {}};
    MoodSettings moods;
    runStartupSequence(runtime, phrases, lines, log, moods); // the program writes the .dat files
    fs::current_path(dir());
    writeBytes("pass.txt", "not empty\n");
    writeBytes("data2.txt", kDictionarySource);

    ASSERT_EQ(tool("--passphrase-file pass.txt encipher-phrases data/data.txt p.dat").status, 0);
    EXPECT_EQ(readBytes("p.dat"), readBytes("data/data.dat"));
    ASSERT_EQ(tool("encipher-dictionary --passphrase-file pass.txt data2.txt d.dat").status, 0);
    EXPECT_EQ(readBytes("d.dat"), readBytes("data/data2.dat"));

    ASSERT_EQ(tool("--passphrase-file pass.txt decipher-dictionary d.dat d.txt").status, 0);
    EXPECT_EQ(readBytes("d.txt"), kDictionarySource);
    ASSERT_EQ(tool("--passphrase-file pass.txt decipher-phrases p.dat p.txt").status, 0);
    EXPECT_EQ(readBytes("p.txt"),
              "hello\r\nHi there!\r\n\r\nbye\r\nSee you\r\nLater\r\n\r\nremark\r\n");
    // Without the passphrase the same file comes out garbled.
    ASSERT_EQ(tool("decipher-phrases p.dat q.txt").status, 0);
    EXPECT_NE(readBytes("q.txt"), readBytes("p.txt"));
}

TEST_F(ToolTest, CheckReportsTheFolderAndChangesNothingInIt) {
    fs::create_directory("data");
    writeBytes("data/data.txt", kPhraseSource);
    writeBytes("data/data2.txt", kDictionarySource);
    const std::string expected = "phrase groups in file: 3\n"
                                 "phrase groups stored: 3\n"
                                 "groups scored: 3\n"
                                 "responses: 3\n"
                                 "opener responses: 1\n"
                                 "closer responses: 2\n"
                                 "remark responses: 0\n"
                                 "dictionary entries: 2\n"
                                 "dictionary lines: 6\n";
    // A folder of sources only: start-up would make data.dat, data2.dat, the log and settings.
    auto before = snapshot("data");
    ToolRun r = tool("check data");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected + "settings: no settings.ini (start-up creates it)\n");
    EXPECT_EQ(snapshot("data"), before);

    // A started folder with a passphrase of its own: check reads it from settings.ini.
    writeBytes("data/settings.ini", "[desires]\r\nmoney=0x1F\r\n[data]\r\npassphrase=pw\r\n");
    {
        fs::current_path("data");
        FakeRuntime runtime;
        PhraseTable phrases;
        DictionaryLines lines;
        ConversationLog log{runtime, [] {}};
        MoodSettings moods;
        runStartupSequence(runtime, phrases, lines, log, moods);
        fs::current_path(dir());
    }
    ASSERT_TRUE(exists("data/data2.dat"));
    fs::remove("data/data.txt"); // loaded from data.dat now
    before = snapshot("data");
    r = tool("check data");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected + "settings: money 31, runtime 0, volume 0, interest 0, anger 0, "
                                "sex 0\n");
    EXPECT_EQ(snapshot("data"), before);

    // Under the wrong passphrase the dictionary is no dictionary, as the program finds too.
    writeBytes("wrong.txt", "other");
    r = tool("--passphrase-file wrong.txt check data");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sovel-data: Damaged dictionary file " + full("data/data2.dat") + "\n");

    // So is one cut short or emptied, and a plain source without the layout.
    const std::string whole = readBytes("data/data2.dat");
    for (size_t cut : {whole.size() - 3, size_t(20), size_t(0)}) {
        writeBytes("data/data2.dat", whole.substr(0, cut));
        r = tool("check data");
        EXPECT_EQ(r.status, 1) << cut;
        EXPECT_EQ(r.err, "sovel-data: Damaged dictionary file " + full("data/data2.dat") + "\n");
    }
    fs::remove("data/data2.dat");
    writeBytes("data/data2.txt", "~~~\r\ncat\r\nA small animal.\r\n");
    r = tool("check data");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sovel-data: Damaged dictionary file " + full("data/data2.txt") + "\n");
}

// define: the window's answer for each word, suggestions after a miss, the folder read as check
// reads it and left as it was, and the exit statuses.
TEST_F(ToolTest, DefinePrintsWhatTheWindowShows) {
    fs::create_directory("data");
    writeBytes("data/data2.txt", "~~~\r\nreceive\r\nTo get.\r\n~~~\r\nrelieve\r\nTo ease."
                                 "\r\n~~~\r\ncat\r\nA small animal.\r\n\r\nKept as a pet.\r\n"
                                 "~~~\r\ncaf\xE9\r\nA small restaurant.\r\n~~~\r\n");
    const std::string cat = "\ncat\nA small animal.\n\nKept as a pet.\n\n";
    const std::string sorry = "Sorry I have no data on that word\n";
    const auto before = snapshot("data");
    struct Case {
        const char* args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"define --dir data Cat", 0, cat},
        {"define --dir=data cats", 0, cat}, // the singular, as the window finds it
        {"define --dir data caf\xC3\xA9", 0, "\ncaf\xC3\xA9\nA small restaurant.\n\n"}, // UTF-8
        {"define --dir data recieve", 1, sorry + "Did you mean: receive, relieve?\n"},
        {"define --dir data xqzvwk", 1, sorry},
        {"define --dir data cat recieve cat", 1,
         cat + sorry + "Did you mean: receive, relieve?\n" + cat},
        {"define --dir data cat receive", 0, cat + "\nreceive\nTo get.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(snapshot("data"), before);

    // The current folder by default; the dictionary of a started folder with a passphrase of
    // its own, read with it as check reads it.
    fs::current_path("data");
    EXPECT_EQ(tool("define cat").out, cat);
    writeBytes("settings.ini", "[data]\r\npassphrase=pw\r\n");
    {
        FakeRuntime runtime;
        PhraseTable phrases;
        DictionaryLines lines;
        ConversationLog log{runtime, [] {}};
        MoodSettings moods;
        writeBytes("data.txt", kPhraseSource);
        runStartupSequence(runtime, phrases, lines, log, moods);
    }
    ASSERT_FALSE(exists("data2.txt"));
    EXPECT_EQ(tool("define cat").out, cat);
    fs::current_path(dir());

    // Failures: a folder that is not there, a damaged dictionary, no word, --dir elsewhere.
    const std::string whole = readBytes("data/data2.dat");
    writeBytes("data/data2.dat", whole.substr(0, 20));
    const struct {
        const char* args;
        int status;
        std::string err;
    } failures[] = {
        {"define --dir nofolder cat", 1,
         "sovel-data: Cannot open folder nofolder: No such file or directory\n"},
        {"define --dir data cat", 1,
         "sovel-data: Damaged dictionary file " + full("data/data2.dat") + "\n"},
        {"define --dir data", 2, "sovel-data: define needs a word (try --help)\n"},
        {"define --dir", 2, "sovel-data: --dir needs a folder name (try --help)\n"},
        {"--dir data check data", 2, "sovel-data: --dir goes with define only (try --help)\n"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.args);
        const ToolRun r = tool(f.args);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_NE(tool("--help").out.find("define [--dir DIR] WORD..."), std::string::npos);
}

// settings.ini trims its values, so a passphrase with blanks, tabs or CR around it, or a line
// break in it, could never reach the program: the tool refuses it. One trailing newline of the
// file (LF or CR LF) is no part of the passphrase, and what the tool accepts reads back from a
// settings.ini that names it.
TEST_F(ToolTest, PassphrasesThatSettingsCannotHoldAreRefused) {
    writeBytes("data.txt", kPhraseSource);
    const char* const refused[] = {" x",   "x ",    "\tx",   "x\t",     "x\r",  " x \n",
                                   "x \n", "\rx\n", "x\n\n", "x\r\n\n", "a\nb", "x \r\n"};
    for (const char* pass : refused) {
        SCOPED_TRACE(::testing::PrintToString(std::string(pass)));
        writeBytes("pass.txt", pass);
        for (const char* command : {"encipher-phrases data.txt p.dat", "check ."}) {
            ToolRun r = tool(std::string("--passphrase-file pass.txt ") + command);
            EXPECT_EQ(r.status, 2) << command;
            EXPECT_EQ(r.err, "sovel-data: the passphrase in pass.txt has blanks, tabs or CR around "
                             "it or a line break in it, which settings.ini cannot hold (try "
                             "--help)\n");
        }
        EXPECT_FALSE(exists("p.dat"));
    }
    EXPECT_NE(tool("--help").out.find("blanks"), std::string::npos) << "the rule is in --help";

    // Accepted: blanks inside, and one trailing newline either way. The program then reads the
    // file with the passphrase written in settings.ini, blanks around "=" or not.
    fs::create_directory("f");
    const std::pair<const char*, const char*> accepted[] = {
        {"open sesame", "passphrase=open sesame"},
        {"open sesame\n", "passphrase = open sesame "},
        {"open sesame\r\n", "Passphrase=\topen sesame\t"},
        {"open sesame\r\n", "passphrase=open sesam"}, // the control: another passphrase
    };
    for (const auto& [pass, line] : accepted) {
        SCOPED_TRACE(::testing::PrintToString(std::string(pass) + " / " + line));
        writeBytes("pass.txt", pass);
        ASSERT_EQ(tool("--passphrase-file pass.txt encipher-phrases data.txt f/data.dat").status,
                  0);
        fs::current_path("f");
        writeBytes("settings.ini", std::string("[data]\r\n") + line + "\r\n");
        decipherPhraseFile("data.dat", "plain.txt", dataPassphrase());
        const bool same = readBytes("plain.txt") ==
                          "hello\r\nHi there!\r\n\r\nbye\r\nSee you\r\nLater\r\n\r\nremark\r\n";
        EXPECT_EQ(same, std::string(line).find("sesame") != std::string::npos);
        fs::current_path(dir());
    }
}

TEST_F(ToolTest, ExitCodesAndMessages) {
    struct Case {
        const char* args;
        int status;
        const char* err; // the start of stderr
    };
    fs::create_directory("empty");
    fs::create_directory("merge");
    writeBytes("merge/data2.txt", kDictionarySource);
    const Case cases[] = {
        {"", 2, "sovel-data: no command given"},
        {"frobnicate", 2, "sovel-data: unknown command frobnicate"},
        {"check", 2, "sovel-data: check takes 1 argument"},
        {"encipher-phrases a", 2, "sovel-data: encipher-phrases takes 2 arguments"},
        {"--bogus check .", 2, "sovel-data: unknown option --bogus"},
        {"check . --passphrase-file", 2, "sovel-data: --passphrase-file needs a file name"},
        {"--passphrase-file nofile check empty", 1, "sovel-data: Cannot open file nofile"},
        {"check empty", 1, "sovel-data: %/empty/data.dat: File not found\n"},
        {"check nofolder", 1, "sovel-data: Cannot open folder nofolder"},
        {"encipher-dictionary none.txt x.dat", 1, "sovel-data: Cannot open file "},
        {"decipher-phrases none.dat x.txt", 1, "sovel-data: none.dat: File not found\n"},
        {"encipher-phrases data.txt nofolder/x.dat", 1,
         "sovel-data: nofolder/x.dat: Invalid filename\n"},
        {"--help", 0, ""},
        {"--version", 0, ""},
    };
    writeBytes("data.txt", kPhraseSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, c.status);
        std::string err = c.err; // "%" stands for the folder
        if (const size_t at = err.find('%'); at != std::string::npos)
            err.replace(at, 1, dir().string());
        EXPECT_EQ(r.err.substr(0, err.size()), err);
        if (c.status != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        }
    }
    EXPECT_NE(tool("--help").out.find("check DIR"), std::string::npos);
    EXPECT_EQ(tool("--version").out, "sovel-data " SOVEL_VERSION "\n");
    EXPECT_FALSE(exists("x.dat")) << "nothing is created when the source is missing";

    // The merge command runs in the working folder; without the word list's folder it fails.
    fs::current_path("merge");
    ToolRun r = tool("merge-translations");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sovel-data: Invalid filename\n");
    EXPECT_FALSE(exists("data4.txt"));
}

// An output that is the input under another name (a link, a hard link, "./", a path through a
// folder that does not exist) is refused before anything is written, and so is a passphrase file
// that is no regular file of at most 64 KiB, at once (a FIFO, a device that never ends).
TEST_F(ToolTest, OutputThatIsTheInputAndOddPassphraseFilesAreRefused) {
    writeBytes("P.txt", kPhraseSource);
    writeBytes("D.txt", kDictionarySource);
    ASSERT_EQ(tool("encipher-dictionary D.txt D.dat").status, 0);
    fs::create_symlink("P.txt", "L.txt");
    fs::create_hard_link("D.txt", "H.txt");
    // Passphrase files that are none, kept apart: reading them could block or never end.
    fs::create_directory("odd");
    fs::create_directory("odd/folder");
    ASSERT_EQ(::mkfifo("odd/fifo", 0600), 0);
    fs::create_symlink("/dev/zero", "odd/zero");
    writeBytes("odd/big", std::string(64 * 1024 + 1, 'a'));
    writeBytes("odd/max", std::string(64 * 1024, 'a'));
    const std::string same = "sovel-data: the output %s is the input file %s (try --help)\n";
    const std::string notRegular = "sovel-data: the passphrase file %s is not a regular file "
                                   "(try --help)\n";
    struct Case {
        std::string args;
        int status;
        std::string err; // %s, %s: the arguments' names
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"decipher-phrases P.txt P.txt", 2, same, {"P.txt", "P.txt"}},
        {"encipher-phrases P.txt ./P.txt", 2, same, {"./P.txt", "P.txt"}},
        {"encipher-phrases P.txt L.txt", 2, same, {"L.txt", "P.txt"}},
        {"encipher-phrases L.txt P.txt", 2, same, {"P.txt", "L.txt"}},
        {"encipher-dictionary D.txt H.txt", 2, same, {"H.txt", "D.txt"}},
        {"decipher-dictionary D.dat nofolder/../D.dat", 2, same, {"nofolder/../D.dat", "D.dat"}},
        {"--passphrase-file odd/folder encipher-phrases P.txt x.dat",
         2,
         notRegular,
         {"odd/folder"}},
        {"--passphrase-file odd/fifo encipher-phrases P.txt x.dat", 2, notRegular, {"odd/fifo"}},
        {"--passphrase-file odd/zero check .", 2, notRegular, {"odd/zero"}},
        {"--passphrase-file odd/big encipher-phrases P.txt x.dat",
         2,
         "sovel-data: the passphrase file odd/big is larger than 64 KiB (try --help)\n",
         {}},
        {"--passphrase-file odd/none encipher-phrases P.txt x.dat",
         1,
         "sovel-data: Cannot open file odd/none\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto before = snapshot(".");
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, c.status);
        std::string err = c.err;
        for (const std::string& name : c.names)
            err.replace(err.find("%s"), 2, name);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(snapshot("."), before) << "nothing written, nothing left behind";
    }
    // The controls: another output is written, a passphrase file of 64 KiB is taken.
    EXPECT_EQ(tool("encipher-phrases L.txt x.dat").status, 0);
    EXPECT_EQ(tool("--passphrase-file odd/max decipher-dictionary D.dat y.txt").status, 0);
    EXPECT_TRUE(exists("x.dat") && exists("y.txt"));
}

} // namespace
