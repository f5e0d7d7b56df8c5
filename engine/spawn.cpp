// Placing a new tile: a 2 or a 4, equally likely, in an empty cell drawn at random.
#include <algorithm>

#include "engine/game_board.h"

namespace engine {
namespace {

bool HasEmptyCell(const BoardArray& cells) {
    const std::int32_t* first = cells.Elements();
    return std::find(first, first + cells.Count(), 0) != first + cells.Count();
}

}  // namespace

void GameBoard::SpawnTile() {
    // Seeding on every call keeps the tiles of one game from following a single fixed sequence.
    tk::SeedRandom();
    // No move or new game spawns onto a full board; should one ever try, the draw below would
    // search forever, so it places nothing instead.
    if (!HasEmptyCell(cells)) {
        return;
    }
    int column = 0;
    int row = 0;
    // An occupied cell is drawn again from the same sequence, so every empty cell is equally
    // likely to be chosen.
    do {
        column = tk::RandomInt(1, kBoardSize);
        row = tk::RandomInt(1, kBoardSize);
    } while (cells(column, row) != 0);
    cells(column, row) = tk::RandomInt(1, 2) == 1 ? 2 : 4;
}

}  // namespace engine
