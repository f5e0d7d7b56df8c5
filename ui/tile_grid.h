// Building the board on the screen: the background colour and the 4 x 4 grid of tile labels.
#pragma once

#include "engine/game_board.h"
#include "toolkit/toolkit.h"

namespace ui {

// Paints the background label of the main window in the board's colour.
void ColourBackground(tk::ControlRef window);

// Copies the template label 16 times into grid[column][row], shows each copy and lays the copies
// out 10 pixels apart, column by column, top to bottom within a column.
void BuildTileGrid(tk::ControlRef window, engine::LabelArray& grid);

}  // namespace ui
