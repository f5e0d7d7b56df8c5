// The window effects: placement, the fade-in's exact opacities, the rounded shape and the collapse
// that ends the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "app/window_effects.h"
#include "app_fixture.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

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

struct AreaPlacement {
    const char* name;
    tk::ScreenArea area;
    int left;
    int top;
};

TEST(CentreWindow, PlacesTheWindowWithinTheWorkAreaAndNeverAboveOrLeftOfIt) {
    const AreaPlacement cases[] = {
        {"full HD, nothing reserved", {0, 0, 1920, 1080}, 664, 122},
        {"full HD, taskbar at the bottom", {0, 0, 1920, 1040}, 664, 112},
        {"full HD, taskbar on the left", {60, 0, 1860, 1080}, 694, 122},
        {"full HD, taskbar at the top", {0, 40, 1920, 1040}, 664, 152},
        {"laptop with a 40 px taskbar", {0, 0, 1366, 728}, 387, 34},
        {"odd sizes truncate toward zero", {0, 0, 1365, 767}, 386, 43},
        {"960x540 at 200 %: clamped to the top", {0, 0, 960, 540}, 184, 0},
        {"960x540 with a taskbar at the top", {0, 30, 960, 510}, 184, 30},
        {"primary monitor right of another", {1920, 100, 1440, 860}, 2344, 167},
        {"monitor left of the origin", {-1280, -200, 1280, 984}, -936, -102},
        {"narrower and lower than the window", {100, 50, 580, 500}, 100, 50},
    };
    for (const AreaPlacement& c : cases) {
        const app::WindowPlace place = app::PlaceInWorkArea(c.area, 592, 592);
        EXPECT_EQ(place.left, c.left) << c.name;
        EXPECT_EQ(place.top, c.top) << c.name;
    }
}

TEST_F(Game, WindowIsPlacedOnThisScreenAtStart) {
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kLeft),
              app::ShareOfFreeSpace(tk::ScreenWidth(), 592, 2));
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kTop),
              app::ShareOfFreeSpace(tk::ScreenHeight(), 592, 4));
    const app::WindowPlace place = app::PlaceInWorkArea(tk::WorkArea(), 592, 592);
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kLeft), place.left);
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kTop), place.top);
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
    app::OpenGame();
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

// Without a thread for the next step the fade cannot go on: the window is made opaque at once, at
// the start or at any step, rather than left see-through, on top and taking the keys.
TEST(FadeIn, WithoutAThreadTheWindowIsOpaque) {
    tk::testing::RefuseThreads(true);
    app::OpenGame();
    EXPECT_EQ(tk::testing::WindowAlpha(app::mainWindow), 255) << "at the start";
    app::fadeAlpha = 100;
    app::FadeStep();
    EXPECT_EQ(tk::testing::WindowAlpha(app::mainWindow), 255) << "at a step";
    tk::testing::RefuseThreads(false);
    tk::testing::RequestClose(app::mainWindow);
    tk::testing::ProcessEvents();
    app::ReleaseGlobals();
}

// The platform's own region decides the exact pixels (Windows cuts a pixel more of the outer row
// than the stand-in elsewhere), so this asks what the player sees: each corner cut off by a
// rounding no bigger than the 9-pixel ellipse asked for, the four corners alike, and the middle of
// every edge kept.
TEST_F(Game, CornersAreRoundedAlike) {
    constexpr int kLast = 591;
    constexpr int kRadius = 5;  // half the 9-pixel ellipse, rounded up
    for (int y = 0; y < kRadius + 2; ++y) {
        for (int x = 0; x < kRadius + 2; ++x) {
            const bool kept = tk::testing::InShape(app::mainWindow, x, y);
            EXPECT_EQ(tk::testing::InShape(app::mainWindow, kLast - x, y), kept)
                << "top right differs from top left at " << x << "," << y;
            EXPECT_EQ(tk::testing::InShape(app::mainWindow, x, kLast - y), kept)
                << "bottom left differs from top left at " << x << "," << y;
            EXPECT_EQ(tk::testing::InShape(app::mainWindow, kLast - x, kLast - y), kept)
                << "bottom right differs from top left at " << x << "," << y;
            if (x + y <= 1) {
                EXPECT_FALSE(kept) << "corner pixel " << x << "," << y << " is not cut off";
            }
            if (x >= kRadius || y >= kRadius) {
                EXPECT_TRUE(kept) << "pixel " << x << "," << y << " lies beyond the rounding";
            }
        }
    }
    for (const auto& [x, y] : {std::pair{296, 0}, {0, 296}, {kLast, 296}, {296, kLast}}) {
        EXPECT_TRUE(tk::testing::InShape(app::mainWindow, x, y)) << "edge pixel " << x << "," << y;
    }
}

// A window that meets a display of another density (moved onto a monitor of another scale) is
// drawn anew at it: its device pixels follow the density, while every number the game reads stays
// the form's logical one. Where the GUI library scales by itself, the backend has nothing to do.
TEST_F(Game, ADisplayOfAnotherDensityScalesTheDrawingNotTheNumbers) {
    struct Density {
        int dpi;
        int window;  // device pixels
        int tile;
        int face;
    };
    // 96 last, so the window ends as it began.
    const Density cases[] = {
        {144, 888, 192, 78}, {192, 1184, 256, 104}, {120, 740, 160, 65}, {96, 592, 128, 52}};
    const tk::ControlRef tile = Tile(3, 2);
    for (const Density& c : cases) {
        SCOPED_TRACE(c.dpi);
        if (!tk::testing::ChangeDisplayDensity(app::mainWindow, c.dpi)) {
            GTEST_SKIP() << "the GUI library scales the window by itself";
        }
        tk::testing::ProcessEvents();
        EXPECT_EQ(tk::testing::DeviceWidth(app::mainWindow), c.window);
        EXPECT_EQ(tk::testing::DeviceWidth(tile), c.tile);
        EXPECT_EQ(tk::testing::LabelFont(tile).devicePixelSize, c.face);
        EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kWidth), 592);
        EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kHeight), 592);
        EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kLeft), 302);
        EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kTop), 164);
        EXPECT_EQ(tk::ReadProperty(tile, tk::Prop::kWidth), 128);
        EXPECT_EQ(tk::testing::LabelFont(tile).pixelSize, 52);
        EXPECT_EQ(tk::testing::ControlAt(app::mainWindow, 303, 165), tile);
        // The shape is cut anew at the window's new size: corners off, every edge's middle kept.
        EXPECT_FALSE(tk::testing::InShape(app::mainWindow, 0, 0));
        EXPECT_TRUE(tk::testing::InShape(app::mainWindow, 296, 591));
        EXPECT_TRUE(tk::testing::InShape(app::mainWindow, 591, 296));
    }
}

// Where the window was when the collapse began, to compare with where it ends.
int startLeft = 0;
int startTop = 0;
// The collapse's order as the window saw it: the first change of width, and the height then.
int heightWhenWidthFirstShrank = -1;

void ReportGeometry() {
    std::fprintf(stderr, "size %dx%d moved %d,%d height %d when the width began\n",
                 tk::ReadProperty(app::mainWindow, tk::Prop::kWidth),
                 tk::ReadProperty(app::mainWindow, tk::Prop::kHeight),
                 tk::ReadProperty(app::mainWindow, tk::Prop::kLeft) - startLeft,
                 tk::ReadProperty(app::mainWindow, tk::Prop::kTop) - startTop,
                 heightWhenWidthFirstShrank);
}

TEST_F(Game, RightReleaseOnATileCollapsesHeightThenWidthToTheCentreAndExitsWithZero) {
    EXPECT_EXIT(
        {
            spy->announceDestroy = true;
            tk::AddExitRoutine(ReportGeometry);
            startLeft = tk::ReadProperty(app::mainWindow, tk::Prop::kLeft);
            startTop = tk::ReadProperty(app::mainWindow, tk::Prop::kTop);
            tk::testing::WatchGeometry(app::mainWindow, [](int, int, int width, int height) {
                if (width < 592 && heightWhenWidthFirstShrank < 0) {
                    heightWhenWidthFirstShrank = height;
                }
            });
            tk::testing::SendMouse(Tile(3, 2), tk::Event::kRightPressed, 60, 60);
            tk::testing::SendMouse(Tile(3, 2), tk::Event::kRightReleased, 60, 60);
            std::fputs("collapse returned\n", stderr);
        },
        testing::ExitedWithCode(0),
        "^Destroy\nsize 0x0 moved 296,296 height 0 when the width began\n$");
}

// A right release that does not end a click on a tile does nothing: on the background, a button
// or the window itself, and a press on a tile whose release comes elsewhere (a cancelled click).
struct RightClick {
    const char* name;
    std::string_view pressOn;  // a control's name, "tile" or "window"
    std::string_view releaseOn;
    int releaseX;
    int releaseY;
};

class RightClicks : public Game, public testing::WithParamInterface<RightClick> {
  protected:
    static tk::ControlRef Target(std::string_view name) {
        if (name == "tile") {
            return Tile(2, 2);
        }
        if (name == "window") {
            return app::mainWindow;
        }
        return tk::FindControl(app::mainWindow, name);
    }
};

TEST_P(RightClicks, ThatDoNotEndOnATileDoNothing) {
    const RightClick c = GetParam();
    tk::testing::SendMouse(Target(c.pressOn), tk::Event::kRightPressed, 5, 5);
    tk::testing::SendMouse(Target(c.releaseOn), tk::Event::kRightReleased, c.releaseX, c.releaseY);
    tk::testing::ProcessEvents();
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kWidth), 592);
    EXPECT_EQ(tk::ReadProperty(app::mainWindow, tk::Prop::kHeight), 592);
    EXPECT_TRUE(spy->log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Game, RightClicks,
    testing::Values(
        RightClick{"OnTheBackground", ui::kBackgroundLabel, ui::kBackgroundLabel, 5, 5},
        RightClick{"OnAButton", ui::kUpButton, ui::kUpButton, 5, 5},
        RightClick{"OnTheWindow", "window", "window", 5, 5},
        // The release reaches the tile that had the press, outside it, as the platform sends it.
        RightClick{"FromATileDraggedOffToTheRight", "tile", "tile", 200, 60},
        RightClick{"FromATileDraggedOffAbove", "tile", "tile", 60, -3},
        RightClick{"FromATileToTheBackground", "tile", ui::kBackgroundLabel, 300, 300},
        RightClick{"FromATileToAButton", "tile", ui::kUpButton, 5, 5},
        RightClick{"FromATileToTheWindow", "tile", "window", 5, 5}),
    CaseName());

}  // namespace
