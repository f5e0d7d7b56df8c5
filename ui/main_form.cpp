// The main window's form: a borderless, always-on-top square whose controls are listed top first.
// As toolkit.h asks of every form, it names only what differs from the toolkit's defaults (the
// platform's own): the window and the buttons in the system's button-face colour, labels centred
// vertically. Handlers are named, not pointed to; LoadWindow binds them from the application's
// table and fails on a name it cannot bind.
#include "ui/main_form.h"

#include <array>

namespace ui {
namespace {

// The left press belongs to the form and stays bound on purpose, though no player reaches it:
// with drag-anywhere on, every left press on the window moves it and raises nothing.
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

// A 52-pixel bold Chinese sans face; where it is missing, another Chinese face, then any sans.
constexpr int kTileCharacterHeight = 52;
constexpr tk::FontSpec kTileFont{
    .face = "微软雅黑",
    .height = -kTileCharacterHeight,  // negative: the character's own height
    .weight = tk::font::kBold,
    .charset = tk::font::kChineseSimplified,
    .outPrecision = tk::font::kStrokePrecision,
    .clipPrecision = tk::font::kClipStrokePrecision,
    .quality = tk::font::kDraftQuality,
    .pitchAndFamily = tk::font::kVariablePitch | tk::font::kFamilySwiss,
};

// The background label spans the whole window and lies above both buttons, so they are never seen
// or clicked; they and their handlers belong to the form and stay bound on purpose.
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
