// Loads the Liberation Sans faces from the program's resources, so the windows look the same on
// every machine, whether or not the faces are installed.
#include "app/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <algorithm>

// Resource registration lives outside any namespace.
static void initFontResources() {
    Q_INIT_RESOURCE(sovelfonts);
}

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");

QFont makeFont(int pixels, bool bold) {
    QFont font(kFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

namespace fonts {

void loadBundledFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    initFontResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Bold.ttf"));
}

QFont windowFont() {
    return makeFont(11, false);
}

QFont paneFont(int percent) {
    return makeFont(std::max(1, (13 * percent + 50) / 100), true);
}

} // namespace fonts
