// Whole-window opacity on Qt: changes from other threads wait in a queue of our own and are
// applied on the GUI thread, oldest first. The value and the thread are checked in the core.
#include <QMetaObject>

#include "toolkit/qt/backend.h"

namespace tk::detail {
namespace {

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

void ApplyAlpha(NativeHandle window, int alpha) {
    // Platforms without a screen only keep the value, and their complaint that they cannot show
    // it, made on every call, is not passed on (lifecycle.cpp).
    if (WindowEntry* entry = EntryForHandle(window)) {
        entry->widget->setWindowOpacity(alpha / 255.0);
    }
}

bool AlphaChangesWaiting() {
    std::lock_guard lock(Kit().dispatchMutex);
    return !Kit().alphaQueue.empty();
}

void QueueAlpha(NativeHandle window, int alpha) {
    Toolkit& kit = Kit();
    std::lock_guard lock(kit.dispatchMutex);
    if (kit.dispatcher == nullptr) {
        return;
    }
    kit.alphaQueue.emplace_back(window, alpha);
    // A lambda without captures, not the function itself: the call object Qt allocates here then
    // holds no data that the GUI thread reads, so nothing crosses threads but through our queue.
    QMetaObject::invokeMethod(
        kit.dispatcher, [] { ApplyOldestAlpha(); }, Qt::QueuedConnection);
}

void StopOpacityDispatch() {
    std::lock_guard lock(Kit().dispatchMutex);
    delete Kit().dispatcher;
    Kit().dispatcher = nullptr;
    Kit().alphaQueue.clear();
}

}  // namespace tk::detail
