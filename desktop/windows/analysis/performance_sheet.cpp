// The run context comes first: its records use a name the Qt headers
// define as a macro.
// clang-format off
#include "engine/context/thread.h"
// clang-format on
#include "desktop/windows/analysis/performance_sheet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/errors/result_codes.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/toolbar_page.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/distortion/distortion_output_record.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/performance_call.h"
#include "plots/plot2d/waveform_buffers.h"
#include "desktop/plot_view/num_out_header_page.h"
#include "desktop/plot_view/waveform_page.h"
#include "desktop/windows/analysis/distortion_numeric_output_page.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"

namespace orvx {

namespace {

// Both sheet constructors hand the addresses of these two to the base sheet, so the position and
// page are shared by all sheets of this class while the program runs.
PointI g_sheetPosition{-1, -1};
int g_sheetPage = 0;

bool IsDistortionType(int type) { return type == kAnalysisHmDistortion || type == kAnalysisImDistortion; }

// Compares byte by byte. The casts matter because toupper is undefined for negative char values.
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A text of blanks alone gives an empty string, which callers treat as no entry.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The varied quantity a value combo selects (0 for other controls).
int QuantityOfCombo(const CG2DDoc& analysis, int control) {
  // Control 20497 means the second sweep in ordinary runs, but the quantity at step code 50 in
  // distortion runs. The fifty step combos map by offset: 20555 gives kQuantityStep + 3.
  const bool distortion = IsDistortionType(analysis.analysisKind);
  switch (control) {
    case 20501:
      return kQuantityTemperature;
    case 20492:
      return kQuantityMonteCarlo;
    case 20497:
      return distortion ? kQuantityStep + 50 : kQuantitySecondSweep;
    case 20499:
      return kQuantityRun;
    case 20495:
      return kQuantityStep + 51;
    default:
      break;
  }
  if (control >= 20552 && control < 20552 + 50) return kQuantityStep + control - 20552;
  return 0;
}

// This list of ids must match the cases in QuantityOfCombo; both are asked about the same combos.
bool IsValueCombo(int control) {
  return control == 20492 || control == 20495 || control == 20497 || control == 20499 || control == 20501 ||
         (control >= 20552 && control < 20552 + 50);
}

// The text of a row in the curve lists.
std::string RowText(const PerformanceRow& row, int index) {
  // The Y axis text wins over the expression, and a row with neither is named by its position
  // counted from one. SyncWorkCurves uses the same preference for the working curves.
  if (!row.axisTexts[1].empty()) return row.axisTexts[1];
  if (!row.selection.expression.empty()) return row.selection.expression;
  return "Curve " + std::to_string(index + 1);
}

void FillCurveList(QListWidget* list, const std::vector<PerformanceRow>& rows, int select) {
  if (!list) return;
  // Clearing and refilling would otherwise report row changes in mid-fill. As the final selection
  // is silent too, callers show the selected curve themselves.
  const QSignalBlocker block(list);
  list->clear();
  for (std::size_t i = 0; i < rows.size(); ++i)
    list->addItem(QString::fromStdString(RowText(rows[i], static_cast<int>(i))));
  if (!rows.empty()) list->setCurrentRow(std::clamp(select, 0, static_cast<int>(rows.size()) - 1));
}

}  // namespace

// ---------------------------------------------------------------- plot page

CPMPlotPage::CPMPlotPage(CPMPropSheet& sheet, int templateId)
    : CPlotPage(templateId, sheet.Document() ? sheet.Document()->AnalysisDocument() : nullptr, "Plot"),
      sheet_(sheet),
      doc_(*sheet.Document()) {
  // The initialiser dereferences the sheet's document, so this page can only be made for a sheet
  // that has a CPMDoc.
  everyValueEntries = true;
  distortion_ = IsDistortionType(sheet.AnalysisType());
  // Distortion runs keep their case and second-sweep choices in use.
  alwaysRead = distortion_;
}

// Gives null for an id this page did not build, which is how shared code copes with controls that
// exist for only one kind of analysis.
QWidget* CPMPlotPage::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// The control is registered twice: in the map for Control, and under its number as object name for
// findChild. Controls made without this call are not seen by Checked and SetChecked.
QWidget* CPMPlotPage::Add(int id, QWidget* control) {
  control->setObjectName(QString::number(id));
  controls_[id] = control;
  return control;
}

std::vector<PerformanceRow>& CPMPlotPage::Rows() { return sheet_.Rows(); }

// The pointer goes into the sheet's vector, so it is invalid after a row is added or erased and
// must be fetched again. Null means that nothing valid is selected.
PerformanceRow* CPMPlotPage::Row() {
  const int i = Selected();
  std::vector<PerformanceRow>& rows = Rows();
  return i >= 0 && static_cast<std::size_t>(i) < rows.size() ? &rows[static_cast<std::size_t>(i)] : nullptr;
}

CG2DDoc* CPMPlotPage::Analysis() const { return doc_.AnalysisDocument(); }

bool CPMPlotPage::OnInitDialog() {
  // The list exists once the page has been built, so a second call changes nothing.
  if (list_) return true;
  // The sheet gets its own copy of these switches before BuildControls, because the distortion
  // page sets its check boxes from that copy.
  for (int i = 0; i < 3; ++i) sheet_.intermodDisplay[i] = doc_.intermodDisplay[i];
  auto* label = new QLabel("Curves", this);
  label->setGeometry(10, 8, 200, 16);
  list_ = static_cast<QListWidget*>(Add(kPMCurveList, new QListWidget(this)));
  list_->setGeometry(10, 26, 220, 130);
  auto* add = static_cast<QPushButton*>(Add(kPMAddCurve, new QPushButton("Add", this)));
  auto* remove = static_cast<QPushButton*>(Add(kPMDeleteCurve, new QPushButton("Delete", this)));
  add->setGeometry(10, 160, 105, 24);
  remove->setGeometry(125, 160, 105, 24);
  (new QLabel("Plot", this))->setGeometry(240, 8, 60, 16);
  auto* plot = static_cast<QComboBox*>(Add(kPMPlotNumberCombo, new QComboBox(this)));
  plot->setGeometry(240, 26, 60, 22);
  // The number is also stored as item data, and the plot number is read and found through that
  // data, not through the item's position.
  for (int p = 1; p <= 9; ++p) plot->addItem(QString::number(p), p);
  auto* summary = static_cast<QPlainTextEdit*>(Add(kPMSummaryEdit, new QPlainTextEdit(this)));
  summary->setReadOnly(true);
  summary->setGeometry(10, 190, 540, 44);
  // This is a virtual step: the distortion page puts its own controls in place of the expression
  // and function controls.
  BuildControls(240);

  QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
    if (!filling_) ShowSelectedWaveform();
  });
  QObject::connect(add, &QPushButton::clicked, this, [this] { OnAddCurve(); });
  QObject::connect(remove, &QPushButton::clicked, this, [this] { OnDeleteCurve(); });
  QObject::connect(plot, &QComboBox::activated, this, [this](int) { OnPlotGroupChanged(); });

  // The run selector: one combo per quantity the analysis varies, with its
  // every-value entry.
  gridLeft = 10;
  // The distortion controls take the area from 240 to 556, so the run selector starts below them
  // at 560.
  gridTop = distortion_ ? 560 : 250;
  Init(this, 5, 5);
  Attach(true, this, false);
  // The list shows the axis texts, so they must be worked out before it is filled.
  for (std::size_t i = 0; i < Rows().size(); ++i) RefreshAxisTexts(static_cast<int>(i));
  // A new plot opens on its last row, the one just added; an existing plot opens on the sheet's
  // current curve.
  const int first =
      sheet_.Mode() == kSheetNewPlot ? static_cast<int>(Rows().size()) - 1 : sheet_.CurrentCurve();
  filling_ = true;
  FillCurveList(list_, Rows(), first);
  filling_ = false;
  ShowSelectedWaveform();
  UpdateControlStates();
  // Controls made while the sheet is being shown are shown with it (the
  // selector's own choices of what it shows stand).
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
  // The page is as large as its placed controls.
  const QRect used = childrenRect();
  setMinimumSize(used.right() + 10, used.bottom() + 10);
  // The expression is what a user edits first: it has the focus once the
  // page is up, its text selected.
  if (auto* edit = Item<QLineEdit>(kPMExpressionEdit)) {
    edit->setFocus();
    edit->selectAll();
    // The focus is set again once control is back in the event loop, since showing the page can
    // move it. The edit is the timer's context object, so nothing runs if it has been destroyed by
    // then.
    QTimer::singleShot(0, edit, [edit] {
      edit->setFocus();
      edit->selectAll();
    });
  }
  return true;
}

void CPMPlotPage::BuildControls(int top) {
  (void)top;
  (new QLabel("X Axis", this))->setGeometry(310, 8, 150, 16);
  auto* x = static_cast<QComboBox*>(Add(kPMXQuantityCombo, new QComboBox(this)));
  x->setGeometry(310, 26, 150, 22);
  firstAxisCombo = x;
  // The function and the curve of the expression's call: choosing either
  // writes the call again.
  (new QLabel("Function", this))->setGeometry(470, 8, 100, 16);
  auto* function = static_cast<QComboBox*>(Add(kPMFunctionCombo, new QComboBox(this)));
  function->setGeometry(470, 26, 100, 22);
  function->setMaxVisibleItems(30);
  (new QLabel("Curve", this))->setGeometry(240, 150, 40, 16);
  auto* curve = static_cast<QComboBox*>(Add(kPMCurveCombo, new QComboBox(this)));
  curve->setGeometry(280, 146, 290, 22);
  if (CG2DDoc* analysis = Analysis()) {
    FillPerformanceFunctionCombo(function, analysis->analysisKind, analysis, kPerfPeakY);
    CPlotPage::FillCurveNameCombo(curve, PerformanceCurveNames(analysis, true), "", 0);
  }
  // The activated signal comes only from the user's choice, so code that sets these combos does
  // not start a rewrite of the expression.
  QObject::connect(function, &QComboBox::activated, this, [this](int) { OnCallControl(kPMFunctionCombo); });
  QObject::connect(curve, &QComboBox::activated, this, [this](int) { OnCallControl(kPMCurveCombo); });
  (new QLabel("Performance Function", this))->setGeometry(240, 56, 300, 16);
  auto* expression = static_cast<QLineEdit*>(Add(kPMExpressionEdit, new QLineEdit(this)));
  expression->setGeometry(240, 74, 300, 22);
  // The function builder: the performance-function sheet on the edit's text.
  auto* builder = static_cast<QPushButton*>(Add(kPlotFunctionBuilder, new QPushButton("...", this)));
  builder->setGeometry(545, 74, 25, 22);
  builder->setEnabled(!distortion_);
  QObject::connect(builder, &QPushButton::clicked, this, [this] { OnFunctionBuilder(); });
  (new QLabel("X Label", this))->setGeometry(240, 102, 150, 16);
  auto* xLabel = static_cast<QLineEdit*>(Add(kPMXLabelEdit, new QLineEdit(this)));
  xLabel->setGeometry(240, 120, 160, 22);
  // Both label fields are read-only because their text is derived from the selection by
  // RefreshAxisTexts.
  xLabel->setReadOnly(true);
  (new QLabel("Y Label", this))->setGeometry(410, 102, 150, 16);
  auto* yLabel = static_cast<QLineEdit*>(Add(kPMYLabelEdit, new QLineEdit(this)));
  yLabel->setGeometry(410, 120, 160, 22);
  yLabel->setReadOnly(true);
  FillXQuantityCombo();
  QObject::connect(x, &QComboBox::activated, this, [this](int) { OnSelectionControl(kPMXQuantityCombo); });
  // The textEdited signal is not sent by setText, so loading a curve into the field is not taken
  // for typing.
  QObject::connect(expression, &QLineEdit::textEdited, this,
                   [this](const QString&) { OnExpressionEdited(); });
}

// Lists only what the analysis really varies; kept runs count from two up. Refilling loses the
// combo's choice, and ShowSelectedWaveform finds a row's entry again by the code stored as item
// data.
void CPMPlotPage::FillXQuantityCombo() {
  auto* combo = Item<QComboBox>(kPMXQuantityCombo);
  CG2DDoc* analysis = Analysis();
  if (!combo || !analysis) return;
  const QSignalBlocker block(combo);
  combo->clear();
  const CaseDimensions d = DocumentCaseDimensions(*analysis);
  std::vector<int> codes;
  if (d.temperatureList) codes.push_back(kQuantityTemperature);
  if (d.monteCarlo) codes.push_back(kQuantityMonteCarlo);
  if (d.runsKept > 1) codes.push_back(kQuantityRun);
  if (d.secondSweep) codes.push_back(kQuantitySecondSweep);
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.StepPresent(k)) codes.push_back(kQuantityStep + k);
  for (int code : codes) {
    std::string name = VariedQuantityName(*analysis, code);
    // A quantity without a name is listed by its code, so that it can still be chosen.
    if (name.empty()) name = std::to_string(code);
    combo->addItem(QString::fromStdString(name), code);
  }
}

void CPMPlotPage::RefreshAxisTexts(int index) {
  std::vector<PerformanceRow>& rows = Rows();
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return;
  PerformanceRow& row = rows[static_cast<std::size_t>(index)];
  // Both texts are derived from the selection and do not follow it by themselves. Code that
  // changes a selection must call this before it refreshes the list, the label fields or the
  // working curves.
  row.selection.AxisTexts(Analysis(), &row.axisTexts[0], row.axisTexts[1]);
}

// Rewrites the texts in place and keeps the selection. It neither adds nor removes items, so after
// a change in the number of rows the sheet's RefreshPageLists is needed instead.
void CPMPlotPage::RefreshList() {
  if (!list_) return;
  const std::vector<PerformanceRow>& rows = Rows();
  for (int i = 0; i < list_->count() && static_cast<std::size_t>(i) < rows.size(); ++i)
    list_->item(i)->setText(QString::fromStdString(RowText(rows[static_cast<std::size_t>(i)], i)));
}

void CPMPlotPage::ShowSelectedWaveform() {
  PerformanceRow* row = Row();
  if (!row) {
    UpdateControlStates();
    return;
  }
  // The sheet's current curve follows the list, so the other pages and later refreshes stay on the
  // same one.
  sheet_.SetCurrentCurve(Selected());
  // Handlers that test this flag return at once while the row is being loaded; without it, filling
  // a control could write half-loaded values back into the row.
  filling_ = true;
  if (auto* plot = Item<QComboBox>(kPMPlotNumberCombo)) plot->setCurrentIndex(plot->findData(row->plotGroup));
  if (distortion_) {
    SetDistortionXVariables();
    ShowDistortionSelection();
  } else if (auto* edit = Item<QLineEdit>(kPMExpressionEdit)) {
    // The text is replaced only when it differs, because setText moves the cursor and drops the
    // user's selection.
    if (edit->text().toStdString() != row->selection.expression)
      edit->setText(QString::fromStdString(row->selection.expression));
    ShowCall(row->selection.expression);
  }
  if (auto* x = Item<QLineEdit>(kPMXLabelEdit)) x->setText(QString::fromStdString(row->axisTexts[0]));
  if (auto* y = Item<QLineEdit>(kPMYLabelEdit)) y->setText(QString::fromStdString(row->axisTexts[1]));
  FillCombos(row->selection);
  if (auto* x = Item<QComboBox>(kPMXQuantityCombo)) x->setCurrentIndex(x->findData(row->selection.xVariable));
  UpdateControls(false, !distortion_, false);
  filling_ = false;
  UpdateControlStates();
  ShowSummaryText();
}

// The namespace is needed because this member hides the function of the same name that does the
// work.
void CPMPlotPage::SetDistortionXVariables() { orvx::SetDistortionXVariables(Rows()); }

void CPMPlotPage::ShowSummaryText() {
  auto* summary = Item<QPlainTextEdit>(kPMSummaryEdit);
  if (!summary) return;
  // The title over the working rows: the document's own are swapped in for
  // the call.
  std::swap(doc_.rows, Rows());
  // Between the two swaps the document holds the sheet's rows, so the title describes edits that
  // are not applied yet. Nothing may return in between, or the document would keep the working
  // rows.
  const std::string text = doc_.GetTitleText(1, 0, 0).value_or("");
  std::swap(doc_.rows, Rows());
  // An unchanged text is left alone, which keeps the reader's scroll position and selection.
  if (summary->toPlainText().toStdString() != text) summary->setPlainText(QString::fromStdString(text));
}

void CPMPlotPage::OnFunctionBuilder() {
  auto* edit = Item<QLineEdit>(kPMExpressionEdit);
  if (!edit || distortion_) return;
  const std::string text = RunPerformanceFunctionSheet(window(), Analysis(), edit->text().toStdString());
  if (text.empty()) return;
  // The call is inserted at the cursor and replaces any selected text, so it can become part of a
  // longer expression. An empty result has already left the field untouched.
  edit->insert(QString::fromStdString(text));
  edit->setFocus();
  OnExpressionEdited();
}

void CPMPlotPage::ShowCall(const std::string& expression) {
  auto* function = Item<QComboBox>(kPMFunctionCombo);
  auto* curve = Item<QComboBox>(kPMCurveCombo);
  if (!function || !curve) return;
  // The code is preset to -1 so that an expression the parser does not take as a single call
  // leaves both combos blank, as findData then finds nothing.
  PerformanceFunctionCall call;
  call.code = -1;
  PerformanceFunctionCall::Parse(call, expression, Analysis());
  const QSignalBlocker blockFunction(function), blockCurve(curve);
  // An expression that is no single call shows no function.
  function->setCurrentIndex(function->findData(call.code));
  int at = -1;
  for (int i = 0; i < curve->count() && !call.curveName.empty(); ++i)
    if (SameNoCase(curve->itemText(i).toStdString(), call.curveName)) at = i;
  curve->setCurrentIndex(at);
}

// Rewrites the expression from the two combos. The present text is parsed first to keep its other
// parameters, the chosen function or curve replaces its part, and the result is formatted back
// into the field and the row. ShowCall goes the opposite way.
void CPMPlotPage::OnCallControl(int control) {
  PerformanceRow* row = Row();
  auto* edit = Item<QLineEdit>(kPMExpressionEdit);
  auto* function = Item<QComboBox>(kPMFunctionCombo);
  auto* curve = Item<QComboBox>(kPMCurveCombo);
  CG2DDoc* analysis = Analysis();
  if (!row || !edit || !function || !curve || !analysis || filling_ || distortion_) return;
  PerformanceFunctionCall call;
  call.code = -1;
  PerformanceFunctionCall::Parse(call, edit->text().toStdString(), analysis);
  // With no function chosen, the one parsed from the text stays in force; this is the case when
  // only the curve combo was used.
  const int code = function->currentIndex() >= 0 ? function->currentData().toInt() : call.code;
  if (curve->currentIndex() >= 0) {
    call.curveName = curve->currentText().toStdString();
    call.curve = curve->currentIndex();
  }
  // An expression without a curve takes the first one listed, as a call needs a curve to work on.
  if (call.curveName.empty() && curve->count() > 0) call.curveName = curve->itemText(0).toStdString();
  // Another function takes the parameters remembered for it, else its
  // defaults on the curve; another curve keeps the parameters.
  if (code != call.code || control == kPMFunctionCombo) {
    // Choosing the function that is already in the text is not fresh, so the parameters the user
    // typed are kept.
    const bool fresh = code != call.code;
    call.code = code;
    if (fresh && PerformanceFunctionAt(code)) {
      std::string texts[3];
      DefaultPerformanceParameters(analysis, call.condition, texts[0], texts[1], texts[2], code, call.curve);
      for (int i = 0; i < 3; ++i) {
        // Three texts are remembered for each function code, in a row: code 4 uses entries 12 to
        // 14. An empty entry falls back to the default just computed for that place.
        const std::string& kept = analysis->performanceTexts[static_cast<std::size_t>(3 * code + i)];
        call.text[i] = kept.empty() ? texts[i] : kept;
      }
    }
  }
  std::string text;
  PerformanceFunctionCall::FormatTexts(call, text, analysis);
  // If no text could be formed, the field and the row stay as they were.
  if (text.empty()) return;
  filling_ = true;
  edit->setText(QString::fromStdString(text));
  filling_ = false;
  row->selection.expression = text;
  // A curve of another X quantity may be chosen: the X quantities are
  // listed again.
  if (control == kPMCurveCombo) FillXQuantityCombo();
  OnSelectionControl(control);
  // The combos are set once more from the final text, so that they show the call as it was
  // written.
  ShowCall(text);
}

void CPMPlotPage::OnExpressionEdited() {
  PerformanceRow* row = Row();
  auto* edit = Item<QLineEdit>(kPMExpressionEdit);
  if (!row || !edit || filling_) return;
  // The row is kept up to date with each keystroke, so changing curve or page loses nothing. The
  // run selector is not reread here; OnSelectionControl does that.
  row->selection.expression = edit->text().toStdString();
  SetModified();
  ShowCall(row->selection.expression);
  // The texts come first: the Y label, the list and the summary below all show what this computes.
  RefreshAxisTexts(Selected());
  if (auto* y = Item<QLineEdit>(kPMYLabelEdit)) y->setText(QString::fromStdString(row->axisTexts[1]));
  RefreshList();
  ShowSummaryText();
}

// Common path for a changed choice: the controls are read into the row, the rules between rows are
// applied, and the controls are then loaded back from the row. The last step matters because the
// rules may have altered what the user just chose.
void CPMPlotPage::OnSelectionControl(int control) {
  CG2DDoc* analysis = Analysis();
  SetModified();
  PerformanceRow* row = Row();
  if (!row || !analysis) return;
  if (!distortion_)
    if (auto* edit = Item<QLineEdit>(kPMExpressionEdit))
      row->selection.expression = edit->text().toStdString();
  ReadSelection(row->selection);
  if (control == kPMXQuantityCombo) {
    auto* x = Item<QComboBox>(kPMXQuantityCombo);
    // The code comes from the item data, because the combo lists only the quantities present and
    // its positions differ between analyses.
    if (x && x->currentIndex() >= 0) row->selection.xVariable = x->currentData().toInt();
    // The curves of one plot share their X quantity.
    for (PerformanceRow& r : Rows())
      if (r.plotGroup == row->plotGroup) r.selection.xVariable = row->selection.xVariable;
  }
  // True only if the control that changed is a value combo now standing on its every-value entry.
  bool every = false;
  if (IsValueCombo(control))
    if (QComboBox* combo = findChild<QComboBox*>(QString::number(control)))
      every = combo->currentIndex() >= 0 && combo->currentData().toInt() == kSelectEvery;
  // The rule gets all the rows and not just the selected one, which is why every row's texts are
  // worked out again afterwards.
  EnforceSplitQuantity(*analysis, Rows(), control, Selected(), every);
  for (std::size_t i = 0; i < Rows().size(); ++i) RefreshAxisTexts(static_cast<int>(i));
  filling_ = true;
  FillCombos(row->selection);
  UpdateControls(false, !distortion_, false);
  filling_ = false;
  UpdateControlStates();
  if (auto* x = Item<QLineEdit>(kPMXLabelEdit)) x->setText(QString::fromStdString(row->axisTexts[0]));
  if (auto* y = Item<QLineEdit>(kPMYLabelEdit)) y->setText(QString::fromStdString(row->axisTexts[1]));
  RefreshList();
  ShowSummaryText();
}

// Stands in front of OnSelectionControl to turn down an every-value choice that clashes with an X
// axis. The row has not been read yet at this point, so refusing only means refilling the combos
// from it.
void CPMPlotPage::OnValueComboChanged(int control) {
  PerformanceRow* row = Row();
  CG2DDoc* analysis = Analysis();
  if (!row || !analysis || filling_) return;
  QComboBox* combo = findChild<QComboBox*>(QString::number(control));
  const bool every = combo && combo->currentIndex() >= 0 && combo->currentData().toInt() == kSelectEvery;
  if (every) {
    const int quantity = QuantityOfCombo(*analysis, control);
    const bool linked = DocumentCaseDimensions(*analysis).linkedSteps;
    // Linked steps move together and count as one quantity here: with step 0 on an X axis, asking
    // for every value of step 2 is refused as well.
    const auto onX = [&](const PerformanceRow& r) {
      const int x = r.selection.xVariable;
      return x == quantity || (linked && quantity >= kQuantityStep && x >= kQuantityStep);
    };
    // A quantity on some curve's X axis cannot also split the curves.
    if (std::any_of(Rows().begin(), Rows().end(), onX)) {
      filling_ = true;
      FillCombos(row->selection);
      filling_ = false;
      return;
    }
  }
  // Other values of a varied quantity can change the extent of the curves, so the axes are to be
  // scaled again.
  doc_.rescaleFlag = 1;
  OnSelectionControl(control);
}

void CPMPlotPage::OnPlotGroupChanged() {
  PerformanceRow* row = Row();
  auto* combo = Item<QComboBox>(kPMPlotNumberCombo);
  if (!row || !combo || combo->currentIndex() < 0) return;
  const int plot = combo->currentData().toInt();
  // The combo has already changed when this runs, so a refused plot number must be put back by
  // hand.
  if (!distortion_ && PlotGroupChangeRefused(Rows(), Selected(), plot)) {
    combo->setCurrentIndex(combo->findData(row->plotGroup));
    return;
  }
  SetModified();
  row->plotGroup = plot;
  // The row has just joined another plot, whose curves have to agree on automatic scaling; the Y
  // axis is included only if the plots use the same Y scales.
  ShareAutoScale(Rows(), Selected(), doc_.axisOptions.sameYScales != 0);
  if (distortion_) {
    // The second call stands to the left of the || so that it runs even when the first has already
    // reported a change.
    bool changed = doc_.analysisKind == kAnalysisImDistortion && PropagateFLSign(Rows(), Selected());
    changed = PropagatePeakRms(Rows(), Selected()) || changed;
    if (changed) {
      for (std::size_t i = 0; i < Rows().size(); ++i) RefreshAxisTexts(static_cast<int>(i));
      sheet_.RefreshPageLists();
    }
  }
}

// Adds a copy of the selected curve. A row, a working curve and, for intermodulation, an output
// entry must all be added, in this order and at the same index, since the pages pair them by
// position.
void CPMPlotPage::OnAddCurve() {
  PerformanceRow* selected = Row();
  std::vector<PerformanceRow>& rows = Rows();
  try {
    PerformanceRow row;
    if (selected) CopyRow(row, *selected);
    // The saved rows are passed along with the working ones, so the new id is chosen with both
    // sets in view.
    row.rowId = NewRowId(rows, sheet_.SavedRows());
    row.alias.clear();
    row.hidden = 0;
    CG2DDoc* analysis = Analysis();
    // With more than one varied quantity a single curve stands for a family of branches, so it
    // starts with rainbow colours.
    if (distortion_ && analysis) row.style.rainbow = VariedQuantityCount(*analysis) > 1 ? 1 : 0;
    // From here on the selected pointer may dangle, because growing the vector can move the rows.
    rows.push_back(std::move(row));
    // The list has not been refilled yet, so Selected still gives the source curve, whose working
    // copy is duplicated.
    sheet_.CurveAdded(Selected());
    sheet_.IntermodCurvesChanged(-1, static_cast<int>(rows.size()) - 1);
  } catch (const std::bad_alloc&) {
    // Memory can run out after the row was added but before its working curve was. The surplus row
    // is then removed, to keep one curve for each row.
    if (rows.size() > sheet_.Copies().work.size()) rows.pop_back();
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  SetModified();
  sheet_.SetCurrentCurve(static_cast<int>(rows.size()) - 1);
  sheet_.RefreshPageLists();
  if (!distortion_)
    if (auto* edit = Item<QLineEdit>(kPMExpressionEdit)) {
      edit->setFocus();
      edit->selectAll();
    }
  // An added curve is a copy: the plot need not be rescaled for it.
  doc_.rescaleFlag = 0;
}

void CPMPlotPage::OnDeleteCurve() {
  std::vector<PerformanceRow>& rows = Rows();
  const int i = Selected();
  // The last curve stays.
  if (!list_ || list_->count() < 2 || i < 0 || static_cast<std::size_t>(i) >= rows.size()) return;
  // The row, its working curve and its output entry go together; leaving one behind would pair
  // each later curve with the wrong row.
  rows.erase(rows.begin() + i);
  sheet_.CurveDeleted(i);
  // The second argument is the number of curves before the deletion, hence the + 1 after the
  // erase.
  sheet_.IntermodCurvesChanged(i, static_cast<int>(rows.size()) + 1);
  // The curve that moved into the gap becomes current, or the new last one: deleting index 2 of
  // three rows selects 1.
  sheet_.SetCurrentCurve(std::min(i, static_cast<int>(rows.size()) - 1));
  SetModified();
  sheet_.RefreshPageLists();
}

// Only the selected row is read here, because the others took their text while they were being
// edited.
void CPMPlotPage::OnOK() {
  if (!distortion_)
    if (PerformanceRow* row = Row())
      if (auto* edit = Item<QLineEdit>(kPMExpressionEdit))
        row->selection.expression = edit->text().toStdString();
}

// ---------------------------------------------------------------- distortion page

CDistPlotPage::CDistPlotPage(CPMPropSheet& sheet, int templateId)
    : CPMPlotPage(sheet, templateId), analysis_(sheet.AnalysisType()) {}

// Taken from the first branch; zero stands for no analysis or no branches.
double CDistPlotPage::FLFrequency() const {
  const CG2DDoc* analysis = Analysis();
  return analysis && !analysis->branches.empty() ? analysis->branches.front().loFrequency : 0;
}

// Reads the third limit text and not the frequency. A blank text or "none" in any case means that
// it is absent.
bool CDistPlotPage::FLPresent() const {
  const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(Analysis());
  if (!limits) return false;
  const std::string text = Trimmed(limits->limitStrings[2]);
  return !text.empty() && !SameNoCase(text, "none");
}

void CDistPlotPage::BuildControls(int top) {
  (void)top;
  const bool harmonic = analysis_ == kAnalysisHmDistortion;
  auto* area = new QWidget(this);
  area->setGeometry(10, 240, 560, 316);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  const auto radio = [&](int id, const char* text) {
    auto* b = new QRadioButton(text, area);
    // Qt's own exclusion is switched off because CheckDistortionRadio decides which buttons go
    // out. With it on, Qt would refuse to clear the checked button of a group, and SetChecked
    // could not show a group without a choice.
    b->setAutoExclusive(false);
    Add(id, b);
    QObject::connect(b, &QRadioButton::clicked, this, [this, id] {
      // One button of its group: the others go out.
      CheckedControls checked = Checked();
      CheckDistortionRadio(checked, id);
      SetChecked(checked);
      // The label choice changes only how the curve is named, so it has its own handler and skips
      // the flag handling.
      if (id == kDistValueName || id == kDistNamed) {
        OnNamedQuantity(id);
        return;
      }
      // The captions of the products depend on the sign, so they are renewed before the change is
      // processed.
      if (id == kDistPlusFL || id == kDistMinusFL) SetProductLabels();
      OnQuantityChanged(id);
    });
    return b;
  };
  const auto check = [&](int id, const char* text) {
    auto* b = new QCheckBox(text, area);
    Add(id, b);
    return b;
  };
  const auto box = [&](const char* title, int row, int column, int rowSpan = 1) {
    auto* g = new QGroupBox(title, area);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(1);
    grid->addWidget(g, row, column, rowSpan, 1);
    return l;
  };
  QVBoxLayout* x = box("X Axis", 0, 0);
  if (harmonic) x->addWidget(radio(kDistXFrequency, "F"));
  x->addWidget(radio(kDistXVin, "VIN"));
  x->addWidget(radio(kDistXVout, "VOUT"));
  x->addWidget(radio(kDistXPin, "PIN"));
  x->addWidget(radio(kDistXPout, "POUT"));
  QVBoxLayout* xs = box("X Scale", 1, 0);
  xs->addWidget(radio(kDistXDb, "dB"));
  xs->addWidget(radio(kDistXDbm, "dBm"));
  xs->addWidget(radio(kDistXAbsolute, "Absolute"));
  QVBoxLayout* y = box("Y Axis", 0, 1, 2);
  if (harmonic) {
    const char* names[] = {"THD", "THDN", "SINAD", "SNR", "Harmonic", "GAIN", "PHASE"};
    // The seven ids follow each other from kDistThdRadio, so the order of the names must match the
    // order of the ids.
    for (int i = 0; i < 7; ++i) y->addWidget(radio(kDistThdRadio + i, names[i]));
    auto* n = static_cast<QLineEdit*>(Add(kDistHarmonicEdit, new QLineEdit(area)));
    y->addWidget(n);
    QObject::connect(n, &QLineEdit::textEdited, this, [this](const QString&) { OnHarmonicEdit(); });
    // While the user types, the field keeps the raw text; only on leaving it is the text replaced
    // by the number really in use. Correcting earlier would disturb the entry of a number with
    // several digits.
    QObject::connect(n, &QLineEdit::editingFinished, this, [this] {
      OnHarmonicEdit();
      if (PerformanceRow* row = Row())
        Item<QLineEdit>(kDistHarmonicEdit)->setText(QString::number(row->selection.harmonic));
    });
  } else {
    y->addWidget(radio(kDistFirstHarmonic, "First Harmonic"));
    y->addWidget(radio(kDistIm2Radio, "IM2"));
    y->addWidget(radio(kDistIm3Radio, "IM3"));
    y->addWidget(Add(kDistF2Label, new QLabel(area)));
    // These captions start empty, as they depend on the analysis frequencies; SetProductLabels
    // fills them in.
    for (int id = 2315; id <= 2320; ++id) y->addWidget(radio(id, ""));
    y->addWidget(radio(kDistPlusFL, "+FL"));
    y->addWidget(radio(kDistMinusFL, "-FL"));
    y->addWidget(check(kDistNormalised, "Normalised"));
    y->addWidget(check(kDistDivideF2, ""));
    y->addWidget(check(kDistDivideOne, "Divide by 1"));
    for (int id : {kDistNormalised, kDistDivideF2, kDistDivideOne})
      QObject::connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { OnQuantityChanged(id); });
  }
  QVBoxLayout* ys = box("Y Scale", 0, 2);
  ys->addWidget(radio(kDistYPercent, "%"));
  ys->addWidget(radio(kDistYDb, "dB"));
  ys->addWidget(radio(kDistYDbm, "dBm"));
  ys->addWidget(radio(kDistYAbsolute, "Absolute"));
  auto* scaleAll = static_cast<QPushButton*>(Add(kDistApplyScale, new QPushButton("Scale to All", area)));
  ys->addWidget(scaleAll);
  QVBoxLayout* m = box("Measure", 1, 2);
  m->addWidget(radio(kDistVoltageRadio, "Voltage"));
  m->addWidget(radio(kDistPowerRadio, "Power"));
  m->addWidget(radio(kDistPeakRadio, "Peak"));
  m->addWidget(radio(kDistRmsRadio, "RMS"));
  auto* measureAll =
      static_cast<QPushButton*>(Add(kDistApplyMeasure, new QPushButton("Measure to All", area)));
  m->addWidget(measureAll);
  QVBoxLayout* names = box("Label", 0, 3);
  names->addWidget(radio(kDistValueName, "Value"));
  names->addWidget(radio(kDistNamed, "Name"));
  auto* namedAll = static_cast<QPushButton*>(Add(kDistApplyNamed, new QPushButton("Label to All", area)));
  names->addWidget(namedAll);
  auto* xAll = static_cast<QPushButton*>(Add(kDistApplyXFlags, new QPushButton("X Axis to All", area)));
  names->addWidget(xAll);
  QVBoxLayout* other = box("Curve", 1, 3);
  auto* value = check(kDistShowValueText, "Show Values");
  other->addWidget(value);
  if (!harmonic) {
    other->addWidget(check(kDistShowIP2, "Show IM2 Intercept"));
    other->addWidget(check(kDistShowIP3, "Show IM3 Intercept"));
    other->addWidget(check(kDistShowP1dB, "Show 1dB Compression"));
    for (int i = 0; i < 3; ++i) {
      // The index into intermodDisplay is fixed here: 0 for the IM2 intercept, 1 for the IM3
      // intercept and 2 for the compression point.
      auto* b = Item<QCheckBox>(i == 0 ? kDistShowIP2 : i == 1 ? kDistShowIP3 : kDistShowP1dB);
      b->setChecked(sheet_.intermodDisplay[i] != 0);
      QObject::connect(b, &QCheckBox::clicked, this, [this, i](bool on) {
        // The switch goes into the sheet's copy, and ApplyToDocument compares it with the
        // document's before storing it.
        sheet_.intermodDisplay[i] = on ? 1 : 0;
        SetModified();
      });
    }
  }
  auto* font = static_cast<QPushButton*>(Add(kDistValueFont, new QPushButton("Value Font...", area)));
  other->addWidget(font);
  QObject::connect(font, &QPushButton::clicked, this, [this] {
    PerformanceRow* row = Row();
    if (!row) return;
    // The dialog edits a copy, so anything but OK leaves the row's font as it was.
    FontDesc edited = row->valueFont;
    CFontProp dialog(this, &edited, 0, nullptr);
    if (dialog.DoModal() != kIdOk) return;
    row->valueFont = edited;
    SetModified();
  });
  auto* buffer = static_cast<QLineEdit*>(Add(kDistBufferEdit, new QLineEdit(area)));
  buffer->setPlaceholderText("Buffer");
  other->addWidget(buffer);
  auto* pick = static_cast<QPushButton*>(Add(kDistBufferButton, new QPushButton("Buffers...", area)));
  other->addWidget(pick);
  QObject::connect(scaleAll, &QPushButton::clicked, this, [this] { OnApplyToAll(kDistApplyScale); });
  QObject::connect(measureAll, &QPushButton::clicked, this, [this] { OnApplyToAll(kDistApplyMeasure); });
  QObject::connect(namedAll, &QPushButton::clicked, this, [this] { OnApplyToAll(kDistApplyNamed); });
  QObject::connect(xAll, &QPushButton::clicked, this, [this] { OnApplyToAll(kDistApplyXFlags); });
  QObject::connect(value, &QCheckBox::clicked, this, [this](bool on) {
    if (PerformanceRow* row = Row()) {
      row->showValueText = on ? 1 : 0;
      SetModified();
    }
  });
  // This uses textChanged, not textEdited, because PickBuffer sets the field by code and relies on
  // this handler to update the row. The flag keeps the loading of a row from counting as a change.
  QObject::connect(buffer, &QLineEdit::textChanged, this, [this](const QString&) {
    if (!filling_) OnBufferNameChanged();
  });
  QObject::connect(pick, &QPushButton::clicked, this, [this] { PickBuffer(); });
}

// Collects the ids of all checked buttons on the page, radio buttons and check boxes alike. The
// rule functions work on this set and not on the widgets.
CheckedControls CDistPlotPage::Checked() const {
  CheckedControls checked;
  for (const auto& [id, control] : controls_)
    if (auto* b = dynamic_cast<QAbstractButton*>(control); b && b->isCheckable() && b->isChecked())
      checked.insert(id);
  return checked;
}

void CDistPlotPage::SetChecked(const CheckedControls& checked) {
  for (const auto& [id, control] : controls_) {
    // These four boxes are not part of the distortion flags. A set derived from the flags does not
    // speak for them, so applying it would clear them.
    if (id == kDistShowValueText || id == kDistShowIP2 || id == kDistShowIP3 || id == kDistShowP1dB) continue;
    if (auto* b = dynamic_cast<QAbstractButton*>(control); b && b->isCheckable()) {
      // Setting the state from code must not look like a change made by the user.
      const QSignalBlocker block(b);
      b->setChecked(checked.count(id) != 0);
    }
  }
}

void CDistPlotPage::ShowDistortionSelection() {
  PerformanceRow* row = Row();
  if (!row) return;
  SetChecked(DistortionControlsOf(analysis_, row->selection));
  // The harmonic field is left alone while it has the focus, or the text would be rewritten under
  // the user's cursor.
  if (auto* n = Item<QLineEdit>(kDistHarmonicEdit))
    if (!n->hasFocus()) n->setText(QString::number(row->selection.harmonic));
  // This must follow SetChecked, because the captions depend on whether the minus button is
  // checked.
  if (analysis_ == kAnalysisImDistortion) SetProductLabels();
  if (auto* value = Item<QCheckBox>(kDistShowValueText)) value->setChecked(row->showValueText != 0);
  if (auto* buffer = Item<QLineEdit>(kDistBufferEdit))
    if (buffer->text().toStdString() != row->selection.bufferName)
      buffer->setText(QString::fromStdString(row->selection.bufferName));
}

void CDistPlotPage::SetProductLabels() {
  if (analysis_ != kAnalysisImDistortion) return;
  const CG2DDoc* analysis = Analysis();
  // Without an analysis the labels are formed with zero frequencies.
  const double f1 = analysis ? analysis->F1 : 0, f2 = analysis ? analysis->F2 : 0;
  const bool minus = Item<QAbstractButton>(kDistMinusFL) && Item<QAbstractButton>(kDistMinusFL)->isChecked();
  // An id can belong to a button or to a plain label, and each takes its text through its own
  // class.
  for (const auto& [id, text] : ProductLabels(f1, f2, FLFrequency(), FLPresent(), minus)) {
    const QString shown = QString::fromStdString(text);
    if (auto* b = Item<QAbstractButton>(id))
      b->setText(shown);
    else if (auto* l = Item<QLabel>(id))
      l->setText(shown);
  }
}

// Turns the checked buttons into the row's two flag words. Axis kinds belong to a whole plot, so a
// change that alters one is written to every curve with the same plot number.
void CDistPlotPage::ReadFlags(int control, bool fromEdit) {
  PerformanceRow* row = Row();
  if (!row) return;
  const CheckedControls checked = Checked();
  PerformanceSelection& s = row->selection;
  const std::uint32_t x =
      DistortionXFlagsOf(analysis_, checked, static_cast<std::uint32_t>(s.distortionXFlags));
  if (x != static_cast<std::uint32_t>(s.distortionXFlags)) {
    // A negative result means that the change does not affect the axis kind, and the rows keep
    // theirs.
    const int linear = XAxisLinearAfterChange(static_cast<std::uint32_t>(s.distortionXFlags), x);
    if (linear >= 0)
      for (PerformanceRow& r : Rows())
        if (r.plotGroup == row->plotGroup) r.xLinear = linear;
    s.distortionXFlags = static_cast<std::int32_t>(x);
  }
  const std::uint32_t y = DistortionYFlagsOf(analysis_, checked);
  // A new harmonic number leaves the flag bits as they are, so fromEdit forces the axis check in
  // that case.
  if (y != static_cast<std::uint32_t>(s.distortionYFlags) || fromEdit) {
    const int linear = YAxisLinearAfterChange(static_cast<std::uint32_t>(s.distortionYFlags), y,
                                              analysis_ == kAnalysisHmDistortion);
    if (linear >= 0)
      for (PerformanceRow& r : Rows())
        if (r.plotGroup == row->plotGroup) r.yLinear = linear;
    s.distortionYFlags = static_cast<std::int32_t>(y);
  }
  (void)control;
}

// Handles each change of quantity, scale or measure. It compares the row before and after reading
// the buttons, so a click that changes nothing neither marks the page modified nor refreshes the
// texts.
void CDistPlotPage::OnQuantityChanged(int control) {
  PerformanceRow* row = Row();
  if (!row || filling_) return;
  const PerformanceSelection before = row->selection;
  // The low five bits hold the X quantity. The test must come before ReadFlags, which overwrites
  // the old bits it compares with.
  if (const std::uint32_t bit = DistortionXQuantityOfRadio(control);
      bit && bit != (static_cast<std::uint32_t>(row->selection.distortionXFlags) & 0x1F)) {
    doc_.changedFlag = 1;
    // Bit 0x1, the frequency, runs along step code 50 and the other quantities along 51, the same
    // pair that QuantityOfCombo uses for distortion runs.
    row->selection.xVariable = bit == 0x1 ? kQuantityStep + 50 : kQuantityStep + 51;
  }
  ReadFlags(control, control == kDistHarmonicEdit);
  bool others = false;
  // The sign and the peak or RMS choice are not a matter for one curve alone; if other rows
  // followed, all texts are worked out again.
  if (control == kDistPlusFL || control == kDistMinusFL) others = PropagateFLSign(Rows(), Selected());
  if (control == kDistPeakRadio || control == kDistRmsRadio) others = PropagatePeakRms(Rows(), Selected());
  if (others)
    for (std::size_t i = 0; i < Rows().size(); ++i) RefreshAxisTexts(static_cast<int>(i));
  const bool changed = others || control == kDistHarmonicEdit ||
                       before.distortionXFlags != row->selection.distortionXFlags ||
                       before.distortionYFlags != row->selection.distortionYFlags;
  if (changed) {
    doc_.changedFlag = 1;
    SetModified();
    RefreshAxisTexts(Selected());
    // The row is loaded back so that the buttons, labels and combos agree with the flags just
    // stored.
    ShowSelectedWaveform();
    RefreshList();
  }
  UpdateControlStates();
}

void CDistPlotPage::UpdateControlStates() {
  PerformanceRow* row = Row();
  if (!row) return;
  // A curve that names a buffer is not free, and the rules enable the controls accordingly.
  const bool free = row->selection.bufferName.empty();
  const DistortionControlStates states = DistortionEnableRules(analysis_, Checked(), free, FLPresent());
  // The rules may name controls that this kind of page does not have; those give null and are
  // skipped.
  for (const auto& [id, on] : states.enabled)
    if (QWidget* w = Control(id)) w->setEnabled(on);
  // The rules can move a choice that is no longer valid. The new set is shown and read into the
  // row at once, or the flags would keep the choice the buttons no longer show.
  if (states.moved) {
    // The choice that became invalid is replaced, and that is applied.
    SetChecked(states.checked);
    ReadFlags(0, false);
    RefreshAxisTexts(Selected());
    RefreshList();
  }
  // This can only switch a case combo off: one that is already disabled stays so, whatever the
  // rules say.
  for (int kind : CasePairKinds(Dimensions(), usesMonteCarlo))
    if (QComboBox* c = CaseCombo(kind)) c->setEnabled(states.branchSelectorEnabled && c->isEnabled());
}

void CDistPlotPage::OnNamedQuantity(int control) {
  PerformanceRow* row = Row();
  if (!row) return;
  const int named = control == kDistNamed ? 1 : 0;
  // Clicking the choice already in force must not mark the sheet as modified.
  if (row->selection.namedQuantity == named) return;
  row->selection.namedQuantity = named;
  SetModified();
  RefreshAxisTexts(Selected());
  RefreshList();
}

void CDistPlotPage::OnHarmonicEdit() {
  PerformanceRow* row = Row();
  auto* edit = Item<QLineEdit>(kDistHarmonicEdit);
  if (!row || !edit || filling_) return;
  int error = 0;
  const std::string text = edit->text().toStdString();
  const double value = ParseNumber(text.c_str(), &error);
  // A text that is not a number yet, such as an empty field, leaves the last valid harmonic in
  // place.
  if (error) return;
  // The last point of the analysis's spectrum is the highest harmonic.
  int last = -1;
  if (const CG2DDoc* analysis = Analysis();
      analysis && analysis->spectrumCurve >= 0 && analysis->spectrumCurve < analysis->recordCount) {
    const PlotWaveform& c = analysis->plotRecords[analysis->spectrumCurve];
    // The difference of the point indexes is the highest harmonic: points 100 to 110 give 10. It
    // stays -1 when there is no spectrum to take the limit from.
    if (!c.firstPoint.empty() && !c.lastPoint.empty()) last = c.lastPoint[0] - c.firstPoint[0];
  }
  // The entry is forced into the valid range, so the number kept in the row can differ from the
  // text shown until the field is left.
  const int n = ClampHarmonicNumber(value, last);
  if (n == row->selection.harmonic) return;
  const int caret = edit->cursorPosition();
  row->selection.harmonic = n;
  doc_.changedFlag = 1;
  OnQuantityChanged(kDistHarmonicEdit);
  SetModified();
  // The cursor goes back to where the user was typing, limited to the length of the text in case
  // that became shorter.
  edit->setCursorPosition(std::min(caret, static_cast<int>(edit->text().size())));
}

void CDistPlotPage::OnApplyToAll(int control) {
  PerformanceRow* row = Row();
  if (!row) return;
  const CheckedControls checked = Checked();
  std::vector<int> changed;
  switch (control) {
    case kDistApplyScale: {
      // Translates the checked Y scale button into its flag bit; 0 means that none is checked.
      const std::uint32_t scale = checked.count(kDistYPercent)    ? 0x20
                                  : checked.count(kDistYDb)       ? 0x40
                                  : checked.count(kDistYDbm)      ? 0x80
                                  : checked.count(kDistYAbsolute) ? 0x100
                                                                  : 0;
      changed = ApplyYScaleToAll(Rows(), scale, analysis_ == kAnalysisHmDistortion);
      doc_.changedFlag = 1;
      break;
    }
    case kDistApplyMeasure:
      // Without the voltage button the measure counts as power, even if neither button is checked.
      changed = ApplyMeasureToAll(Rows(), checked.count(kDistVoltageRadio) ? 0x2000 : 0x4000);
      break;
    case kDistApplyNamed:
      changed = ApplyNamedQuantityToAll(Rows(), checked.count(kDistNamed) ? 1 : 0);
      break;
    case kDistApplyXFlags:
      changed = ApplyXFlagsToAll(Rows(), Selected());
      break;
    default:
      return;
  }
  // The helpers return the indexes of the rows they altered, so only those need new texts, and an
  // empty list leaves the page unmodified.
  for (int i : changed) RefreshAxisTexts(i);
  if (!changed.empty()) {
    SetModified();
    RefreshList();
  }
}

void CDistPlotPage::OnBufferNameChanged() {
  PerformanceRow* row = Row();
  auto* edit = Item<QLineEdit>(kDistBufferEdit);
  if (!row || !edit) return;
  const std::string name = Trimmed(edit->text().toStdString());
  // Names are compared without regard to case, so changing only the capitals or the blanks around
  // the name is not a change.
  if (SameNoCase(name, row->selection.bufferName)) return;
  row->selection.bufferName = name;
  RefreshAxisTexts(Selected());
  WaveformBufferStore& store = GetWaveformBuffers();
  // A name that matches a stored buffer also brings that buffer's style; an unknown name keeps the
  // row's own.
  if (const int found = store.FindBufferByName(name); found >= 0)
    row->style = store.buffers[static_cast<std::size_t>(found)].style;
  // Naming or clearing a buffer changes which controls apply, so the enabling rules run again.
  UpdateControlStates();
  SetModified();
  doc_.changedFlag = 1;
  RefreshList();
}

void CDistPlotPage::PickBuffer() {
  PerformanceRow* row = Row();
  if (!row) return;
  std::optional<std::string> name;
  // When pickBuffer is set it takes the place of the dialog. An empty optional means cancelled,
  // which differs from an empty name that clears the buffer.
  if (pickBuffer) {
    name = pickBuffer(this, row->selection.bufferName);
  } else {
    GetWaveformBuffers().currentName = row->selection.bufferName;
    CWaveformBufferDlg dialog(this, nullptr, 0, 0x12);
    if (dialog.DoModal() != kIdCancel) name = dialog.ChosenName();
  }
  if (!name || *name == row->selection.bufferName) return;
  auto* edit = Item<QLineEdit>(kDistBufferEdit);
  // Only the field is set here; its textChanged handler updates the row, the style and the list.
  if (edit && edit->text().toStdString() != *name) edit->setText(QString::fromStdString(*name));
}

void CDistPlotPage::OnOK() {
  // Curves with different X quantities cannot stay in one plot. They are separated before the
  // sheet applies the rows, and the lists are renewed only if something moved.
  if (SplitPlotsByXQuantity(Rows())) sheet_.RefreshPageLists();
  CPMPlotPage::OnOK();
}

// ---------------------------------------------------------------- format page

CPMFormatPage::CPMFormatPage(CPMPropSheet& sheet) : CG2DFormatPage(&sheet, kPMFormatTemplate), pm_(sheet) {}

// Finds the button by its number in the base page, and gives null until the base page has built
// it.
QPushButton* CPMFormatPage::AutoScaleSwitch(int axis) const {
  return findChild<QPushButton*>(QString::number(kFormatAutoScale[axis]));
}

bool CPMFormatPage::OnInitDialog() {
  CG2DFormatPage::OnInitDialog();
  // On a performance plot the two buttons switch the rows' automatic
  // scaling on and off.
  for (int a = 0; a < 2; ++a)
    if (QPushButton* b = AutoScaleSwitch(a)) b->setCheckable(true);
  // The call is repeated after the buttons became checkable, since setChecked has no effect on a
  // button that is not.
  ShowWaveformFormat();
  return true;
}

void CPMFormatPage::ShowWaveformFormat() {
  CG2DFormatPage::ShowWaveformFormat();
  const int i = Selected();
  if (i < 0 || static_cast<std::size_t>(i) >= pm_.Rows().size()) return;
  const PerformanceRow& row = pm_.Rows()[static_cast<std::size_t>(i)];
  for (int a = 0; a < 2; ++a)
    if (QPushButton* b = AutoScaleSwitch(a)) {
      // Showing the row's state must not count as pressing the button.
      const QSignalBlocker quiet(b);
      b->setChecked(row.autoScale[a] != 0);
      b->setEnabled(true);
    }
}

// An automatically scaled axis takes its limits from the data, so both limit fields are disabled
// for it.
std::array<bool, 2> CPMFormatPage::GetRangeEnable(const PlotWaveform& curve, int axis) const {
  std::array<bool, 2> on = CG2DFormatPage::GetRangeEnable(curve, axis);
  const int i = Selected();
  if (i >= 0 && static_cast<std::size_t>(i) < pm_.Rows().size() &&
      pm_.Rows()[static_cast<std::size_t>(i)].autoScale[axis])
    on = {false, false};
  return on;
}

void CPMFormatPage::OnAutoScale(int axis) {
  const int i = Selected();
  std::vector<PerformanceRow>& rows = pm_.Rows();
  QPushButton* b = AutoScaleSwitch(axis);
  if (i < 0 || static_cast<std::size_t>(i) >= rows.size() || !b) return;
  // The button has already toggled when this runs, so its state is the new setting.
  const int on = b->isChecked() ? 1 : 0;
  PerformanceRow& row = rows[static_cast<std::size_t>(i)];
  row.autoScale[axis] = on;
  setWindowModified(true);
  // One plot has one X scale; its Y scale is shared only when asked.
  if (axis == 0 || Options().sameYScales)
    for (PerformanceRow& r : rows)
      if (r.plotGroup == row.plotGroup) r.autoScale[axis] = on;
  // The limit fields depend on the setting through GetRangeEnable, so the format is shown again.
  ShowWaveformFormat();
}

void CPMFormatPage::ApplyFormats(bool apply) {
  CPMDoc* doc = pm_.Document();
  if (!doc) return;
  if (apply) {
    // The comparison must come before the base call, which is what applies the options; afterwards
    // no difference might be left to see.
    const PlotAxisOptions& o = Options();
    const PlotAxisOptions& d = doc->axisOptions;
    if (o.sameYScales != d.sameYScales || o.xZoomable != d.xZoomable || o.yZoomable != d.yZoomable ||
        o.linkXRanges != d.linkXRanges || o.xDivisions != d.xDivisions || o.yDivisions != d.yDivisions)
      doc->rescaleFlag = 1;
  }
  CG2DFormatPage::ApplyFormats(apply);
  if (!apply) return;
  // The rows keep what the page set: the curves are made from them again.
  PlotSheetCopies& copies = pm_.Copies();
  std::vector<PerformanceRow>& rows = pm_.Rows();
  for (std::size_t i = 0; i < rows.size() && i < copies.work.size(); ++i) {
    const PlotWaveform& c = copies.work[i];
    PerformanceRow& row = rows[i];
    for (int a = 0; a < 2; ++a) {
      // The four ranges hold the low limits of X and Y first and then the high limits, so axis a
      // uses entries a and a + 2.
      row.ranges[a] = c.rangeLow[a];
      row.ranges[a + 2] = c.rangeHigh[a];
    }
    for (int t = 0; t < kPlotFormatTypes; ++t)
      for (int a = 0; a < 2; ++a) row.formats[t][a] = c.numberFormats[t][a];
    // A row keeps its default axis kinds until the page changed them.
    const bool opened = i < copies.restore.size();
    // The axis kind is written only if it differs from the state at opening. A curve without an
    // entry there was added since, and takes the page's value.
    if (!opened || c.axisLinear[0] != copies.restore[i].axisLinear[0]) row.xLinear = c.axisLinear[0];
    if (!opened || c.axisLinear[1] != copies.restore[i].axisLinear[1]) row.yLinear = c.axisLinear[1];
  }
}

// ---------------------------------------------------------------- colour page

CPMColorPage::CPMColorPage(CPMPropSheet& sheet) : CG2DColorPage(&sheet), pm_(sheet) {}

void CPMColorPage::ApplyColors(bool apply) {
  CG2DColorPage::ApplyColors(apply);
  if (!apply) return;
  std::vector<PerformanceRow>& rows = pm_.Rows();
  for (int k = 0; k < CurveItemCount() && static_cast<std::size_t>(k) < rows.size(); ++k) {
    // Copied member by member, so that parts of the row's style this page does not edit stay as
    // they are.
    const CurveStyle s = CurveItemStyle(k, true);
    CurveStyle& style = rows[static_cast<std::size_t>(k)].style;
    style.textColor = s.textColor;
    style.lineColor = s.lineColor;
    style.lineWidth = s.lineWidth;
    style.rainbow = s.rainbow;
    style.dataPointStyle = s.dataPointStyle;
    style.curveKind = s.curveKind;
    style.linePattern = s.linePattern;
  }
}

// ---------------------------------------------------------------- numeric-output page

CPMNumericOutputPage::CPMNumericOutputPage(CPMPropSheet& sheet)
    : CG2DNumericOutputPage(&sheet, kKindPerformance), pm_(sheet) {
  // The page is bound to the document's own settings object, not to a copy held by the sheet.
  if (CPMDoc* doc = sheet.Document())
    BindSettings(kPerformanceNumericOutputTemplate, &doc->numericOut.settings);
}

bool CPMNumericOutputPage::OnInitDialog() {
  // The rows may have changed on the plot page since the working curves
  // were made (a new plot's first sheet): the list names them as they are.
  pm_.SyncWorkCurves();
  // The page shows the switches the plot's numeric output reads.
  if (CPMDoc* doc = pm_.Document(); doc && settings_) doc->OutputSettingsInto(*settings_);
  if (!CG2DNumericOutputPage::OnInitDialog()) return false;
  // The plot's output asks for its file name each time it writes, and it
  // writes every point: the file name and the X limits are not its own.
  for (int id : {kNumOutLowEdit, kNumOutHighEdit, kNumOutDefaultNameBox, kNumOutNameEdit, kNumOutSaveAs})
    if (QWidget* w = findChild<QWidget*>(QString::number(id))) w->hide();
  // A hidden field's caption would be left standing alone, so labels go along with the control
  // they are attached to.
  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() && label->buddy()->isHidden()) label->hide();
  return true;
}

void CPMNumericOutputPage::showEvent(QShowEvent* event) {
  // The rows may have changed on another page since this one was last seen. Before the page is
  // built there is no list to renew.
  if (Initialised()) {
    pm_.SyncWorkCurves();
    RefreshList();
  }
  CG2DNumericOutputPage::showEvent(event);
}

void CPMNumericOutputPage::OnOK() {
  CG2DNumericOutputPage::OnOK();
  CPMDoc* doc = pm_.Document();
  if (!doc || !settings_) return;
  // The settings were filled from the document when the page opened; this hands them back the same
  // way.
  doc->TakeOutputSettings(*settings_);
  // The rows keep each curve's choices: the curves are made from them again.
  const PlotRecordCopy& work = pm_.Copies().work;
  std::vector<PerformanceRow>& rows = pm_.Rows();
  for (std::size_t i = 0; i < rows.size() && i < work.size(); ++i) {
    const PlotWaveform& c = work[i];
    PerformanceRow& row = rows[i];
    row.alias = c.alias;
    row.numOutOrder = c.numOutOrder;
    // The switch is derived from the curve by CurvePrintsValues and stored as 0 or 1.
    row.numOutSwitch = CurvePrintsValues(c) ? 1 : 0;
    // Format type 2 is the numeric-output one, the same type that CopiesMade fills with defaults.
    for (int axis = 0; axis < 2; ++axis) row.formats[2][axis] = c.numberFormats[2][axis];
  }
}

// ---------------------------------------------------------------- sheet

CPMPropSheet::CPMPropSheet(QWidget* parent, CPMDoc& document, int mode, int startPage)
    : CG2DPropSheet(parent, &document, mode, &g_sheetPosition, &g_sheetPage, OwnPages{}),
      plot_(document),
      doc_(&document),
      mode_(mode),
      savedOutput_(document.distortionOutput) {
  // Both flags are cleared first, so what is raised afterwards belongs to this sheet.
  // ApplyToDocument combines them with the differences it finds itself.
  document.rescaleFlag = 0;
  document.changedFlag = 0;
  try {
    rows_.resize(document.rows.size());
    saved_.resize(document.rows.size());
    for (std::size_t i = 0; i < document.rows.size(); ++i) {
      // The first set is what the pages edit; the second keeps the rows as they were at opening.
      CopyRow(rows_[i], document.rows[i]);
      CopyRow(saved_[i], document.rows[i]);
    }
  } catch (const std::bad_alloc&) {
    // Without its working copy the sheet cannot open.
    failed_ = true;
    // Both sets are emptied and no page is added, so callers must test Failed before showing the
    // sheet.
    rows_.clear();
    saved_.clear();
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  selectedCurve = mode == kSheetNewPlot ? std::max(0, static_cast<int>(rows_.size()) - 1) : 0;
  const int type = AnalysisType();
  if (type == kAnalysisHmDistortion)
    plotPage_ = new CDistPlotPage(*this, kHarmonicPlotTemplate);
  else if (type == kAnalysisImDistortion)
    plotPage_ = new CDistPlotPage(*this, kIntermodPlotTemplate);
  else
    plotPage_ = new CPMPlotPage(*this);
  formatPage_ = new CPMFormatPage(*this);
  colorPage_ = new CPMColorPage(*this);
  scopePage_ = new CG2DScopePage(this);
  // The order of these calls fixes the page numbers. The distortion page's number is taken from
  // kPMNumericPageIndex and not counted, so adding a page before it means changing that constant
  // too.
  AddPage(plotPage_);
  AddPage(formatPage_);
  AddPage(colorPage_);
  AddPage(scopePage_);
  // What the plot's numeric output writes, and the window's tool bar,
  // outside distortion runs (as on every 2D plot's sheet).
  CToolBarPage* toolBar = nullptr;
  if (!IsDistortionType(type)) {
    outputPage_ = new CPMNumericOutputPage(*this);
    AddPage(outputPage_);
    toolBar = new CToolBarPage(kKindPerformance);
    AddPage(toolBar);
  }
  UseSharedPages(formatPage_, colorPage_, scopePage_, toolBar);
  if (IsDistortionType(type)) {
    // The codes are the Y flags of the rows in order; the distortion page uses them to tell the
    // curves apart.
    curves_.clear();
    for (const PerformanceRow& r : document.rows)
      curves_.push_back(static_cast<std::uint32_t>(r.selection.distortionYFlags));
    CG2DDoc* analysis = document.AnalysisDocument();
    const std::string circuit = analysis && analysis->ownerDoc ? analysis->ownerDoc->pathName : std::string();
    headerPage_ = new CG2DNumOutHeaderPage(this);
    AddPage(headerPage_);
    numericPage_ = kPMNumericPageIndex;
    // The page edits the document's numeric output directly, and savedOutput_ holds the state that
    // Cancel puts back.
    distortionPage_ = new CDistortionNumericOutputPage(&document.distortionOutput, &savedOutput_, type,
                                                       curves_, &document, circuit);
    AddPage(distortionPage_);
    // The curves a run made can be exported as waveforms.
    if (document.recordCount > 0) {
      exportPage_ = new CG2DWaveformPage(this);
      AddPage(exportPage_);
    }
  }
  // The sheet opens on the page asked for, else on the one last shown.
  if (startPage >= 0) g_sheetPage = startPage;
  // The remembered page may come from a sheet with more pages, so it is limited to those that
  // exist here.
  g_sheetPage = std::clamp(g_sheetPage, 0, PageCount() - 1);
}

CPMPropSheet::CPMPropSheet(QWidget* parent, CPDDoc& plot, int analysisKind,
                           std::vector<std::uint32_t> curveCodes, std::string circuitPath)
    : CG2DPropSheet(parent, nullptr, kSheetEditPlot, &g_sheetPosition, &g_sheetPage, OwnPages{}),
      plot_(plot),
      curves_(std::move(curveCodes)),
      savedOutput_(plot.distortionOutput) {
  // This form edits only the numeric output of a plot: no rows are copied and no plot, format or
  // colour pages are made. Outside distortion runs it adds no page at all.
  if (IsDistortionType(analysisKind)) {
    // Taken before AddPage, so the count equals the index the new page will get.
    numericPage_ = PageCount();
    AddPage(new CDistortionNumericOutputPage(&plot.distortionOutput, &savedOutput_, analysisKind, curves_,
                                             &plot, std::move(circuitPath)));
  }
}

// The analysis document decides while the plot has one; otherwise the kind stored in the plot
// itself is used.
int CPMPropSheet::AnalysisType() const {
  const CG2DDoc* analysis = plot_.AnalysisDocument();
  return analysis ? analysis->analysisKind : plot_.analysisKind;
}

void CPMPropSheet::RefreshPageLists() {
  // The working curves come first, because the other pages take names and plot numbers from them.
  SyncWorkCurves();
  if (plotPage_ && plotPage_->CurveList()) {
    // Filling the list is silent, so the selected curve has to be shown by an explicit call.
    FillCurveList(plotPage_->CurveList(), rows_, selectedCurve);
    plotPage_->ShowSelectedWaveform();
  }
  // Pages that have not been shown yet have no controls to renew; they load the current state when
  // they are built.
  if (formatPage_ && formatPage_->Initialised()) formatPage_->Refresh();
  if (colorPage_ && colorPage_->Initialised()) colorPage_->RefreshNames();
  if (outputPage_ && outputPage_->Initialised()) outputPage_->RefreshList();
}

void CPMPropSheet::CopiesMade() {
  // A plot whose curves are not built yet (or fewer than its rows) gets a
  // working curve per row: the pages edit one curve per row.
  PlotSheetCopies& copies = Copies();
  while (copies.work.size() > rows_.size() && !copies.work.empty()) copies.work.pop_back();
  while (copies.work.size() < rows_.size()) CurveAdded(-1);
  copies.listedCount = static_cast<int>(copies.work.size());
  SyncWorkCurves();
  // A new plot's rows have no numeric-output column formats of their own
  // yet: they start with the performance plots' stored ones, as Defaults
  // would give them.
  if (mode_ != kSheetNewPlot) return;
  const std::array<FormatSpec, 2> formats = StoredNumericFormats(kKindPerformance);
  for (std::size_t i = 0; i < rows_.size() && i < copies.work.size(); ++i)
    for (std::size_t axis = 0; axis < 2; ++axis) {
      ValueFormat& format = copies.work[i].numberFormats[2][axis];
      // A column that already has a format text or a digit count keeps it; only untouched ones get
      // the stored format.
      if (format.text[0] != '\0' || format.digits != 0) continue;
      // The format goes to both the working curve and the row, as the pages show the one and the
      // document's curves are made from the other. The cast limits the copy to the FormatSpec part
      // of the target.
      static_cast<FormatSpec&>(format) = formats[axis];
      static_cast<FormatSpec&>(rows_[i].formats[2][axis]) = formats[axis];
    }
}

// Adds a working curve copied from the given index, or a blank one if the index is out of range.
// The curve is complete before it is appended, so a failed copy leaves the list as it was.
void CPMPropSheet::CurveAdded(int from) {
  PlotSheetCopies& copies = Copies();
  PlotWaveform curve;
  if (from >= 0 && static_cast<std::size_t>(from) < copies.work.size())
    CopyPlotRecord(&curve, copies.work[static_cast<std::size_t>(from)]);
  copies.work.push_back(std::move(curve));
  // The change marks are kept per curve and must grow with the list; the new curve starts with
  // none set.
  copies.rangeChanged.resize(copies.work.size(), {0, 0});
  copies.scaleTypeChanged.resize(copies.work.size(), {0, 0});
  copies.listedCount = static_cast<int>(copies.work.size());
  if (colorPage_ && colorPage_->Initialised()) colorPage_->CurveAdded(from);
}

// The index must be the one the row had before it was erased, because curves and rows are paired
// by position.
void CPMPropSheet::CurveDeleted(int curve) {
  PlotSheetCopies& copies = Copies();
  if (curve < 0 || static_cast<std::size_t>(curve) >= copies.work.size()) return;
  copies.work.erase(copies.work.begin() + curve);
  copies.listedCount = static_cast<int>(copies.work.size());
  if (colorPage_ && colorPage_->Initialised()) colorPage_->CurveDeleted(curve);
}

void CPMPropSheet::IntermodCurvesChanged(int deleted, int before) {
  // Only intermodulation plots keep a list of output curves that follows the rows.
  if (!doc_ || AnalysisType() != kAnalysisImDistortion) return;
  // A deletion names the curve and the count before it, so that its own entry can be taken out. A
  // negative index means curves were added, and the list is set to the new count.
  if (deleted >= 0)
    DropIntermodOutputCurve(doc_->distortionOutput, deleted, before);
  else
    SetIntermodOutputCurves(doc_->distortionOutput, static_cast<int>(rows_.size()));
  curves_.clear();
  for (const PerformanceRow& r : rows_)
    curves_.push_back(static_cast<std::uint32_t>(r.selection.distortionYFlags));
  // The page gets the rebuilt codes, since deleting a curve shifts all the codes after it.
  if (distortionPage_) distortionPage_->SetCurveCodes(curves_);
}

// Carries the plot number and the names from the rows to the working curves. An empty text is
// skipped and leaves the curve's earlier name standing.
void CPMPropSheet::SyncWorkCurves() {
  PlotSheetCopies& copies = Copies();
  for (std::size_t i = 0; i < rows_.size() && i < copies.work.size(); ++i) {
    PlotWaveform& c = copies.work[i];
    const PerformanceRow& r = rows_[i];
    c.plotNumber = c.plotGroup = r.plotGroup;
    if (!r.axisTexts[1].empty())
      c.expressionText[1] = r.axisTexts[1];
    else if (!r.selection.expression.empty())
      c.expressionText[1] = r.selection.expression;
    if (!r.axisTexts[0].empty()) c.expressionText[0] = r.axisTexts[0];
  }
}

// Makes the rows the document's own and rebuilds its curves. The differences are gathered first,
// while the old rows are still there to compare: a rescale also fits the automatic axes again,
// whereas a mere change only rebuilds the curves.
void CPMPropSheet::ApplyToDocument() {
  if (!doc_ || failed_) return;
  CPMDoc& d = *doc_;
  const int type = AnalysisType();
  const bool distortion = IsDistortionType(type);
  // Rows are compared by position, so a different number of them already calls for new scaling.
  int rescale = rows_.size() != d.rows.size() ? 1 : 0;
  int changed = 0;
  for (std::size_t i = 0; i < rows_.size() && i < d.rows.size(); ++i) {
    const PerformanceRow& r = rows_[i];
    const PerformanceRow& old = d.rows[i];
    if (r.hidden != old.hidden) rescale = 1;
    // For a distortion plot a changed quantity by itself only counts as a change; for a
    // performance plot a changed expression or X quantity asks for new scaling.
    if (distortion) {
      if (r.showValueText != old.showValueText) changed = 1;
      const PerformanceSelection &a = r.selection, &b = old.selection;
      if (a.distortionXFlags != b.distortionXFlags || a.distortionYFlags != b.distortionYFlags ||
          a.harmonic != b.harmonic || a.namedQuantity != b.namedQuantity ||
          !SameNoCase(a.bufferName, b.bufferName))
        changed = 1;
    } else if (!SameNoCase(r.selection.expression, old.selection.expression) ||
               !SameNoCase(r.selection.extraText, old.selection.extraText) ||
               r.selection.xVariable != old.selection.xVariable ||
               r.selection.fftFunction != old.selection.fftFunction) {
      rescale = 1;
    }
    // Only switching automatic scaling on asks for a rescale; switching it off keeps the range as
    // it stands.
    for (int axis = 0; axis < 2; ++axis)
      if (!old.autoScale[axis] && r.autoScale[axis]) rescale = 1;
    if (r.xLinear != old.xLinear || r.yLinear != old.yLinear) rescale = 1;
    if (r.plotGroup != old.plotGroup) rescale = 1;
    if (!(r.style == old.style)) changed = 1;
    if (r.alias != old.alias || r.numOutOrder != old.numOutOrder || r.numOutSwitch != old.numOutSwitch)
      changed = 1;
    // Each step choice selects other branches of the run, and with them possibly another extent.
    for (int k = 0; k < kCaseStepRows; ++k)
      if (r.selection.steps[k] != old.selection.steps[k]) rescale = 1;
    if (r.selection.temperature != old.selection.temperature ||
        r.selection.monteCarlo != old.selection.monteCarlo || r.selection.run != old.selection.run ||
        r.selection.secondSweep != old.selection.secondSweep)
      rescale = 1;
  }
  if (distortion)
    for (int i = 0; i < 3; ++i)
      if (intermodDisplay[i] != d.intermodDisplay[i]) changed = 1;
  if (type == kAnalysisImDistortion) {
    // Stored only after the comparison above, which would otherwise find no difference.
    for (int i = 0; i < 3; ++i) d.intermodDisplay[i] = intermodDisplay[i];
    // The checks only inform: the rows are applied as they are. The
    // message stands over the page and names the curve (from 1).
    CWnd* owner = plotPage_ ? WindowOf(plotPage_) : nullptr;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      for (int message :
           IntermodCheckMessages(static_cast<std::uint32_t>(rows_[i].selection.distortionYFlags)))
        ReportMessage(nullptr, 0, "PE", owner, message, static_cast<int>(i) + 1);
  }
  try {
    // The copy is completed before it replaces the document's rows, so running out of memory
    // leaves the document with its old set.
    std::vector<PerformanceRow> rows(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) CopyRow(rows[i], rows_[i]);
    d.rows = std::move(rows);
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory);
    return;
  }
  // The flags may already have been raised by the pages while they were edited, so they are
  // combined and not overwritten.
  d.rescaleFlag = d.rescaleFlag || rescale;
  d.changedFlag = d.changedFlag || changed;
  // The curves are made from the rows again; a changed quantity or colour
  // needs the whole build, not only the branches a run added.
  if (d.rescaleFlag || d.changedFlag) d.FreeAnalysisData();
  // Read before the rebuild, so the build and the axis fitting at the end follow the same
  // decision.
  const int rescaleAxes = d.rescaleFlag;
  d.GetDocData(rescaleAxes, 0);
  // An axis the rows do not scale automatically keeps the range they give
  // (a rebuild scales every axis); what the rows do not carry of the
  // format page (grid spacings of such an axis, unit prefix and name,
  // display mode) stays on the curves.
  const bool formats = formatPage_ && formatPage_->Initialised();
  const PlotSheetCopies& copies = Copies();
  // The build may yield fewer curves than there are rows, so only pairs that exist are visited; a
  // negative count is taken as none.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(d.recordCount, 0)), rows_.size());
  for (std::size_t i = 0; i < n; ++i) {
    PlotWaveform& to = d.plotRecords[static_cast<int>(i)];
    const PlotWaveform* from = formats && i < copies.work.size() ? &copies.work[i] : nullptr;
    if (from) to.slopeCalculation = from->slopeCalculation;
    for (int a = 0; a < 2; ++a) {
      if (from) {
        to.unitText[a] = from->unitText[a];
        to.scaleUnit[a] = from->scaleUnit[a];
      }
      const PerformanceRow& row = rows_[i];
      // Equal limits mean that the row gives no range. With ranges 0, -5, 0, 5 the X axis stays as
      // built, and Y is set to -5 up to 5 with a span of 10.
      if (row.autoScale[a] || row.ranges[a] == row.ranges[a + 2]) continue;
      to.autoScale[a] = kAxisNotAutomatic;
      to.rangeLow[a] = row.ranges[a];
      to.rangeHigh[a] = row.ranges[a + 2];
      // The span has to be set along with the limits, as it is stored separately from them.
      to.span[a] = to.rangeHigh[a] - to.rangeLow[a];
      if (from) {
        to.gridStep[a] = from->gridStep[a];
        to.boldStep[a] = from->boldStep[a];
      }
    }
  }
  // Automatic axes take the new curves' extent.
  if (rescaleAxes) d.FitAutomaticAxes(0);
  // A plot without a window has no view to redraw.
  if (CMDIView* view = d.view) view->RefreshView(0);
}

void CPMPropSheet::OnOK() {
  closingCommand = kIdOk;
  CG2DPropSheet::OnOK();
  // The rows are applied only if the base sheet really closed with OK, so a page that keeps the
  // sheet open does not change the document.
  if (result() == kIdOk || Ended()) ApplyToDocument();
}

// The rows and working curves are the sheet's own and are simply dropped. What the pages changed
// directly in the document, the distortion output, is put back from the saved copy.
void CPMPropSheet::OnCancel() {
  closingCommand = kIdCancel;
  CG2DPropSheet::OnCancel();
  // The numeric output's list followed added and deleted curves; the
  // document keeps its curves, and the list as it was.
  if (doc_ && !Accepted() && IsDistortionType(AnalysisType())) doc_->distortionOutput = savedOutput_;
  // An edited plot shows its own rows again.
  if (doc_ && mode_ == kSheetEditPlot && doc_->view) {
    // The curves are built again from the document's rows, which Cancel left as they were last
    // applied.
    doc_->GetDocData();
    doc_->view->RefreshView(0);
  }
}

void CPMPropSheet::OnApplyNow() {
  closingCommand = kSheetApplyId;
  // The pages write the rows; the document's curves are then made again
  // from them (the 2D sheet's own apply would take the old curves back).
  CPropertySheet2::OnApplyNow();
  // This must follow the pages' own apply, because it reads the rows they have just written.
  ApplyToDocument();
  if (doc_) {
    // Applied rows stay on Cancel; so does the numeric output that follows them.
    savedOutput_ = doc_->distortionOutput;
    // The sheet goes on from the rows as the document now holds them, so its copy and the document
    // agree again.
    for (std::size_t i = 0; i < rows_.size() && i < doc_->rows.size(); ++i) CopyRow(rows_[i], doc_->rows[i]);
    PlotSheetCopies& copies = Copies();
    // The rebuild made new curves, so the pages' working copies are replaced too; otherwise later
    // edits would start from the old ranges and formats.
    for (int i = 0; i < doc_->recordCount && static_cast<std::size_t>(i) < copies.work.size(); ++i)
      CopyPlotRecord(&copies.work[static_cast<std::size_t>(i)], doc_->plotRecords[i]);
    RefreshPageLists();
  }
}

int ShowPerformanceProperties(QWidget* parent, CPMDoc& document, int mode, int startPage) {
  CPMPropSheet sheet(parent, document, mode, startPage);
  // A sheet that could not make its working copy has no pages and has already reported the error,
  // so it is not shown.
  if (sheet.Failed()) return 0;
  const int result = sheet.DoModal();
  if (sheet.closingCommand == kIdOk || sheet.closingCommand == kSheetApplyId)
    StoreDistortionOutputInCircuit(document);
  // Callers get 1 for OK and 0 for any other way of closing.
  return result == kIdOk ? 1 : 0;
}

int ShowDistortionPlotProperties(QWidget* parent, CPDDoc& plot, int startPage) {
  // A performance plot has rows and gets the full sheet, opened on its numeric-output page in a
  // distortion run. Any other plot gets the short sheet below.
  if (auto* performance = dynamic_cast<CPMDoc*>(&plot)) {
    // The numeric output's page follows the plot, format and colour pages.
    performance->sheetStartPage = 0;
    const CG2DDoc* analysis = performance->AnalysisDocument();
    const int type = analysis ? analysis->analysisKind : performance->analysisKind;
    return ShowPerformanceProperties(parent, *performance, kSheetEditPlot,
                                     IsDistortionType(type) ? kPMNumericPageIndex : startPage);
  }
  CG2DDoc* analysis = plot.AnalysisDocument();
  const int kind = analysis ? analysis->analysisKind : plot.analysisKind;
  const std::string circuit = analysis && analysis->ownerDoc ? analysis->ownerDoc->pathName : std::string();
  CPMPropSheet sheet(parent, plot, kind, DistortionCurveCodes(plot), circuit);
  // Set after the sheet is made because the number of pages is known only then. A page outside the
  // range falls back to the first.
  g_sheetPage = startPage >= 0 && startPage < sheet.PageCount() ? startPage : 0;
  const int result = sheet.DoModal();
  if (sheet.closingCommand == kIdOk || sheet.closingCommand == kSheetApplyId)
    StoreDistortionOutputInCircuit(plot);
  // This path returns the dialog's own result, while the performance path above returns 1 or 0.
  return result;
}

}  // namespace orvx
