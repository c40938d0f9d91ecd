/*
 * Lets an optimizer session work on one plot document: trial texts become stepping records, the
 * document's analysis runs with them, and goals are then evaluated on what the run leaves. A row
 * is set by SetReference, bound by BindReference and given a trial by SetReferenceValue;
 * RunAnalysis rebuilds the step list from these rows, and the stepping code fetches that list
 * through a hook held for the host's lifetime. Goals and constraints share one path,
 * CompileOverCurves first and EvaluateOnBranch after each run. Exceptions from a run or an
 * evaluation come back as result codes.
 */
#include "tools/optimizer/plot_optimizer_host.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/expression_service.h"
#include "core/services/services.h"
#include "engine/analysis/stepping/back_annotation.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/expr_plot.h"
#include "expr/compiler/rpn_header.h"
#include "core/sys/tick.h"

namespace orvx {

namespace {

// Opcode of a performance-function call: its table row above this base.
constexpr int kPerformanceOpBase = 520;

// The document's curves as a goal's curve arguments see them: found by
// their texts, never added.
class DocumentCurveTexts final : public IExprPlot {
 public:
  explicit DocumentCurveTexts(CG2DDoc& plot) : plot_(plot) {}
  int DocumentKind() override { return plot_.kind; }
  int AnalysisKind() override { return plot_.analysisKind; }
  int CurveCount() override { return static_cast<int>(plot_.InUseRecords().size()); }
  ExprCurveText Curve(int index) override {
    ExprCurveText t;
    const auto records = plot_.InUseRecords();
    // An index out of range gives empty texts, not an error.
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return t;
    t.x = records[static_cast<std::size_t>(index)].expressionText[0];
    t.y = records[static_cast<std::size_t>(index)].expressionText[1];
    return t;
  }
  bool AddingSwitch() override { return false; }

 private:
  CG2DDoc& plot_;
};

}  // namespace

PlotOptimizerHost::PlotOptimizerHost(CG2DDoc& plot) : plot_(plot) {
  // While the host lives the document's runs step the optimizer's records.
  previousList_ = SteppingLists().optimizer;
  // The lambda keeps this host's address, so the host must stay at that address until its
  // destructor takes the hook out.
  SteppingLists().optimizer = [this]() { return &stepList_; };
}

// Puts back the hook found at construction. Hosts that overlap must therefore end in reverse
// order, or the hook of a host already gone would be installed again.
PlotOptimizerHost::~PlotOptimizerHost() { SteppingLists().optimizer = previousList_; }

// Looked up on every call and null when the plot has no owner document, so callers must allow for
// null.
CThread* PlotOptimizerHost::Context() const {
  return plot_.ownerDoc ? GetDocThread(plot_.ownerDoc) : nullptr;
}

// The pointer leads into rows_ and dies when SetReference grows that vector; use it at once and
// don't keep it.
PlotOptimizerHost::Row* PlotOptimizerHost::RowAt(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

int PlotOptimizerHost::AnalysisKind() { return plot_.analysisKind; }

void PlotOptimizerHost::BuildStepList() {
  stepList_.clear();
  for (Row& r : rows_) {
    // A row without a trial text, such as one just set by SetReference, is not stepped.
    if (!r.enabled || !r.ref.bound || r.trial.empty()) continue;
    CStepping record;
    record.ParseDesignation(r.ref.name);
    // Only the method bits are replaced; the other flags stay as ParseDesignation left them. The
    // trial text is then the whole list to step through.
    record.flags = (record.flags & ~kSteppingMethodMask) | kStepList;
    record.fromText = r.trial;
    stepList_.push_back(std::move(record));
  }
}

int PlotOptimizerHost::RunAnalysis() {
  BuildStepList();
  // The old flag is put back rather than zero, so a run started inside another one leaves the
  // outer state intact.
  const std::int32_t wasOptimizing = plot_.optimizerRun;
  plot_.optimizerRun = 1;
  int code = 0;
  try {
    code = runner ? runner(plot_) : plot_.RunAnalysis(plot_.analysisKind);
  } catch (...) {
    // Turning the exception into a code lets the flag be restored below and shows the caller a
    // failed run.
    code = kErrAlreadyReported;
  }
  plot_.optimizerRun = wasOptimizing;
  return code;
}

int PlotOptimizerHost::PrepareAnalysis() {
  // The command's first run generated the circuit the references bind in.
  return Context() ? 0 : kErrInvalidArgument;
}

void PlotOptimizerHost::SetReference(int row, const std::string& name, bool enabled) {
  if (row < 0) return;
  // Rows may arrive in any order: setting row 4 first makes five rows, with 0 to 3 left at their
  // defaults.
  if (row >= static_cast<int>(rows_.size())) rows_.resize(static_cast<std::size_t>(row) + 1);
  Row& r = rows_[static_cast<std::size_t>(row)];
  r.ref.SetText(name);
  r.enabled = enabled;
  r.trial.clear();
}

int PlotOptimizerHost::BindReference(int row) {
  Row* r = RowAt(row);
  CThread* context = Context();
  // Nothing to bind counts as success, even without a context. A return of 0 thus does not prove
  // that the row is bound; ReferenceBound tells that.
  if (!r || !r->enabled || r->ref.name.empty()) return 0;
  if (!context) return kErrInvalidArgument;
  return ParamRef::Bind(r->ref, *context, 1, 0);
}

bool PlotOptimizerHost::ReferenceBound(int row) {
  const Row* r = RowAt(row);
  return r && r->enabled && r->ref.bound;
}

// Every failure reads as 0, which a caller cannot tell from a parameter whose value really is 0.
double PlotOptimizerHost::PresentValue(int row) {
  Row* r = RowAt(row);
  CThread* context = Context();
  if (!r || !context || r->ref.name.empty()) return 0;
  // A reference not bound yet is bound quietly to read its value.
  if (!r->ref.bound && ParamRef::Bind(r->ref, *context, 0, 0) != 0) return 0;
  if (ParamRef::Access(r->ref, *context, ParamRef::kReadValue, 0) != 0) return 0;
  return r->ref.value;
}

void PlotOptimizerHost::SetReferenceValue(int row, const std::string& text) {
  Row* r = RowAt(row);
  if (!r) return;
  r->ref.valueText = text;
  // Clears bits 0 and 1 and sets 0x40: flags 0x13 become 0x10, then 0x50. The trial copy below is
  // what BuildStepList reads for the next run.
  r->ref.flags = (r->ref.flags & ~3u) | kRefValueTextFlag;
  r->trial = text;
}

int PlotOptimizerHost::EvaluateText(const std::string& text, double& value, std::string& errorText) {
  errorText.clear();
  value = EvaluateTextWithResult(text.c_str(), &errorText, Context(), 0);
  // Infinity or NaN without an evaluator message still has to fail, and the result code depends on
  // the error text alone. The value is written in either case.
  if (errorText.empty() && !std::isfinite(value)) errorText = "The value of " + text + " is not a number.";
  return errorText.empty() ? 0 : kErrMessageReady;
}

int PlotOptimizerHost::CompileOverCurves(const std::string& text, CRPNHeader& compiled,
                                         std::string& errorText) {
  errorText.clear();
  CThread* context = Context();
  if (!context) return kErrInvalidArgument;
  IExpressionService& service = Services::Expressions();
  std::string expanded;
  if (service.Substitute(context, service.CurrentSection(context), -1, text, &expanded) != 0) {
    errorText = "The definitions in " + text + " cannot be expanded.";
    return kErrMessageReady;
  }
  compiled.Clear();
  // Declared outside the block so that it outlives the CExpr, which holds its address.
  DocumentCurveTexts curves(plot_);
  int rc = 0;
  {
    CExpr e(context);
    // The clamp keeps the shift within 0 to 7. Kind 1, for example, gives the mask 0x02 | 0x40 =
    // 0x42.
    const int kind = std::clamp(plot_.analysisKind, 0, 7);
    e.Init(0, plot_.ownerDoc, expanded, &compiled, (1 << kind) | 0x40, 2112);
    e.quiet = true;
    e.acType = plot_.analysisKind == kAnalysisAC || plot_.analysisKind == kAnalysisStability;
    // In a dynamic mode the expressions are the analysis's own: they read
    // the circuit's live values the run leaves, not plotted curves.
    if (dynamicKind == 0) e.plot = &curves;
    rc = e.setuprpn();
    e.Reset();
  }
  if (rc == 0 && dynamicKind == 0)
    if (const RPNNode* n = FindRunTimeOperand(compiled)) {
      // A circuit quantity outside a curve function reads the solution
      // that no longer exists after the run.
      errorText = n->text + " is only known while the analysis runs; use a curve function of it.";
      return kErrRunTimeOperand;
    }
  if (rc != 0) {
    errorText = compiled.errorText.empty() ? "Cannot compile " + text : compiled.errorText;
    // A leading '#' and the character after it are dropped from the shown message: "#1Bad operand"
    // becomes "Bad operand".
    if (errorText.size() >= 2 && errorText[0] == '#') errorText.erase(0, 2);
    return rc;
  }
  compiled.document = static_cast<CDoc*>(&plot_);
  return 0;
}

int PlotOptimizerHost::EvaluateOnBranch(CRPNHeader& compiled, int branch, std::complex<double>& value) {
  CThread* context = Context();
  if (!context) return kErrInvalidArgument;
  CG2DDoc* previous = context->runPlotDocument;
  // The thread points at this plot only during the evaluation. Since exceptions are caught below,
  // the previous document is restored on failure too.
  context->runPlotDocument = &plot_;
  // Set on each call because one compiled expression serves all branches in turn.
  compiled.caseIndex = branch;
  compiled.errorText.clear();
  ComplexValue v;
  int rc = 0;
  try {
    rc = compiled.gettotal(&context->threadRecord, &v);
  } catch (...) {
    rc = kErrAlreadyReported;
  }
  context->runPlotDocument = previous;
  // A result that is not finite fails even when the evaluation succeeded. The value is still
  // handed out, so callers must check the code first.
  if (rc == 0 && !(std::isfinite(v.re) && std::isfinite(v.im))) rc = kErrMessageReady;
  value = {v.re, v.im};
  return rc;
}

int PlotOptimizerHost::CompileGoal(int goal, const std::string& text) {
  if (goal < 0) return kErrInvalidArgument;
  if (goal >= static_cast<int>(goals_.size())) goals_.resize(static_cast<std::size_t>(goal) + 1);
  auto compiled = std::make_unique<CRPNHeader>();
  std::string error;
  const int rc = CompileOverCurves(text, *compiled, error);
  if (rc != 0) {
    ReportContext("Illegal Function", text, error);
    // Emptying the slot keeps an earlier goal from being evaluated in place of the failed one;
    // EvaluateGoal then returns kErrInvalidArgument.
    goals_[static_cast<std::size_t>(goal)].reset();
    return rc;
  }
  goals_[static_cast<std::size_t>(goal)] = std::move(compiled);
  return 0;
}

int PlotOptimizerHost::EvaluateGoal(int goal, int branch, std::complex<double>& value) {
  if (goal < 0 || goal >= static_cast<int>(goals_.size()) || !goals_[static_cast<std::size_t>(goal)])
    return kErrInvalidArgument;
  return EvaluateOnBranch(*goals_[static_cast<std::size_t>(goal)], branch, value);
}

bool PlotOptimizerHost::GoalLevelPoint(int goal, double& x) {
  if (goal < 0 || goal >= static_cast<int>(goals_.size()) || !goals_[static_cast<std::size_t>(goal)])
    return false;
  const CRPNHeader& h = *goals_[static_cast<std::size_t>(goal)];
  // One Y_Level call whose arguments are one node each: the nodes are the
  // arguments and the call, the last argument a number.
  if (!h.last || h.last->op != kPerformanceOpBase + kPerfYLevel || !h.last->prev) return false;
  const int arguments = Services::Performance().ArgumentCount(kPerfYLevel);
  // With three arguments the count must be 4. Writing one of them as a sum of two operands makes
  // it 6, and the goal has no level point.
  if (h.nodeCount != arguments + 1) return false;
  const RPNNode* point = h.last->prev;
  if (point->op != kOpConstant) return false;
  x = point->value.re;
  return true;
}

int PlotOptimizerHost::GoalCurve(int goal) {
  if (goal < 0 || goal >= static_cast<int>(goals_.size()) || !goals_[static_cast<std::size_t>(goal)])
    return -1;
  int curve = -1;
  for (const RPNNode* n = goals_[static_cast<std::size_t>(goal)]->first; n; n = n->next) {
    if (n->op != kOpWaveformRef && n->op != kOpCurveRef) continue;
    // Two consecutive indexes belong to one curve: 6 and 7 both give curve 3.
    const int c = static_cast<int>(n->index / 2);
    // The first reference sets the curve; a later one on a different curve ends the search with
    // -1.
    if (curve >= 0 && c != curve) return -1;
    curve = c;
  }
  return curve;
}

// Goals and constraints must be compiled again before the next evaluation, which otherwise returns
// kErrInvalidArgument.
void PlotOptimizerHost::ClearCompiled() {
  goals_.clear();
  constraints_.clear();
}

int PlotOptimizerHost::CompileConstraint(int k, const std::string& text) {
  if (k < 0) return kErrInvalidArgument;
  if (k >= static_cast<int>(constraints_.size())) constraints_.resize(static_cast<std::size_t>(k) + 1);
  auto compiled = std::make_unique<CRPNHeader>();
  std::string error;
  const int rc = CompileOverCurves(text, *compiled, error);
  if (rc != 0) {
    ReportContext("Illegal Constraint", text, error);
    return rc;
  }
  constraints_[static_cast<std::size_t>(k)] = std::move(compiled);
  return 0;
}

int PlotOptimizerHost::EvaluateConstraint(int k, std::complex<double>& value) {
  if (k < 0 || k >= static_cast<int>(constraints_.size()) || !constraints_[static_cast<std::size_t>(k)])
    return kErrInvalidArgument;
  // Constraints are evaluated on branch 0, whatever branch the goals use.
  return EvaluateOnBranch(*constraints_[static_cast<std::size_t>(k)], 0, value);
}

bool PlotOptimizerHost::HasBranches() { return plot_.branches.size() > 1; }

int PlotOptimizerHost::FindBranch(const PlotRowExtra& selection) { return plot_.FindBranch(selection); }

std::string PlotOptimizerHost::FrequencyRange() { return plot_.LimitFieldText(0); }

int PlotOptimizerHost::FrequencyMode() { return plot_.chosenMethod; }

void PlotOptimizerHost::SetFrequencyRange(const std::string& text, int mode) {
  // Without the callback the text is ignored and only the mode changes.
  if (setFrequencyField) setFrequencyField(plot_, text);
  plot_.chosenMethod = plot_.activeMethod = mode;
}

bool PlotOptimizerHost::AccumulateRuns() { return plot_.keepPreviousRuns != 0; }

void PlotOptimizerHost::SetAccumulateRuns(bool on) { plot_.keepPreviousRuns = on ? 1 : 0; }

std::uint64_t PlotOptimizerHost::TickCount() { return sys::TickMilliseconds(); }

void PlotOptimizerHost::Report(int message, const std::string& argument) {
  // Recorded before the early return, so reports also holds errors that are not shown again here.
  // Message 18712 with argument "R1" is kept as "18712 R1".
  reports.push_back(std::to_string(message) + (argument.empty() ? "" : " " + argument));
  if (message == kErrAlreadyReported) return;
  ReportMessage(Context(), 0, "E", message, argument.c_str());
}

void PlotOptimizerHost::ReportContext(const std::string& label, const std::string& text,
                                      const std::string& errorText) {
  const std::string line = errorText + "\nIn " + label + " " + text;
  reports.push_back(label + " " + text + ": " + errorText);
  // The line goes in as an argument because a percent sign in the user's expression would
  // otherwise be read as a format.
  ReportText(Context(), 0, "%s", line.c_str());
}

void PlotOptimizerHost::BackAnnotate(std::vector<ValueChange>& rows) {
  if (rows.empty() || !plot_.ownerDoc) return;
  ValueChangeList list;
  list.Entries = rows.data();
  list.Count = static_cast<int>(rows.size());
  // The qualifier is needed: inside this method the plain name finds the member, not the free
  // function.
  orvx::BackAnnotate(plot_.ownerDoc, list);
  list.Free();
}

}  // namespace orvx
