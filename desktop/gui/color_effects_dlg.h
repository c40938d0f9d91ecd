// The dialogs behind a colour chooser's Effects button: the fill-effects
// dialog turns a colour into a fill of the program's fill table (one of 48
// two-colour patterns or a picture), the line-effects dialog edits a line's
// width, pen style and line ends.
#pragma once

#include <QPushButton>
#include <array>
#include <cstdint>

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"

class QLineEdit;

namespace orvx {

class CLineEndCombo;
class CNumberCombo;
class CPenStyleCombo;

inline constexpr int kFillEffectsPatterns = 0;  // patterns and pictures
inline constexpr int kFillEffectsPictures = 1;  // pictures only
inline constexpr int kFillEffectsTemplate = 3691, kFillPicturesTemplate = 3690;
inline constexpr int kFillFileEdit = 116, kFillBrowse = 18801, kFillExtra = 18824;
inline constexpr int kFillFirstPattern = 3703;  // .. 3750
inline constexpr int kFillForeground = 3752, kFillBackground = 3753;

// Line look of a drawing object, as the colour popup's line mode edits it.
struct LineEffects {
  std::uint8_t width = 255;  // 1..10; 255 the default width
  std::uint8_t style = 255;  // pen style 0..10; 255 the default style
  std::uint16_t lineEnds = 0;
  std::uint16_t lineEndsApply = 0;  // 0xFFFF when the object can have line ends
};
inline constexpr int kLineEffectsTemplate = 389;
inline constexpr int kLineWidthCombo = 18811, kLineStyleCombo = 18810, kLineFirstEnd = 18814,
                     kLineSecondEnd = 18815;

class CColorFillEffectsDlg;

// One of the 48 pattern buttons, painted in the record's two colours.
class ColorPatternButton : public QPushButton {
 public:
  ColorPatternButton(CColorFillEffectsDlg* dialog, int pattern, const FillRecord* record);
  bool selected = false;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int pattern_;
  const FillRecord* record_;
};

class CColorFillEffectsDlg : public CDialog2 {
 public:
  CColorFillEffectsDlg(QWidget* parent, FillRecord* record, int mode);
  bool OnCommand(int id) override;
  bool extraChoice = false;
  ColorPatternButton* PatternButton(int pattern) const {
    return patterns_[static_cast<std::size_t>(pattern)];
  }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void ShowRecord();
  void ChooseSwatch(int id);
  void Browse();
  FillRecord* record_;
  int mode_;
  std::array<ColorPatternButton*, kPatternCount> patterns_{};
};

// 1 and *colour = FillEffectFlag + entry when the user accepted and the
// fill could be entered in the table; else 0 with *colour unchanged.
// extra: set to the extra choice of the dialog (null: not wanted).
int RunFillEffects(QWidget* owner, ColorValue* colour, int mode, int* extra);

class CColorLineEffectsDlg : public CDialog2 {
 public:
  CColorLineEffectsDlg(QWidget* parent, LineEffects* line);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  LineEffects* line_;
  CNumberCombo* width_ = nullptr;
  CPenStyleCombo* style_ = nullptr;
  CLineEndCombo* first_ = nullptr;
  CLineEndCombo* second_ = nullptr;
};

}  // namespace orvx
