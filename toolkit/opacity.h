// Whole-window opacity as every backend shares it: the core checks the value and keeps the
// GUI-thread rule, the backend applies. Internal to the toolkit.
#pragma once

#include "toolkit/toolkit.h"

namespace tk::detail {

inline constexpr int kTransparent = 0;
inline constexpr int kOpaque = 255;

// ---- What each backend supplies (qt/opacity.cpp, win32/opacity.cpp) ----

// Sets the opacity of one of the program's windows now, on the GUI thread; a window that is gone
// is left alone.
void ApplyAlpha(NativeHandle window, int alpha);
// Whether changes queued by QueueAlpha still wait to be applied.
bool AlphaChangesWaiting();
// Hands the change to the GUI thread, behind those queued before it. Once the toolkit has ended
// the change is dropped.
void QueueAlpha(NativeHandle window, int alpha);

}  // namespace tk::detail
