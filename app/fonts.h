// The window font. The windows were laid out for a small sans-serif bitmap face; Liberation Sans,
// which ships inside the program, takes its place at the same pixel heights. It is close to that
// face in width, so the windows' texts break where they were laid out to break. The dictionary's
// width tables (dictionary/glyphwidths.cpp) are measured from these faces by tools/font-metrics.
#pragma once

#include <QFont>

namespace fonts {

// Registers the bundled Liberation Sans faces with the application once; later calls do nothing.
void loadBundledFonts();

// The windows' font: 11 pixels high.
QFont windowFont();
// The text panes' font (the output pane, the input line, the help text): 13 pixels high, bold;
// with a zoom, that size times percent / 100 (at least one pixel).
QFont paneFont(int percent = 100);

} // namespace fonts
