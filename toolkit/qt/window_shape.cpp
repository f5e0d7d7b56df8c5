// The window-shape functions that need a window: the Qt backend's GetWindowRect and
// SetWindowRgn, with the Windows functions' names, arguments and meaning.
#include <QRegion>
#include <QWidget>

#include "toolkit/qt/registry.h"
#include "toolkit/qt/screen_geometry.h"
#include "toolkit/shape_region.h"
#include "toolkit/win32_shape.h"

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = tk::detail::WindowForHandle(window);
    if (widget == nullptr || rect == nullptr) {
        return 0;
    }
    // Screen coordinates count from the primary screen's corner, as the window's place does.
    const QRect frame = widget->frameGeometry().translated(-tk::detail::ScreenOrigin());
    *rect =
        RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    return 1;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
    QWidget* widget = tk::detail::WindowForHandle(window);
    if (widget == nullptr) {
        delete region;
        return 0;
    }
    if (region == nullptr) {
        widget->clearMask();
    } else {
        QRegion shape;
        for (const ShapeRegion::Run& row : region->rows) {
            shape += QRect(row.left, row.top, row.width, row.height);
        }
        widget->setMask(shape);
        delete region;  // the window has it now
    }
    if (redraw) {
        widget->update();
    }
    return 1;
}
