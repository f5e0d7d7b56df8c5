// The main window described as data: its settings, its four controls and the handlers they name.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace ui {

// Controls of the form, by the names the toolkit looks them up by.
inline constexpr std::string_view kTemplateLabel = "标签1";    // hidden template of the tiles
inline constexpr std::string_view kBackgroundLabel = "标签2";  // covers the whole window
inline constexpr std::string_view kUpButton = "按钮1";
inline constexpr std::string_view kDownButton = "按钮2";

// Handlers the form binds by name; the application supplies them when it loads the window.
inline constexpr std::string_view kOnMainWindowCreated = "OnMainWindowCreated";
inline constexpr std::string_view kOnKeyReleased = "OnKeyReleased";
inline constexpr std::string_view kOnWindowPressed = "OnWindowPressed";
inline constexpr std::string_view kOnTileRightReleased = "OnTileRightReleased";
inline constexpr std::string_view kOnUpClicked = "OnUpClicked";
inline constexpr std::string_view kOnDownClicked = "OnDownClicked";

const tk::WindowForm& MainForm();

}  // namespace ui
