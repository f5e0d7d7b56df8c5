// The game's main window, loaded once per test program with handlers that do nothing, and the tile
// grid built on it as the creation handler builds it.
#pragma once

#include <gtest/gtest.h>

#include "board_fixtures.h"
#include "engine/game_board.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"
#include "ui/main_form.h"
#include "ui/tile_grid.h"

namespace testwindow {

inline void Ignore() {}
inline void IgnoreKey(int /*key*/, int /*modifiers*/) {}
inline void IgnoreMouse(int /*x*/, int /*y*/, int /*modifiers*/) {}

inline const tk::HandlerEntry kIdleHandlers[] = {
    {ui::kOnMainWindowCreated, tk::PlainHandler{Ignore}},
    {ui::kOnKeyReleased, tk::KeyHandler{IgnoreKey}},
    {ui::kOnWindowPressed, tk::MouseHandler{IgnoreMouse}},
    {ui::kOnTileRightReleased, tk::MouseHandler{IgnoreMouse}},
    {ui::kOnUpClicked, tk::PlainHandler{Ignore}},
    {ui::kOnDownClicked, tk::PlainHandler{Ignore}},
};

class MainWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!window.IsNull()) {
            return;
        }
        tk::LoadWindow(window, ui::MainForm(), kIdleHandlers);
        grid = engine::LabelArray::Make({engine::kBoardSize, engine::kBoardSize});
        ui::ColourBackground(window);
        ui::BuildTileGrid(window, grid);
        tk::testing::ProcessEvents();
    }

    static tk::ControlRef Control(std::string_view name) { return tk::FindControl(window, name); }

    static inline tk::ControlRef window;
    static inline engine::LabelArray grid;
};

}  // namespace testwindow
