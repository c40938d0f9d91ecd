// The colour popup of the colour buttons: the program's 64 palette
// colours, "None" and "Other..." (the platform colour chooser), opened
// under the button that asked for it. A click on a swatch chooses its
// colour and closes the popup.
#pragma once

#include <QMenu>

#include "core/profile/palette.h"

class QPoint;

namespace orvx {

// What the popup is choosing for; both offer the same colours.
inline constexpr int kColorPopupTextColour = 72;
inline constexpr int kColorPopupFillColour = 73;
// The swatches are 19800 + palette index; "Other..." and "None" follow.
inline constexpr int kColorPopupFirstSwatch = 19800;
inline constexpr int kColorPopupOther = 19864;
inline constexpr int kColorPopupNone = 19865;

class CColorPopup : public QMenu {
 public:
  CColorPopup(ColorValue current, int mode, QWidget* parent = nullptr);
  bool Chosen() const { return chosen_; }
  ColorValue Colour() const { return colour_; }
  int Mode() const { return mode_; }
  // Chooses as the popup's control `id` does, then closes the popup.
  void Choose(int id);

 private:
  ColorValue colour_;
  int mode_;
  bool chosen_ = false;
};

// Opens the popup at `globalPosition` with `*colour` as the current
// colour; true, with `*colour` set, when the user chose one.
bool ShowLineEffectsPopup(QWidget* owner, ColorValue* colour, int mode, const QPoint& globalPosition);

}  // namespace orvx
