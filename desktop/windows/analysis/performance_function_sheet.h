// The performance-function page and its picker sheet: the user chooses a
// function of the table that means something in the current analysis (or
// one of the plot's named measurement results), the curve it measures, its
// condition and its parameter texts, with a help picture of the function.
// The page edits the program-wide current call; the picker returns it as
// text ("Y_Level(V(OUT),1,1,1k)"), or, in parameters-only mode, lets the
// measurements bar edit one cell's condition and parameters.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/property_sheet2.h"
#include "desktop/plot_view/cursor_tool_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvx {

class CG2DDoc;
class CPerformancePicture;
struct PerformanceFunctionCall;

inline constexpr int kPerformancePageTemplate = 17191;
inline constexpr int kPerfFunctionCombo = 20604, kPerfCurveCombo = 20605, kPerfConditionEdit = 20606,
                     kPerfParameterEdit = 20607,  // + parameter 0..2
    kPerfCurveLabel = 20610, kPerfConditionLabel = 17197,
                     kPerfParameterLabel = 101,  // + parameter 0..2
    kPerfResultText = 20612, kPerfDefaultButton = 2270;
inline constexpr int kPerfConditionLimit = 50;
// Captions: the picker's, and the cursor tool's.
inline constexpr int kStrPerformancePickerCaption = 13782, kStrGoToPerformanceCaption = 799;

class CGoToPerformanceSheet;
class CPlotViewWnd;

class CPerformancePage : public CPropertyPage2 {
 public:
  explicit CPerformancePage(CGoToPerformanceSheet& sheet);

  // Reads the page into the call: the chosen function's code (-1 when
  // none), and for a table function its parameter texts with their values
  // and, when a curve is chosen, the curve, condition and curve name. With
  // a branch (not -1) the texts are evaluated with the stepped values of
  // that run branch. Returns 0.
  static int ReadCall(CPerformancePage* page, PerformanceFunctionCall& call, int branch);

  void FillControls(const PerformanceFunctionCall& call);
  void ShowFunctionControls(int code);
  // The handlers, callable by tests.
  void OnFunctionChanged();
  void OnParameterKillFocus();
  void OnDefaultParameters();
  // The status prompt of a control of the page.
  int ShowControlHint(const QWidget* control) const;

  QComboBox* Functions() const { return functions_; }
  QComboBox* Curves() const { return curves_; }
  QLineEdit* Condition() const { return condition_; }
  QLineEdit* Parameter(int i) const { return parameters_[i]; }
  QLabel* ParameterLabel(int i) const { return parameterLabels_[i]; }
  CPerformancePicture* Picture() const { return picture_; }
  QLabel* Description() const { return description_; }
  QLabel* ResultText() const { return result_; }
  QPushButton* DefaultButton() const { return defaults_; }
  // The parameter edits' texts, as the plot document remembers them.
  void SaveParameterTexts();

 protected:
  bool OnInitDialog() override;

 private:
  CGoToPerformanceSheet& sheet_;
  QComboBox* functions_ = nullptr;
  QComboBox* curves_ = nullptr;
  QLabel* curveLabel_ = nullptr;
  QLineEdit* condition_ = nullptr;
  QLabel* conditionLabel_ = nullptr;
  QLineEdit* parameters_[3] = {};
  QLabel* parameterLabels_[3] = {};
  CPerformancePicture* picture_ = nullptr;
  QLabel* description_ = nullptr;
  QLabel* result_ = nullptr;
  QPushButton* defaults_ = nullptr;
  bool filling_ = false;
};

// The sheet of the page: the cursor tool GOTOPERF over a plot window,
// whose buttons evaluate the call on the plot's curve and move the
// cursors to what it finds, or (as the picker below) a chooser with OK and
// Cancel. Close and Cancel keep the parameter texts; the current call keeps
// what the last focus change, button or OK stored.
class CGoToPerformanceSheet : public CCursorToolSheet {
 public:
  // view: the plot window the cursor tool moves (null for the picker).
  // curveListBound 1: every curve of the document's array; 0: those in use.
  CGoToPerformanceSheet(QWidget* parent, CPlotViewWnd* view, CG2DDoc* document, int command, bool picker,
                        int curveListBound, bool parametersOnly, bool measurementResults);

  CG2DDoc* Document() const { return document_; }
  CPerformancePage& Page() { return *page_; }
  bool Picker() const { return picker_; }
  bool ParametersOnly() const { return parametersOnly_; }
  bool MeasurementResults() const { return measurementResults_; }
  // 1 after OK, 2 otherwise.
  int Accepted() const { return accepted_; }
  int selectedFunction = 0;
  int curveListBound = 1;

  // The button row for a function: "Go To"/"Tag" for one that finds an
  // interval, "Left"/"Tag Left" otherwise; Right only for point functions,
  // Tag Right also only while the cursors are on; no defaults for the
  // margins and the measurement results.
  void UpdateButtons(int code);
  // Left (cursor 0) and Right (cursor 1): the call evaluated on its curve
  // in the cases page's branch, else in the cursor's branch, and the
  // cursors moved to what it found; the result shown in 20612. True when
  // the function gave a value.
  bool GoTo(int cursor) override;
  // Go To of cursor 0 (1), then the tag the function's result takes.
  void OnTagLeft() override;
  void OnTagRight() override;

  void OnOK() override;
  void OnCancel() override;

 protected:
  bool OnInitDialog() override;
  // The cursor tool's first parameter field, else (and in the picker) the
  // function list.
  QWidget* FirstFocus() const override;
  void MarkAccepted() { accepted_ = 1; }

 private:
  // One evaluation of the current call; 0 with the context's results.
  int Evaluate(struct PerformanceContext& context, int curve, int branch);

  CG2DDoc* document_;
  CPerformancePage* page_;
  bool picker_;
  bool parametersOnly_;
  bool measurementResults_;
  int accepted_ = 2;
};

// The picker: OK reads the page into the current call and keeps the
// parameter texts; Cancel keeps only the texts.
class CPerformanceFunctionSheet : public CGoToPerformanceSheet {
 public:
  // text: the call the picker opens on ("" keeps the current call).
  CPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document, const std::string& text, bool parametersOnly,
                            bool measurementResults);

  void OnOK() override;
};

// Opens the cursor tool GOTOPERF over the plot window, modal.
void RunGoToPerformanceSheet(CPlotViewWnd& view);

// The functions the analysis kind allows (item data the code), then with a
// document its named measurement results (1000 + i); code chosen, else
// Peak_Y. The performance plot page lists them too.
void FillPerformanceFunctionCombo(QComboBox* combo, int kind, const CG2DDoc* measurements, int code);
// The names of the curves a function can measure: the document's curves
// (every record, or those in use), else the limits' plotted rows.
std::vector<std::string> PerformanceCurveNames(const CG2DDoc* document, bool allCurves);

// Runs the picker over the plot document with the text of the field being
// edited; the chosen call's text (parameters as typed), "" when cancelled.
std::string RunPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document, const std::string& text);

// Makes the picker the chooser every plot page's function builder opens,
// and the cursor tool what GOTOPERF opens.
void InstallPerformanceFunctionChooser();

}  // namespace orvx
