// The game as start-up leaves it, on the test platform (Qt offscreen, or Win32 under Wine): the
// globals built, the main window loaded by its creation handler, and a board that logs which
// operations the handlers call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/startup.h"
#include "board_fixtures.h"
#include "toolkit/testing.h"
#include "ui/main_form.h"

namespace testapp {

// The real board with a log of the slot calls that handlers make. Destroy also says so on
// stderr when asked, where a test of the process's end can count it.
class SpyBoard : public engine::GameBoard {
  public:
    void NewGame() override {
        Log("NewGame", [this] { GameBoard::NewGame(); });
    }
    void MoveUp() override {
        Log("MoveUp", [this] { GameBoard::MoveUp(); });
    }
    void MoveDown() override {
        Log("MoveDown", [this] { GameBoard::MoveDown(); });
    }
    void MoveLeft() override {
        Log("MoveLeft", [this] { GameBoard::MoveLeft(); });
    }
    void MoveRight() override {
        Log("MoveRight", [this] { GameBoard::MoveRight(); });
    }
    int CheckOutcome() override {
        outcomeBoard = testboard::Read(*this);
        lastOutcome = GameBoard::CheckOutcome();
        log.emplace_back("CheckOutcome");
        return lastOutcome;
    }
    void Destroy() override {
        if (announceDestroy) {
            std::fputs("Destroy\n", stderr);
        }
        GameBoard::Destroy();
    }

    bool announceDestroy = false;
    std::vector<std::string> log;
    int lastOutcome = -1;
    testboard::Grid outcomeBoard{};  // the cells as CheckOutcome saw them

  private:
    template <class Call>
    void Log(const char* name, Call call) {
        log.emplace_back(name);
        call();
    }
};

// Swaps the board start-up built for a spy that carries on the same game on the same labels.
inline SpyBoard* InstallSpy() {
    auto* spy = new SpyBoard;
    spy->tileLabels = app::theBoard->tileLabels;
    spy->cells = app::theBoard->cells;
    app::theBoard->Destroy();
    delete app::theBoard;
    app::theBoard = spy;
    return spy;
}

class Game : public testing::Test {
  protected:
    void SetUp() override {
        app::OpenGame();
        spy = InstallSpy();
        tk::testing::TakeShownMessages();
    }
    void TearDown() override {
        tk::testing::AnswerMessageBoxes(tk::testing::kUnexpected);
        if (tk::testing::WindowExists(app::mainWindow)) {
            tk::testing::RequestClose(app::mainWindow);
            tk::testing::ProcessEvents();
        }
        app::ReleaseGlobals();
    }

    static tk::ControlRef Tile(int column, int row) { return app::tileGrid(column, row); }

    SpyBoard* spy = nullptr;
};

}  // namespace testapp
