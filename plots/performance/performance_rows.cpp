/*
 * Works out which branch of an analysis a plot row stands for, which quantity runs along its X
 * axis and which one splits the plot into branches. The shared state is the selection: one value
 * index per quantity, or kSelectEvery where none is fixed. InitRow fills a new row through
 * InitSelection and InitRowRanges. After that, CountPlotBranches names the splitting quantity,
 * SelectBranch puts a value index in its place and looks up the analysis branch, and
 * ResetBranchQuantity puts kSelectEvery back. EnforceSplitQuantity brings the rows of a plot into
 * line with each other after a change.
 */
#include "plots/performance/performance_rows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "circuit/file/performance_functions.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_measures.h"

namespace orvx {

namespace {

// Step quantities take a run of consecutive codes, so a code that passes here gives a valid step
// row as code - kQuantityStep.
bool IsStep(int code) { return code >= kQuantityStep && code < kQuantityStep + kCaseStepRows; }

std::string Upper(std::string text) {
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

int FirstEnabledStep(const CaseDimensions& d, int skip = -1) {
  // With stepping off, rows may still be marked as bound; they do not count then.
  if (!d.stepping) return -1;
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.stepBound[k] && k != skip) return k;
  return -1;
}

// Every value index the records take together (the first enabled one's).
void ForEachLinkedStep(const CaseDimensions& d, int code, const std::function<void(int)>& apply) {
  // With linked steps the code given does not matter: if rows 0 and 3 are bound, the code of row 3
  // calls apply for 0 and for 3. A code that is no step calls nothing.
  if (IsStep(code) && d.linkedSteps) {
    for (int k = 0; k < kCaseStepRows; ++k)
      if (d.stepBound[k]) apply(k);
  } else if (IsStep(code)) {
    apply(code - kQuantityStep);
  }
}

}  // namespace

// Gives access to the index itself, so callers can read or change it through one code. Null means
// that the code has no index in a selection, and callers must test for it.
std::int32_t* PerformanceSelection::IndexOf(int code) {
  switch (code) {
    case kQuantityTemperature:
      return &temperature;
    case kQuantityMonteCarlo:
      return &monteCarlo;
    case kQuantityRun:
      return &run;
    case kQuantitySecondSweep:
      return &secondSweep;
    default:
      break;
  }
  if (IsStep(code)) return &steps[code - kQuantityStep];
  return nullptr;
}

// ---------------------------------------------------------------- quantities

bool XVariableMissing(const CG2DDoc& analysis, int code) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  if (code < 0) return true;
  if (IsStep(code)) return !d.stepping || !d.stepBound[code - kQuantityStep];
  switch (code) {
    case kQuantityTemperature:
      return !d.temperatureList;
    case kQuantityMonteCarlo:
      return !d.monteCarlo;
    case kQuantityRun:
      // A single kept run gives one point only, so it takes two for the run to serve as X.
      return d.runsKept < 2;
    case kQuantitySecondSweep:
      return !d.secondSweep;
    default:
      return false;
  }
}

// The first quantity that varies wins, in this fixed order. SecondXVariable goes through them in
// the opposite direction, so that the two differ when at least two independent quantities vary.
int DefaultXVariable(const CG2DDoc* analysis) {
  if (!analysis) return kQuantityNone;
  const CaseDimensions d = DocumentCaseDimensions(*analysis);
  if (d.temperatureList) return kQuantityTemperature;
  if (d.monteCarlo) return kQuantityMonteCarlo;
  if (d.runsKept >= 2) return kQuantityRun;
  if (d.secondSweep) return kQuantitySecondSweep;
  const int step = FirstEnabledStep(d);
  return step >= 0 ? kQuantityStep + step : kQuantityNone;
}

// Later tests override earlier ones, and a bound step overrides them all. With a temperature list
// and unlinked step rows 0 and 2, X is the temperature and this gives step row 2. If only one
// quantity varies, both methods give that one.
int SecondXVariable(const CG2DDoc* analysis, const PerformanceSelection& selection) {
  if (!analysis) return kQuantityNone;
  const CaseDimensions d = DocumentCaseDimensions(*analysis);
  int code = kQuantityNone;
  if (d.secondSweep)
    code = kQuantitySecondSweep;
  else if (d.runsKept >= 2)
    code = kQuantityRun;
  else if (d.monteCarlo)
    code = kQuantityMonteCarlo;
  else if (d.temperatureList)
    code = kQuantityTemperature;
  if (d.stepping)
    for (int k = 0; k < kCaseStepRows; ++k) {
      // Rows 50 and 51 supply the X variable of distortion plots, see DistortionXVariable, so the
      // search stops before them.
      if (k == 50 && selection.distortionPlot) break;
      if (!d.stepBound[k]) continue;
      code = kQuantityStep + k;
      // Linked rows move together, so the first one stands for all of them.
      if (d.linkedSteps) break;
    }
  return code;
}

// Counts independent quantities: linked steps add 1 however many rows are bound. A temperature
// list with three linked steps gives 2, and with three unlinked steps that are present it gives 4.
int VariedQuantityCount(const CG2DDoc& analysis) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  int n = (d.temperatureList ? 1 : 0) + (d.monteCarlo ? 1 : 0) + (d.runsKept >= 2 ? 1 : 0) + (d.secondSweep ? 1 : 0);
  if (d.stepping) {
    if (d.linkedSteps)
      ++n;
    else
      for (int k = 0; k < kCaseStepRows; ++k) n += d.StepPresent(k) ? 1 : 0;
  }
  return n;
}

std::string VariedQuantityName(CG2DDoc& analysis, int code, bool localized) {
  // These three have fixed English names when no localized name is asked for; the other kinds take
  // the name from CaseKindName in both cases.
  if (!localized) {
    if (code == kQuantityTemperature) return "Temperature";
    if (code == kQuantityMonteCarlo) return "Case";
    if (code == kQuantityRun) return "Run";
  }
  if (code == kQuantityCurveX) return {};
  std::string name = CaseKindName(analysis, code).value_or(std::string());
  if (IsStep(code) && name.size() > 99) name.resize(99);
  return name;
}

double BranchQuantityValue(const CG2DDoc& analysis, int branch, int code) {
  return BranchValueOfKind(analysis, branch, code);
}

// Finds the first quantity that is set to kSelectEvery and is not on X, and returns the number of
// its values. Later candidates are not looked at, so the result describes the plot fully only if
// one quantity splits it. With configured set, the count comes from the analysis settings;
// otherwise temperature, second sweep and steps are counted from the branches present. The
// quantity pointer may be null.
int CountPlotBranches(const CG2DDoc& analysis, const PerformanceSelection& s, bool configured, int* quantity) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  // Indexes start at 0, so a highest index of 4 means 5 values; no branches give 0.
  auto largest = [&](auto field) {
    int n = 0;
    for (const BranchRecord& r : analysis.branches) n = std::max(n, field(r) + 1);
    return n;
  };
  auto found = [&](int code, int count) {
    if (quantity) *quantity = code;
    return count;
  };
  const int x = s.xVariable;
  if (x != kQuantityTemperature && d.temperatureList && s.temperature == kSelectEvery)
    return found(kQuantityTemperature,
                 configured ? d.temperatures : largest([](const BranchRecord& r) { return r.temperatureIndex; }));
  if (x != kQuantityMonteCarlo && d.monteCarlo && s.monteCarlo == kSelectEvery)
    return found(kQuantityMonteCarlo, d.monteCarloCases);
  if (x != kQuantitySecondSweep && d.secondSweep && s.secondSweep == kSelectEvery)
    return found(kQuantitySecondSweep,
                 configured ? d.secondSweepValues : largest([](const BranchRecord& r) { return r.dcIndex2; }));
  if (x != kQuantityRun && d.runsKept != 0 && s.run == kSelectEvery) return found(kQuantityRun, d.runsKept);
  // If X is one of the linked steps, the others move along with it and none of them can split the
  // plot.
  if (d.stepping && !(d.linkedSteps && IsStep(x)))
    for (int k = 0; k < kCaseStepRows; ++k) {
      if (!d.stepBound[k] || s.steps[k] != kSelectEvery || x == kQuantityStep + k) continue;
      int seen = 0;
      for (const BranchRecord& r : analysis.branches) seen = std::max(seen, r.steppedIndices[k] + 1);
      // The values seen in the branches are capped by the number configured: 3 seen of 5 gives 3.
      return found(kQuantityStep + k, std::min(d.stepValues[k], configured ? d.stepValues[k] : seen));
    }
  // With nothing left to split by, the plot is a single branch.
  return found(kQuantityNone, 1);
}

int FillBranchFromSelection(const CG2DDoc& analysis, CG2DDoc* document, const PerformanceSelection& s) {
  // The record filled is the last one of the document, so the caller must have appended it
  // already. Without a document or branches this is a lookup only.
  return FillBranchFromSelection(analysis, document && !document->branches.empty() ? &document->branches.back() : nullptr,
                                 s);
}

// Returns the analysis branch the selection matches, or -1 with the record untouched. Only
// quantities fixed by the selection are written; one set to kSelectEvery has no single value for
// the record, which keeps what it had.
int FillBranchFromSelection(const CG2DDoc& analysis, BranchRecord* record, const PerformanceSelection& s) {
  const int b = analysis.FindBranch(s);
  if (b < 0) return -1;
  if (!record) return b;
  const BranchRecord& m = analysis.branches[static_cast<std::size_t>(b)];
  BranchRecord& r = *record;
  if (s.temperature != kSelectEvery) r.temperature = m.temperature;
  // The case and run numbers shown count from 1 and the indexes from 0, so index 0 is written as
  // 1.
  if (s.monteCarlo != kSelectEvery) r.monteCarloRun = s.monteCarlo + 1;
  if (s.run != kSelectEvery) r.runNumber = s.run + 1;
  if (s.secondSweep != kSelectEvery) r.dcValue2 = m.dcValue2;
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  for (int k = 0; k < kCaseStepRows; ++k)
    if (d.stepBound[k] && s.steps[k] != kSelectEvery) {
      r.steppedValues[k] = m.steppedValues[k];
      r.steppedIndices[k] = m.steppedIndices[k];
    }
  return b;
}

// Here value is an index, not a physical value. The change stays in s after the call, so a caller
// that needs the old selection passes a copy or calls ResetBranchQuantity. A quantity without an
// index leaves s alone, and the lookup still takes place.
int SelectBranch(const CG2DDoc& analysis, CG2DDoc* document, PerformanceSelection& s, int value, int quantity) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  if (IsStep(quantity))
    ForEachLinkedStep(d, quantity, [&](int k) { s.steps[k] = value; });
  else if (std::int32_t* index = s.IndexOf(quantity))
    *index = value;
  return FillBranchFromSelection(analysis, document, s);
}

void ResetBranchQuantity(const CG2DDoc& analysis, PerformanceSelection& s, int quantity) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  // Linked steps are set back together, just as SelectBranch set them; a single row left behind
  // would still hold the selection to one value.
  if (IsStep(quantity))
    ForEachLinkedStep(d, quantity, [&](int k) { s.steps[k] = kSelectEvery; });
  else if (std::int32_t* index = s.IndexOf(quantity))
    *index = kSelectEvery;
}

bool TemperatureRange(const CG2DDoc& analysis, double* low, double* high) {
  if (analysis.branches.empty()) return false;
  // Starting from a real value, not from 0, keeps the range right for one sign: -40 and -10 give a
  // high of -10.
  double lo = analysis.branches.front().temperature, hi = lo;
  for (const BranchRecord& r : analysis.branches) {
    lo = std::min(lo, r.temperature);
    hi = std::max(hi, r.temperature);
  }
  *low = lo;
  *high = hi;
  return true;
}

// Gives the texts of the smallest and largest value of a step. Both stay empty when there are no
// branches or the row is out of range, and high is empty too when both texts are the same.
void StepValueRange(CG2DDoc& analysis, int step, std::string& low, std::string& high) {
  low.clear();
  high.clear();
  if (analysis.branches.empty() || step < 0 || step >= kCaseStepRows) return;
  int loIndex = 0, hiIndex = 0;
  double lo = analysis.branches.front().steppedValues[step], hi = lo;
  // The index is carried along with each extreme, because the step's text is looked up by index
  // and not by value.
  loIndex = hiIndex = analysis.branches.front().steppedIndices[step];
  for (const BranchRecord& r : analysis.branches) {
    if (r.steppedValues[step] < lo) {
      lo = r.steppedValues[step];
      loIndex = r.steppedIndices[step];
    }
    if (r.steppedValues[step] > hi) {
      hi = r.steppedValues[step];
      hiIndex = r.steppedIndices[step];
    }
  }
  low = GetStepValueText(analysis, step, loIndex);
  high = GetStepValueText(analysis, step, hiIndex);
  // A step without a text of its own shows the plain number.
  if (low.empty()) low = FormatValueTrim(lo);
  if (high.empty()) high = FormatValueTrim(hi);
  if (low == high) high.clear();
}

// Writes low and high only where the code has a source of values. With no branches, no curve for
// kQuantityCurveX or an unknown code they keep what the caller put there, so the caller must set
// them first.
void QuantityCodeRange(const CG2DDoc& analysis, double* low, double* high, int code, const PlotWaveform* curve) {
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  const bool running = analysis.runFlag.load() != 0;
  auto overBranches = [&](auto value) {
    if (analysis.branches.empty()) return;
    double lo = value(analysis.branches.front()), hi = lo;
    for (const BranchRecord& r : analysis.branches) {
      lo = std::min(lo, value(r));
      hi = std::max(hi, value(r));
    }
    *low = lo;
    *high = hi;
  };
  if (code == kQuantityCurveX) {
    if (curve) {
      *low = curve->extents.minX;
      *high = curve->extents.maxX;
    }
  } else if (code == kQuantityTemperature) {
    // During a run the branches hold just the temperatures reached so far, so the full list is
    // used for the range.
    if (running && !analysis.temperatures.values.empty()) {
      const auto [lo, hi] = std::minmax_element(analysis.temperatures.values.begin(), analysis.temperatures.values.end());
      *low = *lo;
      *high = *hi;
    } else {
      TemperatureRange(analysis, low, high);
    }
  } else if (code == kQuantityMonteCarlo) {
    *low = 1;
    *high = std::max(1, d.monteCarloCases);
  } else if (code == kQuantityRun) {
    *low = 1;
    *high = std::max(1, d.runsKept);
  } else if (code == kQuantitySecondSweep) {
    overBranches([](const BranchRecord& r) { return r.dcValue2; });
  } else if (IsStep(code)) {
    // The step row is captured by value for the test of every branch; the range covers the
    // branches present, not the configured values.
    const int k = code - kQuantityStep;
    overBranches([k](const BranchRecord& r) { return r.steppedValues[k]; });
  }
}

void RowXRange(CG2DDoc& analysis, const PerformanceRow& row, double* low, double* high) {
  const int type = analysis.analysisKind;
  // For the two distortion kinds X is a measure computed per branch, so the range cannot come from
  // a quantity code.
  if (type != kAnalysisHmDistortion && type != kAnalysisImDistortion) {
    QuantityCodeRange(analysis, low, high, row.selection.xVariable, nullptr);
    return;
  }
  bool any = false;
  for (std::size_t b = 0; b < analysis.branches.size(); ++b) {
    double v = 0;
    // A nonzero result means no value for this branch, and the branch is left out of the range.
    if (EvalDistMeasureAt(analysis, &v, static_cast<int>(b), static_cast<std::uint32_t>(row.selection.distortionXFlags),
                          row.selection.harmonic))
      continue;
    *low = any ? std::min(*low, v) : v;
    *high = any ? std::max(*high, v) : v;
    // The first good value sets both ends, so the old contents of low and high have no part in the
    // range. If no branch gives a value, they stay unchanged.
    any = true;
  }
}

// ---------------------------------------------------------------- rows

int FindCurveByName(const CG2DDoc& analysis, const std::string& name) {
  const std::string wanted = Upper(name);
  const auto records = analysis.InUseRecords();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (Upper(records[i].expressionText[1]) == wanted) return static_cast<int>(i);
  return -1;
}

// Finds the curve a row refers to in one of three ways: by distortion flags, by the bare curve
// name for an FFT, or by the arguments of the performance function in the expression. It returns
// -1 when nothing fits. In the FFT case with a probe it may also rewrite s.
int CurveOfExpression(CG2DDoc& analysis, PerformanceSelection& s, bool retry) {
  if (s.distortionPlot) return GetDistMeasureCurve(analysis, static_cast<std::uint32_t>(s.distortionYFlags));
  const std::string text = Upper(s.expression);
  if (s.documentKind == kKindFFT) {
    const int curve = FindCurveByName(analysis, Trim(text));
    // A probe's curves change under the row: it takes the probe's curve.
    if (curve >= 0 || retry || !analysis.probeMode || analysis.recordCount <= 0) return curve;
    // The selection is made anew from the probe's curves and the search runs once more. Passing
    // true for retry limits this to one repeat, even if the new name is not found either.
    InitSelection(&analysis, s, s.analysis);
    return CurveOfExpression(analysis, s, true);
  }
  int found = -1;
  // Holds the place just behind the opening bracket of the leftmost function found, where its
  // arguments begin.
  std::size_t at = std::string::npos;
  for (int f = 0; f < kPerformanceFunctionCount; ++f) {
    const std::string name = Upper(PerformanceFunctionTable[f].name) + "(";
    const std::size_t p = text.find(name);
    if (p != std::string::npos && p < at) {
      at = p + name.size();
      found = f;
    }
  }
  if (found >= 0) {
    // The arguments in turn, each up to its comma at depth 0.
    std::size_t p = at;
    while (p < text.size()) {
      int depth = 0;
      std::size_t q = p;
      for (; q < text.size(); ++q) {
        const char c = text[q];
        if (c == '(') ++depth;
        // Only a bracket met at depth 0 closes the function; one at a greater depth just steps
        // back out. In "V(1,2),3)" the first comma lies at depth 1 and is passed over, so the
        // first argument is "V(1,2)".
        if (c == ')' && depth-- == 0) break;
        if (c == ',' && depth == 0) break;
      }
      const int curve = FindCurveByName(analysis, Trim(text.substr(p, q - p)));
      // The first argument that names a curve decides, so numbers before it do no harm.
      if (curve >= 0) return curve;
      if (q >= text.size() || text[q] == ')') break;
      p = q + 1;
    }
  }
  return -1;
}

void CopySelection(PerformanceSelection& to, const PerformanceSelection& from) {
  // Must be read before the assignment overwrites it. The target keeps its own fftArgument unless
  // the source belongs to an FFT document.
  const std::int32_t argument = to.fftArgument;
  to = from;
  if (from.documentKind != kKindFFT) to.fftArgument = argument;
}

void CopyRow(PerformanceRow& to, const PerformanceRow& from) {
  // The old selection is put aside and brought back after the row is copied, because CopySelection
  // needs the target's own fftArgument; a plain row copy would have replaced it.
  PerformanceSelection selection = std::move(to.selection);
  to = from;
  to.selection = std::move(selection);
  CopySelection(to.selection, from.selection);
}

// Only the document kind survives from the old contents, so it must be set before the call. The
// analysis may be null; the expression then stays at its default and there is no X variable.
void InitSelection(CG2DDoc* analysis, PerformanceSelection& s, int analysisType) {
  const int kind = s.documentKind;
  s = PerformanceSelection{};
  s.documentKind = kind;
  s.analysis = analysisType;
  const bool distortion = analysisType == kAnalysisHmDistortion || analysisType == kAnalysisImDistortion;
  s.distortionPlot = distortion && kind != kKindMonteCarlo;
  s.harmonic = 1;
  if (kind == kKindFFT) {
    if (analysis) {
      const auto records = analysis->InUseRecords();
      // The selected curve is taken if its axis mark starts with T, otherwise the first curve with
      // that mark. The index is checked because it need not point to a record.
      const int selected = analysis->selectedCurve;
      if (selected >= 0 && static_cast<std::size_t>(selected) < records.size() &&
          records[static_cast<std::size_t>(selected)].axisMark[0] == 'T')
        s.expression = records[static_cast<std::size_t>(selected)].expressionText[1];
      else
        for (const PlotWaveform& c : records)
          if (c.axisMark[0] == 'T') {
            s.expression = c.expressionText[1];
            break;
          }
    }
    s.fftFunction = kFFTDbHarm;
  } else {
    s.namedQuantity = 1;
    const bool harmonic = analysisType == kAnalysisHmDistortion;
    s.distortionXFlags = harmonic ? kHarmonicXFlags : kIntermodXFlags;
    s.distortionYFlags = harmonic ? kHarmonicYFlags : kIntermodYFlags;
    if (s.distortionPlot) s.namedQuantity = kind != kKindPerformance;
  }
  s.xVariable = DefaultXVariable(analysis);
  // SecondXVariable reads distortionPlot, so this has to come after that flag is set.
  s.secondVariable = kind == kKindPlot3D ? SecondXVariable(analysis, s) : 0;
  s.Reset();
}

void InitRowRanges(CG2DDoc& analysis, PerformanceRow& row) {
  // Without records there is no curve to take Y from, and the ranges stay as they are. Past this
  // test record 0 exists, which the fallback below relies on.
  if (analysis.recordCount <= 0) return;
  // The range array holds low X, low Y, high X and high Y in its first four places.
  RowXRange(analysis, row, &row.ranges[0], &row.ranges[2]);
  int curve = CurveOfExpression(analysis, row.selection, false);
  if (curve < 0) curve = 0;
  const PlotWaveform& c = analysis.plotRecords[curve];
  row.ranges[1] = c.rangeLow[1];
  row.ranges[3] = c.rangeHigh[1];
  std::fill(row.ranges + 4, row.ranges + 8, 0.0);
}

// Returns false, with style untouched, when the document kind has no defaults or none of its
// styles has been changed from an empty one; InitRow then picks its own colours.
bool DefaultRowStyle(int documentKind, int index, CurveStyle* style) {
  if (documentKind != kKindPerformance && documentKind != kKindFFT) return false;
  const PrefPlotDefaults& d = GetProgramGlobals().prefPlotDefaults[documentKind == kKindFFT ? 1 : 0];
  if (std::all_of(d.curves.begin(), d.curves.end(), [](const CurveStyle& c) { return c == CurveStyle{}; }))
    return false;
  *style = d.curves[static_cast<std::size_t>((index % 10 + 10) % 10)];
  return true;
}

void InitRow(CG2DDoc* analysis, PerformanceRow& row, int index, int analysisType) {
  // A copy is needed, as the next line clears the row; only its document kind is put back.
  const PerformanceSelection kept = row.selection;
  row = PerformanceRow{};
  row.selection.documentKind = kept.documentKind;
  InitSelection(analysis, row.selection, analysisType);
  if (analysisType == kAnalysisHmDistortion || analysisType == kAnalysisImDistortion) row.valueFont.SetDefault();
  for (auto& type : row.formats)
    for (ValueFormat& f : type) f.Clear();
  // A different line colour per row of the plot.
  static constexpr std::uint32_t kRowColours[10] = {0x0000FF, 0x008000, 0xFF0000, 0x800080, 0x008080,
                                                    0x000080, 0x808000, 0x0080FF, 0x808080, 0x000000};
  if (!DefaultRowStyle(kept.documentKind, index, &row.style)) {
    // The index wraps around the ten colours, and adding 10 brings a negative remainder into
    // range: 12 gives entry 2 and -1 gives entry 9.
    row.style.lineColor = row.style.textColor = kRowColours[(index % 10 + 10) % 10];
    row.style.curveKind = 0;
  }
  // With no analysis or a negative type there is nothing to measure, so the ranges keep their
  // defaults.
  if (analysis && analysisType >= 0) InitRowRanges(*analysis, row);
}

// ---------------------------------------------------------------- selection rule

int DistortionXVariable(std::int32_t quantityFlags) {
  // Only the lowest flag bit decides: 0x5 gives step row 50 and 0x4 gives row 51.
  return (quantityFlags & 0x1) ? kQuantityStep + 50 : kQuantityStep + 51;
}

void SetDistortionXVariables(std::vector<PerformanceRow>& rows) {
  for (PerformanceRow& r : rows) r.selection.xVariable = DistortionXVariable(r.selection.distortionXFlags);
}

// Applies the rule that one quantity other than X splits the plot, the same for its rows. The
// selected row leads: what it shows for every value, the others do too. Conflicts are settled by
// setting an index to 0, the first value. With temperature and second sweep both at kSelectEvery,
// X the run, and neither control changed nor controlShowsEvery set, temperature comes first and
// stays, and the second sweep goes to 0.
void EnforceSplitQuantity(const CG2DDoc& analysis, std::vector<PerformanceRow>& rows, int changedControl,
                          int selectedRow, bool controlShowsEvery) {
  if (rows.empty()) return;
  selectedRow = std::clamp(selectedRow, 0, static_cast<int>(rows.size()) - 1);
  const CaseDimensions d = DocumentCaseDimensions(analysis);
  const int type = analysis.analysisKind;
  // The checks below compare quantities with each row's X, so X has to be settled before them.
  if (type == kAnalysisHmDistortion || type == kAnalysisImDistortion) SetDistortionXVariables(rows);
  if (d.linkedSteps)
    for (PerformanceRow& r : rows) {
      int first = -1;
      for (int k = 0; k < kCaseStepRows; ++k) {
        // Rows with at most one value are passed over; the other linked rows all take the index of
        // the first, so every and 2 become every and every.
        if (!d.stepBound[k] || d.stepValues[k] <= 1) continue;
        if (first < 0)
          first = r.selection.steps[k];
        else
          r.selection.steps[k] = first;
      }
    }
  // The order matters: when two quantities compete, the one met first becomes the winner and the
  // later one is reset.
  std::vector<int> quantities = {kQuantityTemperature};
  if (d.monteCarlo) quantities.push_back(kQuantityMonteCarlo);
  quantities.push_back(kQuantitySecondSweep);
  quantities.push_back(kQuantityRun);
  for (int k = 0; k < kCaseStepRows; ++k) quantities.push_back(kQuantityStep + k);
  auto controlOf = [](int q) { return CaseControls(q).combo; };
  auto someRowHasX = [&](int q) {
    return std::any_of(rows.begin(), rows.end(), [q](const PerformanceRow& r) { return r.selection.xVariable == q; });
  };
  int winner = kQuantityNone;
  // The winner is carried over rows and passes. A second pass lets a winner found in a late row
  // act on the rows before it.
  const int passes = changedControl == 20603 ? 1 : 2;
  // A reference into the same rows, not a copy: once the loop has changed the selected row, the
  // rows after it follow the new values.
  const PerformanceSelection& selected = rows[static_cast<std::size_t>(selectedRow)].selection;
  for (int pass = 0; pass < passes; ++pass)
    for (std::size_t j = 0; j < rows.size(); ++j) {
      PerformanceSelection& s = rows[j].selection;
      const int x = s.xVariable;
      for (const int q : quantities) {
        std::int32_t* index = s.IndexOf(q);
        const std::int32_t* chosen = selected.IndexOf(q);
        if (!index || !chosen) continue;
        if (*chosen == kSelectEvery && q != selected.xVariable)
          *index = kSelectEvery;
        else if (*index == kSelectEvery && q != x)
          *index = 0;
        // On the X quantity kSelectEvery does not split the plot, so it is neither reset nor made
        // the winner.
        if (q == x) continue;
        // Without a page the Monte Carlo case is never reset here.
        if (*index == kSelectEvery && changedControl != controlOf(q) && q != kQuantityMonteCarlo) {
          // A step is not reset for the sake of another winner when steps are linked, since linked
          // rows split the plot together.
          const bool otherWinner = winner != kQuantityNone && winner != q && !(IsStep(q) && d.linkedSteps);
          // The quantity also gives way if some row has it on X. The control just changed is
          // exempt by the test above, so the user's own choice is not undone here.
          if (someRowHasX(q) || controlShowsEvery || otherWinner) *index = 0;
        }
        if (*index == kSelectEvery) winner = q;
      }
    }
}

}  // namespace orvx
