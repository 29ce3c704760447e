// "settings.ini" from arbitrary bytes: reading it sets the mood values without writing the
// file, and a key written into it then reads back as written.
#include "datafiles/settings.h"
#include "fuzzfolder.h"
#include "platform/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfolder::Inside inside;
    fuzzfolder::write("settings.ini", data, size);
    const std::string before = fuzzfolder::read("settings.ini");
    MoodSettings moods;
    loadMoodSettings(moods);
    (void)dataPassphrase();
    if (fuzzfolder::read("settings.ini") != before)
        __builtin_trap();

    IniFile ini("settings.ini");
    ini.writeString("emotions", "anger", "0x2A");
    if (ini.readString("emotions", "anger", "") != "0x2A" ||
        moodValue(ini.readString("Emotions", "ANGER", "")) != 42)
        __builtin_trap();
    return 0;
}
