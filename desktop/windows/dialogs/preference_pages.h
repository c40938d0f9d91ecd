// Pages of the preferences dialog: the named text styles (name, font and
// colour of each, with New, Delete and Reset), the defaults of new
// parameter sliders, and the rainbow colours curves hand out to their
// branches. The styles and slider pages edit the program's settings as they
// go and put them back on Cancel; the rainbow page edits a copy taken on OK.
#pragma once

#include <vector>

#include "desktop/gui/color_grid.h"
#include "desktop/gui/list_controls.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/schematic_render/color_font_page.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/prefs/text_styles.h"

class QLineEdit;

namespace orvx {

inline constexpr int kPrefStyleTemplate = 10190;
inline constexpr int kStyleNameEdit = 10200, kStyleNew = 10201, kStyleDelete = 10202, kStyleReset = 1348;

class CPrefStylePage : public CColorFontPage {
 public:
  CPrefStylePage();
  // Buttons New, Delete and Reset; the name edit's change.
  void OnNew();
  void OnDelete();
  void OnReset();
  void OnNameChanged();
  ColorButtonState& Grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void AddStyleElements();
  void CommitElements();
  void RebuildStyleList(int select);
  void ShowName();
  std::vector<NamedTextStyle> saved_;
  QLineEdit* name_ = nullptr;
  ColorButtonState grid_;
};

inline constexpr int kPrefSliderTemplate = 10194;
inline constexpr int kSliderStepEdit = 1874, kSliderFormatButton = 1875, kSliderShowCheck = 1876,
                     kSliderFontButton = 1877, kSliderDefaults = 1878;

class CPrefSliderPage : public CPropertyPage2 {
 public:
  CPrefSliderPage();
  void OnDefaults();
  void OnFont();
  void OnFormat();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowSettings();
  SliderPreferences saved_;
  QLineEdit* step_ = nullptr;
};

inline constexpr int kPrefRainbowTemplate = 2300;
inline constexpr int kRainbowUp = 2301, kRainbowDown = 2302, kRainbowAdd = 2303, kRainbowDelete = 2304,
                     kRainbowList = 2305, kRainbowDefaults = 2306;

// The rainbow list: each entry's number in its left quarter, its colour in
// the rest; entries can be dragged to a new place.
class RainbowListBox : public CListBox2 {
 public:
  explicit RainbowListBox(QWidget* parent = nullptr);
  void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected, bool focus) override;
};

class CPrefRainbowPage : public CPropertyPage2 {
 public:
  CPrefRainbowPage();
  void OnUp();
  void OnDown();
  void OnAdd();
  void OnDelete();
  void OnDefaults();
  // The colour grid chose a colour for the selected entry.
  void OnGridChoice(int id);
  const std::vector<ColorValue>& Working() const { return working_; }
  RainbowListBox* List() const { return list_; }
  ColorButtonState& Grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillColorList();
  void ReadListOrder();
  void EnableButtons();
  void OnSelectionChanged();
  int Selected() const;
  RainbowListBox* list_ = nullptr;
  ColorValue current_ = 0;
  std::vector<ColorValue> working_, saved_;
  ColorButtonState grid_;
};

}  // namespace orvx
