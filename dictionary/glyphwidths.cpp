// The advance widths of the program's bundled faces, written by tools/font-metrics, which
// measures them with Qt after mapping each byte through Windows-1252 to Unicode:
//   QT_QPA_PLATFORM=offscreen build/tools/font-metrics/font-metrics table >glyphwidths.cpp
//  - kAdvance: Liberation Sans at 11 pixels (the main window's face), whole pixels, from
//    QFontMetrics::horizontalAdvance;
//  - kPaneAdvance: Liberation Sans Bold at 13 pixels (the output pane's face), in 1/64 pixel, from
//    QFontMetricsF::horizontalAdvance.
// Control characters show the font's missing-glyph box; the bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) were measured as the C1 controls they map to. The
// entries for the tab are not used by the wrap, which moves a tab to the next tab stop instead.
// The widest entry of kAdvance, the tab's aside, is 11 pixels (kMaxAdvance). tests/app checks
// both tables against the faces that the windows use.
#include "dictionary/glyphwidths.h"

namespace glyphwidths {

// clang-format off
const std::array<uint8_t, 256> kAdvance = {
       8,    8,    8,    8,    8,    8,    8,    8,    8,   80,    0,    8,    0,    0,    8,    8,  // 0x00
       8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,    8,  // 0x10
       3,    3,    4,    6,    6,   10,    7,    2,    4,    4,    4,    6,    3,    4,    3,    3,  // 0x20
       6,    6,    6,    6,    6,    6,    6,    6,    6,    6,    3,    3,    6,    6,    6,    6,  // 0x30
      11,    7,    7,    8,    8,    7,    7,    9,    8,    3,    6,    7,    6,    9,    8,    9,  // 0x40
       7,    9,    8,    7,    7,    8,    7,   10,    7,    7,    7,    3,    3,    3,    5,    6,  // 0x50
       4,    6,    6,    6,    6,    6,    3,    6,    6,    2,    2,    6,    2,    9,    6,    6,  // 0x60
       6,    6,    4,    6,    3,    6,    6,    8,    6,    6,    6,    4,    3,    4,    6,    8,  // 0x70
       6,    8,    2,    6,    4,   11,    6,    6,    4,   11,    7,    4,   11,    8,    7,    8,  // 0x80
       8,    2,    2,    4,    4,    4,    6,   11,    4,   11,    6,    4,   10,    8,    6,    7,  // 0x90
       3,    4,    6,    6,    6,    6,    3,    6,    4,    8,    4,    6,    6,    0,    8,    6,  // 0xA0
       4,    6,    4,    4,    4,    6,    6,    4,    4,    4,    4,    6,    9,    9,    9,    7,  // 0xB0
       7,    7,    7,    7,    7,    7,   11,    8,    7,    7,    7,    7,    3,    3,    3,    3,  // 0xC0
       8,    8,    9,    9,    9,    9,    9,    6,    9,    8,    8,    8,    8,    7,    7,    7,  // 0xD0
       6,    6,    6,    6,    6,    6,   10,    6,    6,    6,    6,    6,    3,    3,    3,    3,  // 0xE0
       6,    6,    6,    6,    6,    6,    6,    6,    7,    6,    6,    6,    6,    6,    6,    6,  // 0xF0
};

const std::array<uint16_t, 256> kPaneAdvance = {
     624,  624,  624,  624,  624,  624,  624,  624,  624, 5120,    0,  624,    0,    0,  624,  624,  // 0x00
     624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  624,  // 0x10
     231,  277,  394,  462,  462,  739,  600,  197,  277,  277,  323,  485,  231,  277,  231,  231,  // 0x20
     462,  462,  462,  462,  462,  462,  462,  462,  462,  462,  277,  277,  485,  485,  485,  508,  // 0x30
     811,  600,  600,  600,  600,  554,  508,  647,  600,  231,  462,  600,  508,  693,  600,  647,  // 0x40
     554,  647,  600,  554,  508,  600,  554,  785,  554,  554,  508,  277,  231,  277,  485,  462,  // 0x50
     277,  462,  508,  462,  508,  462,  277,  508,  508,  231,  231,  462,  231,  739,  508,  508,  // 0x60
     508,  508,  323,  462,  277,  508,  462,  647,  462,  462,  416,  323,  232,  323,  485,  624,  // 0x70
     462,  624,  231,  462,  416,  832,  462,  462,  277,  832,  554,  277,  832,  624,  508,  624,  // 0x80
     624,  231,  231,  416,  416,  291,  462,  832,  277,  832,  462,  277,  785,  624,  416,  554,  // 0x90
     231,  277,  462,  462,  462,  462,  232,  462,  277,  613,  307,  462,  485,    0,  613,  459,  // 0xA0
     332,  456,  277,  277,  277,  479,  462,  277,  277,  277,  303,  462,  693,  693,  693,  508,  // 0xB0
     600,  600,  600,  600,  600,  600,  832,  600,  554,  554,  554,  554,  231,  231,  231,  231,  // 0xC0
     600,  600,  647,  647,  647,  647,  647,  485,  647,  600,  600,  600,  600,  554,  554,  508,  // 0xD0
     462,  462,  462,  462,  462,  462,  739,  462,  462,  462,  462,  462,  231,  231,  231,  231,  // 0xE0
     508,  508,  508,  508,  508,  508,  508,  456,  508,  508,  508,  508,  508,  462,  508,  462,  // 0xF0
};
// clang-format on

} // namespace glyphwidths
