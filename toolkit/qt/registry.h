// The toolkit's registry of windows and controls, and the helpers every part of the Qt backend
// shares. Internal to toolkit/: it includes Qt.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"
#include "toolkit/qt/widgets.h"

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
    int alpha = 255;
    bool positionChecked = false;
};

// Everything the toolkit keeps. Never destroyed: the process may end from any point (a fatal
// error, ExitProgram inside a handler), and nothing here needs tearing down for that.
struct Toolkit {
    QApplication* app = nullptr;
    std::vector<WindowEntry> windows;
    int nextWindowId = 1;
    std::vector<void (*)()> exitRoutines;
    bool inFatal = false;
    std::thread::id guiThread;
    // Opacity changes from other threads wait in a queue of our own under the mutex; the
    // dispatcher's event only wakes the GUI thread. So the hand-over is plain to see, also for
    // ThreadSanitizer, which cannot look into Qt's own queue.
    QObject* dispatcher = nullptr;
    std::mutex dispatchMutex;
    std::deque<std::pair<NativeHandle, int>> alphaQueue;
    // Test hooks.
    int autoAnswer = testing::kLeaveOpen;
    std::vector<testing::ShownMessage> shown;
    void (*alphaObserver)(NativeHandle, int) = nullptr;
};

Toolkit& Kit();
QString ToQString(std::string_view text);
void PrintError(std::string_view message);
// A bad reference is fatal; the message names it.
[[noreturn]] void Fail(const char* what, ControlRef ref);
WindowEntry* FindWindowEntry(int id);
WindowEntry& WindowOf(ControlRef ref);
// The one place where a reference becomes a widget.
QWidget* WidgetOf(ControlRef ref, ControlKind* kind = nullptr);
WindowEntry* EntryForHandle(NativeHandle handle);
bool IsGuiThread();
// Whether a person could see a box: the offscreen and minimal platforms have no screen.
bool HasVisibleDisplay();

}  // namespace tk::detail
