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
    // A window without a frame is as large outside as inside. Asked for the frame all the same, Qt
    // on X would work it out from the server, up to three round trips before a window manager has
    // even taken the window in.
    const QSize outer = widget->windowFlags().testFlag(Qt::FramelessWindowHint)
                            ? widget->size()
                            : widget->frameGeometry().size();
    *width = outer.width();
    *height = outer.height();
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
