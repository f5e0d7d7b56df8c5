// The handlers through which the player drives the game: the window's creation, the move keys
// with the end-of-game questions, the two buttons and the left press.
#include "app/handlers.h"

#include <array>

#include "app/startup.h"
#include "app/window_effects.h"
#include "ui/main_form.h"
#include "ui/move_speech.h"
#include "ui/tile_grid.h"

namespace app {
namespace {

constexpr std::string_view kQuestionTitle = "温馨提示!";
constexpr std::string_view kLostText = "Sorry你输了，是否再来一次？";
constexpr std::string_view kWonText = "恭喜你赢了!!!，是否再来一次？";
constexpr int kQuestionFlags = tk::kMsgYesNo | tk::kMsgIconInformation;
// StartFadeIn takes any step below 1 as its default of 5 a step.
constexpr int kDefaultFadeStep = 0;
constexpr int kCornerSize = 9;  // the ellipse that rounds each corner, in pixels

using Move = void (engine::GameBoard::*)();
struct MoveKey {
    int code;
    Move move;
    ui::Direction direction;
};
// Compared in this order; the first match moves.
constexpr std::array<MoveKey, 8> kMoveKeys{{
    {tk::vk::kUp, &engine::GameBoard::MoveUp, ui::Direction::kUp},
    {tk::vk::kDown, &engine::GameBoard::MoveDown, ui::Direction::kDown},
    {tk::vk::kLeft, &engine::GameBoard::MoveLeft, ui::Direction::kLeft},
    {tk::vk::kRight, &engine::GameBoard::MoveRight, ui::Direction::kRight},
    {tk::vk::kW, &engine::GameBoard::MoveUp, ui::Direction::kUp},
    {tk::vk::kS, &engine::GameBoard::MoveDown, ui::Direction::kDown},
    {tk::vk::kA, &engine::GameBoard::MoveLeft, ui::Direction::kLeft},
    {tk::vk::kD, &engine::GameBoard::MoveRight, ui::Direction::kRight},
}};

}  // namespace

void OnMainWindowCreated() {
    // The window effects come first, so the window is placed and nearly transparent before
    // anything is drawn into it.
    CentreWindow(mainWindow);
    StartFadeIn(tk::WindowHandle(mainWindow), kDefaultFadeStep);
    RoundWindowCorners(tk::WindowHandle(mainWindow), kCornerSize);
    ui::ColourBackground(mainWindow);
    ui::BuildTileGrid(mainWindow, tileGrid);
    theBoard->Attach(tileGrid);
    tk::Announce(mainWindow, ui::DescribeNewGame(theBoard->cells));
}

void OnKeyReleased(int key, int /*modifiers*/) {
    const MoveKey* match = nullptr;
    for (const MoveKey& candidate : kMoveKeys) {
        if (candidate.code == key) {
            match = &candidate;
            break;
        }
    }
    if (match == nullptr) {
        return;
    }
    const engine::BoardArray before = theBoard->cells;
    // A call through a pointer to a virtual member still goes through the board's table.
    (theBoard->*(match->move))();
    // Spoken before any question, so a screen reader tells the last move first.
    tk::Announce(mainWindow,
                 ui::DescribeMove(*theBoard, match->direction, before, theBoard->cells));
    const int outcome = theBoard->CheckOutcome();
    if (outcome != engine::kLost && outcome != engine::kWon) {
        return;
    }
    const std::string_view text = outcome == engine::kLost ? kLostText : kWonText;
    if (tk::ShowMessage(text, kQuestionFlags, kQuestionTitle, mainWindow) == tk::kAnswerYes) {
        theBoard->NewGame();
        tk::Announce(mainWindow, ui::DescribeNewGame(theBoard->cells));
    }
}

void OnWindowPressed(int /*x*/, int /*y*/, int /*modifiers*/) {
    tk::FocusWindow(mainWindow);
}

void OnUpClicked() {
    theBoard->MoveUp();
}

void OnDownClicked() {
    theBoard->MoveDown();
}

std::span<const tk::HandlerEntry> Handlers() {
    static const tk::HandlerEntry kHandlers[] = {
        {ui::kOnMainWindowCreated, tk::PlainHandler{OnMainWindowCreated}},
        {ui::kOnKeyReleased, tk::KeyHandler{OnKeyReleased}},
        {ui::kOnWindowPressed, tk::MouseHandler{OnWindowPressed}},
        {ui::kOnTileRightReleased, tk::MouseHandler{OnTileRightReleased}},
        {ui::kOnUpClicked, tk::PlainHandler{OnUpClicked}},
        {ui::kOnDownClicked, tk::PlainHandler{OnDownClicked}},
    };
    return kHandlers;
}

}  // namespace app
