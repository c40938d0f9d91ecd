// The 3D plot window's property sheet: which curve the surface shows, the
// title (generated or typed) and whether the Z rows are reversed. OK and
// Apply rebuild the surface; Cancel puts back what the sheet found.
#pragma once

#include <string>

#include "platform/gui/property_sheet2.h"
#include "plots/graph3d/graph3d_doc.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvx {

class CG3DView;

inline constexpr int kG3DPlotTemplate = 14588;
inline constexpr int kG3DXVariableCombo = 14620, kG3DCurveCombo = 14621, kG3DZVariableCombo = 14622;
inline constexpr int kG3DTitleEdit = 6403, kG3DGeneratedTitleBox = 6404, kG3DFlipZBox = 14923;
// Opening modes: the window's properties, or a plot just added.
inline constexpr int kG3DSheetProperties = 1, kG3DSheetCreation = 2;

class CG3DPlotPage : public CPropertyPage2 {
 public:
  explicit CG3DPlotPage(CG3DDoc* document);
  QComboBox* CurveCombo() const { return curve_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The page's choices written into the document.
  void WriteChoices(CG3DDoc& doc) const;
  void GenerateTitle();
  CG3DDoc* doc_;
  QComboBox* curve_ = nullptr;
  QComboBox* xVariable_ = nullptr;
  QComboBox* zVariable_ = nullptr;
  QLineEdit* title_ = nullptr;
  QCheckBox* generated_ = nullptr;
  QCheckBox* flipZ_ = nullptr;
  bool loading_ = false;
  std::string savedTitle_, savedExpression_, savedExpressionX_;
  bool savedGenerated_ = true;
  std::int32_t savedFlipZ_ = 0;
};

inline constexpr int kG3DOptionsTemplate = 14589;
// Boxes "Contour", "Axis Background", "Axes", "Grid", "Scales", "Isolines"
// and "Flash Cursor", then the "Patches X" and "Patches Z" edits.
inline constexpr int kG3DOptionBoxFirst = 6405, kG3DOptionBoxCount = 7;
inline constexpr int kG3DPatchesXEdit = 6422, kG3DPatchesZEdit = 6423;

class CG3DOptionsPage : public CPropertyPage2 {
 public:
  explicit CG3DOptionsPage(CG3DDoc* document);
  // A "Patches" text as a count: not a number or 0 or less gives 2, more
  // than the grid allows gives the largest count.
  static int PatchCount(const std::string& text);
  // Checks "Isolines" (a surface without colours shows them).
  void CheckIsolines();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  std::int32_t* Flag(int i) const;
  CG3DDoc* doc_;
  QCheckBox* boxes_[kG3DOptionBoxCount] = {};
  QLineEdit* patches_[2] = {};
  std::int32_t saved_[kG3DOptionBoxCount] = {};
  std::int32_t savedPatches_[2] = {40, 40};
};

class CG3DGetSheet : public CPropertySheet2 {
 public:
  CG3DGetSheet(CG3DView* view, int mode);
  CG3DPlotPage* PlotPage() const { return plot_; }
  CG3DOptionsPage* OptionsPage() const { return options_; }

  void OnApplyNow() override;
  void OnCancel() override;
  void OnOK() override;

 private:
  void Rebuild();
  int mode_;
  CG3DView* view_;
  CG3DDoc* doc_;
  CG3DPlotPage* plot_;
  CG3DOptionsPage* options_;
};

}  // namespace orvx
