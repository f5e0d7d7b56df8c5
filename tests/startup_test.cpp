// Start-up and both ways out: the first game exists before any input, and ReleaseGlobals runs
// exactly once on a normal end and not at all after a fatal error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/window_effects.h"
#include "app_fixture.h"
#include "exit_codes.h"
#include "toolkit/testing.h"

namespace {

using testapp::Game;

// How often the board's Destroy announced itself in a child's stderr.
testing::Matcher<const std::string&> DestroyedTimes(int times) {
    return testing::Truly([times](const std::string& err) {
        int count = 0;
        for (std::size_t at = err.find("Destroy\n"); at != std::string::npos;
             at = err.find("Destroy\n", at + 1)) {
            ++count;
        }
        return count == times;
    });
}

TEST_F(Game, FirstGameIsOnTheBoardWhenTheWindowHasLoaded) {
    const testboard::Grid board = testboard::Read(*app::theBoard);
    EXPECT_EQ(testboard::CountTiles(board), 2) << testboard::Show(board);
    int shown = 0;
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            const int value = app::theBoard->cells(column, row);
            EXPECT_TRUE(value == 0 || value == 2 || value == 4);
            const std::string text = tk::ReadText(Tile(column, row), tk::Prop::kText);
            EXPECT_EQ(text, value == 0 ? "" : std::to_string(value));
            shown += text.empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(app::theBoard->tileLabels(4, 4), app::tileGrid(4, 4));
}

TEST_F(Game, ClosingTheMainWindowEndsWithZeroAfterOneRelease) {
    EXPECT_EXIT(
        {
            spy->announceDestroy = true;
            tk::AddExitRoutine(app::ReleaseGlobals);  // already there: still runs once
            tk::testing::RunLater([] { tk::testing::RequestClose(app::mainWindow); });
            const int code = tk::RunProgram([] {
                tk::RunMessageLoop();
                return 0;
            });
            std::exit(code);
        },
        testing::ExitedWithCode(0), DestroyedTimes(1));
}

TEST_F(Game, ExitProgramRunsTheReleaseOnceAndEndsWithItsCode) {
    EXPECT_EXIT(
        {
            spy->announceDestroy = true;
            tk::ExitProgram(0);
        },
        testing::ExitedWithCode(0), DestroyedTimes(1));
}

TEST_F(Game, FatalErrorEndsWithTheFatalCodeWithoutTheRelease) {
    EXPECT_EXIT(
        {
            spy->announceDestroy = true;
            tk::testing::ExpectFatalBox();
            app::theBoard->cells(5, 1) = 2;
        },
        testing::ExitedWithCode(kFatalExitCode),
        testing::AllOf(DestroyedTimes(0),
                       testing::ContainsRegex(FatalBoxSaying("array subscript out of range"))));
}

TEST(ProgramMain, RunsTheWholeRoadReleasesOnceAndReturnsZero) {
    EXPECT_EXIT(
        {
            // The loop is running once this fires; the first game was on the board before. The
            // spy then says whether the release that ProgramMain registered ran.
            tk::testing::RunLater([] {
                const int tiles = testboard::CountTiles(testboard::Read(*app::theBoard));
                std::fprintf(stderr, "tiles %d\n", tiles);
                testapp::InstallSpy()->announceDestroy = true;
                tk::testing::RequestClose(app::mainWindow);
            });
            std::exit(tk::RunProgram(app::ProgramMain));
        },
        testing::ExitedWithCode(0), "^tiles 2\nDestroy\n$");
}

}  // namespace
