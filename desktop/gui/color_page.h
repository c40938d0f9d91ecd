// The colour page of the font-and-colour sheet: the colour grid over one
// colour value. OK stores the chosen colour in the caller's value; Cancel
// leaves the value as it was.
#pragma once

#include "core/profile/palette.h"
#include "desktop/gui/color_grid.h"
#include "desktop/gui/property_sheet2.h"

namespace orvx {

inline constexpr int kColorPageTemplate = 10100;

class CColorPage : public CPropertyPage2 {
 public:
  explicit CColorPage(ColorValue* colour);
  ColorValue Colour() const { return edited_; }
  // Offers the None button (off unless set before the page is shown).
  void SetNoneOption(bool on) { none_ = on; }
  ColorButtonState& Grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  ColorValue* colour_;
  ColorValue edited_;
  bool none_ = false;
  ColorButtonState grid_;
};

}  // namespace orvx
