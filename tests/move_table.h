// The four moves as the tests know them: a direction, the keys that make it and the board
// operation it calls. Written out here, apart from the game's own key table, so that a wrong entry
// there shows up as a difference.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "engine/game_board.h"
#include "toolkit/toolkit.h"

namespace testboard {

enum class Direction { kUp, kDown, kLeft, kRight };

struct DirectionInfo {
    Direction direction;
    const char* name;       // the direction, as test cases are named
    const char* operation;  // the board operation that moves that way
    void (engine::GameBoard::*move)();
    bool columns;  // moves columns (up, down) rather than rows
    bool farEnd;   // the tiles gather at the bottom or the right
};

inline constexpr std::array<DirectionInfo, 4> kDirections{{
    {Direction::kUp, "Up", "MoveUp", &engine::GameBoard::MoveUp, true, false},
    {Direction::kDown, "Down", "MoveDown", &engine::GameBoard::MoveDown, true, true},
    {Direction::kLeft, "Left", "MoveLeft", &engine::GameBoard::MoveLeft, false, false},
    {Direction::kRight, "Right", "MoveRight", &engine::GameBoard::MoveRight, false, true},
}};

constexpr const DirectionInfo& InfoOf(Direction direction) {
    return kDirections[static_cast<int>(direction)];
}

inline std::string CaseNameOf(Direction direction) {
    return InfoOf(direction).name;
}
inline void PrintTo(Direction direction, std::ostream* out) {
    *out << InfoOf(direction).name;
}

// Moves the board that way, through its table of operations.
inline void Move(engine::GameBoard& board, Direction direction) {
    (board.*InfoOf(direction).move)();
}

// The eight keys that move the tiles, in the order the game compares them.
struct MoveKey {
    int key;
    Direction direction;
};
inline constexpr std::array<MoveKey, 8> kMoveKeys{{
    {tk::vk::kUp, Direction::kUp},
    {tk::vk::kDown, Direction::kDown},
    {tk::vk::kLeft, Direction::kLeft},
    {tk::vk::kRight, Direction::kRight},
    {tk::vk::kW, Direction::kUp},
    {tk::vk::kS, Direction::kDown},
    {tk::vk::kA, Direction::kLeft},
    {tk::vk::kD, Direction::kRight},
}};

}  // namespace testboard
