/*
 * Lets the user pick a performance function, its curve, condition and parameters, and returns the
 * choice as text. The sheet and its page work on one shared object, CurrentPerformanceCall: the
 * constructor parses the given text into it, the page fills its controls from it, and OK reads the
 * controls back before the text is formatted. Parameter texts are also kept per function in the
 * plot document, so switching functions brings back what was typed for each. The sheet's
 * selectedFunction says which function those texts belong to, so they must be saved before it
 * changes.
 */
#include "ui/windows/performance_function_sheet.h"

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
#include "core/numbers/evaluate_text.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "engine/analysis/measure/measure_statement.h"
#include "engine/context/documents.h"
#include "engine/documents/plot_waveform.h"
#include "engine/documents/run_lifecycle.h"
#include "platform/gui/dialog_placement.h"
#include "plots/limits/limits_doc.h"
#include "plots/performance/performance_call.h"
#include "plots/view/plot_pages.h"
#include "ui/windows/main_frame.h"
#include "ui/windows/performance_picture.h"

namespace orvx {
namespace {

constexpr int kEvaluateFlags = 0;

// The analysis kind the page offers functions for.
int OfferedKind(const CG2DDoc* document) {
  // The current analysis decides; the document's kind is used only when none is current. With
  // neither, the negative kind is returned.
  const int kind = CurrentAnalysis().currentKind;
  return kind >= 0 || !document ? kind : document->analysisKind;
}

bool IsMargin(int code) { return code == kPerfPhaseMargin || code == kPerfGainMargin; }

// The current analysis's plot is preferred to the given document. The result can be null, which
// the callers test.
CG2DDoc* PlotDocument(CG2DDoc* document) {
  return CurrentAnalysis().plotDocument ? CurrentAnalysis().plotDocument : document;
}

std::string Text(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

// Where a picker opens the first time: the main window's top right, below
// its caption and menu.
PointI TopRightOfMainWindow(const QWidget& sheet) {
  QWidget* main = MainFrame();
  // Without a main frame, a visible top-level QMainWindow is taken; the loop does not stop early,
  // so the last one found counts.
  if (!main)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) main = w;
  if (!main) return {-1, -1};
  const QRect frame = main->frameGeometry();
  const int caption = main->geometry().top() - frame.top();
  // The menu widget as it is (menuBar() would make an empty bar in its place).
  const auto* window = qobject_cast<QMainWindow*>(main);
  const QWidget* bar = window ? window->menuWidget() : nullptr;
  const int menu = bar ? bar->height() : 0;
  // QRect::right() is one less than the true edge, hence the + 1. A frame at (0, 0) that is 1200
  // wide, with a caption of 30, a menu of 22 and a sheet 540 wide, gives (660, 52).
  return {frame.right() + 1 - sheet.frameGeometry().width(), frame.top() + caption + menu};
}

}  // namespace

// Each item carries its code as data, because rows and codes differ once functions not allowed for
// the kind are left out.
void FillPerformanceFunctionCombo(QComboBox* combo, int kind, const CG2DDoc* measurements, int code) {
  combo->clear();
  for (int c = 0; c < kPerformanceFunctionCount; ++c)
    if (PerformanceFunctionAllowed(kind, c)) combo->addItem(PerformanceFunctionAt(c)->name, c);
  if (measurements) {
    const auto& statements = measurements->measures.statements;
    // The code uses the statement's index in the full list, not its place among the items. If
    // statement 0 is silent and statement 1 is shown, the latter still gets
    // kPerformanceMeasurementBase + 1.
    for (std::size_t i = 0; i < statements.size(); ++i)
      if (!statements[i].name.empty() && !statements[i].silent)
        combo->addItem(QString::fromStdString(statements[i].DisplayName()),
                       kPerformanceMeasurementBase + static_cast<int>(i));
  }
  // The margin functions are kept only for AC and stability analyses; elsewhere the choice becomes
  // kPerfPeakY. A code missing from the list falls back to the same function, and then to the
  // first row.
  if (IsMargin(code) && kind != kAnalysisAC && kind != kAnalysisStability) code = kPerfPeakY;
  int at = combo->findData(code);
  if (at < 0) at = combo->findData(kPerfPeakY);
  combo->setCurrentIndex(std::max(at, 0));
}

std::vector<std::string> PerformanceCurveNames(const CG2DDoc* document, bool allCurves) {
  // The curves of the document, or before a run the Y expressions of the
  // plotted rows.
  std::vector<std::string> names;
  if (!document) return names;
  const auto curves = allCurves ? document->Records() : document->InUseRecords();
  for (const PlotWaveform& w : curves)
    if (!w.expressionText[1].empty()) names.push_back(w.expressionText[1]);
  // Only a limits document has rows to fall back on; for other documents the list stays empty.
  if (names.empty())
    if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(document))
      names = limits->CurveNameRows();
  return names;
}

// ---------------------------------------------------------------- the page

CPerformancePage::CPerformancePage(CPerformanceFunctionSheet& sheet)
    : CPropertyPage2(kPerformancePageTemplate, "Performance"), sheet_(sheet) {}

bool CPerformancePage::OnInitDialog() {
  // The decimal id as object name is what ShowControlHint later turns back into a number. An id of
  // 0, as for the picture, leaves the name empty.
  const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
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
  // Rows are 30 apart: the third parameter has its label at y 134 and its edit at y 130.
  for (int i = 0; i < 3; ++i) {
    parameterLabels_[i] =
        static_cast<QLabel*>(place(new QLabel(this), kPerfParameterLabel + i, 10, 74 + 30 * i, 80, 18));
    parameters_[i] =
        static_cast<QLineEdit*>(place(new QLineEdit(this), kPerfParameterEdit + i, 90, 70 + 30 * i, 160, 24));
    connect(parameters_[i], &QLineEdit::editingFinished, this, [this] { OnParameterKillFocus(); });
  }
  connect(condition_, &QLineEdit::editingFinished, this, [this] { OnParameterKillFocus(); });
  defaults_ =
      static_cast<QPushButton*>(place(new QPushButton("Default", this), kPerfDefaultButton, 10, 164, 80, 26));
  picture_ = static_cast<CPerformancePicture*>(place(new CPerformancePicture(this), 0, 260, 70, 260, 150));
  picture_->selectedFunction = [this] { return sheet_.selectedFunction; };
  // Uses description_, which is created just below, so the picture must not call this before then.
  // Setting the text only when it differs spares the label needless updates.
  picture_->describe = [this](const std::string& text) {
    if (description_->text().toStdString() != text) description_->setText(QString::fromStdString(text));
  };
  description_ = static_cast<QLabel*>(place(new QLabel(this), kPerfDescriptionControl, 260, 224, 260, 18));
  result_ = static_cast<QLabel*>(place(new QLabel(this), kPerfResultText, 10, 200, 240, 18));
  QFont bold = result_->font();
  bold.setBold(true);
  result_->setFont(bold);
  // activated is emitted for the user's choices only, so filling the combo from code does not come
  // back through OnFunctionChanged.
  connect(functions_, &QComboBox::activated, this, [this](int) { OnFunctionChanged(); });
  connect(defaults_, &QPushButton::clicked, this, [this] { OnDefaultParameters(); });

  FillControls(CurrentPerformanceCall());
  // Hidden after FillControls, which shows controls to suit the function. ShowFunctionControls
  // tests the same flag for the curve combo and its label, so they stay hidden later on.
  if (sheet_.ParametersOnly()) {
    functions_->hide();
    curves_->hide();
    curveLabel_->hide();
  }
  setMinimumSize(530, 250);
  return true;
}

void CPerformancePage::FillControls(const PerformanceFunctionCall& call) {
  // While this is set, the change and focus handlers return at once. Otherwise they could read
  // half-filled controls back into the shared call that is being shown here.
  filling_ = true;
  CG2DDoc* document = sheet_.Document();
  CG2DDoc* plot = PlotDocument(document);
  if (plot && Services::ReportHost().DemoRunning()) plot->InitPerformanceParameterTexts();
  const int kind = OfferedKind(document);
  {
    const QSignalBlocker block(functions_);
    FillPerformanceFunctionCombo(functions_, kind, sheet_.MeasurementResults() ? plot : nullptr, call.code);
    // Read back from the combo, since the call's code may have been replaced by a fallback there.
    sheet_.selectedFunction = functions_->currentData().toInt();
  }
  CPlotPage::FillCurveNameCombo(curves_, PerformanceCurveNames(document, sheet_.curveListBound != 0),
                                call.curveName, call.curve);
  condition_->setMaxLength(kPerfConditionLimit);
  condition_->setText(QString::fromStdString(call.condition));
  // The texts lie in one flat array, three to a function, so function 4 has indexes 12 to 14. A
  // code without a function row is skipped and does not index the array.
  if (plot && PerformanceFunctionAt(sheet_.selectedFunction))
    for (int i = 0; i < 3; ++i)
      parameters_[i]->setText(
          QString::fromStdString(plot->performanceTexts[3 * sheet_.selectedFunction + i]));
  ShowFunctionControls(sheet_.selectedFunction);
  filling_ = false;
}

// A code without a function row counts as having no parameters, and everything that describes a
// function is hidden; the function combo is not touched here.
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
  curves_->setVisible(table && !sheet_.ParametersOnly());
  curveLabel_->setVisible(table && !sheet_.ParametersOnly());
  picture_->setVisible(table);
  defaults_->setVisible(table);
  description_->setVisible(table);
  const bool condition = table && PerformanceFunctionTakesCondition(code);
  condition_->setVisible(condition);
  conditionLabel_->setVisible(condition);
}

// Files the edits under selectedFunction, whatever the combo shows at that moment. Without a plot
// document there is nowhere to keep them.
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
  // Must come before selectedFunction changes, or the old function's texts would be stored as the
  // new one's.
  SaveParameterTexts();
  sheet_.selectedFunction = functions_->currentData().toInt();
  ShowFunctionControls(sheet_.selectedFunction);
  if (CG2DDoc* plot = PlotDocument(sheet_.Document()); plot && PerformanceFunctionAt(sheet_.selectedFunction))
    for (int i = 0; i < 3; ++i)
      parameters_[i]->setText(
          QString::fromStdString(plot->performanceTexts[3 * sheet_.selectedFunction + i]));
  // The result belonged to the previous function.
  result_->clear();
  update();
  picture_->update();
}

// A finished edit goes straight into the shared call, before OK.
void CPerformancePage::OnParameterKillFocus() {
  if (filling_) return;
  ReadCall(this, CurrentPerformanceCall(), -1);
  setWindowModified(true);
}

void CPerformancePage::OnDefaultParameters() {
  const int code = sheet_.selectedFunction;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  if (!row) return;
  // An empty default leaves its edit as it was. Only the controls change here: setText does not
  // emit editingFinished, so the shared call follows at the next read.
  std::string condition, texts[3];
  DefaultPerformanceParameters(sheet_.Document(), condition, texts[0], texts[1], texts[2], code,
                               curves_->currentIndex());
  if (PerformanceFunctionTakesCondition(code)) condition_->setText(QString::fromStdString(condition));
  for (int i = 0; i < 3; ++i)
    if (!texts[i].empty()) parameters_[i]->setText(QString::fromStdString(texts[i]));
}

// Returns 0 on every path, so the result tells nothing about success. The code and the parameter
// texts are written before the curve is checked; with no curve selected, the curve, condition and
// values of the call keep their former contents.
int CPerformancePage::ReadCall(CPerformancePage* page, PerformanceFunctionCall& call, int /*branch*/) {
  call.code = page->functions_->currentIndex() >= 0 ? page->functions_->currentData().toInt() : -1;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(call.code);
  if (!row) return 0;
  CCTDoc* circuit = CurrentAnalysis().circuitDocument;
  CThread* context = circuit ? GetDocThread(circuit) : nullptr;
  const int count = PerformanceFunctionParameterCount(*row);
  // Starting from the call's own values keeps those of parameters the function does not have.
  double values[3] = {call.value[0], call.value[1], call.value[2]};
  for (int i = 0; i < count && i < 3; ++i) {
    call.text[i] = Text(page->parameters_[i]);
    std::string error;
    // With a circuit's thread the text is evaluated in that context, otherwise by the default
    // evaluator.
    values[i] = context ? EvaluateTextInContext(call.text[i].c_str(), &error, context, -1, 0, kEvaluateFlags)
                        : EvaluateTextDefault(call.text[i].c_str(), &error);
  }
  if (page->curves_->currentIndex() < 0) return 0;
  call.curve = page->curves_->currentIndex();
  // The limit is applied to the UTF-8 bytes, of which at most kPerfConditionLimit - 1 are kept.
  call.condition = Text(page->condition_).substr(0, kPerfConditionLimit - 1);
  call.curveName = page->curves_->currentText().toStdString();
  for (int i = 0; i < 3; ++i) call.value[i] = values[i];
  return 0;
}

int CPerformancePage::ShowControlHint(const QWidget* control) const {
  if (!control) return 0;
  // The hint strings of the functions follow one another in the order of the codes, so the code
  // serves as offset.
  if (control == functions_) return kStrPerformanceFunctionHint + sheet_.selectedFunction;
  const PerformanceFunctionDef* row = PerformanceFunctionAt(sheet_.selectedFunction);
  for (int i = 0; i < 3; ++i)
    if (control == parameters_[i]) return row ? row->hints[i] : 0;
  // Other controls give the id held in their object name; a name that is not a number yields 0.
  return control->objectName().toInt();
}

// ---------------------------------------------------------------- the sheet

CPerformanceFunctionSheet::CPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document,
                                                     const std::string& text, bool parametersOnly,
                                                     bool measurementResults)
    : CPropertySheet2(std::string(ProgramString(kStrPerformancePickerCaption)),
                      DialogPositionRecord("GotoPerf"), parent, nullptr),
      document_(document),
      page_(new CPerformancePage(*this)),
      parametersOnly_(parametersOnly),
      measurementResults_(measurementResults) {
  if (QPushButton* apply = Button(kSheetApplyId)) apply->hide();
  if (QPushButton* help = Button(kSheetHelpId)) help->hide();
  AddPage(page_);
  // Without a text the shared call keeps what the last use left in it, and the sheet opens on
  // that.
  if (text.empty()) return;
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  PerformanceFunctionCall::Parse(call, text, document);
  if (call.code == -1) call.code = kPerfHighY;
  // The page fills its parameter edits from the plot's texts, not from the call, so the parsed
  // texts have to be put there before the page is initialised.
  if (PerformanceFunctionAt(call.code))
    if (CG2DDoc* plot = PlotDocument(document))
      for (int i = 0; i < 3; ++i) plot->performanceTexts[3 * call.code + i] = call.text[i];
}

bool CPerformanceFunctionSheet::OnInitDialog() {
  PerformanceFunctionCall& call = CurrentPerformanceCall();
  // A measurement's code is exempt from the check, as it names no function of the table. A
  // function that the present kind does not offer becomes kPerfPeakY.
  if (call.code < kPerformanceMeasurementBase &&
      !PerformanceFunctionAllowed(OfferedKind(document_), call.code))
    call.code = kPerfPeakY;
  // An empty condition is replaced by "1" before the page shows the call.
  if (call.condition.empty()) call.condition.assign(1, '1');
  selectedFunction = call.code;
  // The pages are made before the placement so that it knows the size.
  CPropertySheet2::OnInitDialog();
  adjustSize();
  PointI* store = DialogPositionRecord("GotoPerf");
  // The position (-1, -1) stands for none stored yet. The corner is worked out from the sheet's
  // width, so this has to follow adjustSize.
  if (store && store->x == -1 && store->y == -1) {
    const PointI corner = TopRightOfMainWindow(*this);
    if (corner.x != -1 || corner.y != -1) move(corner.x, corner.y);
  }
  CreateHintBar([this](const QWidget* control) { return page_->ShowControlHint(control); });
  return true;
}

void CPerformanceFunctionSheet::OnOK() {
  // Read while the controls still hold the user's entries, since RunPerformanceFunctionSheet
  // formats its text from the shared call after the sheet is gone.
  CPerformancePage::ReadCall(page_, CurrentPerformanceCall(), -1);
  accepted_ = 1;
  page_->SaveParameterTexts();
  EndDialog(1);
}

void CPerformanceFunctionSheet::OnCancel() {
  if (Ended()) return;
  // Cancelling still keeps the typed parameter texts in the plot. A page that was not initialised
  // has no entries to save.
  if (page_->Initialised()) page_->SaveParameterTexts();
  CPropertySheet2::OnCancel();
}

// Returns an empty string when the sheet was not accepted. The inner block destroys the sheet
// before the shared call is formatted, so the text depends on the call alone.
std::string RunPerformanceFunctionSheet(QWidget* parent, CG2DDoc* document, const std::string& text) {
  std::string out;
  {
    CPerformanceFunctionSheet sheet(parent, document, text, false, true);
    sheet.DoModal();
    if (sheet.Accepted() != 1) return {};
  }
  PerformanceFunctionCall::FormatTexts(CurrentPerformanceCall(), out, document);
  return out;
}

void InstallPerformanceFunctionChooser() {
  // The active window is asked for at each call, so the sheet's parent is the window in use then,
  // or null if there is none.
  CPlotPage::DefaultFunctionChooser() = [](CG2DDoc* document, const std::string& text) {
    return RunPerformanceFunctionSheet(QApplication::activeWindow(), document, text);
  };
}

}  // namespace orvx
