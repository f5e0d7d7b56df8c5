// The sentences a screen reader speaks: each move put into words from the boards before and
// after it, the new tile included, and a new game's two tiles.
#include <gtest/gtest.h>

#include <string>

#include "board_fixtures.h"
#include "ui/move_speech.h"

namespace {

using testboard::Grid;
using ui::Direction;

engine::BoardArray Cells(const Grid& grid) {
    engine::GameBoard board;
    testboard::Load(board, grid);
    return board.cells;
}

struct MoveCase {
    const char* name;
    Direction direction;
    Grid before;
    Grid after;  // the new tile included
    const char* said;
};

const MoveCase kMoves[] = {
    {"MergeAndNewTile",
     Direction::kLeft,
     {{{0, 4, 0, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{8, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}}},
     "Left: two 4s made 8; new 2 at row 3, column 1"},
    {"SlideOnly",
     Direction::kRight,
     {{{2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 0}}},
     "Right: new 4 at row 4, column 2"},
    {"NothingMoves",
     Direction::kLeft,
     {{{2, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{2, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     "Left: no move"},
    {"FullBoardNoMove", Direction::kUp, testboard::kChequered, testboard::kChequered,
     "Up: no move"},
    // Two pairs in one line, and a merged tile that equals its neighbour does not merge again.
    {"PairsOfTheSameValue",
     Direction::kLeft,
     {{{2, 2, 2, 2}, {4, 4, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{4, 4, 0, 0}, {8, 8, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2}}},
     "Left: 2 pairs of 2s made 4s, two 4s made 8; new 2 at row 4, column 4"},
    // Down pairs from the top: 2, 2, 2 becomes 4 over 2 at the bottom.
    {"DownPairsFromTheTop",
     Direction::kDown,
     {{{2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{0, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}, {2, 0, 0, 0}}},
     "Down: two 2s made 4; new 2 at row 2, column 1"},
    {"WinningMerge",
     Direction::kUp,
     {{{1024, 0, 0, 0}, {1024, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
     {{{2048, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 4, 0}}},
     "Up: two 1024s made 2048; new 4 at row 4, column 3"},
};

class MoveSpeech : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveSpeech, SaysWhatTheMoveDid) {
    const MoveCase& c = GetParam();
    const engine::GameBoard rules;
    EXPECT_EQ(ui::DescribeMove(rules, c.direction, Cells(c.before), Cells(c.after)), c.said);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveSpeech, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewGameSpeech, NamesBothTilesInReadingOrder) {
    const Grid cells{{{0, 0, 0, 0}, {0, 0, 0, 4}, {0, 0, 0, 0}, {2, 0, 0, 0}}};
    EXPECT_EQ(ui::DescribeNewGame(Cells(cells)),
              "New game: 4 at row 2, column 4; 2 at row 4, column 1");
}

}  // namespace
