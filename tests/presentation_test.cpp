// What the player and a screen reader get from the tiles: names that follow the board, only the
// tiles showing, and values too wide for a tile drawn smaller instead of cut off.
#include <gtest/gtest.h>

#include <string_view>

#include "app_fixture.h"

namespace {

using testapp::Game;

TEST_F(Game, TilesAreNamedByPlaceAndValue) {
    if (!tk::testing::CanNameControls()) {
        GTEST_SKIP() << "this platform offers no way to name controls for assistive technology "
                        "(Wine 8 lacks IAccPropServices::SetHwndPropStr); the game plays unnamed";
    }
    testboard::Load(*spy, {{{0, 4, 0, 0}, {0, 0, 0, 0}, {2048, 0, 0, 0}, {0, 0, 0, 2}}});
    spy->Render();
    EXPECT_EQ(tk::testing::AccessibleName(Tile(2, 1)), "row 1, column 2: 4");
    EXPECT_EQ(tk::testing::AccessibleName(Tile(1, 3)), "row 3, column 1: 2048");
    EXPECT_EQ(tk::testing::AccessibleName(Tile(1, 1)), "row 1, column 1: empty");
    app::OnKeyReleased(tk::vk::kLeft, 0);  // the 4 leaves column 2 of row 1
    EXPECT_EQ(tk::testing::AccessibleName(Tile(1, 1)), "row 1, column 1: 4");
    EXPECT_EQ(tk::testing::AccessibleName(Tile(1, 4)), "row 4, column 1: 2");
}

// A screen reader finds the tiles, and not the two buttons that the background covers (they are
// there, and bound, but nobody sees or reaches them).
TEST_F(Game, OnlyTheTilesShowToAScreenReader) {
    for (std::string_view name : {ui::kUpButton, ui::kDownButton}) {
        const tk::ControlRef button = tk::FindControl(app::mainWindow, name);
        EXPECT_EQ(tk::ReadProperty(button, tk::Prop::kVisible), 1) << name;
        EXPECT_FALSE(tk::testing::AccessibleShowing(button)) << name;
    }
    for (int row = 1; row <= engine::kBoardSize; ++row) {
        for (int column = 1; column <= engine::kBoardSize; ++column) {
            EXPECT_TRUE(tk::testing::AccessibleShowing(Tile(column, row)))
                << "row " << row << ", column " << column;
        }
    }
}

// Columns of the tile in which some pixel is the text colour.
std::vector<bool> InkedColumns(tk::ControlRef tile) {
    const std::vector<tk::Colour> pixels = tk::testing::Grab(tile);
    const int width = tk::ReadProperty(tile, tk::Prop::kWidth);
    std::vector<bool> inked(width, false);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == tk::Rgb(0, 136, 255)) {
            inked[i % width] = true;
        }
    }
    return inked;
}

TEST_F(Game, WideValuesStayInsideTheirTile) {
    for (std::int32_t value : {8, 1024, 16384, 131072}) {
        app::theBoard->cells(1, 1) = value;
        app::theBoard->Render();
        const std::vector<bool> inked = InkedColumns(Tile(1, 1));
        ASSERT_EQ(inked.size(), 128u);
        EXPECT_FALSE(inked.front() || inked.back()) << value << " touches the tile's edge";
        EXPECT_NE(std::find(inked.begin(), inked.end(), true), inked.end()) << value;
    }
}

}  // namespace
