// The main window as the toolkit builds it from the form.
#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace {

using testwindow::MainWindowTest;

// The window is loaded once by the fixture and shared by the tests in this file, which only read
// from it. A test that changed a property would alter what later ones see.
TEST_F(MainWindowTest, WindowIsABorderlessSquareAboveOtherWindows) {
    EXPECT_EQ(tk::testing::Caption(window), "Quillomar_2048");
    EXPECT_TRUE(tk::testing::IsFrameless(window));
    EXPECT_TRUE(tk::testing::IsAlwaysOnTop(window));
    EXPECT_EQ(tk::ReadProperty(window, tk::Prop::kWidth), 592);
    EXPECT_EQ(tk::ReadProperty(window, tk::Prop::kHeight), 592);
}

// The field for visibility is an int because it is compared directly with the property's value, 0
// for hidden and 1 for shown.
struct ControlPlace {
    std::string_view name;
    int left, top, width, height, visible;
    const char* text;
};

// The template label is expected to be hidden, while the background label is visible and, at 612
// on each side, reaches past the 592 of the window. The buttons share a left edge, and the lower
// one starts 16 below the end of the upper one: 16 + 40 + 16 = 72.
TEST_F(MainWindowTest, ControlsStandWhereTheFormPutsThem) {
    const ControlPlace places[] = {
        {ui::kTemplateLabel, 16, 16, 128, 128, 0, "2048"},
        {ui::kBackgroundLabel, 0, 0, 612, 612, 1, ""},
        {ui::kUpButton, 352, 16, 96, 40, 1, "上"},
        {ui::kDownButton, 352, 72, 96, 40, 1, "下"},
    };
    for (const ControlPlace& place : places) {
        // The trace adds the control's name to a failure, which would otherwise not say which row
        // of the table it came from.
        SCOPED_TRACE(place.name);
        const tk::ControlRef control = Control(place.name);
        EXPECT_EQ(tk::ReadProperty(control, tk::Prop::kLeft), place.left);
        EXPECT_EQ(tk::ReadProperty(control, tk::Prop::kTop), place.top);
        EXPECT_EQ(tk::ReadProperty(control, tk::Prop::kWidth), place.width);
        EXPECT_EQ(tk::ReadProperty(control, tk::Prop::kHeight), place.height);
        EXPECT_EQ(tk::ReadProperty(control, tk::Prop::kVisible), place.visible);
        EXPECT_EQ(tk::ReadText(control, tk::Prop::kText), place.text);
    }
}

// Every tile inherits this look from the template.
TEST_F(MainWindowTest, TemplateHasTheTileLook) {
    const tk::testing::FontInfo font = tk::testing::LabelFont(Control(ui::kTemplateLabel));
    EXPECT_EQ(font.pixelSize, 52);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.textColour, tk::Rgb(0, 136, 255));
    EXPECT_EQ(font.horizontal, tk::Align::kCentre);
    EXPECT_EQ(font.vertical, tk::Align::kCentre);
}

// The form leaves this label's text colour and alignment alone, so it differs from the template:
// black text, placed at the near edge. Only the vertical centring is the same in both.
TEST_F(MainWindowTest, BackgroundLabelKeepsTheLabelDefaults) {
    const tk::testing::FontInfo font = tk::testing::LabelFont(Control(ui::kBackgroundLabel));
    EXPECT_EQ(font.textColour, tk::Rgb(0, 0, 0));
    EXPECT_EQ(font.horizontal, tk::Align::kNear);
    EXPECT_EQ(font.vertical, tk::Align::kCentre);
}

}  // namespace
