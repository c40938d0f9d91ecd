#include "plots/measurements/measurement_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "expr/compiler/rpn_header.h"
#include "plots/numeric_output/measure_values.h"
#include "plots/performance/analysis_curve_texts.h"
#include "plots/performance/live_value_text.h"
#include "plots/performance/performance_call.h"
#include "plots/performance/performance_context.h"

namespace orvx {
namespace {

constexpr unsigned kCellFormatFlags = 0x202;
constexpr std::size_t kCellBufferSize = 350;

const char kStabilityColumn[] = "dB(LoopGain)";
// Compile report flags of a cell's call: not listed in the error window, no
// dialog.
constexpr unsigned kCellCompileFlags = 0x42;

std::string CellNumber(const MeasurementSet& set, double value) {
  std::string text = FormatNumber(value, set.numberFormat.digits, set.numberFormat.letter, kCellFormatFlags);
  if (text.size() >= kCellBufferSize) text.resize(kCellBufferSize - 1);
  return text;
}

// Index of the plotted curve whose Y expression is exactly text; -1 none.
int CurveOfText(const CG2DDoc& plot, const std::string& text) {
  int i = 0;
  for (const PlotWaveform& w : plot.InUseRecords()) {
    if (w.expressionText[1] == text) return i;
    ++i;
  }
  return -1;
}

// Evaluates the cell's call for the branch: the call is compiled over the
// plot document's stored curves (a curve argument binds to the plotted
// curve of that text) and evaluated for the branch. 0 with the value, or a
// code; message gets the compiler's or the evaluator's text ("Not found"
// and an already reported failure give none).
int EvaluateCell(CG2DDoc& plot, int row, int column, int branch, double* value, std::string* message,
                 int* function, int* curve) {
  std::string callText;
  BuildCellExpression(plot, callText, row, column, false, false);
  CThread* context = plot.ownerDoc ? GetDocThread(plot.ownerDoc) : nullptr;
  // A finished (or paused) run's branch is measured over its own range:
  // TSTART, TMAX and the stepped .define values are the branch's while the
  // call is compiled and evaluated, the context's own afterwards. A run
  // going on keeps the values of the case it runs.
  struct RunValuesScope {
    CThread* context = nullptr;
    SavedRunValues saved;
    ~RunValuesScope() {
      if (context) RestoreRunValues(*context, saved);
    }
  } runValues;
  if (context && (RunFlags().runActive.load() == 0 || RunFlags().runPaused.load() != 0)) {
    SaveRunValues(*context, runValues.saved);
    runValues.context = context;
    SelectRunValues(*context, runValues.saved, plot, branch);
  }
  CRPNHeader compiled;
  std::string error;
  if (const int rc = CompileOnAnalysisCurves(context, plot.ownerDoc, &plot, plot.analysisKind, callText, compiled,
                                             kCellCompileFlags, &error)) {
    *message = error.empty() ? callText : error;
    return rc;
  }
  // Whether it is one performance-function call on a curve: the function
  // and the curve its result is formatted for.
  *function = FindPerformanceFunction(compiled, curve);
  // The performance functions read this document's curves of the branch.
  compiled.document = static_cast<CDoc*>(&plot);
  compiled.thread = context;
  compiled.caseIndex = branch;
  // The functions read the curves of this plot, whichever the context ran
  // last.
  struct RunPlotScope {
    CThread* context;
    CG2DDoc* saved;
    ~RunPlotScope() {
      if (context) context->runPlotDocument = saved;
    }
  } scope{context, context ? context->runPlotDocument : nullptr};
  if (context) context->runPlotDocument = &plot;
  ComplexValue result{};
  const int rc = compiled.gettotal(context ? &context->threadRecord : nullptr, &result);
  if (rc == 0) {
    *value = result.re;
    return 0;
  }
  *value = 0;
  std::string text = compiled.errorText;
  if (text.size() >= 2 && text[0] == '#' && (text[1] == 'E' || text[1] == 'W')) text.erase(0, 2);
  // A function that finds nothing shows an empty cell (the evaluator tells
  // it by its text).
  if (rc == kPerfNotFound || text == "Not found") return kPerfNotFound;
  if (rc != kErrAlreadyReported) *message = text;
  return rc;
}

}  // namespace

std::string MakeDefaultCellParameters(CG2DDoc& plot, int code, int curve) {
  const PerformanceFunctionDef* row = PerformanceFunctionAt(code);
  if (!row || row->argumentCount <= 1) return {};
  std::string condition, texts[3];
  DefaultPerformanceParameters(&plot, condition, texts[0], texts[1], texts[2], code, curve);
  std::string out = condition;
  const int n = PerformanceFunctionParameterCount(*row);
  for (int i = 0; i < n && i < 3; ++i) out += "," + texts[i];
  return out;
}

void MakeDefaultMeasurements(CG2DDoc& plot, bool withCells) {
  MeasurementSet& set = plot.measurementSet;
  set.functionNames.clear();
  if (withCells) set.cells.Clear();
  set.columns.clear();
  const int k = plot.analysisKind;
  std::vector<int> curves;  // the curve each column shows (-1 none)
  if (k == kAnalysisStability) {
    set.columns.push_back({kStabilityColumn, 100});
    curves.push_back(CurveOfText(plot, kStabilityColumn));
  } else {
    int i = 0;
    for (const PlotWaveform& w : plot.InUseRecords()) {
      if (!w.hidden) {
        set.columns.push_back({w.expressionText[1], 100});
        curves.push_back(i);
      }
      ++i;
    }
  }
  std::vector<int> candidates;
  switch (k) {
    case kAnalysisTransient:
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      candidates = {kPerfAverage, kPerfRms,       kPerfHighY,  kPerfLowY,     kPerfWidth,
                    kPerfFrequency, kPerfPeriod, kPerfValleyY, kPerfRiseTime, kPerfFallTime};
      break;
    case kAnalysisAC:
      candidates = {kPerfHighY, kPerfLowY, kPerfPP};
      break;
    case kAnalysisDC:
      candidates = {kPerfHighY, kPerfLowY, kPerfAverage, kPerfPP};
      break;
    case kAnalysisStability:
      candidates = {kPerfPhaseMargin, kPerfGainMargin};
      break;
    default:
      break;
  }
  std::vector<int> kept;
  for (int f : candidates)
    if (PerformanceFunctionAllowed(k, f)) kept.push_back(f);
  if (withCells) set.cells.SetSize(static_cast<int>(kept.size()), static_cast<int>(set.columns.size()));
  for (std::size_t r = 0; r < kept.size(); ++r) {
    set.functionNames.push_back(PerformanceFunctionTable[kept[r]].name);
    if (!withCells) continue;
    for (std::size_t c = 0; c < set.columns.size(); ++c)
      set.cells.At(static_cast<int>(r), static_cast<int>(c)).parameters =
          MakeDefaultCellParameters(plot, kept[r], curves[c]);
  }
}

bool BuildCellExpression(const CG2DDoc& plot, std::string& out, int row, int column, bool keepCommented,
                         bool curveIndex) {
  const MeasurementSet& set = plot.measurementSet;
  std::string curve = set.columns.at(static_cast<std::size_t>(column)).curveText;
  if (curveIndex) {
    const int i = CurveOfText(plot, curve);
    if (i >= 0) curve = "WaveIndex[" + std::to_string(i) + "]";
  }
  const std::string& function = set.functionNames.at(static_cast<std::size_t>(row));
  const int code = PerformanceFunctionIndex(function);
  if (code >= 0 && PerformanceFunctionArgCount(code) == 1) {
    out = function + "(" + curve + ")";
    return true;
  }
  std::string_view parameters = set.cells.At(row, column).parameters;
  if (!parameters.empty() && parameters.front() == ';') {
    if (!keepCommented) return false;
    parameters.remove_prefix(1);
  }
  if (parameters.empty()) return false;
  out = function + "(" + curve + "," + std::string(parameters) + ")";
  return true;
}

double GetPerformanceCellText(CG2DDoc& plot, std::string& text, int branch, int row, int column, int* flag) {
  text.clear();
  *flag = 1;
  if (plot.InUseRecords().empty()) return 0;
  MeasurementSet& set = plot.measurementSet;
  MeasurementCell& cell = set.cells.At(row, column);
  const bool cached = cell.HasCache() && branch >= 0 && branch < static_cast<int>(cell.states.size()) &&
                      branch < static_cast<int>(cell.values.size());
  const std::size_t b = static_cast<std::size_t>(std::max(0, branch));
  if (cached) {
    const std::uint8_t state = cell.states[b];
    if (state == kCellFailed || state == kCellNoCall) return 0;
    if (state == kCellCached) {
      *flag = 0;
      text = CellNumber(set, cell.values[b]);
      return cell.values[b];
    }
  }
  std::string call;
  if (!BuildCellExpression(plot, call, row, column, false, true)) {
    if (cached) cell.states[b] = kCellNoCall;
    return 0;
  }
  double value = 0;
  std::string message;
  int code = -1, curve = -1;
  const int rc = EvaluateCell(plot, row, column, std::max(0, branch), &value, &message, &code, &curve);
  if (rc == 0 && message.empty()) {
    const bool onCurve = curve >= 0 && curve < plot.recordCount;
    text = FormatPerformanceResult(value, onCurve ? &plot.plotRecords[curve] : nullptr, code, set.numberFormat);
    if (text.size() >= kCellBufferSize) text.resize(kCellBufferSize - 1);
    if (cached) {
      cell.states[b] = kCellCached;
      cell.values[b] = value;
    }
    *flag = 0;
    return value;
  }
  // "Not found" shows as an empty text; a message is the cell's text.
  if (cached) {
    cell.states[b] = message.empty() ? kCellFailed : kCellMessage;
    cell.values[b] = 0;
  }
  text = message;
  return 0;
}

void GetMeasureCellText(CG2DDoc& plot, std::string& text, int branch, int n, int* flag) {
  *flag = 0;
  if (plot.InUseRecords().empty()) return;
  const MeasureStatement* m = GetListedMeasure(plot, n);
  if (!m) {
    text.clear();
    return;
  }
  text = MeasureCellText(plot, *m, branch, plot.measurementSet.numberFormat.digits,
                         plot.measurementSet.numberFormat.letter);
  *flag = text == "Must Re-run" ? 1 : 0;
}

bool AddCurveColumn(CG2DDoc& plot, int position, int curve) {
  MeasurementSet& set = plot.measurementSet;
  const auto records = plot.InUseRecords();
  if (curve < 0 || static_cast<std::size_t>(curve) >= records.size()) return false;
  const std::string& text = records[static_cast<std::size_t>(curve)].expressionText[1];
  for (const MeasurementColumn& c : set.columns)
    if (c.curveText == text) return false;
  position = std::clamp(position, 0, set.ColumnCount());
  set.columns.insert(set.columns.begin() + position, MeasurementColumn{text, 100});
  set.cells.InsertColumn(position);
  for (int r = 0; r < set.RowCount(); ++r)
    set.cells.At(r, position).parameters =
        MakeDefaultCellParameters(plot, PerformanceFunctionIndex(set.functionNames[static_cast<std::size_t>(r)]), curve);
  plot.AllocMeasurementCaches();
  return true;
}

}  // namespace orvx
