/*
 * Builds performance plots, where each point is one number taken from a whole branch of an
 * analysis, such as a measured value against a stepped quantity. Rows hold what the user selected,
 * and plot records hold the drawn curves; the two lists are matched by index. GetDocData drives a
 * build: BuildCurves turns rows into records and checks their expressions, then BuildBranchPoints
 * finds the matching analysis branches, computes x and y for each and passes them to StorePoint.
 * Distortion plots take both values from distortion measures instead of the row evaluator. Other
 * functions copy rows to and from the circuit's records, and compile expressions against the
 * stored curves of an analysis.
 */
#include "plots/performance/performance_doc.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "engine/analysis/documents/distortion_block.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/option_table.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/expr_plot.h"
#include "plots/distortion/distortion_measures.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/distortion/distortion_output_record.h"
#include "plots/fourier/fft_doc.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/plot2d/plot_window_record.h"
#include "plots/plot2d/waveform_buffers.h"

namespace orvx {

namespace {
// The labels of a distortion plot, made again after each build (the view
// layer's).
void (*g_distortionLabels)(CPMDoc&) = nullptr;
// Called by GetDocData near the end of a build, but not while a run is active and unpaused. Null
// until the view layer sets it, so it is tested before use.
void (*g_viewSteps)(CPMDoc&) = nullptr;
}  // namespace

namespace {

bool IsDistortion(int type) { return type == kAnalysisHmDistortion || type == kAnalysisImDistortion; }

// The text goes through "%s", so a percent sign in it is printed as it is and never read as a
// format.
void Log(const char* text) {
  if (VerboseLevel()) VerboseLog("%s", text);
}

// The intermodulation Y flags a build completes (first harmonic, IM2, IM3
// and their products, the reference).
std::int32_t CompleteIntermodFlags(std::int32_t f) {
  // The tests build on one another, so their order matters. With f = 0 the first sets 0x40000,
  // which makes the third add 0x200000, and the last adds 0x10000000, giving 0x10240000. A value
  // of just 0x10000 passes through unchanged, and bits already set are never cleared.
  if (!(f & 0x70000)) f |= 0x40000;
  if ((f & 0x20000) && !(f & 0x180000)) f |= 0x100000;
  if ((f & 0x40000) && !(f & 0x1E00000)) f |= 0x200000;
  if (!(f & 0x10000) && !(f & 0x30000000)) f |= 0x10000000;
  return f;
}

// Adds nothing to the base class; it gives StandardRowEvaluator a concrete type to instantiate.
class CompiledRowEvaluator final : public PerformanceRowEvaluator {};

}  // namespace

// ---------------------------------------------------------------- evaluator

namespace {}  // namespace

// Compiles the row's expression into a fresh header and hands it to the curve only on success.
// After a failure the curve still holds whatever was compiled before, so callers must go by the
// returned code and not by the presence of a header.
int PerformanceRowEvaluator::Compile(CPMDoc& document, CThread* context, PerformanceRow& row,
                                     PlotWaveform& curve, int branch, std::string* errors) {
  if (curve.branches.empty()) curve.branches.resize(1);
  auto header = std::make_unique<CRPNHeader>();
  CG2DDoc* analysis = document.AnalysisDocument();
  std::string text;
  const int code = CompileOnAnalysisCurves(context, document.ownerDoc, analysis, document.analysisKind,
                                           row.selection.expression, *header, 0, &text);
  if (code) {
    // Messages of several rows collect in one string, separated by line breaks. When the compiler
    // gives no text, the expression itself stands in, so the user can still tell which row failed.
    if (errors) {
      if (!errors->empty()) *errors += "\r\n";
      *errors += text.empty() ? row.selection.expression : text;
    }
    return code;
  }
  // The performance functions read the branch's curves of the analysis.
  header->document = static_cast<CDoc*>(analysis);
  header->thread = context;
  header->caseIndex = branch;
  // The compiled form sits in the first branch's slot whatever branch was asked for. The branch is
  // carried by caseIndex, so compiling for another branch replaces this header instead of adding
  // one.
  curve.branches[0].compiled[1] = std::move(header);
  return 0;
}

// Needs a successful Compile on the same curve first; without one it returns kPerfRowFailed. On
// any failure *value is left untouched, so the caller has to supply its own fallback.
int PerformanceRowEvaluator::Evaluate(CPMDoc& /*document*/, CThread* context, PerformanceRow& /*row*/,
                                      PlotWaveform& curve, int branch, double* value) {
  if (curve.branches.empty() || !curve.branches[0].compiled[1]) return kPerfRowFailed;
  CRPNHeader& compiled = *curve.branches[0].compiled[1];
  // Set again here because the header may have been compiled for a different branch.
  compiled.caseIndex = branch;
  ComplexValue result{};
  const int code = compiled.gettotal(context ? &context->threadRecord : nullptr, &result);
  if (code) return code;
  *value = result.re;
  return 0;
}

PerformanceRowEvaluator& StandardRowEvaluator() {
  // One instance is shared by the callers; it is created on the first call and lives until the
  // program ends.
  static CompiledRowEvaluator evaluator;
  return evaluator;
}

// ---------------------------------------------------------------- CPDDoc

CPDDoc::CPDDoc() : CG2DDoc(-1, kPlotNoPerformanceTexts) { InitDistortionOutputSettings(distortionOutput); }

CPDDoc::~CPDDoc() {
  // A text window of this document's numeric output outlives it.
  if (const auto& forget = GetPerformanceOutputHooks().forgetDocument) forget(*this);
  // Undoes the listing made by JoinDistortionRuns. Without it the circuit's list would keep a
  // pointer to a destroyed document.
  RemoveDistortionPlot(this);
  FreeRows();
}

void CPDDoc::OnCloseDocument() {
  // The destructor calls the same hook, so a document that is closed and then destroyed is
  // reported twice; the hook has to accept one it has already forgotten.
  if (const auto& forget = GetPerformanceOutputHooks().forgetDocument) forget(*this);
  // Out of the circuit's lists of result windows: its analysis plot walks
  // them when it closes.
  if (ownerDoc) ownerDoc->RemoveResultDocument(this);
  CG2DDoc::OnCloseDocument();
}

// Null when there is no parent plot or when the parent is of another type. Most callers test for
// it; BuildBranchPoints relies on its caller having done so.
CG2DDoc* CPDDoc::AnalysisDocument() const { return dynamic_cast<CG2DDoc*>(parentPlot); }

// Returns the quantity whose values split the given curve into branches, and optionally their
// count. A bad index or an absent analysis gives kQuantityNone with one branch, so the count is at
// least 1 on each path.
int SplittingQuantity(const CPDDoc& document, int curve, int* branches) {
  if (branches) *branches = 1;
  const CG2DDoc* analysis = document.AnalysisDocument();
  if (!analysis || curve < 0 || static_cast<std::size_t>(curve) >= document.rows.size()) return kQuantityNone;
  int quantity = kQuantityNone;
  const int count = CountPlotBranches(*analysis, document.rows[static_cast<std::size_t>(curve)].selection,
                                      false, &quantity);
  if (branches) *branches = std::max(1, count);
  return quantity;
}

// Picks the branch that an export selection points at. The selection is copied into the base part
// of a temporary PerformanceSelection so that IndexOf can find the field of the splitting
// quantity. No such field, a negative choice or one past the last branch gives branch 0: with 3
// branches, 2 is kept and 3 becomes 0.
int ExportedPlotBranch(const CPDDoc& document, int curve, const PlotRowExtra& selection) {
  int branches = 1;
  const int quantity = SplittingQuantity(document, curve, &branches);
  PerformanceSelection chosen;
  static_cast<PlotRowExtra&>(chosen) = selection;
  const std::int32_t* value = chosen.IndexOf(quantity);
  return value && *value >= 0 && *value < branches ? *value : 0;
}

// Appends a row with default settings. Growing the vector can move the rows, so a reference to a
// row taken before this call must not be used after it.
int CPDDoc::AddRow(int analysisType) {
  try {
    rows.emplace_back();
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  PerformanceRow& row = rows.back();
  row.selection.documentKind = kind;
  InitRow(AnalysisDocument(), row, static_cast<int>(rows.size()) - 1, analysisType);
  // Takes the lowest positive id that no earlier row uses: with ids 1, 2 and 4 present the new row
  // gets 3. The new row is left out of the search because its own id is not assigned yet.
  int id = 1;
  while (std::any_of(rows.begin(), rows.end() - 1, [id](const PerformanceRow& r) { return r.rowId == id; }))
    ++id;
  row.rowId = id;
  return 0;
}

void CPDDoc::FreeRows() { rows.clear(); }

// Brings the rows' selections in line with row 0 through EnforceSplitQuantity. GetDocData later
// counts the branches from the first row and applies that count to the others, so BuildCurves
// calls this before it fills any record.
void CPDDoc::NormalizeSelections() {
  CG2DDoc* analysis = AnalysisDocument();
  if (!analysis) return;
  for (std::size_t i = 0; i < rows.size(); ++i)
    EnforceSplitQuantity(*analysis, rows, 0, static_cast<int>(i), false);
}

void CPDDoc::ClearDistortionValues() {
  for (PerformanceRow& r : rows) r.distortionValues.clear();
  FreeAnalysisData();
}

// Reconnects graphic objects to their curves after the records were rebuilt. Objects remember a
// curve by its id, while drawing uses the record's index, which can change when rows are added or
// removed. An object with a negative curve id belongs to no curve and is left alone.
void CPDDoc::RelinkCurveObjects() {
  const auto byId = [this](int id) {
    for (int i = 0; i < recordCount; ++i)
      if (plotRecords[i].aliasId == id) return i;
    return -1;
  };
  for (CNode* node = graphicObjects.head; node;) {
    auto* object = static_cast<PlotGraphicObject*>(node);
    if (object->curveId < 0) {
      node = node->next;
      continue;
    }
    const int first = byId(object->curveId);
    if (first < 0) {
      // Orphaned until its curve comes back.
      object->flags |= kObjHidden;
      node = node->next;
      continue;
    }
    object->flags &= ~kObjHidden;
    object->recordIndex = first;
    // A two-curve object whose second curve is gone falls back to the first for both ends, so
    // recordIndex2 is a valid index whenever the object is shown.
    const int second = object->curveId2 >= 0 ? byId(object->curveId2) : -1;
    if (second < 0) {
      object->curveId2 = object->curveId;
      object->recordIndex2 = first;
    } else {
      object->recordIndex2 = second;
    }
    node = node->next;
  }
}

void CPDDoc::ReleaseForClose() {
  ClearUndo();
  // No plot object is kept beyond its window.
  graphicObjects.FreeAll();
  FreeAnalysisData();
}

// Saves the visible curves' current axis limits in their rows, so that the next build starts from
// them. A row's ranges hold both low ends first, then both high ends. Hidden curves are skipped
// and their rows keep the limits they had.
void CPDDoc::CopyRangesToRows() {
  const auto records = InUseRecords();
  for (std::size_t i = 0; i < records.size() && i < rows.size(); ++i) {
    const PlotWaveform& c = records[i];
    if (c.hidden) continue;
    PerformanceRow& r = rows[i];
    r.ranges[0] = c.rangeLow[0];
    r.ranges[1] = c.rangeLow[1];
    r.ranges[2] = c.rangeHigh[0];
    r.ranges[3] = c.rangeHigh[1];
  }
}

// Reports failure only when the row could not be added. Problems met while the plot is rebuilt do
// not reach the return value; they stay in the rows' error fields and the message text.
int CPDDoc::AddRowAndRebuild(int rescale) {
  if (const int code = AddRow(CurrentAnalysisType())) {
    ReportMessage(nullptr, 2, "PE", static_cast<CWnd*>(nullptr), code);
    return kPerfRowFailed;
  }
  GetDocData(rescale, 0);
  return 0;
}

int CPDDoc::PerformanceValueCount(const PlotWaveform& curve) {
  CG2DDoc* analysis = AnalysisDocument();
  const auto records = Records();
  // The curve must be an element of this document's record array, because its index is found by
  // pointer distance. An index beyond the rows gives a count of 1.
  const std::size_t i = static_cast<std::size_t>(&curve - records.data());
  if (!analysis || i >= rows.size()) return 1;
  return std::max(1, CountPlotBranches(*analysis, rows[i].selection, false, nullptr));
}

// ---------------------------------------------------------------- CPMDoc

CPMDoc::CPMDoc() {
  kind = kKindPerformance;
  flags |= 0x20;
  pointStore.spillName = kSpillNamePerformance;
  // A new plot starts with the performance plots' colours of the
  // preferences, not with the 2D plots' its base took.
  TakeUserPlotDefaults();
}

CPMDoc::~CPMDoc() = default;

// Rebuilds the document's rows from a saved record. Each row is first created with AddRow's
// defaults and then overlaid with what the record holds. A failed AddRow ends the load at once,
// leaving the rows made so far.
int PerformanceDocumentFromRecord(CPMDoc& doc, const PerformanceWindow& record) {
  const int type = doc.analysisKind;
  if (CG2DDoc* analysis = doc.AnalysisDocument()) doc.displayOptions = analysis->displayOptions;
  doc.FreeRows();
  for (const ResultCurve& curve : record.curves) {
    if (const int code = doc.AddRow(type)) return code;
    PerformanceRow& row = doc.rows.back();
    PerformanceSelection& sel = row.selection;
    const PlotExpression& e = curve.expression;
    // What the file leaves out (a zero) keeps the new row's default.
    if (!e.pmExpression.empty()) sel.expression = e.pmExpression;
    if (e.xData) sel.xVariable = e.xData;
    if (e.zData) sel.secondVariable = e.zData;
    const CaseSelection& c = e.cases;
    if (c.tempCase) sel.temperature = c.tempCase;
    if (c.mcCase) sel.monteCarlo = c.mcCase;
    if (c.dcVar2Case) sel.secondSweep = c.dcVar2Case;
    if (c.run) sel.run = c.run;
    for (int k = 0; k < kMaxSteppingCases && k < PlotRowExtra::kStepRows; ++k)
      if (c.stepping[k]) sel.steps[k] = c.stepping[k];
    if (IsDistortion(type)) {
      sel.distortionPlot = 1;
      sel.analysis = type;
      if (e.quantity) sel.distortionXFlags = static_cast<std::int32_t>(e.quantity);
      if (e.quantityY) sel.distortionYFlags = static_cast<std::int32_t>(e.quantityY);
      if (e.waveformBuffer) sel.bufferName = e.bufferName;
      // A harmonic of 0 or less in the record becomes 1, and plot numbers just below are held
      // within 1 to 9, so 0 gives plot 1 and 12 gives plot 9.
      sel.harmonic = std::max(1, e.harmonic);
      sel.namedQuantity = e.designator;
    }
    if (curve.style.lineColor != kNoColor) row.style = curve.style;
    if (!curve.alias.empty()) row.alias = curve.alias;
    row.plotGroup = std::clamp(curve.plotNumber, 1, 9);
    row.autoScale[0] = curve.autoScaleX;
    row.autoScale[1] = curve.autoScaleY;
    // A negative value means the record does not fix the scale. The row then keeps its default,
    // which RowToCurve may resolve from the data when it is negative as well.
    if (curve.linearX >= 0) row.xLinear = curve.linearX;
    if (curve.linearY >= 0) row.yLinear = curve.linearY;
    // Fixed axes keep the file's extents (X from, Y from, X to, Y to).
    if (!curve.autoScaleX) row.ranges[0] = curve.rangeMin[0], row.ranges[2] = curve.rangeMax[0];
    if (!curve.autoScaleY) row.ranges[1] = curve.rangeMin[1], row.ranges[3] = curve.rangeMax[1];
  }
  doc.extraText = record.window.title;
  doc.listSwitch = record.window.autoTitle ? 1 : 0;
  TakePlotWindowRecord(record.window, doc);
  if (IsDistortion(type) && record.window.labelColorBackground != kNoColor)
    doc.labelBackground = record.window.labelColorBackground;
  // A record without curves is a new plot's one row.
  if (doc.rows.empty()) return doc.SetUp();
  return 0;
}

// The reverse of PerformanceDocumentFromRecord. It replaces the record's curves but updates the
// rest of the record in place, and the distortion part is written only for the distortion types.
void PerformanceRecordFromDocument(PerformanceWindow& record, const CPMDoc& doc) {
  const int type = doc.analysisKind;
  record.analysisKind = type;
  record.curves.clear();
  for (const PerformanceRow& row : doc.rows) {
    ResultCurve* curve = record.AddCurve(kDocKindPerformance);
    // When the record can take no more curves the remaining rows are not written; the loop stops
    // without an error.
    if (!curve) break;
    PlotExpression& e = curve->expression;
    ResetPlotExpression(e, type);
    const PerformanceSelection& sel = row.selection;
    e.pmExpression = sel.expression;
    e.xData = sel.xVariable;
    e.zData = sel.secondVariable;
    CaseSelection& c = e.cases;
    c.tempCase = sel.temperature;
    c.mcCase = sel.monteCarlo;
    c.dcVar2Case = sel.secondSweep;
    c.run = sel.run;
    for (int k = 0; k < kMaxSteppingCases && k < PlotRowExtra::kStepRows; ++k) c.stepping[k] = sel.steps[k];
    if (IsDistortion(type)) {
      e.quantity = static_cast<std::uint32_t>(sel.distortionXFlags);
      e.quantityY = static_cast<std::uint32_t>(sel.distortionYFlags);
      e.waveformBuffer = sel.bufferName.empty() ? 0 : 1;
      e.bufferName = sel.bufferName;
      e.harmonic = sel.harmonic;
      e.designator = sel.namedQuantity;
    }
    curve->style = row.style;
    curve->alias = row.alias;
    curve->numOutOrder = row.numOutOrder;
    curve->enable = row.hidden ? 0 : 1;
    curve->plotNumber = row.plotGroup;
    curve->autoScaleX = row.autoScale[0];
    curve->autoScaleY = row.autoScale[1];
    curve->linearX = row.xLinear;
    curve->linearY = row.yLinear;
    curve->rangeMin[0] = row.ranges[0];
    curve->rangeMin[1] = row.ranges[1];
    curve->rangeMax[0] = row.ranges[2];
    curve->rangeMax[1] = row.ranges[3];
  }
  record.window.title = doc.extraText;
  record.window.autoTitle = doc.listSwitch ? 1 : 0;
  GivePlotWindowRecord(doc, record.window);
  // Assigned after GivePlotWindowRecord so that this value stands whatever that call put there.
  // Plots other than distortion store kNoColor.
  record.window.labelColorBackground = IsDistortion(type) ? doc.labelBackground : kNoColor;
  if (!IsDistortion(type)) return;
  // The numeric output and the intermodulation display, as the sheet keeps
  // them in the circuit's record.
  const std::vector<std::uint32_t> products = DistortionCurveCodes(doc);
  StoreDistortionOutputRecord(doc.distortionOutput, record, static_cast<int>(products.size()));
  if (type == kAnalysisImDistortion) {
    record.products = products;
    record.showIM2Intercept = doc.intermodDisplay[kShowIP2] ? 1 : 0;
    record.showIM3Intercept = doc.intermodDisplay[kShowIP3] ? 1 : 0;
    record.showCompressionPoint = doc.intermodDisplay[kShowP1dB] ? 1 : 0;
  }
}

// Gives a new document its starting rows. It is meant for a document without rows: the settings
// below pair the recorded curve codes with the rows by index from 0, so rows already present would
// shift them.
int CPMDoc::SetUp() {
  CG2DDoc* analysis = AnalysisDocument();
  const int type = analysisKind;
  if (analysis) displayOptions = analysis->displayOptions;
  // An intermodulation plot has the curves its circuit's record keeps,
  // else three.
  const std::vector<std::uint32_t> recorded = DistortionCurvesOfCircuit(*this);
  const int count =
      type == kAnalysisImDistortion ? (recorded.empty() ? 3 : static_cast<int>(recorded.size())) : 1;
  for (int i = 0; i < count; ++i)
    if (const int code = AddRow(type)) {
      ReportMessage(nullptr, 2, "PE", static_cast<CWnd*>(nullptr), code);
      return kPerfRowFailed;
    }
  if (!IsDistortion(type)) return 0;
  const CaseDimensions d = analysis ? DocumentCaseDimensions(*analysis) : CaseDimensions{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& row = rows[i];
    // Only the first stepped quantity in use is set to plot every value; the loop ends there and
    // later ones keep their defaults. Step row 50 is passed over for intermodulation plots.
    for (int k = 0; k < kCaseStepRows; ++k) {
      if (!d.stepBound[k] || (k == 50 && type == kAnalysisImDistortion)) continue;
      row.selection.steps[k] = kSelectEvery;
      break;
    }
    row.xLinear = 1;
    row.yLinear = type == kAnalysisImDistortion ? 1 : 0;
    row.style.dataPointStyle = 0;
    // -1 means undecided. BuildBranchPoints settles it at the first build: 1 when more than one
    // quantity varies, else 0.
    row.style.rainbow = -1;
    if (type == kAnalysisImDistortion)
      row.selection.distortionYFlags =
          recorded.empty() ? kIntermodRowFlags[i] : static_cast<std::int32_t>(recorded[i]);
  }
  JoinDistortionRuns();
  return 0;
}

void CPMDoc::JoinDistortionRuns() {
  const int type = analysisKind;
  if (!IsDistortion(type)) return;
  InitDistortionBlock(*this, type);
  // Defaults go in first and the circuit's own settings are laid over them; in the other order the
  // defaults would wipe out what the circuit keeps.
  SetDefaultDistortionOutput(distortionOutput, type);
  TakeDistortionOutputOfCircuit(*this);
  // Every distortion plot a run makes is listed with its circuit, for the
  // writes after a run and the batch check.
  CG2DDoc* analysis = AnalysisDocument();
  CCTDoc* circuit = analysis && analysis->ownerDoc ? analysis->ownerDoc : ownerDoc;
  if (circuit) AddDistortionPlot(circuit, type, this);
}

// Fills one plot record from its row. It can also change the row: a stepped X variable that is not
// in use may be replaced below, so the row and the axis text agree afterwards.
void CPMDoc::RowToCurve(PlotWaveform& c, PerformanceRow& row, bool autoscale, bool rescale) {
  CG2DDoc* analysis = AnalysisDocument();
  const PerformanceSelection& s = row.selection;
  c.hidden = row.hidden;
  c.plotGroup = row.plotGroup;
  c.plotNumber = row.plotGroup;
  c.rowIndex = -1;
  c.style = row.style;
  c.digital = 0;
  c.curveFlags = row.numOutSwitch ? 1 : 4;
  const int source = analysis ? CurveOfExpression(*analysis, row.selection, false) : -1;
  const PlotWaveform* src = source >= 0 ? &analysis->plotRecords[source] : nullptr;
  int xLinear = row.xLinear;
  // A negative setting means the X scale follows the data. The source curve's own X takes that
  // curve's scale, plain quantities are linear, and a stepped quantity looks at how it is stepped.
  if (xLinear < 0) {
    const int x = s.xVariable;
    if (x == kQuantityCurveX && src) {
      xLinear = src->axisLinear[0];
    } else if (x < kQuantityStep) {
      xLinear = 1;
    } else {
      int k = x - kQuantityStep;
      const CaseDimensions d = analysis ? DocumentCaseDimensions(*analysis) : CaseDimensions{};
      // The chosen step may no longer exist in this analysis. The first one in use then takes
      // over: with step 4 unused and step 1 in use, the row's X variable becomes kQuantityStep +
      // 1. With none in use, k ends at kCaseStepRows and the row is unchanged.
      if (k >= kCaseStepRows || !d.stepBound[k]) {
        for (k = 0; k < kCaseStepRows && !d.stepBound[k]; ++k) {
        }
        if (k < kCaseStepRows) row.selection.xVariable = kQuantityStep + k;
      }
      // The record is read only after k has been checked against the list's size; an unknown step
      // gives 0, a scale that is not linear.
      const bool known = analysis && analysis->stepping && k < kCaseStepRows &&
                         static_cast<std::size_t>(k) < analysis->stepping->records.size();
      xLinear = known && (analysis->stepping->records[static_cast<std::size_t>(k)].flags & 0x42) ? 1 : 0;
    }
  }
  c.axisLinear[0] = xLinear;
  // The row's own setting wins, then the Y scale of the curve the expression reads, and linear
  // when there is no such curve.
  c.axisLinear[1] = row.yLinear >= 0 ? row.yLinear : src ? src->axisLinear[1] : 1;
  for (int a = 0; a < 2; ++a) {
    c.rangeLow[a] = row.ranges[a];
    c.rangeHigh[a] = row.ranges[a + 2];
    // A rescale request makes both axes automatic even for rows with fixed limits. Otherwise the
    // row and the caller must both ask for it.
    c.autoScale[a] = (row.autoScale[a] && autoscale) || rescale ? kAxisAutomatic : kAxisNotAutomatic;
  }
  ResetExtents(c.extents);
  for (int t = 0; t < kPlotFormatTypes; ++t)
    for (int a = 0; a < 2; ++a) c.numberFormats[t][a] = row.formats[t][a];
  std::string xtext, ytext;
  // Read after the X variable has been settled above, so the label names the quantity that is
  // really plotted.
  row.selection.AxisTexts(analysis, &xtext, ytext);
  c.expressionText[0] = c.label[0] = xtext;
  c.expressionText[1] = c.label[1] = ytext;
  c.alias = row.alias;
  c.numOutOrder = row.numOutOrder;
  c.numOutPrintY = row.numOutSwitch;
  c.words[2] = row.numOutSwitch;  // the X column's switch
  c.rowId = row.rowId;
}

// Makes one plot record per row and compiles the expressions once to find errors early. It goes on
// after a bad row, so the messages of several rows can be collected, and returns the first
// failure. With checkOnly set the expressions are not compiled.
int CPMDoc::BuildCurves(int checkOnly, std::string* errors) {
  CG2DDoc* analysis = AnalysisDocument();
  const int type = analysisKind;
  if (rows.empty()) {
    DestroyPlotRecords();
    recordCount = recordTotal = 0;
    return 0;
  }
  if (AllocPlotRecords(&plotRecords, &recordTotal, static_cast<std::int32_t>(rows.size())))
    return kErrOutOfMemory;
  recordCapacity = recordCount = recordTotal;
  if (pages.empty()) AddPage();
  pages.resize(1);
  NormalizeSelections();
  const bool runActive = analysis && analysis->runFlag.load() != 0;
  // Nothing of the analysis is stored yet: the rows are left as they are.
  const bool unstored = analysis && !analysis->probeMode && analysis->recordCount > 0 &&
                        analysis->plotRecords[0].firstPoint.empty();
  int result = 0;
  bool told = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PerformanceRow& row = rows[i];
    row.error = 0;
    if (analysis) row.selection.Clamp(DocumentCaseDimensions(*analysis));
    if (row.style.curveKind == -1) row.style.curveKind = 0;
    // A distortion row's X variable is not a free choice: it follows from bit 0x1 of its X flags
    // and is set again at each build.
    if (IsDistortion(type))
      row.selection.xVariable =
          (row.selection.distortionXFlags & 0x1) ? kQuantityStep + 50 : kQuantityStep + 51;
    // The X quantity no longer varies in this analysis, so a replacement is sought: temperature,
    // Monte Carlo, run and second sweep in that order, then the default stepped quantity. The row
    // is changed only if the analysis has curves.
    if (analysis && !unstored && XVariableMissing(*analysis, row.selection.xVariable)) {
      int chosen = kQuantityNone;
      for (const int q : {kQuantityTemperature, kQuantityMonteCarlo, kQuantityRun, kQuantitySecondSweep})
        if (!XVariableMissing(*analysis, q)) {
          chosen = q;
          break;
        }
      if (chosen == kQuantityNone) {
        const int first = DefaultXVariable(analysis);
        if (first >= kQuantityStep) chosen = first;
      }
      if (chosen != kQuantityNone) {
        if (analysis->recordCount > 0) row.selection.xVariable = chosen;
      } else {
        // Shown at most once per build, however many rows lack a varied quantity, and not at all
        // while the report host is quiet.
        if (!told && Services::ReportHost().QuietCounter(0) == 0) {
          char text[400];
          LoadResText(text, sizeof text, kMsgNoVariedQuantity);
          ReportMessage(nullptr, 0, "%SZ", text);
        }
        told = true;
        if (!result) result = kPerfRowFailed;
      }
    }
    if (row.hidden != 1) row.hidden = 0;
    const bool autoscale = runActive || (analysis && analysis->NeedsAutoScale());
    RowToCurve(plotRecords[i], row, autoscale, rescaleFlag != 0);
    if (type == kAnalysisImDistortion)
      row.selection.distortionYFlags = CompleteIntermodFlags(row.selection.distortionYFlags);
    if (!IsDistortion(type) && !checkOnly && analysis && analysis->recordCount > 0 && !row.hidden &&
        !row.error && row.selection.bufferName.empty()) {
      CThread* context = GetDocThread(ownerDoc);
      // Compiled for branch 0 just to catch errors before any point is computed. BuildBranchPoints
      // compiles again for each branch, since that branch's run values can differ.
      const int code = evaluator->Compile(*this, context, row, plotRecords[i], 0, errors);
      if (code && !unstored) {
        row.error = code;
        if (!result) result = code;
      }
    }
  }
  SetupScales();
  return result;
}

// Appends a point to one branch of a curve. The branches lie one after another in the same two
// columns, so a point for an earlier branch is inserted in the middle. Example: branch 0 holds
// points 0 to 2 and branch 1 points 3 to 5. A new point for branch 0 goes to 3, the old 3 to 5
// move to 4 to 6, and branch 1 then spans 4 to 6.
bool CPMDoc::StorePoint(int curve, int branch, double x, double y, bool valid) {
  PlotWaveform& c = plotRecords[curve];
  const std::size_t b = static_cast<std::size_t>(branch);
  // -1 marks a branch that has no place in the columns yet; its first point goes after the last
  // stored one.
  if (c.firstPoint.size() <= b) c.firstPoint.resize(b + 1, -1);
  if (c.lastPoint.size() <= b) c.lastPoint.resize(b + 1, -1);
  const bool empty = c.firstPoint[b] < 0 || c.lastPoint[b] < c.firstPoint[b];
  const int at = empty ? (c.firstPoint[b] >= 0 ? c.firstPoint[b] : c.currentPoint + 1) : c.lastPoint[b] + 1;
  // The later branches' points move up by one to make room.
  for (int p = c.currentPoint; p >= at; --p)
    for (const int column : {c.xColumn, c.yColumn}) {
      const double v = *GetPointValue(nullptr, column, p);
      if (!SetPointValue(nullptr, column, p + 1, &v)) return false;
    }
  if (!SetPointValue(nullptr, c.xColumn, at, &x) || !SetPointValue(nullptr, c.yColumn, at, &y)) return false;
  for (std::size_t k = 0; k < c.firstPoint.size() && k < c.lastPoint.size(); ++k)
    if (k != b && c.firstPoint[k] >= at) {
      ++c.firstPoint[k];
      ++c.lastPoint[k];
    }
  c.firstPoint[b] = empty ? at : c.firstPoint[b];
  c.lastPoint[b] = at;
  ++c.currentPoint;
  // Points that could not be computed are stored but do not widen the automatic range. Neither do
  // values of 0 or less on an axis that is not linear.
  if (valid) {
    CurveExtents& e = c.extents;
    if (c.axisLinear[0] || x > 0) {
      e.minX = std::min(e.minX, x);
      e.maxX = std::max(e.maxX, x);
    }
    if (c.axisLinear[1] || y > 0) {
      e.minY = std::min(e.minY, y);
      e.maxY = std::max(e.maxY, y);
    }
  }
  return true;
}

// Adds the points of curve L for plot branch J. It requires an analysis document and a record for
// row L. The choice of branch J is written into the row's selection for the duration of the work
// and taken out again at the end.
int CPMDoc::BuildBranchPoints(int L, int J, int quantity, CThread* context, bool showProgress) {
  CG2DDoc& analysis = *AnalysisDocument();
  PerformanceRow& row = rows[static_cast<std::size_t>(L)];
  PerformanceSelection& s = row.selection;
  PlotWaveform& c = plotRecords[L];
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  if (row.style.rainbow == -1) row.style.rainbow = VariedQuantityCount(analysis) > 1 ? 1 : 0;
  c.style.rainbow = row.style.rainbow;
  auto pointsOf = [&](int branch) {
    const std::size_t b = static_cast<std::size_t>(branch);
    if (b >= c.firstPoint.size() || b >= c.lastPoint.size() || c.firstPoint[b] < 0) return 0;
    return std::max(0, c.lastPoint[b] - c.firstPoint[b] + 1);
  };
  if (!s.bufferName.empty()) {
    WaveformBufferStore& store = GetWaveformBuffers();
    // The store stays locked while its points are copied, so the buffer cannot change or vanish
    // meanwhile. A branch that already has points is not copied twice, and an unknown buffer name
    // gives no points and no error.
    std::lock_guard<std::mutex> hold(store.lock);
    const int index = store.FindBufferByName(s.bufferName);
    if (index < 0 || pointsOf(J) > 0) return 0;
    const WaveformBuffer& buffer = store.buffers[static_cast<std::size_t>(index)];
    c.axisLinear[0] = buffer.scaleModes[0];
    c.axisLinear[1] = buffer.scaleModes[1];
    for (const BufferPoint& p : buffer.points)
      if (!StorePoint(L, J, p.x, p.y, true)) return kErrOutOfMemory;
    return 0;
  }
  int result = 0;
  try {
    if (quantity != kQuantityNone) SelectBranch(analysis, this, s, J, quantity);
    // "Any value" matches every value of its quantity.
    PerformanceSelection probe = s;
    // Done on a copy so that the row keeps the user's "any value" setting; only the resulting list
    // of branches is taken back into the selection.
    for (const int q : {kQuantityTemperature, kQuantityMonteCarlo, kQuantityRun, kQuantitySecondSweep})
      if (*probe.IndexOf(q) == kSelectAny) *probe.IndexOf(q) = kSelectEvery;
    for (std::int32_t& step : probe.steps)
      if (step == kSelectAny) step = kSelectEvery;
    const int matched = probe.ListBranches(analysis, d, s.xVariable, 0);
    s.lists[0] = probe.lists[0];
    s.listCount[0] = probe.listCount[0];
    if (matched > 0) {
      const int source = CurveOfExpression(analysis, s, false);
      const PlotWaveform* src = source >= 0 ? &analysis.plotRecords[source] : nullptr;
      if (row.error) c.hidden = 1;
      MathGuardScope guard(context ? &context->threadRecord : nullptr);
      const std::vector<std::int32_t>& list = s.lists[0];
      for (std::size_t i = 0; i < list.size(); ++i) {
        const int b = list[i];
        // Positions below the number of stored points count as done, which lets an incremental
        // build add just the new ones. With two points stored and three branches listed, only the
        // third is computed.
        if (static_cast<int>(i) < pointsOf(J)) continue;
        if (analysis.branches[static_cast<std::size_t>(b)].code != 0) continue;
        if (src) {
          const std::size_t sb = static_cast<std::size_t>(b);
          // The curve that the expression reads has no points in this branch, so there is nothing
          // to measure yet.
          if (sb >= src->firstPoint.size() || sb >= src->lastPoint.size() ||
              src->lastPoint[sb] < src->firstPoint[sb])
            continue;
        }
        if (c.hidden || row.error) continue;
        if (showProgress && src && src->currentPoint > kProgressPointThreshold) {
          const std::size_t sb = static_cast<std::size_t>(b);
          const double first = sb < src->firstPoint.size() ? src->firstPoint[sb] : 0;
          // Estimates progress from where the branch starts in the source data: a start at point
          // 4999 with currentPoint at 20000 shows 25%.
          const int percent = static_cast<int>((first + 1) / src->currentPoint * 100);
          char prompt[400];
          std::snprintf(prompt, sizeof prompt, "Preparing data points for graph %s %d%% complete.",
                        c.expressionText[1].c_str(), percent);
          Services::Status().SetPrompt(prompt);
        }
        // The fallback of 1 stays drawable on a logarithmic axis. A failed point is still stored
        // with it, which keeps the count of stored points moving along with the list of branches.
        double x = 1, y = 1;
        bool valid = true;
        if (IsDistortion(analysisKind)) {
          if (EvalDistMeasureAt(analysis, &x, b, static_cast<std::uint32_t>(s.distortionXFlags), 0))
            valid = false;
          if (EvalDistMeasureAt(analysis, &y, b, static_cast<std::uint32_t>(s.distortionYFlags),
                                s.harmonic)) {
            valid = false;
            y = 1;
          }
          const std::int32_t f = s.distortionYFlags;
          if (analysisKind == kAnalysisImDistortion && (f & 0x60000) && (f & 0x4000) && (f & 0xC0)) {
            if (row.distortionValues.size() <= static_cast<std::size_t>(J))
              row.distortionValues.resize(J + 1);
            DistortionPointValues& v = row.distortionValues[static_cast<std::size_t>(J)];
            v.yFlags = f;
            double q[3] = {0, 0, 0};
            EvalDistMeasureAt(analysis, &q[0], b, static_cast<std::uint32_t>((f & 0x600) | 0x50), 0);
            EvalDistMeasureAt(analysis, &q[1], b, static_cast<std::uint32_t>((f & 0x600) | 0x90), 0);
            EvalDistMeasureAt(analysis, &q[2], b, static_cast<std::uint32_t>(f), 0);
            // Three values are appended per computed branch in the order above, so the second
            // branch's values start at index 3.
            v.values.insert(v.values.end(), q, q + 3);
          }
        } else {
          x = BranchQuantityValue(analysis, b, s.xVariable);
          // Must come before Compile, so that the expression is compiled with the values this
          // branch ran with.
          ++evaluations;
          // The branch's TSTART, TMAX and stepped .define values.
          if (branchRunValues_ && context) SelectRunValues(*context, *branchRunValues_, analysis, b);
          int code = evaluator->Compile(*this, context, row, c, b, nullptr);
          if (code) {
            row.error = code;
            valid = false;
          } else if ((code = evaluator->Evaluate(*this, context, row, c, b, &y)) != 0) {
            valid = false;
            y = 1;
          }
          if (!valid) y = 1;
        }
        // A probe of the analysis shows its own values only.
        if (analysis.probeMode == 1) continue;
        if (!StorePoint(L, J, x, y, valid)) {
          result = kErrOutOfMemory;
          break;
        }
      }
      guard.Check();
    }
  } catch (std::exception& e) {
    if (dynamic_cast<CMathErrorStr*>(&e)) AppendErrorStack(e, "CPMDoc::GetDocData");
    std::string text;
    GetExceptionText(text, e);
    ReportMessage(nullptr, 0, "PF", static_cast<CWnd*>(nullptr), text.c_str());
    row.error = kPerfRowFailed;
    result = kPerfRowFailed;
  }
  // Reached after an exception too, because the handler above does not return. Otherwise the row
  // would stay fixed to branch J and the next count of branches would be wrong.
  if (quantity != kQuantityNone) ResetBranchQuantity(analysis, s, quantity);
  s.FreeList(0);
  return result;
}

// Rebuilds the plot, or extends it during a run. It returns the first error met, also when the
// other curves were built and drawn. The context's runPlotDocument is replaced during the build,
// so each way out after that point has to put the old one back.
int CPMDoc::GetDocData(int rescale, int skipCheck) {
  messageText.clear();
  RemoveMessageObjects();
  if (Services::ReportHost().WorstCaseRecording()) return 0;
  CG2DDoc* analysis = AnalysisDocument();
  std::unique_ptr<CThread> temporary(new (std::nothrow) CThread());
  if (!temporary) return kErrOutOfMemory;
  Log("PMDoc start GetDocData\n");
  const bool runActive = analysis && analysis->runFlag.load() != 0;
  if (runActive) changedFlag = 1;
  CThread* context = GetDocThread(ownerDoc);
  if (!context) {
    // Without a circuit the program's default options rule the functions.
    ApplyDefaultOptions(temporary->options, 1);
    context = temporary.get();
  }
  CG2DDoc* const savedPlot = context->runPlotDocument;
  context->runPlotDocument = analysis;
  if (pages.empty()) AddPage();
  // A finished (or paused) run's branches are each computed with their own
  // run values; the context's come back when the build ends.
  SavedRunValues runValues;
  // Restores the run values on every way out, early returns included. branchRunValues_ also tells
  // whether they were saved at all. The object is declared after the temporary context and the
  // saved values, so it is destroyed before them and its references stay valid.
  struct RunValuesScope {
    CPMDoc& doc;
    CThread& context;
    SavedRunValues& saved;
    ~RunValuesScope() {
      if (doc.branchRunValues_) RestoreRunValues(context, saved);
      doc.branchRunValues_ = nullptr;
    }
  } restore{*this, *context, runValues};
  // Not done while a run is active and unpaused: the run's own values are then in use in the
  // context and must not be switched from branch to branch.
  if (analysis && (!runActive || RunFlags().runPaused.load() != 0)) {
    SaveRunValues(*context, runValues);
    branchRunValues_ = &runValues;
  }
  Log("PMDoc s0 GetDocData\n");

  // Existing points are kept only if there is one record per row, each curve already has a branch
  // and at least one point is stored. A changed number of rows or a still empty plot leads to a
  // full build.
  bool incremental = (runActive || (analysis && analysis->KeepsRunData())) && recordCount > 0 &&
                     static_cast<std::size_t>(recordCount) == rows.size();
  if (incremental) {
    bool anyPoints = false;
    for (const PlotWaveform& c : InUseRecords()) {
      if (c.firstPoint.empty()) incremental = false;
      if (c.currentPoint >= 0) anyPoints = true;
    }
    incremental = incremental && anyPoints;
  }
  int result = 0;
  if (incremental) {
    outputOrder.clear();
    // A curve without points is hidden with 99 at the end of a build. It is shown again here so
    // that it can receive points now; rows hidden with 1 stay hidden.
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].hidden != 1) rows[i].hidden = plotRecords[i].hidden = 0;
  } else {
    ClearDistortionValues();
    std::string errors;
    result = BuildCurves(skipCheck, &errors);
    if (result) {
      if (!skipCheck) FreeAnalysisData();
      messageText = errors;
      ShowMessageText(errors);
      context->runPlotDocument = savedPlot;
      Log("PMDoc exit GetDocData\n");
      return result;
    }
  }
  Log("PMDoc s1 GetDocData\n");
  titlePrefix = PerformanceTitlePrefix(analysisKind);
  const bool showProgress = Services::ReportHost().QuietCounter(0) == 0;
  const std::string savedPrompt = Services::Status().CurrentPrompt();
  if (!incremental) {
    if ((result = PrepareRunStorage(0, -1)) != 0) {
      context->runPlotDocument = savedPlot;
      return result;
    }
    // -1 means no point is stored, so the first StorePoint writes at index 0.
    for (PlotWaveform& c : Records()) c.currentPoint = -1;
  }
  BeginViewDrawing();
  if (!incremental && recordCount > 0) BeginBranch(nullptr);
  int quantity = kQuantityNone;
  // The first row decides the number of branches and the quantity that splits them, and the curves
  // are all built to that pattern.
  const int count =
      analysis && !rows.empty() ? CountPlotBranches(*analysis, rows[0].selection, false, &quantity) : 0;
  if (analysis && analysis->recordCount > 0)
    for (int J = 0; J < count; ++J) {
      // An incremental build finds most branches already there; a new one is begun only when J
      // goes beyond them.
      if (J > 0 && branches.size() <= static_cast<std::size_t>(J)) BeginBranch(nullptr);
      for (int L = 0; L < recordCount && static_cast<std::size_t>(L) < rows.size(); ++L) {
        const int code = BuildBranchPoints(L, J, quantity, context, showProgress);
        // A failing curve does not stop the others; only the first code is remembered.
        if (code && !result) result = code;
      }
    }
  Log("PMDoc s2 GetDocData\n");
  context->runPlotDocument = savedPlot;
  if (savedPrompt.empty())
    Services::Status().ClearPrompt();
  else
    Services::Status().SetPrompt(savedPrompt);
  // Has to follow the point loop, since only then is it known which curves stayed empty.
  for (PlotWaveform& c : InUseRecords())
    if (!c.hidden && c.currentPoint < 0) c.hidden = 99;
  RenumberPlots();
  if ((!runActive || RunFlags().runPaused.load() != 0) && g_viewSteps) g_viewSteps(*this);
  ComputeAutomaticRanges();
  if (rescale) InvalidateViews(-1, true);
  EndViewDrawing();
  if (!rescale && analysis && analysis->recordCount == 0) EraseAllViews();
  // A row may have failed while its points were computed without making the build fail, so its
  // error is passed on here.
  if (!result)
    for (const PerformanceRow& r : rows)
      if (r.error) {
        result = r.error;
        break;
      }
  // A rescale request serves one build only. Early returns leave it set for the next attempt.
  rescaleFlag = 0;
  if (IsDistortion(analysisKind) && g_distortionLabels) g_distortionLabels(*this);
  Log("PMDoc exit GetDocData\n");
  return result;
}

// Refits only the axes whose rows ask for automatic scaling. Fixed axes keep their limits, and
// nothing is redrawn if no axis qualifies.
void CPMDoc::FitAutomaticAxes(int redraw) {
  bool any = false;
  for (int i = 0; i < recordCount && static_cast<std::size_t>(i) < rows.size(); ++i)
    for (int a = 0; a < 2; ++a)
      if (rows[static_cast<std::size_t>(i)].autoScale[a]) {
        plotRecords[i].autoScale[a] = kAxisAutomatic;
        any = true;
      }
  if (any) RescaleAll(1, redraw);
}

void SetDistortionLabelsHook(void (*labels)(CPMDoc& document)) { g_distortionLabels = labels; }
void SetPerformanceViewStepsHook(void (*steps)(CPMDoc& document)) { g_viewSteps = steps; }

// Takes the newest point off each curve's last branch. A branch always keeps at least one point,
// so a single-point branch is left as it is.
void DropLastPoint(CANDoc& document) {
  // An FFT window's points are a whole run's spectrum: it loses the run.
  if (auto* fft = dynamic_cast<CFFTDoc*>(&document)) {
    fft->DropLastRun();
    return;
  }
  auto* plot = dynamic_cast<CG2DDoc*>(&document);
  if (!plot || plot->branches.empty()) return;
  const std::size_t b = plot->branches.size() - 1;
  for (PlotWaveform& c : plot->InUseRecords()) {
    if (b >= c.firstPoint.size() || b >= c.lastPoint.size() || c.firstPoint[b] < 0) continue;
    if (c.lastPoint[b] - c.firstPoint[b] + 1 <= 1) continue;
    // The document's end moves back only if this branch ends the stored data. With a branch at 10
    // to 14 and currentPoint at 14, both ends become 13.
    if (c.currentPoint == c.lastPoint[b]) --c.currentPoint;
    --c.lastPoint[b];
  }
}

// Registers the function with the run lifecycle; the hook is not set until this has been called.
void InstallPerformanceDocuments() { LifecycleHooks().dropLastPoint = DropLastPoint; }

// Compiles text so that it can read an analysis's stored curves. Success gives 0 and a usable
// header; a failure gives the code and, if asked for, a message ready to show.
int CompileOnAnalysisCurves(CThread* context, CCTDoc* circuit, CAPDoc* analysis, int analysisKind,
                            std::string_view text, CRPNHeader& header, unsigned flags, std::string* error) {
  AnalysisCurveTexts plot(analysis, context, circuit);
  int code = 0;
  {
    CExpr e(context);
    // The clamp keeps the shift below within the bits for types 0 to 7, so an unexpected type
    // cannot produce an odd mask.
    const int type = std::clamp(analysisKind, 0, 7);
    e.Init(flags, circuit, text, &header, (1 << type) | 0x40, 2112);
    e.quiet = true;
    e.plot = &plot;
    e.acType = type == kAnalysisAC || type == kAnalysisStability;
    code = e.setuprpn();
    e.Reset();
  }
  // A condition's part equal to a curve's expression reads that curve's
  // stored points at each point the function looks at; a run-time
  // quantity that no curve stores cannot be evaluated after the run.
  std::string name;
  // Once one condition fails the rest are skipped, so name still holds the operand that caused the
  // error.
  for (auto& condition : header.branches)
    if (!code && condition) code = condition->ReplaceCurveReferences(plot, kOpCurveRef, &name, -1, -1);
  if (code == kErrRunTimeOperand) {
    char format[200];
    LoadResText(format, sizeof format, kErrRunTimeOperand);
    std::string message = format;
    if (message.rfind("%E", 0) == 0) message.erase(0, 2);
    // The first "%s" is filled with the operand's name and the next with the whole expression,
    // each search taking the first mark still left.
    for (const std::string& part : {name, std::string(text)}) {
      const std::size_t at = message.find("%s");
      if (at != std::string::npos) message.replace(at, 2, part);
    }
    header.errorText = message;
  }
  if (code && error) {
    std::string message = header.errorText;
    // The compiler's mark of an error or warning text is not shown.
    if (message.size() >= 2 && message[0] == '#' && (message[1] == 'E' || message[1] == 'W'))
      message.erase(0, 2);
    *error = message;
  }
  return code;
}

int AnalysisCurveTexts::AddCurve(std::string_view yText) {
  return RegisterDerivedCurve(context_, circuit_, analysis_, yText);
}

// Adds an expression as an extra curve of the analysis and returns its number, or -1 if it cannot
// be used. The numbers follow the stored curves: with 3 stored curves the second derived one is
// number 4, an index into derivedCurves after subtracting recordCount, not into plotRecords.
int RegisterDerivedCurve(CThread* context, CCTDoc* circuit, CAPDoc* analysis, std::string_view text) {
  if (!analysis) return -1;
  auto y = std::make_shared<CRPNHeader>();
  // Not listed in the error window, no dialog: the caller reports the
  // argument it could not use.
  constexpr unsigned kQuiet = 0x42;
  if (CompileOnAnalysisCurves(context, circuit, analysis, analysis->analysisKind, text, *y, kQuiet, nullptr) != 0)
    return -1;
  // Its parts equal to a stored curve read that curve; a run-time quantity
  // no curve stores cannot be read after the run.
  AnalysisCurveTexts curves(analysis, context, circuit);
  std::string name;
  if (y->ReplaceCurveReferences(curves, kOpCurveRef, &name, -1, -1) != 0) return -1;
  int source = -1;
  // The first stored curve the expression reads becomes its source. The curve's number lies above
  // the lowest bit of the node's index, so an index of 5 means curve 2. An expression that reads
  // no stored curve is refused.
  for (const RPNNode* node : y->Nodes())
    if (node->op == kOpCurveRef) {
      source = static_cast<int>(node->index >> 1);
      break;
    }
  if (source < 0 || source >= analysis->recordCount) return -1;
  y->document = static_cast<CDoc*>(analysis);
  y->thread = context;
  auto& derived = analysis->derivedCurves;
  // The same text reuses its entry, so registering it again returns the same number and the list
  // does not grow; the entry only receives the newly compiled form.
  std::size_t i = 0;
  while (i < derived.size() && derived[i].text != text) ++i;
  if (i == derived.size()) derived.push_back({std::string(text), source, y});
  derived[i].source = source;
  derived[i].y = std::move(y);
  return analysis->recordCount + static_cast<int>(i);
}

}  // namespace orvx
