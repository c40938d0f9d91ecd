/*
 * Reads the frequency limits of an AC run and turns them into a sequence of sweep frequencies.
 * ACSweepLimits::Read settles the method, bounds and point count, then PrepareFrequencySweep
 * derives the step, ratio or automatic step settings from them, so it needs Read's results.
 * StartFrequencySweep places a context just before its first point, NextFrequency moves it on,
 * MorePoints tells whether the end is reached, and AutoFrequencyStep adapts the step to the
 * plotted curve. Limits live in the document, while the position and current automatic step live
 * in each context's acRun.
 */
#include "engine/context/ac_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors/result_codes.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

// A message about the frequency range, placed on limit field 0.
int ReportOnRange(CThread& context, int code, const std::string& text) {
  ShowRunErrorCode(&context, 1, -1, 0, text.c_str(), code);
  // The message is out by now, so callers pass this code on instead of the original one.
  return kErrAlreadyReported;
}

// Zero is a class of its own, so going from 0 to 1 Hz also counts as a change of sign in
// NextFrequency.
int Sign(double f) { return (f > 0) - (f < 0); }

}  // namespace

// Returns 0 or an error code. The limits belong to the document, so an object that is not a
// CG2DDoc is refused.
int ACSweepLimits::Read(CThread& context0) {
  auto* document = dynamic_cast<CG2DDoc*>(this);
  if (!document) return kErrInvalidArgument;
  CG2DDoc& doc = *document;
  context0.acRun.point = 0;
  int fieldValues = 0;
  int rangeCode = 0;
  if (activeMethod != kSweepList) {
    rangeCode = doc.EvalLimitFieldValues(0, &upper, &lower, nullptr, &fieldValues);
    if (!rangeCode && fieldValues == 1) {
      // One frequency is a list of one.
      activeMethod = chosenMethod = kSweepList;
      if (!thdnFlag && doc.HasLimitsView()) doc.ShowSweepMethod(kSweepList);
    }
  }
  if (activeMethod == kSweepList) {
    // The list is parsed from the field's text, also when a single value has just switched the
    // method to a list.
    const std::string text = doc.LimitFieldText(0);
    frequencyList.clear();
    frequencyListCount = 0;
    std::string error;
    int count = 0;
    std::vector<double> values;
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
      values = SplitCommaList(&context0, text.c_str(), &count, &error);
    if (!error.empty()) {
      ShowRunErrorText(&context0, 1, 0, -1, text.c_str(), error.c_str());
      return kErrAlreadyReported;
    }
    if (values.empty()) {
      // A run over no frequency would read past an empty list.
      return ReportOnRange(context0, rangeCode ? rangeCode : kMsgEmptyFrequencyList, text);
    }
    const bool dynamic = doc.DynamicACMode();
    // Sorting puts the bounds at the two ends of the list. A dynamic run keeps the order as typed,
    // so its bounds need a search, and with its window closed only the first typed frequency
    // remains.
    if (!dynamic) std::sort(values.begin(), values.end());
    if (dynamic && !doc.DynamicACWindowOpen()) values.resize(1);
    frequencyList = std::move(values);
    frequencyListCount = static_cast<std::int32_t>(frequencyList.size());
    if (dynamic) {
      const auto [low, high] = std::minmax_element(frequencyList.begin(), frequencyList.end());
      lower = *low;
      upper = *high;
    } else {
      lower = frequencyList.front();
      upper = frequencyList.back();
    }
  } else if (rangeCode) {
    return rangeCode;
  }

  if (activeMethod == kSweepLog && !doc.optimizerRun && (lower == 0 || upper == 0))
    return ReportOnRange(context0, thdnFlag ? kMsgLogZeroBoundThd : kMsgLogZeroBound, doc.LimitFieldText(0));

  if (activeMethod == kSweepList || fieldValues == 2) {
    double count = 0;
    int found = 0;
    if (const int code = doc.EvalLimitFieldValues(1, &count, nullptr, nullptr, &found)) return code;
    if (found && activeMethod != kSweepList)
      if (const int code = CheckSweepPointCount(&context0, 1, doc.LimitFieldText(1).c_str(), count))
        return code;
    // The clamp comes before the cast because a double beyond the int32 range cannot be converted;
    // 2e9 still fits. A missing or non-finite count becomes 0 and so selects the default.
    points = found && std::isfinite(count) ? static_cast<std::int32_t>(std::clamp(count, -1.0, 2e9)) : 0;
    // A single point cannot span a range; 0 or less asks for the method's
    // default count (51 linear, 10 logarithmic).
    if (points == 1) points = 2;
    if (activeMethod == kSweepList) points = frequencyListCount;
  } else {
    // Without a pair of bounds the run is a single point at the upper value: the span is 0 and the
    // sweep ends as soon as that frequency is reached.
    points = 1;
    lower = upper;
    activeMethod = kSweepAuto;
  }

  if (activeMethod != kSweepList && upper >= 1e30)
    return ReportOnRange(context0, kMsgUpperBelowLower, doc.FrequencyFieldText(0));
  return 0;
}

// A list ends by index, since its values may be unsorted or repeated. Other methods end by value,
// within a tolerance that absorbs rounding from repeated steps.
int ACSweepLimits::MorePoints(const CThread& context) const {
  if (activeMethod == kSweepList) return context.acRun.point < frequencyListCount;
  return std::fabs(context.ac.frequency - upper) > endTolerance;
}

// Limits the magnitude to 1e-30 through 1e30 and keeps the sign. Exact zero survives only when the
// document allows it.
void ClampFrequency(const CG2DDoc& document, double& f) {
  if (f > 0)
    f = std::clamp(f, 1e-30, 1e30);
  else if (f < 0)
    f = std::clamp(f, -1e30, -1e-30);
  else if (!document.zeroFrequencyFlag)
    f = 1e-30;
}

int CG2DDoc::PrepareFrequencySweep(CThread& context0) {
  CG2DDoc& doc = *this;
  // Relative to the upper bound: for 1e6 Hz the tolerance is 1e-4 Hz.
  doc.endTolerance = doc.upper * 1e-10;
  int code = 0;
  if (doc.upper < doc.lower) {
    code = ReportOnRange(context0, kMsgUpperBelowLower, doc.FrequencyFieldText(0));
  } else if (!(doc.lower > 0) && (doc.activeMethod == kSweepAuto || doc.activeMethod == kSweepLog)) {
    code = ReportOnRange(context0, doc.thdnFlag ? kMsgLowerNotPositiveThd : kMsgLowerNotPositive,
                         doc.FrequencyFieldText(0));
  }
  doc.span = doc.upper - doc.lower;
  if (code) return code;
  switch (doc.activeMethod) {
    case kSweepLinear:
      if (doc.points <= 0) doc.points = 51;
      // Both bounds are points, so there is one interval fewer than points: 0 to 100 with 51
      // points gives a step of 2.
      doc.step = doc.points > 1 ? doc.span / (doc.points - 1) : doc.span;
      break;
    case kSweepLog:
      if (doc.points <= 0) doc.points = 10;
      // For a logarithmic sweep the step is a ratio: 1 to 1000 with 4 points gives 10, hence 1,
      // 10, 100, 1000.
      doc.step =
          doc.lower != 0 && doc.points > 1 ? std::pow(doc.upper / doc.lower, 1.0 / (doc.points - 1)) : 1;
      break;
    case kSweepAuto: {
      double percent = 0;
      int found = 0;
      if (const int fieldCode = doc.EvalLimitFieldValues(3, &percent, nullptr, nullptr, &found))
        return fieldCode;
      // A setting of 5 percent gives 0.05 here and 0.02 as the level below which the step grows.
      // Zero or less counts as 100 percent.
      doc.maxChange = percent * 0.01;
      if (!(doc.maxChange > 0)) doc.maxChange = 1;
      doc.lowerChange = 0.4 * doc.maxChange;
      doc.initialAutoStep = doc.span != 0 ? doc.span * doc.maxChange : doc.upper * doc.maxChange;
      // From 10 to 1000 at 5 percent the span suggests 49.5, but a tenth of the lower bound limits
      // the first step to 1.
      if (doc.lower > 0) doc.initialAutoStep = std::min(doc.initialAutoStep, 0.1 * doc.lower);
      break;
    }
    default:
      break;
  }
  return ResolveNoiseNodes(context0);
}

// Backs the previous frequency up by one step, so that the first FrequencyAfter lands on the lower
// bound: 0 with a step of 2 starts at -2. For the automatic method run.autoStep must be set before
// this call.
void StartFrequencySweep(CG2DDoc& doc, CThread& context) {
  ACRunState& run = context.acRun;
  run.point = 0;
  run.sweepEnd = 0;
  run.frequencyBeforePrevious = run.previousFrequency;
  switch (doc.activeMethod) {
    case kSweepAuto:
      run.previousFrequency = doc.lower - run.autoStep;
      break;
    case kSweepLinear:
      run.previousFrequency = doc.lower - doc.step;
      break;
    case kSweepLog:
      run.previousFrequency = doc.step > 0 ? doc.lower / doc.step : 0;
      break;
    default:
      run.previousFrequency = doc.frequencyList.empty() ? 0 : doc.frequencyList.front();
      break;
  }
}

// Computes the frequency without changing the run. A list looks only at the point index; the other
// methods step from the previous frequency.
double CG2DDoc::FrequencyAfter(const CThread& context, double previous, int point) {
  CG2DDoc& doc = *this;
  const ACRunState& run = context.acRun;
  double f = 0;
  switch (doc.activeMethod) {
    case kSweepList:
      f = point >= 0 && point < doc.frequencyListCount ? doc.frequencyList[static_cast<std::size_t>(point)]
                                                       : doc.upper;
      break;
    case kSweepLinear:
      f = previous + doc.step;
      break;
    case kSweepAuto:
      f = previous + run.autoStep;
      break;
    default: {
      double ratio = doc.step;
      // Near a band edge of the filter designer the sweep takes fine steps.
      double edges[2] = {0, 0};
      if (doc.lower != 0 && doc.FilterBandEdges(edges)) {
        // A ratio that would need 5000 steps for the whole range; it applies within 1 percent of
        // an edge and never coarsens the normal step.
        const double fine = std::pow(doc.upper / doc.lower, 0.0002);
        for (double edge : edges) {
          if (!(edge > 0)) continue;
          const double r = previous / edge;
          if (r > 0.99 && r < 1.01) ratio = std::min(ratio, fine);
        }
      }
      f = ratio * previous;
      break;
    }
  }
  ClampFrequency(doc, f);
  // An overshoot is cut back so the upper bound itself becomes a point: 90 plus 20 with an upper
  // bound of 100 gives 100.
  if (doc.activeMethod != kSweepList) f = std::min(f, doc.upper);
  // A step too small to move the frequency (a huge point count over a
  // narrow range) would never reach the end: the sweep ends there instead.
  if ((doc.activeMethod == kSweepLinear || doc.activeMethod == kSweepLog) && point > 0 && !(f > previous) &&
      previous < doc.upper)
    f = doc.upper;
  return f;
}

// Leaves run.previousFrequency and run.point alone. Called again after AutoFrequencyStep has
// halved the step, it therefore gives a nearer frequency from the same starting point.
void CG2DDoc::NextFrequency(CThread& context) {
  CG2DDoc& doc = *this;
  ACRunState& run = context.acRun;
  ACSystem& ac = context.ac;
  double f = FrequencyAfter(context, run.previousFrequency, run.point);
  // A change of sign reorders the pivots at the next factorization.
  if (Sign(f) != Sign(ac.frequency) && ac.matrix) ac.matrix->needsOrdering = 1;
  ac.omega = kTwoPi * f;
  if (std::fabs(f - doc.upper) <= doc.endTolerance) f = doc.upper;
  ac.frequency = f;
  run.progressFrequency.store(f, std::memory_order_relaxed);
  // The expressions' frequency variable F follows the sweep.
  ExprContext& e = context.expression;
  // Oldest first: each value must be copied before the next line overwrites it.
  e.fBeforePrevious = e.previousF;
  e.previousF = e.F;
  e.F = f;
}

// Returns 1 when the point just solved must be redone with a smaller step, 0 when it stands.
int CThread::AutoFrequencyStep() {
  CThread& context = *this;
  if (!runPlotDocument) return 0;
  CG2DDoc& doc = *runPlotDocument;
  ACRunState& run = acRun;
  if (doc.activeMethod != kSweepAuto || doc.stateMode == 2 || doc.Records().empty() ||
      !run.hasPreviousPoint) {
    run.previousScreenX = 0;
    return 0;
  }
  double x = 0, y = 0;
  int height = 0;
  bool outside = false;
  if (!doc.ACScreenPoint(&context, &x, &y, &height, &outside)) {
    run.previousScreenX = 0;
    return 0;
  }
  run.screenX = x;
  run.screenY = y;
  const double dY = y - run.previousScreenY;
  double dX = x - run.previousScreenX;
  if (dX == 0) dX = 1;
  const double change = std::fabs(dY) / (height ? height : 200);
  // The factor brings radians close to degrees: a slope of 1 gives about 45.6. The turn is then a
  // fraction of a right angle, comparable with the same limits as the height change.
  double angle = std::fabs(std::atan(dY / dX) * 58);
  if (angle < 0.01) angle = 0;
  run.angle = angle;
  const double turn = std::fabs(angle - run.previousAngle) * (1.0 / 90);
  // Either measure being small is enough to double the step, but a redo needs both to be too
  // large. With limits 0.02 and 0.05, a change of 0.03 and a turn of 0.04 keep the step.
  if (change < doc.lowerChange || turn < doc.lowerChange || run.visibleCounter < 0) {
    run.autoStep *= 2;
    run.halvings = 0;
  } else if (change > doc.maxChange && turn > doc.maxChange) {
    // After 20 halvings in a row the point is accepted as it is, so a jump in the curve cannot
    // hold the sweep forever.
    if (++run.halvings > 20) {
      run.halvings = 0;
    } else if (run.autoStep / (context.ac.frequency + 1e-6) > 1e-10) {
      // Redo the point half as far from the last one.
      context.ac.frequency = run.previousFrequency;
      // The frequency is put back as well because MorePoints compares it with the upper bound; a
      // rejected point there would otherwise read as the end of the sweep.
      run.autoStep *= 0.5;
      return 1;
    }
  } else {
    run.halvings = 0;
  }
  run.previousScreenX = x;
  return 0;
}

std::string CG2DDoc::FrequencyFieldText(int noValue) {
  CG2DDoc& doc = *this;
  if (!doc.DynamicACMode() || doc.optimizerRun) return doc.LimitFieldText(0);
  if (!doc.DynamicACWindowOpen() && doc.dynamicFrequency != 0 && noValue == 0) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", doc.dynamicFrequency);
    doc.dynamicFrequencyText = text;
    return doc.dynamicFrequencyText;
  }
  return doc.DynamicACFrequencySetting();
}

}  // namespace orvx
