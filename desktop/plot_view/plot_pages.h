// The case controls of the plot property pages and dialogs: the run-case
// selector (one label and combo per dimension a document's branches vary
// in, laid out in a scrolling grid), the plot page base with its title and
// function-text controls, the page that is only a case selector, and the
// modal dialog that is only a case selector. Which branches match a choice
// is worked out in engine/analysis/documents/run_branches.h; these are the widgets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/context/plot_waveform.h"
#include "engine/context/run_branches.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/property_sheet2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace orvx {

class CG2DDoc;

inline constexpr int kPlotTitleEdit = 20300;
inline constexpr int kPlotAutoTitleBox = 20301;
inline constexpr int kPlotFunctionBuilder = 20613;
inline constexpr int kPlotFunctionText = 20614;
inline constexpr int kPlotTitleLimit = 100;
inline constexpr int kCasesPageSmallTemplate = 17193;  // up to 7 case rows, 7 columns
inline constexpr int kCasesPageLargeTemplate = 17192;  // more rows, 6 columns
inline constexpr int kCasesPageSmallRows = 7;
// The distortion display codes of an axis with nothing chosen, and the bits
// the two display check boxes add.
inline constexpr int kDistortionCodeIntermod = 592;
inline constexpr int kDistortionCodeHarmonic = 584;
inline constexpr int kDistortionBitFirst = 512, kDistortionBitSecond = 1024;
inline constexpr int kDistortionBoxFirst = 2356, kDistortionBoxSecond = 2357;
inline constexpr int kCaseAllData = -66;

// The case-selection combos of a page or dialog. The owner lays the grid
// out (Init) before its controls are bound, then attaches and fills it.
class BranchSelector {
 public:
  BranchSelector();
  virtual ~BranchSelector();
  BranchSelector(const BranchSelector&) = delete;
  BranchSelector& operator=(const BranchSelector&) = delete;

  // Places a pair for every dimension the document varies in, `columns`
  // to a row and `visibleRows` rows shown; the rest scroll.
  void Init(QWidget* owner, int columns, int visibleRows);
  // Records the owner and flags and sets up the scroll bar, shown only when
  // the pairs need more rows than are visible.
  void Attach(bool ownerIsPage, QWidget* owner, bool noAll);
  void FillCombos(const PlotRowExtra& selection);
  // Enables and shows each pair: present, not an axis kind, its slot in
  // the visible rows.
  void UpdateControls(bool disableAll, bool hasFirstAxis, bool hasThirdCombo);
  // Reads the combos into the selection; true when the temperature, the
  // Monte Carlo case or a step index changed.
  bool ReadSelection(PlotRowExtra& selection);
  // The stored branch the combos choose (-1 none); for a performance
  // document the chosen value of its first free dimension.
  int CurrentBranch();
  // A scroll request of the selector's bar (0 line up, 1 line down, 2 page
  // up, 3 page down, 4/5 to the thumb position).
  void Scroll(int request, int thumb);
  // With linked steps, the changed step combo's position goes to every
  // other present step combo.
  void CopyLinkedStepCombo(int comboId);
  // Shrinks a dialog owner to its visible case combos: the controls below
  // the lowest one move up by what the dialog loses.
  void FitDialog();
  // The axis kinds the page's axis combos (or the distortion check box)
  // choose; 0 when the page has none.
  int FirstAxisKind() const;
  int SecondAxisKind() const;
  bool IsDistortion() const;

  QComboBox* CaseCombo(int kind) const;
  QLabel* CaseLabel(int kind) const;
  QScrollBar* ScrollBar() const { return scrollBar_; }
  int LargestScroll() const { return largestScroll_; }
  int ScrollPosition() const { return scroll_; }
  const CaseDimensions& Dimensions() const { return dims_; }

  // The document whose branches are shown and the selection edited.
  CG2DDoc* document = nullptr;
  PlotRowExtra* selection = nullptr;
  int preselectBranch = 0;
  // A performance document's own selection and axis kind (which
  // dimensions its pages may still choose).
  const PlotRowExtra* ownSelection = nullptr;
  int ownAxisKind = 0;
  bool alwaysRead = true;
  bool usesMonteCarlo = true;
  bool noAll = false;
  // The combos offer every value as a performance document's do.
  bool everyValueEntries = false;
  // The axis-kind combos and the distortion-axis check box of derived pages.
  QComboBox* firstAxisCombo = nullptr;
  QComboBox* curveKindCombo = nullptr;  // the second combo: which curve
  QComboBox* thirdCombo = nullptr;
  QCheckBox* distortionAxisBox = nullptr;
  // Where the grid's first label starts in the owner.
  int gridLeft = 10, gridTop = 10;

 protected:
  // Cases page and dialog set-up after the owner's initialisation.
  void SetUpCases();
  // A case combo's selection changed by the user (not while filling).
  virtual void CaseComboSelected(int /*comboId*/) {}
  QWidget* owner_ = nullptr;
  bool filling_ = false;

 private:
  struct Pair {
    int kind = 0;
    int slot = -1;
    QComboBox* combo = nullptr;
    QLabel* label = nullptr;
    bool connected = false;
  };
  Pair* PairOf(int kind);
  const Pair* PairOf(int kind) const;
  void MovePair(const Pair& pair);
  bool PerformanceDocument() const;
  bool AddAll() const { return (PerformanceDocument() || everyValueEntries) && !noAll; }
  void SelectIndex(QComboBox* combo, int index, bool withAll);

  CaseDimensions dims_;
  std::vector<Pair> pairs_;
  QScrollBar* scrollBar_ = nullptr;
  int columns_ = 1, visibleRows_ = 0, scroll_ = 0, largestScroll_ = 0;
  bool ownerIsPage_ = false;
};

// The page base of the plot property sheets: the case selector, a title
// edit with an automatic-title box and a function-text edit with a
// builder button.
class CPlotPage : public CPropertyPage2, public BranchSelector {
 public:
  CPlotPage(int templateId, CG2DDoc* document, const std::string& caption = {});

  // Reads the axis kinds (the second when asked) and the case selection
  // into a plot record's selection; true when something changed. In the
  // distortion runs the axes' display codes are stored too.
  bool ReadCases(PlotRowExtra& record, int axisKinds[2], int distortionCodes[2], bool readSecondAxis);
  // Fills the first and/or the third combo with the axis kinds the
  // document offers (item data the kind) and selects the asked kind; with
  // both filled and a curve-kind combo on another kind than 4, the first
  // combo offers only the expression of the curve it names (kind 2).
  void FillAxisKinds(int firstKind, bool fillFirst, int secondKind, bool fillSecond);
  // Lists curve names without item data: the non-empty expressions of the
  // document's curves, or the given names; selects the one equal to `name`
  // (case ignored), else the default index, else the first.
  static void FillCurveNameCombo(QComboBox* combo, const std::vector<std::string>& names,
                                 const std::string& name, int defaultIndex);
  std::vector<std::string> DocumentCurveNames() const;
  // The same from the document: its curves' names, or when it has no
  // curves the names of its analysis-limits rows listed as curve names.
  void FillCurveNameCombo(QComboBox* combo, const std::string& name, int defaultIndex) const;
  // Writes a function text into 20614 when it differs, without change
  // handling; reads it back.
  void SetFunctionText(const std::string& text);
  std::string FunctionText() const;

  QLineEdit* TitleEdit() const { return title_; }
  QCheckBox* AutoTitleBox() const { return autoTitle_; }
  QLineEdit* FunctionEdit() const { return function_; }
  bool Modified() const { return isWindowModified(); }
  void SetModified(bool on = true) { setWindowModified(on); }

  // The performance-function sheet the builder button opens over the
  // document with the function text: a text to insert, or "" (the button
  // is disabled without one).
  std::function<std::string(CG2DDoc*, const std::string&)> chooseFunction;
  // What chooseFunction is on a page made from now on (the window layer's
  // performance-function sheet, once the desktop has registered it).
  static std::function<std::string(CG2DDoc*, const std::string&)>& DefaultFunctionChooser();

  // The handlers, callable by tests.
  void OnAutoTitleClicked();
  void OnBuilderClicked();
  void OnCaseComboChanged(int comboId);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Makes the title and function controls and shows the document's title.
  void SetUpTitle();
  virtual void MakeAutoTitle() {}
  virtual void OnManualTitle() {}
  virtual void OnExpressionChanged() {}
  virtual void OnCaseChanged(int comboId);
  void CaseComboSelected(int comboId) override;
  // Where the title would go: the document's title and flag, or a record's
  // of a derived page.
  virtual std::string* TitleStore();
  virtual std::int32_t* AutoTitleStore();

  bool suppressChanges_ = false;
  bool autoTitleOn_ = false;

 private:
  QLineEdit* title_ = nullptr;
  QCheckBox* autoTitle_ = nullptr;
  QLineEdit* function_ = nullptr;
  QPushButton* builder_ = nullptr;
  std::string foundTitle_;
  bool foundAutoTitle_ = false;
};

// A page that is only a case selector: 7 columns on its small template,
// 6 on the large one a page with more than 7 case rows gets.
class CCasesPage : public CPlotPage {
 public:
  CCasesPage(CG2DDoc* document, PlotRowExtra* selection);
  int Columns() const;

 protected:
  bool OnInitDialog() override;
  // The combos' choice goes into the selection.
  void OnOK() override;
};

// A modal dialog that is only a case selector (6 columns, 2 rows shown).
class CBranchSelDlg : public CDialog2, public BranchSelector {
 public:
  CBranchSelDlg(QWidget* parent, CG2DDoc* document, PlotRowExtra* selection);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void CaseComboSelected(int comboId) override;
  virtual void OnCaseChanged(int comboId);
};

}  // namespace orvx
