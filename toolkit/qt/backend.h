// The Qt backend's registry of windows and controls, and the helpers every part of the backend
// shares. Internal to toolkit/qt/ (and the test hooks beside it): it includes Qt.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/exits.h"
#include "toolkit/platform.h"
#include "toolkit/qt/widgets.h"
#include "toolkit/toolkit.h"

namespace tk::detail {

struct ControlEntry {
    QPointer<QWidget> widget;
    ControlKind kind = ControlKind::kLabel;
    std::string name;
};

struct WindowEntry {
    int id = 0;
    QPointer<WindowWidget> widget;
    std::vector<ControlEntry> controls;  // control id n is controls[n - 1]
    bool positionChecked = false;
};

// Everything the toolkit keeps. Never destroyed: the process may end from any point (a fatal
// error, ExitProgram inside a handler), and nothing here needs tearing down for that.
struct Toolkit {
    QApplication* app = nullptr;
    std::vector<WindowEntry> windows;
    int nextWindowId = 1;
    std::thread::id guiThread;
    // Opacity changes from other threads wait in a queue of our own under the mutex; each one
    // posts one event to the dispatcher, which applies the oldest. So the hand-over is plain to
    // see, also for ThreadSanitizer, which cannot look into Qt's own queue.
    QObject* dispatcher = nullptr;
    std::mutex dispatchMutex;
    std::deque<std::pair<NativeHandle, int>> alphaQueue;
};

Toolkit& Kit();
QString ToQString(std::string_view text);
WindowEntry* FindWindowEntry(int id);
WindowEntry& WindowOf(ControlRef ref);
// The one place where a reference becomes a widget.
QWidget* WidgetOf(ControlRef ref, ControlKind* kind = nullptr);
// The reference of a window or control widget of the program; the null reference for any other.
ControlRef RefOf(const QWidget* widget);
WindowEntry* EntryForHandle(NativeHandle handle);
// Whether a person could see a box: the offscreen and minimal platforms have no screen.
bool HasVisibleDisplay();

// The window of a native handle, or nullptr when no window of the program has it.
QWidget* WindowForHandle(NativeHandle handle);
// The registry's side of a window going away: forget it, and end the loop if it was the last.
void ForgetWindow(int id);

// Ends the toolkit's opacity hand-over: changes still to come are dropped (opacity).
void StopOpacityDispatch();
// From now on Qt asks the toolkit first for the accessible interface of each of its widgets
// (accessibility). Once the application exists.
void InstallAccessibleFactory();

}  // namespace tk::detail
