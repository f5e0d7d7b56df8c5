// The test hooks of toolkit/testing.h over the Qt backend. An event filter on the application
// sees what the game's widgets do (boxes shown, labels painted, opacity and geometry changes), so
// the toolkit itself records nothing for tests.
#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unordered_map>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/keys.h"
#include "toolkit/testing.h"
#include "toolkit/testing_core.h"

namespace tk {

using namespace detail;

namespace testing {
namespace {

// The opacity the window holds, 0 to 255, read from the window itself: Qt keeps it in 255ths.
int AlphaOf(const QWidget* window) {
    // Rounding undoes the error of the division: an opacity of 128/255 may come back as 127.9999,
    // which a plain cast would turn into 127.
    return qRound(window->windowOpacity() * 255);
}

struct Hooks {
    std::unordered_map<const QObject*, int> paints;
    // Serves only for comparing addresses in the filter, so it may outlive its window.
    const QObject* watchedWindow = nullptr;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// The box's buttons and icon as ShowMessage's flags.
int FlagsOf(const QMessageBox& box) {
    // The Yes button alone decides the kind; a box without one counts as an OK box.
    int flags = box.button(QMessageBox::Yes) != nullptr ? kMsgYesNo : kMsgOk;
    if (box.icon() == QMessageBox::Information) {
        flags |= kMsgIconInformation;
    } else if (box.icon() == QMessageBox::Critical) {
        flags |= kMsgIconError;
    }
    return flags;
}

// Runs inside the box's Show event. It describes the box to the core, which gives back the answer,
// and posts that answer to the box. As the box is the context of the posted call, Qt drops the
// call if the box is destroyed first.
void BoxShown(QMessageBox* box) {
    ShownMessage seen{.text = box->text().toStdString(),
                      .title = box->windowTitle().toStdString(),
                      .flags = FlagsOf(*box),
                      .owner = RefOf(box->parentWidget()),
                      .buttons = {},
                      .modal = box->isModal()};
    for (QAbstractButton* button : box->buttons()) {
        seen.buttons.push_back(button->text().toStdString());
    }
    const int answer = internal::BoxShown(std::move(seen));
    // Answered once the box's own loop runs, as a person's click would be.
    QMetaObject::invokeMethod(
        box,
        [box, answer] {
            const QMessageBox::StandardButton which = answer == kAnswerYes  ? QMessageBox::Yes
                                                      : answer == kAnswerNo ? QMessageBox::No
                                                                            : QMessageBox::Ok;
            // kCloseBox also ends up as Ok in the choice above, so it is ruled out here by name.
            // An answer whose button the box lacks, such as kAnswerYes on a box with only OK,
            // closes the box too.
            if (QAbstractButton* button = box->button(which);
                button != nullptr && answer != kCloseBox) {
                button->click();
            } else {
                box->close();
            }
        },
        Qt::QueuedConnection);
}

class HookFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Installed on the application, so it sees an event before its receiver does. It returns false
    // to let the event go on, except for the dispatcher's calls, which it delivers itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        Hooks& hooks = TheHooks();
        switch (event->type()) {
            case QEvent::Paint:
                // The count goes up at each paint, but the connection is made only when it reaches
                // 1, so a label gets one however often it is painted.
                if (dynamic_cast<LabelWidget*>(watched) != nullptr &&
                    ++hooks.paints[watched] == 1) {
                    // Forgotten with the label, so a label made later at the same address starts
                    // from 0.
                    QObject::connect(watched, &QObject::destroyed,
                                     [](QObject* gone) { TheHooks().paints.erase(gone); });
                }
                break;
            case QEvent::Show:
                if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                    BoxShown(box);
                }
                break;
            case QEvent::MetaCall:
                // Each queued opacity change posts one call to the dispatcher, which applies the
                // oldest: run it here and report what the window then holds, and nothing for a
                // window that is gone.
                if (watched == Kit().dispatcher && internal::TheObservers().alpha != nullptr) {
                    // The -1 marks that nothing was waiting; a queued opacity is never reported
                    // unless it is 0 or more.
                    std::pair<NativeHandle, int> change{0, -1};
                    {
                        // The change is only copied; the dispatcher takes it from the queue. The
                        // lock ends before the dispatcher runs, because std::mutex is not
                        // recursive and a handler locking it again on this thread would hang.
                        std::lock_guard lock(Kit().dispatchMutex);
                        if (!Kit().alphaQueue.empty()) {
                            change = Kit().alphaQueue.front();
                        }
                    }
                    watched->event(event);
                    const WindowEntry* entry = EntryForHandle(change.first);
                    if (change.second >= 0 && entry != nullptr) {
                        internal::TheObservers().alpha(change.first, AlphaOf(entry->widget));
                    }
                    // The event has been delivered by the direct call above. Passing it on would
                    // run the dispatcher a second time for one post, and that could apply the next
                    // change early.
                    return true;
                }
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (watched == hooks.watchedWindow &&
                    internal::TheObservers().geometry != nullptr) {
                    // Qt has stored the new geometry before it sends these events, so the widget's
                    // own values are current. The position is in Qt's global coordinates, without
                    // the shift by ScreenOrigin that ReadProperty makes.
                    const auto* widget = static_cast<QWidget*>(watched);
                    internal::TheObservers().geometry(widget->x(), widget->y(), widget->width(),
                                                      widget->height());
                }
                break;
            default:
                break;
        }
        return false;
    }
};

// The Qt key that the toolkit reads as this virtual-key code.
int QtKeyOf(int virtualKey) {
    for (int qtKey = Qt::Key_Space; qtKey <= Qt::Key_AsciiTilde; ++qtKey) {
        if (VirtualKey(qtKey) == virtualKey) {
            return qtKey;
        }
    }
    for (int qtKey = Qt::Key_Escape; qtKey <= Qt::Key_F24; ++qtKey) {
        if (VirtualKey(qtKey) == virtualKey) {
            return qtKey;
        }
    }
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiersOf(int modifiers) {
    Qt::KeyboardModifiers qt;
    qt.setFlag(Qt::ControlModifier, (modifiers & kModCtrl) != 0);
    qt.setFlag(Qt::ShiftModifier, (modifiers & kModShift) != 0);
    qt.setFlag(Qt::AltModifier, (modifiers & kModAlt) != 0);
    qt.setFlag(Qt::KeypadModifier, (modifiers & kKeypad) != 0);
    return qt;
}

}  // namespace

void StartToolkit() {
    // Must come first: the filter below needs the application object, both as its parent and to be
    // installed on. Further calls find the filter in place, so no event is counted twice.
    InitToolkit();
    static HookFilter* filter = nullptr;
    if (filter == nullptr) {
        filter = new HookFilter(Kit().app);
        Kit().app->installEventFilter(filter);
    }
}

// The event filter costs the start no more than a call per event.
void StartToolkitForTiming() {
    StartToolkit();
}

// Zero or less makes one pass over what is waiting. A positive time keeps going until the
// deadline, with a short sleep between passes to spare the processor. The deadline is looked at
// only between passes, so a slow handler can overrun it.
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
    // A negative delay counts as 0. Even then the routine waits for the event loop and does not
    // run inside this call. The application is the timer's context, so StartToolkit has to come
    // before.
    QTimer::singleShot(std::max(milliseconds, 0), Kit().app, routine);
}

void SendKey(ControlRef target, int virtualKey, int modifiers, bool release, bool autoRepeat) {
    QWidget* widget = WidgetOf(target);
    const int qtKey = QtKeyOf(virtualKey);
    // Only the printable keys, 0x20 to 0x7E, carry text. It is the key's own character whatever
    // the modifiers: Key_A is 0x41 and gives a capital A without Shift too. Escape and the
    // function keys lie far above and give none.
    const QString text = (qtKey >= 0x20 && qtKey < 0x7F) ? QString(QChar(qtKey)) : QString();
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey,
                    QtModifiersOf(modifiers), text, autoRepeat);
    // Delivered straight to the target before the call returns, whether or not the target has the
    // keyboard focus.
    QApplication::sendEvent(widget, &event);
}

void TypeKey(ControlRef target, int virtualKey, int modifiers) {
    SendKey(target, virtualKey, modifiers, false);
    SendKey(target, virtualKey, modifiers, true);
    ProcessEvents();
}

// The point counts from the target's own corner. An event that is neither a press nor a left
// release is sent as a right release.
void SendMouse(ControlRef target, Event event, int x, int y) {
    QWidget* widget = WidgetOf(target);
    const bool press = event == Event::kLeftPressed || event == Event::kRightPressed;
    const Qt::MouseButton button = (event == Event::kLeftPressed || event == Event::kLeftReleased)
                                       ? Qt::LeftButton
                                       : Qt::RightButton;
    const QPointF local(x, y);
    // Qt tells the buttons held after the event: a press includes its own button, while a release
    // leaves none.
    QMouseEvent mouse(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                      widget->mapToGlobal(local), button, press ? button : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &mouse);
}

void SendLeftDrag(ControlRef target, int x, int y) {
    QWidget* widget = WidgetOf(target);
    const QPointF local(x, y);
    // No button causes a motion, so the first is NoButton; the left one is given as held, which is
    // what the widgets' mouseMoveEvent tests before it drags.
    QMouseEvent motion(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &motion);
}

void RequestClose(ControlRef window) {
    // The window deletes itself on close, but Qt puts that off to the event loop. Its reference
    // therefore still works right after this call, until events are processed.
    WidgetOf(ControlRef{window.window, 0})->close();
}

ControlRef ControlAt(ControlRef window, int x, int y) {
    WindowEntry& entry = WindowOf(window);
    QWidget* child = entry.widget->childAt(x, y);
    for (std::size_t i = 0; i < entry.controls.size(); ++i) {
        // Without a child at the point, null would match a slot whose control is gone, so it is
        // ruled out first. A point on the bare window then gives control 0.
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
    // A grid that holds the focus for its window counts: the window's key handler gets the keys.
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

int WindowAlpha(ControlRef window) {
    // Asks the widget and not the entry's alpha field, so the answer is what Qt holds.
    return AlphaOf(WindowOf(window).widget);
}

bool InShape(ControlRef window, int x, int y) {
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    // An empty mask means a window without a shape, where the whole rectangle counts. The
    // rectangle leaves out its far edge: at 100 by 50, the point 99, 49 is inside and 100, 50 is
    // not.
    return widget->rect().contains(x, y) &&
           (widget->mask().isEmpty() || widget->mask().contains(QPoint(x, y)));
}

bool IsFrameless(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool IsAlwaysOnTop(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

std::string Caption(ControlRef window) {
    return WidgetOf(ControlRef{window.window, 0})->windowTitle().toStdString();
}

int DeviceWidth(ControlRef ref) {
    const QWidget* widget = WidgetOf(ref);
    // With a scale of 1.5, a width of 101 makes 151.5 and is rounded to 152.
    return qRound(widget->width() * widget->devicePixelRatioF());
}

bool ChangeDisplayDensity(ControlRef /*window*/, int /*dotsPerInch*/) {
    return false;
}

FontInfo LabelFont(ControlRef label) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(label, &kind);
    // For a window WidgetOf does not set kind, which stays kLabel, so control 0 needs its own
    // test. The cast to LabelWidget below relies on both.
    if (kind != ControlKind::kLabel || label.control == 0) {
        Fail("not a label", label);
    }
    const auto* l = static_cast<LabelWidget*>(widget);
    // QFontInfo describes the font Qt really found, which can differ from the one asked for when
    // that is not installed.
    const QFontInfo info(l->font());
    FontInfo font{.family = info.family().toStdString(),
                  .pixelSize = info.pixelSize(),
                  .devicePixelSize = qRound(info.pixelSize() * widget->devicePixelRatioF()),
                  .bold = info.bold(),
                  .textColour = l->textColour,
                  .horizontal = Align::kNear,
                  .vertical = Align::kNear};
    // Near on both axes is the default set above; only a centre or far flag changes it.
    if (l->alignment.testFlag(Qt::AlignHCenter)) {
        font.horizontal = Align::kCentre;
    } else if (l->alignment.testFlag(Qt::AlignRight)) {
        font.horizontal = Align::kFar;
    }
    if (l->alignment.testFlag(Qt::AlignVCenter)) {
        font.vertical = Align::kCentre;
    } else if (l->alignment.testFlag(Qt::AlignBottom)) {
        font.vertical = Align::kFar;
    }
    return font;
}

std::string AccessibleName(ControlRef ref) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(ref));
    // Qt may have no accessible object for a widget; the name is then empty, just as for a widget
    // without a name.
    return accessible != nullptr ? accessible->text(QAccessible::Name).toStdString() : "";
}

bool AccessibleShowing(ControlRef ref) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(WidgetOf(ref));
    return accessible != nullptr && !accessible->state().invisible &&
           !accessible->state().offscreen;
}

bool CanNameControls() {
    return true;
}

bool BoxButtonsFollowLang() {
    return true;
}

// Draws the widget into an image and returns it row by row, so the pixel at x, y is element y *
// width + x. The image is in device pixels: a 100 by 50 widget at a scale of 2 gives 200 by 100,
// or 20000 colours. The drawing sends paint events, so grabbing a label also raises its
// PaintCount.
std::vector<Colour> Grab(ControlRef ref) {
    QWidget* widget = WidgetOf(ref);
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Colour> pixels;
    // The cast comes before the product, so the count is worked out in size_t and not in int.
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
    const auto found = TheHooks().paints.find(widget);
    // A label gets its entry at its first paint, so a missing one means 0. Looking it up with find
    // adds none, which matters because the filter connects its cleanup only when a count goes from
    // 0 to 1.
    return found != TheHooks().paints.end() ? found->second : 0;
}

void WatchGeometry(ControlRef window, void (*observer)(int, int, int, int)) {
    // One window is watched at a time, and a new call replaces the last. A null observer stops the
    // watching without looking the window up, so that works even when the window is already gone.
    TheHooks().watchedWindow =
        observer != nullptr ? WidgetOf(ControlRef{window.window, 0}) : nullptr;
    internal::TheObservers().geometry = observer;
}

}  // namespace testing

}  // namespace tk
