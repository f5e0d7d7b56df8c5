// Whole-window opacity, which any thread may change: changes from other threads are queued and
// applied on the GUI thread in the order they were made.
#include <QMetaObject>

#include "toolkit/qt/registry.h"

namespace tk {

using namespace detail;

namespace {

void ApplyAlpha(NativeHandle handle, int alpha) {
    if (WindowEntry* entry = EntryForHandle(handle)) {
        entry->alpha = alpha;
        // Platforms without a screen have no opacity to set, and say so on every call.
        if (HasVisibleDisplay()) {
            entry->widget->setWindowOpacity(alpha / 255.0);
        }
    }
}

// Applies the oldest queued change; every queued change posts one call of this.
void ApplyOldestAlpha() {
    std::pair<NativeHandle, int> change;
    {
        std::lock_guard lock(Kit().dispatchMutex);
        if (Kit().alphaQueue.empty()) {
            return;
        }
        change = Kit().alphaQueue.front();
        Kit().alphaQueue.pop_front();
    }
    ApplyAlpha(change.first, change.second);
}

}  // namespace

void detail::StopOpacityDispatch() {
    std::lock_guard lock(Kit().dispatchMutex);
    delete Kit().dispatcher;
    Kit().dispatcher = nullptr;
    Kit().alphaQueue.clear();
}

void SetWindowAlpha(NativeHandle window, int alpha) {
    Toolkit& kit = Kit();
    if (alpha < 0 || alpha > 255) {
        alpha = 255;
    }
    std::unique_lock lock(kit.dispatchMutex);
    // On the GUI thread with nothing queued the change applies at once, so a window made almost
    // transparent before it is shown never flashes opaque.
    if (IsGuiThread() && kit.alphaQueue.empty()) {
        lock.unlock();
        ApplyAlpha(window, alpha);
        return;
    }
    if (kit.dispatcher == nullptr) {
        return;
    }
    kit.alphaQueue.emplace_back(window, alpha);
    // A lambda without captures, not the function itself: the call object Qt allocates here then
    // holds no data that the GUI thread reads, so nothing crosses threads but through our queue.
    QMetaObject::invokeMethod(
        kit.dispatcher, [] { ApplyOldestAlpha(); }, Qt::QueuedConnection);
}

}  // namespace tk
