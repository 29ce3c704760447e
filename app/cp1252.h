// Text crosses between the engine's single-byte strings and the Qt display as Windows-1252, both
// ways. Every byte maps to one character; characters the code page lacks are left out.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace cp1252 {

// Each byte becomes its Windows-1252 character. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so every byte
// string survives a round trip through the display.
QString toQString(const std::string& bytes);

// Each character becomes its Windows-1252 byte; a character the code page has no byte for (one
// outside the Basic Multilingual Plane, an emoji say, among them) is left out, so that no text of
// the user's is changed into another. leftOut, when given, says whether any was.
std::string fromQString(const QString& text, bool* leftOut = nullptr);

// The Windows-1252 byte of one character (a Unicode code point), if the code page has one.
std::optional<char> toByte(char32_t c);

} // namespace cp1252
