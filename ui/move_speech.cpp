// Putting a move into words for a screen reader, in the same language as the tiles' names.
#include "ui/move_speech.h"

#include <map>

namespace ui {
namespace {

using engine::BoardArray;
using engine::kBoardSize;

std::string DirectionName(Direction direction) {
    switch (direction) {
        case Direction::kUp:
            return "Up";
        case Direction::kDown:
            return "Down";
        case Direction::kLeft:
            return "Left";
        case Direction::kRight:
            return "Right";
    }
    return {};
}

std::string Place(int column, int row) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

std::map<std::int32_t, int> CountTiles(const BoardArray& cells) {
    std::map<std::int32_t, int> counts;
    for (int column = 1; column <= kBoardSize; ++column) {
        for (int row = 1; row <= kBoardSize; ++row) {
            if (cells(column, row) != 0) {
                ++counts[cells(column, row)];
            }
        }
    }
    return counts;
}

// Which pairs met, smallest first. A merge takes two tiles of a value and gives one of twice it,
// which does not merge again in the same move; so, counting up from the smallest value, the
// tiles of a value that are gone, less those a merge below made, were merged in pairs.
std::string Merges(const BoardArray& before, const BoardArray& slid) {
    const std::map<std::int32_t, int> had = CountTiles(before);
    std::map<std::int32_t, int> has = CountTiles(slid);
    std::map<std::int32_t, int> made;  // tiles of each value that merges made
    std::string text;
    for (const auto& [value, count] : had) {
        const int pairs = (count + made[value] - has[value]) / 2;
        if (pairs <= 0) {
            continue;
        }
        made[value * 2] = pairs;
        // "two 4s made 8" or "2 pairs of 4s made 8s".
        text += text.empty() ? "" : ", ";
        text += pairs == 1 ? "two " : std::to_string(pairs) + " pairs of ";
        text += std::to_string(value);
        text += "s made ";
        text += std::to_string(value * 2);
        text += pairs == 1 ? "" : "s";
    }
    return text;
}

}  // namespace

std::string DescribeMove(const engine::GameBoard& rules, Direction direction,
                         const BoardArray& before, const BoardArray& after) {
    const std::string name = DirectionName(direction);
    // The board as the move leaves it before the new tile comes, slid on a copy with cursors of
    // its own, so the rules' board is not touched.
    BoardArray slid = before;
    std::int32_t column = 0;
    std::int32_t row = 0;
    if (!engine::Slide(rules, direction, slid, column, row)) {
        return name + ": no move";
    }
    std::string text = Merges(before, slid);
    for (int row = 1; row <= kBoardSize; ++row) {
        for (int column = 1; column <= kBoardSize; ++column) {
            if (slid(column, row) == 0 && after(column, row) != 0) {
                text += text.empty() ? "" : "; ";
                text += "new " + std::to_string(after(column, row)) + " at " + Place(column, row);
            }
        }
    }
    return name + ": " + (text.empty() ? "tiles slid" : text);
}

std::string DescribeNewGame(const BoardArray& cells) {
    std::string text = "New game";
    const char* separator = ": ";
    for (int row = 1; row <= kBoardSize; ++row) {
        for (int column = 1; column <= kBoardSize; ++column) {
            if (cells(column, row) != 0) {
                text +=
                    separator + std::to_string(cells(column, row)) + " at " + Place(column, row);
                separator = "; ";
            }
        }
    }
    return text;
}

}  // namespace ui
