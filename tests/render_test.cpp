// Drawing the board: the text and colour every tile label gets, and what drawing leaves alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "board_fixtures.h"
#include "main_window_fixture.h"
#include "ui/tile_colours.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using testboard::Grid;

constexpr tk::Colour kEmptyColour = tk::Rgb(204, 192, 178);

std::string Text(tk::ControlRef label) {
    return tk::ReadText(label, tk::Prop::kText);
}
tk::Colour Colour(tk::ControlRef label) {
    return tk::ReadProperty(label, tk::Prop::kBackColour);
}

// A board attached to the window's tiles, as the creation handler leaves it.
class RenderTest : public testwindow::MainWindowTest {
  protected:
    void SetUp() override { board.Attach(grid); }

    engine::GameBoard board;
};

struct RenderCase {
    const char* name;
    std::int32_t value;
    const char* text;
    tk::Colour colour;
};

class RenderValueTest : public RenderTest, public testing::WithParamInterface<RenderCase> {};

TEST_P(RenderValueTest, EveryLabelShowsTheValueOnItsColour) {
    Grid all{};
    for (auto& row : all) {
        row.fill(GetParam().value);
    }
    testboard::Load(board, all);
    board.Render();
    for (std::size_t i = 0; i < grid.Count(); ++i) {
        const tk::ControlRef label = grid.Elements()[i];
        EXPECT_EQ(Text(label), GetParam().text) << "label " << i;
        EXPECT_EQ(Colour(label), GetParam().colour) << "label " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RenderValueTest,
    testing::Values(RenderCase{"Empty", 0, "", kEmptyColour},
                    RenderCase{"Two", 2, "2", tk::Rgb(238, 228, 218)},
                    RenderCase{"SixtyFour", 64, "64", tk::Rgb(246, 93, 59)},
                    RenderCase{"Tile1024", 1024, "1024", tk::Rgb(237, 197, 63)},
                    RenderCase{"Tile2048", 2048, "2048", tk::Rgb(237, 194, 46)},
                    // Beyond the table, without a fatal subscript.
                    RenderCase{"Tile4096", 4096, "4096", ui::kBeyondTableColour},
                    RenderCase{"Tile131072", 131072, "131072", ui::kBeyondTableColour}),
    CaseName());

// Sixteen different values, so a label that showed another cell's value would be caught.
TEST_F(RenderTest, EachLabelShowsItsOwnCell) {
    const Grid mixed{{
        {0, 2, 4, 8},
        {16, 32, 64, 128},
        {256, 512, 1024, 2048},
        {4096, 8192, 16384, 32768},
    }};
    testboard::Load(board, mixed);
    board.Render();
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            const std::int32_t value = mixed[row - 1][column - 1];
            EXPECT_EQ(Text(grid(column, row)), value == 0 ? "" : std::to_string(value))
                << "column " << column << ", row " << row;
        }
    }
}

TEST_F(RenderTest, EmptiedCellLosesItsTextAndColour) {
    testboard::Load(board, Grid{});
    board.cells(2, 3) = 8;
    board.Render();
    ASSERT_EQ(Text(grid(2, 3)), "8");
    board.cells(2, 3) = 0;
    board.Render();
    EXPECT_EQ(Text(grid(2, 3)), "");
    EXPECT_EQ(Colour(grid(2, 3)), kEmptyColour);
}

struct LabelLook {
    std::array<std::int32_t, 5> geometry;  // left, top, width, height, visible
    tk::testing::FontInfo font;

    bool operator==(const LabelLook& other) const {
        return geometry == other.geometry && font.family == other.font.family &&
               font.pixelSize == other.font.pixelSize && font.bold == other.font.bold &&
               font.textColour == other.font.textColour &&
               font.horizontal == other.font.horizontal && font.vertical == other.font.vertical;
    }
};

LabelLook Look(tk::ControlRef label) {
    LabelLook look{};
    const tk::Prop properties[] = {tk::Prop::kLeft, tk::Prop::kTop, tk::Prop::kWidth,
                                   tk::Prop::kHeight, tk::Prop::kVisible};
    for (std::size_t i = 0; i < look.geometry.size(); ++i) {
        look.geometry[i] = tk::ReadProperty(label, properties[i]);
    }
    look.font = tk::testing::LabelFont(label);
    return look;
}

TEST_F(RenderTest, LeavesPlaceSizeVisibilityAndFontAlone) {
    std::array<LabelLook, 16> before;
    for (std::size_t i = 0; i < before.size(); ++i) {
        before[i] = Look(grid.Elements()[i]);
    }
    testboard::Load(board, Grid{{{2, 0, 4096, 0}, {0, 2048, 0, 8}, {16, 0, 0, 0}, {0, 0, 0, 2}}});
    board.Render();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(Look(grid.Elements()[i]) == before[i]) << "label " << i;
    }
}

// WCAG's relative luminance of a packed colour.
double Luminance(tk::Colour colour) {
    auto channel = [colour](int shift) {
        const double c = ((colour >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(16);
}

// Tiles past 2048 are told apart from 2048 by a darker colour on which the blue digits stay
// readable: at least 3:1, the contrast asked of text this large and bold.
TEST(BeyondTableColourTest, IsDarkerThan2048AndKeepsTheDigitsReadable) {
    const double beyond = Luminance(ui::kBeyondTableColour);
    EXPECT_LT(beyond, Luminance(tk::Rgb(237, 194, 46)));
    const double text = Luminance(tk::Rgb(0, 136, 255));
    EXPECT_GE((text + 0.05) / (beyond + 0.05), 3.0);
}

}  // namespace
