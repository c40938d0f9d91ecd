/*
 * Lets the user choose a performance function with its curve, condition and parameters, then
 * either returns the choice as text or moves a plot's cursors to what the function finds. The
 * sheets and the page share one call, CurrentPerformanceCall(): the page fills its controls from
 * it, ReadCall writes the controls back, and Evaluate and the picker's returned text work from it.
 * Parameter texts have a second home in the plot document's performanceTexts, three slots per
 * function code, from which the fields are refilled when the function changes. GoTo therefore has
 * to run ReadCall before Evaluate, and a function's texts have to be saved before selectedFunction
 * moves to another code.
 */
#include "desktop/windows/analysis/performance_function_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "circuit/file/performance_functions.h"
#include "core/commands/command_ids.h"
#include "core/errors/fp_guard.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "core/profile/number_format.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/plot_waveform.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/digital_expressions.h"
#include "desktop/gui/dialog_placement.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/performance_call.h"
#include "plots/performance/performance_context.h"
#include "plots/performance/performance_rows.h"
#include "plots/plot2d/cursor_model.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/plot_view/analysis_view.h"
#include "desktop/plot_view/goto_sheets.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/performance_picture.h"

namespace orvx {
namespace {

constexpr int kEvaluateFlags = 0;

// The analysis kind the page offers functions for.
int OfferedKind(const CG2DDoc* document) {
  // A negative currentKind gives way to the document's own kind; without a document the negative
  // value is returned as it is.
  const int kind = CurrentAnalysis().currentKind;
  return kind >= 0 || !document ? kind : document->analysisKind;
}

// The cursor tool's result: six significant digits.
FormatSpec ResultFormat() {
  FormatSpec format;
  SetFormatSpec(&format, "6g");
  return format;
}

bool IsMargin(int code) { return code == kPerfPhaseMargin || code == kPerfGainMargin; }

// The analysis's plot document goes before the sheet's own, because it is the one that holds the
// remembered parameter texts. The result is null when both are missing, so callers test it.
CG2DDoc* PlotDocument(CG2DDoc* document) {
  return CurrentAnalysis().plotDocument ? CurrentAnalysis().plotDocument : document;
}

std::string Text(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

}  // namespace

// Item data carries the function code, since disallowed codes are skipped and a row's position
// says nothing about its code. Read the choice with currentData, not with currentIndex.
void FillPerformanceFunctionCombo(QComboBox* combo, int kind, const CG2DDoc* measurements, int code) {
  combo->clear();
  for (int c = 0; c < kPerformanceFunctionCount; ++c)
    if (PerformanceFunctionAllowed(kind, c)) combo->addItem(PerformanceFunctionAt(c)->name, c);
  if (measurements) {
    const auto& statements = measurements->measures.statements;
    // The index counts unnamed and silent statements too, though they get no row, so that GoTo can
    // index the same array with the code minus the base. If statement 0 is silent and statement 1
    // has a name, the first row added here stands for base + 1.
    for (std::size_t i = 0; i < statements.size(); ++i)
      if (!statements[i].name.empty() && !statements[i].silent)
        combo->addItem(QString::fromStdString(statements[i].DisplayName()),
                       kPerformanceMeasurementBase + static_cast<int>(i));
  }
  // The two margins are kept as the choice just for AC and stability analysis; in other kinds the
  // selection moves to Peak_Y before the search.
  if (IsMargin(code) && kind != kAnalysisAC && kind != kAnalysisStability) code = kPerfPeakY;
  int at = combo->findData(code);
  // findData gives -1 for a code that is not listed. Peak_Y is tried next, and if that is missing
  // as well, the max below turns -1 into row 0.
  if (at < 0) at = combo->findData(kPerfPeakY);
  combo->setCurrentIndex(std::max(at, 0));
}

std::vector<std::string> PerformanceCurveNames(const CG2DDoc* document, bool allCurves) {
  // The curves of the document, or before a run the Y expressions of the
  // plotted rows.
  std::vector<std::string> names;
  if (!document) return names;
  // Records with an empty Y expression add no name. Equal expressions are not merged, so a name
  // can occur twice.
  const auto curves = allCurves ? document->Records() : document->InUseRecords();
  for (const PlotWaveform& w : curves)
    if (!w.expressionText[1].empty()) names.push_back(w.expressionText[1]);
  // Only a limits document can supply names when no record did; for another kind of document the
  // cast gives null and the list stays empty.
  if (names.empty())
    if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(document))
      names = limits->CurveNameRows();
  return names;
}

// ---------------------------------------------------------------- the page

CPerformancePage::CPerformancePage(CGoToPerformanceSheet& sheet)
    : CPropertyPage2(kPerformancePageTemplate, "Performance"), sheet_(sheet) {}

// Builds the controls at fixed positions, connects them and fills them from the current call.
// Filling has to come after the last control is made, because FillControls and
// ShowFunctionControls use the pointers without testing them.
bool CPerformancePage::OnInitDialog() {
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
    // The decimal id stored as the object name is what ShowControlHint converts back to a number.
    // The picture passes 0 and stays unnamed, which reads back as 0.
    if (id) w->setObjectName(QString::number(id));
    w->setGeometry(x, y, width, height);
    return w;
  };
  functions_ = static_cast<QComboBox*>(place(new QComboBox(this), kPerfFunctionCombo, 10, 10, 150, 24));
  functions_->setMaxVisibleItems(30);
  curveLabel_ = static_cast<QLabel*>(place(new QLabel("Curve", this), kPerfCurveLabel, 170, 14, 50, 18));
  curves_ = static_cast<QComboBox*>(place(new QComboBox(this), kPerfCurveCombo, 220, 10, 200, 24));
  conditionLabel_ =
      static_cast<QLabel*>(place(new QLabel("Condition", this), kPerfConditionLabel, 10, 44, 80, 18));
  condition_ = static_cast<QLineEdit*>(place(new QLineEdit(this), kPerfConditionEdit, 90, 40, 330, 24));
  // The parameter rows are 30 pixels apart: for i = 2 the label is at y = 134 and its field at y =
  // 130.
  for (int i = 0; i < 3; ++i) {
    parameterLabels_[i] =
        static_cast<QLabel*>(place(new QLabel(this), kPerfParameterLabel + i, 10, 74 + 30 * i, 80, 18));
    parameters_[i] =
        static_cast<QLineEdit*>(place(new QLineEdit(this), kPerfParameterEdit + i, 90, 70 + 30 * i, 160, 24));
    // editingFinished comes on Return and on loss of focus, not on setText, so filling a field
    // from code does not by itself store the call.
    connect(parameters_[i], &QLineEdit::editingFinished, this, [this] { OnParameterKillFocus(); });
  }
  connect(condition_, &QLineEdit::editingFinished, this, [this] { OnParameterKillFocus(); });
  defaults_ =
      static_cast<QPushButton*>(place(new QPushButton("Default", this), kPerfDefaultButton, 10, 164, 80, 26));
  picture_ = static_cast<CPerformancePicture*>(place(new CPerformancePicture(this), 0, 260, 70, 260, 150));
  // The picture asks for the function each time instead of holding a copy, so a change of
  // selectedFunction needs no more than an update() of the picture.
  picture_->selectedFunction = [this] { return sheet_.selectedFunction; };
  // description_ is created after this assignment and is looked up when the callback runs, so the
  // picture must not call describe before the label exists.
  picture_->describe = [this](const std::string& text) {
    if (description_->text().toStdString() != text) description_->setText(QString::fromStdString(text));
  };
  description_ = static_cast<QLabel*>(place(new QLabel(this), kPerfDescriptionControl, 260, 224, 260, 18));
  result_ = static_cast<QLabel*>(place(new QLabel(this), kPerfResultText, 10, 200, 240, 18));
  QFont bold = result_->font();
  bold.setBold(true);
  result_->setFont(bold);
  // activated is emitted for a choice by the user and not for setCurrentIndex, so refilling the
  // list does not run OnFunctionChanged.
  connect(functions_, &QComboBox::activated, this, [this](int) { OnFunctionChanged(); });
  connect(defaults_, &QPushButton::clicked, this, [this] { OnDefaultParameters(); });

  FillControls(CurrentPerformanceCall());
  // This has to follow FillControls, which shows the curve list and label again through
  // ShowFunctionControls. The function list is hidden here alone.
  if (sheet_.ParametersOnly()) {
    functions_->hide();
    curves_->hide();
    curveLabel_->hide();
  }
  setMinimumSize(530, 250);
  return true;
}

void CPerformancePage::FillControls(const PerformanceFunctionCall& call) {
  // While this flag is set, OnFunctionChanged and OnParameterKillFocus return at once, so
  // half-filled controls are not read back into the call being shown.
  filling_ = true;
  CG2DDoc* document = sheet_.Document();
  CG2DDoc* plot = PlotDocument(document);
  // In a demo run the remembered texts are reset first, since the fields below are filled from
  // them.
  if (plot && Services::ReportHost().DemoRunning()) plot->InitPerformanceParameterTexts();
  const int kind = OfferedKind(document);
  {
    const QSignalBlocker block(functions_);
    FillPerformanceFunctionCombo(functions_, kind, sheet_.MeasurementResults() ? plot : nullptr, call.code);
    // Takes the code from the list and not from the call, because the list may have replaced an
    // unlisted code by Peak_Y. An empty list has no data, and toInt then gives 0.
    sheet_.selectedFunction = functions_->currentData().toInt();
  }
  CPlotPage::FillCurveNameCombo(curves_, PerformanceCurveNames(document, sheet_.curveListBound != 0),
                                call.curveName, call.curve);
  condition_->setMaxLength(kPerfConditionLimit);
  condition_->setText(QString::fromStdString(call.condition));
  // The fields come from the plot document's store, not from call.text. Function code 4 uses
  // elements 12 to 14. A code without a table row, such as a measurement result, has no slots,
  // hence the test.
  if (plot && PerformanceFunctionAt(sheet_.selectedFunction))
    for (int i = 0; i < 3; ++i)
      parameters_[i]->setText(
          QString::fromStdString(plot->performanceTexts[3 * sheet_.selectedFunction + i]));
  ShowFunctionControls(sheet_.selectedFunction);
  filling_ = false;
}

// Shows the fields the function uses and hides the rest. A code without a table row has a
// parameter count of 0, so everything but the function list and the result text disappears.
void CPerformancePage::ShowFunctionControls(int code) {
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  const int count = row ? PerformanceFunctionParameterCount(*row) : 0;
  for (int i = 0; i < 3; ++i) {
    const bool shown = i < count;
    if (shown) parameterLabels_[i]->setText(row->parameterNames[i]);
    parameterLabels_[i]->setVisible(shown);
    parameterLabels_[i]->setEnabled(shown);
    parameters_[i]->setVisible(shown);
    parameters_[i]->setEnabled(shown);
  }
  const bool table = row != nullptr;
  // The parameters-only test is repeated here because this method runs again at each function
  // change and would otherwise bring the hidden curve list back.
  curves_->setVisible(table && !sheet_.ParametersOnly());
  curveLabel_->setVisible(table && !sheet_.ParametersOnly());
  picture_->setVisible(table);
  defaults_->setVisible(table);
  description_->setVisible(table);
  const bool condition = table && PerformanceFunctionTakesCondition(code);
  condition_->setVisible(condition);
  conditionLabel_->setVisible(condition);
}

// Stores the three fields under selectedFunction, whatever the function list shows at that moment.
// A local call carries the code, so the shared call is left unchanged.
void CPerformancePage::SaveParameterTexts() {
  CG2DDoc* plot = PlotDocument(sheet_.Document());
  if (!plot) return;
  PerformanceFunctionCall call;
  call.code = sheet_.selectedFunction;
  std::string texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = Text(parameters_[i]);
  SavePerformanceParameterTexts(*plot, call, texts);
}

void CPerformancePage::OnFunctionChanged() {
  if (filling_) return;
  // The fields still hold the previous function's texts here. Saving after the next line would
  // file them under the new function's code.
  SaveParameterTexts();
  sheet_.selectedFunction = functions_->currentData().toInt();
  ShowFunctionControls(sheet_.selectedFunction);
  // Loads the new function's remembered texts into the fields. The shared call keeps the old
  // function until the next ReadCall.
  if (CG2DDoc* plot = PlotDocument(sheet_.Document()); plot && PerformanceFunctionAt(sheet_.selectedFunction))
    for (int i = 0; i < 3; ++i)
      parameters_[i]->setText(
          QString::fromStdString(plot->performanceTexts[3 * sheet_.selectedFunction + i]));
  result_->clear();
  update();
  picture_->update();
  if (!sheet_.Picker()) sheet_.UpdateButtons(sheet_.selectedFunction);
}

void CPerformancePage::OnParameterKillFocus() {
  if (filling_) return;
  // Branch -1 evaluates the texts without applying any branch's stepped values; GoTo reads the
  // page again with the branch it needs.
  ReadCall(this, CurrentPerformanceCall(), -1);
  setWindowModified(true);
}

void CPerformancePage::OnDefaultParameters() {
  const int code = sheet_.selectedFunction;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  if (!row) return;
  std::string condition, texts[3];
  DefaultPerformanceParameters(sheet_.Document(), condition, texts[0], texts[1], texts[2], code,
                               curves_->currentIndex());
  // The defaults go into the fields alone; the shared call receives them at the next ReadCall. An
  // empty default text leaves its field as it was.
  if (PerformanceFunctionTakesCondition(code)) condition_->setText(QString::fromStdString(condition));
  for (int i = 0; i < 3; ++i)
    if (!texts[i].empty()) parameters_[i]->setText(QString::fromStdString(texts[i]));
}

int CPerformancePage::ReadCall(CPerformancePage* page, PerformanceFunctionCall& call, int branch) {
  // The code is stored before the row is looked up, so for a measurement result, or with nothing
  // chosen (-1), the call changes in its code and nowhere else.
  call.code = page->functions_->currentIndex() >= 0 ? page->functions_->currentData().toInt() : -1;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(call.code);
  if (!row) return 0;
  CCTDoc* circuit = CurrentAnalysis().circuitDocument;
  // With a circuit the texts are evaluated in its thread; without one, EvaluateTextDefault does it
  // and no stepped values are applied.
  CThread* context = circuit ? GetDocThread(circuit) : nullptr;
  // The texts read as in that branch: its stepped values for the moment.
  CG2DDoc* stepped = branch >= 0 && context ? page->sheet_.Document() : nullptr;
  if (stepped) stepped->ApplyBranchStepValues(*context, branch);
  const int count = PerformanceFunctionParameterCount(*row);
  // Starts from the call's present values, so that parameters the function does not use keep
  // theirs. The results collect here and reach the call only when a curve is chosen.
  double values[3] = {call.value[0], call.value[1], call.value[2]};
  for (int i = 0; i < count && i < 3; ++i) {
    call.text[i] = Text(page->parameters_[i]);
    std::string error;
    values[i] = context ? EvaluateTextInContext(call.text[i].c_str(), &error, context, -1, 0, kEvaluateFlags)
                        : EvaluateTextDefault(call.text[i].c_str(), &error);
  }
  // Undoes the branch's values. It stands ahead of the return below so that both ways out of the
  // method pass through it.
  if (stepped) stepped->ApplyBranchStepValues(*context, -1);
  if (page->curves_->currentIndex() < 0) return 0;
  call.curve = page->curves_->currentIndex();
  call.condition = Text(page->condition_).substr(0, kPerfConditionLimit - 1);
  call.curveName = page->curves_->currentText().toStdString();
  for (int i = 0; i < 3; ++i) call.value[i] = values[i];
  return 0;
}

// The function list's prompt number is a base plus the function code, and a parameter's comes from
// the function's table row. Other controls use their own id, read from the object name.
int CPerformancePage::ShowControlHint(const QWidget* control) const {
  if (!control) return 0;
  if (control == functions_) return kStrPerformanceFunctionHint + sheet_.selectedFunction;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(sheet_.selectedFunction);
  for (int i = 0; i < 3; ++i)
    if (control == parameters_[i]) return row ? row->hints[i] : 0;
  return control->objectName().toInt();
}

// ---------------------------------------------------------------- the sheets

CGoToPerformanceSheet::CGoToPerformanceSheet(QWidget* parent, CPlotViewWnd* view, CG2DDoc* document,
                                             int command, bool picker, int curves, bool parametersOnly,
                                             bool measurementResults)
    : CCursorToolSheet(
          std::string(ProgramString(command == kStrPerformancePickerCaption ? kStrPerformancePickerCaption
                                                                            : kStrGoToPerformanceCaption)),
          DialogPositionRecord("GotoPerf"), view, document, command, parent),
      curveListBound(curves),
      document_(document),
      page_(new CPerformancePage(*this)),
      picker_(picker),
      parametersOnly_(parametersOnly),
      measurementResults_(measurementResults) {
  AddPage(page_);
  // The cases page is for the cursor tool on a 2D plot; GoTo prefers the branch chosen there to
  // the cursor's own.
  if (!picker && document && document->kind == kKindPlot2D) AddCasesPage();
}

bool CGoToPerformanceSheet::OnInitDialog() {
  // The shared call is corrected before the base class makes the pages, because the page fills its
  // controls from it. Measurement codes skip the table check, which covers table functions only.
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  if (call.code < kPerformanceMeasurementBase &&
      !PerformanceFunctionAllowed(OfferedKind(document_), call.code))
    call.code = kPerfPeakY;
  // An empty condition becomes "1", which GoTo takes as no condition and does not compile.
  if (call.condition.empty()) call.condition.assign(1, '1');
  selectedFunction = call.code;
  // The pages are made before the placement so that it knows the size.
  CPropertySheet2::OnInitDialog();
  if (!picker_) LayoutButtons();
  PlaceToolSheet(DialogPositionRecord("GotoPerf"));
  // The page has replaced a function its list lacks by Peak_Y.
  if (!picker_) UpdateButtons(selectedFunction);
  CreateHintBar([this](const QWidget* control) { return page_->ShowControlHint(control); });
  return true;
}

// isVisibleTo asks whether the field would show if the page did, so this also works before the
// sheet is on the screen. The result is null when neither a field nor the function list qualifies.
QWidget* CGoToPerformanceSheet::FirstFocus() const {
  // The picker is there to choose a function; the cursor tool to find the
  // next result of the one chosen.
  for (int i = 0; i < 3 && !picker_; ++i)
    if (QLineEdit* edit = page_->Parameter(i); edit && edit->isVisibleTo(page_)) return edit;
  QComboBox* functions = page_->Functions();
  return functions && functions->isVisibleTo(page_) ? functions : nullptr;
}

// Two marked points make an interval, which places both cursors at once and so needs one button,
// not a left and a right. A code without a row is neither interval nor point: the labels stay
// "Left" and "Tag Left", and both right buttons are disabled.
void CGoToPerformanceSheet::UpdateButtons(int code) {
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  const bool interval = row && row->markedPoints == 2;
  const bool point = row && !interval;
  CAPDoc* doc = AnalysisDocument();
  const bool cursorsOn = doc && doc->tool == kCmdCursor;
  if (QPushButton* left = Button(kGoToLeftButton)) left->setText(interval ? "Go To" : "Left");
  if (QPushButton* tagLeft = Button(kGoToTagLeftButton)) tagLeft->setText(interval ? "Tag" : "Tag Left");
  if (QPushButton* right = Button(kGoToRightButton)) right->setEnabled(point);
  if (QPushButton* tagRight = Button(kGoToTagRightButton)) tagRight->setEnabled(point && cursorsOn);
  if (QPushButton* defaults = page_->DefaultButton())
    defaults->setEnabled(code != kPerfPhaseMargin && code != kPerfGainMargin &&
                         code < kPerformanceMeasurementBase);
}

// document_ must be set and curve must be a valid record index, as GoTo has checked; neither is
// tested here.
int CGoToPerformanceSheet::Evaluate(PerformanceContext& context, int curve, int branch) {
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  const PerformanceFunctionDef* row = PerformanceFunctionAt(call.code);
  const int count = row ? PerformanceFunctionParameterCount(*row) : 0;
  context.Reset();
  context.document = document_;
  context.curve = &document_->plotRecords[curve];
  CCTDoc* circuit = CurrentAnalysis().circuitDocument;
  context.thread = circuit ? GetDocThread(circuit) : nullptr;
  context.branch = branch;
  try {
    MathGuardScope guard;
    const int rc = EvaluatePerformanceFunction(context, call.code, call.value, count);
    // The check sits inside the try block, so an exception from it or from the evaluation itself
    // becomes kPerfNotFound, and GoTo shows "No Value" as for a function that found nothing.
    guard.Check();
    return rc;
  } catch (const std::exception&) {
    return kPerfNotFound;
  }
}

// Reads the page, settles the curve, condition and branch, evaluates, then moves the cursors and
// shows the result. The steps that can refuse the call come before those that change the plot's
// selection or cursors.
bool CGoToPerformanceSheet::GoTo(int cursor) {
  CPlotViewWnd* view = View();
  if (!view || !document_) return false;
  const int casesBranch = CasesBranch();
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  CPerformancePage::ReadCall(page_, call, casesBranch);
  const int code = call.code;
  QLabel* result = page_->ResultText();
  // A named measurement result: its stored value in the branch, no move.
  if (code >= kPerformanceMeasurementBase) {
    const auto& statements = document_->measures.statements;
    const std::size_t i = static_cast<std::size_t>(code - kPerformanceMeasurementBase);
    if (i >= statements.size()) return false;
    PerformanceContext context;
    context.document = document_;
    // Without a branch from the cases page, the stored value of branch 0 is shown.
    context.branch = std::max(casesBranch, 0);
    const bool has = EvaluatePerformanceFunction(context, code, nullptr, 0) == 0;
    const std::string text =
        has ? FormatPerformanceResult(context.value, nullptr, code, ResultFormat()) : "No Value";
    result->setText(QString::fromStdString(statements[i].DisplayName() + "=" + text));
    if (!has) BeepForMessage(0, 1);
    return has;
  }
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  if (!row) return false;
  // The call's curve: by its name, else by its place in the list.
  int curve = call.curveName.empty() ? -1 : FindCurveByName(*document_, call.curveName);
  if (curve < 0) curve = call.curve;
  // Rejects an index outside the records and a record whose firstPoint is empty. Evaluate and the
  // code below index plotRecords without another test.
  if (curve < 0 || curve >= document_->recordCount || document_->plotRecords[curve].firstPoint.empty()) {
    BeepForMessage(0, 1);
    return false;
  }
  // The context gets a plain pointer to this object, so it has to live until the second evaluation
  // below is over.
  std::unique_ptr<CRPNHeader> condition;
  if (PerformanceFunctionTakesCondition(code) && !call.condition.empty() && call.condition != "1") {
    condition = std::make_unique<CRPNHeader>();
    if (CompilePerformanceCondition(call, *condition) != 0) return false;  // the compiler reported it
  }
  int branch = casesBranch;
  if (branch < 0) {
    branch = view->CursorBranchOf(curve, cursor);
    // A cursor not placed yet measures the first branch with points.
    const CursorCurveData data = view->CursorData(curve);
    // The search starts at the last entry and steps forward by one, so it comes round to the
    // beginning: with three entries it starts from 2 and looks at 0 first.
    if (branch < 0 && !data.branchStart.empty())
      branch = NextCursorBranch(data, static_cast<int>(data.branchStart.size()) - 1, 1);
    if (branch < 0) branch = 0;
  }
  PlotWaveform& c = document_->plotRecords[curve];
  // A digital X_Level takes its level as a state letter.
  double saved = call.value[1];
  // The letter replaces the evaluated number in the shared call for the time of the evaluation;
  // state 1 is passed as 1 | 8 = 9. A text that is not exactly one valid letter ends here, before
  // value[1] is touched.
  if (code == kPerfXLevel && c.digital) {
    const std::string letter = call.text[1];
    const int state = letter.size() == 1 ? DigitalStateFromChar(letter[0]) : -1;
    if (state < 0) {
      ReportMessage(nullptr, 0, "E", kMsgBadDigitalState);
      result->setText(QString::fromLatin1(row->name) + "=No Value");
      return false;
    }
    call.value[1] = state | 8;
  }
  // The call's curve becomes the active one when it lies in another plot;
  // cursors left in another plot follow it.
  const auto samePlot = [&](int other) {
    return other >= 0 && other < document_->recordCount &&
           document_->plotRecords[other].plotNumber == c.plotNumber &&
           document_->plotRecords[other].plotGroup == c.plotGroup;
  };
  if (!samePlot(document_->selectedCurve)) view->view.SelectCurve(nullptr, curve, -1, true, true);
  for (std::int32_t* own : {&document_->leftCursorCurve, &document_->rightCursorCurve})
    if (!samePlot(*own)) *own = curve;
  // A first parameter named "N" is an occurrence number. For such functions each successful press
  // moves on to the next occurrence.
  const bool steps = row->parameterNames[0] && std::string_view(row->parameterNames[0]) == "N";
  PerformanceContext context;
  context.condition = condition.get();
  int rc = Evaluate(context, curve, branch);
  std::string text;
  if (rc != 0 && steps) {
    // Past the last occurrence: back to the first one.
    const bool wrap = call.value[0] > 1;
    call.value[0] = 1;
    call.text[0] = "1";
    page_->Parameter(0)->setText("1");
    if (wrap) rc = Evaluate(context, curve, branch);
  }
  // Restored after the possible second evaluation, which still needs the state value.
  if (code == kPerfXLevel && c.digital) call.value[1] = saved;
  if (rc == 0) {
    if (steps) {
      // After a hit at N = 1 the field shows 2. The field has to change along with the call,
      // because the next press reads the call from the page again.
      call.value[0] += 1;
      char number[64];
      std::snprintf(number, sizeof number, "%.8g", call.value[0]);
      CompactExponentText(number);
      call.text[0] = number;
      page_->Parameter(0)->setText(QString::fromLatin1(number));
    }
    const bool range = code == kPerfYRange;
    const double first = range ? context.y1 : context.x1;
    const double second = range ? context.y2 : context.x2;
    if (!view->SetCursorAtValue(curve, first, cursor, 0, 0, branch)) BeepForMessage(0, 1);
    // Equal indexes mean a single point, and the other cursor stays where it is. Otherwise 1 -
    // cursor names the other one: Left puts cursor 0 on the first point and cursor 1 on the
    // second.
    if (context.secondIndex != context.firstIndex &&
        !view->SetCursorAtValue(curve, second, 1 - cursor, 0, 0, branch))
      BeepForMessage(0, 1);
    text = FormatPerformanceResult(context.value, &c, code, ResultFormat());
  } else {
    text = "No Value";
    BeepForMessage(0, 1);
  }
  result->setText(QString::fromLatin1(row->name) + "=" + QString::fromStdString(text));
  return rc == 0;
}

void CGoToPerformanceSheet::OnTagLeft() {
  CPlotViewWnd* view = View();
  CAPDoc* doc = AnalysisDocument();
  // GoTo is tested last, so the cursors do not move when the cursor tool is off, and no tag is
  // added when the function gave no value.
  if (!view || !doc || doc->tool != kCmdCursor || !GoTo(0)) return;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(CurrentPerformanceCall().code);
  switch (row ? row->tagKind : 0) {
    case kPerfTagVerticalDimension:
      view->AddCursorDimensionTag(kCmdAddVerticalTag);
      break;
    case kPerfTagHorizontalDimension:
      view->AddCursorDimensionTag(kCmdAddHorizontalTag);
      break;
    case kPerfTagPoint:
      view->AddCursorTag(0);
      break;
    case kPerfTagValueText:
      // GoTo has made the call's curve active if it lay in another plot. With no active curve
      // there is nothing to attach the text to.
      if (const int curve = document_->selectedCurve; curve >= 0) {
        std::string text;
        PerformanceFunctionCall::FormatTexts(CurrentPerformanceCall(), text, document_);
        view->AddPerformanceText(curve, text);
      }
      break;
    default:
      break;
  }
}

void CGoToPerformanceSheet::OnTagRight() {
  CPlotViewWnd* view = View();
  CAPDoc* doc = AnalysisDocument();
  if (!view || !doc || doc->tool != kCmdCursor || !GoTo(1)) return;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(CurrentPerformanceCall().code);
  // Only point functions are tagged here; the dimension and text tags belong to OnTagLeft.
  if (row && row->tagKind == kPerfTagPoint) view->AddCursorTag(1);
}

// Return in a field of the cursor tool closes it as Close does.
void CGoToPerformanceSheet::OnOK() { OnCancel(); }

void CGoToPerformanceSheet::OnCancel() {
  if (Ended()) return;
  // Before the page is initialised its fields are null and read as empty, so saving then would
  // hand three empty texts to the document.
  if (page_->Initialised()) page_->SaveParameterTexts();
  CPropertySheet2::OnCancel();
}

CPerformanceFunctionSheet::CPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document,
                                                     const std::string& text, bool parametersOnly,
                                                     bool measurementResults)
    : CGoToPerformanceSheet(parent, nullptr, document, kStrPerformancePickerCaption, true, 1, parametersOnly,
                            measurementResults) {
  if (text.empty()) return;
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  PerformanceFunctionCall::Parse(call, text, document);
  // A text that yields no function opens on High_Y; OnInitDialog can still change that to Peak_Y
  // if the analysis does not allow it.
  if (call.code == -1) call.code = kPerfHighY;
  // The page fills its fields from this store and not from the call, so the parsed texts have to
  // be put here to appear. They replace the ones remembered for that function, even if the picker
  // is then cancelled.
  if (PerformanceFunctionAt(call.code))
    if (CG2DDoc* plot = PlotDocument(document))
      for (int i = 0; i < 3; ++i) plot->performanceTexts[3 * call.code + i] = call.text[i];
}

void CPerformanceFunctionSheet::OnOK() {
  // Reads the fields while the dialog is still open, without a branch's stepped values. The caller
  // formats its text from the shared call written here.
  CPerformancePage::ReadCall(&Page(), CurrentPerformanceCall(), -1);
  MarkAccepted();
  Page().SaveParameterTexts();
  EndDialog(1);
}

void RunGoToPerformanceSheet(CPlotViewWnd& view) {
  // A view whose document is of another type opens nothing.
  auto* document = dynamic_cast<CG2DDoc*>(view.view.doc);
  if (!document) return;
  CGoToPerformanceSheet sheet(nullptr, &view, document, kCmdGotoPerformance, false, 0, false, false);
  sheet.DoModal();
}

std::string RunPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document, const std::string& text) {
  std::string out;
  {
    CPerformanceFunctionSheet sheet(parent, document, text, false, true);
    sheet.DoModal();
    // Accepted() starts at 2 and becomes 1 in OnOK alone, so every other way of closing returns an
    // empty text. The shared call may still have changed, since leaving a field stores it.
    if (sheet.Accepted() != 1) return {};
  }
  PerformanceFunctionCall::FormatTexts(CurrentPerformanceCall(), out, document);
  return out;
}

void InstallPerformanceFunctionChooser() {
  // The parent window is looked up at each call, so the picker opens over whichever window is
  // active then. Neither function captures anything, so both stay valid however long they are
  // kept.
  CPlotPage::DefaultFunctionChooser() = [](CG2DDoc* document, const std::string& text) {
    return RunPerformanceFunctionSheet(QApplication::activeWindow(), document, text);
  };
  GoToPerformanceSheetRunner() = [](CPlotViewWnd& view) { RunGoToPerformanceSheet(view); };
}

}  // namespace orvx
