// Runs the window tests inside one QApplication. Without a platform chosen the tests run
// offscreen, so test discovery works on a machine without a display. The offscreen screen is
// made large enough for the window at its usual place and size (the placement tests change it).
#include "tests/app/offscreenscreen.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session's runtime folder Qt makes one under the temporary folder and leaves it
    // there; the tests give it a folder that is removed when they end. A death test's child
    // inherits the variable and so uses its parent's.
    std::optional<TempDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir.emplace();
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir->path()));
    }
    QApplication app(argc, argv);
    offscreenscreen::resize(QRect(0, 0, 1280, 1024));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
