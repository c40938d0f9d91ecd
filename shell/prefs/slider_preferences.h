// The defaults new parameter sliders take: shown or not, font, number
// format, step size and docking side. They belong to the main window's
// preferences and are stored in its [Preferences] section under the
// "Sliders" heading (see SliderPreferenceBindings).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/profile/font_faces.h"
#include "core/profile/key_bindings.h"
#include "core/profile/number_format.h"

namespace orvx {

// Docking sides (the radio buttons of the slider page); the names in files
// are "Left", "Top", "Right", "Bottom" and "Float" (DockSideName).
inline constexpr std::int32_t kSliderDockLeft = 1880;
inline constexpr std::int32_t kSliderDockTop = 1881;
inline constexpr std::int32_t kSliderDockRight = 1882;
inline constexpr std::int32_t kSliderDockBottom = 1883;
inline constexpr std::int32_t kSliderDockFloat = 1884;

struct SliderPreferences {
  std::int32_t showSlider = 0;               // "Show Slider": yes/no
  FontDesc font;                             // "Slider Font Default"
  FormatSpec format;                         // "Slider Format Default"
  std::string stepText;                      // "Slider PerChange Default"
  std::int32_t dockSide = kSliderDockRight;  // "Slider Pos Default"
};

// The program's slider defaults (UI thread).
SliderPreferences& SliderDefaults();
// Off, black "Arial" at the program default height, format "3", step "10", right.
void ResetSliderDefaults();
// The five rows of the [Preferences] key table bound to the record, in file order.
std::array<ProfileKeyBinding, 5> SliderPreferenceBindings(SliderPreferences& target);

}  // namespace orvx
