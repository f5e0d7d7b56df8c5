// The answers of a build without X: no probe to close, nothing needs flushing or waiting for, and
// no window manager moves or shapes the window.
#include "toolkit/qt/x11.h"

namespace tk::detail {

void CloseDisplayProbe() {}
void FlushDisplay() {}
void AwaitWindowGeometry(QWidget*) {}
void AskForRealKeyReleases() {}
bool KeyReleasesAreReal() {
    return false;
}
void SyncWindowPosition(QWidget*) {}
bool CompositorRuns() {
    return false;
}
void ShapeInputOnly(QWidget*) {}
void TakeInputFocus(QWidget*, quint64) {}
HandOver StartManagedMove(QWidget*, QPointF) {
    return HandOver::kNoWindowManager;
}
void CancelManagedMove(QWidget*) {}
void SetFixedWindowHints(QWidget*) {}

}  // namespace tk::detail
