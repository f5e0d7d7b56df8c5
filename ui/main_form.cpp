// The main window's form: a borderless, always-on-top square whose controls are listed top first.
// Like every form it names only what differs from the toolkit's defaults: the window and the
// buttons in the system's button-face colour, labels centred vertically, nothing a tab stop.
#include "ui/main_form.h"

#include <array>

namespace ui {
namespace {

constexpr std::array kWindowBindings{
    tk::Binding{.event = tk::Event::kCreated, .handler = kOnMainWindowCreated},
    tk::Binding{.event = tk::Event::kKeyReleased, .handler = kOnKeyReleased},
    tk::Binding{.event = tk::Event::kLeftPressed, .handler = kOnWindowPressed},
};
// The tiles are copies of the template and run its handlers, so this reaches every tile.
constexpr std::array kTemplateBindings{
    tk::Binding{.event = tk::Event::kRightReleased, .handler = kOnTileRightReleased},
};
constexpr std::array kUpBindings{
    tk::Binding{.event = tk::Event::kClicked, .handler = kOnUpClicked},
};
constexpr std::array kDownBindings{
    tk::Binding{.event = tk::Event::kClicked, .handler = kOnDownClicked},
};

constexpr tk::FontSpec kTileFont{
    .face = "微软雅黑",
    .height = -52,
    .weight = 700,
    .charset = 134,
    .outPrecision = 3,
    .clipPrecision = 2,
    .quality = 1,
    .pitchAndFamily = 0x22,
};

// The background label spans the whole window and lies above both buttons, so they are never seen
// or clicked; their handlers stay bound all the same.
constexpr std::array kControls{
    tk::ControlForm{
        .name = kTemplateLabel,
        .left = 16,
        .top = 16,
        .width = 128,
        .height = 128,
        .visible = false,
        .text = "2048",
        .textColour = tk::Rgb(0, 136, 255),
        .font = kTileFont,
        .horizontal = tk::Align::kCentre,
        .bindings = kTemplateBindings,
    },
    tk::ControlForm{
        .name = kBackgroundLabel,
        .width = 612,
        .height = 612,
    },
    tk::ControlForm{
        .name = kUpButton,
        .kind = tk::ControlKind::kButton,
        .left = 352,
        .top = 16,
        .width = 96,
        .height = 40,
        .text = "上",
        .bindings = kUpBindings,
    },
    tk::ControlForm{
        .name = kDownButton,
        .kind = tk::ControlKind::kButton,
        .left = 352,
        .top = 72,
        .width = 96,
        .height = 40,
        .text = "下",
        .bindings = kDownBindings,
    },
};

constexpr tk::WindowForm kMainForm{
    .name = "主窗口",
    .caption = "Quillomar_2048",
    .left = 50,
    .top = 50,
    .width = 592,
    .height = 592,
    .startCentred = true,
    .borderless = true,
    .alwaysOnTop = true,
    .dragAnywhere = true,
    .bindings = kWindowBindings,
    .controls = kControls,
};

}  // namespace

const tk::WindowForm& MainForm() {
    return kMainForm;
}

}  // namespace ui
