// Helpers shared by the board's tests: boards written as they look, and a board that records
// which of its operations ran.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "engine/game_board.h"

namespace tk {
// Readable failure messages for label references.
inline void PrintTo(const ControlRef& ref, std::ostream* out) {
    *out << "{window " << ref.window << ", control " << ref.control << "}";
}
}  // namespace tk

namespace testboard {

// A board as it reads on screen: grid[row - 1][column - 1], top row first.
using Grid = std::array<std::array<std::int32_t, engine::kBoardSize>, engine::kBoardSize>;

// Full, and no two cells that share an edge are equal (diagonal neighbours are).
inline constexpr Grid kChequered{{
    {2, 4, 2, 4},
    {4, 2, 4, 2},
    {2, 4, 2, 4},
    {4, 2, 4, 2},
}};

inline void Load(engine::GameBoard& board, const Grid& grid) {
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            board.cells(column, row) = grid[row - 1][column - 1];
        }
    }
}

inline Grid Read(const engine::GameBoard& board) {
    Grid grid{};
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            grid[row - 1][column - 1] = board.cells(column, row);
        }
    }
    return grid;
}

inline int CountTiles(const Grid& grid) {
    int tiles = 0;
    for (const auto& row : grid) {
        for (std::int32_t value : row) {
            tiles += value != 0 ? 1 : 0;
        }
    }
    return tiles;
}

inline std::string Show(const Grid& grid) {
    std::string text;
    for (const auto& row : grid) {
        text += "\n ";
        for (std::int32_t value : row) {
            text.append(" ").append(std::to_string(value));
        }
    }
    return text;
}

// Logs S for SpawnTile and R for Render in call order. Both are reached only through the virtual
// table, so a log entry also shows that the board called them that way. Render draws nothing,
// which lets the engine run without labels; SpawnTile places a real tile only when asked to.
class RecordingBoard : public engine::GameBoard {
  public:
    explicit RecordingBoard(bool placesTiles = false) : placesTiles_(placesTiles) {}

    void SpawnTile() override {
        calls += 'S';
        if (placesTiles_) {
            GameBoard::SpawnTile();
        }
    }
    void Render() override { calls += 'R'; }

    std::string calls;

  private:
    bool placesTiles_;
};

}  // namespace testboard
