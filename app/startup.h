// Start-up and shutdown: the program's globals, the routine that builds them and the exit routine
// that releases them.
#pragma once

#include "engine/game_board.h"
#include "toolkit/toolkit.h"

namespace app {

// The one board of the program. Built by InitGlobals, released by ReleaseGlobals.
extern engine::GameBoard* theBoard;
// The 16 tile labels as the creation handler lays them out; theBoard keeps its own copy.
extern engine::LabelArray tileGrid;
// The main window, set by LoadWindow before its creation handler runs.
extern tk::ControlRef mainWindow;

// The game's names as the toolkit shows them: the fatal-error box's title, and the command name
// that starts each error line and that the desktop and screen readers know the process by.
inline constexpr tk::ProgramNames kProgramNames{.title = "Quillomar_2048",
                                                .command = "quillomar-2048"};

// The whole program: opens the game, runs the message loop, returns 0.
int ProgramMain();
// Everything before the message loop: the toolkit, the globals and their release, the main window
// with the first game on it. Test programs and benchmarks start the game through it too.
void OpenGame();
void InitGlobals();
void ReleaseGlobals();

}  // namespace app
