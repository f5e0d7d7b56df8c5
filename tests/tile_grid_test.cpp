// The tile grid: 16 copies of the template laid out 4 x 4 above the coloured background label.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "main_window_fixture.h"

namespace {

using testwindow::MainWindowTest;

constexpr int kPlaces[] = {26, 164, 302, 440};

TEST_F(MainWindowTest, TilesStandInTheirPlacesAndShow) {
    std::set<std::pair<int, int>> distinct;
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", row " << row);
            const tk::ControlRef tile = grid(column, row);
            ASSERT_FALSE(tile.IsNull());
            distinct.emplace(tile.window, tile.control);
            EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kLeft), kPlaces[column - 1]);
            EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kTop), kPlaces[row - 1]);
            EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kWidth), 128);
            EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kHeight), 128);
            EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kVisible), 1);
            // A copy carries the template's text until the board is first drawn.
            EXPECT_EQ(tk::ReadText(tile, tk::Prop::kText), "2048");
        }
    }
    EXPECT_EQ(distinct.size(), 16u);
}

TEST_F(MainWindowTest, BackgroundTakesTheBoardColour) {
    EXPECT_EQ(tk::ReadProperty(Control(ui::kBackgroundLabel), tk::Prop::kBackColour),
              tk::Rgb(194, 184, 169));
}

TEST_F(MainWindowTest, TemplateStaysHiddenWhereTheFormPutsIt) {
    const tk::ControlRef templateLabel = Control(ui::kTemplateLabel);
    EXPECT_EQ(tk::ReadProperty(templateLabel, tk::Prop::kVisible), 0);
    EXPECT_EQ(tk::ReadProperty(templateLabel, tk::Prop::kLeft), 16);
    EXPECT_EQ(tk::ReadProperty(templateLabel, tk::Prop::kTop), 16);
    EXPECT_EQ(tk::ReadText(templateLabel, tk::Prop::kText), "2048");
}

// Copies lie beneath the hidden template and above the background, which in turn hides the
// buttons: the points below are the middle of a tile, a gap between tiles, and each button.
TEST_F(MainWindowTest, TilesAboveBackgroundAboveButtons) {
    EXPECT_EQ(tk::testing::ControlAt(window, 90, 90), grid(1, 1));
    EXPECT_EQ(tk::testing::ControlAt(window, 500, 230), grid(4, 2));
    EXPECT_EQ(tk::testing::ControlAt(window, 159, 159), Control(ui::kBackgroundLabel));
    EXPECT_EQ(tk::testing::ControlAt(window, 360, 20), Control(ui::kBackgroundLabel));
    EXPECT_EQ(tk::testing::ControlAt(window, 435, 100), Control(ui::kBackgroundLabel));
}

}  // namespace
