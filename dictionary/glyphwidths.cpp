// The advance widths of DejaVu Sans at 11 pixels (the main window's 8-point face), measured once
// with QFontMetrics::horizontalAdvance after mapping each byte through Windows-1252 to Unicode.
// Control characters show the font's missing-glyph box; the bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) were measured as the C1 controls they map to. The
// entry for the tab is not used by the wrap, which moves a tab to the next tab stop instead.
#include "dictionary/glyphwidths.h"

namespace glyphwidths {

// clang-format off
const std::array<uint8_t, 256> kAdvance = {
     7,  7,  7,  7,  7,  7,  7,  7,  7,  3,  7,  7,  7,  7,  7,  7,  // 0x00
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  // 0x10
     3,  4,  5,  9,  7, 10,  9,  3,  4,  4,  6,  9,  3,  4,  3,  4,  // 0x20
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  4,  4,  9,  9,  9,  6,  // 0x30
    11,  8,  8,  8,  8,  7,  6,  9,  8,  3,  3,  7,  6,  9,  8,  9,  // 0x40
     7,  9,  8,  7,  7,  8,  8, 11,  8,  7,  8,  4,  4,  4,  9,  6,  // 0x50
     6,  7,  7,  6,  7,  7,  4,  7,  7,  3,  3,  6,  3, 11,  7,  7,  // 0x60
     7,  7,  5,  6,  4,  7,  7,  9,  7,  7,  6,  7,  4,  7,  9,  7,  // 0x70
     7,  7,  3,  4,  6, 11,  6,  6,  6, 15,  7,  4, 12,  7,  8,  7,  // 0x80
     7,  3,  3,  6,  6,  6,  6, 11,  6, 11,  6,  4, 11,  7,  6,  7,  // 0x90
     3,  4,  7,  7,  7,  7,  4,  6,  6, 11,  5,  7,  9,  4, 11,  6,  // 0xA0
     6,  9,  4,  4,  6,  7,  7,  3,  6,  4,  5,  7, 11, 11, 11,  6,  // 0xB0
     8,  8,  8,  8,  8,  8, 11,  8,  7,  7,  7,  7,  3,  3,  3,  3,  // 0xC0
     9,  8,  9,  9,  9,  9,  9,  9,  9,  8,  8,  8,  8,  7,  7,  7,  // 0xD0
     7,  7,  7,  7,  7,  7, 11,  6,  7,  7,  7,  7,  3,  3,  3,  3,  // 0xE0
     7,  7,  7,  7,  7,  7,  7,  9,  7,  7,  7,  7,  7,  7,  7,  7,  // 0xF0
};
// clang-format on

} // namespace glyphwidths
