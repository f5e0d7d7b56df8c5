// The event handlers of the main window and its controls, and the table that binds them to the
// names the form gives.
#pragma once

#include <span>

#include "toolkit/toolkit.h"

namespace app {

void OnMainWindowCreated();
void OnKeyReleased(int key, int modifiers);
void OnWindowPressed(int x, int y, int modifiers);
void OnUpClicked();
void OnDownClicked();

// Every handler the main window's form names, by that name.
std::span<const tk::HandlerEntry> Handlers();

}  // namespace app
