// font-metrics: measures the program's bundled faces with Qt, for the width tables that the
// dictionary store and the dictionary generator use without a display, and counts the lines of a
// dictionary text that the output pane would have to wrap.
//   font-metrics table
//       writes dictionary/glyphwidths.cpp (both width tables) to standard output
//   font-metrics pane-lines FILE [WIDTH]
//       lays out every line of FILE (Windows-1252) in the output pane's face at WIDTH pixels
//       (default: glyphwidths::kPaneTextWidth) and counts the lines that take more than one row,
//       and the entries that hold them
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.
#include "app/cp1252.h"
#include "app/fonts.h"
#include "dictionary/glyphwidths.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every byte as the display shows it.
QString charOf(int byte) {
    return cp1252::toQString(std::string(1, static_cast<char>(byte)));
}

void printTable(const char* type, const char* name, const int (&values)[256]) {
    std::printf("const std::array<%s, 256> %s = {\n", type, name);
    for (int row = 0; row < 16; ++row) {
        std::printf("   ");
        for (int col = 0; col < 16; ++col)
            std::printf(" %4d,", values[row * 16 + col]);
        std::printf("  // 0x%X0\n", row);
    }
    std::printf("};\n");
}

int writeTables() {
    const QFont form = fonts::windowFont();
    const QFont pane = fonts::paneFont();
    const QFontMetrics formMetrics(form);
    const QFontMetricsF paneMetrics(pane);
    int advance[256], paneAdvance[256], paneOverhang[256];
    int widest = 0;
    for (int b = 0; b < 256; ++b) {
        advance[b] = formMetrics.horizontalAdvance(charOf(b));
        paneAdvance[b] = static_cast<int>(
            std::lround(paneMetrics.horizontalAdvance(charOf(b)) * glyphwidths::kPaneUnit));
        // Ink past the advance: a negative right bearing.
        paneOverhang[b] = static_cast<int>(std::lround(
            std::max(0.0, -paneMetrics.rightBearing(charOf(b).at(0))) * glyphwidths::kPaneUnit));
        if (b != '\t')
            widest = std::max(widest, advance[b]);
    }
    std::printf(
        "// The advance widths of the program's bundled faces, written by tools/font-metrics, "
        "which\n"
        "// measures them with Qt after mapping each byte through Windows-1252 to Unicode:\n"
        "//   QT_QPA_PLATFORM=offscreen build/tools/font-metrics/font-metrics table "
        ">glyphwidths.cpp\n"
        "//  - kAdvance: %s at %d pixels (the main window's face), whole pixels, from\n"
        "//    QFontMetrics::horizontalAdvance;\n"
        "//  - kPaneAdvance: %s %s at %d pixels (the output pane's face), in 1/%d pixel, from\n"
        "//    QFontMetricsF::horizontalAdvance;\n"
        "//  - kPaneOverhang: how far each glyph's ink reaches past its advance in that face (its\n"
        "//    negative right bearing, QFontMetricsF::rightBearing), in 1/%d pixel.\n"
        "// Control characters show the font's missing-glyph box; the bytes that Windows-1252 "
        "leaves\n"
        "// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) were measured as the C1 controls they map "
        "to. The\n"
        "// entries for the tab are not used by the wrap, which moves a tab to the next tab stop "
        "instead.\n"
        "// The widest entry of kAdvance, the tab's aside, is %d pixels (kMaxAdvance). tests/app "
        "checks\n// both tables against the faces that the windows use.\n",
        qPrintable(QFontInfo(form).family()), form.pixelSize(),
        qPrintable(QFontInfo(pane).family()), QFontInfo(pane).bold() ? "Bold" : "Regular",
        pane.pixelSize(), glyphwidths::kPaneUnit, glyphwidths::kPaneUnit, widest);
    std::printf("#include \"dictionary/glyphwidths.h\"\n\nnamespace glyphwidths {\n\n"
                "// clang-format off\n");
    printTable("uint8_t", "kAdvance", advance);
    std::printf("\n");
    printTable("uint16_t", "kPaneAdvance", paneAdvance);
    std::printf("\n");
    printTable("uint8_t", "kPaneOverhang", paneOverhang);
    std::printf("// clang-format on\n\n} // namespace glyphwidths\n");
    return 0;
}

// True when the line takes more than one row in the pane's face at the given width, as the
// pane's text layout (word wrap, then anywhere) breaks it.
bool wraps(const QString& line, const QFont& font, qreal width) {
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    return more;
}

int countPaneLines(const char* path, qreal width) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "font-metrics: cannot open %s\n", path);
        return 1;
    }
    const QFont pane = fonts::paneFont();
    size_t lines = 0, wide = 0, entries = 0, wideEntries = 0;
    bool entryCounted = false;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        ++lines;
        if (bytes == "~~~") {
            ++entries;
            entryCounted = false;
            continue;
        }
        if (wraps(cp1252::toQString(bytes.toStdString()), pane, width)) {
            ++wide;
            if (!entryCounted)
                ++wideEntries;
            entryCounted = true;
            if (wide <= 5)
                std::printf("wraps: %s\n", bytes.constData());
        }
    }
    std::printf("%s %s %dpx, text width %.1f px: %zu of %zu lines wider than the pane, in %zu of "
                "%zu entries\n",
                qPrintable(QFontInfo(pane).family()), QFontInfo(pane).bold() ? "bold" : "regular",
                pane.pixelSize(), width, wide, lines, wideEntries, entries ? entries - 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    fonts::loadBundledFonts();
    if (argc == 2 && std::strcmp(argv[1], "table") == 0)
        return writeTables();
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "pane-lines") == 0)
        return countPaneLines(argv[2],
                              argc == 4 ? std::atof(argv[3]) : glyphwidths::kPaneTextWidth);
    std::fprintf(stderr, "usage: %s table | pane-lines FILE [WIDTH]\n", argv[0]);
    return 2;
}
