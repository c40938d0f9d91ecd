// The property sheet of a performance plot and of the harmonic and
// intermodulation distortion plots: the plot page (the curves, each with
// its performance expression, X quantity, plot number and run selection),
// the distortion page in its place for distortion plots (the quantity and
// scale buttons that make the row's flag words, the product frequencies,
// the buffer name), the format page (automatic scaling and ranges), the
// colour and scope pages, then the numeric-output page and the tool bar,
// or for distortion plots the numeric-output header, their own
// numeric-output page and the waveform export. The
// sheet edits a working copy of the rows; OK and Apply put it into the
// document, which builds its curves again when the curves must change.
#pragma once

#include <QListWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/gui/property_sheet2.h"
#include "plots/performance/distortion_page_rules.h"
#include "plots/performance/performance_doc.h"
#include "desktop/plot_view/numeric_output_page.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/plot_view/plot_sheet.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvx {

class CPMPropSheet;
class CDistortionNumericOutputPage;

// Templates of the pages.
inline constexpr int kPMPlotTemplate = 15723, kPMFormatTemplate = 15725;
inline constexpr int kHarmonicPlotTemplate = 2350, kIntermodPlotTemplate = 400;
// Controls of the plot page.
inline constexpr int kPMCurveList = 20202, kPMPlotNumberCombo = 20204;
inline constexpr int kPMXQuantityCombo = 20603, kPMFunctionCombo = 20604, kPMCurveCombo = 20605;
inline constexpr int kPMExpressionEdit = 20614, kPMXLabelEdit = 20207, kPMYLabelEdit = 20208;
inline constexpr int kPMAddCurve = 15726, kPMDeleteCurve = 15727;
inline constexpr int kPMSummaryEdit = 20615;
// Controls of the format page.
inline constexpr int kPMAutoScaleX = 20216, kPMAutoScaleY = 20217;
// Where a distortion plot's numeric-output page stands in its sheet
// (after the plot, format, colour, scope and numeric-output header pages).
inline constexpr int kPMNumericPageIndex = 5;
// Sheet modes: 1 an existing plot, 2 a new one.
inline constexpr int kSheetEditPlot = 1, kSheetNewPlot = 2;

// The plot page of performance plots (template 15723) and the base of the
// distortion page.
class CPMPlotPage : public CPlotPage {
 public:
  CPMPlotPage(CPMPropSheet& sheet, int templateId = kPMPlotTemplate);
  QWidget* Control(int id) const;
  template <class T>
  T* Item(int id) const {
    return dynamic_cast<T*>(Control(id));
  }
  QListWidget* CurveList() const { return list_; }
  int Selected() const { return list_ ? list_->currentRow() : -1; }
  bool DistortionMode() const { return distortion_; }

  // The handlers (tests call them).
  void ShowSelectedWaveform();
  // Every curve of a distortion plot takes the X quantity its quantity
  // flags give; nothing is redrawn.
  void SetDistortionXVariables();
  void OnSelectionControl(int control);
  void OnValueComboChanged(int control);
  void OnPlotGroupChanged();
  void OnAddCurve();
  void OnDeleteCurve();
  void OnExpressionEdited();
  // 20613: the performance-function sheet on the expression; its call
  // replaces the selection.
  void OnFunctionBuilder();
  // 20604 / 20605: the function or the curve of the expression's call
  // chosen; the expression is written again with it.
  void OnCallControl(int control);
  // The combos show the function and curve of an expression's call.
  void ShowCall(const std::string& expression);
  void ShowSummaryText();
  void RefreshList();
  // The X and Y texts of a row derived again from its selection.
  void RefreshAxisTexts(int row);
  // The rows into the document before the sheet applies them.
  void OnOK() override;
  std::string* TitleStore() override { return nullptr; }
  std::int32_t* AutoTitleStore() override { return nullptr; }

 protected:
  bool OnInitDialog() override;
  void CaseComboSelected(int comboId) override { OnValueComboChanged(comboId); }
  // The distortion page's controls, shown and enabled (nothing here).
  virtual void BuildControls(int top);
  virtual void ShowDistortionSelection() {}
  virtual void UpdateControlStates() {}
  std::vector<PerformanceRow>& Rows();
  PerformanceRow* Row();
  CG2DDoc* Analysis() const;
  QWidget* Add(int id, QWidget* control);
  CPMPropSheet& sheet_;
  CPMDoc& doc_;
  bool distortion_ = false;
  bool filling_ = false;
  std::map<int, QWidget*> controls_;

 private:
  void FillXQuantityCombo();
  QListWidget* list_ = nullptr;
};

// The distortion page (template 2350 harmonic, 400 intermodulation).
class CDistPlotPage : public CPMPlotPage {
 public:
  CDistPlotPage(CPMPropSheet& sheet, int templateId);
  // The page's buttons that are checked.
  CheckedControls Checked() const;
  void OnQuantityChanged(int control);
  void OnNamedQuantity(int control);
  void OnHarmonicEdit();
  void OnApplyToAll(int control);
  void OnBufferNameChanged();
  void PickBuffer();
  void SetProductLabels();
  void UpdateControlStates() override;
  void OnOK() override;
  // The third frequency of the run and whether it is there.
  double FLFrequency() const;
  bool FLPresent() const;
  // The buffer picker (the waveform-buffer manager by default): the name
  // chosen, or nothing when cancelled.
  std::function<std::optional<std::string>(QWidget* owner, const std::string& current)> pickBuffer;

 protected:
  void BuildControls(int top) override;
  void ShowDistortionSelection() override;

 private:
  void SetChecked(const CheckedControls& checked);
  void ReadFlags(int control, bool fromEdit);
  int analysis_;
};

// The 2D format page over the performance rows: its automatic-scale
// controls are the rows' switches (a range is typed only while its axis is
// not scaled automatically), and what it applies goes into the rows too.
class CPMFormatPage : public CG2DFormatPage {
 public:
  explicit CPMFormatPage(CPMPropSheet& sheet);
  QPushButton* AutoScaleSwitch(int axis) const;
  // The selected row's automatic scale of the axis takes its switch.
  void OnAutoScale(int axis) override;

 protected:
  bool OnInitDialog() override;
  void ShowWaveformFormat() override;
  std::array<bool, 2> GetRangeEnable(const PlotWaveform& curve, int axis) const override;
  void ApplyFormats(bool apply) override;

 private:
  CPMPropSheet& pm_;
};

// The 2D colour page; what it applies goes into the rows' curve styles.
class CPMColorPage : public CG2DColorPage {
 public:
  explicit CPMColorPage(CPMPropSheet& sheet);

 protected:
  void ApplyColors(bool apply) override;

 private:
  CPMPropSheet& pm_;
};

// The 2D numeric-output page over the performance rows (template 1969):
// which curves the plot's numeric output writes, in which order and under
// which column label, and the switches of what precedes the tables. The
// rows keep the curves' choices (the curves are made from them again).
class CPMNumericOutputPage : public CG2DNumericOutputPage {
 public:
  explicit CPMNumericOutputPage(CPMPropSheet& sheet);

 protected:
  bool ListsCurve(const PlotWaveform&) const override { return true; }
  bool OnInitDialog() override;
  void OnOK() override;
  // The list and labels taken again from the rows as the plot page left
  // them.
  void showEvent(QShowEvent* event) override;

 private:
  CPMPropSheet& pm_;
};

class CPMPropSheet : public CG2DPropSheet {
 public:
  // mode 1 an existing plot, 2 a new one; the first page to show (-1 the
  // one shown last).
  CPMPropSheet(QWidget* parent, CPMDoc& document, int mode, int startPage = -1);
  // The distortion numeric-output page's sheet over a plot document (also
  // the sheet of a distortion plot that has only that page).
  CPMPropSheet(QWidget* parent, CPDDoc& plot, int analysisKind, std::vector<std::uint32_t> curveCodes,
               std::string circuitPath);
  CPDDoc& Plot() const { return plot_; }
  CPMDoc* Document() const { return doc_; }
  int Mode() const { return mode_; }
  int AnalysisType() const;
  bool Failed() const { return failed_; }
  const std::vector<std::uint32_t>& CurveCodes() const { return curves_; }
  int CurveCount() const { return static_cast<int>(curves_.size()); }
  const DistortionOutputSettings& SavedSettings() const { return savedOutput_; }
  int closingCommand = 0;

  std::vector<PerformanceRow>& Rows() { return rows_; }
  const std::vector<PerformanceRow>& SavedRows() const { return saved_; }
  CPMPlotPage* PlotPage() const { return plotPage_; }
  CPMFormatPage* FormatPage() const { return formatPage_; }
  CPMColorPage* ColorPage() const { return colorPage_; }
  // A performance plot's numeric-output page; a distortion plot's header
  // and waveform export pages.
  CPMNumericOutputPage* PerformanceOutputPage() const { return outputPage_; }
  CG2DNumOutHeaderPage* HeaderPage() const { return headerPage_; }
  CG2DWaveformPage* ExportPage() const { return exportPage_; }
  int NumericPageIndex() const { return numericPage_; }
  int CurrentCurve() const { return selectedCurve; }
  void SetCurrentCurve(int curve) { selectedCurve = curve; }
  // The working curves (the format and colour pages' copy) follow the
  // working rows: a curve added as a copy of curve `from`, one deleted, or
  // the plot numbers and names of the rows taken again.
  void CurveAdded(int from);
  void CurveDeleted(int curve);
  void SyncWorkCurves();
  // An intermodulation plot's numeric output follows its curves: a curve
  // added (deleted -1) or the curve deleted, of `before` curves.
  void IntermodCurvesChanged(int deleted, int before);
  // The intermodulation display switches of the page.
  std::int32_t intermodDisplay[3] = {1, 1, 1};
  // The page lists shown again after a change of the rows.
  void RefreshPageLists();
  // The working rows into the document, its curves built again when they
  // must change; the flags the apply set (rescale, changed).
  void ApplyToDocument();

  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 protected:
  void CopiesMade() override;

 private:
  CPDDoc& plot_;
  CPMDoc* doc_ = nullptr;
  int mode_ = kSheetEditPlot;
  bool failed_ = false;
  std::vector<PerformanceRow> rows_, saved_;
  std::vector<std::uint32_t> curves_;
  DistortionOutputSettings savedOutput_;
  CPMPlotPage* plotPage_ = nullptr;
  CPMFormatPage* formatPage_ = nullptr;
  CPMColorPage* colorPage_ = nullptr;
  CDistortionNumericOutputPage* distortionPage_ = nullptr;
  CG2DScopePage* scopePage_ = nullptr;
  CPMNumericOutputPage* outputPage_ = nullptr;
  CG2DNumOutHeaderPage* headerPage_ = nullptr;
  CG2DWaveformPage* exportPage_ = nullptr;
  int numericPage_ = -1;
};

// The plot's properties, modal, opened on the page asked for (the
// numeric-output page of a distortion plot when the numeric output is
// asked for); the sheet's result (1 OK).
int ShowPerformanceProperties(QWidget* parent, CPMDoc& document, int mode, int startPage);
int ShowDistortionPlotProperties(QWidget* parent, CPDDoc& plot, int startPage);

}  // namespace orvx
