// The four moves: what each does to a column or row, when it spawns, and that it always redraws.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board_fixtures.h"
#include "move_table.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using testboard::Grid;
using testboard::RecordingBoard;
using Values = std::array<std::int32_t, 4>;

using testboard::Direction;
using testboard::InfoOf;
using testboard::Move;

// Puts the values of one line, from position 1 (top or left), on an otherwise empty board.
Grid LineOnBoard(const Values& values, int line, bool column) {
    Grid grid{};
    for (int position = 1; position <= 4; ++position) {
        auto& cell = column ? grid[position - 1][line - 1] : grid[line - 1][position - 1];
        cell = values[position - 1];
    }
    return grid;
}

struct LineCase {
    const char* name;
    Values before;
    Values gatheredAtFront;  // after MoveUp / MoveLeft
    Values gatheredAtBack;   // after MoveDown / MoveRight
};

constexpr std::array kLineCases{
    LineCase{"Three2sFromTheTop", {2, 2, 2, 0}, {4, 2, 0, 0}, {0, 0, 4, 2}},
    LineCase{"Three2sFromTheBottom", {0, 2, 2, 2}, {4, 2, 0, 0}, {0, 0, 4, 2}},
    LineCase{"Three4sAndAn8", {4, 4, 4, 8}, {8, 4, 8, 0}, {0, 8, 4, 8}},
    LineCase{"TwoPairs", {2, 2, 4, 4}, {4, 8, 0, 0}, {0, 0, 4, 8}},
    LineCase{"Four2s", {2, 2, 2, 2}, {4, 4, 0, 0}, {0, 0, 4, 4}},
    LineCase{"PairWithAGap", {2, 0, 0, 2}, {4, 0, 0, 0}, {0, 0, 0, 4}},
    LineCase{"NoPairs", {2, 4, 8, 16}, {2, 4, 8, 16}, {2, 4, 8, 16}},
    LineCase{"Empty", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

class LineMoveTest
    : public testing::TestWithParam<std::tuple<LineCase, Direction, int /* line */>> {};

// The line stands in one column (or row) of an empty board, so a move that mixed up lines or
// positions, or wrote into the wrong line, shows up in the whole board.
TEST_P(LineMoveTest, MovesTheLineAndSpawnsOnlyOnChange) {
    const auto& [lineCase, direction, line] = GetParam();
    const bool column = InfoOf(direction).columns;
    const Values& after =
        InfoOf(direction).farEnd ? lineCase.gatheredAtBack : lineCase.gatheredAtFront;

    RecordingBoard board;
    testboard::Load(board, LineOnBoard(lineCase.before, line, column));
    Move(board, direction);

    EXPECT_EQ(testboard::Read(board), LineOnBoard(after, line, column));
    EXPECT_EQ(board.calls, after == lineCase.before ? "R" : "SR");
}

INSTANTIATE_TEST_SUITE_P(AllDirections, LineMoveTest,
                         testing::Combine(testing::ValuesIn(kLineCases),
                                          testing::Values(Direction::kUp, Direction::kDown,
                                                          Direction::kLeft, Direction::kRight),
                                          testing::Range(1, 5)),
                         CaseName());

struct BoardCase {
    const char* name;
    Grid before;
    Direction direction;
    Grid after;
};

// Packed at the top without equal vertical neighbours: moving up changes nothing.
const Grid kPackedTop{{
    {2, 4, 8, 16},
    {4, 8, 0, 2},
    {0, 2, 0, 0},
    {0, 0, 0, 0},
}};
// Full, and the only equal neighbours are the two 2s side by side in the top row.
const Grid kFullRowPair{{
    {2, 2, 4, 8},
    {16, 32, 64, 128},
    {256, 512, 1024, 2048},
    {4, 8, 16, 32},
}};

// A move that changes nothing spawns nothing, but the board is still drawn; one that changes any
// number of lines spawns exactly once.
class BoardMoveTest : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardMoveTest, SpawnsOnlyOnChangeAndAlwaysDraws) {
    const BoardCase& move = GetParam();
    RecordingBoard board;
    testboard::Load(board, move.before);
    Move(board, move.direction);
    EXPECT_EQ(testboard::Read(board), move.after);
    EXPECT_EQ(board.calls, move.after == move.before ? "R" : "SR");
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BoardMoveTest,
    testing::Values(BoardCase{"EmptyUp", Grid{}, Direction::kUp, Grid{}},
                    BoardCase{"EmptyDown", Grid{}, Direction::kDown, Grid{}},
                    BoardCase{"EmptyLeft", Grid{}, Direction::kLeft, Grid{}},
                    BoardCase{"EmptyRight", Grid{}, Direction::kRight, Grid{}},
                    BoardCase{"PackedTopUp", kPackedTop, Direction::kUp, kPackedTop},
                    BoardCase{"FullRowPairUp", kFullRowPair, Direction::kUp, kFullRowPair},
                    BoardCase{"FullRowPairDown", kFullRowPair, Direction::kDown, kFullRowPair},
                    BoardCase{"FullRowPairLeft", kFullRowPair, Direction::kLeft,
                              Grid{{
                                  {4, 4, 8, 0},
                                  {16, 32, 64, 128},
                                  {256, 512, 1024, 2048},
                                  {4, 8, 16, 32},
                              }}},
                    BoardCase{"FullRowPairRight", kFullRowPair, Direction::kRight,
                              Grid{{
                                  {0, 4, 4, 8},
                                  {16, 32, 64, 128},
                                  {256, 512, 1024, 2048},
                                  {4, 8, 16, 32},
                              }}},
                    // Every column changes, yet one tile is spawned for the move.
                    BoardCase{"EveryColumnDown", kPackedTop, Direction::kDown,
                              Grid{{
                                  {0, 0, 0, 0},
                                  {0, 4, 0, 0},
                                  {2, 8, 0, 16},
                                  {4, 2, 8, 2},
                              }}},
                    BoardCase{"SeveralRowsLeft",
                              Grid{{
                                  {0, 0, 0, 2},
                                  {4, 0, 4, 0},
                                  {0, 0, 0, 0},
                                  {8, 16, 0, 32},
                              }},
                              Direction::kLeft,
                              Grid{{
                                  {2, 0, 0, 0},
                                  {8, 0, 0, 0},
                                  {0, 0, 0, 0},
                                  {8, 16, 32, 0},
                              }}}),
    CaseName());

// Watches the line operations a move calls through the virtual table, and the cursors they see.
class LineWatchingBoard : public RecordingBoard {
  public:
    void MergeLine(engine::Line& line) const override {
        merges.emplace_back(scanCol, scanRow);
        GameBoard::MergeLine(line);
    }
    void PadLine(engine::Line& line) const override {
        ++pads;
        GameBoard::PadLine(line);
    }

    mutable std::vector<std::pair<int, int>> merges;  // (scanCol, scanRow) at each call
    mutable int pads = 0;
};

struct CursorCase {
    const char* name;
    Direction direction;
    std::vector<std::pair<int, int>> cursors;
    int pads;
};

class MoveCursorTest : public testing::TestWithParam<CursorCase> {};

// Columns are counted in scanCol and rows in scanRow: each line is merged after its position loop
// has run to the end, and only moves that gather at the far end pad.
TEST_P(MoveCursorTest, CountsLinesInTheCursorOfTheirAxis) {
    LineWatchingBoard board;
    testboard::Load(board, kPackedTop);
    Move(board, GetParam().direction);
    EXPECT_EQ(board.merges, GetParam().cursors);
    EXPECT_EQ(board.pads, GetParam().pads);
}

const std::vector<std::pair<int, int>> kColumnCursors{{1, 5}, {2, 5}, {3, 5}, {4, 5}};
const std::vector<std::pair<int, int>> kRowCursors{{5, 1}, {5, 2}, {5, 3}, {5, 4}};

INSTANTIATE_TEST_SUITE_P(AllDirections, MoveCursorTest,
                         testing::Values(CursorCase{"Up", Direction::kUp, kColumnCursors, 0},
                                         CursorCase{"Down", Direction::kDown, kColumnCursors, 4},
                                         CursorCase{"Left", Direction::kLeft, kRowCursors, 0},
                                         CursorCase{"Right", Direction::kRight, kRowCursors, 4}),
                         CaseName());

// With the real SpawnTile, the new tile lands in a cell the move left empty.
TEST(MoveSpawnTest, NewTileJoinsTheMovedBoard) {
    RecordingBoard board(/*placesTiles=*/true);
    testboard::Load(board, Grid{{
                               {2, 2, 0, 0},
                               {0, 0, 0, 0},
                               {0, 0, 0, 0},
                               {0, 0, 0, 0},
                           }});
    board.MoveLeft();
    const Grid after = testboard::Read(board);
    EXPECT_EQ(after[0][0], 4);
    EXPECT_EQ(testboard::CountTiles(after), 2) << testboard::Show(after);
}

}  // namespace
