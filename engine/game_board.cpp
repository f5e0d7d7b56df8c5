// The board's life: construction, release, deep copy, taking the tile labels and starting a game.
#include "engine/game_board.h"

#include <utility>

namespace engine {

// The members are declared in the order the record is built: labels, cells, then the colour table,
// which InitColours fills last.
GameBoard::GameBoard()
    : tileLabels(LabelArray::Make({kBoardSize, kBoardSize})),
      cells(BoardArray::Make({kBoardSize, kBoardSize})),
      tileColours(ColourTable::Make({kColourEntries})) {
    InitColours();
}

void GameBoard::Destroy() {
    tileLabels.Release();
    cells.Release();
    tileColours.Release();
}

std::unique_ptr<GameBoard> GameBoard::Clone() const {
    auto copy = std::make_unique<GameBoard>();
    copy->tileLabels = tileLabels;
    copy->cells = cells;
    copy->scanCol = scanCol;
    copy->scanRow = scanRow;
    copy->tileColours = tileColours;
    return copy;
}

void GameBoard::Attach(const LabelArray& grid) {
    // The caller keeps its grid; the board works on a copy of the references.
    LabelArray labels = grid;
    tileLabels.Release();
    tileLabels = std::move(labels);
    SpawnTile();
    SpawnTile();
    Render();
}

void GameBoard::NewGame() {
    BoardArray empty = BoardArray::Make({kBoardSize, kBoardSize});
    cells.Release();
    cells = std::move(empty);
    SpawnTile();
    SpawnTile();
    Render();
}

}  // namespace engine
