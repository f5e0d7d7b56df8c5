// Prints the form's geometry and the colours the board is painted in, as one line of JSON, for
// the end-to-end tests' screen model to be compared with (tests/x11/test_form_values.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/game_board.h"
#include "main_window_fixture.h"
#include "ui/tile_colours.h"

namespace {

using testwindow::MainWindowTest;

std::string Json(tk::Colour colour) {
    const auto bits = static_cast<unsigned>(colour);
    return "[" + std::to_string(bits & 0xFFu) + ", " + std::to_string((bits >> 8) & 0xFFu) + ", " +
           std::to_string((bits >> 16) & 0xFFu) + "]";
}

std::string Json(std::string_view name, int value) {
    return "\"" + std::string(name) + "\": " + std::to_string(value);
}

// The values are read from the window as the toolkit built it and from a board's own colour
// table, not from the form's source, so what is compared is what the game shows.
TEST_F(MainWindowTest, PrintsWhatTheScreenShows) {
    const tk::ControlRef templateLabel = Control(ui::kTemplateLabel);
    std::string out = R"({"caption": ")" + tk::testing::Caption(window) + R"(", )";
    out += Json("windowWidth", tk::ReadProperty(window, tk::Prop::kWidth)) + ", ";
    out += Json("windowHeight", tk::ReadProperty(window, tk::Prop::kHeight)) + ", ";
    out += Json("templateLeft", tk::ReadProperty(templateLabel, tk::Prop::kLeft)) + ", ";
    out += Json("templateTop", tk::ReadProperty(templateLabel, tk::Prop::kTop)) + ", ";
    out += Json("tileWidth", tk::ReadProperty(templateLabel, tk::Prop::kWidth)) + ", ";
    out += Json("tileHeight", tk::ReadProperty(templateLabel, tk::Prop::kHeight)) + ", ";
    std::string lefts;
    std::string tops;
    for (int i = 1; i <= engine::kBoardSize; ++i) {
        const char* comma = i > 1 ? ", " : "";
        lefts += comma + std::to_string(tk::ReadProperty(grid(i, 1), tk::Prop::kLeft));
        tops += comma + std::to_string(tk::ReadProperty(grid(1, i), tk::Prop::kTop));
    }
    out += "\"columnLefts\": [" + lefts + "], \"rowTops\": [" + tops + "], ";
    out += "\"background\": " +
           Json(tk::ReadProperty(Control(ui::kBackgroundLabel), tk::Prop::kBackColour)) + ", ";
    out += "\"text\": " + Json(tk::testing::LabelFont(templateLabel).textColour) + ", ";
    out += "\"beyondTable\": " + Json(ui::kBeyondTableColour) + ", ";
    // Every entry the table sets; entry 1 is an empty cell's.
    const engine::GameBoard board;
    std::string table;
    for (int entry = 1; entry <= engine::kColourEntries; ++entry) {
        if (board.tileColours(entry) != tk::Rgb(0, 0, 0)) {
            table += (table.empty() ? "\"" : ", \"") + std::to_string(entry == 1 ? 0 : entry) +
                     "\": " + Json(board.tileColours(entry));
        }
    }
    out += "\"tileColours\": {" + table + "}, ";
    out += Json("lastTableEntry", engine::kColourEntries) + "}";
    std::printf("form values: %s\n", out.c_str());
    std::fflush(stdout);
    EXPECT_FALSE(table.empty());
}

}  // namespace
