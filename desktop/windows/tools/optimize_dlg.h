// The Optimize dialog (templates 18900, and 269 in dynamic mode): the
// parameter and goal tables of one analysis's optimization problem, four
// rows of each in view, their edit buttons, the settings and constraints
// dialogs, Optimize, Stop and Apply. The run itself is the optimizer
// session's; the dialog is its observer and shows the values it reports.
// The settings dialog (19900) edits a copy of the method settings and
// writes back on OK only; the constraints dialog (421) edits the four
// constraint texts.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/gui/dialog2.h"
#include "tools/optimizer/optimizer_session.h"
#include "desktop/windows/tools/optimize_command.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QTabWidget;

namespace orvx {

inline constexpr int kOptimizeDialog = 18900, kOptimizeDynamicDialog = 269;
inline constexpr int kOptimizeVisibleRows = 4;

// Row blocks of the tables (add the visible slot 0..3).
inline constexpr int kOptEnableButton = 18845, kOptPickerButton = 18901, kOptNameEdit = 18905,
                     kOptLowEdit = 18909, kOptInitialEdit = 18913, kOptHighEdit = 18917,
                     kOptTrialCell = 18921, kOptValueCell = 18940, kOptInsertParam = 18977,
                     kOptDeleteParam = 18981;
inline constexpr int kOptGoalKind = 18925, kOptGoalFunction = 18929, kOptGoalPerformance = 18948,
                     kOptGoalTo = 18964, kOptGoalCurrent = 18933, kOptGoalBest = 18944, kOptGoalError = 18970,
                     kOptDeleteGoal = 18956, kOptInsertGoal = 18960, kOptGoalBranch = 18987,
                     kOptGoalBranchLabel = 18991;
// Other controls.
inline constexpr int kOptOptimize = 18850, kOptApply = 18975, kOptStop = 18969, kOptClose = 8, kOptHelp = 9,
                     kOptImport = 18852, kOptClearGoals = 18999, kOptConstraints = 18877,
                     kOptSettings = 18986, kOptFormat = 18976, kOptUpdatePlot = 18844,
                     kOptMinimizePlot = 18853, kOptUseInitial = 18875, kOptUsePresent = 18876,
                     kOptRmsCell = 18974, kOptPercentCell = 18938, kOptElapsedCell = 18849,
                     kOptProgressLabel = 18843, kOptCurrentLabel = 18842, kOptGoalScroll = 18968,
                     kOptParamScroll = 18985;
// Button bitmaps: enabled and disabled rows (20 x 18); the settings
// dialog's Up, Down, Add and Delete (16 x 15).
inline constexpr int kBmpRowEnabled = 628, kBmpRowDisabled = 629, kBmpUp = 622, kBmpDown = 623, kBmpAdd = 625,
                     kBmpDelete = 627;
QImage OptimizerBitmap(int id);
// The id whose prompt the hint bar shows over a control: a row column's
// first-row id (18845, 18901, ... 18991), any other id itself.
int OptimizerColumnHintId(int id);
// Result cells drawn in blue: 18921..18974 without the kind lists, the
// expression edits, 18937, 18939 and 18948..18969; and the elapsed time.
bool OptimizerBlueCell(int id);

// What the dialog asks of its opener.
struct OptimizeDialogHooks {
  // The settings dialog on the settings (true on OK).
  std::function<bool(OptimizerSettings&, bool allowLM)> settingsDialog;
  // The constraints dialog on the problem (true on OK).
  std::function<bool(OptimizationProblem&)> constraintsDialog;
  // Apply: the undo record, the best values written, the analysis
  // regenerated; false when the regeneration failed (the dialog closes).
  std::function<bool()> apply;
  // The parameter picker on a row's reference (name with "*" when not
  // enabled; true on OK, the text then the new reference).
  std::function<bool(std::string& text)> pickParameter;
  // The number format dialog on the document's format text (true on OK).
  std::function<bool(std::string& format)> formatDialog;
  // The branch chooser on a goal's branch selection (true on OK).
  std::function<bool(PlotRowExtra& selection)> branchDialog;
  // The description of a branch of the analysis ("R1=2k"), empty when none.
  std::function<std::string(int branch)> branchName;
  // The curve-fit import on the problem (true on OK).
  std::function<bool(OptimizationProblem&)> importDialog;
  // The performance-function chooser: the call text, empty when cancelled.
  std::function<std::string()> performanceFunction;
  // The problem runs as soon as the dialog is up, and the dialog closes
  // when the run ends (the worst-case dialog's refinement).
  bool runAtOnce = false;
  bool dynamicAc = false;  // title "Dynamic AC Optimize"
  bool dynamicMode = false;
};

class COptimizeDlg : public CDialog2, public OptimizerObserver {
 public:
  COptimizeDlg(QWidget* parent, OptimizeDocument& document, OptimizerHost& host,
               OptimizeDialogHooks hooks = {});
  bool OnCommand(int id) override;

  bool Running() const { return running_; }
  bool Compact() const { return compact_; }
  bool Succeeded() const { return succeeded_; }
  // The code of the last Optimize: 0, or why it failed (also when none ran).
  int LastCode() const { return lastCode_; }
  int ParamTop() const { return paramTop_; }
  int GoalTop() const { return goalTop_; }
  OptimizerSession& Session() { return session_; }
  // Scrolls a table (goal bar or parameter bar) to a position, clamped.
  void ScrollTo(int bar, int position);
  // The tool tip of a visible goal's branch button or label (18987+r,
  // 18991+r): the name of the branch its selection matches, at most 79
  // characters; empty when no branch matches.
  std::string BranchToolTip(int id) const;
  bool HasBranches() const { return hasBranches_; }

  // OptimizerObserver: what the session reports while it runs.
  void ShowProgressText(const std::string& text) override;
  void ShowElapsed(const std::string& text) override;
  void ShowTrials() override;
  void ShowValues() override;
  void ShowErrors(const std::string& percentText) override;
  void FocusCell(const OptimizerCell& cell) override;
  bool EditConstraints(OptimizationProblem& problem) override;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Over a disabled control the dialog itself sees the mouse: its column's
  // hint all the same.
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void ShowParamRows();
  void ShowGoalRows();
  void ShowGoalResults();
  // A visible goal's branch label, then its expression text.
  void ShowGoalCurveLabel(int slot);
  // The name of the branch a goal's selection matches; empty when none.
  std::string GoalBranchName(int row) const;
  // One result column of the visible parameter rows, then the goals'.
  void ShowParamColumn(int base, std::string ValueChange::*text);
  void UpdateButtons();
  void EnableControls(bool on);
  void SetScrollRanges();
  // The narrow arrangement a run with Minimize_Plot shows: names, values
  // and results only.
  void SetCompactLayout(bool compact);
  void Optimize();
  void Stop();
  void Apply();
  void SetGoalKinds(int kind);
  void GoalKindChosen(int slot);
  void NameEdited(int slot);
  void PickParameter(int slot);
  void BoundEdited(int slot, int column);
  void FunctionEdited(int slot);
  void ToEdited(int slot);
  void GoalTextEdited(int slot, bool function);
  void FillDefaults(int row);
  // Up or Down in a table column's edit; false for other controls.
  bool Navigate(QLineEdit* edit, int step);
  std::string Format(double value) const;
  void ClearShowTargets();
  void SetText(int id, const std::string& text);
  void ShowColumnHint(QWidget* control);

  OptimizeDocument& document_;
  OptimizationProblem& problem_;
  OptimizerHost& host_;
  OptimizeDialogHooks hooks_;
  OptimizerSession session_;
  int paramTop_ = 0, goalTop_ = 0;
  bool running_ = false;
  bool succeeded_ = false;
  bool filling_ = false;  // the tables are being shown: edits are not user edits
  bool compact_ = false;
  bool hasBranches_ = false;
  int lastCode_;
  // The full layout's control rectangles and the dialog's own, while the
  // compact layout is shown.
  std::vector<std::pair<QWidget*, QRect>> fullLayout_;
  QRect fullGeometry_;
};

// The settings dialog (19900): the method sequence (at most 20 entries) and
// one tab page per method with settings (Powell 418, Hooke 420, DE 419).
class COptimizerSettingsDlg : public CDialog2 {
 public:
  COptimizerSettingsDlg(QWidget* parent, OptimizerSettings& original, const std::string& title, bool allowLM,
                        bool allowDE);
  bool OnCommand(int id) override;
  OptimizerSettings& Working() { return working_; }
  QListWidget* Sequence() const;
  // The sequence entry last selected, kept across openings.
  static int& RememberedSelection();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void BuildControls();
  void FillSequence();
  void ReadSequence();
  void UpdateSequenceButtons();
  void OnSequenceSelect();
  void ShowFields();
  void ReadFields();

  OptimizerSettings& original_;
  OptimizerSettings working_;
  std::string title_;
  bool allowLM_, allowDE_;
  QTabWidget* tabs_ = nullptr;
};

// The constraints dialog (421): the four constraint texts, stored on OK.
class COptimizeConstraintsDlg : public CDialog2 {
 public:
  COptimizeConstraintsDlg(QWidget* parent, OptimizationProblem& problem);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  OptimizationProblem& problem_;
};

}  // namespace orvx
