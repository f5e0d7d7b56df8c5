// The game's main window as its form lays it out, for the floor programs: they show the same
// window but are no part of the game, so they take these plain numbers rather than the form.
#pragma once

namespace bench {

// The form's values (ui/main_form.cpp and ui/tile_grid.cpp): a square window of square tiles.
inline constexpr int kWindowSize = 592;
inline constexpr int kTileSize = 128;
inline constexpr int kTileGap = 10;
// The hidden template tile stands at (16, 16); the grid puts the first tile one gap further in.
inline constexpr int kTemplatePlace = 16;
inline constexpr int kFirstTileOffset = kTemplatePlace + kTileGap;
inline constexpr int kBoardSide = 4;
// The game places its window centred across and a quarter of the free height down.
inline constexpr double kHorizontalDivisor = 2;
inline constexpr double kVerticalDivisor = 4;

// The left edge of a column, which is also the top edge of a row, in the window.
constexpr int TileOrigin(int index) {
    return kFirstTileOffset + (kTileSize + kTileGap) * index;
}

// The window's share of the room it leaves on a screen, truncated toward zero as the game does.
constexpr int ShareOfFreeSpace(int screen, double divisor) {
    return static_cast<int>((screen - kWindowSize) / divisor);
}

}  // namespace bench
