// The settings file "settings.ini" in the working directory: the six mood values, read at the
// end of start-up or written with their defaults when the file is missing, and the passphrase of
// the data files, which is only ever read.
#pragma once

#include <cstdint>
#include <string>

// Six 8-bit values, all 0 until loadMoodSettings has filled them. Nothing in the program reads
// them yet; the window keeps them for the whole run.
struct MoodSettings {
    uint8_t money = 0;    // [desires]
    uint8_t runtime = 0;  // [desires]
    uint8_t volume = 0;   // [desires]
    uint8_t interest = 0; // [emotions]
    uint8_t anger = 0;    // [emotions]
    uint8_t sex = 0;      // [emotions]

    bool operator==(const MoodSettings&) const = default;
};

// Reads "settings.ini" from the working directory into settings, or, when there is no such
// file, writes the defaults (money 0, runtime 5, volume 5, interest 5, anger 5, sex 5) key by key
// and then sets the values. An existing file is never written. A write failure raises
// "Unable to write to %s" and leaves settings as they were.
void loadMoodSettings(MoodSettings& settings);

// A value text of the settings file as a mood value: "0x"/"0X" followed by hexadecimal digits
// when the text is longer than two characters, otherwise an integer as parseIniInteger reads it;
// anything unreadable is 0; only the low 8 bits are kept (300 gives 44).
uint8_t moodValue(const std::string& text);

// The passphrase the data files are enciphered under: key "passphrase" of section "data" in
// "settings.ini" in the working directory, less blanks and tabs around it; "" when the key or
// the file is missing. Never write it to the log or show it anywhere.
std::string dataPassphrase();
