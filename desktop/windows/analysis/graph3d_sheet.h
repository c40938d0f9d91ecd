// The 3D plot window's property sheet: which curve the surface shows, the
// title (generated or typed) and whether the Z rows are reversed; the
// display options and grid density; the number formats and the slope
// column; the colour mode and twelve colours; the text font; the window's
// tool bar. OK and Apply rebuild the surface; Cancel puts back what the
// sheet found.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "desktop/gui/font_page.h"
#include "desktop/gui/property_sheet2.h"
#include "desktop/gui/toolbar_page.h"
#include "desktop/plot_view/plot_get_sheet.h"
#include "desktop/plot_view/plot_pages.h"
#include "plots/graph3d/graph3d_doc.h"
#include "plots/performance/distortion_page_rules.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace orvx {

class CG3DView;

inline constexpr int kG3DPlotTemplate = 14588;
// The plot page of harmonic and of intermodulation distortion runs.
inline constexpr int kG3DHarmonicTemplate = 392, kG3DIntermodTemplate = 401;
inline constexpr int kG3DXVariableCombo = 14620, kG3DCurveCombo = 14621, kG3DZVariableCombo = 14622;
inline constexpr int kG3DTitleEdit = 6403, kG3DGeneratedTitleBox = 6404, kG3DFlipZBox = 14923;
// Opening modes: the window's properties, or a plot just added.
inline constexpr int kG3DSheetProperties = 1, kG3DSheetCreation = 2;

// The curve list's "Performance" entry (a performance expression over the
// runs instead of a curve).
inline constexpr int kG3DPerformanceItem = 4;
inline constexpr char kG3DPerformanceText[] = "Performance";

// The plot page: the curve (or "Performance" with its expression), the run
// variables on X and Z, the run-case combos of the dimensions neither axis
// spans, the title and FlipZ. For a distortion run X lists the distortion
// products along the sweep and the value is a distortion quantity: from
// the curve list with peak/RMS and the harmonic number for harmonic runs,
// from the product, scale and measure buttons for intermodulation runs;
// the named-quantity radios choose the titles' form.
class CG3DPlotPage : public CPropertyPage2, public BranchSelector {
 public:
  explicit CG3DPlotPage(CG3DDoc* document);
  QComboBox* CurveCombo() const { return curve_; }
  QComboBox* XVariableCombo() const { return xVariable_; }
  QComboBox* ZVariableCombo() const { return zVariable_; }
  QLineEdit* ExpressionEdit() const { return expression_; }
  QPushButton* BuilderButton() const { return builder_; }
  QLineEdit* TitleEdit() const { return title_; }
  QLineEdit* HarmonicEdit() const { return harmonic_; }
  // The analysis type of the plot's runs (3 harmonic, 4 intermodulation
  // distortion); -1 without a source.
  int Analysis() const { return analysis_; }
  bool Distortion() const;
  // Whether the curve list offers "Performance" (the sheet clears it when
  // the runs vary in one way only).
  bool offerPerformance = true;
  // The performance-function sheet of the builder button: the text to
  // insert, or "" (the program's chooser by default).
  std::function<std::string(CG2DDoc*, const std::string&)> chooseFunction;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void CaseComboSelected(int comboId) override;

 private:
  bool PerformanceChosen() const;
  // The page's choices written into the document.
  void WriteChoices(CG3DDoc& doc) const;
  void GenerateTitle();
  void FillCurves();
  void FillVariables();
  void UpdateEnabled();
  // A curve, X or Z choice changed: the selection read, the variables and
  // the case combos brought up to date, the title redone.
  void ChoiceChanged();
  void OnBuilder();
  // Distortion runs.
  void BuildDistortionControls();
  void FillDistortionProducts();
  void ShowDistortionButtons();
  CheckedControls DistortionChecked() const;
  void SetDistortionChecked(const CheckedControls& checked);
  // The page's distortion choices written into a selection.
  void ReadDistortionFlags(PerformanceSelection& s) const;
  void OnDistortionButton(int id);
  void OnHarmonicEdit(bool finished);
  void UpdateDistortionEnabled();
  int analysis_ = -1;
  std::map<int, QAbstractButton*> distButtons_;
  QLineEdit* harmonic_ = nullptr;
  QLabel* f2Label_ = nullptr;
  CG3DDoc* doc_;
  QComboBox* curve_ = nullptr;
  QComboBox* xVariable_ = nullptr;
  QComboBox* zVariable_ = nullptr;
  QLineEdit* expression_ = nullptr;
  QPushButton* builder_ = nullptr;
  QLineEdit* title_ = nullptr;
  QCheckBox* generated_ = nullptr;
  QCheckBox* flipZ_ = nullptr;
  bool loading_ = false;
  std::string savedTitle_, savedExpression_, savedExpressionX_;
  bool savedGenerated_ = true;
  std::int32_t savedFlipZ_ = 0, savedPerformance_ = 0;
  PerformanceSelection savedSelection_;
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

inline constexpr int kG3DFormatTemplate = 14590;
// Buttons and labels of the scale formats (X, value, Z), of the value
// formats, and of the formula format; the slope column's unit.
inline constexpr int kG3DScaleFormatButton = 19781, kG3DValueFormatButton = 19784;
inline constexpr int kG3DScaleFormatLabel = 19787, kG3DValueFormatLabel = 19791;
inline constexpr int kG3DFormulaFormatButton = 15693, kG3DFormulaFormatLabel = 15694;
inline constexpr int kG3DSlopeCombo = 20223;
inline constexpr int kG3DPageDefaults = 1348, kG3DPageSetAsDefault = 1349;

class CG3DFormatPage : public CPropertyPage2 {
 public:
  explicit CG3DFormatPage(CG3DDoc* document);
  // The number-format dialog of a format button (the spin-edit dialog by
  // default): true when it changed the format.
  std::function<bool(FormatSpec&)> editFormat;
  // Button i: 0..2 the scale formats, 3..5 the value formats, 6 the
  // formula format.
  void OnFormatButton(int i);
  void OnDefaults();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  FormatSpec* Format(int i) const;
  void ShowLabels();
  CG3DDoc* doc_;
  QComboBox* slope_ = nullptr;
  FormatSpec saved_[7];
  std::int32_t savedSlope_ = 0;
};

inline constexpr int kG3DColorTemplate = 14591;
inline constexpr int kG3DColorList = 6424;
inline constexpr int kG3DColorModeFirst = 6425;  // to 6431: modes 0..6
inline constexpr int kG3DColorModes = 7;
inline constexpr int kG3DColorItems = 12;
inline constexpr int kG3DPaletteFirst = 19800;  // 64 palette buttons
inline constexpr int kG3DOtherColor = 19865;

// The twelve colours the page edits, in list order.
struct Graph3DColourSet {
  std::uint32_t c[kG3DColorItems] = {};
};
Graph3DColourSet Graph3DColours(const CG3DDoc& doc);
void SetGraph3DColours(CG3DDoc& doc, const Graph3DColourSet& set);
// The program's default 3D colours and colour mode, and storing them.
Graph3DColourSet DefaultGraph3DColours();
int DefaultGraph3DColourMode();
void StoreDefaultGraph3DColours(const Graph3DColourSet& set, int mode);
// A new plot's colours, colour mode, font and formats from the defaults.
void ApplyGraph3DDefaults(CG3DDoc& doc);

class CG3DColorPage : public CPropertyPage2 {
 public:
  explicit CG3DColorPage(CG3DDoc* document);
  std::uint32_t Edited(int i) const { return edited_.c[i]; }
  int SelectedEntry() const;
  void SelectEntry(int i);
  int CheckedMode() const;
  bool ModeZeroChecked() const;
  // A palette button (0 .. 63) gives the selected entry its colour.
  void OnPaletteButton(int index);
  void OnDefaults();
  void OnSetAsDefault();
  // The status-bar hint of a control of the page.
  int HintOf(int controlId) const;
  // The chooser of button 19865; nothing when cancelled.
  std::function<std::optional<std::uint32_t>(std::uint32_t)> chooseColour;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Refresh();
  void CheckMode(int mode);
  CG3DDoc* doc_;
  Graph3DColourSet edited_, saved_;
  int savedMode_ = 1;
  QListWidget* list_ = nullptr;
  QRadioButton* modes_[kG3DColorModes] = {};
};

class CG3DFontPage : public CFontPage {
 public:
  explicit CG3DFontPage(CG3DDoc* document);
  void OnDefaults();
  void OnSetAsDefault();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CG3DDoc* doc_;
};

class CG3DGetSheet : public CPlotGetSheet {
 public:
  CG3DGetSheet(CG3DView* view, int mode);
  CG3DPlotPage* PlotPage() const { return plot_; }
  CG3DOptionsPage* OptionsPage() const { return options_; }
  CG3DFormatPage* FormatPage() const { return format_; }
  CG3DColorPage* ColorPage() const { return colour_; }
  CG3DFontPage* FontPage() const { return font_; }
  CToolBarPage* ToolBarPage() const { return toolBar_; }
  // A performance surface needs two run dimensions: with fewer the
  // document's "Performance" is switched off when the sheet opens.
  bool NoPerformanceChoice() const { return noPerformanceChoice_; }

  void OnApplyNow() override;
  void OnCancel() override;
  void OnOK() override;

 protected:
  bool OnInitDialog() override;
  void OnTabChanged(int index) override;
  std::string Caption() const override;
  int PageHint(const CPropertyPage2& page, int id) const override;

 private:
  void Rebuild();
  int mode_;
  CG3DView* view_;
  CG3DDoc* doc_;
  CG3DPlotPage* plot_;
  CG3DOptionsPage* options_;
  CG3DFormatPage* format_;
  CG3DColorPage* colour_;
  CG3DFontPage* font_;
  CToolBarPage* toolBar_;
  bool noPerformanceChoice_ = true;
};

}  // namespace orvx
