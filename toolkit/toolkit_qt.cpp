// The toolkit over Qt 6 Widgets: start-up and the ways out, the registry that turns references
// into widgets, properties, copies, message boxes, opacity, threads and fatal errors.
#include <QtGui/qguiapplication_platform.h>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/registry.h"
#include "toolkit/screen_geometry.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <xcb/xcb.h>
#define QUILLOMAR_HAS_XCB 1
#endif

namespace tk {
namespace detail {

// The instance is allocated once and never deleted, so detached threads and exit-time destructors
// can still reach it however the process ends.
Toolkit& Kit() {
    static Toolkit* kit = new Toolkit;
    return *kit;
}

// The length is passed along because a string_view need not end in a zero byte; the bytes are
// taken as UTF-8.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void PrintError(std::string_view message) {
    // The precision argument bounds the read, since the view may have no terminator.
    std::fprintf(stderr, "quillomar-2048: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    // Flushed here because several callers go straight on to std::_Exit, which need not write out
    // buffered output.
    std::fflush(stderr);
}

// Adds both ids to the message, cut to 127 characters if need be, and ends the program through
// FatalError. Callers rely on it not returning: none of them handles the case any further.
[[noreturn]] void Fail(const char* what, ControlRef ref) {
    char message[128];
    std::snprintf(message, sizeof message, "%s (window %d, control %d)", what, ref.window,
                  ref.control);
    FatalError(message);
}

// An entry whose widget is gone counts as absent, so callers can use the widget of whatever comes
// back. The pointer leads into the registry itself and dies when ForgetWindow erases that entry.
WindowEntry* FindWindowEntry(int id) {
    for (WindowEntry& entry : Kit().windows) {
        if (entry.id == id && entry.widget != nullptr) {
            return &entry;
        }
    }
    return nullptr;
}

// For references that must be valid: an unknown window ends the program, so there is no null case
// for the caller. Use FindWindowEntry where a missing window is a normal outcome.
WindowEntry& WindowOf(ControlRef ref) {
    WindowEntry* entry = FindWindowEntry(ref.window);
    if (entry == nullptr) {
        Fail("reference to a window that does not exist", ref);
    }
    return *entry;
}

// The one place where a reference becomes a widget.
QWidget* WidgetOf(ControlRef ref, ControlKind* kind) {
    WindowEntry& window = WindowOf(ref);
    // Control 0 stands for the window itself. The kind is left untouched here, so a caller must
    // test ref.control before it believes the kind it passed in.
    if (ref.control == 0) {
        return window.widget;
    }
    // Controls are numbered from 1: control 3 is controls[2]. The range test has to come first, as
    // the widget test indexes the vector with the same number.
    if (ref.control < 0 || ref.control > static_cast<int>(window.controls.size()) ||
        window.controls[ref.control - 1].widget == nullptr) {
        Fail("reference to a control that does not exist", ref);
    }
    const ControlEntry& control = window.controls[ref.control - 1];
    if (kind != nullptr) {
        *kind = control.kind;
    }
    return control.widget;
}

// Set once, before any other thread exists; a default id never equals a running thread's.
bool IsGuiThread() {
    return std::this_thread::get_id() == Kit().guiThread;
}

// Whether a person could see a box: the offscreen and minimal platforms have no screen.
bool HasVisibleDisplay() {
    // Errors can be raised before InitToolkit has run or after ReleaseToolkit, and without an
    // application no box can be shown.
    if (Kit().app == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Asking a widget for winId() creates its native window if it has none yet, so this belongs on the
// GUI thread. An unknown handle gives null rather than a fatal error, since a window may be gone
// by the time a queued change for it arrives.
WindowEntry* EntryForHandle(NativeHandle handle) {
    for (WindowEntry& entry : Kit().windows) {
        if (entry.widget != nullptr && entry.widget->winId() == handle) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace detail

using namespace detail;

namespace {

using detail::ButtonWidget;
using detail::EventHandlers;
using detail::LabelWidget;
using detail::WindowWidget;

// Each geometry change reaches the display server before the next one, so a run of them is seen
// as motion rather than one jump at the end.
void FlushDisplay() {
#ifdef QUILLOMAR_HAS_XCB
    // Only the xcb platform has an X11 connection to flush; elsewhere the call does nothing.
    if (Kit().app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_flush(x11->connection());
    }
#endif
}

#ifdef QUILLOMAR_HAS_XCB
using DisplayProbe = xcb_connection_t*;
#else
using DisplayProbe = void*;
#endif

// Whether the platform Qt will pick can start. Qt itself aborts when it cannot; this finds out
// first so the player gets one clear line instead.
bool DisplayAvailable(std::string* why, [[maybe_unused]] DisplayProbe* probe) {
    // The first platform named, without its options: "xcb:option;offscreen" is "xcb".
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (char separator : {';', ':'}) {
        if (const qsizetype at = platform.indexOf(separator); at >= 0) {
            platform.truncate(at);
        }
    }
    platform = platform.trimmed();
    if (platform.isEmpty()) {
#ifdef QUILLOMAR_HAS_XCB
        // Wayland is assumed only when DISPLAY is empty and WAYLAND_DISPLAY is set. With both set
        // the X server is probed; with neither, the xcb branch below reports that DISPLAY is
        // missing.
        platform = qEnvironmentVariableIsEmpty("DISPLAY") &&
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                       ? "wayland"
                       : "xcb";
#else
        return true;
#endif
    }
    if (platform == "xcb") {
#ifdef QUILLOMAR_HAS_XCB
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty()) {
            *why = "no display: DISPLAY is not set";
            return false;
        }
        // Kept open until Qt has its own connection: a server whose last client leaves resets
        // itself, and Qt would then wait for the reset or be refused.
        *probe = xcb_connect(display.constData(), nullptr);
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for; a null test would not catch it. On failure the caller ends the process, which also
        // closes the probe.
        if (xcb_connection_has_error(*probe) != 0) {
            *why = "cannot open display " + display.toStdString();
            return false;
        }
        return true;
#endif
    }
    // For Wayland only the variable is tested and no connection is tried. Other platform names,
    // offscreen among them, pass without a check.
    if (platform == "wayland" && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *why = "no display: WAYLAND_DISPLAY is not set";
        return false;
    }
    return true;
}

// Installed before the QApplication is made, so Qt's own start-up messages come through here as
// well.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt would abort; the player gets the same clean end as any other fatal error.
        PrintError("fatal error: " + message.toStdString());
        // Ends at once, without exit routines or destructors, because Qt's state can no longer be
        // relied on after a fatal message.
        std::_Exit(-1);
    }
    // Platforms without a screen report each feature they lack; that is expected, not a fault.
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        // This test comes after the fatal one, so a fatal message is never swallowed by its
        // wording.
        return;
    }
    // Debug and info messages are dropped; only warnings and critical messages reach stderr.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

void RunExitRoutines() {
    // Emptied before the routines run, so no way of ending can run them twice.
    std::vector<void (*)()> routines;
    // A routine that itself calls ExitProgram finds the list empty, and one that registers another
    // routine adds it to the new list, which this pass does not run.
    routines.swap(Kit().exitRoutines);
    // Routines run in the order they were registered.
    for (auto routine : routines) {
        routine();
    }
}

// A handle that matches no window is ignored, and the observer is not told. Otherwise the value is
// recorded in the entry even where no opacity can be set, and the observer hears of it on every
// platform.
void ApplyAlpha(NativeHandle handle, int alpha) {
    if (WindowEntry* entry = EntryForHandle(handle)) {
        entry->alpha = alpha;
        // Platforms without a screen have no opacity to set, and say so on every call.
        if (HasVisibleDisplay()) {
            // Qt takes opacity from 0.0 to 1.0: 255 becomes 1.0 and 51 becomes 0.2.
            entry->widget->setWindowOpacity(alpha / 255.0);
        }
        if (Kit().alphaObserver != nullptr) {
            Kit().alphaObserver(handle, alpha);
        }
    }
}

// Applies the opacity changes other threads queued, in the order they were made.
void ApplyQueuedAlpha() {
    // One posted call empties the whole queue, so calls posted for later changes may find nothing
    // and return at once.
    for (;;) {
        std::pair<NativeHandle, int> change;
        {
            // The lock covers only taking one change out. It is released before ApplyAlpha, so
            // other threads can go on queueing and an observer may call SetWindowAlpha, which
            // takes the same mutex.
            std::lock_guard lock(Kit().dispatchMutex);
            if (Kit().alphaQueue.empty()) {
                return;
            }
            change = Kit().alphaQueue.front();
            Kit().alphaQueue.pop_front();
        }
        ApplyAlpha(change.first, change.second);
    }
}

// Ends the toolkit after the message loop: the windows that are left, then Qt itself. A fade
// step still running finds the dispatcher gone and its change is dropped.
void ReleaseToolkit() {
    Toolkit& kit = Kit();
    // Nothing to release if the toolkit was never started or has already been released.
    if (kit.app == nullptr) {
        return;
    }
    {
        // SetWindowAlpha tests the dispatcher and posts to it under this same mutex, so the object
        // cannot vanish between its test and its post.
        std::lock_guard lock(kit.dispatchMutex);
        delete kit.dispatcher;
        kit.dispatcher = nullptr;
    }
    // The loop walks a copy because ForgetWindow erases from kit.windows. QPointer turns null when
    // its widget dies, so a window that went down with another one is not deleted twice.
    std::vector<QPointer<WindowWidget>> windows;
    for (const WindowEntry& entry : kit.windows) {
        windows.push_back(entry.widget);
    }
    for (const auto& window : windows) {
        delete window.data();
    }
    // Qt requires widgets to be destroyed before the QApplication, hence this order.
    delete kit.app;
    kit.app = nullptr;
}

// Looks the handler up by name and stores it in the slot for the event. The first entry with the
// name decides: if its function type does not suit the event the result is false, even if a later
// entry of the same name would fit.
bool BindHandler(const Binding& binding, std::span<const HandlerEntry> handlers,
                 EventHandlers& target) {
    for (const HandlerEntry& entry : handlers) {
        if (entry.name != binding.handler) {
            continue;
        }
        switch (binding.event) {
            case Event::kCreated:
            case Event::kClicked: {
                auto* plain = std::get_if<PlainHandler>(&entry.function);
                if (plain == nullptr) {
                    return false;
                }
                (binding.event == Event::kCreated ? target.created : target.clicked) = *plain;
                return true;
            }
            case Event::kKeyReleased: {
                auto* key = std::get_if<KeyHandler>(&entry.function);
                if (key == nullptr) {
                    return false;
                }
                target.keyReleased = *key;
                return true;
            }
            case Event::kLeftPressed:
            case Event::kLeftReleased:
            case Event::kRightPressed:
            case Event::kRightReleased: {
                auto* mouse = std::get_if<MouseHandler>(&entry.function);
                if (mouse == nullptr) {
                    return false;
                }
                // The slot is picked by distance from kLeftPressed, so this array must keep the
                // order of the enum and the four mouse events must stay consecutive there.
                // kLeftPressed gives index 0, kLeftReleased index 1.
                MouseHandler* targets[] = {&target.leftPressed, &target.leftReleased,
                                           &target.rightPressed, &target.rightReleased};
                *targets[static_cast<int>(binding.event) - static_cast<int>(Event::kLeftPressed)] =
                    *mouse;
                return true;
            }
        }
    }
    // Reached when no entry has the name, or when the event is none of those handled above.
    return false;
}

// Resolves the bindings of one window or control before its widget is built, so a bad form stops
// the program at load time rather than at the first click. Two bindings for the same event leave
// the later one in force.
EventHandlers BindAll(std::string_view owner, std::span<const Binding> bindings,
                      std::span<const HandlerEntry> handlers) {
    EventHandlers bound;
    for (const Binding& binding : bindings) {
        if (!BindHandler(binding, handlers, bound)) {
            FatalError("the window cannot be loaded: " + std::string(owner) +
                       " names a handler that is missing or of the wrong kind: " +
                       std::string(binding.handler));
        }
    }
    return bound;
}

// Builds one control from its form. Colours, alignment and word wrap are applied to labels only; a
// button takes just its text and font. Without a font in the form the widget keeps the one Qt
// gives it.
QWidget* CreateControl(WindowWidget* window, const ControlForm& form,
                       const EventHandlers& handlers) {
    QWidget* widget = nullptr;
    if (form.kind == ControlKind::kLabel) {
        auto* label = new LabelWidget(window, handlers);
        label->text = ToQString(form.text);
        label->textColour = form.textColour;
        label->backColour = form.backColour;
        label->alignment = detail::ToQtAlignment(form.horizontal, form.vertical);
        label->wordWrap = form.wordWrap;
        if (form.font) {
            label->setFont(detail::ToQFont(*form.font));
        }
        widget = label;
    } else {
        auto* button = new ButtonWidget(window, handlers);
        button->setText(ToQString(form.text));
        if (form.font) {
            button->setFont(detail::ToQFont(*form.font));
        }
        widget = button;
    }
    // Negative sizes count as 0, as they do in WriteProperty; the position is taken as it stands,
    // relative to the window.
    widget->setGeometry(form.left, form.top, std::max(form.width, 0), std::max(form.height, 0));
    // The window is not up yet. An explicit hide now keeps the control hidden when the window is
    // shown later, while the others appear with it.
    widget->setVisible(form.visible);
    return widget;
}

int AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return kAnswerOk;
        case QMessageBox::Cancel:
            return kAnswerCancel;
        case QMessageBox::Retry:
            return kAnswerRetry;
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        default:
            return kAnswerCancel;
    }
}

// The reverse of AnswerOf. A value it does not know becomes Cancel, and RunBox then presses that
// button only if the box has one.
QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
        case kAnswerOk:
            return QMessageBox::Ok;
        case kAnswerRetry:
            return QMessageBox::Retry;
        case kAnswerYes:
            return QMessageBox::Yes;
        case kAnswerNo:
            return QMessageBox::No;
        default:
            return QMessageBox::Cancel;
    }
}

// Before the program first reads or writes a shown window's place, Qt's idea of it is checked
// against the display server once: a window manager taking the window in can leave Qt believing
// it stands at 0, 0. Afterwards Qt keeps track itself; checking every time would race the window
// manager's own handling of the program's moves.
void TrustWindowPosition(WindowEntry& window) {
    // A hidden window is skipped with its flag still clear, so the one check waits for the first
    // access after the window is shown.
    if (!window.positionChecked && window.widget->isVisible()) {
        window.positionChecked = true;
        detail::SyncWindowPosition(window.widget);
    }
}

// Shows a box and waits for it. Tests may have every box answered as soon as it is up.
QMessageBox::StandardButton RunBox(QMessageBox& box, ControlRef owner, int flags) {
    // The record is made before exec(), which blocks until the box is answered, so what was shown
    // is known while the box is still open. Modality must therefore be set before this function is
    // called.
    testing::ShownMessage seen{.text = box.text().toStdString(),
                               .title = box.windowTitle().toStdString(),
                               .flags = flags,
                               .owner = owner,
                               .buttons = {},
                               .informationIcon = box.icon() == QMessageBox::Information,
                               .modal = box.isModal()};
    for (QAbstractButton* button : box.buttons()) {
        seen.buttons.push_back(button->text().toStdString());
    }
    Kit().shown.push_back(std::move(seen));
    // The answer is queued, not given here, so that exec()'s own event loop delivers it once the
    // box is running.
    if (const int answer = Kit().autoAnswer; answer != testing::kLeaveOpen) {
        QMetaObject::invokeMethod(
            &box,
            [&box, answer] {
                if (answer == testing::kCloseBox) {
                    box.close();
                } else if (QAbstractButton* button = box.button(ButtonOf(answer))) {
                    // If the box lacks the wanted button nothing is pressed, and the box stays
                    // open.
                    button->click();
                }
            },
            Qt::QueuedConnection);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

}  // namespace

// ---- Start-up and the ways out ----

int RunProgram(int (*programMain)()) {
    // The order matters: exit routines run while the windows and Qt still exist, and only then is
    // the toolkit taken down. A program that leaves through ExitProgram does not come back here.
    const int code = programMain();
    RunExitRoutines();
    ReleaseToolkit();
    std::fflush(stdout);
    return code;
}

void InitToolkit() {
    Toolkit& kit = Kit();
    // A second call does nothing, so the one application object and its dispatcher stay in place.
    if (kit.app != nullptr) {
        return;
    }
    qInstallMessageHandler(QtMessages);
    std::string why;
    DisplayProbe probe = nullptr;
    if (!DisplayAvailable(&why, &probe)) {
        PrintError("cannot start: " + why);
        std::_Exit(-1);
    }
    // The program takes no command line: Qt sees only the program's name.
    static int argc = 1;
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals of this function.
    static char name[] = "quillomar-2048";
    static char* argv[] = {name, nullptr};
    kit.app = new QApplication(argc, argv);
#ifdef QUILLOMAR_HAS_XCB
    // Qt has its own connection by now, so the probe is no longer needed to keep the server from
    // resetting.
    if (probe != nullptr) {
        xcb_disconnect(probe);
    }
#endif
    // Qt is not to quit by itself when the last window closes; ForgetWindow decides that from the
    // registry.
    kit.app->setQuitOnLastWindowClosed(false);
    kit.guiThread = std::this_thread::get_id();
    // The object belongs to this thread, so calls queued to it from other threads run here, in the
    // message loop.
    kit.dispatcher = new QObject;
    // Message-box buttons in the player's language, where Qt ships a translation.
    auto* translator = new QTranslator(kit.app);
    // If no file matches the locale, load() returns false and the buttons keep Qt's built-in
    // texts. The application owns the translator either way.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

// Registering the same routine twice keeps one entry, in its first position, so it runs once.
void AddExitRoutine(void (*routine)()) {
    for (auto existing : Kit().exitRoutines) {
        if (existing == routine) {
            return;
        }
    }
    Kit().exitRoutines.push_back(routine);
}

// Builds the window and its controls, registers them, sets the caller's variable, runs the
// creation handler and then shows the window. The variable is written before the handler runs
// because the handler may already use it to reach the window.
void LoadWindow(ControlRef& variable, const WindowForm& form,
                std::span<const HandlerEntry> handlers) {
    Toolkit& kit = Kit();
    if (kit.app == nullptr) {
        FatalError("the window cannot be loaded: the toolkit is not started");
    }
    auto* window = new WindowWidget(form, BindAll(form.name, form.bindings, handlers));
    // Ids only count up, so a reference to a forgotten window does not match one loaded later.
    window->id = kit.nextWindowId++;
    window->setWindowTitle(ToQString(form.caption));
    window->SetSize(QSize(std::max(form.width, 0), std::max(form.height, 0)));
    int left = form.left;
    int top = form.top;
    // The form's own place is ignored here. On a screen 1920 wide a form 400 wide gets left = 760;
    // a half pixel is cut off, and a form wider than the screen gets a negative left.
    if (form.startCentred) {
        left = static_cast<int>((ScreenWidth() - form.width) / 2.0);
        top = static_cast<int>((ScreenHeight() - form.height) / 2.0);
    }
    // Places in forms count from the primary screen's corner, while Qt counts from the corner of
    // the whole desktop.
    window->move(QPoint(left, top) + ScreenOrigin());

    WindowEntry entry{.id = window->id, .widget = window, .controls = {}, .alpha = 255};
    for (const ControlForm& control : form.controls) {
        QWidget* widget =
            CreateControl(window, control, BindAll(control.name, control.bindings, handlers));
        // The position in this list is the control's number, so the first control in the form
        // becomes control 1.
        entry.controls.push_back({widget, control.kind, std::string(control.name)});
    }
    // The form lists the top of the stacking order first.
    for (const ControlEntry& control : entry.controls) {
        // Each call sends its control to the very bottom. For a form listing A, B, C the last call
        // puts C below the others, which leaves A on top.
        control.widget->lower();
    }
    // The entry is moved away here, so its controls must not be read through it afterwards.
    kit.windows.push_back(std::move(entry));
    const ControlRef ref{window->id, 0};
    variable = ref;

    window->winId();  // the native window exists before the creation handler asks for it
    if (form.borderless) {
        detail::SetFixedWindowHints(window);
    }
    if (window->Handlers().created != nullptr) {
        window->Handlers().created();
    }
    // The creation handler may have closed the window, which would leave the local pointer
    // dangling. The registry is asked by id before the window is touched again.
    if (FindWindowEntry(ref.window) != nullptr) {
        window->show();
        FocusWindow(ref);
    }
}

// Gives the first live control with the name; an unknown name ends the program. Copies made by
// CopyControl are stored without a name, so looking up a template's name still finds the template.
ControlRef FindControl(ControlRef window, std::string_view name) {
    WindowEntry& entry = WindowOf(window);
    for (std::size_t i = 0; i < entry.controls.size(); ++i) {
        if (entry.controls[i].name == name && entry.controls[i].widget != nullptr) {
            return ControlRef{window.window, static_cast<std::int32_t>(i + 1)};
        }
    }
    FatalError("no control named " + std::string(name));
}

void RunMessageLoop() {
    bool any = false;
    for (const WindowEntry& entry : Kit().windows) {
        any = any || entry.widget != nullptr;
    }
    // Without a window nothing would be left to trigger the quit in ForgetWindow, and a quit
    // requested before exec() starts has no effect, so the loop is not entered at all.
    if (any) {
        QApplication::exec();
    }
}

QWidget* detail::WindowForHandle(NativeHandle handle) {
    WindowEntry* entry = EntryForHandle(handle);
    return entry != nullptr ? entry->widget.data() : nullptr;
}

// Removes the entry and, when no live window is left, asks the message loop to end; RunMessageLoop
// then returns to the program.
void detail::ForgetWindow(int id) {
    auto& windows = Kit().windows;
    std::erase_if(windows, [id](const WindowEntry& entry) { return entry.id == id; });
    bool any = false;
    for (const WindowEntry& entry : windows) {
        any = any || entry.widget != nullptr;
    }
    if (!any) {
        QCoreApplication::quit();
    }
}

void ExitProgram(int code) {
    // Routines come before the flushes so that whatever they print is written too; std::_Exit
    // would not do it.
    RunExitRoutines();
    std::fflush(stdout);
    std::fflush(stderr);
    FlushDisplay();
    // Widgets are not torn down from inside their own event handlers; the process's end frees
    // them, and the other threads (a fade step, say) end with it.
    std::_Exit(code);
}

// Reports the error on stderr, shows a box if one can be seen, and ends the process. It may be
// called from any thread and before the toolkit has started; in those cases only the printed line
// appears.
void FatalError(std::string_view message) {
    Toolkit& kit = Kit();
    // Cleared first, so that an ExitProgram reached while the box is open runs none of them.
    kit.exitRoutines.clear();
    PrintError("fatal error: " + std::string(message));
    // A second error raised while the box is up must not open another one, and Qt widgets may be
    // used on the GUI thread only.
    if (!kit.inFatal && IsGuiThread() && HasVisibleDisplay()) {
        kit.inFatal = true;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillomar_2048"),
                        QStringLiteral("A fatal error has occurred and the program will end:\n") +
                            ToQString(message),
                        QMessageBox::Ok);
        RunBox(box, ControlRef{}, 0x10);
    }
    std::_Exit(-1);
}

// ---- Windows and controls ----

std::int32_t ReadProperty(ControlRef ref, int property) {
    // Just a starting value: WidgetOf leaves it alone for a window, so isWindow is tested before
    // kind below.
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    const bool isWindow = ref.control == 0;
    if (isWindow && (property == prop::kLeft || property == prop::kTop)) {
        TrustWindowPosition(WindowOf(ref));
    }
    // A window's place counts from the primary screen's corner.
    const QPoint origin = isWindow ? ScreenOrigin() : QPoint();
    switch (property) {
        case prop::kLeft:
            // With the primary screen's corner at x = 1920, a window that Qt places at 2020 reads
            // as 100. For a control the origin is 0, 0.
            return widget->x() - origin.x();
        case prop::kTop:
            return widget->y() - origin.y();
        case prop::kWidth:
            return widget->width();
        case prop::kHeight:
            return widget->height();
        case prop::kVisible:
            // isHidden() asks whether the widget itself was hidden, so a control reads 1 even
            // while its window is not on screen; isVisible() would give 0 there.
            return widget->isHidden() ? 0 : 1;
        case prop::kBackColour:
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

void WriteProperty(ControlRef ref, int property, std::int32_t value) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    const bool isWindow = ref.control == 0;
    // Moving along one axis hands the other coordinate back to Qt, so a wrong idea of the top
    // would shift the window when only its left is written.
    if (isWindow && (property == prop::kLeft || property == prop::kTop)) {
        TrustWindowPosition(WindowOf(ref));
    }
    const int size = std::max(value, 0);  // every size down to 0; below it counts as 0
    const QPoint origin = isWindow ? ScreenOrigin() : QPoint();
    switch (property) {
        case prop::kLeft:
            widget->move(value + origin.x(), widget->y());
            break;
        case prop::kTop:
            widget->move(widget->x(), value + origin.y());
            break;
        case prop::kWidth:
        case prop::kHeight: {
            // Only one side changes; the other is read back from the widget.
            const QSize newSize = property == prop::kWidth ? QSize(size, widget->height())
                                                           : QSize(widget->width(), size);
            if (isWindow) {
                static_cast<WindowWidget*>(widget)->SetSize(newSize);
            } else {
                widget->resize(newSize);
            }
            break;
        }
        case prop::kVisible:
            widget->setVisible(value != 0);
            break;
        case prop::kBackColour:
            if (isWindow) {
                static_cast<WindowWidget*>(widget)->SetBackColour(value);
            } else if (kind == ControlKind::kLabel) {
                // The colour is a plain field, so the label has to be told to repaint.
                static_cast<LabelWidget*>(widget)->backColour = value;
                widget->update();
            } else {
                Fail("property not writable as a number", ref);
            }
            break;
        default:
            Fail("property not writable as a number", ref);
    }
    // The comparison needs the four geometry properties to be numbered up to kHeight and the
    // others above it.
    if (isWindow && property <= prop::kHeight) {
        FlushDisplay();
    }
}

void WriteProperty(ControlRef ref, int property, std::string_view text) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    // Text has a single property, and the reference is resolved first, so a bad reference is
    // reported ahead of a bad property.
    if (property != prop::kText) {
        Fail("property not writable as text", ref);
    }
    if (ref.control == 0) {
        widget->setWindowTitle(ToQString(text));
    } else if (kind == ControlKind::kLabel) {
        static_cast<LabelWidget*>(widget)->SetText(ToQString(text));
    } else {
        static_cast<ButtonWidget*>(widget)->setText(ToQString(text));
    }
}

std::string ReadText(ControlRef ref, int property) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    if (property != prop::kText) {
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

// Makes a hidden control of the same kind, look, place and handlers in the template's window. The
// result is true whenever the function returns, as a bad template ends the program instead.
bool CopyControl(ControlRef templateRef, ControlRef& copy) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* source = WidgetOf(templateRef, &kind);
    if (templateRef.control == 0) {
        Fail("a window cannot be copied as a control", templateRef);
    }
    WindowEntry& window = WindowOf(templateRef);
    QWidget* widget = nullptr;
    if (kind == ControlKind::kLabel) {
        const auto* from = static_cast<LabelWidget*>(source);
        auto* label = new LabelWidget(window.widget, from->handlers);
        label->text = from->text;
        label->textColour = from->textColour;
        label->backColour = from->backColour;
        label->alignment = from->alignment;
        label->wordWrap = from->wordWrap;
        widget = label;
    } else {
        const auto* from = static_cast<ButtonWidget*>(source);
        auto* button = new ButtonWidget(window.widget, from->handlers);
        button->setText(from->text());
        widget = button;
    }
    widget->setFont(source->font());
    widget->setGeometry(source->geometry());
    widget->hide();
    // The copy goes directly beneath its template, so each new copy lies above the earlier ones.
    widget->stackUnder(source);
    window.controls.push_back({widget, kind, std::string()});
    // Numbers start at 1, so the new size is the new control's number: with 16 controls before,
    // the copy is control 17.
    copy = ControlRef{templateRef.window, static_cast<std::int32_t>(window.controls.size())};
    return true;
}

void SetAccessibleName(ControlRef ref, std::string_view name) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    // The test of ref.control is essential: for a window, kind still holds its starting value
    // kLabel, and the cast would treat the window as a label.
    if (ref.control != 0 && kind == ControlKind::kLabel) {
        static_cast<LabelWidget*>(widget)->SetAccessiblePrefix(ToQString(name));
    } else {
        widget->setAccessibleName(ToQString(name));
    }
}

// Sets both coordinates in one step, where two property writes would show the window in between.
// As neither old coordinate is read, the position check made by WriteProperty is not needed.
void MoveControl(ControlRef ref, int left, int top) {
    if (ref.control == 0) {
        WidgetOf(ref)->move(QPoint(left, top) + ScreenOrigin());
        FlushDisplay();
    } else {
        WidgetOf(ref)->move(left, top);
    }
}

// The low four bits of flags choose the buttons and the next four the icon: 0x24 is 4 plus 0x20, a
// question with Yes and No. An unlisted button value gives a lone OK, an unlisted icon value no
// icon.
int ShowMessage(std::string_view text, int flags, std::string_view title, ControlRef owner) {
    QWidget* parent = owner.IsNull() ? nullptr : WidgetOf(owner);
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (flags & 0x0F) {
        case 1:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case 3:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case 4:
            buttons = QMessageBox::Yes | QMessageBox::No;
            // There is no Cancel here, so closing the box counts as No.
            escape = QMessageBox::No;
            break;
        case 5:
            buttons = QMessageBox::Retry | QMessageBox::Cancel;
            break;
        default:
            buttons = QMessageBox::Ok;
            escape = QMessageBox::Ok;
            break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
        case 0x10:
            icon = QMessageBox::Critical;
            break;
        case 0x20:
            icon = QMessageBox::Question;
            break;
        case 0x30:
            icon = QMessageBox::Warning;
            break;
        case 0x40:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    QMessageBox box(icon, ToQString(title), ToQString(text), buttons, parent);
    // With an owner the box blocks that window; without one it blocks the whole application.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.setEscapeButton(escape);
    const QMessageBox::StandardButton answer = RunBox(box, owner, flags);
    // Closing the box any other way counts as its escape answer.
    return AnswerOf(answer == QMessageBox::NoButton ? escape : answer);
}

int ScreenWidth() {
    return QGuiApplication::primaryScreen()->geometry().width();
}
int ScreenHeight() {
    return QGuiApplication::primaryScreen()->geometry().height();
}

// The control part of the reference is ignored, so a reference to a control gives the handle of
// its window.
NativeHandle WindowHandle(ControlRef window) {
    return static_cast<NativeHandle>(WidgetOf(ControlRef{window.window, 0})->winId());
}

void FocusWindow(ControlRef window) {
    QWidget* widget = WidgetOf(ControlRef{window.window, 0});
    widget->activateWindow();
    widget->setFocus(Qt::ActiveWindowFocusReason);
}

void SetWindowAlpha(NativeHandle window, int alpha) {
    Toolkit& kit = Kit();
    // Values out of range mean opaque: -1 and 300 both become 255.
    if (alpha < 0 || alpha > 255) {
        alpha = 255;
    }
    std::unique_lock lock(kit.dispatchMutex);
    // On the GUI thread with nothing queued the change applies at once, so a window made almost
    // transparent before it is shown never flashes opaque.
    if (IsGuiThread() && kit.alphaQueue.empty()) {
        // Released first, because ApplyAlpha may call an observer that sets an opacity again. The
        // empty-queue test above keeps the order: applied directly, a new change would be
        // overwritten by older ones still waiting.
        lock.unlock();
        ApplyAlpha(window, alpha);
        return;
    }
    // There is no dispatcher before start-up or after release, and the change is then dropped.
    if (kit.dispatcher == nullptr) {
        return;
    }
    kit.alphaQueue.emplace_back(window, alpha);
    // Posted with the mutex still held, so ReleaseToolkit cannot delete the dispatcher in the
    // meantime.
    QMetaObject::invokeMethod(
        kit.dispatcher, [] { ApplyQueuedAlpha(); }, Qt::QueuedConnection);
}

// ---- Threads and time ----

bool StartThread(void (*routine)()) {
    try {
        // The thread is detached and never joined; it ends with its routine or with the process.
        // An exception that escapes the routine is not caught here and terminates the program.
        std::thread(routine).detach();
        return true;
    } catch (const std::system_error&) {
        // The std::thread constructor throws this when the system cannot start another thread.
        return false;
    }
}

void SleepMs(int milliseconds) {
    // Negative times count as 0. The calling thread is blocked, so on the GUI thread no events are
    // handled meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
}

}  // namespace tk
