// The outcome test: play on, lost or won, including the cases its order of checks decides.
#include <gtest/gtest.h>

#include <string>

#include "board_fixtures.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using testboard::Grid;

struct OutcomeCase {
    const char* name;
    Grid board;
    int outcome;
};

using testboard::kChequered;

Grid With(Grid grid, int column, int row, std::int32_t value) {
    grid[row - 1][column - 1] = value;
    return grid;
}

class OutcomeTest : public testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, Decides) {
    engine::GameBoard board;
    testboard::Load(board, GetParam().board);
    EXPECT_EQ(board.CheckOutcome(), GetParam().outcome);
    // Nothing is remembered and no cell is touched: asking again gives the same answer.
    EXPECT_EQ(testboard::Read(board), GetParam().board);
    EXPECT_EQ(board.CheckOutcome(), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, OutcomeTest,
    testing::Values(
        OutcomeCase{"EmptyBoard", Grid{}, engine::kPlayOn},
        OutcomeCase{"WinAtTopLeftWithEmptyCells", With(Grid{}, 1, 1, 2048), engine::kWon},
        OutcomeCase{"WinAtTopLeftWithPairs",
                    Grid{{{2048, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}}},
                    engine::kWon},
        // The empty cell comes first in the pass down the columns.
        OutcomeCase{"WinAtBottomRightAfterAnEmptyCell", With(With(kChequered, 4, 4, 2048), 3, 2, 0),
                    engine::kPlayOn},
        // Only the cells before the 2048 count: the empty cells after it do not.
        OutcomeCase{"WinInSecondColumnBehindFullFirstColumn",
                    Grid{{{2, 2048, 0, 0}, {4, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}}},
                    engine::kWon},
        // A pass along the rows would reach the 2048 before the pair; down the columns it does not.
        OutcomeCase{"WinInSecondColumnBehindVerticalPair",
                    Grid{{{2, 2048, 0, 0}, {4, 0, 0, 0}, {4, 0, 0, 0}, {2, 0, 0, 0}}},
                    engine::kPlayOn},
        OutcomeCase{"FullWithOnlyAHorizontalPair", With(With(kChequered, 3, 4, 8), 4, 4, 8),
                    engine::kPlayOn},
        OutcomeCase{"FullWithOnlyAHorizontalPairInTopRow", With(With(kChequered, 1, 1, 8), 2, 1, 8),
                    engine::kPlayOn},
        OutcomeCase{"FullWithOnlyAVerticalPair", With(With(kChequered, 1, 3, 8), 1, 4, 8),
                    engine::kPlayOn},
        OutcomeCase{"FullWithOnlyAVerticalPairInLastColumn",
                    With(With(kChequered, 4, 1, 8), 4, 2, 8), engine::kPlayOn},
        OutcomeCase{"FullWithOnlyDiagonalNeighboursEqual", kChequered, engine::kLost},
        OutcomeCase{"FullWithEqualTilesOneApart",
                    Grid{{{2, 4, 2, 8}, {16, 32, 64, 128}, {2, 4, 2, 8}, {16, 32, 64, 128}}},
                    engine::kLost},
        OutcomeCase{"FullNoPairsWith2048AtBottomRight", With(kChequered, 4, 4, 2048), engine::kWon},
        OutcomeCase{"FullNoPairsWith2048InTheMiddle", With(kChequered, 3, 2, 2048), engine::kWon},
        OutcomeCase{"FullNoPairsLargest4096", With(kChequered, 2, 3, 4096), engine::kLost}),
    CaseName());

}  // namespace
