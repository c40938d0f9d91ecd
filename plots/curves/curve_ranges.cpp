// A curve's display settings from its plot row (ApplyRowSettings) and its
// axis ranges, grid and bold steps from the row's range texts
// (ComputeCurveRanges).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "core/numbers/evaluate_text.h"
#include "plots/curves/curve_setup.h"
#include "plots/curves/expression_text.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

namespace {

// Copies a plot row's display options into its curve and turns the row's range, grid and bold
// texts into numbers for each axis. ApplyRowSettings settles linear or logarithmic axes first,
// because that choice decides which bounds ComputeCurveRanges accepts, and then calls it unless
// ranges are to be skipped. A bad text ends in a default range, a message on the row's cell, or a
// bare code for a tolerant caller. WriteRowRange goes the other way, from a curve's numbers back
// to the row's text.
constexpr int kErrBadRange = 13803;
constexpr std::uint64_t kFlagRetraceBound = 0x800;

// The range an axis takes when its texts give none: a decade on a
// logarithmic axis, 0 to 1 on a linear one; the grid then automatic.
void SetDefaultRange(PlotWaveform& c, int axis) {
  c.rangeLow[axis] = c.axisLinear[axis] ? 0.0 : 1.0;
  c.rangeHigh[axis] = c.axisLinear[axis] ? 1.0 : 10.0;
  c.span[axis] = c.rangeHigh[axis] - c.rangeLow[axis];
  c.gridStep[axis] = 0;
}

}  // namespace

int CAnalysisLimitsDoc::ApplyRowSettings(CThread* context, int curve, bool skipRanges, bool firstError,
                                         int* column) {
  if (curve < 0 || curve >= recordCount) return 0;
  PlotWaveform& c = plotRecords[curve];
  if (c.rowIndex < 0 || c.rowIndex >= PlotRowCount()) return 0;
  PlotRow& row = rows[static_cast<std::size_t>(c.rowIndex)];
  c.axisLinear[0] = (row.options & kRowLinearX) ? 1 : 0;
  c.axisLinear[1] = (row.options & kRowLinearY) ? 1 : 0;
  // The Y axis of a digital curve is forced linear, and the option is written back so that row and
  // curve agree.
  if (c.digital) {
    c.axisLinear[1] = 1;
    row.options |= kRowLinearY;
  }
  // The Smith chart's scale factor: a text that fails or is not positive
  // stands as "1".
  c.smithText = row.smithScaleFactor;
  std::string error;
  const double factor = EvaluateTextWithResult(c.smithText.c_str(), &error, context, 0);
  // Written as !(factor > 0) so that a NaN is turned down along with zero and negative factors.
  if (!error.empty() || !(factor > 0)) {
    c.smithText = "1";
    c.smithValue = 1.0;
  } else {
    c.smithValue = factor;
  }
  c.numOutOrder = row.numOutOrder;
  for (int a = 0; a < 2; ++a) {
    // Comes after the row's own options, so a polar or Smith row marked logarithmic still gets
    // linear axes.
    if (c.plotKind != kPlotRectangular) c.axisLinear[a] = 1;
    c.unitText[a] = row.scaleFactor[a];
    c.scaleUnit[a] = row.scaleUnits[a];
  }
  c.style = row.style;
  if (c.style.curveKind == -1) c.style.curveKind = 0;  // the plot style
  return skipRanges ? 0 : ComputeCurveRanges(context, curve, c.rowIndex, firstError, column);
}

int CAnalysisLimitsDoc::ComputeCurveRanges(CThread* context, int curve, int rowIndex, bool firstError,
                                           int* column) {
  if (curve < 0 || curve >= recordCount || rowIndex < 0 || rowIndex >= PlotRowCount()) return 0;
  PlotWaveform& c = plotRecords[curve];
  const PlotRow& row = rows[static_cast<std::size_t>(rowIndex)];
  // For a hidden curve, or a row whose plot number does not start with a digit, fail() does
  // nothing and the method returns 0 even when a text is bad.
  const bool reporting = !c.hidden && std::isdigit(static_cast<unsigned char>(row.plotNumber[0]));
  const bool fallBack = autoScaleOption || optimizerRun;
  IExpressionService& expressions = Services::Expressions();
  auto expand = [&](const std::string& text) {
    std::string out;
    if (!context || expressions.Substitute(context, expressions.CurrentSection(context), 0, text, &out))
      return text;
    return out;
  };

  // Distortion runs evaluate their ranges over the distortion run length.
  const bool distortion = IsDistortionAnalysis(analysisKind);
  const double savedStop = context ? context->stopTime : 0;
  // For example, 5 periods at 1000 Hz give a stop time of 0.005. The context's value is only
  // borrowed: the loop below must leave by break or continue, not by return, or the old stop time
  // would not be put back.
  if (distortion && context && intermodulationFrequency > 0 && distortionPeriods > 0)
    context->stopTime = distortionPeriods / intermodulationFrequency;

  int error = 0;
  // Reports at the axis's range cell (4 X, 5 Y), or keeps the column for a
  // tolerant set-up.
  auto fail = [&](int axis, const std::string& text, const std::string& message, int code) {
    if (!reporting) return;
    // A tolerant caller gets only the column and the discard code, and no message appears; it
    // drops the curve itself.
    if (firstError) {
      if (column) *column = 4 + axis;
      error = kErrCurveDiscarded;
      return;
    }
    if (!message.empty())
      ShowRunErrorText(context, 2, 4 + axis, rowIndex, text.c_str(), message.c_str());
    else
      ShowRunErrorCode(context, 2, rowIndex, 4 + axis, text.c_str(), code);
    error = kErrAlreadyReported;
  };
  auto step = [&](int axis, const std::string& text, double* out) {
    *out = 0;
    const std::string t = expand(text);
    // A blank text is valid and means step 0. Otherwise the sign is dropped, so "-2" gives a step
    // of 2.
    if (t.find_first_not_of(" \t") == std::string::npos) return true;
    std::string message;
    const double v = EvaluateTextWithResult(t.c_str(), &message, context, 0);
    if (!message.empty()) {
      fail(axis, t, message, 0);
      return false;
    }
    *out = std::fabs(v);
    return true;
  };

  for (int a = 0; a < 2 && !error; ++a) {
    if (a == 1 && c.digital) continue;
    if (!step(a, a == 0 ? row.rangeGridX : row.rangeGridY, &c.gridStep[a])) break;
    if (!step(a, a == 0 ? row.rangeBoldX : row.rangeBoldY, &c.boldStep[a])) break;
    const std::string text = expand(a == 0 ? row.xRng : row.yRng);
    if (IsAutomaticRangeText(text)) {
      // SetDefaultRange also clears the grid step evaluated just above; the bold step is kept.
      c.autoScale[a] = kAxisAutomatic;
      SetDefaultRange(c, a);
      continue;
    }
    // With the auto-scale option on, the axis is marked automatic, yet its written range is still
    // evaluated and stored.
    c.autoScale[a] = autoScaleOption ? kAxisAutomatic : kAxisNotAutomatic;
    double high = 0, low = 0;
    std::optional<std::string> parseError;
    if (c.plotKind == kPlotSmith || (c.plotKind == kPlotPolar && a == 0)) {
      // The range text is not read for these axes; 1 to 2 simply passes the checks below.
      low = 1;
      high = 2;
    } else {
      int highMark = 0, lowMark = 0;
      parseError = EvaluateValuePair(context, text.c_str(), &high, &low, &highMark, &lowMark);
      // A retraced transient keeps the bounds of its first pass unless they
      // were written in terms of the run's own end and start.
      const PlotWaveformContext* r = c.ContextRecord(context ? std::max(0, context->contextIndex) : 0);
      if (!parseError && a == 0 && context && (analysisKind == kAnalysisTransient || distortion) &&
          stateVariableMode == kStatesRetrace && retraceRun != 0 && r && r->x &&
          (r->x->featureFlags & kFlagRetraceBound)) {
        // A bound whose mark lacks the flag gives way to the context's stop or start time; one
        // that carries it keeps the value just evaluated. Each bound is decided by itself.
        if (!(highMark & kFlagRetraceBound)) high = context->stopTime;
        if (!(lowMark & kFlagRetraceBound)) low = context->startTime;
      }
    }
    const double range = std::fabs(high - low);
    // A step finer than a hundredth of the range is replaced: with a range of 10 and 5 divisions,
    // 0.05 becomes 2. A step of 0 stays automatic, and max() keeps zero divisions from dividing by
    // zero.
    if (c.gridStep[a] > 0 && c.gridStep[a] < 0.01 * range)
      c.gridStep[a] = range / std::max(1, curveSetup.divisions[a]);
    if (parseError) {
      if (fallBack)
        SetDefaultRange(c, a);
      else
        fail(a, text, *parseError, 0);
      continue;
    }
    if (c.plotKind == kPlotPolar && a == 1 && high <= 0) {
      high = 1;
      low = 1e-4;
    }
    // Only an empty range, or a bound at or below zero on a logarithmic axis, is refused. A
    // reversed range passes: high 0 and low 10 give a span of -10.
    if ((!c.axisLinear[a] && (low <= 0 || high <= 0)) || high == low) {
      if (fallBack)
        SetDefaultRange(c, a);
      else
        fail(a, text, {}, kErrBadRange);
      continue;
    }
    c.rangeLow[a] = low;
    c.rangeHigh[a] = high;
    c.span[a] = high - low;
  }
  if (distortion && context) context->stopTime = savedStop;
  return reporting ? error : 0;
}

void CAnalysisLimitsDoc::WriteRowRange(PlotWaveform& c, int axis) {
  if (axis < 0 || axis > 1 || c.rowIndex < 0 || c.rowIndex >= PlotRowCount()) return;
  PlotRow& row = rows[static_cast<std::size_t>(c.rowIndex)];
  std::string& text = axis == 0 ? row.xRng : row.yRng;
  if (str_equal_nocase(text, "AutoAlways")) return;
  char buffer[64];
  // High comes first, the order in which EvaluateValuePair hands the bounds back. Six significant
  // digits are kept, so 1.23456789 is stored as 1.23457, and a formula in the text is replaced by
  // plain numbers.
  std::snprintf(buffer, sizeof buffer, "%.6g,%.6g", c.rangeHigh[axis], c.rangeLow[axis]);
  text = buffer;
}

}  // namespace orvx
