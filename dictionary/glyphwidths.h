// Advance widths, in pixels, of the main window's face for every Windows-1252 byte, and the
// width at which the hidden dictionary memo wraps its lines. Fixed numbers, so that the way a
// long dictionary line is split never depends on the fonts of the machine it runs on.
#pragma once

#include <array>
#include <cstdint>

namespace glyphwidths {

// Client width of the dictionary memo: a line wider than this is shown as several lines.
inline constexpr int kWrapWidth = 689;

// Tab stops of an edit control: every 32 dialog units, that is 8 average character widths.
inline constexpr int kTabStop = 48;

// No entry of kAdvance is wider: a line of at most kWrapWidth / kMaxAdvance characters without
// a tab never wraps.
inline constexpr int kMaxAdvance = 15;

// Advance of each byte, indexed by the unsigned byte value.
extern const std::array<uint8_t, 256> kAdvance;

} // namespace glyphwidths
