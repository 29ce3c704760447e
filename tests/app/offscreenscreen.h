// The screen of the offscreen platform, resized by a test: the window tests run on a screen of a
// known size, and the placement tests on screens too small for the window.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

namespace offscreenscreen {

// Gives the offscreen platform's one screen this geometry (its available area too); false on
// another platform. Windows already shown keep their place.
inline bool resize(const QRect& geometry) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto setConfiguration = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    if (!setConfiguration)
        return false;
    const QJsonObject screen{{"name", QString()},           {"x", geometry.x()},
                             {"y", geometry.y()},           {"width", geometry.width()},
                             {"height", geometry.height()}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},        {"dpr", 1.0}};
    setConfiguration(QJsonObject{{"screens", QJsonArray{screen}}}, native);
    QWindowSystemInterface::flushWindowSystemEvents();
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary && primary->availableGeometry() == geometry;
}

} // namespace offscreenscreen
