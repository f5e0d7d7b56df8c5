// The toolkit through its test hooks, the same tests on every backend (Qt's offscreen platform,
// Win32 under Wine): properties, copies and stacking, mouse routing, message boxes, keys, opacity
// from other threads, paint counts, the exit list and fatal errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

#include "case_names.h"  // NOLINT(build/include): needs the unnamed namespace

using tk::ControlRef;
using tk::Prop;
namespace vk = tk::vk;

// What the handlers of the test form saw, in order.
std::vector<std::string> events;

void RecordKey(int key, int modifiers) {
    events.push_back("key " + std::to_string(key) + " " + std::to_string(modifiers));
}
void RecordPress(int x, int y, int /*modifiers*/) {
    events.push_back("press " + std::to_string(x) + "," + std::to_string(y));
}
void RecordRightRelease(int x, int y, int /*modifiers*/) {
    events.push_back("right " + std::to_string(x) + "," + std::to_string(y));
}
void RecordClick() {
    events.emplace_back("click");
}
void RecordCreated() {
    events.emplace_back("created");
}

constexpr tk::Binding kWindowBindings[] = {{tk::Event::kCreated, "created"},
                                           {tk::Event::kKeyReleased, "key"},
                                           {tk::Event::kLeftPressed, "press"},
                                           {tk::Event::kRightReleased, "right"}};
constexpr tk::Binding kTileBindings[] = {{tk::Event::kRightReleased, "right"}};
constexpr tk::Binding kButtonBindings[] = {{tk::Event::kClicked, "click"}};

// Only what differs from a control's or window's defaults is written out.
const tk::ControlForm kControls[] = {
    {.name = "tile",
     .left = 10,
     .top = 10,
     .width = 50,
     .height = 50,
     .visible = false,
     .text = "7",
     .textColour = tk::Rgb(0, 136, 255),
     .font = tk::FontSpec{.face = "微软雅黑", .height = -20, .weight = 700},
     .horizontal = tk::Align::kCentre,
     .bindings = kTileBindings},
    {.name = "background", .width = 200, .height = 200},
    {.name = "button",
     .kind = tk::ControlKind::kButton,
     .left = 100,
     .top = 100,
     .width = 60,
     .height = 30,
     .text = "上",
     .bindings = kButtonBindings},
};

const tk::WindowForm kForm{.name = "test window",
                           .caption = "Toolkit test",
                           .left = 40,
                           .top = 30,
                           .width = 200,
                           .height = 200,
                           .borderless = true,
                           .alwaysOnTop = true,
                           .dragAnywhere = true,
                           .bindings = kWindowBindings,
                           .controls = kControls};

const tk::HandlerEntry kHandlers[] = {
    {"created", tk::PlainHandler{RecordCreated}}, {"key", tk::KeyHandler{RecordKey}},
    {"press", tk::MouseHandler{RecordPress}},     {"right", tk::MouseHandler{RecordRightRelease}},
    {"click", tk::PlainHandler{RecordClick}},
};

class Toolkit : public testing::Test {
  protected:
    void SetUp() override {
        events.clear();
        tk::LoadWindow(window, kForm, kHandlers);
        tile = tk::FindControl(window, "tile");
        background = tk::FindControl(window, "background");
        button = tk::FindControl(window, "button");
        tk::testing::TakeShownMessages();
    }
    void TearDown() override {
        tk::testing::AnswerMessageBoxes(tk::testing::kUnexpected);
        if (tk::testing::WindowExists(window)) {
            tk::testing::RequestClose(window);
            tk::testing::ProcessEvents();
        }
    }

    ControlRef window;
    ControlRef tile;
    ControlRef background;
    ControlRef button;
};

TEST_F(Toolkit, LoadFiresCreationBeforeReturningAndKeepsFormSettings) {
    ASSERT_EQ(events, std::vector<std::string>{"created"});
    EXPECT_EQ(tk::ReadProperty(window, Prop::kLeft), 40);
    EXPECT_EQ(tk::ReadProperty(window, Prop::kTop), 30);
    EXPECT_EQ(tk::ReadProperty(window, Prop::kWidth), 200);
    EXPECT_EQ(tk::ReadProperty(tile, Prop::kVisible), 0);
    EXPECT_EQ(tk::ReadText(tile, Prop::kText), "7");
    EXPECT_EQ(tk::ReadText(button, Prop::kText), "上");
    EXPECT_EQ(tk::testing::Caption(window), "Toolkit test");
    EXPECT_TRUE(tk::testing::IsFrameless(window));
    EXPECT_TRUE(tk::testing::IsAlwaysOnTop(window));
    tk::testing::ProcessEvents();
    EXPECT_TRUE(tk::testing::HasFocus(window));
    const tk::testing::FontInfo font = tk::testing::LabelFont(tile);
    EXPECT_EQ(font.pixelSize, 20);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.horizontal, tk::Align::kCentre);
}

struct PropertyCase {
    const char* name;
    Prop property;
    int written;
    int readBack;
};

class Properties : public Toolkit, public testing::WithParamInterface<PropertyCase> {};

TEST_P(Properties, WriteTakesEffectAtOnceOnWindowAndControl) {
    const PropertyCase c = GetParam();
    for (ControlRef ref : {window, background}) {
        tk::WriteProperty(ref, c.property, c.written);
        EXPECT_EQ(tk::ReadProperty(ref, c.property), c.readBack) << "control " << ref.control;
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkit, Properties,
                         testing::Values(PropertyCase{"Left", Prop::kLeft, 123, 123},
                                         PropertyCase{"NegativeTop", Prop::kTop, -7, -7},
                                         PropertyCase{"Width", Prop::kWidth, 77, 77},
                                         PropertyCase{"ZeroWidth", Prop::kWidth, 0, 0},
                                         PropertyCase{"NegativeWidthIsZero", Prop::kWidth, -5, 0},
                                         PropertyCase{"ZeroHeight", Prop::kHeight, 0, 0},
                                         PropertyCase{"NegativeHeightIsZero", Prop::kHeight, -1, 0},
                                         PropertyCase{"Hidden", Prop::kVisible, 0, 0},
                                         PropertyCase{"Colour", Prop::kBackColour,
                                                      tk::Rgb(194, 184, 169),
                                                      tk::Rgb(194, 184, 169)}),
                         CaseName());

TEST_F(Toolkit, TextWritesReadBack) {
    tk::WriteProperty(tile, Prop::kText, "2048");
    EXPECT_EQ(tk::ReadText(tile, Prop::kText), "2048");
    tk::WriteProperty(tile, Prop::kText, "");
    EXPECT_EQ(tk::ReadText(tile, Prop::kText), "");
}

// A named label in no grid: a screen reader hears the name, then whatever the label shows now.
TEST_F(Toolkit, NamedLabelIsReadWithItsCurrentText) {
    if (!tk::testing::CanNameControls()) {
        GTEST_SKIP() << "this platform offers no way to name controls for assistive technology";
    }
    tk::SetAccessibleName(tile, "score");
    EXPECT_EQ(tk::testing::AccessibleName(tile), "score: 7");
    tk::WriteProperty(tile, Prop::kText, "");
    EXPECT_EQ(tk::testing::AccessibleName(tile), "score: empty");
    tk::WriteProperty(tile, Prop::kText, "2048");
    EXPECT_EQ(tk::testing::AccessibleName(tile), "score: 2048");
}

TEST(Rgb, PacksEachPartModulo256) {
    EXPECT_EQ(tk::Rgb(194, 184, 169), 194 + 184 * 256 + 169 * 65536);
    EXPECT_EQ(tk::Rgb(256 + 1, -1, 512), 1 + 255 * 256);
}

TEST_F(Toolkit, CopyLiesDirectlyBeneathItsTemplateAndRunsItsHandlers) {
    ControlRef copy;
    ASSERT_TRUE(tk::CopyControl(tile, copy));
    EXPECT_NE(copy, tile);
    EXPECT_EQ(tk::ReadProperty(copy, Prop::kVisible), 0);
    EXPECT_EQ(tk::ReadText(copy, Prop::kText), "7");
    EXPECT_EQ(tk::ReadProperty(copy, Prop::kWidth), 50);
    EXPECT_EQ(tk::testing::LabelFont(copy).pixelSize, 20);

    tk::WriteProperty(copy, Prop::kVisible, 1);
    EXPECT_EQ(tk::testing::ControlAt(window, 20, 20), copy);  // above the background
    tk::WriteProperty(tile, Prop::kVisible, 1);
    EXPECT_EQ(tk::testing::ControlAt(window, 20, 20), tile);  // the template stays on top
    tk::WriteProperty(tile, Prop::kVisible, 0);

    tk::MoveControl(copy, 70, 20);
    EXPECT_EQ(tk::ReadProperty(copy, Prop::kLeft), 70);
    EXPECT_EQ(tk::ReadProperty(copy, Prop::kWidth), 50);
    tk::testing::SendMouse(copy, tk::Event::kRightPressed, 5, 6);
    tk::testing::SendMouse(copy, tk::Event::kRightReleased, 5, 6);
    EXPECT_EQ(events.back(), "right 5,6");
}

TEST_F(Toolkit, BackgroundCoversTheButton) {
    EXPECT_EQ(tk::testing::ControlAt(window, 110, 110), background);
}

// Mouse events as a player makes them, on the window or one of its controls.
enum class Target { kWindow, kBackground, kButton };

// A step with no event is the pointer's motion with the left button held down.
inline constexpr std::nullopt_t kLeftDrag = std::nullopt;
struct MouseStep {
    std::optional<tk::Event> event;
    int x;
    int y;
};

struct MouseCase {
    const char* name;
    Target target;
    std::vector<MouseStep> steps;
    std::vector<std::string> expected;  // after "created"
    int movedX = 0;                     // how far the window went
    int movedY = 0;
};

class MouseRouting : public Toolkit, public testing::WithParamInterface<MouseCase> {};

// A left press moves the window only once the pointer has gone further than a click may wander,
// and then by all the way the pointer went, so the window stays under it where it was grabbed.
TEST_P(MouseRouting, RaisesTheBoundHandlersOnlyAndMovesOnADrag) {
    const MouseCase& c = GetParam();
    const ControlRef target = c.target == Target::kWindow       ? window
                              : c.target == Target::kBackground ? background
                                                                : button;
    // Where the window stands once the window manager has placed it (under Wine, openbox may
    // still be doing so after the load).
    tk::testing::ProcessEvents();
    const int left = tk::ReadProperty(window, Prop::kLeft);
    const int top = tk::ReadProperty(window, Prop::kTop);
    for (const MouseStep& step : c.steps) {
        if (step.event) {
            tk::testing::SendMouse(target, *step.event, step.x, step.y);
        } else {
            tk::testing::SendLeftDrag(target, step.x, step.y);
        }
    }
    tk::testing::ProcessEvents();
    std::vector<std::string> expected{"created"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(events, expected);
    const bool drags = std::any_of(c.steps.begin(), c.steps.end(),
                                   [](const MouseStep& step) { return !step.event; });
    if (drags) {
        EXPECT_EQ(tk::ReadProperty(window, Prop::kLeft), left + c.movedX);
        EXPECT_EQ(tk::ReadProperty(window, Prop::kTop), top + c.movedY);
    }
}

using tk::Event;
INSTANTIATE_TEST_SUITE_P(
    Toolkit, MouseRouting,
    testing::Values(
        // With drag-anywhere on, a left press moves the window and raises nothing.
        MouseCase{"LeftOnLabelRaisesNothing",
                  Target::kBackground,
                  {{Event::kLeftPressed, 3, 4}, {Event::kLeftReleased, 3, 4}},
                  {}},
        MouseCase{"LeftOnWindowRaisesNothing",
                  Target::kWindow,
                  {{Event::kLeftPressed, 3, 4}, {Event::kLeftReleased, 3, 4}},
                  {}},
        MouseCase{"ButtonClickRunsItsHandler",
                  Target::kButton,
                  {{Event::kLeftPressed, 5, 5}, {Event::kLeftReleased, 5, 5}},
                  {"click"}},
        MouseCase{"RightReleaseOverTheWindowCounts",
                  Target::kWindow,
                  {{Event::kRightPressed, 5, 5}, {Event::kRightReleased, 6, 7}},
                  {"right 6,7"}},
        // As a click: the release counts only over where the button went down.
        MouseCase{"RightReleaseOutsideTheWindowDoesNot",
                  Target::kWindow,
                  {{Event::kRightPressed, 5, 5}, {Event::kRightReleased, 250, 7}},
                  {}},
        MouseCase{
            "ClickThatWandersALittleMovesNothing",
            Target::kBackground,
            {{Event::kLeftPressed, 50, 50}, {kLeftDrag, 51, 49}, {Event::kLeftReleased, 51, 49}},
            {}},
        MouseCase{"DragFromALabel",
                  Target::kBackground,
                  {{Event::kLeftPressed, 50, 50}, {kLeftDrag, 51, 51}, {kLeftDrag, 90, 70}},
                  {},
                  40,
                  20},
        MouseCase{"DragFromTheWindowUpAndLeft",
                  Target::kWindow,
                  {{Event::kLeftPressed, 50, 50}, {kLeftDrag, 17, 42}},
                  {},
                  -33,
                  -8},
        // Motion after the release is no drag, whatever the message says about the button.
        MouseCase{
            "MotionAfterTheReleaseMovesNothing",
            Target::kBackground,
            {{Event::kLeftPressed, 50, 50}, {Event::kLeftReleased, 50, 50}, {kLeftDrag, 90, 70}},
            {}}),
    CaseName());

struct KeyCase {
    const char* name;
    int virtualKey;
    int modifiers;
    std::string expected;  // empty: no event
};

class Keys : public Toolkit, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, ReleaseRaisesVirtualKeyAndModifierBits) {
    const KeyCase c = GetParam();
    tk::testing::TypeKey(window, c.virtualKey, c.modifiers);
    std::vector<std::string> expected{"created"};
    if (!c.expected.empty()) {
        expected.push_back(c.expected);
    }
    EXPECT_EQ(events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, Keys,
    testing::Values(
        KeyCase{"Left", vk::kLeft, 0, "key 37 0"}, KeyCase{"Up", vk::kUp, 0, "key 38 0"},
        KeyCase{"Right", vk::kRight, 0, "key 39 0"}, KeyCase{"Down", vk::kDown, 0, "key 40 0"},
        KeyCase{"W", vk::kW, 0, "key 87 0"}, KeyCase{"ShiftW", vk::kW, tk::kModShift, "key 87 2"},
        KeyCase{"CtrlAltA", vk::kA, tk::kModCtrl | tk::kModAlt, "key 65 5"},
        KeyCase{"Digit", vk::kDigit0 + 7, 0, "key 55 0"},
        KeyCase{"KeypadDigit", vk::kDigit0 + 3, tk::testing::kKeypad, "key 51 0"},
        KeyCase{"Space", vk::kSpace, 0, "key 32 0"}, KeyCase{"Return", vk::kReturn, 0, "key 13 0"},
        KeyCase{"Escape", vk::kEscape, 0, "key 27 0"}, KeyCase{"Tab", vk::kTab, 0, "key 9 0"}),
    CaseName());

// Presses and releases as the platform sends them, in order.
struct KeyStep {
    int virtualKey;
    bool release;
    bool autoRepeat = false;
};

struct KeySequenceCase {
    const char* name;
    std::vector<KeyStep> steps;
    std::vector<std::string> expected;  // after "created"
};

class KeySequences : public Toolkit, public testing::WithParamInterface<KeySequenceCase> {};

TEST_P(KeySequences, EachKeyCountsOnceOnItsRelease) {
    const KeySequenceCase& c = GetParam();
    for (const KeyStep& step : c.steps) {
        tk::testing::SendKey(window, step.virtualKey, 0, step.release, step.autoRepeat);
    }
    std::vector<std::string> expected{"created"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(events, expected);
}

// A held key repeats: X sends release/press pairs flagged as repeats, Windows repeated presses.
std::vector<KeyStep> HeldD() {
    std::vector<KeyStep> steps{{vk::kD, false}};
    for (int i = 0; i < 5; ++i) {
        steps.push_back({vk::kD, true, true});
        steps.push_back({vk::kD, false, true});
    }
    steps.push_back({vk::kD, true});
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, KeySequences,
    testing::Values(KeySequenceCase{"HeldKeyRaisesOneRelease", HeldD(), {"key 68 0"}},
                    KeySequenceCase{"QuickKeystrokesEachCountInOrder",
                                    {{vk::kA, false},
                                     {vk::kD, false},
                                     {vk::kA, true},
                                     {vk::kW, false},
                                     {vk::kD, true},
                                     {vk::kW, true}},
                                    {"key 65 0", "key 68 0", "key 87 0"}}),
    CaseName());

TEST_F(Toolkit, EscapeDoesNotCloseTheWindow) {
    tk::testing::TypeKey(window, vk::kEscape);
    EXPECT_TRUE(tk::testing::WindowExists(window));
}

struct BoxCase {
    const char* name;
    int click;
    int answer;
};

class MessageBoxes : public Toolkit, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxes, YesNoBoxReturnsTheAnswer) {
    const BoxCase c = GetParam();
    tk::testing::AnswerMessageBoxes(c.click);
    EXPECT_EQ(
        tk::ShowMessage("再来一次？", tk::kMsgYesNo | tk::kMsgIconInformation, "温馨提示!", window),
        c.answer);
    const auto shown = tk::testing::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "再来一次？");
    EXPECT_EQ(shown[0].title, "温馨提示!");
    EXPECT_EQ(shown[0].owner, window);
    EXPECT_EQ(shown[0].flags, tk::kMsgYesNo | tk::kMsgIconInformation);
    EXPECT_TRUE(shown[0].modal);
    EXPECT_EQ(shown[0].buttons.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Toolkit, MessageBoxes,
                         testing::Values(BoxCase{"Yes", tk::kAnswerYes, 5},
                                         BoxCase{"No", tk::kAnswerNo, 6},
                                         BoxCase{"ClosedCountsAsNo", tk::testing::kCloseBox, 6}),
                         CaseName());

// Opacity values as the GUI thread applied them.
std::vector<int> applied;
tk::NativeHandle fadedWindow = 0;
int chainLeft = 0;
int chainValue = 0;

void ChainStep() {
    if (chainLeft-- <= 0) {
        return;
    }
    tk::SetWindowAlpha(fadedWindow, chainValue);
    chainValue += 10;
    tk::StartThread(ChainStep);
}

TEST_F(Toolkit, AlphaFromAChainOfThreadsAppliesInOrder) {
    applied.clear();
    tk::testing::SetAlphaObserver([](tk::NativeHandle, int alpha) { applied.push_back(alpha); });
    fadedWindow = tk::WindowHandle(window);
    tk::SetWindowAlpha(fadedWindow, 40);
    tk::SetWindowAlpha(fadedWindow, -3);  // out of range: opaque; on this thread, at once
    applied.push_back(tk::testing::WindowAlpha(window));
    chainLeft = 30;
    chainValue = 0;  // 0, 10, ..., 290: the last three are above 255
    tk::StartThread(ChainStep);
    for (int i = 0; i < 200 && applied.size() < 31; ++i) {
        tk::testing::ProcessEvents(10);
    }
    tk::testing::SetAlphaObserver(nullptr);
    std::vector<int> expected{255};
    for (int value = 0; value < 300; value += 10) {
        expected.push_back(value > 255 ? 255 : value);
    }
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(tk::testing::WindowAlpha(window), 255);
}

std::atomic<bool> alphaSent{false};

// A change on the GUI thread while one from another thread still waits is queued behind it, so
// the later call wins.
TEST_F(Toolkit, AlphaOnTheGuiThreadWaitsBehindAQueuedChange) {
    applied.clear();
    fadedWindow = tk::WindowHandle(window);
    alphaSent = false;
    ASSERT_TRUE(tk::StartThread([] {
        tk::SetWindowAlpha(fadedWindow, 50);
        alphaSent = true;
    }));
    for (int i = 0; i < 500 && !alphaSent; ++i) {
        tk::SleepMs(10);  // not processing events: the change must still wait
    }
    ASSERT_TRUE(alphaSent);
    tk::testing::SetAlphaObserver([](tk::NativeHandle, int alpha) { applied.push_back(alpha); });
    tk::SetWindowAlpha(fadedWindow, 100);
    for (int i = 0; i < 200 && applied.size() < 2; ++i) {
        tk::testing::ProcessEvents(10);
    }
    tk::testing::SetAlphaObserver(nullptr);
    EXPECT_EQ(applied, (std::vector<int>{50, 100}));
    EXPECT_EQ(tk::testing::WindowAlpha(window), 100);
}

// A change from another thread for a window that is gone by the time it lands is dropped, and so
// nobody hears of it.
TEST_F(Toolkit, AlphaForAWindowThatIsGoneIsDroppedUnreported) {
    applied.clear();
    fadedWindow = tk::WindowHandle(window);
    tk::testing::RequestClose(window);
    tk::testing::ProcessEvents();
    ASSERT_FALSE(tk::testing::WindowExists(window));
    tk::testing::SetAlphaObserver([](tk::NativeHandle, int alpha) { applied.push_back(alpha); });
    alphaSent = false;
    ASSERT_TRUE(tk::StartThread([] {
        tk::SetWindowAlpha(fadedWindow, 100);
        alphaSent = true;
    }));
    for (int i = 0; i < 500 && !alphaSent; ++i) {
        tk::testing::ProcessEvents(10);
    }
    tk::testing::ProcessEvents();  // the change was queued before the flag was set
    tk::testing::SetAlphaObserver(nullptr);
    ASSERT_TRUE(alphaSent);
    EXPECT_EQ(applied, std::vector<int>{});
}

// The window of the form below, and its labels' paint counts as its creation handler saw them:
// before the window is shown, so before anything of it painted.
ControlRef countedWindow;
std::vector<int> paintsAtCreation;

void CountPaints() {
    for (const char* name : {"tile", "background"}) {
        paintsAtCreation.push_back(tk::testing::PaintCount(tk::FindControl(countedWindow, name)));
    }
}

// A label's paints are counted from its making: a label made where a destroyed one stood (the
// same address, as the allocator likes to give) starts from 0.
TEST_F(Toolkit, PaintCountOfANewLabelStartsFromZero) {
    for (int i = 0; i < 500 && tk::testing::PaintCount(background) == 0; ++i) {
        tk::testing::ProcessEvents(10);
    }
    ASSERT_GT(tk::testing::PaintCount(background), 0);
    tk::testing::RequestClose(window);
    tk::testing::ProcessEvents();

    static constexpr tk::Binding kCounting[] = {{tk::Event::kCreated, "count"}};
    tk::WindowForm counting = kForm;
    counting.bindings = kCounting;
    std::vector<tk::HandlerEntry> handlers(std::begin(kHandlers), std::end(kHandlers));
    handlers.push_back({"count", tk::PlainHandler{CountPaints}});
    paintsAtCreation.clear();
    tk::LoadWindow(countedWindow, counting, handlers);
    window = countedWindow;  // closed as the fixture's own
    EXPECT_EQ(paintsAtCreation, (std::vector<int>{0, 0}));
}

// The paints a step brings about on the tile: none once 5 s have passed without one.
template <typename Step>
int PaintsAfter(ControlRef label, Step step) {
    const int before = tk::testing::PaintCount(label);
    step();
    for (int i = 0; i < 500 && tk::testing::PaintCount(label) == before; ++i) {
        tk::testing::ProcessEvents(10);
    }
    return tk::testing::PaintCount(label) - before;
}

// A text too wide for its label is drawn smaller in that label's font, whatever another label in
// another font learnt of the same text's width.
TEST_F(Toolkit, ATextIsFittedInItsOwnLabelsFont) {
    constexpr const char* kWide = "88888";
    tk::WriteProperty(background, Prop::kText, kWide);
    ASSERT_FALSE(tk::testing::Grab(background).empty());  // it fits there, in the plain font
    tk::WriteProperty(tile, Prop::kVisible, 1);
    tk::WriteProperty(tile, Prop::kText, kWide);
    const std::vector<tk::Colour> pixels = tk::testing::Grab(tile);
    const int width = tk::ReadProperty(tile, Prop::kWidth);
    ASSERT_EQ(pixels.size(),
              static_cast<std::size_t>(width * tk::ReadProperty(tile, Prop::kHeight)));
    bool inked = false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == tk::Rgb(0, 136, 255)) {
            inked = true;
            const auto column = static_cast<int>(i % width);
            ASSERT_TRUE(column > 0 && column < width - 1) << "the text reaches the tile's edge";
        }
    }
    EXPECT_TRUE(inked);
}

// Every write repaints the label, the same value again too: writes before a paint may share it,
// but none after it is lost, and neither are those made while the label was hidden.
TEST_F(Toolkit, EveryWriteToALabelRepaintsIt) {
    const auto show = [this](int visible) { tk::WriteProperty(tile, Prop::kVisible, visible); };
    const auto text = [this](const char* value) { tk::WriteProperty(tile, Prop::kText, value); };
    const auto colour = [this](tk::Colour value) {
        tk::WriteProperty(tile, Prop::kBackColour, value);
    };
    ASSERT_GT(PaintsAfter(tile, [&] { show(1); }), 0);
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    const Step steps[] = {
        {"new text", [&] { text("8"); }},
        {"the same text", [&] { text("8"); }},
        {"new colour", [&] { colour(tk::Rgb(238, 228, 218)); }},
        {"the same colour", [&] { colour(tk::Rgb(238, 228, 218)); }},
        {"text and colour",
         [&] {
             text("");
             colour(tk::Rgb(204, 192, 178));
         }},
        {"written while hidden, then shown",
         [&] {
             show(0);
             text("16");
             colour(tk::Rgb(245, 149, 99));
             show(1);
         }},
        {"after the hidden writes", [&] { text("32"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_GT(PaintsAfter(tile, step.write), 0);
    }
    EXPECT_EQ(tk::ReadText(tile, Prop::kText), "32");
    EXPECT_EQ(tk::ReadProperty(tile, Prop::kBackColour), tk::Rgb(245, 149, 99));
}

TEST_F(Toolkit, ScreenSizeIsPositive) {
    EXPECT_GT(tk::ScreenWidth(), 0);
    EXPECT_GT(tk::ScreenHeight(), 0);
    // The free area is a non-empty part of the screen.
    const tk::ScreenArea area = tk::WorkArea();
    EXPECT_GT(area.width, 0);
    EXPECT_GT(area.height, 0);
    EXPECT_GE(area.left, 0);
    EXPECT_GE(area.top, 0);
    EXPECT_LE(area.left + area.width, tk::ScreenWidth());
    EXPECT_LE(area.top + area.height, tk::ScreenHeight());
}

// Run by CTest a second time on a platform without any screen, as after the last monitor is
// unplugged; skipped in any other run.
TEST(NoScreen, SizeIsZero) {
    if (std::getenv("QUILLOMAR_NO_SCREEN") == nullptr) {
        GTEST_SKIP() << "needs a platform without screens (QUILLOMAR_NO_SCREEN=1)";
    }
    EXPECT_EQ(tk::ScreenWidth(), 0);
    EXPECT_EQ(tk::ScreenHeight(), 0);
    const tk::ScreenArea area = tk::WorkArea();
    EXPECT_EQ(area.width, 0);
    EXPECT_EQ(area.height, 0);
}

TEST(SleepMs, NegativeCountsAsZero) {
    // A negative count taken as a huge unsigned one would sleep for weeks: a watchdog ends the
    // child with another code long before that.
    EXPECT_EXIT(
        {
            tk::StartThread([] {
                tk::SleepMs(20000);
                std::_Exit(1);
            });
            tk::SleepMs(-1000);
            tk::SleepMs(std::numeric_limits<int>::min());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

void SayOnce() {
    std::fputs("exit routine\n", stderr);
}
void SayTwo() {
    std::fputs("second routine\n", stderr);
}

TEST(ExitRoutines, RunOnceInOrderWithoutDuplicates) {
    EXPECT_EXIT(
        {
            tk::AddExitRoutine(SayOnce);
            tk::AddExitRoutine(SayTwo);
            tk::AddExitRoutine(SayOnce);
            tk::ExitProgram(3);
        },
        testing::ExitedWithCode(3), "^exit routine\nsecond routine\n$");
}

TEST(ExitRoutines, RunProgramRunsThemAfterTheLoop) {
    EXPECT_EXIT(
        {
            const int code = tk::RunProgram([] {
                tk::AddExitRoutine(SayOnce);
                tk::RunMessageLoop();  // no window: returns at once
                return 0;
            });
            std::fputs("returned\n", stderr);
            std::exit(code);
        },
        testing::ExitedWithCode(0), "^exit routine\nreturned\n$");
}

// Set by an exit routine: from then on the program is ending.
std::atomic<bool> ending{false};
void NoteEnding() {
    ending = true;
}

// A thread still at work when the program ends, which then tries to start another.
void LateWorker() {
    while (!ending.load()) {
        tk::SleepMs(1);
    }
    const bool started = tk::StartThread([] { std::fputs("late thread ran\n", stderr); });
    std::fputs(started ? "late thread started\n" : "late thread refused\n", stderr);
    std::fputs("worker ended\n", stderr);
}

// Windows ends a process by cutting off its other threads and then running every library's
// detach code on the thread that ends it; a thread cut off while it held a lock that code takes
// (the heap's, say) would keep the game alive after its window is gone. So both ways of ending
// let the running threads finish first, and start no new one.
TEST(ExitRoutines, TheEndWaitsForRunningThreadsAndStartsNoNewOnes) {
    struct End {
        const char* name;
        void (*end)();
    };
    const End ends[] = {
        {"ExitProgram", [] { tk::ExitProgram(0); }},
        {"the end of RunProgram", [] { std::_Exit(tk::RunProgram([] { return 0; })); }},
    };
    for (const End& way : ends) {
        SCOPED_TRACE(way.name);
        EXPECT_EXIT(
            {
                tk::AddExitRoutine(NoteEnding);
                tk::StartThread(LateWorker);
                way.end();
            },
            testing::ExitedWithCode(0), "^late thread refused\nworker ended\n$");
    }
}

std::atomic<bool> holdWorker{false};

// The wait between tests for the threads a test started is bounded: a thread that never ends is
// reported instead of holding the program until the runner kills it.
TEST(TestThreads, AWaitForAThreadThatDoesNotEndGivesUp) {
    holdWorker = true;
    ASSERT_TRUE(tk::StartThread([] {
        while (holdWorker.load()) {
            tk::SleepMs(1);
        }
    }));
    EXPECT_FALSE(tk::testing::WaitForThreads(20));
    holdWorker = false;
    EXPECT_TRUE(tk::testing::WaitForThreads());
}

struct FatalCase {
    const char* name;
    void (*act)();
    const char* message;
    // Whether the error shows the fatal box: not from a thread other than the GUI thread, where
    // the error line is all there is.
    bool box = true;
};

class FatalPaths : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalPaths, ExitWithTheFatalCodeWithoutRunningExitRoutines) {
    const FatalCase c = GetParam();
    EXPECT_EXIT(
        {
            tk::AddExitRoutine(SayOnce);
            if (c.box) {
                tk::testing::ExpectFatalBox();
            }
            c.act();
        },
        testing::ExitedWithCode(kFatalExitCode),
        // Without a box the error line is the last thing the child says.
        c.box ? FatalBoxSaying(c.message) : "fatal error: " + std::string(c.message) + "\n$");
}

const tk::Binding kMissingBinding[] = {{tk::Event::kCreated, "nobody"}};
const tk::WindowForm kUnloadable{
    .name = "broken", .width = 10, .height = 10, .bindings = kMissingBinding};

INSTANTIATE_TEST_SUITE_P(
    Toolkit, FatalPaths,
    testing::Values(
        FatalCase{"UnknownWindow",
                  [] {
                      tk::ReadProperty(ControlRef{99, 0}, Prop::kWidth);
                  },
                  "window that does not exist"},
        FatalCase{"UnknownControl",
                  [] {
                      ControlRef window;
                      tk::LoadWindow(window, kForm, kHandlers);
                      tk::WriteProperty(ControlRef{window.window, 42}, Prop::kText, "x");
                  },
                  "control that does not exist"},
        FatalCase{"NullReference", [] { tk::FocusWindow(ControlRef{}); }, "does not exist"},
        FatalCase{"WindowThatCannotLoad",
                  [] {
                      ControlRef window;
                      tk::LoadWindow(window, kUnloadable, kHandlers);
                  },
                  "cannot be loaded"},
        FatalCase{"FromAnotherThread",
                  [] {
                      tk::StartThread([] { tk::FatalError("worker failed"); });
                      tk::SleepMs(5000);
                  },
                  "worker failed", false}),
    CaseName());

// Run by CTest a second time with LANG=zh_CN.UTF-8; skipped in any other language.
TEST_F(Toolkit, BoxButtonsSpeakThePlayersLanguage) {
    if (!tk::testing::BoxButtonsFollowLang()) {
        GTEST_SKIP() << "this platform labels box buttons in a language LANG does not choose";
    }
    const char* lang = std::getenv("LANG");
    if (lang == nullptr || std::string(lang).rfind("zh_CN", 0) != 0) {
        GTEST_SKIP() << "needs LANG=zh_CN.UTF-8";
    }
    tk::testing::AnswerMessageBoxes(tk::kAnswerNo);
    tk::ShowMessage("再来一次？", tk::kMsgYesNo | tk::kMsgIconInformation, "温馨提示!", window);
    const auto shown = tk::testing::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
}

}  // namespace
