// The scenarios the power-cut test cuts everywhere: a first start, a later start over an edited
// phrase source, settings writes, the translation merge over an older output, and a run of log
// lines. Each works out with clean runs what a cut may leave, then hands the scenario to
// cutEverywhere (powercutfixture.cpp).
#include "powercutfixture.h"

#include "datafiles/conversationlog.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "tests/support/fakeruntime.h"

using namespace datafilestest;
using namespace startharness;

namespace powercut {

namespace {
// A start that must go through; returned() marks the moment its call has returned.
void startCleanly(const std::function<void()>& returned) {
    // A failed start does not stop the scenario, so returned() is still called and the calls stay
    // paired with the floors.
    EXPECT_EQ(runStart().message, "");
    returned();
}
} // namespace

CutCounts PowerCutTest::firstStart(const Sizes& s) {
    const std::string phrases = phraseSource(s.phrases);
    const std::string dictionary = dictionarySource(s.dictionary);
    const Reference ref = cleanFirstStart(phrases, dictionary);
    Expectation e;
    const std::string& settings = ref.made.at("settings.ini");
    // Each data file may be absent or complete. Content() stands for absent.
    e.versions["data.dat"] = {Content(), ref.made.at("data.dat")};
    e.versions["data2.dat"] = {Content(), ref.made.at("data2.dat")};
    e.versions["settings.ini"] = {Content()};
    // A settings file cut while being made may hold its first 1 to 6 keys. The sixth version must
    // equal the whole file.
    for (size_t keys = 1; keys <= 6; ++keys)
        e.versions["settings.ini"].push_back(settingsAfter(settings, keys));
    EXPECT_EQ(e.versions["settings.ini"].back(), settings);
    e.sources["data.txt"] = {phrases, ""};
    e.sources["data2.txt"] = {dictionary, "data2.dat"};
    e.logLines = linesOf(ref.made.at("log.txt"));
    // One start is one call, so there is one floor.
    e.floors = {e.everything()};
    learnMoods(e.versions["settings.ini"]);

    holdHere({{"data.txt", phrases}, {"data2.txt", dictionary}});
    return cutEverywhere("first start", startCleanly, e, nextStartChecks(ref));
}

CutCounts PowerCutTest::laterStart(const Sizes& s) {
    const std::string dictionary = dictionarySource(s.dictionary);
    const Reference before = cleanFirstStart(phraseSource(s.phrases), dictionary);
    // The edited source is longer and adds a trigger, so the phrase file written over the old one
    // differs from it.
    const std::string edited = phraseSource(s.phrases + 700) + "one more trigger\r\nYes.\r\n";
    const Reference ref = cleanFirstStart(edited, dictionary);
    // The folder an earlier start left, with its phrase source since replaced by the edited one.
    FolderFiles installed = before.made;
    installed["data.txt"] = edited;
    Expectation e;
    e.versions["data.dat"] = {before.made.at("data.dat"), ref.made.at("data.dat")};
    // The dictionary and settings files must come through the later start just as they were.
    e.versions["data2.dat"] = {before.made.at("data2.dat")};
    e.versions["settings.ini"] = {before.made.at("settings.ini")};
    e.sources["data.txt"] = {edited, ""};
    // The earlier start's log must stay in front of every new line.
    e.logBefore = before.made.at("log.txt");
    e.logLines = linesOf(ref.made.at("log.txt"));
    e.floors = {e.everything()};
    learnMoods(e.versions["settings.ini"]);

    holdHere(installed);
    return cutEverywhere("later start", startCleanly, e, nextStartChecks(ref));
}

CutCounts PowerCutTest::settingsWrites(const Sizes& s) {
    const Reference ref = cleanFirstStart(phraseSource(s.phrases), dictionarySource(s.dictionary));
    FolderFiles installed = ref.made;
    // Without settings.ini, loadMoodSettings makes the file, so the first call is a creation.
    installed.erase("settings.ini");
    const auto writes = [](const std::function<void()>& returned) {
        MoodSettings moods;
        loadMoodSettings(moods);
        returned();
        IniFile ini(currentDirPath("settings.ini"));
        ini.writeInteger("desires", "money", 7);
        returned();
        ini.writeString("emotions", "anger", "0x1F");
        returned();
    };
    // The contents a clean run gives after each call.
    std::vector<std::string> after;
    // A clean run in scratch records the file's content after each of the three calls.
    scratch->hold(installed);
    {
        ScopedCwd inScratch(scratch->path());
        writes([&] { after.push_back(readBytes("settings.ini")); });
    }
    Expectation e;
    auto& versions = e.versions["settings.ini"];
    // Version 0 is the absent file, versions 1 to 6 are creations with that many keys, and
    // versions 7 and 8 follow the two writes. So the floors 6, 7 and 8 belong to the three calls.
    versions = {Content()};
    for (size_t keys = 1; keys <= 6; ++keys)
        versions.push_back(settingsAfter(after.at(0), keys));
    EXPECT_EQ(versions.back(), after.at(0));
    versions.push_back(after.at(1));
    versions.push_back(after.at(2));
    e.versions["data.dat"] = {ref.made.at("data.dat")};
    e.versions["data2.dat"] = {ref.made.at("data2.dat")};
    e.sources["data.txt"] = {ref.made.at("data.txt"), ""};
    e.logBefore = ref.made.at("log.txt");
    for (size_t version : {6, 7, 8})
        e.floors.push_back({{{"settings.ini", version}}, 0});
    learnMoods(versions);

    holdHere(installed);
    return cutEverywhere("settings writes", writes, e, nextStartChecks(ref));
}

CutCounts PowerCutTest::merge(const Sizes& s) {
    const std::string source = dictionarySource(s.mergeSource);
    const std::string list = "word3\tpalabra tres\r\nWORD10\tdiez\r\nnothing\tnada\r\n";
    const FolderFiles installed{{"data2.txt", source},
                                {"soveldata/", ""},
                                {"soveldata/english-spanish.txt", list},
                                {"data4.txt", "the old data4.txt\r\n"}};
    scratch->hold(installed);
    std::string merged;
    {
        ScopedCwd inScratch(scratch->path());
        EXPECT_EQ(runMerge(), "completed");
        merged = readBytes("data4.txt");
    }
    // The list's entries are looked up in the source. "WORD10" must reach the output despite its
    // case.
    EXPECT_NE(merged.find("SPANISH: diez"), std::string::npos);
    Expectation e;
    // The output may be the old data4.txt or the merged one, never a mix.
    e.versions["data4.txt"] = {installed.at("data4.txt"), merged};
    e.sources["data2.txt"] = {source, ""};
    e.sources["soveldata/english-spanish.txt"] = {list, ""};
    e.floors = {e.everything()};

    holdHere(installed);
    return cutEverywhere(
        "translation merge",
        [&](const std::function<void()>& returned) {
            EXPECT_EQ(runMerge(), "completed");
            returned();
        },
        e,
        [&](const FolderFiles&) -> std::string {
            const std::string result = runMerge();
            if (result != "completed")
                return "the next merge fails: " + result;
            if (readBytes("data4.txt") != merged)
                return "the next merge writes another data4.txt";
            return "";
        });
}

CutCounts PowerCutTest::logLines(const Sizes& s) {
    const Reference ref = cleanFirstStart(phraseSource(s.phrases), dictionarySource(s.dictionary));
    std::vector<std::string> entries;
    // Entries alternate, so three lines give "U: input 0", "C: answer 1" and "U: input 2".
    for (size_t i = 0; i < s.logLines; ++i)
        entries.push_back((i % 2 ? "C: answer " : "U: input ") + std::to_string(i));
    // The last entry carries a line break inside it, as pasted text would. It is still expected as
    // one log line.
    if (!entries.empty())
        entries.back() += "\r\nand a second pasted line";
    // With six entries, entries[3] gets the long run of 'x'. With one entry there is no long line.
    if (entries.size() > 1)
        entries[entries.size() / 2].append(" ").append(s.longLine, 'x');
    FakeRuntime runtime;
    // A fixed clock makes the stamp lines known before the run.
    runtime.setLocalTime(2026, 12, 18, 9, 30, 0);
    const std::string stamp = runtime.dateTimeText();
    Expectation e;
    e.versions["data.dat"] = {ref.made.at("data.dat")};
    e.versions["data2.dat"] = {ref.made.at("data2.dat")};
    e.versions["settings.ini"] = {ref.made.at("settings.ini")};
    e.sources["data.txt"] = {ref.made.at("data.txt"), ""};
    // The expected log is a blank line and the stamp, each entry as a line, and the stamp again at
    // exit.
    e.logLines = {"\r\n", stamp + "\r\n"};
    for (const std::string& entry : entries)
        e.logLines.push_back(entry + "\r\n");
    e.logLines.push_back(stamp + "\r\n");
    // A floor is set for each returned call: 2 lines once open returns, then one more per entry
    // and one for the exit. That gives n + 2 floors for n + 2 calls.
    for (size_t lines = 2; lines <= e.logLines.size(); ++lines)
        e.floors.push_back({{}, lines});
    learnMoods(e.versions["settings.ini"]);

    FolderFiles installed = ref.made;
    // The log is removed, so open makes it anew.
    installed.erase("log.txt");
    holdHere(installed);
    return cutEverywhere(
        "log lines",
        [&](const std::function<void()>& returned) {
            ConversationLog log(runtime, [] {});
            log.open();
            returned();
            for (const std::string& entry : entries) {
                log.appendLogLine(entry);
                returned();
            }
            log.closeLogAndExit();
            returned();
        },
        e, nextStartChecks(ref));
}

} // namespace powercut
