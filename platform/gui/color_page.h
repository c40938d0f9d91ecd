// The colour page of the font-and-colour sheet: one colour, shown as a
// swatch and changed through the colour chooser. OK stores the chosen
// colour in the caller's value; Cancel leaves the value as it was.
#pragma once

#include <functional>
#include <optional>

#include "core/profile/palette.h"
#include "platform/gui/property_sheet2.h"

class QPushButton;

namespace orvx {

inline constexpr int kColorPageSwatch = 1007;

class CColorPage : public CPropertyPage2 {
 public:
  explicit CColorPage(ColorValue* colour);
  ColorValue Colour() const { return edited_; }
  // A chosen colour, as the chooser gives it.
  void SetColour(ColorValue colour);
  // The chooser the swatch opens (the platform colour dialog by default);
  // nothing when the user cancels it.
  void SetChooser(std::function<std::optional<ColorValue>(ColorValue)> chooser) {
    chooser_ = std::move(chooser);
  }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowSwatch();
  ColorValue* colour_;
  ColorValue edited_;
  QPushButton* swatch_ = nullptr;
  std::function<std::optional<ColorValue>(ColorValue)> chooser_;
};

}  // namespace orvx
