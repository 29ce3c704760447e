// Windows-1252 conversion for the display: 0x00-0x7F and 0xA0-0xFF are Latin-1; 0x80-0x9F holds
// the 27 typographic characters of the code page.
#include "app/cp1252.h"

#include <array>

namespace {

// Characters of the bytes 0x80 to 0x9F. Undefined bytes keep their C1 control code point.
// clang-format off
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

} // namespace

namespace cp1252 {

QString toQString(const std::string& bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return text;
}

std::string fromQString(const QString& text, bool* leftOut) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // Surrogates have no byte either, so a character outside the BMP goes as a whole.
    for (const QChar c : text) {
        if (const std::optional<char> byte = toByte(c.unicode()))
            bytes.push_back(*byte);
    }
    if (leftOut)
        *leftOut = bytes.size() != static_cast<size_t>(text.size());
    return bytes;
}

std::optional<char> toByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace cp1252
