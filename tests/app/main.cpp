// Runs the window tests inside one QApplication. Without a platform chosen the tests run
// offscreen, so test discovery works on a machine without a display. The offscreen screen is
// made large enough for the window at its usual place and size (the placement tests change it).
#include "tests/app/offscreenscreen.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    offscreenscreen::resize(QRect(0, 0, 1280, 1024));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
