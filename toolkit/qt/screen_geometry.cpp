// Screen geometry: the primary screen's corner and Qt's logical against device pixels.
#include "toolkit/qt/screen_geometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace tk::detail {

namespace {

// The screen's area in device pixels: Qt keeps its corner and scales its size.
QRect DeviceArea(const QScreen* screen) {
    const QRect logical = screen->geometry();
    return {logical.topLeft(), logical.size() * screen->devicePixelRatio()};
}

}  // namespace

QPoint ScreenOrigin() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().topLeft() : QPoint();
}

QPoint ToDevicePixels(QPointF logical) {
    const QScreen* screen = QGuiApplication::screenAt(logical.toPoint());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return logical.toPoint();
    }
    const QPointF corner = screen->geometry().topLeft();
    return ((logical - corner) * screen->devicePixelRatio() + corner).toPoint();
}

QPoint FromDevicePixels(QPoint device) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    for (const QScreen* candidate : QGuiApplication::screens()) {
        if (DeviceArea(candidate).contains(device)) {
            screen = candidate;
            break;
        }
    }
    if (screen == nullptr) {
        return device;
    }
    const QPointF corner = screen->geometry().topLeft();
    return ((QPointF(device) - corner) / screen->devicePixelRatio() + corner).toPoint();
}

}  // namespace tk::detail
