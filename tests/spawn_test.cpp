// Spawning: the seeded generator, where a new tile lands, and how often it is a 4.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "board_fixtures.h"
#include "toolkit/testing.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using testboard::Grid;

std::uint32_t fixedTick = 0;
std::uint32_t FixedTick() {
    return fixedTick;
}

// Each test drives the seed through a clock of its own.
class SpawnTest : public testing::Test {
  protected:
    static void FreezeClockAt(std::uint32_t tick) {
        fixedTick = tick;
        tk::testing::SetTickSource(FixedTick);
    }

    engine::GameBoard board;
};

TEST_F(SpawnTest, GeneratorSeededWithOneFirstGives41) {
    tk::SeedRandom(1);
    EXPECT_EQ(tk::RandomInt(0, 32767), 41);
}

// The draw is 15 bits wide, and a range is lower plus the draw modulo its size: a range wider
// than 32768 values yields only its first 32768. Seed 1 first draws 41.
TEST_F(SpawnTest, RangeIsLowerPlusTheDrawModuloItsSize) {
    struct Range {
        int lower;
        int upper;
        int firstWithSeedOne;
    };
    const Range ranges[] = {{0, 32767, 41}, {100, 2147483647, 141},
                            {1, 4, 2},      {1, 2, 2},
                            {0, 40, 0},     {7, 7, 7},
                            {-5, 3, 1},     {9, 1, 6}};
    for (const Range& r : ranges) {
        tk::SeedRandom(1);
        EXPECT_EQ(tk::RandomInt(r.lower, r.upper), r.firstWithSeedOne)
            << r.lower << " to " << r.upper;
    }
    tk::SeedRandom(12345);
    for (int i = 0; i < 10000; ++i) {
        const int drawn = tk::RandomInt(1000, 2147483647);
        ASSERT_GE(drawn, 1000);
        ASSERT_LE(drawn, 1000 + 32767);
    }
}

TEST_F(SpawnTest, SeedIsTickPlusCounter) {
    FreezeClockAt(1000);
    tk::SeedRandom();
    EXPECT_EQ(tk::testing::GeneratorState(), 1000u);
    EXPECT_EQ(tk::testing::SeedCounter(), 332u);  // 1000 mod 256 = 232, plus 100
}

// Two spawns in the same millisecond: the second is seeded with the tick plus 332, whose
// remainder mod 256 (52) moves the counter on to 484. A spawn that did not seed, or seeded with
// the same value again, would leave another count.
TEST_F(SpawnTest, EverySpawnSeedsAfresh) {
    FreezeClockAt(1000);
    board.SpawnTile();
    EXPECT_EQ(tk::testing::SeedCounter(), 332u);
    board.SpawnTile();
    EXPECT_EQ(tk::testing::SeedCounter(), 484u);
}

struct PlacementCase {
    const char* name;
    std::uint32_t seed;
    Grid before;
    int column;
    int row;
    std::int32_t value;
};

class SpawnPlacementTest : public SpawnTest, public testing::WithParamInterface<PlacementCase> {};

// Worked out from the generator by hand: the column is the first draw and the row the second,
// an occupied cell draws a new pair from the same sequence, and the third draw picks 2 or 4.
TEST_P(SpawnPlacementTest, LandsWhereTheSeedSays) {
    const PlacementCase& spawn = GetParam();
    FreezeClockAt(spawn.seed);
    testboard::Load(board, spawn.before);
    board.SpawnTile();
    Grid expected = spawn.before;
    expected[spawn.row - 1][spawn.column - 1] = spawn.value;
    EXPECT_EQ(testboard::Read(board), expected);
}

const Grid kTopHalfFull{{
    {2, 4, 8, 16},
    {32, 64, 128, 256},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
}};

INSTANTIATE_TEST_SUITE_P(
    Seeds, SpawnPlacementTest,
    testing::Values(PlacementCase{"Seed1000", 1000, Grid{}, 1, 2, 4},
                    PlacementCase{"Seed123456", 123456, Grid{}, 2, 3, 2},
                    PlacementCase{"Seed99", 99, Grid{}, 2, 4, 4},
                    PlacementCase{"SeedTopOfRange", 4294967295u, Grid{}, 4, 4, 2},
                    // The first six pairs land in the full top half.
                    PlacementCase{"Seed1008PastOccupiedCells", 1008, kTopHalfFull, 2, 3, 4}),
    CaseName());

TEST_F(SpawnTest, FillsTheOnlyEmptyCell) {
    for (int hole = 0; hole < 16; ++hole) {
        Grid full{};
        for (int cell = 0; cell < 16; ++cell) {
            full[cell / 4][cell % 4] = cell == hole ? 0 : 2 << (cell % 10);
        }
        testboard::Load(board, full);
        board.SpawnTile();
        const Grid after = testboard::Read(board);
        const std::int32_t placed = after[hole / 4][hole % 4];
        EXPECT_TRUE(placed == 2 || placed == 4) << "hole " << hole;
        full[hole / 4][hole % 4] = placed;
        EXPECT_EQ(after, full) << "hole " << hole;
    }
}

// The search as such would never end on a full board; spawning there places nothing.
TEST_F(SpawnTest, FullBoardIsLeftAsItIs) {
    testboard::Load(board, testboard::kChequered);
    board.SpawnTile();
    EXPECT_EQ(testboard::Read(board), testboard::kChequered);
}

std::mt19937 clockNoise;
std::uint32_t NoisyTick() {
    return static_cast<std::uint32_t>(clockNoise());
}

// Replay a failure with QUILLOMAR_SEED set to the seed this test prints.
TEST_F(SpawnTest, TwosAndFoursAndCellsComeUpEvenly) {
    const char* given = std::getenv("QUILLOMAR_SEED");
    const std::uint32_t seed = given != nullptr
                                   ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                                   : std::random_device{}();
    std::cout << "QUILLOMAR_SEED=" << seed << std::endl;
    SCOPED_TRACE("QUILLOMAR_SEED=" + std::to_string(seed));
    clockNoise.seed(seed);
    tk::testing::SetTickSource(NoisyTick);

    constexpr int kSpawns = 4000;
    int fours = 0;
    std::array<int, 16> perCell{};
    for (int i = 0; i < kSpawns; ++i) {
        testboard::Load(board, Grid{});
        board.SpawnTile();
        const Grid after = testboard::Read(board);
        for (int cell = 0; cell < 16; ++cell) {
            if (after[cell / 4][cell % 4] != 0) {
                ++perCell[cell];
                fours += after[cell / 4][cell % 4] == 4 ? 1 : 0;
            }
        }
    }
    // Bounds about six standard deviations wide: loose enough never to fail by chance.
    EXPECT_NEAR(fours, kSpawns / 2.0, 200);
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_NEAR(perCell[cell], kSpawns / 16.0, 100) << "cell " << cell;
    }
}

}  // namespace
