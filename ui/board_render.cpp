// Drawing the board: every cell's value and colour into its tile label.
#include <string>

#include "engine/game_board.h"
#include "ui/tile_colours.h"

namespace engine {

// All 16 labels are rewritten on every call; nothing tracks which cells changed.
void GameBoard::Render() {
    for (scanCol = 1; scanCol <= kBoardSize; ++scanCol) {
        for (scanRow = 1; scanRow <= kBoardSize; ++scanRow) {
            const std::int32_t value = cells(scanCol, scanRow);
            const tk::ControlRef label = tileLabels(scanCol, scanRow);
            if (value == 0) {
                tk::WriteProperty(label, tk::Prop::kBackColour, tileColours(1));
                tk::WriteProperty(label, tk::Prop::kText, std::string_view{});
            } else {
                tk::WriteProperty(label, tk::Prop::kText, std::to_string(value));
                // Looking a larger tile up in the table would be a fatal subscript error.
                const tk::Colour colour =
                    value > kColourEntries ? ui::kBeyondTableColour : tileColours(value);
                tk::WriteProperty(label, tk::Prop::kBackColour, colour);
            }
        }
    }
}

}  // namespace engine
