// Whether the game goes on, is lost or is won, worked out afresh from the cells on every call.
#include "engine/game_board.h"

namespace engine {
namespace {

// Exactly this value wins; a larger tile does not.
constexpr std::int32_t kWinningTile = 2048;

}  // namespace

// The first condition met decides, so a 2048 tile counts only if the pass down the columns reaches
// it before an empty cell or an equal vertical pair: the order of the checks is part of the rule.
int GameBoard::CheckOutcome() {
    for (scanCol = 1; scanCol <= kBoardSize; ++scanCol) {
        for (scanRow = 1; scanRow <= kBoardSize; ++scanRow) {
            const std::int32_t value = cells(scanCol, scanRow);
            if (value == 0) {
                return kPlayOn;
            }
            if (value == kWinningTile) {
                return kWon;
            }
            if (scanRow < kBoardSize && cells(scanCol, scanRow + 1) == value) {
                return kPlayOn;
            }
        }
    }
    // Reached only on a full board without 2048: what is left is a pair side by side.
    for (scanRow = 1; scanRow <= kBoardSize; ++scanRow) {
        for (scanCol = 1; scanCol <= kBoardSize; ++scanCol) {
            if (scanCol < kBoardSize && cells(scanCol + 1, scanRow) == cells(scanCol, scanRow)) {
                return kPlayOn;
            }
        }
    }
    return kLost;
}

}  // namespace engine
