/*
 * Turns the stored waveforms of a 2D result window into spectra shown in a window of their own.
 * UpdateFFT rebuilds the curve records from the rows, or keeps them and adds only new runs, and
 * calls TransformRun for each run still to do. TransformRun samples the source curve, transforms
 * it, scales the bins and stores points through AppendPoint. Rows and curves share one index
 * during an update and are otherwise matched by rowId. transformedRuns has to agree with the
 * stored points, since it decides which runs are skipped. The last functions exchange a document
 * with its file record and update the FFT windows of one analysis.
 */
#include "plots/fourier/fft_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <span>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "circuit/file/result_windows.h"
#include "core/errors/result_codes.h"
#include "core/math/data_windows.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/option_table.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_object_records.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/plot2d/plot_window_record.h"
#include "plots/plot2d/result_windows.h"

namespace orvx {

namespace {

// FFTCurveLabel uses the label as a printf format with one string argument, so each must hold
// exactly one %s. The last field makes UpdateFFT evaluate the row's reference frequency and
// TransformRun look up its bin.
constexpr FFTFunctionInfo kFunctions[] = {
    {kFFTFunctionMag, "Mag", "Harm(%s)", false},
    {kFFTFunctionDb, "dB", "dB(Harm(%s))", false},
    {kFFTFunctionReal, "Real", "RE(FFTS(%s))", false},
    {kFFTFunctionThd, "THD", "THD(Harm(%s))", true},
    {kFFTFunctionHarmn, "Harmn", "Harmn(%s)", true},
    {kFFTFunctionDbHarmn, "dB_Harmn", "dB(Harmn(%s))", true},
    {kFFTFunctionIMag, "IMag", "IM(FFTS(%s))", false},
    {kFFTFunctionIhd, "IHD", "IHD(Harm(%s))", true},
    {kFFTFunctionPhase, "Phase", "PH(FFTS(%s))", false},
};

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kSmallest = 1e-50;
// The error caption of messages shown in a plot.
constexpr const char kErrorCaption[] = "Error:";

// The floor turns a zero magnitude into -1000 dB rather than minus infinity.
double Decibels(double v) { return 20 * std::log10(std::max(std::fabs(v), kSmallest)); }

// A run counts as empty when its first index is -1 or its last index lies below the first, the
// mark DropLastRun leaves.
bool HasRunData(const PlotWaveform& c, int b) {
  const std::size_t i = static_cast<std::size_t>(b);
  return i < c.firstPoint.size() && i < c.lastPoint.size() && c.firstPoint[i] >= 0 &&
         c.lastPoint[i] >= c.firstPoint[i];
}

}  // namespace

const FFTFunctionInfo* FindFFTFunction(int id) {
  for (const FFTFunctionInfo& f : kFunctions)
    if (f.id == id) return &f;
  return nullptr;
}

// The window's keyword goes inside the function's label: with a keyword W and waveform V(1), the
// dB function gives dB(Harm(W(V(1)))). A rectangular window or an empty keyword leaves the
// waveform's name bare. Longer results are cut at 1199 characters.
std::string FFTCurveLabel(int function, int window, const std::string& waveform) {
  const FFTFunctionInfo* f = FindFFTFunction(function);
  std::string inner = waveform;
  if (window != kWindowRectangular && *GetWindowKeyword(window))
    inner = std::string(GetWindowKeyword(window)) + "(" + waveform + ")";
  if (!f) return inner;
  char text[1200];
  std::snprintf(text, sizeof text, f->yLabel, inner.c_str());
  return text;
}

// ---------------------------------------------------------------- transform steps

void AmplitudeBins(int count, int points, double re[], double im[]) {
  const double n = points;
  for (int k = 0; k < count; ++k) {
    const double a = std::hypot(re[k], im[k]) / n;
    // A real signal's amplitude is split between bin k and its mirror, count - k, so every bin but
    // DC is doubled. A magnitude of 12 over 8 points becomes 2 * 12 / 8 = 3.
    re[k] = k == 0 ? a : 2 * a;
    im[k] = 0;
  }
}

void ScaleTransform(int count, int points, double re[], double im[]) {
  const double n = points;
  for (int k = 0; k < count; ++k) {
    const double f = k == 0 ? 1 / n : 2 / n;
    re[k] *= f;
    // The sign change conjugates the result, so the IMag curve and the phase taken from atan2 both
    // use the negated imaginary part. The scale matches AmplitudeBins.
    im[k] *= -f;
  }
}

// Replaces amplitudes by percentages of bin r, in place. With amplitudes 0, 2, 0.06, 0.08, 0, 0,
// 0, 0 and r = 1, IHD gives 3 and 4 in bins 2 and 3; THD gives the running total, 3 then 5, and
// stays at 5 in bin 4. Bins up to r and above count / 2 become 0.
void HarmonicDistortion(int count, double a[], int r, bool ihd) {
  if (count <= 0) return;
  r = std::clamp(r, 0, count - 1);
  double e = a[r] / 100;
  if (!(e > 0)) e = 1;
  double sum = 0;
  std::vector<double> out(static_cast<std::size_t>(count), 0.0);
  for (int k = 0; k < count; ++k) {
    if (k <= r || k > count / 2) continue;
    sum += a[k] * a[k];
    out[static_cast<std::size_t>(k)] = ihd ? a[k] / e : std::sqrt(sum) / e;
  }
  std::copy(out.begin(), out.end(), a);
}

void NormaliseToBin(int count, double values[], int r) {
  if (r < 0 || r >= count) return;
  // Copied before the loop, since the loop overwrites values[r] itself. A zero reference scales by
  // 1e50 in place of dividing, which keeps zero bins at zero.
  const double d = values[r];
  for (int k = 0; k < count; ++k) values[k] = d == 0 ? values[k] * 1e50 : values[k] / d;
}

// Finds the multiple of step within 0.01 percent of f. With a step of 1000, 3000.2 gives 3, while
// 3500 matches nothing and falls back to bin 1. The result can equal n, one past the last bin:
// HarmonicDistortion clamps it and NormaliseToBin then leaves the values alone.
int GetBinIndex(double f, double step, int n) {
  if (!(f > 0) || !(step > 0)) return 1;
  for (int i = 1; i <= n; ++i) {
    const double s = i * step;
    if (std::fabs((f - s) / s) < 1e-4) return i;
  }
  return 1;
}

// ---------------------------------------------------------------- document

CFFTDoc::CFFTDoc() {
  kind = kKindFFT;
  flags |= 0x120;
  pointStore.spillName = "graphFFT.tmp";
  // A new window starts with the FFT windows' colours of the preferences,
  // not with the 2D plots' its base took.
  TakeUserPlotDefaults();
  const ProgramGlobals& globals = GetProgramGlobals();
  SetFFTDefaults(fft, kFftParametersFftWindow, kFourierTransient, globals.prefAnalysisDefaults.fft,
                 globals.prefPlotFft);
  if (fft.numberOfPoints.empty()) fft.Reset(), fft.upperLimit = "TMAX", fft.lowerLimit = "TSTART";
  settings.method = kFourierMethodFft;
  extraText.clear();
  listSwitch = 1;
  // The numeric output starts with the FFT windows' choices of the
  // preferences (all zero until the preferences set them: kept as made).
  const NumericOutputOptions& output = globals.numericOutputDefaults[kNumOutFft];
  if (std::any_of(output.flags.begin(), output.flags.end(), [](std::int32_t f) { return f != 0; })) {
    outputPageHeader = output.flags[kNumOutMainHeader];
    outputLimits = output.flags[kNumOutLimits];
    outputBranchTitles = output.flags[kNumOutBranchHeader];
    outputHeadings = output.flags[kNumOutWaveformHeader];
  }
}

CFFTDoc::~CFFTDoc() { FreeAnalysisData(); }

void CFFTDoc::BindToSource(CG2DDoc& source) {
  parentPlot = &source;
  analysisKind = source.analysisKind;
  ownerDoc = source.ownerDoc;
  if (windowNumber == 0 && ownerDoc) windowNumber = ownerDoc->NextFreeAnalysisNumber();
  // The source's switches; the colours stay the FFT windows' own.
  displayOptions = source.displayOptions;
  axisOptions = source.axisOptions;
}

CFFTDoc* CFFTDoc::CreateForPlot(CG2DDoc& source) {
  auto* doc = new (std::nothrow) CFFTDoc();
  if (!doc) return nullptr;
  doc->BindToSource(source);
  return doc;
}

PerformanceRow& CFFTDoc::AddFFTRow(const std::string& waveform, int function) {
  rows.emplace_back();
  PerformanceRow& row = rows.back();
  row.fft.waveform = waveform;
  row.fft.function = function;
  // Picks the lowest free id: rows with 1, 2 and 4 get 3. The id, not the position, ties a curve
  // and its plot objects to the row, so two rows must not share one.
  std::int32_t id = 1;
  for (bool used = true; used; ++id) {
    used = false;
    for (const PerformanceRow& r : rows)
      if (&r != &row && r.rowId == id) used = true;
    if (!used) break;
  }
  row.rowId = id;
  // Mag and Harmn start on a logarithmic Y axis, the other functions on a linear one; decibels,
  // phases and signed parts can be zero or negative, which a logarithmic axis cannot show.
  row.yLinear = function == kFFTFunctionMag || function == kFFTFunctionHarmn ? 0 : 1;
  // The row takes the FFT windows' curve style of its index; while the
  // preferences give none, its waveform's.
  if (!DefaultRowStyle(kKindFFT, static_cast<int>(rows.size()) - 1, &row.style))
    if (auto* source = dynamic_cast<CG2DDoc*>(parentPlot))
      if (const int i = FindCurveByName(*source, waveform); i >= 0) row.style = source->plotRecords[i].style;
  return row;
}

void CFFTDoc::OnCloseDocument() {
  if (ownerDoc) ownerDoc->RemoveResultDocument(this);
  CPDDoc::OnCloseDocument();
}

// A null text asks for the source's own title of the run; otherwise the macros in text are
// expanded. Without a source, or when no label results, the text comes back unchanged, or an empty
// string if there was none.
std::string CFFTDoc::GetRunLabel(int run, const std::string* text) {
  auto* source = dynamic_cast<CG2DDoc*>(parentPlot);
  if (!source) return text ? *text : std::string();
  // The source's titles of its own runs, with this window's run in place
  // of the source's current one.
  BranchTitleState state;
  if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(source)) state = limits->titleState;
  FillTitleStateFromRun(*source, state, nullptr);
  state.currentBranch = run;
  TitleExpansion options;
  options.branch = run;
  const std::optional<std::string> label = text ? ExpandTitleMacros(*source, state, nullptr, *text, options)
                                                : OutputBranchTitle(*source, state, nullptr, 0, options);
  return label.value_or(text ? *text : std::string());
}

std::optional<std::string> CFFTDoc::GetTitleText(int run, int /*b*/, int /*c*/) {
  if (!listSwitch) return GetRunLabel(run, &extraText);
  if (rows.empty()) return std::string("Blank");
  const PerformanceRow& r = rows.front();
  std::string title = FFTCurveLabel(r.fft.function, r.fft.window, r.fft.waveform);
  const std::string label(str_trim_blanks(GetRunLabel(run)));
  if (!label.empty()) title += " " + label;
  return title;
}

std::string CFFTDoc::WindowTitle() { return std::string(kTitlePrefix) + GetTitleText(0, 0, 0).value_or(""); }

void CFFTDoc::ResetFFT() { FreeAnalysisData(); }

void CFFTDoc::FreeAnalysisData() {
  CPDDoc::FreeAnalysisData();
  transformedRuns = 0;
}

void CFFTDoc::DropLastRun() {
  for (PlotWaveform& c : Records()) {
    if (!c.firstPoint.empty() && c.firstPoint.size() == c.lastPoint.size()) {
      const std::size_t b = c.firstPoint.size() - 1;
      if (c.firstPoint[b] >= 0) {
        // The run is emptied, not removed: with points 100 to 149 the last index and currentPoint
        // become 99, so the next AppendPoint writes over index 100. Its entry in firstPoint stays,
        // and AppendPoint sets it again.
        c.lastPoint[b] = c.firstPoint[b] - 1;
        c.currentPoint = c.lastPoint[b];
      }
    }
  }
  if (transformedRuns > 0) --transformedRuns;
  if (!branches.empty()) branches.pop_back();
  // UpdateFFT's run loop begins branches only for runs after the first, so the one for run 0 must
  // be here already.
  if (branches.empty()) BeginBranch(nullptr);
}

void CFFTDoc::StoreCurvesIntoRows(std::vector<PerformanceRow>& into, std::span<const PlotWaveform> curves,
                                  const std::vector<std::array<std::int32_t, 2>>& rangeEdited) {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const PlotWaveform& c = curves[i];
    auto row =
        std::find_if(into.begin(), into.end(), [&c](const PerformanceRow& r) { return r.rowId == c.rowId; });
    if (row == into.end()) continue;
    row->style = c.style;
    for (int t = 0; t < kPlotFormatTypes; ++t)
      for (int a = 0; a < 2; ++a) row->formats[t][a] = c.numberFormats[t][a];
    row->xLinear = c.axisLinear[0] ? 1 : 0;
    row->yLinear = c.axisLinear[1] ? 1 : 0;
    for (int a = 0; a < 2; ++a) {
      row->unitPrefix[a] = c.unitText[a];
      row->unitName[a] = c.scaleUnit[a];
      // Ranges go back only where rangeEdited marks the axis, and they turn automatic scaling off
      // there; unmarked axes keep the row's values, so computed ranges do not become fixed ones.
      // Curves past the end of the list count as unmarked.
      if (i >= rangeEdited.size() || !rangeEdited[i][static_cast<std::size_t>(a)]) continue;
      row->ranges[a] = c.rangeLow[a];
      row->ranges[a + 2] = c.rangeHigh[a];
      row->gridSteps[a] = c.gridStep[a];
      row->boldSteps[a] = c.boldStep[a];
      row->autoScale[a] = 0;
    }
  }
}

void CFFTDoc::SetupCurveFromRow(PlotWaveform& c, const PerformanceRow& row, bool rescale) const {
  c.hidden = row.hidden;
  c.plotGroup = row.plotGroup;
  c.plotNumber = row.plotGroup;
  c.rowIndex = -1;
  c.style = row.style;
  c.digital = 0;
  c.axisLinear[0] = row.xLinear >= 0 ? row.xLinear : 1;
  c.axisLinear[1] = row.yLinear >= 0 ? row.yLinear : 1;
  for (int a = 0; a < 2; ++a) {
    c.rangeLow[a] = row.ranges[a];
    c.rangeHigh[a] = row.ranges[a + 2];
    c.gridStep[a] = row.gridSteps[a];
    c.boldStep[a] = row.boldSteps[a];
    c.unitText[a] = row.unitPrefix[a];
    c.scaleUnit[a] = row.unitName[a];
    // rescale forces automatic scaling for this build without changing the row's own setting.
    c.autoScale[a] = row.autoScale[a] || rescale ? kAxisAutomatic : kAxisNotAutomatic;
  }
  // AppendPoint only widens the extents, so they must start empty here.
  ResetExtents(c.extents);
  for (int t = 0; t < kPlotFormatTypes; ++t)
    for (int a = 0; a < 2; ++a) c.numberFormats[t][a] = row.formats[t][a];
  c.expressionText[0] = c.label[0] = "F";
  c.expressionText[1] = c.label[1] = FFTCurveLabel(row.fft.function, row.fft.window, row.fft.waveform);
  c.axisMark[0] = static_cast<char>(kXKindFrequency);
  c.alias = row.alias;
  c.rowId = row.rowId;
  // Plot objects follow the curve by its row's id across rebuilds.
  c.aliasId = row.rowId;
  c.numOutOrder = row.numOutOrder;
  c.numOutPrintY = row.numOutSwitch;
  c.words[2] = row.numOutSwitch;  // the X column's switch
  c.curveFlags = 1;
  // The curve's branch record tells what the transform made.
  if (c.branches.empty()) c.branches.emplace_back();
  PlotBranchRecord& record = c.branches.front();
  record.displayFlags |= kFFTBranchFlag;
  record.transformSize = kFFTBranchSize;
  record.transformMode = row.fft.function == kFFTFunctionThd || row.fft.function == kFFTFunctionIhd
                             ? kFFTModeDistortion
                         : row.fft.function == kFFTFunctionPhase ? kFFTModePhase
                                                                 : 0;
}

// The runs of a curve lie one after another in the same columns, and firstPoint and lastPoint mark
// each run's share. New entries start at -1, so a run skipped for this curve reads as empty.
bool CFFTDoc::AppendPoint(int curve, int branch, double x, double y) {
  PlotWaveform& c = plotRecords[curve];
  const std::size_t b = static_cast<std::size_t>(branch);
  if (c.firstPoint.size() <= b) c.firstPoint.resize(b + 1, -1);
  if (c.lastPoint.size() <= b) c.lastPoint.resize(b + 1, -1);
  const int at = c.currentPoint + 1;
  // The indexes move only after both values are stored, so a failed store leaves the curve's
  // ranges as they were.
  if (!SetPointValue(nullptr, c.xColumn, at, &x) || !SetPointValue(nullptr, c.yColumn, at, &y)) return false;
  if (c.firstPoint[b] < 0 || c.lastPoint[b] < c.firstPoint[b]) c.firstPoint[b] = at;
  c.lastPoint[b] = at;
  c.currentPoint = at;
  const int index = at - c.firstPoint[b];
  // Points before firstCountedPoint in run 0 are stored but do not stretch the extents; a large DC
  // bin would otherwise flatten the harmonics.
  if (index >= c.firstCountedPoint || branch > 0) {
    CurveExtents& e = c.extents;
    // On a logarithmic axis zero and negative values are left out, since they have no place on it.
    if (c.axisLinear[0] || x > 0) e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
    if (c.axisLinear[1] || y > 0) e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
  }
  return true;
}

// Returns 0 also when there is nothing to transform, and kFFTUpdateFailed after reporting a
// shortage of memory itself; other codes are left for UpdateFFT to report. The caller keeps the
// work arrays from run to run, so they are allocated again only when the count changes.
int CFFTDoc::TransformRun(int b, CG2DDoc& source, CThread* context, std::vector<double> work[4]) {
  FFTEvaluationFacts facts;
  facts.context = context;
  facts.analysis = kFourierTransient;
  const std::size_t sb = static_cast<std::size_t>(b);
  facts.runStart = sb < source.branches.size() ? source.branches[sb].runRange[0] : 0;
  // The parameters are texts evaluated with the context, so UpdateFFT selects the run's values
  // there before this call. The point count and the range may therefore differ from run to run.
  if (const int code = EvaluateFFTParameters(fft, settings, facts, 1, 1)) return code;
  if (settings.method == kFourierMethodFft)
    if (const int code = CheckFFTPointCount(fft, context)) return code;
  const PlotWaveform* first = source.recordCount > 0 ? &source.plotRecords[0] : nullptr;
  int count = settings.points;
  // The direct method transforms the stored points as they are, so its count comes from the
  // source's first curve; the FFT method takes the evaluated point count.
  if (settings.method == kFourierMethodDirect)
    count = first && HasRunData(*first, b) ? first->lastPoint[sb] - first->firstPoint[sb] + 1 : 0;
  if (count <= 0) return 0;
  try {
    for (int a = 0; a < 4; ++a)
      if (work[a].size() != static_cast<std::size_t>(count))
        work[a].assign(static_cast<std::size_t>(count), 0.0);
  } catch (const std::bad_alloc&) {
    for (int a = 0; a < 4; ++a) std::vector<double>().swap(work[a]);
    ReportMessage(nullptr, 0x02, "E", kErrOutOfMemory);
    return kFFTUpdateFailed;
  }
  double* re = work[0].data();
  double* im = work[1].data();
  double* times = work[2].data();
  double* axis = work[3].data();
  double sampleStep = 0, outputStep = 0;
  settings.GridSteps(0, &sampleStep, &outputStep);
  for (int k = 0; k < count; ++k) {
    times[k] = settings.start + k * sampleStep;
    axis[k] = k * outputStep;
  }
  // Brings the dB base line to linear plots: -60 dB gives a floor of 0.001 for Mag and Harmn.
  const double linearFloor = std::pow(10.0, settings.baseLine / 20);
  const ColumnReader columns = DocumentColumns(source, nullptr);
  for (int L = 0; L < recordCount && static_cast<std::size_t>(L) < rows.size(); ++L) {
    PerformanceRow& row = rows[static_cast<std::size_t>(L)];
    PlotWaveform& c = plotRecords[L];
    const int src = FindCurveByName(source, row.fft.waveform);
    if (src < 0) {
      // The missing waveform is named for run 0 only, not again for each run of a sweep.
      if (b == 0) {
        char text[600];
        std::snprintf(text, sizeof text, "%s Can't find waveform %s.", kErrorCaption,
                      row.fft.waveform.c_str());
        if (!messageText.empty()) messageText += "\r\n";
        messageText += text;
      }
      continue;
    }
    const PlotWaveform& s = source.plotRecords[src];
    if (!HasRunData(s, b) || source.branches[sb].code != 0 || c.hidden == kCurveNoPoints) continue;
    const int firstIndex = s.firstPoint[sb], lastIndex = s.lastPoint[sb];
    if (settings.method == kFourierMethodDirect) {
      const int n = std::min(count, lastIndex - firstIndex + 1);
      for (int k = 0; k < n; ++k) {
        re[k] = *source.GetPointValue(nullptr, s.yColumn, firstIndex + k);
        times[k] = *source.GetPointValue(nullptr, s.xColumn, firstIndex + k);
        im[k] = 0;
      }
    } else {
      // The curve at each sample time, the search walking forward.
      LevelCrossingRequest q;
      q.searchColumn = s.xColumn;
      q.valueColumn = s.yColumn;
      q.last = lastIndex;
      q.start = firstIndex;
      q.allowOutside = true;
      for (int k = 0; k < count; ++k) {
        q.level = times[k];
        double v = 0;
        const int at = FindLevelCrossing(columns, q, &v, nullptr);
        // Each search starts where the last one ended, as the sample times rise; the clamp keeps
        // it within this run's own points.
        q.start = std::clamp(at, firstIndex, lastIndex);
        re[k] = v;
        im[k] = 0;
      }
    }
    if (row.fft.window != kWindowRectangular)
      if (DataWindowFunction w = GetWindowFunction(row.fft.window)) w(count, times, re, settings.end);
    const int f = row.fft.function;
    const FFTFunctionInfo* info = FindFFTFunction(f);
    int r = 1;
    if (info && info->needsReference) r = GetBinIndex(row.fft.refValue, outputStep, count);
    FourierRequest request;
    request.method = settings.method;
    request.abscissae = times;
    request.period = settings.range;
    request.harmonics = settings.harmonics;
    const int bins =
        settings.method == kFourierMethodDirect ? std::min(count, settings.harmonics + 1) : count;
    ++transforms;
    int code = context->fourierThread.fouriertransform(request, count, re, im, kFourierForward);
    if (code) return code;
    const bool amplitudes = f != kFFTFunctionReal && f != kFFTFunctionIMag && f != kFFTFunctionPhase;
    if (amplitudes) {
      // The distortion sums and the normalising need amplitudes, so they come after this step.
      // Normalising before Decibels is applied puts the reference bin at 0 dB for dB_Harmn.
      AmplitudeBins(count, count, re, im);
      if (f == kFFTFunctionThd || f == kFFTFunctionIhd)
        HarmonicDistortion(count, re, r, f == kFFTFunctionIhd);
      if (f == kFFTFunctionHarmn || f == kFFTFunctionDbHarmn) NormaliseToBin(count, re, r);
    } else {
      ScaleTransform(count, count, re, im);
    }
    auto value = [&](int k, double* y) {
      switch (f) {
        case kFFTFunctionMag:
        case kFFTFunctionHarmn:
          *y = std::max(re[k], linearFloor);
          return true;
        case kFFTFunctionDb:
        case kFFTFunctionDbHarmn:
          *y = std::max(Decibels(re[k]), settings.baseLine);
          return true;
        case kFFTFunctionReal:
          *y = re[k];
          return true;
        case kFFTFunctionIMag:
          *y = im[k];
          return true;
        case kFFTFunctionPhase:
          // The phase of a very weak bin is mostly rounding noise, so below phaseLimit the bin
          // gets no point at all: with a limit of -60, an amplitude of 0.0001 is -80 dB and is
          // dropped. A phase curve can thus hold fewer points than there are bins.
          if (Decibels(std::hypot(re[k], im[k])) < settings.phaseLimit) return false;
          *y = std::atan2(im[k], re[k]) * kDegreesPerRadian;
          return true;
        default:
          *y = re[k];
          return true;
      }
    };
    auto store = [&](int k, double x) {
      double y = 0;
      if (value(k, &y) && !AppendPoint(L, b, x, y)) code = kErrOutOfMemory;
    };
    if (!settings.negativeFrequencies) {
      for (int k = 0; k < bins && !code; ++k) store(k, axis[k]);
    } else {
      const int h = bins / 2;
      for (int l = 0; l < bins && !code; ++l) {
        // The upper half of the bins holds the negative frequencies, and it goes first so that X
        // rises. With 8 bins and a step of 1, l = 0 takes bin 4 at 4 - 8 = -4, l = 3 takes bin 7
        // at -1, l = 4 takes bin 0, and l = 7 takes bin 3 at 3.
        const int k = l < h ? h + l : l - h;
        // Here an unwanted DC bin is dropped; in the one-sided plot it is stored, and
        // firstCountedPoint keeps it out of the extents.
        if (k == 0 && !settings.includeDc) continue;
        const double x = l < h ? axis[h + l] - (axis[bins - 1] + axis[1]) : axis[l - h];
        store(k, x);
      }
    }
    if (code) return code;
  }
  return 0;
}

int CFFTDoc::UpdateFFT(int redraw) {
  // Messages of the previous update go first.
  messageText.clear();
  RemoveMessageObjects();
  if (Services::ReportHost().WorstCaseRecording()) return 0;
  if (!view && !assumeView) return 0;
  auto* source = dynamic_cast<CG2DDoc*>(parentPlot);
  std::unique_ptr<CThread> temporary(new (std::nothrow) CThread());
  if (!temporary) return kErrOutOfMemory;
  CThread* context = GetDocThread(ownerDoc);
  if (!context) {
    ApplyDefaultOptions(temporary->options, 1);
    context = temporary.get();
  }
  const bool runInProgress = RunFlags().runActive.load() != 0;
  const bool rescale = runInProgress;
  const int sourceRuns = source ? static_cast<int>(source->branches.size()) : 0;
  // The curves are kept, and only later runs added, when the rows still match the records in
  // number and run 0 has data. A run must also be active or the source finished; any other update
  // starts from nothing.
  bool incremental = (runInProgress || (source && source->runFinished)) && transformedRuns > 0 &&
                     recordCount > 0 && static_cast<std::size_t>(recordCount) == rows.size() &&
                     !plotRecords[0].firstPoint.empty() && HasRunData(plotRecords[0], 0);
  for (const PlotWaveform& c : InUseRecords())
    if (c.firstPoint.empty()) incremental = false;
  if (incremental) {
    outputOrder.clear();
  } else {
    FreeAnalysisData();
    transformedRuns = 0;
  }
  // The first update gives the window its "Main" page.
  if (!firstUpdateDone && pages.empty() && AddPage() != 0) return kErrOutOfMemory;
  firstUpdateDone = true;
  // Paired with EndViewDrawing, as the wait cursor and the saved prompt are with their own ends,
  // so no return may come in between.
  BeginViewDrawing();
  if (waitCursor) waitCursor(true);
  // Each run is transformed with its own TSTART, TMAX and stepped .define
  // values in the context; the context's own values come back at the end.
  // A run going on keeps its values.
  const bool selectRuns = !runInProgress || RunFlags().runPaused.load() != 0;
  SavedRunValues savedRunValues;
  if (selectRuns) SaveRunValues(*context, savedRunValues);
  // A failure from here on goes through the end of the update (values put
  // back, views drawn) and is reported there.
  int result = 0;
  if (!incremental) {
    if (rows.empty()) {
      DestroyPlotRecords();
      recordCount = recordTotal = 0;
    } else if ((result = AllocPlotRecords(&plotRecords, &recordTotal,
                                          static_cast<std::int32_t>(rows.size()))) != 0) {
      DestroyPlotRecords();
      recordCount = recordTotal = recordCapacity = 0;
    } else {
      recordCapacity = recordCount = recordTotal;
    }
    if (!pages.empty()) pages.resize(1);
  }
  // Evaluated once per update: the settings' switches decide the leading
  // point of every curve.
  for (std::size_t i = 0; !result && i < rows.size(); ++i) {
    PerformanceRow& row = rows[i];
    row.fft.sourceKind = 2;
    row.error = 0;
    // Set up only on a rebuild: in an incremental update it would reset the extents gathered from
    // the earlier runs.
    if (!incremental) SetupCurveFromRow(plotRecords[i], row, rescale || rescaleFlag);
    PlotWaveform& c = plotRecords[i];
    // Point 0 of a one-sided curve is DC. With negative frequencies plotted, point 0 is the lowest
    // frequency instead, so that case is left out.
    if (!fft.includeDcHarmonic && c.firstCountedPoint == 0 && !fft.plotNegativeFrequencies)
      c.firstCountedPoint = 1;
    const FFTFunctionInfo* info = FindFFTFunction(row.fft.function);
    if (info && info->needsReference) {
      std::string error;
      const double v = EvaluateTextInContext(row.fft.refText.c_str(), &error, context, -1, 0, 0);
      if (row.fft.refText.empty() && error.empty()) error = "empty text";
      if (error.empty()) {
        row.fft.refValue = v;
      } else {
        // Zero makes GetBinIndex fall back to bin 1, so the curve is still drawn, with the message
        // beside it.
        row.fft.refValue = 0;
        if (!messageText.empty()) messageText += "\r\n";
        messageText += "Dialog: FFT Plot: Reference Frequency " + error;
      }
    }
  }
  if (!result && !incremental && recordCount > 0) {
    if (PrepareRunStorage(0, -1) != 0) {
      // The store reported its shortage.
      result = kFFTUpdateFailed;
    } else {
      // AppendPoint writes at currentPoint + 1, so -1 puts the first point at index 0.
      for (PlotWaveform& c : Records()) c.currentPoint = -1;
      branches.clear();
      BeginBranch(nullptr);
    }
  }
  // The runs' labels in the views; the status prompt a transform's steps
  // may change comes back at the end.
  DrawRunLabelsInViews();
  SavedPrompt prompt;
  prompt.Save();
  std::vector<double> work[4];
  // With 3 runs transformed and 5 in the source, only runs 3 and 4, counted from 0, are done.
  const int firstRun = incremental ? transformedRuns : 0;
  for (int b = firstRun; !result && source && b < sourceRuns && source->recordCount > 0 && recordCount > 0;
       ++b) {
    if (b > 0 && branches.size() <= static_cast<std::size_t>(b)) BeginBranch(nullptr);
    if (static_cast<std::size_t>(b) < branches.size()) {
      // The branch takes over the source's data for the run but keeps its own case number. Its
      // code is cleared; TransformRun reads the code from the source, not from this copy.
      const int caseNumber = branches[static_cast<std::size_t>(b)].caseNumber;
      branches[static_cast<std::size_t>(b)] = source->branches[static_cast<std::size_t>(b)];
      branches[static_cast<std::size_t>(b)].caseNumber = caseNumber;
      branches[static_cast<std::size_t>(b)].code = 0;
    }
    if (selectRuns) SelectRunValues(*context, savedRunValues, *source, b);
    if ((result = TransformRun(b, *source, context, work)) != 0) break;
  }
  // Raised only when no run failed; after a failure in a rebuild it is still 0, and the next
  // update rebuilds again.
  if (!result && transformedRuns < sourceRuns) transformedRuns = sourceRuns;
  RestoreRunValues(*context, savedRunValues);
  prompt.Restore();
  if (waitCursor) waitCursor(false);
  // Curves left without points are marked here. The next rebuild clears the mark, since
  // SetupCurveFromRow takes hidden from the row.
  for (PlotWaveform& c : InUseRecords())
    if (!c.hidden && c.currentPoint < 0) c.hidden = kCurveNoPoints;
  RenumberPlots();
  RelinkCurveObjects();
  ComputeAutomaticRanges();
  if (redraw) InvalidateViews(-1, true);
  if (!runInProgress)
    for (PlotWaveform& c : InUseRecords()) {
      c.cursorLeft[0] = c.extents.minX;
      c.cursorRight[0] = c.extents.maxX;
    }
  EndViewDrawing();
  rescaleFlag = 0;
  ShowMessageText(messageText);
  if (onUpdated) onUpdated();
  if (result) {
    // kFFTUpdateFailed means the cause was reported where it arose; any other code is reported
    // here, and the caller sees the one failure code.
    if (result != kFFTUpdateFailed) ReportMessage(nullptr, 0x02, "E", result);
    return kFFTUpdateFailed;
  }
  for (const PerformanceRow& r : rows)
    if (r.error) return r.error;
  return 0;
}

void FFTDocumentFromRecord(CFFTDoc& doc, const FFTWindow& w) {
  FFTParameters& p = doc.fft;
  // An empty text in the record keeps the document's default, while the two switches are always
  // taken.
  if (!w.fft.max.empty()) p.upperLimit = w.fft.max;
  if (!w.fft.min.empty()) p.lowerLimit = w.fft.min;
  if (!w.fft.nPts.empty()) p.numberOfPoints = w.fft.nPts;
  if (!w.fft.autoScaleHarmonics.empty()) p.autoScaleHarmonics = w.fft.autoScaleHarmonics;
  if (!w.fft.baseLine.empty()) p.baseLine = w.fft.baseLine;
  if (!w.fft.phaseLimit.empty()) p.phaseLimit = w.fft.phaseLimit;
  p.includeDcHarmonic = w.fft.includeDCHarmonic;
  p.plotNegativeFrequencies = w.fft.plotNegativeFrequencies;
  p.pointsMode = w.fft.method == kFourierMethodDirect ? kFourierMethodDirect : kFourierMethodFft;
  doc.extraText = w.window.title;
  doc.listSwitch = w.window.autoTitle ? 1 : 0;
  TakePlotWindowRecord(w.window, doc);
  doc.rows.clear();
  for (const ResultCurve& c : w.curves) {
    // AddFFTRow gives the row its id, style and axis type first, and the record's values then go
    // over them. An unknown function becomes dB.
    PerformanceRow& row = doc.AddFFTRow(c.fftExpression, FindFFTFunction(c.what) ? c.what : kFFTFunctionDb);
    row.fft.refText = c.refFreq;
    row.fft.window = c.windowFunction;
    row.style = c.style;
    row.plotGroup = std::clamp(c.plotNumber, 1, 9);
    row.alias = c.alias;
    row.numOutOrder = c.numOutOrder;
    row.autoScale[0] = c.autoScaleX;
    row.autoScale[1] = c.autoScaleY;
    for (int a = 0; a < 2; ++a) {
      row.ranges[a] = c.rangeMin[a];
      row.ranges[a + 2] = c.rangeMax[a];
      row.gridSteps[a] = c.rangeGrid[a];
      row.boldSteps[a] = c.rangeBold[a];
      row.unitPrefix[a] = c.formats.scaleFactor[a];
      row.unitName[a] = c.formats.scaleUnits[a];
      const FormatSpec* written[kPlotFormatTypes] = {&c.formats.scale[a], &c.formats.value[a],
                                                     &c.formats.numOut[a]};
      for (int t = 0; t < kPlotFormatTypes; ++t)
        if (written[t]->text[0]) SetFormatSpec(&row.formats[t][a], written[t]->text);
    }
    // A negative value means the record does not say, so the axis type AddFFTRow chose for the
    // function stays.
    if (c.linearX >= 0) row.xLinear = c.linearX;
    if (c.linearY >= 0) row.yLinear = c.linearY;
  }
  // The objects on its plots.
  TakeGraphicObjectsFromFile(w.objects, doc);
}

void FFTRecordFromDocument(FFTWindow& w, const CFFTDoc& doc) {
  const FFTParameters& p = doc.fft;
  w.analysisKind = kAnalysisTransient;
  w.fft.max = p.upperLimit;
  w.fft.min = p.lowerLimit;
  w.fft.nPts = p.numberOfPoints;
  w.fft.autoScaleHarmonics = p.autoScaleHarmonics;
  w.fft.baseLine = p.baseLine;
  w.fft.phaseLimit = p.phaseLimit;
  w.fft.includeDCHarmonic = p.includeDcHarmonic;
  w.fft.plotNegativeFrequencies = p.plotNegativeFrequencies;
  w.fft.method = p.pointsMode;
  w.window.title = doc.extraText;
  w.window.autoTitle = doc.listSwitch ? 1 : 0;
  GivePlotWindowRecord(doc, w.window);
  w.curves.clear();
  for (const PerformanceRow& row : doc.rows) {
    ResultCurve* c = w.AddCurve(kDocKindFFT);
    // When a curve cannot be added the rows after it are left out too, but the window's objects
    // are still written.
    if (!c) break;
    c->fftExpression = row.fft.waveform;
    c->what = row.fft.function;
    c->refFreq = row.fft.refText;
    c->windowFunction = row.fft.window;
    c->style = row.style;
    c->plotNumber = row.plotGroup;
    c->alias = row.alias;
    c->numOutOrder = row.numOutOrder;
    c->enable = row.hidden ? 0 : 1;
    c->autoScaleX = row.autoScale[0];
    c->autoScaleY = row.autoScale[1];
    for (int a = 0; a < 2; ++a) {
      c->rangeMin[a] = row.ranges[a];
      c->rangeMax[a] = row.ranges[a + 2];
      c->rangeGrid[a] = row.gridSteps[a];
      c->rangeBold[a] = row.boldSteps[a];
      c->formats.scaleFactor[a] = row.unitPrefix[a];
      c->formats.scaleUnits[a] = row.unitName[a];
      FormatSpec* written[kPlotFormatTypes] = {&c->formats.scale[a], &c->formats.value[a],
                                               &c->formats.numOut[a]};
      for (int t = 0; t < kPlotFormatTypes; ++t) *written[t] = row.formats[t][a];
    }
    c->linearX = row.xLinear;
    c->linearY = row.yLinear;
  }
  GiveGraphicObjectsToFile(doc, w.objects);
}

// The time moves only when drawing is allowed, so refused calls do not push the next repaint back.
// With 100 ms between repaints and one at 0, unforced calls at 40 and 90 are refused and one at
// 130 draws. The first call always draws.
bool RepaintThrottle::Due(std::chrono::steady_clock::time_point now, bool force) {
  if (!force && painted_ && now - last_ < kInterval) return false;
  painted_ = true;
  last_ = now;
  return true;
}

int UpdateFFTWindows(CCTDoc& circuit, int analysisKind, int force) {
  if (analysisKind < 0 || analysisKind > kAnalysisStability) return 0;
  int result = 0;
  // While a run goes on the windows are drawn again at most every 100 ms;
  // the run's last update (none going on) and a forced one always draw.
  const bool always = force != 0 || RunFlags().runActive.load() == 0;
  const auto now = std::chrono::steady_clock::now();
  // A copy: an update may report, and a report may close a window.
  const std::vector<CANDoc*> list = circuit.resultDocs[analysisKind][kResultsFFT];
  // UpdateFFT is called for every FFT window, due for a repaint or not, so the curves can keep up
  // with the run; Due decides only the redraw. The first error is returned, and the windows after
  // it are still updated.
  for (CANDoc* doc : list)
    if (auto* fftDoc = dynamic_cast<CFFTDoc*>(doc))
      if (const int code = fftDoc->UpdateFFT(fftDoc->repaints.Due(now, always) ? 1 : 0); code && !result)
        result = code;
  return result;
}

}  // namespace orvx
