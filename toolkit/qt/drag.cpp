// The window's drag-anywhere behaviour on Qt: a left press becomes a move once the pointer has
// really gone somewhere with the button down, handed to the window manager where there is one.
#include "toolkit/qt/widgets.h"
#include "toolkit/qt/x11.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

namespace tk::detail {
namespace {

ScreenPoint ToScreenPoint(QPointF global) {
    const QPoint point = global.toPoint();
    return ScreenPoint{point.x(), point.y()};
}

}  // namespace

void WindowWidget::PressToDrag(QPointF globalPressPos) {
    // A Wayland compositor lets no program place its windows, so the window could not first
    // catch up with a pointer that has gone ahead; it is asked to move the window from the press
    // itself. It holds the button's state and ends its move on the release, or refuses a press
    // already released, so a click leaves no move running there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    const int slop = QApplication::startDragDistance();
    dragStart_.Press(ToScreenPoint(globalPressPos), slop, slop);
    dragPress_ = globalPressPos;
}

void WindowWidget::DragMotion(QPointF globalPos) {
    if (manualDrag_) {
        move(globalPos.toPoint() - dragOffset_);
        return;
    }
    if (dragStart_.Moved(ToScreenPoint(globalPos))) {
        BeginMove(globalPos);
    }
}

void WindowWidget::BeginMove(QPointF globalPos) {
    // Where a window manager offers its own move, it knows best (edges, snapping, other screens);
    // without one the window follows the mouse by itself.
    const HandOver handOver = StartManagedMove(this, dragPress_);
    handedOver_ = handOver == HandOver::kMoving;
    if (handOver != HandOver::kNoWindowManager) {
        return;
    }
    manualDrag_ = true;
    dragOffset_ = dragPress_.toPoint() - pos();
    move(globalPos.toPoint() - dragOffset_);
    grabMouse();
}

void WindowWidget::EndDrag() {
    dragStart_.Reset();
    if (manualDrag_) {
        manualDrag_ = false;
        releaseMouse();
    }
    // The release reached the program, so the window manager may have taken the move after it
    // and would wait for it in vain.
    if (handedOver_) {
        handedOver_ = false;
        CancelManagedMove(this);
    }
}

}  // namespace tk::detail
