// The 2D plot sheet's numeric-output page: what a run writes into its
// numeric output file (the document's switches, file name and column
// layout) and which curves print their values, in which order and under
// which column label. The switches go into the document on OK; Cancel
// puts back what the page found at opening.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/context/numeric_output.h"
#include "engine/context/plot_waveform.h"
#include "desktop/gui/property_sheet2.h"
#include "plots/plot2d/plot_sheet_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace orvx {

class CG2DDoc;
class CG2DPropSheet;

inline constexpr int kNumericOutputTemplate = 1967, kPerformanceNumericOutputTemplate = 1969;
// The page's controls.
inline constexpr int kNumOutWriteBox = 1971, kNumOutModelsBox = 1972, kNumOutLimitsBox = 1973;
inline constexpr int kNumOutValuesBox = 1974, kNumOutOperatingBox = 1975, kNumOutNoiseBox = 1976;
inline constexpr int kNumOutZeroModelsBox = 1977, kNumOutUndefinedBox = 1978, kNumOutLabelEdit = 1979;
inline constexpr int kNumOutCurveList = 1980, kNumOutLayoutCombo = 1981, kNumOutTickAll = 1982;
inline constexpr int kNumOutUntickAll = 1983, kNumOutMoveUp = 1984, kNumOutMoveDown = 1985;
inline constexpr int kNumOutMainHeaderBox = 1986, kNumOutWaveformHeaderBox = 1987;
inline constexpr int kNumOutBranchHeaderBox = 1988, kNumOutLowEdit = 1989, kNumOutHighEdit = 1990;
inline constexpr int kNumOutFilterBox = 1993, kNumOutMeasureBox = 1996, kNumOutDuplicateBox = 1997;
inline constexpr int kNumOutNameEdit = 1998, kNumOutDefaultNameBox = 1999, kNumOutSaveAs = 1363;
inline constexpr int kNumOutFileFilter = 10125;
// The number-format buttons (the page's values; the selected curve's X and
// Y columns; the selected curve's two formats to every other curve) with
// the page format's label, and Defaults and Set As Default.
inline constexpr int kNumOutPageFormat = 1991, kNumOutPageFormatLabel = 1992;
inline constexpr int kNumOutXFormat = 1994, kNumOutYFormat = 1995, kNumOutCopyFormats = 20219;
inline constexpr int kNumOutDefaults = 1348, kNumOutSetDefault = 1349;

// The layout combo's entries in the order shown, with the values stored.
struct NumericLayoutChoice {
  const char* text;
  int value;
};
inline constexpr NumericLayoutChoice kNumericLayouts[4] = {
    {"Horizontal", 0}, {"Vertical", 1}, {"Vertical X,Y Pairs", 3}, {"Vertical X,Y Alternate", 2}};

// Which switches of the page can act (by control id), from the master
// switches, the view kind and the run's analysis type.
struct NumericOutputEnables {
  bool Enabled(int id) const;
  bool write = true, models = false, values = true;
  int viewKind = 5, analysisKind = 0;
  bool inSheet = true;
};

// Whether a curve prints its values into the numeric output (its tick on
// the page).
bool CurvePrintsValues(const PlotWaveform& curve);

class CG2DNumericOutputPage : public CPropertyPage2 {
 public:
  CG2DNumericOutputPage(CG2DPropSheet* sheet, int viewKind);
  // The template (1967 or 1969) and the settings record the page edits.
  void BindSettings(int templateId, NumericOutputSettings* settings);

  // The handlers, callable by tests.
  void UpdateEnables();
  void OnCurveSelected();
  void OnLabelEdited();
  void OnTickAll(bool on);
  void OnFilterClicked();
  void OnMove(int by);
  void OnDefaultName();
  void OnSaveAs();
  void OnPageFormat();
  void OnCurveFormat(int axis);
  void OnCopyFormats();
  // 1348: the stored defaults of the view kind into the settings and the
  // curves' formats; 1349: the page's choices become those defaults.
  void LoadDefaults();
  void StoreDefaults();
  // The format dialog the buttons open (the spin-edit dialog by default):
  // true when confirmed.
  std::function<bool(FormatSpec&)> editFormat;
  // The label shown for the page format and for the selected curve's X
  // and Y formats.
  QString FormatLabel(int buttonId) const;
  // Refills the curve list and the format labels from the sheet's work
  // copy (after an Apply).
  void RefreshList();
  // The file dialog "Save as" opens (the program's by default): true with
  // a chosen name.
  std::function<bool(std::string&)> chooseFile;

  QCheckBox* Box(int id) const;
  QLineEdit* Edit(int id) const;
  QComboBox* LayoutCombo() const { return layout_; }
  QListWidget* CurveList() const { return curves_; }
  // The work-copy curve of each list item, in the list's order.
  std::vector<int> ListedCurves() const;

 protected:
  // Whether the page lists a curve of the work copy (a 2D plot: the
  // curves its limits rows made, not those the program adds).
  virtual bool ListsCurve(const PlotWaveform& curve) const { return curve.rowIndex >= 0; }
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;
  CG2DPropSheet* sheet_;
  CG2DDoc* doc_ = nullptr;
  int viewKind_;
  NumericOutputSettings* settings_ = nullptr;

 private:
  void ReadControls();
  void WriteControls();
  void FillCurveList();
  void StoreSelectedTick();
  std::string DefaultName() const;
  // The work-copy curve of the selected item, -1 without one.
  int SelectedCurve() const;
  // The stored defaults of the page's view kind.
  int DefaultsIndex() const;
  // Outside a sheet: the stored defaults into the page's own record.
  void TakeStoredDefaults();
  // Each listed curve's tick, order, label and column formats from the
  // copy into the document's curve.
  void CurveChoicesIntoDocument(const PlotRecordCopy& curves);
  void ShowFormatLabels();
  NumericOutputSettings saved_;
  // Outside a sheet: the stored defaults being edited and the default X and
  // Y column formats.
  NumericOutputSettings own_;
  std::array<FormatSpec, 2> defaultFormats_{};
  QListWidget* curves_ = nullptr;
  QComboBox* layout_ = nullptr;
  bool filling_ = false;
};

}  // namespace orvx
