// The board object: the whole state of a game and every game action, reached through the class's
// virtual functions. They are declared in slot order, and the operations call one another through
// them too, so the table alone decides what runs.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/line.h"
#include "toolkit/array.h"
#include "toolkit/toolkit.h"

namespace engine {

using BoardArray = tk::Array<std::int32_t>;    // 4 x 4 cells, [column][row], 0 = empty
using LabelArray = tk::Array<tk::ControlRef>;  // 4 x 4 tile labels, indexed like the cells
using ColourTable = tk::Array<tk::Colour>;     // 2048 entries, by tile value; entry 1 = empty

inline constexpr int kBoardSize = 4;
inline constexpr int kColourEntries = 2048;

enum Outcome : int { kPlayOn = 0, kLost = 1, kWon = 2 };

// The edge the tiles of a move gather at.
enum class Direction { kUp, kDown, kLeft, kRight };

class GameBoard {
  public:
    // Empty cells, null label references, the colour table filled.
    GameBoard();
    GameBoard(const GameBoard&) = delete;
    GameBoard& operator=(const GameBoard&) = delete;

    // --- The slot table, in slot order. Defined in engine/game_board.cpp (0-3), engine/spawn.cpp
    // (4), ui/board_render.cpp (5: drawing is the presentation layer's), engine/moves.cpp (6-11)
    // and engine/outcome.cpp (12) ---
    virtual void Destroy();                            // 0: release the three arrays
    virtual std::unique_ptr<GameBoard> Clone() const;  // 1: deep copy of the record
    virtual void Attach(const LabelArray& grid);       // 2: copy the labels, two tiles, draw
    virtual void NewGame();                            // 3: empty board, two tiles, draw
    virtual void SpawnTile();                          // 4: a 2 or a 4 into a random empty cell
    virtual void Render();                             // 5: every cell into its label
    virtual void MoveUp();                             // 6
    virtual void MergeLine(Line& line) const;          // 7: drop zeros, merge equal neighbours
    virtual void PadLine(Line& line) const;            // 8: zeros in front up to four members
    virtual void MoveDown();                           // 9
    virtual void MoveLeft();                           // 10
    virtual void MoveRight();                          // 11
    virtual int CheckOutcome();                        // 12: kPlayOn, kLost or kWon

    virtual ~GameBoard() = default;

    LabelArray tileLabels;
    BoardArray cells;
    std::int32_t scanCol = 0;  // column cursor of the loops of Render, the moves, CheckOutcome
    std::int32_t scanRow = 0;  // row cursor of the same loops
    ColourTable tileColours;

  private:
    // Defined in ui/tile_colours.cpp, with the colours.
    void InitColours();

    // What all four moves do: slide the cells that way, spawn a tile if any cell changed, draw.
    void MoveTowards(Direction direction);
};

// Slides every line of `cells` towards one edge with the rules' own line operations: each column
// (up, down) or row (left, right) is lifted out, merged by MergeLine, pushed to the far end by
// PadLine for down and right, and written back. The loops that lift a line out count in the two
// cursors. A move slides the board's own cells with its own cursors; the screen reader slides a
// copy to tell what a move did. Returns whether any cell changed.
[[nodiscard]] bool Slide(const GameBoard& rules, Direction direction, BoardArray& cells,
                         std::int32_t& scanCol, std::int32_t& scanRow);

}  // namespace engine
