// Properties of windows and controls, the screen's size and the keyboard focus. A label's text and
// colour go through the core to painting.cpp.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/screen_geometry.h"
#include "toolkit/qt/x11.h"

namespace tk {

using namespace detail;

namespace {

// Before the program first reads or writes a shown window's place, Qt's idea of it is checked
// against the display server once: a window manager taking the window in can leave Qt believing
// it stands at 0, 0. Afterwards Qt keeps track itself; checking every time would race the window
// manager's own handling of the program's moves.
void TrustWindowPosition(WindowEntry& window) {
    if (!window.positionChecked && window.widget->isVisible()) {
        window.positionChecked = true;
        SyncWindowPosition(window.widget);
    }
}

// The properties that place a window: written, they go to the display server as a new geometry.
bool IsPlacement(Prop property) {
    switch (property) {
        case Prop::kLeft:
        case Prop::kTop:
        case Prop::kWidth:
        case Prop::kHeight:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::int32_t ReadProperty(ControlRef ref, Prop property) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    const bool isWindow = ref.control == 0;
    if (isWindow && (property == Prop::kLeft || property == Prop::kTop)) {
        TrustWindowPosition(WindowOf(ref));
    }
    // A window's place counts from the primary screen's corner.
    const QPoint origin = isWindow ? ScreenOrigin() : QPoint();
    switch (property) {
        case Prop::kLeft:
            return widget->x() - origin.x();
        case Prop::kTop:
            return widget->y() - origin.y();
        case Prop::kWidth:
            return widget->width();
        case Prop::kHeight:
            return widget->height();
        case Prop::kVisible:
            return widget->isHidden() ? 0 : 1;
        case Prop::kBackColour:
            if (isWindow) {
                return static_cast<WindowWidget*>(widget)->BackColour();
            }
            if (kind == ControlKind::kLabel) {
                return static_cast<LabelWidget*>(widget)->backColour;
            }
            break;
        default:
            break;
    }
    Fail("property not readable as a number", ref);
}

void detail::WriteNumber(ControlRef ref, Prop property, std::int32_t value) {
    QWidget* widget = WidgetOf(ref);
    const bool isWindow = ref.control == 0;
    // A new size goes to the display server with the place Qt believes in, so it is checked too.
    if (isWindow && IsPlacement(property)) {
        TrustWindowPosition(WindowOf(ref));
    }
    const int size = std::max(value, 0);  // every size down to 0; below it counts as 0
    const QPoint origin = isWindow ? ScreenOrigin() : QPoint();
    switch (property) {
        case Prop::kLeft:
            widget->move(value + origin.x(), widget->y());
            break;
        case Prop::kTop:
            widget->move(widget->x(), value + origin.y());
            break;
        case Prop::kWidth:
        case Prop::kHeight: {
            const QSize newSize = property == Prop::kWidth ? QSize(size, widget->height())
                                                           : QSize(widget->width(), size);
            if (isWindow && newSize.isEmpty()) {
                // A window of no size leaves the screen at once, while the window manager may
                // still be applying the changes before it: without this wait, a collapse would
                // vanish half-way. Every other change goes out without waiting for the screen.
                AwaitWindowGeometry(widget);
            }
            if (isWindow) {
                static_cast<WindowWidget*>(widget)->SetSize(newSize);
            } else {
                widget->resize(newSize);
            }
            break;
        }
        case Prop::kVisible:
            widget->setVisible(value != 0);
            break;
        case Prop::kBackColour:
            if (!isWindow) {
                Fail("property not writable as a number", ref);
            }
            static_cast<WindowWidget*>(widget)->SetBackColour(value);
            break;
        default:
            Fail("property not writable as a number", ref);
    }
    if (isWindow && IsPlacement(property)) {
        FlushDisplay();
    }
}

void detail::SetCaption(ControlRef ref, std::string_view text) {
    QWidget* widget = WidgetOf(ref);
    if (ref.control == 0) {
        widget->setWindowTitle(ToQString(text));
    } else {
        static_cast<ButtonWidget*>(widget)->setText(ToQString(text));
    }
}

std::string ReadText(ControlRef ref, Prop property) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    if (property != Prop::kText) {
        Fail("property not readable as text", ref);
    }
    if (ref.control == 0) {
        return widget->windowTitle().toStdString();
    }
    if (kind == ControlKind::kLabel) {
        return static_cast<LabelWidget*>(widget)->text.toStdString();
    }
    return static_cast<ButtonWidget*>(widget)->text().toStdString();
}

void MoveControl(ControlRef ref, int left, int top) {
    if (ref.control == 0) {
        QWidget* window = WidgetOf(ref);
        window->move(QPoint(left, top) + ScreenOrigin());
        FlushDisplay();
    } else {
        WidgetOf(ref)->move(left, top);
    }
}

// With no screen at all (the last monitor unplugged) there is no size to tell: 0, until one comes
// back.
int ScreenWidth() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().width() : 0;
}
int ScreenHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().height() : 0;
}

// Qt reads the panels' reservations from the window manager (_NET_WORKAREA on X11). A window's
// place is told relative to the primary screen's corner, so the free area is too.
ScreenArea WorkArea() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return {};
    }
    const QRect free = primary->availableGeometry().translated(-primary->geometry().topLeft());
    return {free.left(), free.top(), free.width(), free.height()};
}

NativeHandle WindowHandle(ControlRef window) {
    return static_cast<NativeHandle>(WidgetOf(ControlRef{window.window, 0})->winId());
}

void FocusWindow(ControlRef window) {
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    widget->activateWindow();
    widget->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace tk
