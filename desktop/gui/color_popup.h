// The colour popup: the colour grid in a window that closes like a menu,
// opened at a point or under the control that asked for it. A choice closes
// it; More Colors... and Effects... close it and open their dialogs on the
// value; Escape or a click elsewhere leaves the value as it was.
#pragma once

#include <QPoint>

#include "desktop/gui/color_effects_dlg.h"
#include "desktop/gui/color_grid.h"

namespace orvx {

// What the popup offers (bits, combined).
inline constexpr int kColorPopupNone = 0x01;
inline constexpr int kColorPopupEffects = 0x02;
inline constexpr int kColorPopupDefault = 0x04;
inline constexpr int kColorPopupMoreColors = 0x08;
inline constexpr int kColorPopupAutomaticCaption = 0x10;  // None reads string 19797
inline constexpr int kColorPopupLineMode = 0x20;
inline constexpr int kColorPopupOnePerRow = 0x40;
// The sets the program's colour buttons use.
inline constexpr int kColorPopupTextColour = kColorPopupOnePerRow | kColorPopupMoreColors;  // 0x48
inline constexpr int kColorPopupFillColour = kColorPopupTextColour | kColorPopupNone;       // 0x49

inline constexpr int kColorPopupTemplate = 382;
// Control ids of the popup's buttons.
inline constexpr int kColorPopupFirstSwatch = kColorGridFirstBase;
inline constexpr int kColorPopupNoneId = kColorGridFirstBase + kColorButtonNone;        // 19864
inline constexpr int kColorPopupMoreId = kColorGridFirstBase + kColorButtonMore;        // 19865
inline constexpr int kColorPopupDefaultId = kColorGridFirstBase + kColorButtonDefault;  // 19866
inline constexpr int kColorPopupEffectsId = kColorGridFirstBase + kColorButtonEffects;  // 19867

class CColorPopup : public CDialog2 {
 public:
  CColorPopup(QWidget* owner, ColorValue* colour, int flags, const QPoint& globalPoint);
  ~CColorPopup() override;
  bool OnCommand(int id) override;
  ColorButtonState& Grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void hideEvent(QHideEvent* event) override;

 private:
  ColorValue* colour_;
  int flags_;
  QPoint point_;
  ColorValue working_;
  ColorValue entry_;
  bool ended_ = false;
  ColorButtonState grid_;
};

// The open popup, null when none is.
CColorPopup* CurrentColorPopup();

// Runs the popup at point (in owner's client coordinates; owner null: the
// screen) and then what the choice asks for. 1 when a choice was made, 0
// when cancelled. line: the caller's line record in line mode (or null).
// anchor: repainted at the end (or null).
int ShowColorPopup(QWidget* owner, ColorValue* colour, LineEffects* line, QWidget* anchor, int flags,
                   const QPoint& point);
// At the control's bottom-left corner, with the control as anchor.
int ShowColorPopupUnder(QWidget* owner, ColorValue* colour, QWidget* control, int flags);
// The popup of the program's colour buttons at a screen point; true, with
// *colour set, when the user chose one.
bool ShowLineEffectsPopup(QWidget* owner, ColorValue* colour, int flags, const QPoint& globalPosition);

}  // namespace orvx
