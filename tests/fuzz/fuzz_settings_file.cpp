// "settings.ini" from arbitrary bytes: reading it sets the drive values without writing the
// file, and a key written into it then reads back as written.
#include "datafiles/settings.h"
#include "fuzzfolder.h"
#include "platform/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzfolder::Inside inside;
    fuzzfolder::write("settings.ini", data, size);
    const std::string before = fuzzfolder::read("settings.ini");
    LoadDriveSettings();
    (void)DataPassphrase();
    if (fuzzfolder::read("settings.ini") != before)
        __builtin_trap();

    TIniFile ini("settings.ini");
    ini.WriteString("emotions", "anger", "0x2A");
    if (ini.ReadString("emotions", "anger", "") != "0x2A" ||
        DriveValue(ini.ReadString("Emotions", "ANGER", "")) != 42)
        __builtin_trap();
    return 0;
}
