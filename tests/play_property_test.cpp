// Random play through the real key handler: after every key the board must be what an independent
// model of the rules says, the labels must show exactly the cells, and a question must appear
// exactly when the outcome test reports a lost or won game.
//
// QUILLOMAR_SEED replays a run; QUILLOMAR_KEYS sets its length (100,000 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "app_fixture.h"
#include "move_table.h"

namespace {

using testapp::Game;
using testboard::Grid;
namespace vk = tk::vk;

using testboard::Direction;
using testboard::kMoveKeys;
const int kOtherKeys[] = {vk::kSpace, vk::kReturn, vk::kEscape, vk::kTab, vk::kDigit0 + 4, vk::kX};

// The rules as a player would state them: tiles slide to the edge, and equal neighbours pair off
// from the top or left of each line, whichever way the line moves.
Grid ModelMove(const Grid& board, Direction direction) {
    Grid moved{};
    const bool columns = testboard::InfoOf(direction).columns;
    const bool toFar = testboard::InfoOf(direction).farEnd;
    for (int line = 0; line < 4; ++line) {
        auto at = [&](Grid& grid, int position) -> std::int32_t& {
            return columns ? grid[position][line] : grid[line][position];
        };
        std::vector<std::int32_t> tiles;
        for (int position = 0; position < 4; ++position) {
            if (const std::int32_t value = at(const_cast<Grid&>(board), position)) {
                tiles.push_back(value);
            }
        }
        std::vector<std::int32_t> merged;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (i + 1 < tiles.size() && tiles[i] == tiles[i + 1]) {
                merged.push_back(2 * tiles[i++]);
            } else {
                merged.push_back(tiles[i]);
            }
        }
        const int first = toFar ? 4 - static_cast<int>(merged.size()) : 0;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            at(moved, first + static_cast<int>(i)) = merged[i];
        }
    }
    return moved;
}

bool IsTileValue(std::int32_t value) {
    return value >= 2 && (value & (value - 1)) == 0;
}

// Boards that reach wins and tiles beyond the colour table, which random keys alone rarely do.
const Grid kPrepared[] = {
    {{{1024, 1024, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 4}}},
    {{{2048, 2048, 0, 0}, {1024, 1024, 0, 2}, {0, 0, 0, 0}, {0, 0, 4, 0}}},
    {{{65536, 32768, 16384, 8192}, {4096, 2048, 1024, 512}, {0, 0, 0, 0}, {0, 2, 0, 0}}},
    {{{65536, 65536, 0, 0}, {32768, 32768, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}},
};

// The colour a player sees for each value, written out here rather than read from the game's table.
tk::Colour ExpectedColour(std::int32_t value) {
    struct Entry {
        std::int32_t value;
        tk::Colour colour;
    };
    static constexpr Entry kColours[] = {
        {0, tk::Rgb(204, 192, 178)},  {2, tk::Rgb(238, 228, 218)},   {4, tk::Rgb(236, 224, 200)},
        {8, tk::Rgb(242, 177, 121)},  {16, tk::Rgb(245, 149, 99)},   {32, tk::Rgb(245, 124, 95)},
        {64, tk::Rgb(246, 93, 59)},   {128, tk::Rgb(237, 206, 113)}, {256, tk::Rgb(237, 204, 97)},
        {512, tk::Rgb(237, 200, 80)}, {1024, tk::Rgb(237, 197, 63)}, {2048, tk::Rgb(237, 194, 46)},
    };
    for (const Entry& entry : kColours) {
        if (entry.value == value) {
            return entry.colour;
        }
    }
    return tk::Rgb(48, 46, 40);  // every value beyond 2048
}

// The game's clock as this test sets it before every key, so its tiles follow the test's seed.
std::uint32_t ticks = 0;

std::uint32_t SeedFromEnvironment() {
    if (const char* seed = std::getenv("QUILLOMAR_SEED")) {
        return static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
    }
    return std::random_device{}();
}

long KeysFromEnvironment() {
    const char* keys = std::getenv("QUILLOMAR_KEYS");
    return keys != nullptr ? std::strtol(keys, nullptr, 10) : 100000;
}

class RandomPlay : public Game {
  protected:
    static void ExpectLabelsShow(const Grid& board) {
        for (int column = 1; column <= 4; ++column) {
            for (int row = 1; row <= 4; ++row) {
                const std::int32_t value = board[row - 1][column - 1];
                const tk::Colour colour = ExpectedColour(value);
                ASSERT_EQ(tk::ReadText(Tile(column, row), tk::Prop::kText),
                          value == 0 ? "" : std::to_string(value));
                ASSERT_EQ(tk::ReadProperty(Tile(column, row), tk::Prop::kBackColour), colour);
            }
        }
    }

    void Prepare(const Grid& board) {
        testboard::Load(*spy, board);
        spy->Render();
    }
};

// One key's whole check, step by step, in the order the game takes them.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TEST_F(RandomPlay, EveryKeyKeepsBoardLabelsAndQuestionsTrue) {
    const std::uint32_t seed = SeedFromEnvironment();
    const long keys = KeysFromEnvironment();
    std::printf("seed %u (replay with QUILLOMAR_SEED=%u), %ld keys\n", seed, seed, keys);
    SCOPED_TRACE("QUILLOMAR_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    tk::testing::SetTickSource([] { return ticks; });

    int wins = 0;
    int losses = 0;
    std::int32_t largest = 0;
    long sinceFresh = 0;
    for (long n = 0; n < keys; ++n) {
        if (++sinceFresh > 3000) {  // a long game: go on from a board with large tiles
            Prepare(kPrepared[random() % std::size(kPrepared)]);
            sinceFresh = 0;
        }
        const Grid before = testboard::Read(*spy);
        ticks = static_cast<std::uint32_t>(random());
        const int answer = random() % 2 != 0 ? tk::kAnswerYes : tk::kAnswerNo;
        tk::testing::AnswerMessageBoxes(answer);
        spy->log.clear();

        if (random() % 10 == 0) {
            const int other = kOtherKeys[random() % std::size(kOtherKeys)];
            tk::testing::TypeKey(app::mainWindow, other);
            ASSERT_TRUE(spy->log.empty()) << "key " << other;
            ASSERT_TRUE(tk::testing::TakeShownMessages().empty());
            ASSERT_EQ(testboard::Read(*spy), before);
            continue;
        }
        const testboard::MoveKey key = kMoveKeys[random() % std::size(kMoveKeys)];
        const int modifiers = random() % 4 == 0 ? tk::kModShift : 0;
        tk::testing::TypeKey(app::mainWindow, key.key, modifiers);

        // The board as the outcome test saw it: the model's move plus at most one new tile.
        const Grid model = ModelMove(before, key.direction);
        const Grid seen = spy->outcomeBoard;
        ASSERT_EQ(spy->log.size() >= 2 ? spy->log[1] : "", "CheckOutcome") << "key " << n;
        int added = 0;
        int newTiles = 0;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                ASSERT_TRUE(seen[r][c] == 0 || IsTileValue(seen[r][c]));
                largest = std::max(largest, seen[r][c]);
                if (seen[r][c] != model[r][c]) {
                    ASSERT_EQ(model[r][c], 0) << testboard::Show(before) << testboard::Show(seen);
                    added += seen[r][c];
                    ++newTiles;
                }
            }
        }
        const bool changed = model != before;
        ASSERT_EQ(newTiles, changed ? 1 : 0) << testboard::Show(before) << testboard::Show(seen);
        ASSERT_TRUE(!changed || added == 2 || added == 4);

        const auto shown = tk::testing::TakeShownMessages();
        const bool over = spy->lastOutcome == engine::kLost || spy->lastOutcome == engine::kWon;
        ASSERT_EQ(shown.size(), over ? 1u : 0u) << "outcome " << spy->lastOutcome;
        const Grid after = testboard::Read(*spy);
        if (over) {
            (spy->lastOutcome == engine::kWon ? wins : losses) += 1;
            if (answer == tk::kAnswerYes) {
                ASSERT_EQ(spy->log.back(), "NewGame");
                ASSERT_EQ(testboard::CountTiles(after), 2);
                sinceFresh = 0;
                if (random() % 3 == 0) {
                    Prepare(kPrepared[random() % std::size(kPrepared)]);
                }
            }
        }
        if (!over || answer == tk::kAnswerNo) {
            ASSERT_EQ(after, seen);
        }
        ExpectLabelsShow(testboard::Read(*spy));
    }
    std::printf("%d won, %d lost, largest tile %d\n", wins, losses, largest);
    if (keys >= 100000) {
        EXPECT_GT(wins, 0);
        EXPECT_GT(losses, 0);
        EXPECT_GT(largest, 2048);
    }
}

}  // namespace
