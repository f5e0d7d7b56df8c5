// The spine of the program: build the globals, register their release, open the main window and
// run the message loop. Every other piece runs inside it as an event handler.
#include "app/startup.h"

#include <new>

#include "app/handlers.h"
#include "ui/main_form.h"

namespace app {

engine::GameBoard* theBoard = nullptr;
engine::LabelArray tileGrid;
tk::ControlRef mainWindow;

int ProgramMain() {
    OpenGame();
    tk::RunMessageLoop();
    return 0;
}

void OpenGame() {
    tk::SetProgramNames(kProgramNames);
    tk::InitToolkit();
    InitGlobals();
    tk::AddExitRoutine(ReleaseGlobals);
    // The creation handler runs inside the load, so the first game exists before any input.
    tk::LoadWindow(mainWindow, ui::MainForm(), Handlers());
}

void InitGlobals() {
    theBoard = new (std::nothrow) engine::GameBoard;
    if (theBoard == nullptr) {
        tk::FatalError("out of memory");
    }
    tileGrid = engine::LabelArray::Make({engine::kBoardSize, engine::kBoardSize});
}

void ReleaseGlobals() {
    theBoard->Destroy();
    delete theBoard;
    tileGrid.Release();
}

}  // namespace app
