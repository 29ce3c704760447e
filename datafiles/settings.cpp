// The settings file: drive values and the data passphrase.
#include "datafiles/settings.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <array>

TDriveSettings DriveSettings;

namespace {

struct DriveKey {
    const char* section;
    const char* key;
    uint8_t TDriveSettings::*field;
    uint8_t createdValue;
};

// In the order the file is read and written.
const std::array<DriveKey, 6> driveKeys{{
    {"desires", "money", &TDriveSettings::money, 0},
    {"desires", "runtime", &TDriveSettings::runtime, 5},
    {"desires", "volume", &TDriveSettings::volume, 5},
    {"emotions", "interest", &TDriveSettings::interest, 5},
    {"emotions", "anger", &TDriveSettings::anger, 5},
    {"emotions", "sex", &TDriveSettings::sex, 5},
}};

bool readHex(std::string_view digits, uint32_t& value) {
    uint64_t n = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        n = n * 16 + d;
        if (n > 0xFFFFFFFFull) // more than 32 bits does not read as a number
            return false;
    }
    value = static_cast<uint32_t>(n);
    return true;
}

} // namespace

uint8_t DriveValue(const std::string& text) {
    uint32_t bits = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!readHex(std::string_view(text).substr(2), bits))
            bits = 0;
    } else {
        int32_t value;
        bits = TryStrToInt(text, value) ? static_cast<uint32_t>(value) : 0;
    }
    return static_cast<uint8_t>(bits & 0xFF);
}

void LoadDriveSettings() {
    const std::string path = CurrentDirPath("settings.ini");
    TIniFile ini(path);
    if (FileExists(path)) {
        // All six from one pass over the file: a large file is read once, not once per key.
        std::array<TIniKey, driveKeys.size()> keys;
        for (size_t i = 0; i < driveKeys.size(); ++i)
            keys[i] = {driveKeys[i].section, driveKeys[i].key, "0"};
        const std::vector<std::string> values = ini.ReadStrings(keys);
        for (size_t i = 0; i < driveKeys.size(); ++i)
            DriveSettings.*driveKeys[i].field = DriveValue(values[i]);
        return;
    }
    for (const DriveKey& k : driveKeys)
        ini.WriteInteger(k.section, k.key, k.createdValue);
    for (const DriveKey& k : driveKeys)
        DriveSettings.*k.field = k.createdValue;
}

std::string DataPassphrase() {
    return TIniFile(CurrentDirPath("settings.ini")).ReadString("data", "passphrase", "");
}
