/*
 * Sets up and steers harmonic and intermodulation distortion runs on top of the transient run.
 * SetDistLimits turns the limit fields into the fixed plot rows, the start and stop times and the
 * Fourier window, kept partly in the document and partly in the run's context. A set-up with keep
 * 0 has to come first, because calls with keep 1 reuse the cycle count and stop tolerance it
 * stored. During a harmonic run FindDistCurves locates the waveform curve, and TestTHDConvergence
 * reads that curve to end the run early. InstallDistortionRuns connects these steps to the
 * lifecycle and transient hooks.
 */
#include "plots/distortion/distortion_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/math/fourier_transform.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/transient.h"
#include "engine/context/name_tries.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "plots/distortion/distortion_limits.h"
#include "plots/distortion/distortion_noise.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/distortion/distortion_window.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"
#include "plots/numeric_output/waveform_values.h"

namespace orvx {
namespace {

// Serialises the set-up: the limits dialog and the run threads' time
// computations may call it at once (recursive: a refresh may come back).
std::recursive_mutex& SetupLock() {
  // A function-local static is built on first use, and C++ makes that construction thread-safe, so
  // no start-up order matters.
  static std::recursive_mutex lock;
  return lock;
}

bool Harmonic(const CG2DDoc& document) { return document.analysisKind == kAnalysisHmDistortion; }

bool IsAutoRange(const std::string& text) {
  return str_equal_nocase(text, "Auto") || str_equal_nocase(text, "AutoAlways");
}

// An empty range is filled even without forceRanges; with it, typed text is replaced too, but the
// two automatic words survive.
void WriteRange(std::string& range, const std::string& text, int forceRanges) {
  if (range.empty() || (forceRanges && !IsAutoRange(range))) range = text;
}

// The format must take exactly one double. The longest "%.16g" result is about 24 characters, so
// 48 bytes hold it without truncation.
std::string Format(const char* format, double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The format has to contain "%s": otherwise find gives npos and replace throws std::out_of_range.
// Just the first "%s" is replaced.
std::string Expression(const char* format, const std::string& name) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  return text.replace(at, 2, name);
}

// The row's expressions put back; a row whose Y expression had changed is
// reset to the row's plot, options and number format.
void SetRow(PlotRow& row, const char* x, const std::string& y, unsigned role, int group,
            std::uint16_t options, bool numberFormat) {
  // The X expression is restored unconditionally, while the options and formats are reset only
  // when the Y expression differs, so a user's choices for the row last as long as the load or
  // source name stays the same.
  row.xExp = x;
  if (row.yExp != y) {
    row.yExp = y;
    if (group) SetPlotRowGroup(&row, group);
    row.options = options;
    if (numberFormat) {
      SetFormatSpec(&row.formats.first[1], "1");
      SetFormatSpec(&row.formats.second[1], "1");
    }
  }
  // The role bit is added outside the test, since FindDistCurves later recognises the row's curve
  // by it even when the row was otherwise left alone.
  row.options = static_cast<std::uint16_t>(row.options | role);
}

bool IsFirstContext(CAnalysisLimitsDoc& document, CThread* context) {
  return context && context == document.Context();
}

// Evaluates a single limit field; the count of values is taken because the call needs it and is
// then dropped.
int EvalValue(CAnalysisLimitsDoc& document, int field, double* value) {
  int count = 0;
  return document.EvalLimitFieldValues(field, value, nullptr, nullptr, &count);
}

// The first enabled, named, usable input source of the circuit.
std::string FirstInputSource(CThread& context) {
  const int section = context.GetActiveSectionIndex();
  // Walks the circuit's items in list order, so with several usable sources the one nearest the
  // head wins.
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    if (item->place.macroInstance > 1 && context.IsMacroChainFlagged(item->place.macroInstance)) continue;
    // A source without a part name is passed over, because the name goes into the I(...)
    // expression of the input current row.
    const char* name = GetAttributeText(item, kAttrIdPart);
    if (name && *name && IsDistInputSource(context, item)) return name;
  }
  return {};
}

// The caller holds SetupLock. The numbered steps run in order and a failing step returns at once,
// leaving what the earlier steps wrote to the document and context in place.
int SetDistLimitsLocked(CAnalysisLimitsDoc& doc, CThread* context, int forceRanges, int evaluate, int keep) {
  const bool harmonic = Harmonic(doc);
  const DistFieldIndices f = DistFields(doc.analysisKind);
  // A reference, not a copy: the row expressions below use the field's text as it stands when each
  // is built.
  const std::string& load = doc.limitStrings[static_cast<std::size_t>(f.load)];
  // 1.
  const int rowsWanted = harmonic ? 6 : 4;
  // Rows are added but never removed here, so extra rows of the user stay. The harmonic layout
  // fills five of its six rows, the intermodulation layout three of four.
  if (doc.PlotRowCount() < rowsWanted)
    if (const int code = doc.SetPlotRowCount(rowsWanted)) return code;
  // Rows, cycles and dialog belong to the document, so they are written only for its own context,
  // or for the given one when the document has none yet. Other contexts just get their times and
  // Fourier values.
  const bool first = IsFirstContext(doc, context) || (context && !doc.Context());
  // 2, 3.
  double lo = 0, hi = 0;
  if (!harmonic) {
    if (const int code = EvalDistF1(doc, context, true)) return code;
    // Step 5 takes its fundamental from this member, so F1 has to be stored before that.
    if (context) context->distortionFrequency = doc.F1;
    double f2 = 0;
    if (const int code = EvalValue(doc, 1, &f2)) return code;
    lo = doc.F1;
    hi = f2;
  } else {
    std::vector<std::string> items = SplitDistItems(doc.limitStrings[0]);
    if (items.empty()) {
      // The default goes into the field itself, so the limits show the frequency that is really
      // used.
      doc.limitStrings[0] = "10Khz";
      items = SplitDistItems(doc.limitStrings[0]);
    }
    // A Linear or Log sweep reads "end,start,step": its third item is the
    // step (a count or a factor), not a frequency, so only the two ends
    // bound the sweep. Taking the step too made "2K,1K,2" a 2 Hz run: fifty
    // periods of 2 Hz at the step of the kHz cases, which never ended.
    if (doc.freqMethod != 1 && items.size() > 2) items.resize(2);
    bool any = false;
    for (const std::string& item : items) {
      double v = 0;
      int count = 0;
      if (const std::optional<std::string> error = EvalLimitListValues(
              doc.Context() ? doc.Context() : context, item.c_str(), &v, nullptr, nullptr, &count)) {
        ShowRunErrorText(context, 1, 0, -1, doc.limitStrings[0].c_str(), error->c_str());
        return kErrAlreadyReported;
      }
      // The ends may come in either order: "2K,1K" gives lo 1000 and hi 2000. The flag any makes
      // the first value replace the initial zeros, which would otherwise always win the minimum.
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  // Taken after the row count was raised, so the indices up to next (4 or 2) exist.
  PlotRow* rows = &doc.rows[0];
  // 4.
  const std::string spectrumRange = Format("%.16g", harmonic ? 10 * hi : 4 * hi);
  // The spectrum reaches the tenth harmonic of the highest fundamental, or four times F2: hi 2000
  // gives "20000" for a harmonic run and "8000" for an intermodulation run.
  if (first && !keep) {
    WriteRange(rows[0].xRng, spectrumRange, forceRanges);
    SetRow(rows[0], "F", Expression("HARM(V(%s))", load), kRowSpectrumRole, 1, kRowLinearX, true);
  }
  // 5.
  const double fund = context && context->distortionFrequency != 0 ? context->distortionFrequency : lo;
  // 6.
  int next = harmonic ? 4 : 2;
  // Rows 1 to 3 are waveform, THD and THDN in a harmonic run; an intermodulation run has just the
  // waveform, so its input current row follows at index 2 instead of 4.
  if (first && !keep) {
    WriteRange(rows[1].xRng, "TMAX,TSTART", forceRanges);
    SetRow(rows[1], "T", Expression("V(%s)", load), kRowWaveformRole, 2, kRowLinearX | kRowLinearY, false);
    if (harmonic) {
      // "%g" keeps six significant digits, enough for an axis range: a 1 kHz fundamental gives
      // "10000".
      const std::string range = Format("%g", 10 * fund);
      WriteRange(rows[2].xRng, range, forceRanges);
      WriteRange(rows[3].xRng, range, forceRanges);
      SetRow(rows[2], "F", Expression("THD(HARM(V(%s)))", load), kRowTHDRole, 0, kRowLinearX | kRowLinearY,
             true);
      SetRow(rows[3], "F", Expression("THDN(HARM(V(%s)))", load), kRowTHDNRole, 0, kRowLinearX | kRowLinearY,
             true);
    }
  }
  // 7.
  std::string& source = doc.limitStrings[static_cast<std::size_t>(f.source)];
  CThread* circuit = doc.Context() ? doc.Context() : context;
  // A name already in the field is kept even if the circuit has other sources; the search runs for
  // an empty field only. It must come before the input current row, whose expression uses the
  // name.
  if (source.empty() && circuit) source = FirstInputSource(*circuit);
  if (first && !keep) {
    WriteRange(rows[next].xRng, spectrumRange, forceRanges);
    SetRow(rows[next], "F", Expression("HARM(I(%s))", source), kRowInputCurrentRole, 0, kRowLinearX, true);
    // Counts rows 0 to next: five for harmonic and three for intermodulation.
    doc.fixedRowCount = next + 1;
    for (int i = 0; i <= next; ++i) {
      if (rows[i].xRng.empty()) rows[i].xRng = "Auto";
      if (rows[i].yRng.empty()) rows[i].yRng = "Auto";
    }
  }
  // 8.
  // The periodic steady-state search of the run (the document's PSS setting
  // alone does not put a distortion run into it).
  const bool steadyState = context && context->periodicSteadyState;
  if (first && !keep) {
    // A steady-state run needs no settling periods, so one cycle is enough, and a zero tolerance
    // switches TestTHDConvergence off.
    if (steadyState) {
      doc.cycles = 1;
      doc.thdStopTolerance = 0;
    } else {
      double cycles = 0;
      if (const int code = EvalValue(doc, f.cycles, &cycles)) return code;
      doc.cycles = ClampToInt(cycles);
      // Fewer than four cycles are raised to four with a message. Field, member and open dialog
      // are changed together so that they agree: 2 typed becomes "4" everywhere.
      if (doc.cycles < 4) {
        ReportMessage(context, 0, "E", kMsgFewCycles);
        doc.limitStrings[static_cast<std::size_t>(f.cycles)] = "4";
        doc.cycles = 4;
        if (doc.LimitsDialogOpen()) doc.FillLimitsDialog(true);
      }
      if (harmonic) {
        double tolerance = 0;
        if (const int code = EvalValue(doc, 8, &tolerance)) return code;
        doc.thdStopTolerance = tolerance;
      }
    }
  }
  // Done for every call, so with keep 1 the count stored by the earlier set-up is carried over.
  doc.distortionPeriods = doc.cycles;
  // 9.
  if (harmonic) {
    const DistortionWindow w = HarmonicWindow(fund, doc.cycles, doc.thdStopTolerance);
    // Without a fundamental the context keeps the times it had.
    if (fund != 0 && context) {
      context->stopTime = w.stopTime;
      context->startTime = w.startTime;
    }
  } else if (evaluate) {
    // With keep 1 the document's F2 belongs to the present case and must not be put back to the
    // top frequency.
    if (!keep) doc.F2 = doc.topFrequency;
    // Case index -1 takes the top frequency directly, whatever F2 holds at that moment.
    const double f2 = context && context->caseIndex == -1 ? doc.topFrequency : doc.F2;
    const double lo2 = context && context->distortionLO ? *context->distortionLO : 0;
    const double period = DistortionCommonPeriod(doc.F1, f2, lo2);
    const DistortionWindow w = IntermodulationWindow(period, doc.cycles, steadyState);
    if (context) {
      context->stopTime = w.stopTime;
      context->startTime = w.startTime;
    }
    // The reciprocal of the common period: 1 ms gives 1000 Hz. A period of zero gives 0 and avoids
    // the division.
    doc.intermodulationFrequency = period > 0 ? 1 / period : 0;
    // A zero stop time means no common period was found. The return comes before the Fourier
    // settings are touched.
    if (w.stopTime == 0) {
      ReportMessage(context, 0, "E", kMsgNoCommonPeriod);
      return kErrAlreadyReported;
    }
  }
  // 10.
  if (first && doc.LimitsDialogOpen()) doc.FillLimitsDialog(true);
  // 11.
  FourierSettings& fourier = doc.fourierSettings;
  // The Fourier window starts one period before the end. Ten cycles at 1 kHz start at 9 / 1000 = 9
  // ms; an intermodulation run of 4 cycles and 8 ms starts at (1 - 1/4) * 8 = 6 ms. The 1.0 there
  // avoids integer division, and a count of zero leaves the start at 0.
  if (fund != 0 && context) {
    double start = 0;
    if (harmonic)
      start = (doc.cycles - 1) / fund;
    else if (doc.cycles != 0)
      start = (1 - 1.0 / doc.cycles) * context->stopTime;
    // Sixteen digits keep the text close to the number stored in the context, since the text may
    // be evaluated again later.
    fourier.lowerTimeText = Format("%.16g", start);
    context->fourier.windowStart = start;
    // The plot's Fourier processing transforms the window of the FFT
    // settings: the last period, not the whole run with its settling.
    context->fftSetup.start = start;
    doc.fftParameters.lowerLimit = fourier.lowerTimeText;
    // The upper limit and point count are the same for the whole run, so later cases leave them
    // alone. A point count already typed is kept.
    if (context->caseIndex < 1) {
      fourier.upperTimeText = "TMAX";
      if (fourier.pointCountText.empty()) fourier.pointCountText = "16384";
      doc.fftParameters.upperLimit = fourier.upperTimeText;
      if (doc.fftParameters.numberOfPoints.empty()) doc.fftParameters.numberOfPoints = fourier.pointCountText;
    }
  }
  // 12.
  if (evaluate && context) {
    // With no fundamental the block above did not run, so a start left from an earlier set-up is
    // cleared.
    context->fourier.windowStart = fund != 0 ? context->fourier.windowStart : 0;
    context->fourier.windowEnd = context->stopTime;
    double points = 0;
    int count = 0;
    // EvalLimitListValues returns an error text on failure and nothing on success, so a true
    // condition is the failing case.
    if (EvalLimitListValues(doc.Context(), fourier.pointCountText.c_str(), &points, nullptr, nullptr,
                            &count)) {
      ReportMessage(context, 0, "E", kErrAlreadyReported);
      return kErrAlreadyReported;
    }
    context->fourier.pointCount = ClampToInt(points);
  }
  return 0;
}

}  // namespace

// The lock is released by unwinding when an exception passes; the handler just adds this
// function's name to the error and rethrows it.
int SetDistLimits(CAnalysisLimitsDoc& document, CThread* context, int forceRanges, int evaluate, int keep) {
  std::lock_guard<std::recursive_mutex> lock(SetupLock());
  try {
    return SetDistLimitsLocked(document, context, forceRanges, evaluate, keep);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CG2DDoc::SetDistLimits");
    throw;
  }
}

int SetHarmonicCaseTimes(CAnalysisLimitsDoc& document, CThread& context) {
  const double f = context.distortionFrequency;
  // Written as !(f > 0) so that a NaN leaves here as well as zero and negative values.
  if (!Harmonic(document) || !(f > 0)) return 0;
  // Cycles periods of the case's own fundamental, its last one transformed:
  // the run's set-up knew only the lowest, whose window holds 1.5 periods
  // of a 1.5 kHz case and whose lines a 2 kHz case's harmonics miss.
  const DistortionWindow w = HarmonicWindow(f, document.cycles, document.thdStopTolerance);
  // Only the context changes; the texts in the document keep describing the set-up.
  context.stopTime = w.stopTime;
  context.startTime = w.startTime;
  context.fourier.windowStart = w.fourierStart;
  context.fourier.windowEnd = w.stopTime;
  context.fftSetup.start = w.fourierStart;
  return 0;
}

// Worked out afresh from the document: 10 cycles at a top frequency of 2 kHz give 5 ms. The
// context's stored stop time is used just when no top frequency is set.
double GetDistStopTime(CAnalysisLimitsDoc& document, CThread* context) {
  if (document.topFrequency == 0) return context ? context->stopTime : 0;
  if (Harmonic(document)) return document.cycles / document.topFrequency;
  const double lo = context && context->distortionLO ? *context->distortionLO : 0;
  return document.cycles * DistortionCommonPeriod(document.F1, document.topFrequency, lo);
}

void FindDistCurves(CG2DDoc& document) {
  // -1 marks a role without a curve; TestTHDConvergence tests for it before using the index.
  document.spectrumCurve = document.inputCurrentCurve = document.thdCurve = document.thdnCurve =
      document.waveformCurve = -1;
  const bool harmonic = Harmonic(document);
  for (int i = 0; i < document.recordCount; ++i) {
    const std::uint32_t flags = document.plotRecords[i].curveFlags;
    // Curve flags hold the row's role bit shifted down by three: 0x100 in the row is 0x20 in the
    // curve.
    if (flags & (kRowSpectrumRole / 8)) document.spectrumCurve = i;
    if (flags & (kRowInputCurrentRole / 8)) document.inputCurrentCurve = i;
    if (harmonic && (flags & (kRowTHDRole / 8))) document.thdCurve = i;
    if (harmonic && (flags & (kRowTHDNRole / 8))) document.thdnCurve = i;
    if (flags & (kRowWaveformRole / 8)) document.waveformCurve = i;
  }
}

int TestTHDConvergence(CAnalysisLimitsDoc& document, CThread& context, int* goOn) {
  *goOn = 1;
  if (!Harmonic(document) || document.thdStopTolerance == 0) return 0;
  const double fund = context.distortionFrequency;
  // A copy of the context's memory goes into the schedule; the context itself is updated further
  // down, once a THD was really computed.
  THDTestMemory memory{context.thdTestPeriods, context.lastTestTHD};
  const int k = THDTestPeriodsAt(context.time, context.stopTime, fund, memory);
  // A negative k means no test is due at this time. The run also goes on without a waveform curve
  // or a positive fundamental.
  if (k < 0 || document.branches.empty() || document.waveformCurve < 0 ||
      document.waveformCurve >= document.recordCount || fund <= 0)
    return 0;
  *goOn = 0;
  const PlotWaveform& curve = document.plotRecords[document.waveformCurve];
  const int branch = context.currentBranch;
  // The branch indexes firstPoint below, so a branch the curve does not have yet lets the run
  // continue.
  if (branch < 0 || branch >= static_cast<int>(curve.firstPoint.size())) {
    *goOn = 1;
    return 0;
  }
  // Falls back to the same 16384 points that step 11 of the set-up uses as its default.
  const int n = context.fourier.pointCount > 0 ? context.fourier.pointCount : 16384;
  const auto x = [&](int i) { return *document.GetPointValue(&context, curve.xColumn, i); };
  const auto y = [&](int i) { return *document.GetPointValue(&context, curve.yColumn, i); };
  double thd = 0;
  bool found = false;
  // Transforms the last period, 1 / fund long and ending at the present time. An error code
  // returns with *goOn still 0.
  if (const int code = PeriodTHD(x, y, curve.firstPoint[static_cast<std::size_t>(branch)], curve.currentPoint,
                                 context.time, 1 / fund, n, context.fourierTwiddles, &thd, &found))
    return code;
  if (!found) {
    *goOn = 1;
    return 0;
  }
  // A change equal to the tolerance counts as settled; only a larger one keeps the run going.
  if (RelativeTHDChange(thd, context.lastTestTHD) > document.thdStopTolerance) *goOn = 1;
  // Stored whether or not the run ends, so that the next test compares with this one and not with
  // the first.
  context.lastTestTHD = thd;
  context.thdTestPeriods = k;
  if (*goOn == 0) {
    // Moves the window to the last period before the early end: at 6 ms and 1 kHz it starts at (6
    // - 1) / 1000 = 5 ms.
    context.fourier.windowStart = (ClampToInt(context.time * fund) - 1) / fund;
    context.fftSetup.start = context.fourier.windowStart;
    // The run ends here, before TMAX: so does its Fourier window.
    context.fourier.windowEnd = context.time;
  }
  return 0;
}

void CopyDistSourceName(CAnalysisLimitsDoc& document) {
  document.inputSourceName =
      document.limitStrings[static_cast<std::size_t>(DistFields(document.analysisKind).source)];
}

std::string DefaultDistLoad(CAnalysisLimitsDoc& document) {
  CThread* context = document.Context();
  if (!context) return {};
  const int other = Harmonic(document) ? kAnalysisImDistortion : kAnalysisHmDistortion;
  // The sibling's load name counts only if this circuit still has such a part; otherwise the usual
  // names are tried, "RLoad" before "RL".
  if (CAnalysisLimitsDoc* sibling = document.SiblingAnalysis(other)) {
    const std::string& name = sibling->limitStrings[static_cast<std::size_t>(DistFields(other).load)];
    if (!name.empty() && FindPart(*context, name, -1)) return name;
  }
  for (const char* name : {"RLoad", "RL"})
    if (FindPart(*context, name, -1)) return name;
  return {};
}

int ApplyTimeStepRatio(CAnalysisLimitsDoc& document) {
  double ratio = 0;
  // A failed evaluation leaves the step factor unchanged, and its code is replaced by the
  // already-reported one.
  if (EvalValue(document, DistFields(document.analysisKind).timeStepRatio, &ratio))
    return kErrAlreadyReported;
  document.transientRun.distortionStepFactor = ratio;
  return 0;
}

int GetNoiseRangeText(CAnalysisLimitsDoc& document, std::string* text) {
  const std::string field =
      document.limitStrings[static_cast<std::size_t>(DistFields(document.analysisKind).noiseRange)];
  const std::vector<std::string> items = SplitDistItems(field);
  // The field holds the upper end first, so "20K,20" becomes "Noise Frequency Range=20 to 20K".
  // Any other number of items leaves *text untouched.
  if (items.size() != 2) return kErrAlreadyReported;
  *text = "Noise Frequency Range=" + items[1] + " to " + items[0];
  return 0;
}

int CAnalysisLimitsDoc::SetupDistortion(CThread* context) {
  if (const int code = CheckDistLimits(*this, context)) return code;
  // The time-step schedule of the cases scales with TStepRatio.
  if (const int code = ApplyTimeStepRatio(*this)) return code;
  // An edit that changes what the run computes asks for the noise anew.
  if (runCounter == 0) noiseReady = 0;
  // Evaluate is 1 here because the run needs the intermodulation window and Fourier values; the
  // start from the menu passes 0.
  return SetDistLimits(*this, context, 0, 1, 0);
}

int CAnalysisLimitsDoc::SetupDistortionCase(CThread* context) {
  if (!context) return 0;
  StoreDistCaseValues(*this, *context);
  return 0;
}

int StartDistortion(CAnalysisLimitsDoc& document) {
  document.noiseReady = 0;
  if (const int code = document.SetupAnalysisWindow(document.analysisKind)) return code;
  // Probe mode stops after the window is set up, without default limits, fixed rows or a dialog.
  if (document.probeMode) return 0;
  document.GetLimitFields();
  document.SetDefaultLimits(false, false, false);
  // Its errors are shown at their fields; the limits open either way.
  SetDistLimits(document, document.Context(), 0, 0, 0);
  document.OpenLimit();
  return 0;
}

namespace {

// The hooks that were in place before InstallDistortionRuns; either may be empty, so both are
// tested before a call.
RunLifecycleHooks g_previousLifecycle;

int OpenAnalysisWindow(CG2DDoc& document, int kind) {
  // A document that is not a limits document falls through to the previous hook or the general
  // steps.
  if (kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion)
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document)) return StartDistortion(*limits);
  if (g_previousLifecycle.openAnalysisWindow) return g_previousLifecycle.openAnalysisWindow(document, kind);
  // The lifecycle's own steps for the other analyses.
  if (kind == kAnalysisAC) return document.OpenACLimits();
  const int code = document.SetupAnalysisWindow(kind);
  if (!code && !document.probeMode) document.OpenLimit();
  return code;
}

void PrepareLimitsOnly(CG2DDoc& document, int kind) {
  // The earlier hook runs first and for every kind; the distortion part is added after it.
  if (g_previousLifecycle.prepareLimitsOnly) g_previousLifecycle.prepareLimitsOnly(document, kind);
  if (kind != kAnalysisHmDistortion && kind != kAnalysisImDistortion) return;
  // A quiet run starts as a started analysis would: the rows, the input
  // source and the run window from the limits.
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
  if (!limits) return;
  limits->noiseReady = 0;
  SetDistLimits(*limits, limits->Context(), 0, 0, 0);
}

}  // namespace

void InstallDistortionRuns() {
  RunLifecycleHooks& lifecycle = LifecycleHooks();
  // Without this test a second installation would save these functions as their own predecessors,
  // and they would call themselves without end.
  if (lifecycle.openAnalysisWindow != &OpenAnalysisWindow) {
    g_previousLifecycle.openAnalysisWindow = lifecycle.openAnalysisWindow;
    g_previousLifecycle.prepareLimitsOnly = lifecycle.prepareLimitsOnly;
  }
  lifecycle.openAnalysisWindow = &OpenAnalysisWindow;
  lifecycle.prepareLimitsOnly = &PrepareLimitsOnly;
  TransientHooks& h = TranHooks();
  h.setDistortionLimits = [](CG2DDoc& document, CThread& context) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    context.thdTestPeriods = 5;
    // Keep is 1, so the rows, cycles, tolerance and F2 of the earlier set-up stay, while times and
    // Fourier values are computed for this context.
    return limits ? SetDistLimits(*limits, &context, 0, 1, 1) : 0;
  };
  h.distortionCaseTimes = [](CG2DDoc& document, CThread& context) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    return limits ? SetHarmonicCaseTimes(*limits, context) : 0;
  };
  h.findDistortionCurves = [](CG2DDoc& document) { FindDistCurves(document); };
  // A noise host that was set beforehand is kept.
  if (!GetNoiseRunHost()) SetNoiseRunHost(&TempDocumentNoiseHost());
  h.distortionACPass = [](CG2DDoc& document) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    return limits ? RunTHDNNoise(*limits) : 0;
  };
  h.prepareDistortionCase = [](CG2DDoc& document, CThread& context) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    // The test schedule restarts at five periods for each case, so one case's progress does not
    // delay the tests of the next.
    context.thdTestPeriods = 5;
    if (limits) PrepareDistSource(*limits, &context);
    return 0;
  };
  h.distortionEndTest = [](CG2DDoc& document, CThread& context, int* goOn) {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&document);
    *goOn = 1;
    return limits ? TestTHDConvergence(*limits, context, goOn) : 0;
  };
  LifecycleHooks().hasDistortionSource = [](CThread& context) { return HasDistInputSource(context); };
  InstallDistortionOutputs();
  SetDistortionTitleSource([](CG2DDoc& plot, CThread&, int branch, DistortionTitleValues* out) {
    const auto b = static_cast<std::size_t>(branch);
    // Branch is checked against each table separately, since the noise table may be shorter than
    // the branches; a value without an entry stays as the caller set it.
    if (branch >= 0 && b < plot.branches.size()) out->loadResistance = plot.branches[b].loadResistance;
    if (branch >= 0 && b < plot.noiseTable.size()) out->noise = plot.noiseTable[b].second;
  });
}

}  // namespace orvx
