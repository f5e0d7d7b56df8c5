// The board's life: what construction builds, and what Attach, NewGame, Clone and Destroy do.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "board_fixtures.h"

namespace {

using testboard::Grid;
using testboard::RecordingBoard;

// Stand-ins for tile labels: the engine only copies and compares them, it never looks them up.
engine::LabelArray FakeLabels(std::int32_t window) {
    engine::LabelArray labels = engine::LabelArray::Make({4, 4});
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            // Each cell gets its own control number, such as 23 for column 2, row 3, so swapped or
            // shifted labels compare unequal. The window number tells one set of labels from
            // another.
            labels(column, row) = tk::ControlRef{.window = window, .control = column * 10 + row};
        }
    }
    return labels;
}

// Both arrays must be 4 by 4 and not released, since the subscripts are fixed at 1 to 4.
bool SameLabels(const engine::LabelArray& a, const engine::LabelArray& b) {
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            if (!(a(column, row) == b(column, row))) {
                return false;
            }
        }
    }
    return true;
}

// A fresh game: exactly two tiles, each 2 or 4 (two tiles are necessarily in different cells).
void ExpectTwoNewTiles(const engine::GameBoard& board) {
    const Grid grid = testboard::Read(board);
    // A second tile placed over the first would leave a count of 1.
    EXPECT_EQ(testboard::CountTiles(grid), 2) << testboard::Show(grid);
    for (const auto& row : grid) {
        for (std::int32_t value : row) {
            // Zero is accepted because the loop visits the empty cells too.
            EXPECT_TRUE(value == 0 || value == 2 || value == 4) << testboard::Show(grid);
        }
    }
}

struct ColourEntry {
    int entry;
    tk::Colour colour;
};

// The tile's value is itself the subscript into the colour table. Entry 1, which is no tile value,
// holds the empty cell's colour.
constexpr std::array<ColourEntry, 12> kTableEntries{{
    {1, tk::Rgb(204, 192, 178)},
    {2, tk::Rgb(238, 228, 218)},
    {4, tk::Rgb(236, 224, 200)},
    {8, tk::Rgb(242, 177, 121)},
    {16, tk::Rgb(245, 149, 99)},
    {32, tk::Rgb(245, 124, 95)},
    {64, tk::Rgb(246, 93, 59)},
    {128, tk::Rgb(237, 206, 113)},
    {256, tk::Rgb(237, 204, 97)},
    {512, tk::Rgb(237, 200, 80)},
    {1024, tk::Rgb(237, 197, 63)},
    {2048, tk::Rgb(237, 194, 46)},
}};

TEST(BoardConstructionTest, BuildsEmptyBoardNullLabelsAndColourTable) {
    engine::GameBoard board;
    ASSERT_EQ(board.cells.Dimensions(), 2);
    EXPECT_EQ(board.cells.Size(1), 4);
    EXPECT_EQ(board.cells.Size(2), 4);
    EXPECT_EQ(testboard::Read(board), Grid{});

    ASSERT_EQ(board.tileLabels.Dimensions(), 2);
    EXPECT_EQ(board.tileLabels.Size(1), 4);
    EXPECT_EQ(board.tileLabels.Size(2), 4);
    // Elements() counts from 0, unlike the 1-based Size and subscripts.
    for (std::size_t i = 0; i < board.tileLabels.Count(); ++i) {
        EXPECT_TRUE(board.tileLabels.Elements()[i].IsNull()) << "label " << i;
    }

    EXPECT_EQ(board.scanCol, 0);
    EXPECT_EQ(board.scanRow, 0);

    ASSERT_EQ(board.tileColours.Dimensions(), 1);
    // An ASSERT, because the checks below subscript up to 2048 and a shorter table would make that
    // a fatal error.
    ASSERT_EQ(board.tileColours.Size(1), 2048);
    std::set<int> tableEntries;
    for (const ColourEntry& entry : kTableEntries) {
        EXPECT_EQ(board.tileColours(entry.entry), entry.colour) << "entry " << entry.entry;
        tableEntries.insert(entry.entry);
    }
    // The entries not listed above, 2048 - 12 = 2036 of them, must still be zero. The ASSERT stops
    // at the first wrong one rather than reporting each.
    for (int entry = 1; entry <= 2048; ++entry) {
        if (!tableEntries.contains(entry)) {
            ASSERT_EQ(board.tileColours(entry), 0) << "entry " << entry;
        }
    }
}

TEST(BoardAttachTest, KeepsItsOwnCopyThenOpensTheGame) {
    // Without placesTiles the override would just log the call, and the board would stay empty.
    RecordingBoard board(/*placesTiles=*/true);
    engine::LabelArray grid = FakeLabels(7);
    board.Attach(grid);

    // Both spawns come before the single render, so the first drawing already shows both tiles.
    EXPECT_EQ(board.calls, "SSR");
    ExpectTwoNewTiles(board);
    EXPECT_TRUE(SameLabels(board.tileLabels, FakeLabels(7)));

    // The caller's grid can change or go away without the board noticing.
    grid(2, 3) = tk::ControlRef{.window = 9, .control = 9};
    EXPECT_TRUE(SameLabels(board.tileLabels, FakeLabels(7)));
    grid.Release();
    EXPECT_TRUE(SameLabels(board.tileLabels, FakeLabels(7)));
}

// Attach adds its two tiles to what the board holds rather than starting from empty.
TEST(BoardAttachTest, LeavesExistingCellsAlone) {
    RecordingBoard board(/*placesTiles=*/true);
    Grid before{};
    // Grid indexes are row first and zero-based, so this is column 4, row 4 of the board.
    before[3][3] = 64;
    testboard::Load(board, before);
    board.Attach(FakeLabels(1));
    const Grid after = testboard::Read(board);
    EXPECT_EQ(after[3][3], 64);
    // The 64 plus the two spawned tiles. A spawn that landed on the occupied cell would leave
    // fewer.
    EXPECT_EQ(testboard::CountTiles(after), 3) << testboard::Show(after);
}

TEST(BoardNewGameTest, StartsOverWithTheSameLabelsAndColours) {
    RecordingBoard board(/*placesTiles=*/true);
    board.Attach(FakeLabels(3));
    // A deep copy taken before the games, so later changes to the board's table cannot reach it.
    const engine::ColourTable colours = board.tileColours;
    // Repeated, because two tiles landing in one cell would show up only for some seeds.
    for (int game = 0; game < 50; ++game) {
        // Fourteen cells are filled and two are empty. If NewGame spawned without clearing first,
        // the board would hold 16 tiles instead of 2.
        testboard::Load(board, Grid{{
                                   {2, 4, 8, 16},
                                   {32, 64, 128, 256},
                                   {512, 1024, 2048, 4096},
                                   {2, 0, 0, 2},
                               }});
        // Neither 7 nor 9 is a board position or the initial 0, so a scan or a reset during
        // NewGame would show.
        board.scanCol = 7;
        board.scanRow = 9;
        // Attach has already logged its own SSR, and each round adds another, so the log must
        // start empty here.
        board.calls.clear();

        board.NewGame();

        EXPECT_EQ(board.calls, "SSR");
        ExpectTwoNewTiles(board);
        EXPECT_EQ(board.scanCol, 7);
        EXPECT_EQ(board.scanRow, 9);
    }
    EXPECT_TRUE(SameLabels(board.tileLabels, FakeLabels(3)));
    for (int entry = 1; entry <= 2048; ++entry) {
        ASSERT_EQ(board.tileColours(entry), colours(entry)) << "entry " << entry;
    }
}

TEST(BoardCloneTest, CopiesEverythingAndSharesOnlyTheLabelControls) {
    engine::GameBoard source;
    source.tileLabels = FakeLabels(5);
    testboard::Load(source, Grid{{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 16}}});
    source.scanCol = 3;
    source.scanRow = 2;
    // A clone that built a fresh table would have Rgb(236, 224, 200) in this entry.
    source.tileColours(4) = tk::Rgb(1, 2, 3);  // a copy must carry the table as it stands

    const std::unique_ptr<engine::GameBoard> copy = source.Clone();
    EXPECT_EQ(testboard::Read(*copy), testboard::Read(source));
    EXPECT_TRUE(SameLabels(copy->tileLabels, source.tileLabels));
    EXPECT_EQ(copy->scanCol, 3);
    EXPECT_EQ(copy->scanRow, 2);
    EXPECT_EQ(copy->tileColours(4), tk::Rgb(1, 2, 3));
    EXPECT_EQ(copy->tileColours(2048), tk::Rgb(237, 194, 46));

    // One write to each of the copy's three arrays. The source must keep its values, which shows
    // that no array block is shared.
    copy->cells(1, 1) = 1024;
    copy->tileLabels(1, 1) = tk::ControlRef{};
    copy->tileColours(4) = 0;
    EXPECT_EQ(source.cells(1, 1), 2);
    // Control 11 is column 1, row 1 from FakeLabels. The extra parentheses keep the comma inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(source.tileLabels(1, 1), (tk::ControlRef{.window = 5, .control = 11}));
    EXPECT_EQ(source.tileColours(4), tk::Rgb(1, 2, 3));
}

TEST(BoardDestroyTest, ReleasesTheArraysAndNothingElse) {
    engine::GameBoard board;
    // Construction leaves both scan fields at 0, so they are set to other values to make a reset
    // by Destroy visible.
    board.scanCol = 4;
    board.scanRow = 1;
    // The board's destructor still runs at the end of the test, on arrays that are already null.
    board.Destroy();
    EXPECT_TRUE(board.tileLabels.IsNull());
    EXPECT_TRUE(board.cells.IsNull());
    EXPECT_TRUE(board.tileColours.IsNull());
    EXPECT_EQ(board.scanCol, 4);
    EXPECT_EQ(board.scanRow, 1);
}

}  // namespace
