// The settings file: mood values and the data passphrase.
#include "datafiles/settings.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <array>
#include <string>

namespace {

struct MoodKey {
    const char* section;
    const char* key;
    uint8_t MoodSettings::*field;
    uint8_t createdValue;
};

// In the order the file is read and written.
const std::array<MoodKey, 6> kMoodKeys{{
    {"desires", "money", &MoodSettings::money, 0},
    {"desires", "runtime", &MoodSettings::runtime, 5},
    {"desires", "volume", &MoodSettings::volume, 5},
    {"emotions", "interest", &MoodSettings::interest, 5},
    {"emotions", "anger", &MoodSettings::anger, 5},
    {"emotions", "sex", &MoodSettings::sex, 5},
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

uint8_t moodValue(const std::string& text) {
    uint32_t bits = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!readHex(std::string_view(text).substr(2), bits))
            bits = 0;
    } else {
        int32_t value;
        bits = parseIniInteger(text, value) ? static_cast<uint32_t>(value) : 0;
    }
    return static_cast<uint8_t>(bits & 0xFF);
}

void loadMoodSettings(MoodSettings& settings) {
    const std::string path = currentDirPath("settings.ini");
    IniFile ini(path);
    if (fileExists(path)) {
        // All six from one pass over the file: a large file is read once, not once per key.
        std::array<IniKey, kMoodKeys.size()> keys;
        for (size_t i = 0; i < kMoodKeys.size(); ++i)
            keys[i] = {kMoodKeys[i].section, kMoodKeys[i].key, "0"};
        const std::vector<std::string> values = ini.readStrings(keys);
        for (size_t i = 0; i < kMoodKeys.size(); ++i)
            settings.*kMoodKeys[i].field = moodValue(values[i]);
        return;
    }
    // The six keys in one write: a start killed part-way leaves the file with all of them or
    // none, never a file that exists with some keys missing (it would never be completed).
    std::array<std::string, kMoodKeys.size()> texts;
    std::array<IniValue, kMoodKeys.size()> values;
    for (size_t i = 0; i < kMoodKeys.size(); ++i) {
        texts[i] = std::to_string(kMoodKeys[i].createdValue);
        values[i] = {kMoodKeys[i].section, kMoodKeys[i].key, texts[i]};
    }
    ini.writeStrings(values);
    for (const MoodKey& k : kMoodKeys)
        settings.*k.field = k.createdValue;
}

std::string dataPassphrase() {
    return IniFile(currentDirPath("settings.ini")).readString("data", "passphrase", "");
}
