// The tile grid: 16 copies of the template label laid out as a 4 x 4 board.
#include "ui/tile_grid.h"

#include <string>
#include <vector>

#include "ui/main_form.h"

namespace ui {
namespace {

constexpr tk::Colour kBoardBackground = tk::Rgb(194, 184, 169);
constexpr int kTileGap = 10;

}  // namespace

void ColourBackground(tk::ControlRef window) {
    tk::WriteProperty(tk::FindControl(window, kBackgroundLabel), tk::Prop::kBackColour,
                      kBoardBackground);
}

void BuildTileGrid(tk::ControlRef window, engine::LabelArray& grid) {
    const tk::ControlRef templateLabel = tk::FindControl(window, kTemplateLabel);
    // The copy's own size and the template's place decide the layout, so the grid follows the
    // form if the template is ever resized or moved. Nothing moves the template meanwhile, so its
    // place is read once: under Wine every read is a trip to its server.
    const double left0 = tk::ReadProperty(templateLabel, tk::Prop::kLeft);
    const double top0 = tk::ReadProperty(templateLabel, tk::Prop::kTop);
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            tk::ControlRef& tile = grid(column, row);
            tk::CopyControl(templateLabel, tile);
            tk::WriteProperty(tile, tk::Prop::kVisible, 1);
            const double width = tk::ReadProperty(tile, tk::Prop::kWidth);
            const double height = tk::ReadProperty(tile, tk::Prop::kHeight);
            // Converting to int truncates toward zero.
            const int left = static_cast<int>(left0 + width * (column - 1) + kTileGap * column);
            const int top = static_cast<int>(top0 + height * (row - 1) + kTileGap * row);
            tk::MoveControl(tile, left, top);
            tk::SetAccessibleName(
                tile, "row " + std::to_string(row) + ", column " + std::to_string(column));
        }
    }
    // A screen reader gets the board as one table, row by row, named like the window.
    std::vector<tk::ControlRef> rows;
    for (int row = 1; row <= engine::kBoardSize; ++row) {
        for (int column = 1; column <= engine::kBoardSize; ++column) {
            rows.push_back(grid(column, row));
        }
    }
    tk::SetAccessibleGrid(window, MainForm().caption, rows, engine::kBoardSize);
}

}  // namespace ui
