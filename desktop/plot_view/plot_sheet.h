// The 2D plot window's property sheet: it edits a copy of the plot
// document's curves on its plot, format, colour and scope pages, writes the
// copy into the document on Apply and OK and restores the document from the
// copy taken at opening on Cancel (also after an Apply). An accepted sheet
// writes what it changed back into the analysis-limits rows the curves came
// from. The rules under the widgets are in plots/plot2d/plot_sheet_rules.h.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/program_globals_records.h"
#include "core/lists/doc_list.h"
#include "engine/context/plot_settings.h"
#include "engine/context/plot_states.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/property_sheet2.h"
#include "plots/plot2d/plot_sheet_rules.h"
#include "desktop/plot_view/plot_pages.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace orvx {

class CG2DDoc;
class CG2DPropSheet;
class CToolBarPage;
class CG2DNumericOutputPage;
class CG2DNumOutHeaderPage;
class CG2DWaveformPage;
class CFFTPage;

inline constexpr int kPlotPageTemplate = 15683, kPlotPageProbeTemplate = 15721;
inline constexpr int kFormatPageTemplate = 15681, kFormatPageProbeTemplate = 15722;
inline constexpr int kPlotColorPageTemplate = 15682;
inline constexpr int kScopePageTemplate = 17801;
inline constexpr int kPlotSheetModeView = 1, kPlotSheetModeFirst = 2;

// Plot page controls.
inline constexpr int kPlotCurveList = 20202, kPlotNumberCombo = 20204, kPlotPlottedBox = 20203;
inline constexpr int kPlotTypeCombo = 2264, kPlotIntervalSpin = 2265;
// Format page controls (X, Y pairs).
inline constexpr int kFormatCurveList = 20211;
inline constexpr int kFormatLowEdit[2] = {20212, 20213}, kFormatHighEdit[2] = {20214, 20215};
inline constexpr int kFormatFirstGrid[2] = {20225, 20226}, kFormatSecondGrid[2] = {20227, 20228};
inline constexpr int kFormatPrefixCombo[2] = {1622, 1623}, kFormatNameCombo[2] = {1624, 1625};
inline constexpr int kFormatLogBox[2] = {20221, 20222};
inline constexpr int kFormatDivisions[2] = {20229, 20230};
inline constexpr int kFormatDisplayMode = 20223, kFormatSmithEdit = 1635;
// The axis names over the X and Y columns ("F" and "Y", "Magnitude and
// Phase", ... in AC charts).
inline constexpr int kFormatAxisLabels[2] = {20232, 20233};
inline constexpr int kFormatCopyFormats = 20219, kFormatCopyBounds = 20231;
inline constexpr int kFormatAutoScale[2] = {20216, 20217};
// The number-format buttons and their labels: [which][axis], which 0 the
// scale labels' format, 1 the values' (cursors and slopes).
inline constexpr int kFormatButtons[2][2] = {{19781, 19782}, {19784, 19785}};
inline constexpr int kFormatLabels[2][2] = {{19787, 19788}, {19791, 19792}};
// The options record's check boxes, words 0 to 4 and 7.
inline constexpr int kFormatOptionBoxes[6] = {20218, 1465, 1466, 1467, 20224, 20220};
// Colour page controls.
inline constexpr int kColorItemList = 20201, kColorWidthCombo = 20205, kColorPatternCombo = 15684;
inline constexpr int kColorMarkerCombo = 15685, kColorStyleCombo = 15688, kColorCheckBox = 20206;
inline constexpr int kColorPaletteFirst = 19800, kColorBackPaletteFirst = 19866;
inline constexpr int kColorPreview = 1328;
// The labels over the colour and the background palettes.
inline constexpr int kColorLabel = 20200, kColorBackLabel = 20209;
// The number formats of the plot's point tags (X and Y, one dialog) and of
// its formula texts, with their labels.
inline constexpr int kColorTagFormatButton = 15690, kColorFormulaFormatButton = 15693;
inline constexpr int kColorFormatLabels[3] = {15691, 15692, 15694};
inline constexpr int kColorFontButton = 15689;
// Scope page: the radio button that keeps the window's tool at a run's end.
inline constexpr int kScopeNoTool = 17802;
inline constexpr int kScopeStabilityFirst = 18415, kScopeStabilityLast = 18418;

// The colours of a new 2D plot's window besides its plot style: the
// window background, selection, anchor, tracker and data-point label
// colours, the two cursors' and a stability plot's margin marks.
struct PlotWindowDefaults {
  std::uint32_t windowBackground = 0xFFFFFF;
  PlotWindowColours colours;
  std::uint32_t cursors[2] = {0xC0C0C0, 0x0000FF};
  StabilityMarginStyle margins;
};
// A plot document takes them (the window background is its first font's
// colour, the margin marks' its stability style).
void ApplyPlotWindowDefaults(CG2DDoc& doc, const PlotWindowDefaults& defaults);

// The 2D plot defaults the scope page's Defaults and Set As Default
// buttons and its page in the preferences use; the settings layer
// registers them (headless: the built-in block, nothing kept).
struct PlotSheetDefaults {
  std::function<PlotDisplayOptions()> displayOptions;
  std::function<void(const PlotDisplayOptions&)> storeDisplayOptions;
  // The colours and lines of a new plot (grid, graph background,
  // baseline, curve fit) and the ten default curve styles.
  std::function<PlotStyle()> plotStyle;
  std::function<void(const PlotStyle&)> storePlotStyle;
  std::function<std::vector<CurveStyle>()> curveStyles;
  std::function<void(const std::vector<CurveStyle>&)> storeCurveStyles;
  // The stored FFT parameters of a view kind (5 a 2D plot's, 13 an FFT
  // window's) that the FFT page's Defaults and Set As Default use
  // (headless: the program's records new documents copy).
  std::function<FFTParameters(int viewKind)> fftParameters;
  std::function<void(int viewKind, const FFTParameters&)> storeFftParameters;
  // The X and Y numeric-output formats new curves of a view kind (5 a 2D
  // plot's, 12 a performance plot's, 13 an FFT window's) start with.
  std::function<std::array<FormatSpec, 2>(int viewKind)> numericFormats;
  std::function<void(int viewKind, const std::array<FormatSpec, 2>&)> storeNumericFormats;
  // The program's own colours and curve styles, before the user's.
  std::function<PlotStyle()> builtInPlotStyle;
  std::function<std::vector<CurveStyle>()> builtInCurveStyles;
  // The window's other colours (the colour page's items after the curve
  // fit), stored and built in.
  std::function<PlotWindowDefaults()> windowColours;
  std::function<void(const PlotWindowDefaults&)> storeWindowColours;
  std::function<PlotWindowDefaults()> builtInWindowColours;
  // The page format of a 2D plot's numeric output, stored and built in.
  std::function<FormatSpec()> pageFormat;
  std::function<void(const FormatSpec&)> storePageFormat;
  std::function<FormatSpec()> builtInPageFormat;
  // The program's own X and Y numeric-output formats of a view kind.
  std::function<std::array<FormatSpec, 2>(int viewKind)> builtInNumericFormats;
};
// The stored FFT parameters of a view kind, and their store.
FFTParameters StoredFFTParameters(int viewKind);
void StoreFFTParameters(int viewKind, const FFTParameters& parameters);
// The default numeric-output formats of a view kind's curves, and their
// store.
std::array<FormatSpec, 2> StoredNumericFormats(int viewKind);
void StoreNumericFormats(int viewKind, const std::array<FormatSpec, 2>& formats);
std::array<FormatSpec, 2> BuiltInNumericFormats(int viewKind);
// The format of the values a 2D plot's numeric output prints (its page
// format) that the numeric-output page's Defaults gives and its Set As
// Default keeps (with the window layer: the preferences file's
// "OperatingPointFormat"), and the program's own one.
FormatSpec StoredNumericPageFormat();
void StoreNumericPageFormat(const FormatSpec& format);
FormatSpec BuiltInNumericPageFormat();
inline constexpr int kDefaultCurveStyles = 10;
void SetPlotSheetDefaults(PlotSheetDefaults defaults);

// The colour defaults of performance plots (view kind 12) and FFT windows
// (13) that their colour page edits without a sheet, stored and built in
// (with the window layer: the preferences' "PFM" and "FTT" records;
// headless: none).
struct ResultColourDefaults {
  std::function<PlotStyle(int viewKind)> plotStyle;
  std::function<void(int viewKind, const PlotStyle&)> storePlotStyle;
  std::function<std::vector<CurveStyle>(int viewKind)> curveStyles;
  std::function<void(int viewKind, const std::vector<CurveStyle>&)> storeCurveStyles;
  std::function<PlotWindowDefaults(int viewKind)> windowColours;
  std::function<void(int viewKind, const PlotWindowDefaults&)> storeWindowColours;
  std::function<PlotStyle(int viewKind)> builtInPlotStyle;
  std::function<std::vector<CurveStyle>(int viewKind)> builtInCurveStyles;
  std::function<PlotWindowDefaults(int viewKind)> builtInWindowColours;
};
void SetResultColourDefaults(ResultColourDefaults defaults);
// The four stability switches (margin line, arrow, text, Nyquist text).
void SetStabilitySwitches(PlotDisplayOptions& block, int on);

// Fills a combo with the axes' unit prefixes or unit names (the first two
// are "Auto" and "None").
void FillUnitPrefixCombo(QComboBox* combo);
void FillUnitNameCombo(QComboBox* combo);

class CG2DPlotPage : public CPlotPage {
 public:
  CG2DPlotPage(CG2DPropSheet* sheet, int templateId);
  // The handlers, callable by tests.
  void OnWaveformSelChanged();
  void OnPlotGroupChanged();
  void OnPlotTypeChanged();
  QListWidget* CurveList() const { return curves_; }
  QComboBox* PlotNumberCombo() const { return plotNumber_; }
  QComboBox* PlotTypeCombo() const { return plotType_; }
  QSpinBox* IntervalSpin() const { return interval_; }
  // Re-shows the selected curve and refills the list (after an Apply).
  void Refresh();
  // The status-bar hint of a control of the page.
  int HintOf(int controlId) const;
  // Its controls are placed by hand: the room they take.
  QSize sizeHint() const override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;
  // The automatic title of the selected curve's plot page, read only.
  void MakeAutoTitle() override;

 private:
  void FillCurves();
  void ShowSelectedWaveform();
  void ApplyWaveforms(bool apply);
  CG2DPropSheet* sheet_;
  QListWidget* curves_ = nullptr;
  QComboBox* plotNumber_ = nullptr;
  QComboBox* plotType_ = nullptr;
  QSpinBox* interval_ = nullptr;
  bool plotTypeInUse_ = false;
  int savedInterval_ = 1;
  bool filling_ = false;
};

class CG2DFormatPage : public CPropertyPage2 {
 public:
  CG2DFormatPage(CG2DPropSheet* sheet, int templateId);
  // The handlers of the controls, callable by tests; a refused value beeps
  // and shows the old one again.
  void OnCurveSelected();
  void OnBoundEdited(int axis, bool high);
  void OnGridEdited(int axis, bool second);
  void OnLogClicked(int axis);
  void OnUnitChosen(int axis, bool name);
  void OnOptionClicked(int index);
  void OnDivisionsEdited(int axis);
  void OnDisplayModeChosen();
  void OnSmithEdited();
  void OnCopyFormats();
  void OnCopyBounds();
  // The automatic-scale button of an axis: the document's scaling pass on
  // the edited bounds of the selected curve's plot.
  virtual void OnAutoScale(int axis);
  // A number-format button: the format of the selected curve's axis edited
  // (X, or Y with one Y scale per plot, for the whole plot).
  void OnFormatButton(int which, int axis);
  // The dialog a format button opens (the spin-edit dialog by default):
  // true when confirmed.
  std::function<bool(FormatSpec&)> editFormat;
  const PlotAxisOptions& Options() const { return options_; }
  QLineEdit* Edit(int id) const;
  QCheckBox* Box(int id) const;
  QComboBox* Combo(int id) const;
  QListWidget* CurveList() const { return curves_; }
  // The beep of a refused value (the system's by default).
  std::function<void()> beep;
  void Refresh();
  int Selected() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* event) override;
  virtual void ShowWaveformFormat();
  // Whether the axis's low and high bounds of the curve can be typed.
  virtual std::array<bool, 2> GetRangeEnable(const PlotWaveform& curve, int axis) const;
  // The edited formats into the document (apply) or the opening ones back.
  virtual void ApplyFormats(bool apply);
  CG2DPropSheet* sheet_;
  QListWidget* curves_ = nullptr;
  PlotAxisOptions options_, openingOptions_;
  bool showing_ = false;
};

// One item of the colour page: a curve's style fields, or the colour, width
// and pattern of a fixed element of the plot.
struct PlotColorItem {
  std::int32_t background = 0x0F000000;
  std::int32_t colour = 0x0F000000;
  std::int32_t width = 1;
  std::int32_t check = 0;
  std::int32_t marker = 0;
  std::int32_t style = 0;
  std::uint8_t pattern = 0;
  bool line = false;  // width and pattern apply
  // The item's text font (its colour is the item's colour): the font
  // controls edit it.
  bool hasFont = false;
  FontDesc font;
};

class CG2DColorPage : public CFontPage {
 public:
  // Without a sheet the page edits the defaults of the view kind (the
  // preferences' page; 5 the 2D plots', 12 the performance plots', 13 the
  // FFT windows'): the fixed items and ten curve items "Curve 1" to
  // "Curve 10".
  explicit CG2DColorPage(CG2DPropSheet* sheet, int defaultsKind = kKindPlot2D);
  bool DefaultsMode() const { return sheet_ == nullptr; }
  // The fixed items every window lists, then those of some windows (a 2D
  // plot's cursors and data-point labels, a stability plot's margin
  // marks), then (with curves) the all-curves item, then one item per
  // curve.
  enum Fixed {
    kAnalysisText,
    kGrid,
    kGraphBackground,
    kBaseline,
    kCurveFit,
    kWindowBackground,
    kSelect,
    kSelectBox,
    kAnchor,
    kTracker,
    kCommonItems
  };
  enum Optional {
    kDistortion,  // a distortion performance plot's label background, at index 10
    kCursorPrimary,
    kCursorSecondary,
    kDataPointLabels,
    kMarginLine,
    kMarginArrow,
    kMarginText,
    kOptionalCount
  };
  // The list index of an optional item; -1 when the page has none.
  int ItemOf(Optional item) const;
  int FixedCount() const { return fixedCount_; }
  int AllCurvesItem() const { return curveCount_ > 0 ? fixedCount_ : -1; }
  int FirstCurveItem() const { return fixedCount_ + 1; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const PlotColorItem& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
  void SelectItem(int i);
  // The handlers, callable by tests.
  void OnWidthChosen(int width);
  void OnPatternChosen(int pattern);
  void OnMarkerChosen(int marker);
  void OnStyleChosen(int style);
  void OnCheckClicked(bool on);
  void OnPaletteColour(int index, bool background);
  // 1348: the plot items and curve items from the 2D plot defaults (curve
  // k takes default style k modulo 10; in defaults mode the program's own
  // ones), kept when the page is accepted. 1349: the items as the 2D plot
  // defaults at once (curve k the defaults' style k).
  void OnResetToDefaults();
  void OnSaveAsDefaults();
  // The font button: the selected item's font in the font dialog.
  void OnFontButton();
  // The font dialog the button opens (the program's by default): true
  // when confirmed.
  std::function<bool(FontDesc&)> editFont;
  // The point tags' X and Y formats (15690) and the formula texts' format
  // (15693) in their dialogs (the spin-edit dialogs by default): true when
  // confirmed.
  void OnFormatButton(bool formula);
  std::function<bool(FormatSpec* tagFormats)> editTagFormats;
  std::function<bool(FormatSpec& formula)> editFormulaFormat;
  const FormatSpec& Format(int i) const { return formats_[i]; }
  QComboBox* Combo(int id) const;
  QCheckBox* CheckBox() const { return check_; }
  QListWidget* ItemList() const { return list_; }
  // The status-bar hint of a control of the page: for the item list the
  // hint of the chosen item.
  int HintOf(int controlId) const;
  int ItemHint(int item) const;
  void Refresh();
  // The sheet's working curves grew by a copy of curve `from` (or by a
  // curve of the style given) or lost curve `curve`: the curve items
  // follow (their names are the curves').
  void CurveAdded(int from, const CurveStyle* style = nullptr);
  void CurveDeleted(int curve);
  void RefreshNames();
  // The style a curve item gives its curve (the edited one, or the one
  // of the sheet's opening).
  CurveStyle CurveItemStyle(int curve, bool edited) const;
  int CurveItemCount() const { return curveCount_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Shown again: the curve the other pages chose is the selected item.
  void showEvent(QShowEvent* event) override;
  virtual void ApplyColors(bool apply);
  CG2DPropSheet* sheet_;

 private:
  void LoadItems(const PlotRecordCopy& curves);
  void LoadStyleItems(const PlotStyle& s);
  void StoreStyleItems(const std::vector<PlotColorItem>& from, PlotStyle& s) const;
  void LoadWindowItems(const PlotWindowDefaults& w);
  void StoreWindowItems(const std::vector<PlotColorItem>& from, PlotWindowDefaults& w) const;
  // The stored defaults of the page's kind, the program's own ones (false
  // when there are none), and storing them.
  PlotStyle StoredStyle() const;
  std::vector<CurveStyle> StoredCurves() const;
  PlotWindowDefaults StoredWindow() const;
  bool BuiltInDefaults(PlotStyle* style, PlotWindowDefaults* window, std::vector<CurveStyle>* curves) const;
  void StoreDefaults(const PlotStyle& style, const PlotWindowDefaults& window,
                     const std::vector<CurveStyle>& curves) const;
  // What the document holds of the window items, and back into it.
  PlotWindowDefaults DocumentWindowColours() const;
  void StoreDocumentWindowColours(const PlotWindowDefaults& w) const;
  QString ItemName(int i) const;
  // The font controls take the selected item's font (after the edited
  // one was kept in its item).
  void ShowItemFont();
  void KeepEditedFont();
  void DrawPreview(QPainter& p, const QRect& r) const;
  void UpdateControls();
  bool IsCurveItem(int i) const { return i >= FirstCurveItem() && i < ItemCount(); }
  // Curve items a change of the selected item goes to (all of them for
  // the all-curves item).
  std::vector<int> Targets() const;
  std::vector<PlotColorItem> items_, restore_;
  // The plot's three number formats as edited and as the sheet opened.
  FormatSpec formats_[3], restoreFormats_[3];
  void ShowFormatLabels();
  int curveCount_ = 0;
  // The fixed items' count and the index of each optional one (-1: none).
  int fixedCount_ = kCommonItems;
  int optional_[kOptionalCount] = {-1, -1, -1, -1, -1, -1, -1};
  int fontItem_ = -1;  // the item whose font the font controls show
  QListWidget* list_ = nullptr;
  QCheckBox* check_ = nullptr;
  QWidget* preview_ = nullptr;
  bool showing_ = false;
  int defaultsKind_;
};

class CG2DScopePage : public CPropertyPage2 {
 public:
  explicit CG2DScopePage(CG2DPropSheet* sheet);
  // On another plot window's sheet: the document it edits and whether that
  // sheet was accepted (Cancel then restores nothing). Without a document
  // the page edits the 2D plot defaults (the preferences' page).
  CG2DScopePage(CG2DDoc* document, std::function<bool()> accepted);
  bool DefaultsMode() const { return doc_ == nullptr; }
  // 1348: the defaults into the controls (in defaults mode the built-in
  // block with the stability switches on; else the 2D plot defaults, the
  // stability switches off outside a stability plot). 1349: the controls
  // become the 2D plot defaults.
  void OnResetToDefaults();
  void OnSaveAsDefaults();
  // One handler serves every box: the controls into the block, the
  // exclusive pairs enforced.
  void OnControlClicked(int id);
  QCheckBox* Box(int id) const;
  const PlotDisplayOptions& Block() const { return block_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ReadControls();
  void WriteControls();
  CG2DDoc* doc_;
  std::function<bool()> accepted_;
  PlotDisplayOptions block_, saved_;
  QButtonGroup* tools_ = nullptr;
};

class CG2DPropSheet : public CPropertySheet2 {
 public:
  // The sheet of a plot document opened from a view of viewKind; mode 2
  // starts on the first page and curve.
  CG2DPropSheet(QWidget* parent, CG2DDoc* document, int viewKind, int mode, int* pageStore);
  ~CG2DPropSheet() override;

  CG2DDoc* Document() const { return doc_; }
  int Result() const { return result_; }
  bool Accepted() const { return result_ == kSheetAccepted; }
  bool Probe() const { return probe_; }
  int ViewKind() const { return viewKind_; }
  PlotSheetCopies& Copies() { return copies_; }
  int selectedCurve = 0;
  // Told after the document changed (Apply, OK, Cancel): the views redraw.
  std::function<void()> documentChanged;
  CG2DPlotPage* PlotPage() const { return plot_; }
  CG2DFormatPage* FormatPage() const { return format_; }
  CG2DColorPage* ColorPage() const { return colour_; }
  CG2DScopePage* ScopePage() const { return scope_; }
  CToolBarPage* ToolBarPage() const { return toolBar_; }
  CG2DNumericOutputPage* NumericOutputPage() const { return numericOutput_; }
  CG2DNumOutHeaderPage* NumericHeaderPage() const { return numericHeader_; }
  CG2DWaveformPage* WaveformPage() const { return waveform_; }
  CFFTPage* FFTPage() const { return fft_; }
  // The hint the sheet's hint line shows for a control.
  int HintFor(const QWidget* control) const;
  // The pages' initial selection.
  int InitialSelection() const { return initialSelection_; }
  // The limits rows were written (an accepted sheet on a 2D plot).
  bool RowsWritten() const { return rowsWritten_; }

  void OnOK() override;
  void OnCancel() override;
  void OnApplyNow() override;

 protected:
  // A sheet that makes its own pages (the performance plots'): every curve
  // of the document is on its pages, and it opens on the first curve.
  struct OwnPages {};
  CG2DPropSheet(QWidget* parent, CG2DDoc* document, int mode, PointI* positionStore, int* pageStore,
                OwnPages);
  // For a window kind whose sheet places its own pages among the shared
  // format, colour and scope pages: no page is made here; the derived sheet
  // makes them and names the shared ones with UseSharedPages.
  CG2DPropSheet(QWidget* parent, CG2DDoc* document, const char* title, PointI* position, int* pageStore);
  void UseSharedPages(CG2DFormatPage* format, CG2DColorPage* colour, CG2DScopePage* scope,
                      CToolBarPage* toolBar = nullptr);
  bool OnInitDialog() override;
  // After the copies are taken, before the first page opens.
  virtual void CopiesMade() {}
  // The pages shown again from the document's curves (after an Apply).
  void RefreshPages();

 private:
  void UpdateDocument();
  CG2DDoc* doc_;
  int viewKind_;
  int mode_;
  int result_ = kSheetBuilt;
  bool probe_ = false;
  int initialSelection_ = 0;
  bool rowsWritten_ = false;
  bool allCurvesListed_ = false;
  bool builtCurves_ = false;  // the sheet built the curves from the limits
  PlotSheetCopies copies_;
  CG2DPlotPage* plot_ = nullptr;
  CG2DFormatPage* format_ = nullptr;
  CG2DColorPage* colour_ = nullptr;
  CG2DScopePage* scope_ = nullptr;
  CToolBarPage* toolBar_ = nullptr;
  CG2DNumericOutputPage* numericOutput_ = nullptr;
  CG2DNumOutHeaderPage* numericHeader_ = nullptr;
  CG2DWaveformPage* waveform_ = nullptr;
  CFFTPage* fft_ = nullptr;
};

// The view's properties command: nothing while a run goes on or waits
// paused, or from a thumbnail or a dialog's plot view; else the sheet runs
// modally (on its FFT page when startPage is kPlotSheetFftPage and the
// sheet has one). 1 when it was accepted.
int OpenPlotPropertySheet(QWidget* parent, CG2DDoc* document, int viewKind, bool runGoingOn,
                          const std::function<void()>& documentChanged, int startPage = -1);

}  // namespace orvx
