// The test hooks of toolkit/testing.h over the Qt backend: they drive and inspect the real
// widgets the way a player and the display server would.
#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <thread>

#include "toolkit/qt/registry.h"

namespace tk {

using namespace detail;

namespace testing {

void AnswerMessageBoxes(int answer) {
    Kit().autoAnswer = answer;
}

std::vector<ShownMessage> TakeShownMessages() {
    std::vector<ShownMessage> shown;
    shown.swap(Kit().shown);
    return shown;
}

void ProcessEvents(int milliseconds) {
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RunLater(void (*routine)(), int milliseconds) {
    QTimer::singleShot(std::max(milliseconds, 0), Kit().app, routine);
}

void SendKey(ControlRef target, int qtKey, int qtModifiers, bool release, bool autoRepeat) {
    QWidget* widget = WidgetOf(target);
    const QString text = (qtKey >= 0x20 && qtKey < 0x7F) ? QString(QChar(qtKey)) : QString();
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey,
                    Qt::KeyboardModifiers(qtModifiers), text, autoRepeat);
    QApplication::sendEvent(widget, &event);
}

void TypeKey(ControlRef target, int qtKey, int qtModifiers) {
    SendKey(target, qtKey, qtModifiers, false);
    SendKey(target, qtKey, qtModifiers, true);
    ProcessEvents();
}

void SendMouse(ControlRef target, Event event, int x, int y) {
    QWidget* widget = WidgetOf(target);
    const bool press = event == Event::kLeftPressed || event == Event::kRightPressed;
    const Qt::MouseButton button = (event == Event::kLeftPressed || event == Event::kLeftReleased)
                                       ? Qt::LeftButton
                                       : Qt::RightButton;
    const QPointF local(x, y);
    QMouseEvent mouse(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                      widget->mapToGlobal(local), button, press ? button : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &mouse);
}

void RequestClose(ControlRef window) {
    WidgetOf(ControlRef{window.window, 0})->close();
}

ControlRef ControlAt(ControlRef window, int x, int y) {
    WindowEntry& entry = WindowOf(window);
    QWidget* child = entry.widget->childAt(x, y);
    for (std::size_t i = 0; i < entry.controls.size(); ++i) {
        if (child != nullptr && entry.controls[i].widget == child) {
            return ControlRef{window.window, static_cast<std::int32_t>(i + 1)};
        }
    }
    return ControlRef{window.window, 0};
}

bool WindowExists(ControlRef window) {
    return FindWindowEntry(window.window) != nullptr;
}

bool HasFocus(ControlRef window) {
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    return QApplication::focusWidget() == widget;
}

int WindowAlpha(ControlRef window) {
    return WindowOf(window).alpha;
}

bool InShape(ControlRef window, int x, int y) {
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    return widget->rect().contains(x, y) &&
           (widget->mask().isEmpty() || widget->mask().contains(QPoint(x, y)));
}

bool IsFrameless(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowFlags() & Qt::FramelessWindowHint;
}

bool IsAlwaysOnTop(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowFlags() & Qt::WindowStaysOnTopHint;
}

std::string Caption(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowTitle().toStdString();
}

FontInfo LabelFont(ControlRef label) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(label, &kind);
    if (kind != ControlKind::kLabel || label.control == 0) {
        Fail("not a label", label);
    }
    const auto* l = static_cast<LabelWidget*>(widget);
    const QFontInfo info(l->font());
    FontInfo font{.family = info.family().toStdString(),
                  .pixelSize = info.pixelSize(),
                  .bold = info.bold(),
                  .textColour = l->textColour,
                  .horizontal = Align::kNear,
                  .vertical = Align::kNear};
    if (l->alignment & Qt::AlignHCenter) {
        font.horizontal = Align::kCentre;
    } else if (l->alignment & Qt::AlignRight) {
        font.horizontal = Align::kFar;
    }
    if (l->alignment & Qt::AlignVCenter) {
        font.vertical = Align::kCentre;
    } else if (l->alignment & Qt::AlignBottom) {
        font.vertical = Align::kFar;
    }
    return font;
}

std::string AccessibleName(ControlRef ref) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(ref));
    return accessible != nullptr ? accessible->text(QAccessible::Name).toStdString() : "";
}

std::vector<Colour> Grab(ControlRef ref) {
    QWidget* widget = WidgetOf(ref);
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Colour> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            pixels.push_back(Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        }
    }
    return pixels;
}

int PaintCount(ControlRef label) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(label, &kind);
    if (kind != ControlKind::kLabel || label.control == 0) {
        Fail("not a label", label);
    }
    return static_cast<LabelWidget*>(widget)->paints;
}

void SetAlphaObserver(void (*observer)(NativeHandle, int)) {
    Kit().alphaObserver = observer;
}

}  // namespace testing

}  // namespace tk
