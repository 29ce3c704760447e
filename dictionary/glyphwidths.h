// Advance widths, in pixels, of the main window's face for every Windows-1252 byte, and the
// width at which the hidden dictionary memo wraps its lines; and the same for the output pane's
// face, which shows the entries. Fixed numbers, so that the way a long dictionary line is split
// never depends on the fonts of the machine it runs on, and so that the dictionary generator can
// measure its lines without a display. tools/font-metrics writes the tables from the bundled
// faces; tests/app checks them against the faces that the windows use.
#pragma once

#include <array>
#include <cstdint>

namespace glyphwidths {

// Client width of the dictionary memo: a line wider than this is shown as several lines.
inline constexpr int kWrapWidth = 689;

// Tab stops of an edit control: every 32 dialog units, that is 8 average character widths.
inline constexpr int kTabStop = 48;

// No entry of kAdvance but the tab's is wider: a line of at most kWrapWidth / kMaxAdvance
// characters without a tab never wraps.
inline constexpr int kMaxAdvance = 11;

// Advance of each byte in the main window's face, indexed by the unsigned byte value.
extern const std::array<uint8_t, 256> kAdvance;

// kPaneAdvance counts in 1/kPaneUnit pixel: the pane's text layout places glyphs at fractions of
// a pixel, so whole-pixel advances would drift over a long line.
inline constexpr int kPaneUnit = 64;

// Width in pixels that the output pane gives a line of text: its viewport at the main window's
// client size, less the document margin on both sides. A wider line takes several rows.
inline constexpr int kPaneTextWidth = 823;

// Advance of each byte in the output pane's face (bold, 13 pixels), in 1/kPaneUnit pixel.
extern const std::array<uint16_t, 256> kPaneAdvance;

// How far each byte's ink reaches past its advance in the pane's face, in 1/kPaneUnit pixel. The
// pane breaks a line whose last glyph's ink would pass the text width, so a line fits when its
// advances (trailing blanks aside) plus its last glyph's overhang are within kPaneTextWidth.
extern const std::array<uint8_t, 256> kPaneOverhang;

} // namespace glyphwidths
