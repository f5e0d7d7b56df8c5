// The colour table: the background of each tile value, filled once when the board is built.
#include <array>

#include "engine/game_board.h"

namespace engine {
namespace {

struct TileColour {
    int entry;  // the tile value; 1 stands for an empty cell
    int red;
    int green;
    int blue;
};

constexpr std::array<TileColour, 12> kTileColours{{
    {.entry = 1, .red = 204, .green = 192, .blue = 178},
    {.entry = 2, .red = 238, .green = 228, .blue = 218},
    {.entry = 4, .red = 236, .green = 224, .blue = 200},
    {.entry = 8, .red = 242, .green = 177, .blue = 121},
    {.entry = 16, .red = 245, .green = 149, .blue = 99},
    {.entry = 32, .red = 245, .green = 124, .blue = 95},
    {.entry = 64, .red = 246, .green = 93, .blue = 59},
    {.entry = 128, .red = 237, .green = 206, .blue = 113},
    {.entry = 256, .red = 237, .green = 204, .blue = 97},
    {.entry = 512, .red = 237, .green = 200, .blue = 80},
    {.entry = 1024, .red = 237, .green = 197, .blue = 63},
    {.entry = 2048, .red = 237, .green = 194, .blue = 46},
}};

}  // namespace

// Only these twelve entries are set; every other entry of the table stays black.
void GameBoard::InitColours() {
    for (const TileColour& colour : kTileColours) {
        tileColours(colour.entry) = tk::Rgb(colour.red, colour.green, colour.blue);
    }
}

}  // namespace engine
