// The sentences a screen reader speaks during play: what a move key did, and a new game's tiles.
#pragma once

#include <string>

#include "engine/game_board.h"

namespace ui {

using Direction = engine::Direction;

// What a move key did, worked out from the board before it and after it (the new tile included):
// "Left: two 4s made 8; new 2 at row 3, column 1", or "Left: no move". The rules' own slide tells
// which tiles met, so the sentence follows the game whatever its rules.
std::string DescribeMove(const engine::GameBoard& rules, Direction direction,
                         const engine::BoardArray& before, const engine::BoardArray& after);

// "New game: 2 at row 1, column 3; 4 at row 2, column 1", the tiles in reading order.
std::string DescribeNewGame(const engine::BoardArray& cells);

}  // namespace ui
