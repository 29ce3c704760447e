// A small INI-file access of our own, in the usual Windows form: "[section]" lines open a section,
// "key=value" lines hold the values. Section and key names compare case-insensitively (A to Z).
// Every read goes to the file again and every write rewrites the file at once, so nothing is
// cached between calls. A read is one pass over the file, in time linear in its size and holding
// one line at a time; readStrings reads several keys in that one pass.
//
// Reading never fails: a missing or unreadable file, or one that is no regular file, reads as
// empty (a write refuses to replace a file it could not read). A line is a key line when it holds
// "="; the key is the text before the first "=", the value the text after it, both trimmed of
// blanks, tabs and CR. Only the first section of a given name is searched, and in it the first line
// of the key wins. Lines outside any section, comment lines (";" or "#") and other lines are kept
// as they are when the file is rewritten.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A key to read, and the value it reads as when it is missing.
struct IniKey {
    std::string_view section, key, defaultValue;
};

// A key to write, with its value.
struct IniValue {
    std::string_view section, key, value;
};

class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& fileName() const { return m_path; }

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The values of several keys from one pass over the file, in the order of keys; each is what
    // readString would give for it.
    std::vector<std::string> readStrings(std::span<const IniKey> keys) const;
    // The value as parseIniInteger reads it; defaultValue when the key is missing or its text is
    // no integer.
    int32_t readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;

    // Sets the key, adding the section and the key when they are missing (a new key goes after
    // the section's last key line, a new section at the end of the file), and rewrites the file
    // with CR LF line ends. Raises Exception "Unable to write to %s" (the full path) on failure.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int32_t value);
    // Sets several keys, in order, as writeString does, with one rewrite of the file: it then
    // holds all of them or, after a failure or a kill, none.
    void writeStrings(std::span<const IniValue> values);

private:
    static void setInLines(std::vector<std::string>& lines, std::string_view section,
                           std::string_view key, std::string_view value);
    // Returns false when the file is there but could not be read to its end.
    template <class F> bool forEachLine(F&& f) const;
    // failed, when given, is set when the file is there but could not be read.
    std::vector<std::string> readLines(bool* failed = nullptr) const;

    std::string m_path;
};

// An integer value of an INI file: an optional "+" or "-", then decimal digits, or "$" followed
// by hexadecimal digits. Decimal values must fit 32 bits signed; hexadecimal ones may use all 32
// bits (so "$FFFFFFFF" is -1). Nothing else is allowed, not even blanks.
bool parseIniInteger(std::string_view text, int32_t& value);

// A value as a key line gives it back: without the blanks, tabs and CRs at its start and end.
std::string_view trimIniValue(std::string_view value);
