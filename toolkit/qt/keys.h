// Qt's keys and modifiers in the toolkit's own terms, both ways. Internal to the Qt backend.
#pragma once

#include <Qt>

#include "toolkit/toolkit.h"

namespace tk::detail {

int ModifierBits(Qt::KeyboardModifiers modifiers);
// The platform-neutral virtual-key code of a Qt key; 0 for keys the game has no code for.
int VirtualKey(int qtKey);

}  // namespace tk::detail
