/*
 * Holds the program's one slider record, filled on first use, and builds key-table rows that point
 * at the fields of a given record.
 */
#include "shell/prefs/slider_preferences.h"

namespace orvx {

SliderPreferences& SliderDefaults() {
  static SliderPreferences preferences = [] {
    SliderPreferences p;
    p.font.SetDefault();
    SetFormatSpec(&p.format, "3");
    p.stepText = "10";
    return p;
  }();
  return preferences;
}

// Repeats the values of the first-use set-up above; change a default in both places.
void ResetSliderDefaults() {
  SliderPreferences& p = SliderDefaults();
  p.showSlider = 0;
  p.font.SetDefault();
  SetFormatSpec(&p.format, "3");
  p.stepText = "10";
  p.dockSide = kSliderDockRight;
}

std::array<ProfileKeyBinding, 5> SliderPreferenceBindings(SliderPreferences& target) {
  // The rows keep addresses inside target, which must therefore outlive them.
  std::array<ProfileKeyBinding, 5> rows{};
  rows[0] = {"Show Slider", &target.showSlider, nullptr, PV_YES_NO};
  rows[1] = {"Slider Font Default", &target.font, nullptr, PV_FONT};
  rows[2] = {"Slider Format Default", &target.format, nullptr, PV_FORMAT_SPEC};
  rows[3] = {"Slider PerChange Default", &target.stepText, nullptr, PV_QUOTED_CSTRING};
  rows[4] = {"Slider Pos Default", &target.dockSide, nullptr, PV_DOCK_SIDE};
  return rows;
}

}  // namespace orvx
