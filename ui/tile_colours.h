// Tile colours that Render needs beyond the colour table itself.
#pragma once

#include "toolkit/toolkit.h"

namespace ui {

// The colour table ends at 2048, but play goes on after a win and two 2048 tiles can merge. Every
// larger tile gets this dark warm grey: darker than the gold of 2048, and the blue digits keep a
// contrast of about 3.9:1 on it, enough for text as large and bold as a tile's.
inline constexpr tk::Colour kBeyondTableColour = tk::Rgb(48, 46, 40);

}  // namespace ui
