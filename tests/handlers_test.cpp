// The player's handlers: which keys move, that only move keys reach the outcome check, the two
// end-of-game questions and what Yes and No do, and the buttons that move without a check.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "move_table.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using testapp::Game;
using testboard::Grid;
namespace vk = tk::vk;

// The board is full and no two neighbours are equal, so no move in any direction changes it. A
// move key therefore goes straight to the outcome check with the board still as loaded.
constexpr Grid kLost = {{{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}};
// This is the same pattern with 2048 in the top left corner. Its neighbours are both 4, so it is
// just as stuck, and the 2048 alone turns the outcome from lost to won.
constexpr Grid kWon = {{{2048, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}};
const char* const kLostText = "Sorry你输了，是否再来一次？";
const char* const kWonText = "恭喜你赢了!!!，是否再来一次？";

TEST_F(Game, EachMoveKeyMovesThenChecksWhateverTheModifiers) {
    for (const testboard::MoveKey& key : testboard::kMoveKeys) {
        for (int modifiers : {0, tk::kModCtrl, tk::kModShift, tk::kModAlt, 7}) {
            // Clearing the log for each combination lets the exact comparison below also catch a
            // second move or a second check.
            spy->log.clear();
            app::OnKeyReleased(key.key, modifiers);
            EXPECT_EQ(spy->log, (std::vector<std::string>{
                                    testboard::InfoOf(key.direction).operation, "CheckOutcome"}))
                << "key " << key.key << " modifiers " << modifiers;
        }
    }
}

TEST_F(Game, OtherKeysDoNothingAtAll) {
    testboard::Load(*spy, kLost);  // a move key would ask the question here
    const int others[] = {vk::kSpace,
                          vk::kReturn,
                          vk::kEscape,
                          vk::kTab,
                          vk::kDigit0,
                          vk::kDigit0 + 5,
                          vk::kDigit0 + 9,
                          vk::kX,
                          vk::kF1,
                          vk::kShift,
                          0};
    // The log is not cleared between codes, so the single look after the loop covers every one of
    // them.
    for (int code : others) {
        app::OnKeyReleased(code, 0);
    }
    EXPECT_TRUE(spy->log.empty());
    EXPECT_TRUE(tk::testing::TakeShownMessages().empty());
}

TEST_F(Game, KeysFromTheWindowReachTheHandler) {
    // These keys are typed at the window instead of being passed to OnKeyReleased, so the test
    // also depends on the form's key event being connected. Both keys share one log, which shows
    // that each move is followed by its own check before the next key.
    tk::testing::TypeKey(app::mainWindow, vk::kS, tk::kModShift);
    tk::testing::TypeKey(app::mainWindow, vk::kLeft);
    EXPECT_EQ(spy->log,
              (std::vector<std::string>{"MoveDown", "CheckOutcome", "MoveLeft", "CheckOutcome"}));
}

struct Question {
    const char* name;
    Grid board;
    const char* text;
};

// Game is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in testing::Test a second time.
class EndOfGame : public Game, public testing::WithParamInterface<Question> {};

TEST_P(EndOfGame, NoKeepsTheBoardAndTheQuestionComesBack) {
    const Question q = GetParam();
    testboard::Load(*spy, q.board);
    tk::testing::AnswerMessageBoxes(tk::kAnswerNo);
    // The second round shows that answering No does not silence the question: the next move key
    // finds the same stuck board and asks again.
    for (int round = 0; round < 2; ++round) {
        app::OnKeyReleased(vk::kUp, 0);  // nothing moves on either board
        const auto shown = tk::testing::TakeShownMessages();
        // An assertion that stops the test is needed here, because the lines below index the first
        // message.
        ASSERT_EQ(shown.size(), 1u) << "round " << round;
        EXPECT_EQ(shown[0].text, q.text);
        EXPECT_EQ(shown[0].title, "温馨提示!");
        EXPECT_EQ(shown[0].flags, tk::kMsgYesNo | tk::kMsgIconInformation);
        EXPECT_EQ(shown[0].owner, app::mainWindow);
        EXPECT_EQ(testboard::Read(*spy), q.board);
    }
    // A move redraws even when no tile moved, so the top left label must now show the loaded
    // value: "2" for the lost board, "2048" for the won one.
    EXPECT_EQ(tk::ReadText(Tile(1, 1), tk::Prop::kText), std::to_string(q.board[0][0]));
}

TEST_P(EndOfGame, YesStartsANewGameWithoutAnotherCheck) {
    const Question q = GetParam();
    testboard::Load(*spy, q.board);
    tk::testing::AnswerMessageBoxes(tk::kAnswerYes);
    app::OnKeyReleased(vk::kD, 0);
    EXPECT_EQ(tk::testing::TakeShownMessages().size(), 1u);
    // NewGame has to be the last entry. A check after it would add a second CheckOutcome and fail
    // the comparison.
    EXPECT_EQ(spy->log, (std::vector<std::string>{"MoveRight", "CheckOutcome", "NewGame"}));
    const Grid fresh = testboard::Read(*spy);
    EXPECT_EQ(testboard::CountTiles(fresh), 2) << testboard::Show(fresh);
    // The cells are counted above and the labels here, because a new game that filled the cells
    // without redrawing would pass the first count alone. An empty cell has an empty text.
    int shown = 0;
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            shown += tk::ReadText(Tile(column, row), tk::Prop::kText).empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(shown, 2);
}

// Closing the box without choosing must take the same path as No: one question, and the board left
// as it was.
TEST_P(EndOfGame, ClosingTheBoxCountsAsNo) {
    const Question q = GetParam();
    testboard::Load(*spy, q.board);
    tk::testing::AnswerMessageBoxes(tk::testing::kCloseBox);
    app::OnKeyReleased(vk::kLeft, 0);
    EXPECT_EQ(tk::testing::TakeShownMessages().size(), 1u);
    EXPECT_EQ(testboard::Read(*spy), q.board);
}

INSTANTIATE_TEST_SUITE_P(Game, EndOfGame,
                         testing::Values(Question{"Lost", kLost, kLostText},
                                         Question{"Won", kWon, kWonText}),
                         CaseName());

TEST_F(Game, ButtonsMoveWithoutAnOutcomeCheck) {
    // One down move fills the board without equal neighbours: no question until a move key.
    testboard::Load(*spy, {{{0, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}});
    tk::testing::AnswerMessageBoxes(tk::kAnswerNo);
    const tk::ControlRef down = tk::FindControl(app::mainWindow, ui::kDownButton);
    const tk::ControlRef up = tk::FindControl(app::mainWindow, ui::kUpButton);
    // A click is a press followed by a release on the same button, and each pair must log exactly
    // one move.
    tk::testing::SendMouse(up, tk::Event::kLeftPressed, 5, 5);
    tk::testing::SendMouse(up, tk::Event::kLeftReleased, 5, 5);
    tk::testing::SendMouse(down, tk::Event::kLeftPressed, 5, 5);
    tk::testing::SendMouse(down, tk::Event::kLeftReleased, 5, 5);
    EXPECT_EQ(spy->log, (std::vector<std::string>{"MoveUp", "MoveDown"}));
    EXPECT_TRUE(tk::testing::TakeShownMessages().empty());
}

TEST_F(Game, WindowPressGivesTheWindowTheFocus) {
    app::OnWindowPressed(1, 1, 0);
    // Pending events are processed before the focus is read, so a focus change that is still
    // queued is counted.
    tk::testing::ProcessEvents();
    EXPECT_TRUE(tk::testing::HasFocus(app::mainWindow));
}

TEST_F(Game, LeftPressOnATileStartsADragInsteadOfAnEvent) {
    tk::testing::SendMouse(Tile(2, 2), tk::Event::kLeftPressed, 10, 10);
    tk::testing::SendMouse(Tile(2, 2), tk::Event::kLeftReleased, 10, 10);
    // An empty log means that neither the press nor the release reached a move, a check or a new
    // game.
    EXPECT_TRUE(spy->log.empty());
    EXPECT_TRUE(tk::testing::WindowExists(app::mainWindow));
}

}  // namespace
