// The window's shape on Qt: the rounded rectangle's rows become the widget's mask. The display
// server cuts the window to it; where a compositor blends the window by its alpha channel
// (Wayland, or X with a compositing manager) the painter leaves out what lies outside it instead,
// and on X the shape only decides where the window takes the mouse.
#include <QRegion>
#include <QWidget>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/x11.h"

namespace tk::detail {

bool WindowOuterSize(NativeHandle window, int* width, int* height) {
    QWidget* widget = WindowForHandle(window);
    if (widget == nullptr) {
        return false;
    }
    const QRect frame = widget->frameGeometry();
    *width = frame.width();
    *height = frame.height();
    return true;
}

void ApplyRoundedShape(NativeHandle window, const RoundedRect& shape) {
    QWidget* widget = WindowForHandle(window);
    if (widget == nullptr) {
        return;
    }
    QRegion mask;
    for (const ShapeRun& row : RoundedRectRows(shape)) {
        mask += QRect(row.left, row.top, row.width, row.height);
    }
    widget->setMask(mask);
    ShapeInputOnly(widget);
    widget->update();
}

}  // namespace tk::detail
