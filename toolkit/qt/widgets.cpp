// Windows, labels and buttons as Qt widgets: their mouse events, reported to the core. Keys are
// read in keys.cpp, they paint in painting.cpp, and the window's drag-anywhere behaviour is in
// drag.cpp.
#include "toolkit/qt/widgets.h"

#include "toolkit/qt/backend.h"
#include "toolkit/qt/keys.h"
#include "toolkit/qt/x11.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tk::detail {

void ReportMouse(QWidget* widget, PressState& state, const EventHandlers& handlers,
                 const QMouseEvent* event, bool press) {
    MouseButton button = MouseButton::kLeft;
    if (event->button() == Qt::RightButton) {
        button = MouseButton::kRight;
    } else if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int modifiers = ModifierBits(event->modifiers());
    if (press) {
        ReportPress(state, handlers, button, pos.x(), pos.y(), modifiers);
    } else if (ReleaseCounts(state, button, widget->rect().contains(pos))) {
        ReportRelease(handlers, button, pos.x(), pos.y(), modifiers);
    }
}

// ---- The window ----

WindowWidget::WindowWidget(const WindowForm& form, const EventHandlers& handlers)
    : handlers_(handlers),
      dragAnywhere_(form.dragAnywhere),
      backColour_(form.backColour),
      fixedSize_(form.borderless) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.borderless) {
        flags |= Qt::FramelessWindowHint;
    }
    if (form.alwaysOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (!form.showInTaskbar) {
        flags |= Qt::Tool;
    }
    setWindowFlags(flags);
    // A Wayland compositor shapes no window, and one that composites X windows may draw the
    // whole rectangle of a shaped one. There the window's shape is left out of what it draws
    // instead, on a background that lets the desktop show through. The window's visual, with an
    // alpha channel or without, is chosen when it is created: this is the last moment to ask.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (form.borderless && (wayland || CompositorRuns())) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAttribute(Qt::WA_DeleteOnClose);
    // The window takes the keys; no control ever takes the focus from it.
    setFocusPolicy(Qt::StrongFocus);
}

WindowWidget::~WindowWidget() {
    ForgetWindow(id);
}

void WindowWidget::SetBackColour(Colour colour) {
    backColour_ = colour;
    update();
}

void WindowWidget::SetSize(QSize size) {
    if (fixedSize_ && isVisible() && size.width() <= width() && size.height() <= height()) {
        // A shown window that shrinks (the collapse, hundreds of steps in one handler) keeps its
        // maximum and gives up its minimum once. Fixing the size anew at every step would rewrite
        // the window manager's size hints each time, and one that reads them when it gets to a
        // step (openbox) would clamp that step to a later step's size.
        if (minimumSize() != QSize(0, 0)) {
            setMinimumSize(0, 0);
        }
        resize(size);
    } else if (fixedSize_) {
        setFixedSize(size);
    } else {
        resize(size);
    }
}

void WindowWidget::TakeKeyboard(quint64 pressTime) {
    // A window manager may leave the window marked active while the keyboard is elsewhere
    // (xfwm4, after another window closes), and then ignores a request to activate it. The
    // press's own time lets the window take the keyboard itself.
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    TakeInputFocus(this, pressTime);
}

bool WindowWidget::event(QEvent* event) {
    // A window of fixed size tells the window manager so as soon as it has a native window, before
    // that is ever shown (x11.cpp).
    if (event->type() == QEvent::WinIdChange && fixedSize_ && internalWinId() != 0) {
        SetFixedWindowHints(this);
    }
    return QWidget::event(event);
}

void WindowWidget::changeEvent(QEvent* event) {
    // A window of fixed size fills no screen: a window manager's maximise or fullscreen is undone
    // at once, as if it had been refused.
    constexpr Qt::WindowStates kFilling = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WindowStateChange && fixedSize_ &&
        (windowState() & kFilling) != 0) {
        setWindowState(windowState() & ~kFilling);
    }
    // A click on a window that a question blocks activates the window (the window manager does
    // it, or Qt itself without one), and the keys would then go where the question cannot hear
    // them: the activation is handed on to the question. Window managers that let a program
    // activate its own windows follow (openbox); KWin, xfwm4 and sway keep the window active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* question = QApplication::activeModalWidget();
            question != nullptr && question != this) {
            question->activateWindow();
        }
    }
    QWidget::changeEvent(event);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    TakeKeyboard(event->timestamp());
    if (dragAnywhere_ && event->button() == Qt::LeftButton) {
        PressToDrag(event->globalPosition());
        return;
    }
    ReportMouse(this, presses_, handlers_, event, true);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
        DragMotion(event->globalPosition());
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if ((manualDrag_ || dragAnywhere_) && event->button() == Qt::LeftButton) {
        EndDrag();
        return;
    }
    ReportMouse(this, presses_, handlers_, event, false);
}

// ---- Labels ----

LabelWidget::LabelWidget(QWidget* parent, const EventHandlers& handlers)
    : QWidget(parent), handlers(handlers) {
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is painted here, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LabelWidget::SetReaderName(const QString& name) {
    readerName_ = name;
    named_ = true;
    // Qt would look the label's accessible object up for the event even with nobody to tell.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    auto* window = static_cast<WindowWidget*>(this->window());
    window->TakeKeyboard(event->timestamp());
    if (event->button() == Qt::LeftButton && window->DragAnywhere()) {
        // A left press on a label moves the window and goes no further.
        window->PressToDrag(event->globalPosition());
        return;
    }
    ReportMouse(this, presses_, handlers, event, true);
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event) {
    // The label that took a left press gets the pointer's motion until the release.
    auto* window = static_cast<WindowWidget*>(this->window());
    if (event->buttons().testFlag(Qt::LeftButton) && window->DragAnywhere()) {
        window->DragMotion(event->globalPosition());
    }
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    auto* window = static_cast<WindowWidget*>(this->window());
    if (event->button() == Qt::LeftButton && window->DragAnywhere()) {
        window->EndDrag();
        return;
    }
    ReportMouse(this, presses_, handlers, event, false);
}

// ---- Buttons ----

ButtonWidget::ButtonWidget(QWidget* parent, const EventHandlers& handlers)
    : QPushButton(parent), handlers(handlers) {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (this->handlers.clicked != nullptr) {
            this->handlers.clicked();
        }
    });
}

}  // namespace tk::detail
