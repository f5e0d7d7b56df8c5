// The line a move works on, and how MergeLine and PadLine compact, merge and pad it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "board_fixtures.h"
#include "engine/line.h"
#include "exit_codes.h"
#include "toolkit/testing.h"

namespace engine {
// GoogleTest finds this function by argument-dependent lookup, so it must stand in the namespace
// of Line. Only members up to the length are printed: a merged line reads "(4, 2)" and an empty
// one "()".
void PrintTo(const Line& line, std::ostream* out) {
    *out << "(";
    for (int position = 1; position <= line.Length(); ++position) {
        *out << (position > 1 ? ", " : "") << line(position);
    }
    *out << ")";
}
}  // namespace engine

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using engine::Line;

// The line passed in may hold zeros for empty cells. The merged line holds tiles only and may be
// shorter, while the padded one is back to four values with its zeros in front.
struct MergeCase {
    const char* name;
    Line passed;
    Line merged;
    Line padded;
};

class MergeLineTest : public testing::TestWithParam<MergeCase> {
  protected:
    engine::GameBoard board;
};

// Both calls change the same line in place, so PadLine works on what MergeLine left. For {2, 2, 2,
// 0} the zero is dropped and the first two 2s pair, giving {4, 2}; padding then puts two zeros in
// front, giving {0, 0, 4, 2}.
TEST_P(MergeLineTest, MergesThenPads) {
    Line line = GetParam().passed;
    board.MergeLine(line);
    EXPECT_EQ(line, GetParam().merged);
    board.PadLine(line);
    EXPECT_EQ(line, GetParam().padded);
}

// Pairs form from the front, and a tile made by a merge does not merge again. In {4, 4, 8, 0} the
// 4s make an 8 that stays apart from the 8 behind it, so the result is {8, 8} and not {16}. Gaps
// do not keep tiles apart: {2, 0, 0, 2} gives {4}.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MergeLineTest,
    testing::Values(
        MergeCase{"Four2s", {2, 2, 2, 2}, {4, 4}, {0, 0, 4, 4}},
        MergeCase{"Three2sFromTheFront", {2, 2, 2, 0}, {4, 2}, {0, 0, 4, 2}},
        MergeCase{"Three2sFromTheBack", {0, 2, 2, 2}, {4, 2}, {0, 0, 4, 2}},
        MergeCase{"TwoPairsOfDifferentValues", {4, 4, 8, 0}, {8, 8}, {0, 0, 8, 8}},
        MergeCase{"PairThenItsSum", {2, 2, 4, 0}, {4, 4}, {0, 0, 4, 4}},
        MergeCase{"SumThenPair", {4, 2, 2, 0}, {4, 4}, {0, 0, 4, 4}},
        MergeCase{"TwoPairs", {2, 2, 4, 4}, {4, 8}, {0, 0, 4, 8}},
        MergeCase{"MiddlePair", {2, 4, 4, 8}, {2, 8, 8}, {0, 2, 8, 8}},
        MergeCase{"PairWithAGap", {2, 0, 0, 2}, {4}, {0, 0, 0, 4}},
        MergeCase{"LoneTile", {0, 8, 0, 0}, {8}, {0, 0, 0, 8}},
        MergeCase{"Three16s", {16, 16, 16, 0}, {32, 16}, {0, 0, 32, 16}},
        MergeCase{"NoPairs", {2, 4, 2, 4}, {2, 4, 2, 4}, {2, 4, 2, 4}},
        MergeCase{"Empty", {0, 0, 0, 0}, {}, {0, 0, 0, 0}},
        // Tiles past the colour table merge like any other.
        MergeCase{"BeyondTheColourTable", {2048, 2048, 0, 4096}, {4096, 4096}, {0, 0, 4096, 4096}}),
    CaseName());

TEST(LineTest, EraseAndInsertShiftTheMembersBehind) {
    Line line{1, 2, 3, 4};
    line.Erase(2);
    EXPECT_EQ(line, (Line{1, 3, 4}));
    line.Erase(3);
    EXPECT_EQ(line, (Line{1, 3}));
    line.Insert(2, 7);
    EXPECT_EQ(line, (Line{1, 7, 3}));
    line.Insert(4, 9);  // one past the end appends
    EXPECT_EQ(line, (Line{1, 7, 3, 9}));
    // The line now holds four values and inserting into a full line is fatal, so the erase must
    // come first to make room.
    line.Erase(1);
    line.Insert(1, 5);
    EXPECT_EQ(line, (Line{5, 7, 3, 9}));
}

TEST(LineTest, EqualityLooksOnlyAtTheMembers) {
    Line shortened{1, 2, 3};
    shortened.Erase(3);  // the 3 may stay behind in storage
    EXPECT_EQ(shortened, (Line{1, 2}));
    // The first two members agree, so only the length can tell these lines apart.
    EXPECT_NE(shortened, (Line{1, 2, 3}));
    EXPECT_NE((Line{1, 2}), (Line{2, 1}));
    EXPECT_EQ(Line{}, Line{});
}

struct FaultCase {
    const char* name;
    std::function<void()> fault;
    const char* message;
};

class LineFaultTest : public testing::TestWithParam<FaultCase> {};

// EXPECT_EXIT runs the block in a child process, so the fatal exit does not end the test program.
// ExpectFatalBox is called inside the block because it must take effect in that child, before the
// fault. A fault that simply returned would fail the test.
TEST_P(LineFaultTest, IsFatal) {
    EXPECT_EXIT(
        {
            tk::testing::ExpectFatalBox();
            GetParam().fault();
        },
        testing::ExitedWithCode(kFatalExitCode), FatalBoxSaying(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, LineFaultTest,
    testing::Values(
        FaultCase{"ReadPositionZero",
                  [] {
                      Line{1, 2}(0);
                  },
                  "line position out of range"},
        FaultCase{"ReadPastLength",
                  [] {
                      // The line is const, so this case covers reading through a const line, where
                      // the one above reads a temporary that is not const.
                      const Line line{1, 2};
                      static_cast<void>(line(3));
                  },
                  "line position out of range"},
        FaultCase{"WriteEmptyLine", [] { Line{}(1) = 5; }, "line position out of range"},
        FaultCase{"EraseZero", [] { Line{1}.Erase(0); }, "line position out of range"},
        FaultCase{"ErasePastLength",
                  [] {
                      // Position 3 is one past the end of two members. Insert accepts that
                      // position in order to append, but Erase has nothing there to remove.
                      Line{1, 2}.Erase(3);
                  },
                  "line position out of range"},
        FaultCase{"EraseFromEmpty", [] { Line{}.Erase(1); }, "line position out of range"},
        FaultCase{"InsertZero", [] { Line{}.Insert(0, 1); }, "line insert out of range"},
        FaultCase{"InsertBeyondEnd", [] { Line{1}.Insert(3, 1); }, "line insert out of range"},
        FaultCase{"InsertIntoFull",
                  [] {
                      // Position 1 would be valid in a shorter line; here the insert fails because
                      // there is no room for a fifth value.
                      Line{1, 2, 3, 4}.Insert(1, 0);
                  },
                  "line insert out of range"},
        FaultCase{"FiveValues",
                  [] {
                      Line{1, 2, 3, 4, 5};
                  },
                  "a line holds at most four values"}),
    CaseName());

}  // namespace
