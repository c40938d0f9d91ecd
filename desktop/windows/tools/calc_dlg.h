// The calculator: a modeless tool window of the main frame (command 17330)
// with an expression box, the sixteen samples, the number-format controls
// and four pages (value, 2D graph, 3D graph, derivative). The calculation
// itself is CalculatorLogic's; the window shows its records.
#pragma once

#include <QComboBox>
#include <QWidget>

#include "expr/ui/calculator.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/spin_edit.h"
#include "plots/limits/limits_expression_menus.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace orvx {

inline constexpr int kCalcTemplate = 17330;
inline constexpr int kCalcValueTemplate = 17334;
inline constexpr int kCalcGraphTemplate = 17335;
inline constexpr int kCalcSurfaceTemplate = 17336;
inline constexpr int kCalcDiffTemplate = 17333;
inline constexpr int kCalcIcon = 162;
inline constexpr int kCalcExpressionBox = 116;
inline constexpr int kCalcCalculate = 17332;
inline constexpr int kCalcTabs = 17345;
inline constexpr int kCalcSampleList = 17346;
inline constexpr int kCalcClose = 8;
inline constexpr int kCalcHelp = 9;
inline constexpr int kCalcResetView = 17642;
inline constexpr int kCalcResult = 101;
inline constexpr int kCalcVariable = 17331;
inline constexpr int kCalcFirstRange = 17337;  // XLOW .. ZHIGH: 17337 to 17342
inline constexpr int kCalcPoints = 17343;
inline constexpr int kCalcFrame = 17344;
inline constexpr int kCalcOption = 17347;
inline constexpr int kCalcViewId = 789;
inline constexpr int kCalcTip = 6804;

// The expression box: an editable combo whose right-click menu offers the
// functions and the variables of the current circuit (its nodes, parts,
// definitions, options and constants); a choice goes into the text as the
// limits dialog's cells take it, with "?" for the missing operands.
class CCalcComboBox : public QComboBox {
 public:
  explicit CCalcComboBox(QWidget* parent);
  // The menu of the right click, for the current circuit and analysis type.
  const ExprMenuNode& BuildMenu();
  // Hands a command of the menu to its insertion handler; false for ids the
  // menu does not have.
  bool InsertMenuCommand(int id);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ExprMenuNode menu_;
  LimitsCircuitFacts facts_;
};

// Page 1's graph frame: the curve, or the page's error text.
class CCalcGraphFrame : public QWidget {
 public:
  CCalcGraphFrame(const CalcGraphPage* page, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CalcGraphPage* page_;
};

// The 3D view of page 2: the surface as a wire grid seen from 30 degrees
// up and 30 degrees round.
class CCalcView : public QWidget {
 public:
  CCalcView(const CalcSurfacePage* page, QWidget* parent);
  void ResetView();
  double Elevation() const { return elevation_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CalcSurfacePage* page_;
  double elevation_ = 30, azimuth_ = 30;
};

// The four pages of the tab control.
class CCalc1Dlg : public QWidget {
 public:
  explicit CCalc1Dlg(QWidget* parent = nullptr);
  QPlainTextEdit* result;
};

class CCalc2Dlg : public QWidget {
 public:
  explicit CCalc2Dlg(const CalcGraphPage* page, QWidget* parent = nullptr);
  QLineEdit* edits[3];  // XLOW, XHIGH, POINTS
  CCalcGraphFrame* frame;
};

class CCalc3Dlg : public QWidget {
 public:
  explicit CCalc3Dlg(CalcSurfacePage* page, QWidget* parent = nullptr);
  // Makes the view on first use, in the frame's place, and shows it.
  void PlaceView();
  void OnToggleOption(bool on);
  QLineEdit* edits[7];  // XLOW .. ZHIGH, POINTS
  QCheckBox* option;
  QWidget* frame;
  CCalcView* view = nullptr;

 private:
  CalcSurfacePage* page_;
};

class CCalcDiffDlg : public QWidget {
 public:
  explicit CCalcDiffDlg(QWidget* parent = nullptr);
  QLineEdit* variable;
  QPlainTextEdit* result;
};

class CCalcDlg : public CDialog2 {
 public:
  explicit CCalcDlg(QWidget* owner);
  ~CCalcDlg() override;

  // The open calculator, or null.
  static CCalcDlg* Current();
  // Brings the open calculator to the top, or (after the tip) makes it.
  static CCalcDlg* Open(QWidget* owner);

  bool OnCommand(int id) override;
  void OnCalculate();
  void OnRecentSelected(int index);
  void OnSampleSelected(int index);
  void OnTabChanged(int index);
  void OnFormatChanged();
  void OnDigitsChanged();
  void OnClose();
  // Repaints the graph of page 1 or the surface of page 2.
  void DrawGraph();

  CalculatorLogic& Logic() { return logic_; }
  QTabWidget* Tabs() const { return tabs_; }
  QLineEdit* RangeEdit(int page, int index) const;  // page 1 or 2; index 0..5, 6 the points
  QPlainTextEdit* ResultControl(int page) const;    // page 0 or 3
  CCalcView* View() const { return view_; }
  QWidget* GraphFrame() const;

 protected:
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadControls();
  void ShowLogic();
  void FillRecentList();
  void EnsureView();

  CalculatorLogic logic_;
  CSpinEdit format_;
  CCalcComboBox* expression_ = nullptr;
  QComboBox* samples_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* valueResult_ = nullptr;
  QPlainTextEdit* diffResult_ = nullptr;
  QLineEdit* diffVariable_ = nullptr;
  QLineEdit* graphEdits_[3] = {};
  QLineEdit* surfaceEdits_[7] = {};
  CCalcGraphFrame* graphFrame_ = nullptr;
  CCalc3Dlg* surface_ = nullptr;
  QCheckBox* option_ = nullptr;
  CCalcView* view_ = nullptr;
  std::vector<int> recentEntries_;  // the recent-list entry of each expression box row
  bool loading_ = false;
};

}  // namespace orvx
