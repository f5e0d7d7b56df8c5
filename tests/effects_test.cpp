// The window effects: placement, the fade-in's exact opacities, the rounded shape and the collapse
// that ends the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "app/window_effects.h"
#include "app_fixture.h"

namespace {

using testapp::Game;

struct Placement {
    int screen;
    int window;
    double divisor;
    int expected;
};

TEST(CentreWindow, TakesAShareOfTheFreeSpaceTruncatedTowardZero) {
    const Placement cases[] = {
        {1920, 592, 2, 664}, {1080, 592, 4, 122},  // a full-HD screen
        {1366, 592, 2, 387}, {768, 592, 4, 44},    // a common laptop screen
        {591, 592, 2, 0},                          // -0.5 is 0, not -1
        {580, 592, 2, -6},   {500, 592, 4, -23},   // narrower than the window
    };
    for (const Placement& c : cases) {
        EXPECT_EQ(app::ShareOfFreeSpace(c.screen, c.window, c.divisor), c.expected)
            << c.screen << " - " << c.window << " / " << c.divisor;
    }
}

TEST_F(Game, WindowIsPlacedOnThisScreenAtStart) {
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kLeft),
              app::ShareOfFreeSpace(tk::ScreenWidth(), 592, 2));
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kTop),
              app::ShareOfFreeSpace(tk::ScreenHeight(), 592, 4));
}

std::vector<int> applied;
std::vector<std::chrono::steady_clock::time_point> appliedAt;

TEST(FadeIn, AppliesEveryStepInOrderOnTheGuiThreadOverHalfASecond) {
    appliedAt.clear();
    tk::testing::SetAlphaObserver([](tk::NativeHandle, int alpha) {
        applied.push_back(alpha);
        appliedAt.push_back(std::chrono::steady_clock::now());
    });
    const auto started = std::chrono::steady_clock::now();
    testapp::StartGame();
    // The first step is made on the GUI thread before the window shows, and applies at once.
    applied = {tk::testing::WindowAlpha(app::mainWindow)};
    for (int i = 0; i < 300 && applied.size() < 52; ++i) {
        tk::testing::ProcessEvents(10);
    }
    tk::testing::ProcessEvents(50);  // nothing may follow the last step
    tk::testing::SetAlphaObserver(nullptr);

    std::vector<int> expected;
    for (int alpha = 2; alpha <= 252; alpha += 5) {
        expected.push_back(alpha);
    }
    expected.push_back(255);  // 257, taken as opaque
    EXPECT_EQ(applied, expected);
    // Each of the 51 steps after the first pauses 10 ms before the next begins, so the last one
    // lands half a second after the start at the very least; a busy machine only adds to that.
    ASSERT_FALSE(appliedAt.empty());
    EXPECT_GE(appliedAt.back() - started, std::chrono::milliseconds(500));
    EXPECT_EQ(app::fadeAlpha, 257);
    EXPECT_EQ(tk::testing::WindowAlpha(app::mainWindow), 255);
    tk::testing::RequestClose(app::mainWindow);
    tk::testing::ProcessEvents();
    app::ReleaseGlobals();
}

TEST_F(Game, CornersAreRoundedAlike) {
    struct Pixel {
        int x;
        int y;
        bool kept;
    };
    // Each corner loses two pixels of its outer row and one of the next; the edges stay whole.
    const Pixel pixels[] = {
        {0, 0, false},   {1, 0, false},    {2, 0, true},      {0, 1, false},    {1, 1, true},
        {591, 0, false}, {590, 0, false},  {589, 0, true},    {591, 1, false},  {590, 1, true},
        {0, 591, false}, {2, 591, true},   {591, 591, false}, {589, 591, true}, {296, 0, true},
        {0, 296, true},  {591, 296, true}, {296, 591, true},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(tk::testing::InShape(app::mainWindow, p.x, p.y), p.kept)
            << "pixel " << p.x << "," << p.y;
    }
}

// Where the window was when the collapse began, to compare with where it ends.
int startLeft = 0;
int startTop = 0;

void ReportGeometry() {
    std::fprintf(stderr, "size %dx%d moved %d,%d\n",
                 tk::ReadProperty(app::mainWindow, tk::Prop::kWidth),
                 tk::ReadProperty(app::mainWindow, tk::Prop::kHeight),
                 tk::ReadProperty(app::mainWindow, tk::Prop::kLeft) - startLeft,
                 tk::ReadProperty(app::mainWindow, tk::Prop::kTop) - startTop);
}

TEST_F(Game, RightReleaseOnATileCollapsesToTheCentreAndExitsWithZero) {
    EXPECT_EXIT(
        {
            spy->announceDestroy = true;
            tk::AddExitRoutine(ReportGeometry);
            startLeft = tk::ReadProperty(app::mainWindow, tk::Prop::kLeft);
            startTop = tk::ReadProperty(app::mainWindow, tk::Prop::kTop);
            tk::testing::SendMouse(Tile(3, 2), tk::Event::kRightPressed, 60, 60);
            tk::testing::SendMouse(Tile(3, 2), tk::Event::kRightReleased, 60, 60);
            std::fputs("collapse returned\n", stderr);
        },
        testing::ExitedWithCode(0), "^Destroy\nsize 0x0 moved 296,296\n$");
}

TEST_F(Game, RightReleaseElsewhereDoesNothing) {
    const tk::ControlRef background = tk::FindControl(app::mainWindow, ui::kBackgroundLabel);
    const tk::ControlRef button = tk::FindControl(app::mainWindow, ui::kUpButton);
    for (tk::ControlRef target : {background, button, app::mainWindow}) {
        tk::testing::SendMouse(target, tk::Event::kRightPressed, 5, 5);
        tk::testing::SendMouse(target, tk::Event::kRightReleased, 5, 5);
    }
    tk::testing::ProcessEvents();
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kWidth), 592);
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kHeight), 592);
    EXPECT_TRUE(spy->log.empty());
}

}  // namespace
