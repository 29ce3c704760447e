// The window font. The forms were laid out for a small sans-serif bitmap face; DejaVu Sans, which
// ships inside the program, takes its place at the same pixel heights.
#pragma once

#include <QFont>

namespace fonts {

// Registers the bundled DejaVu Sans faces with the application once; later calls do nothing.
void loadBundledFonts();

// The forms' font: 11 pixels high.
QFont formFont();
// The memos' font: 13 pixels high, bold.
QFont memoFont();

} // namespace fonts
