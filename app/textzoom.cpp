// Zoom steps and the zoom file.
#include "app/textzoom.h"

#include "platform/replacementfile.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

namespace {

// Ascending, from kSmallest to kLargest; larger and smaller rely on that order.
constexpr std::array kSteps = {50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

} // namespace

namespace textzoom {

// The first step above percent: 100 gives 110, 95 gives 100, and 400 or more gives 400.
int larger(int percent) {
    for (const int step : kSteps)
        if (step > percent)
            return step;
    return kSteps.back();
}

// Walks down from the top: 100 gives 90, 95 gives 90, and 50 or less gives 50.
int smaller(int percent) {
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
        if (*it < percent)
            return *it;
    return kSteps.front();
}

std::optional<int> parse(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest == text.data())
        return std::nullopt;
    // Only blanks and line breaks may follow the digits: "150\r\n" gives 150, while "150x" gives
    // nothing.
    for (const char* p = rest; p != end; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            return std::nullopt;
    if (value < kSmallest || value > kLargest)
        return std::nullopt;
    return value;
}

int load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kNormal;
    // A few bytes are enough; a larger file is no zoom file.
    std::string text(64, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Keeps only the bytes read, so a short file leaves no trailing zero bytes for parse to
    // refuse.
    text.resize(static_cast<size_t>(file.gcount()));
    return parse(text).value_or(kNormal);
}

int save(const std::string& path, int percent) {
    // Writes the same form parse accepts, digits and a line break.
    return writeWholeFile(path, std::to_string(percent) + "\n");
}

} // namespace textzoom
