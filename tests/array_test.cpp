// The array block: header, zero fill, checked 1-based subscripts, deep copies.
#include "toolkit/array.h"

#include <gtest/gtest.h>

#include "exit_codes.h"
#include "toolkit/testing.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

TEST(Array, MakeZeroFillsAndRecordsDimensions) {
    auto array = tk::Array<int>::Make({4, 4});
    EXPECT_EQ(array.Dimensions(), 2);
    EXPECT_EQ(array.Size(1), 4);
    EXPECT_EQ(array.Size(2), 4);
    // An ASSERT, because the loops below subscript the array and a wrong size would end the test
    // program instead of failing this test.
    ASSERT_EQ(array.Count(), 16u);
    for (int c = 1; c <= 4; ++c) {
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(array(c, r), 0);
        }
    }
}

TEST(Array, LastSubscriptVariesFastest) {
    auto array = tk::Array<int>::Make({4, 4});
    array(2, 3) = 7;  // column 2, row 3: position (2 - 1) * 4 + (3 - 1)
    // Elements() is the flat, zero-based view. If the first subscript varied fastest, the 7 would
    // sit at (3 - 1) * 4 + (2 - 1) = 9.
    EXPECT_EQ(array.Elements()[6], 7);
}

TEST(Array, CopyIsDeepAndReleaseLeavesNull) {
    auto source = tk::Array<int>::Make({2048});
    source(2048) = 5;
    tk::Array<int> copy = source;
    // If both arrays shared one block, this write would make the source read 9 as well.
    copy(2048) = 9;
    EXPECT_EQ(source(2048), 5);
    source.Release();
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(copy(2048), 9);
}

struct BadAccess {
    const char* name;
    int column;
    int row;
};

class ArrayOutOfRange : public testing::TestWithParam<BadAccess> {};

// EXPECT_EXIT runs the block in a child process, so the fatal error ends that child and not the
// test run.
TEST_P(ArrayOutOfRange, IsFatal) {
    auto array = tk::Array<int>::Make({4, 4});
    const BadAccess bad = GetParam();
    EXPECT_EXIT(
        {
            tk::testing::ExpectFatalBox();
            array(bad.column, bad.row) = 1;
        },
        testing::ExitedWithCode(kFatalExitCode), FatalBoxSaying("array subscript out of range"));
}

// Each case leaves 1 to 4 in one subscript. By the layout rule above, ColumnFive and RowFive both
// give position 16, one past the last element, and RowZero gives -1.
INSTANTIATE_TEST_SUITE_P(Subscripts, ArrayOutOfRange,
                         testing::Values(BadAccess{"ColumnZero", 0, 1},
                                         BadAccess{"ColumnFive", 5, 1}, BadAccess{"RowZero", 1, 0},
                                         BadAccess{"RowFive", 4, 5}, BadAccess{"Negative", -1, 2}),
                         CaseName());

TEST(Array, WrongNumberOfSubscriptsIsFatal) {
    auto array = tk::Array<int>::Make({4, 4});
    EXPECT_EXIT(
        {
            tk::testing::ExpectFatalBox();
            array(1) = 1;
        },
        testing::ExitedWithCode(kFatalExitCode),
        FatalBoxSaying("array accessed with the wrong number of subscripts"));
}

}  // namespace
