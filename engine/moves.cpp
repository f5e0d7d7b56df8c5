// The four moves and the line operations they are built from.
#include "engine/game_board.h"

namespace engine {
namespace {

// Visits from the back so that a deletion never moves a member that is still to be visited.
void DropZeros(Line& line) {
    for (int position = line.Length(); position >= 1; --position) {
        if (line(position) == 0) {
            line.Erase(position);
        }
    }
}

}  // namespace

void GameBoard::MergeLine(Line& line) const {
    DropZeros(line);
    // Pairs form greedily from position 1. The zero a merge leaves behind never equals the next
    // value, so a merged tile is not merged again in the same move.
    const int length = line.Length();
    for (int position = 1; position < length; ++position) {
        if (line(position) == line(position + 1)) {
            line(position) = line(position) + line(position + 1);
            line(position + 1) = 0;
        }
    }
    DropZeros(line);
}

void GameBoard::PadLine(Line& line) const {
    const int missing = Line::kCapacity - line.Length();
    for (int i = 0; i < missing; ++i) {
        line.Insert(1, 0);
    }
}

void GameBoard::MoveUp() {
    MoveTowards(Direction::kUp);
}

void GameBoard::MoveDown() {
    MoveTowards(Direction::kDown);
}

void GameBoard::MoveLeft() {
    MoveTowards(Direction::kLeft);
}

void GameBoard::MoveRight() {
    MoveTowards(Direction::kRight);
}

void GameBoard::MoveTowards(Direction direction) {
    if (Slide(*this, direction, cells, scanCol, scanRow)) {
        SpawnTile();
    }
    Render();
}

// A line is a column (position = row) or a row (position = column). Merging always pairs from
// position 1, the top or left end, even when the tiles gather at the far end: PadLine then pushes
// the merged values to the bottom or right. So three equal tiles moved down give 4 over 2, not
// 2 over 4.
bool Slide(const GameBoard& rules, Direction direction, BoardArray& cells, std::int32_t& scanCol,
           std::int32_t& scanRow) {
    const bool columns = direction == Direction::kUp || direction == Direction::kDown;
    const bool farEnd = direction == Direction::kDown || direction == Direction::kRight;
    std::int32_t& line = columns ? scanCol : scanRow;
    std::int32_t& position = columns ? scanRow : scanCol;
    auto cell = [&cells, columns](int lineIndex, int positionIndex) -> std::int32_t& {
        return columns ? cells(lineIndex, positionIndex) : cells(positionIndex, lineIndex);
    };

    bool changed = false;
    for (line = 1; line <= kBoardSize; ++line) {
        Line working{0, 0, 0, 0};
        // Whichever cursor counts the lines, the pair of them names the cell (column, row).
        for (position = 1; position <= kBoardSize; ++position) {
            working(position) = cells(scanCol, scanRow);
            cells(scanCol, scanRow) = 0;
        }
        const Line saved = working;
        rules.MergeLine(working);
        if (farEnd) {
            rules.PadLine(working);
        }
        // Only the positions the result occupies are written and compared; the rest keep the
        // zero set above, and any change to the line shows in one of the compared positions.
        for (int p = 1; p <= working.Length(); ++p) {
            cell(line, p) = working(p);
            if (working(p) != saved(p)) {
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace engine
