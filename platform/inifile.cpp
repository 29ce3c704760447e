// INI-file access: a fresh pass over the file for every call, reading several keys in one pass
// where the caller asks for them together.
#include "platform/inifile.h"

#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/replacementfile.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The section name of a "[name]" line, or false for any other line.
bool sectionName(std::string_view line, std::string_view& name) {
    line = trimBlanks(line);
    if (line.size() < 2 || line.front() != '[')
        return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = trimBlanks(line.substr(1, close - 1));
    return true;
}

bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trimBlanks(t.substr(0, eq));
    value = trimBlanks(t.substr(eq + 1));
    return true;
}

// Where a section's lines are: [begin, end) after its header line; found is false when the file
// has no such section.
struct SectionRange {
    bool found = false;
    size_t header = 0, end = 0;
};

SectionRange findSection(const std::vector<std::string>& lines, std::string_view section) {
    SectionRange r;
    std::string_view name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!sectionName(lines[i], name))
            continue;
        if (r.found) {
            r.end = i;
            return r;
        }
        if (sameName(name, section)) {
            r.found = true;
            r.header = i;
        }
    }
    r.end = lines.size();
    return r;
}

} // namespace

std::string_view trimIniValue(std::string_view value) {
    return trimBlanks(value);
}

bool parseIniInteger(std::string_view text, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool hex = i < text.size() && text[i] == '$';
    if (hex)
        ++i;
    if (i == text.size())
        return false;
    uint64_t n = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        n = n * (hex ? 16 : 10) + digit;
        if (n > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return false;
    }
    if (!hex && !negative && n > 0x7FFFFFFFull)
        return false;
    uint32_t bits = static_cast<uint32_t>(n);
    if (negative)
        bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {
    if (m_path.empty() || m_path[0] != '/') {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer))
            m_path = std::string(buffer) + "/" + m_path;
    }
}

// Hands each line of the file to f, one CR dropped from its end, reusing one buffer: a pass
// holds one line at a time, whatever the file's size. f returns false to end the pass early.
// Returns false when the file is there but could not be read to its end.
template <class F> bool IniFile::forEachLine(F&& f) const {
    // Only a regular file is read: a device or a pipe in its place (a link to /dev/zero, say)
    // would never end.
    struct stat st;
    if (stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    const int fd = fileio::openRegularForReading(m_path);
    if (fd < 0)
        return false;
    bool ok = true, more = true;
    std::string line;
    char buffer[16384];
    while (more) {
        const ssize_t n = fileio::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        std::string_view rest(buffer, static_cast<size_t>(n));
        while (more && !rest.empty()) {
            const size_t lf = rest.find('\n');
            line.append(rest.substr(0, lf));
            if (lf == std::string_view::npos)
                break;
            rest.remove_prefix(lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            more = f(std::string_view(line));
            line.clear();
        }
    }
    if (fileio::close(fd) != 0)
        ok = false;
    if (ok && more && !line.empty()) {
        if (line.back() == '\r')
            line.pop_back();
        f(std::string_view(line));
    }
    return ok;
}

std::vector<std::string> IniFile::readLines(bool* failed) const {
    std::vector<std::string> lines;
    const bool ok = forEachLine([&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    // A file that is there but cannot be read is a failure the writer must not paper over (it
    // would rewrite the file without the keys it could not see).
    if (failed)
        *failed = !ok;
    return lines;
}

std::vector<std::string> IniFile::readStrings(std::span<const IniKey> keys) const {
    // One pass over the lines, each key moving from waiting (for the first section of its name)
    // to open (inside that section) to done (its line found, or the section over). Later
    // sections of the same name are never searched, as with one key at a time.
    enum State { waiting, open, done };
    std::vector<std::string> values;
    std::vector<State> states(keys.size(), waiting);
    for (const IniKey& k : keys)
        values.emplace_back(k.defaultValue);
    size_t notDone = keys.size(), openCount = 0;
    forEachLine([&](std::string_view line) {
        std::string_view name, k, v;
        if (sectionName(line, name)) {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (states[i] == open) {
                    states[i] = done;
                    --notDone;
                    --openCount;
                } else if (states[i] == waiting && sameName(name, keys[i].section)) {
                    states[i] = open;
                    ++openCount;
                }
            }
        } else if (openCount > 0 && keyLine(line, k, v)) {
            for (size_t i = 0; i < keys.size(); ++i)
                if (states[i] == open && sameName(k, keys[i].key)) {
                    values[i] = v;
                    states[i] = done;
                    --notDone;
                    --openCount;
                }
        }
        return notDone > 0;
    });
    return values;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const IniKey one{section, key, defaultValue};
    return std::move(readStrings({&one, 1}).front());
}

int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
    int32_t value;
    if (parseIniInteger(readString(section, key, ""), value))
        return value;
    return defaultValue;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const IniValue one{section, key, value};
    writeStrings({&one, 1});
}

void IniFile::writeStrings(std::span<const IniValue> values) {
    bool readFailed = false;
    std::vector<std::string> lines = readLines(&readFailed);
    if (readFailed)
        throw Exception("Unable to write to " + m_path);
    for (const IniValue& one : values)
        setInLines(lines, one.section, one.key, one.value);

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    // The file is replaced as a whole, so a failure (a full disk) or a kill leaves it as it was
    // before the call, with all of the keys given or none; a link pointing at the file keeps
    // working, and a new file is private to its owner (it may hold the data passphrase).
    if (writeWholeFile(m_path, text, 0600) != 0)
        throw Exception("Unable to write to " + m_path);
}

void IniFile::setInLines(std::vector<std::string>& lines, std::string_view section,
                         std::string_view key, std::string_view value) {
    std::string entry(key);
    entry.append("=").append(value);
    SectionRange r = findSection(lines, section);
    if (!r.found) {
        std::string header = "[";
        header.append(section).append("]");
        lines.push_back(std::move(header));
        lines.push_back(entry);
    } else {
        std::string_view k, v;
        size_t lastKey = r.header, existing = 0;
        bool haveKey = false;
        for (size_t i = r.header + 1; i < r.end && !haveKey; ++i)
            if (keyLine(lines[i], k, v)) {
                lastKey = i;
                if (sameName(k, key)) {
                    existing = i;
                    haveKey = true;
                }
            }
        if (haveKey)
            lines[existing] = entry;
        else
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), entry);
    }
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int32_t value) {
    writeString(section, key, std::to_string(value));
}
