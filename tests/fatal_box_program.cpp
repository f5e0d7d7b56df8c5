// A program for the end-to-end test of the fatal-error box: it opens a borderless window that
// stays on top, as the game's does, and fails once the message loop runs.

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

void Fail() {
    tk::FatalError("the test program fails on purpose");
}

int ProgramMain() {
    tk::SetProgramNames({.title = "Quillomar_2048", .command = "quillomar-2048"});
    tk::InitToolkit();
    static const tk::WindowForm form{.name = "window",
                                     .caption = "Quillomar_2048",
                                     .width = 592,
                                     .height = 592,
                                     .startCentred = true,
                                     .borderless = true,
                                     .alwaysOnTop = true,
                                     .dragAnywhere = true};
    tk::ControlRef window;
    tk::LoadWindow(window, form, {});
    tk::testing::RunLater(Fail);
    tk::RunMessageLoop();
    return 0;
}

}  // namespace

int main() {
    return tk::RunProgram(ProgramMain);
}
