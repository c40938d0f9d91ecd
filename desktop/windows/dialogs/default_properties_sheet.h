// The default properties sheet (Options > Default Preferences): under a
// tree node per document kind, the property pages the documents' own
// sheets use, each working on the program-wide default records that new
// documents copy. Open documents never change. The settings file is saved
// after the sheet closes, whichever way.
#pragma once

#include <array>
#include <string>

#include "core/commands/command_ids.h"
#include "core/profile/number_format.h"
#include "desktop/gui/tree_property_sheet.h"
#include "desktop/schematic_render/color_font_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvx {

// The format page of the plot kinds: eight format slots by kind, the scale
// factor and unit texts, the scaling switches and the grid counts.
inline constexpr int kDefaultFormatButtons[8] = {19781, 19782, 19783, 19784, 19785, 19786, 18976, 19795};
inline constexpr int kDefaultFormatLabels[8] = {19787, 19788, 19789, 19791, 19792, 19793, 19790, 19794};
inline constexpr int kScaleFactorXCombo = 1622, kScaleFactorYCombo = 1623, kScaleUnitXCombo = 1624,
                     kScaleUnitYCombo = 1625, kSlopeCombo = 20223;
inline constexpr int kSameYScalesCheck = 20218, kEnableXScalingCheck = 1465, kEnableYScalingCheck = 1466,
                     kKeepXScalesCheck = 1467, kStaticGridsCheck = 20224, kGridsXEdit = 20229,
                     kGridsYEdit = 20230, kSaveForFutureCheck = 20220;
inline constexpr int kDefaultFormatRestore = 1348;

class CDefaultFormatPage : public CPropertyPage2 {
 public:
  // kind: 5 (2D plots), 7 (3D plots), 12 (performance plots) or 13 (FFT).
  CDefaultFormatPage(int templateId, int kind);
  int Kind() const { return kind_; }
  // A format button: the format dialog on its slot.
  void OnFormatButton(int id);
  void OnRestoreDefaults();
  FormatSpec& Slot(int i) { return slots_[static_cast<std::size_t>(i)]; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool HasSlot(int i) const;
  void LoadControls();
  void ShowFormatLabels();
  int kind_;
  std::array<FormatSpec, 8> slots_{};
  std::array<QLabel*, 8> labels_{};
  std::array<QComboBox*, 4> scaleTexts_{};  // factor X, Y, unit X, Y
  std::array<QCheckBox*, 5> scaling_{};
  QLineEdit* grids_[2] = {};
  QCheckBox* saveForFuture_ = nullptr;
  QComboBox* slope_ = nullptr;
};

class CPreferencesDefaultSheet : public CTreePropertySheet {
 public:
  explicit CPreferencesDefaultSheet(QWidget* parent);

 protected:
  bool OnInitDialog() override;
};

// The command: the analysis limits dialog closed, the sheet run, the
// settings saved.
void OpenDefaultProperties(QWidget* parent);

}  // namespace orvx
