// Qt's keys and modifiers in the toolkit's own terms, both ways. Internal to the Qt backend.
#pragma once

#include <Qt>

#include "toolkit/toolkit.h"

namespace tk::detail {

int ModifierBits(Qt::KeyboardModifiers modifiers);
// The platform-neutral virtual-key code of a Qt key; 0 for keys the game has no code for.
int VirtualKey(int qtKey);
// The same, where a letter of a non-Latin script gets the code of the Latin letter on the same
// key, found by the key's place on the keyboard, as Windows' virtual-key codes do.
int VirtualKey(int qtKey, quint32 nativeScanCode);

}  // namespace tk::detail
