// Where the screens stand: the primary screen's corner, from which the program counts window
// positions, and the turn between Qt's logical pixels and the display server's device pixels.
// Internal to the Qt backend.
#pragma once

#include <QPoint>
#include <QPointF>

namespace tk::detail {

// The primary screen's top-left corner in Qt's global coordinates. A window's left and top count
// from it, as on Windows, where the primary screen's corner is the origin of the desktop; so a
// window placed by the primary screen's size lands on the primary screen wherever it stands.
QPoint ScreenOrigin();

// A global position in Qt's logical pixels as the display server counts it, in device pixels,
// and back. Qt scales each screen about its own top-left corner, which keeps its device-pixel
// position; the screen under the point decides the scale.
QPoint ToDevicePixels(QPointF logical);
QPoint FromDevicePixels(QPoint device);

}  // namespace tk::detail
