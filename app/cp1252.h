// Text crosses between the engine's single-byte strings and the Qt display as Windows-1252, both
// ways. Every byte maps to one character; characters the code page lacks become '?'.
#pragma once

#include <QString>
#include <string>

namespace cp1252 {

// Each byte becomes its Windows-1252 character. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so every byte
// string survives a round trip through the display.
QString toQString(const std::string& bytes);

// Each character becomes its Windows-1252 byte, or '?' when the code page has none for it. A
// character outside the Basic Multilingual Plane (a surrogate pair) becomes a single '?'.
std::string fromQString(const QString& text);

} // namespace cp1252
