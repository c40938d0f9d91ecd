// Automatic scaling of a plot document's axes: ranges from the analysis
// limits or the stored data, shared within a plot group, made readable, and
// redone while a run goes on.
#include "engine/analysis/documents/auto_scale.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "core/str/str.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

constexpr double kNiceSteps[] = {10, 12, 15, 16, 20, 25, 30, 40, 50, 60, 75, 80, 100, 120, 150};
constexpr double kNoticeableChange = 1e-6;
// Extents closer than this (relative to their size) differ only by the
// rounding of the values computed along a flat curve.
constexpr double kRoundingSpan = 1e-12;
constexpr int kPlotGroups = 19;

bool Visible(const PlotWaveform& c) { return !c.hidden; }

bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < 1e200; }

// The curves in use (views, cursors, scaling).
std::span<PlotWaveform> InUse(const CG2DDoc& d) { return d.InUseRecords(); }

// Whether an axis may be scaled from the data now: while a run plots, an X
// axis only where it is not the run's own variable (which follows the
// limits), unless the override asks for it; a digital curve's Y never.
bool ScalableNow(const CG2DDoc& d, const PlotWaveform& c, int axis) {
  if (axis == 1) return !c.digital;
  if (!d.liveScaling || ScaleSwitches().scaleXWhileLive) return true;
  if (d.kind == kKindPerformance || d.kind == kKindFFT) return true;
  if (d.kind == kKindPlot2D &&
      (d.analysisKind == kAnalysisHmDistortion || d.analysisKind == kAnalysisImDistortion))
    return true;
  if (d.analysisKind == kAnalysisStability) return true;
  if (d.analysisKind == kAnalysisTransient) return c.axisMark[0] != 'T';
  if (d.analysisKind == kAnalysisAC) return c.axisMark[0] != 'F';
  return false;
}

// The spectrum a curve shows on a frequency X axis, if any.
bool SpectrumOf(CG2DDoc& d, const PlotWaveform& c, FourierCurveBins* bins) {
  if (c.axisMark[0] != 'F' || (d.kind != kKindPlot2D && d.kind != kKindFFT)) return false;
  return ScaleHooks().fourierBins && ScaleHooks().fourierBins(d, c, bins);
}

}  // namespace

AutoScaleSwitches& ScaleSwitches() {
  static AutoScaleSwitches switches;
  return switches;
}

AutoScaleHooks& ScaleHooks() {
  static AutoScaleHooks hooks;
  return hooks;
}

FourierRange FourierCurveRange(const FourierCurveBins& f, bool logarithmicY, bool linearY) {
  FourierRange r;
  double xLow = 1e300, xHigh = -1e300, yLow = 1e300, yHigh = -1e300;
  const auto take = [&](double x, double y) {
    xLow = std::min(xLow, x);
    xHigh = std::max(xHigh, x);
    if (!Finite(y) || (logarithmicY && !(y > 0))) return;
    yLow = std::min(yLow, y);
    yHigh = std::max(yHigh, y);
  };
  const std::size_t first = !f.dcShown && f.oneSided ? 1 : 0;
  bool any = false;
  if (f.intermodulation) {
    // From the first shown bin to four times the top frequency.
    double start = 1e300;
    for (const auto& bins : f.cases)
      if (first < bins.size()) start = std::min(start, bins[first].first);
    const double end = 4 * f.topFrequency;
    if (start < 1e300) {
      for (const auto& bins : f.cases)
        for (const auto& [x, y] : bins)
          if (x >= start && x <= end) {
            take(x, y);
            any = true;
          }
      xLow = start;
      xHigh = end;
    }
  } else {
    const double top = f.harmonics * f.binWidth;
    for (const auto& bins : f.cases)
      for (std::size_t i = f.oneSided ? first : 0; i < bins.size(); ++i) {
        const double x = bins[i].first;
        if (f.oneSided && x > top) break;  // a case's scan ends at the first bin beyond
        if (!f.oneSided && (x < -top || x > top)) continue;
        take(x, bins[i].second);
        any = true;
      }
    if (f.oneSided) xLow = 0;
  }
  if (!any) {
    r.xLowSet = false;
    r.xHigh = 10;
    r.yLow = 0.01;
    r.yHigh = 10;
    return r;
  }
  r.xLow = xLow;
  r.xHigh = xHigh;
  r.yLow = yLow <= yHigh ? yLow : 0.01;
  r.yHigh = yLow <= yHigh ? yHigh : 10;
  if (f.presetLow) r.yLow = f.presetLowValue;
  if (linearY && r.yLow > 0) r.yLow = 0;
  return r;
}

int NiceAxisRange(double a, double b, int n, double* outA, double* outB, double* outStep) {
  // Non-finite ends have no readable range (and would never leave the
  // normalising loops).
  if (!std::isfinite(a) || !std::isfinite(b)) return -1;
  double hi = std::max(a, b), lo = std::min(a, b);
  const bool ascending = a < b;
  if (lo == hi) {
    if (hi == 0)
      hi = 1;
    else
      hi = lo + 0.1 * std::fabs(lo);
  }
  bool mirrored = false;
  if (hi <= 0) {
    const double h = hi;
    hi = -lo;
    lo = -h;
    mirrored = true;
  }
  n = std::max(n, 2);
  int m = n - 1;
  for (int attempt = 0; attempt < 3; ++attempt, m *= 2) {
    double s = (hi - lo) / (m + 1);
    if (!(s > 0) || !std::isfinite(s)) return -1;
    double scale = 1;
    while (s < 10) {
      const double next = scale * 0.1;
      if (next == scale) break;
      s *= 10;
      scale = next;
    }
    while (s > 100) {
      const double next = scale * 10;
      if (next == scale) break;
      s *= 0.1;
      scale = next;
    }
    for (double t : kNiceSteps) {
      if (t < s) continue;
      const double step = t * scale;
      double start = std::floor(lo / step) * step;
      if (hi <= start + m * step) {
        if (mirrored) start = -(start + m * step);
        const double tick = static_cast<double>(m / (n - 1)) * step;
        const double low = start, high = start + n * tick;
        // The ends go back to the sides they came from.
        const bool lowIsA = ascending;
        *outA = lowIsA ? low : high;
        *outB = lowIsA ? high : low;
        if (a == b) {
          *outA = low;
          *outB = high;
        }
        *outStep = tick;
        return 0;
      }
    }
  }
  return -1;
}

void PlotWaveform::ResetAxisScale(int axis, int divisions) {
  if (axis < 0 || axis > 1) return;
  autoScale[axis] = kAxisAutomatic;
  rangeHigh[axis] = 10;
  if (!axisLinear[axis]) {
    rangeLow[axis] = 1;
    span[axis] = 9;
    gridStep[axis] = 0;
  } else {
    rangeLow[axis] = -10;
    span[axis] = 20;
    if (divisions) gridStep[axis] = 20.0 / divisions;
  }
}

void CG2DDoc::ResetAxisScale(PlotWaveform& curve, int axis) {
  double low = 0, high = 0;
  if (GetLimitsRange(curve, axis, &low, &high)) {
    curve.autoScale[axis] = kAxisAutomatic;
    ApplyLimitsRange(curve, axis);
    return;
  }
  curve.ResetAxisScale(axis, axisDivisions[axis & 1]);
}

int CG2DDoc::GetLimitsRange(const PlotWaveform& curve, int axis, double* low, double* high) {
  if (axis < 0 || axis > 1 || ScaleSwitches().freezeLimits) return 0;
  const char mark = curve.axisMark[axis];
  bool found = false;
  // The single variable the axis expression stands for, with its limits.
  const auto variable = [&] {
    return ScaleHooks().variableLimits && ScaleHooks().variableLimits(*this, curve, axis, low, high);
  };
  if (kind == kKindPerformance) {
    // A performance curve keeps its range, unless it has nothing yet or
    // (but for kind 2) the axis is Y.
    if (!curve.noDataYet && !(curve.performanceKind != 2 && axis == 1)) {
      *low = curve.rangeLow[axis];
      *high = curve.rangeHigh[axis];
      return 1;
    }
    found = variable();
  } else if (mark == 'F' && (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability)) {
    if (chosenMethod == 3 && !frequencyList.empty()) {
      *low = *std::min_element(frequencyList.begin(), frequencyList.end());
      *high = *std::max_element(frequencyList.begin(), frequencyList.end());
    } else {
      *low = lower;
      *high = upper;
    }
    found = true;
  } else if (mark == 'T' && analysisKind == kAnalysisTransient) {
    if (!branches.empty()) {
      *low = branches.front().runRange[0];
      *high = branches.front().runRange[1];
      for (const BranchRecord& r : branches) {
        *low = std::min(*low, r.runRange[0]);
        *high = std::max(*high, r.runRange[1]);
      }
      found = true;
    } else if (CThread* t = GetDocThread(ownerDoc)) {
      *low = t->startTime;
      *high = t->stopTime;
      found = true;
    }
  } else if (analysisKind == kAnalysisDC && axis == 0) {
    // The sweep variable itself runs over the sweep's range (whatever the
    // expression while a component's attribute dialog drives the sweep).
    const std::string& x = curve.expressionText[0];
    const bool sweep = ScaleSwitches().attributeDialogOpen || str_equal_nocase(x, "DCINPUT1") ||
                       (!sweepName.empty() &&
                        (str_equal_nocase(x, sweepName) || str_equal_nocase(x, "V(" + sweepName + ")") ||
                         str_equal_nocase(x, "I(" + sweepName + ")")));
    if (sweep) {
      *low = sweepStart[0];
      *high = sweepEnd[0];
      found = true;
    }
  }
  if (!found && kind != kKindPerformance) found = variable();
  if (!found || !Finite(*low) || !Finite(*high) || *low == *high) return 0;
  if (!curve.axisLinear[axis] && *low <= 0) {
    const double smallest = axis == 0 ? curve.extents.minX : curve.extents.minY;
    *low = smallest == 0 || smallest >= 1e200 ? 1e-9 : smallest;
  }
  return 1;
}

int CG2DDoc::ApplyLimitsRange(PlotWaveform& c, int axis) {
  double low = 0, high = 0;
  if (!GetLimitsRange(c, axis, &low, &high)) return 0;
  c.rangeLow[axis] = low;
  c.rangeHigh[axis] = high;
  const int divisions = axisDivisions[axis & 1];
  if (divisions) {
    c.span[axis] = high - low;
    c.gridStep[axis] = std::fabs(c.span[axis] / divisions);
  }
  if (high != low) c.zeroRange[axis] = 0;
  return 1;
}

int CG2DDoc::FindDataRanges(int yOnly) {
  const bool stabilityPlot = kind == kKindPlot2D && analysisKind == kAnalysisStability;
  for (PlotWaveform& c : InUse(*this)) {
    if (!Visible(c)) continue;
    const auto waits = [&c](int a) {
      return c.autoScale[a] == kAxisAutomatic || c.autoScale[a] == kAxisAutomaticKeepDirection;
    };
    // A spectrum takes its ranges from the bins it shows.
    FourierCurveBins spectrum;
    const bool fourier = !yOnly && (waits(0) || waits(1)) && SpectrumOf(*this, c, &spectrum);
    const FourierRange bins =
        fourier ? FourierCurveRange(spectrum, !c.axisLinear[1], c.axisLinear[1] != 0) : FourierRange{};
    for (int a = yOnly ? 1 : 0; a < 2; ++a) {
      if (!waits(a) || !ScalableNow(*this, c, a)) continue;
      if (fourier) {
        if (a == 0) {
          if (bins.xLowSet) c.rangeLow[0] = bins.xLow;
          c.rangeHigh[0] = bins.xHigh;
        } else {
          c.rangeLow[1] = bins.yLow;
          c.rangeHigh[1] = bins.yHigh;
        }
        c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
        continue;
      }
      double low = a == 0 ? c.extents.minX : c.extents.minY;
      double high = a == 0 ? c.extents.maxX : c.extents.maxY;
      if (yOnly) {
        // Only the points inside the current X range count.
        const double xlo = std::min(c.rangeLow[0], c.rangeHigh[0]);
        const double xhi = std::max(c.rangeLow[0], c.rangeHigh[0]);
        low = 1e200;
        high = -1e200;
        for (int p = 0; p <= c.currentPoint; ++p) {
          const double x = *GetPointValue(nullptr, c.xColumn, p);
          if (x < xlo || x > xhi) continue;
          const double y = *GetPointValue(nullptr, c.yColumn, p);
          if (!Finite(y) || (!c.axisLinear[1] && !(y > 0))) continue;
          low = std::min(low, y);
          high = std::max(high, y);
        }
        if (low > high) return 0;
      }
      const bool data = Finite(low) && Finite(high) && low <= high;
      if (data && a == 1 && stabilityPlot) {
        // A Bode gain shows its 0 dB line, a phase its -180 degrees.
        if (c.bodeGain) low = std::min(low, 0.0), high = std::max(high, 0.0);
        if (c.bodePhase) low = std::min(low, -180.0), high = std::max(high, -180.0);
      }
      if (data && kind == kKindPerformance && a == 1) low = 0;
      // The intercept points of a two-tone run's performance plot.
      if (kind == kKindPerformance && analysisKind == kAnalysisImDistortion)
        for (const auto& [x, y] : interceptPoints) {
          const double v = a == 0 ? x : y;
          if (!Finite(v)) continue;
          low = std::min(Finite(low) ? low : v, v);
          high = std::max(Finite(high) ? high : v, v);
        }
      // A range of the curve's own for an axis that waits alone.
      if (c.presetRange && c.autoScale[a] == kAxisAutomatic && !waits(1 - a)) {
        low = c.presetLow;
        high = c.presetHigh;
      }
      // Non-finite extents count as no data: never a NaN range.
      if (!Finite(low) || !Finite(high) || low > high) {
        high = 10;
        low = c.axisLinear[a] ? 0 : 1e-6;
      } else if (high - low <= kRoundingSpan * std::max(std::fabs(low), std::fabs(high))) {
        // A flat curve whose points differ only by rounding is flat: its
        // scale is not stretched over the last digits of its value.
        low = high = low + 0.5 * (high - low);
        if (low == 0) {
          low = -1;
          high = 1;
          c.zeroRange[a] = 1;
        } else {
          low = low > 0 ? low * 0.5 : low * 2;
          high = low > 0 ? high * 2 : high * 0.5;
        }
      }
      c.rangeLow[a] = low;
      c.rangeHigh[a] = high;
      c.span[a] = high - low;
    }
  }
  return 1;
}

void CG2DDoc::UnifyGroupScales(int firstAxis, int lastAxis) {
  const int pageCount = std::max(1, PageCount());
  const auto curves = InUse(*this);
  for (int page = 0; page < pageCount; ++page)
    for (int group = 1; group <= kPlotGroups; ++group)
      for (int a = firstAxis; a <= lastAxis; ++a) {
        double low = 1e300, high = -1e300, tick = 0;
        bool any = false, zero = false, firstAscending = true;
        for (PlotWaveform& c : curves) {
          if (!Visible(c) || c.pageIndex != page || c.plotGroup != group || (a == 1 && c.digital)) continue;
          const double f = c.scaleUnit[a] == "None" ? 1.0 : c.unitFactor[a];
          const double l = c.rangeLow[a] * f, h = c.rangeHigh[a] * f;
          if (!any) firstAscending = l <= h;
          any = true;
          low = std::min({low, l, h});
          high = std::max({high, l, h});
          tick = std::max(tick, std::fabs(c.gridStep[a] * f));
          zero = zero || c.zeroRange[a];
        }
        if (!any) continue;
        if (zero && low == 0 && high == 0) {
          low = -1;
          high = 1;
        }
        for (PlotWaveform& c : curves) {
          if (!Visible(c) || c.pageIndex != page || c.plotGroup != group || (a == 1 && c.digital)) continue;
          if (zero && !(low == -1 && high == 1)) c.zeroRange[a] = 0;
          const double f = c.scaleUnit[a] == "None" || c.unitFactor[a] == 0 ? 1.0 : c.unitFactor[a];
          c.rangeLow[a] = (firstAscending ? low : high) / f;
          c.rangeHigh[a] = (firstAscending ? high : low) / f;
          c.gridStep[a] = tick / f;
          c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
        }
      }
  for (PlotWaveform& c : curves)
    for (int a = 0; a < 2; ++a) UpdateScaleUnits(&c, a);
}

int CG2DDoc::MakeNiceScales(int updateUnits, int yOnly) {
  const auto curves = InUse(*this);
  for (const PlotWaveform& c : curves)
    if (Visible(c) && c.noDataYet) return 0;
  int changed = 0;
  for (PlotWaveform& c : curves) {
    if (!Visible(c)) continue;
    FourierCurveBins spectrum;
    const bool fourier = SpectrumOf(*this, c, &spectrum);
    for (int a = yOnly ? 1 : 0; a < 2; ++a) {
      if (c.autoScale[a] != kAxisAutomatic && c.autoScale[a] != kAxisAutomaticKeepDirection) continue;
      if (fourier && a == 0) {
        // A spectrum's frequency axis keeps its range: a tick per harmonic
        // shown (at most ten), a tenth of the top on a two-tone plot.
        if (axisDivisions[0]) {
          const bool im = kind == kKindPlot2D && spectrum.intermodulation;
          c.gridStep[0] =
              im ? 0.1 * c.rangeHigh[0] : c.span[0] / std::max(1, std::min(10, spectrum.harmonics));
        }
      } else if (fourier || !ApplyLimitsRange(c, a)) {
        if (a == 1 && c.digital) continue;
        double lo = c.rangeLow[a], hi = c.rangeHigh[a];
        if (hi != lo && std::isfinite(lo) && std::isfinite(hi)) {
          FreePlotCurveBuffers(&c);
          const bool log = !c.axisLinear[a];
          if (log) {
            lo = lo > 0 ? std::log10(lo) : -9;
            hi = hi > 0 ? std::log10(hi) : -9;
          }
          double na = 0, nb = 0, step = 0;
          if (NiceAxisRange(lo, hi, axisDivisions[a], &na, &nb, &step) == 0) {
            lo = na;
            hi = nb;
          } else {
            step = c.gridStep[a];
          }
          if (c.zeroRange[a]) {
            lo = -1;
            hi = 1;
          }
          if (log) {
            c.rangeLow[a] = std::pow(10.0, lo);
            c.rangeHigh[a] = std::pow(10.0, hi);
          } else {
            c.rangeLow[a] = lo;
            c.rangeHigh[a] = hi;
            c.gridStep[a] = step;
          }
          c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
        }
      }
      const double denominator = std::max({std::fabs(c.previousLow[a]), std::fabs(c.previousHigh[a]),
                                           std::fabs(c.rangeLow[a]), std::fabs(c.rangeHigh[a]), scaleFloor});
      if (std::fabs(c.previousLow[a] - c.rangeLow[a]) / denominator > kNoticeableChange ||
          std::fabs(c.previousHigh[a] - c.rangeHigh[a]) / denominator > kNoticeableChange)
        changed = 1;
    }
  }
  ChooseAxisOwners();
  for (PlotWaveform& c : curves) {
    for (int a = yOnly ? 1 : 0; a < 2; ++a) {
      if (c.autoScale[a] != kAxisAutomatic) continue;
      if (!c.axisLinear[a]) {
        if (!(c.rangeHigh[a] > 0)) c.rangeHigh[a] = 1e-4;
        if (!(c.rangeLow[a] > 0)) c.rangeLow[a] = c.rangeHigh[a] * 1e-5;
        if (c.rangeLow[a] > c.rangeHigh[a]) std::swap(c.rangeLow[a], c.rangeHigh[a]);
      }
      if (c.rangeLow[a] == c.rangeHigh[a]) {
        c.rangeLow[a] -= 1;
        c.rangeHigh[a] += 1;
      }
      c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
      if (kind == kKindPlot2D && c.rowIndex >= 0 && !probeMode) WriteRowRange(c, a);
      c.previousLow[a] = c.rangeLow[a];
      c.previousHigh[a] = c.rangeHigh[a];
      c.previousStep[a] = c.gridStep[a];
      if (updateUnits) UpdateScaleUnits(&c, a);
      if (!liveScaling) c.autoScale[a] = kAxisNotAutomatic;
    }
  }
  return changed;
}

void CG2DDoc::ChooseAxisOwners() {
  const auto curves = InUse(*this);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    PlotWaveform& c = curves[i];
    if (!Visible(c) || c.digital) {
      c.drawsOwnAxis = 0;
      continue;
    }
    bool shares = false;
    if (c.shareScale) {
      if (axisOptions.sameYScales) shares = true;
      for (std::size_t j = 0; j < i && !shares; ++j) {
        const PlotWaveform& o = curves[j];
        if (!Visible(o) || o.digital || o.pageIndex != c.pageIndex || o.plotGroup != c.plotGroup) continue;
        shares =
            o.rangeLow[1] == c.rangeLow[1] && o.rangeHigh[1] == c.rangeHigh[1] &&
            std::string_view(o.numberFormats[0][1].text) == std::string_view(c.numberFormats[0][1].text) &&
            o.unitFactor[1] == c.unitFactor[1];
      }
    }
    c.drawsOwnAxis = shares ? 0 : 1;
  }
  // Every plot group with a visible curve keeps an axis.
  for (std::size_t i = 0; i < curves.size(); ++i) {
    PlotWaveform& c = curves[i];
    if (!Visible(c) || c.digital) continue;
    bool drawn = false;
    for (const PlotWaveform& o : curves)
      if (Visible(o) && !o.digital && o.pageIndex == c.pageIndex && o.plotGroup == c.plotGroup &&
          o.drawsOwnAxis)
        drawn = true;
    if (!drawn) c.drawsOwnAxis = 1;
  }
}

int CG2DDoc::RescaleAll(int force, int redraw) {
  const auto curves = InUse(*this);
  if (curves.empty()) return 0;
  for (const PlotWaveform& c : curves)
    if (Visible(c) && c.noDataYet) {
      // A probe plot with nothing to show starts again.
      if (kind == kKindPlot2D && probeMode) {
        FreeAnalysisData();
        ClearProbeTrace();
      }
      return 0;
    }
  FindDataRanges(0);
  UnifyGroupScalesFor(0);
  const int changed = MakeNiceScales(1, 0);
  int result = 0;
  if (redraw && (changed || force) && !(kind == kKindPlot2D && probeMode == 1)) {
    FreeViewGdiObjects();
    DrawCurvesInViews(-1);
    result = 1;
  }
  UpdateViews();
  for (PlotWaveform& c : curves) c.zeroRange[0] = c.zeroRange[1] = 0;
  return result;
}

void CG2DDoc::RescaleDuringRun(CThread* context, const double* progress, int force) {
  // The scales belong to the document, and the other contexts of a threaded
  // batch read its curve records as their cases end: only an inline run
  // rescales while it runs (a threaded batch's points come in at its end,
  // and the run's end rescales).
  if (!context || context->caseSlot != 0 || context->threaded.load() || probeMode || optimizerRun ||
      modelProgramDriver || pauseFlag.load())
    return;
  bool rescale = force != 0;
  if (progress && !pssEnabled) {
    if (*progress >= 0.25 && !rescaleRequested[0]) {
      rescaleRequested[0] = 1;
      rescale = true;
    }
    if (*progress >= 0.5 && !rescaleRequested[1]) {
      rescaleRequested[1] = 1;
      rescale = true;
    }
  }
  if (!rescale) return;
  if (DefersRedraws(context)) {
    rescaleLater = 1;
    return;
  }
  const int saved = liveScaling;
  liveScaling = 1;  // the axes stay automatic until the run ends
  if (RescaleAll(0, 1)) {
    // The rings of new points follow the new scales: where the points are
    // drawn from the store after their branch (several run threads, or
    // deferred pixels) every ring starts again from its newest point;
    // otherwise each branch's newest point moves to its pixel under the new
    // scales.
    const bool restart = GetRunHost().RunThreadCount() > 1 || deferPointPixels;
    for (PlotWaveform& c : Records()) {
      if (restart) {
        for (PlotWaveformContext& r : c.contexts) r.firstPoint = 1;
        continue;
      }
      if (c.digital) continue;
      for (PlotBranchRecord& b : c.branches)
        for (int p = FirstPanelIndex(); p >= 0 && p < kPlotPanels; p = NextPanelIndex(p)) {
          if (!GetPanelView(p)) continue;
          b.lastPixels[p][0] = ValueToPixel(c, p, 0, b.lastValue[0]);
          b.lastPixels[p][1] = ValueToPixel(c, p, 1, b.lastValue[1]);
        }
    }
  }
  liveScaling = saved;
}

void CG2DDoc::AutoScaleCursorGroup(int redraw, int yOnly) {
  if ((flags & 0x400) && cursorCurve >= 0 && cursorCurve < recordCount) {
    const PlotWaveform& cursor = plotRecords[cursorCurve];
    const int page = cursor.pageIndex, group = cursor.plotGroup;
    for (PlotWaveform& c : InUse(*this)) {
      if (!Visible(c) || c.pageIndex != page || c.plotGroup != group) continue;
      for (int a = yOnly ? 1 : 0; a < 2; ++a) {
        c.ascending[a] = c.rangeLow[a] < c.rangeHigh[a];
        c.autoScale[a] = kAxisAutomaticKeepDirection;
      }
    }
    if (FindDataRanges(yOnly)) {
      UnifyGroupScales(yOnly, axisOptions.sameYScales ? 1 : 0);
      MakeNiceScales(redraw, yOnly);
      for (PlotWaveform& c : InUse(*this))
        for (int a = 0; a < 2; ++a) {
          if (c.autoScale[a] == kAxisAutomaticKeepDirection) c.autoScale[a] = kAxisNotAutomatic;
          if ((c.rangeLow[a] < c.rangeHigh[a]) != (c.ascending[a] != 0))
            std::swap(c.rangeLow[a], c.rangeHigh[a]);
          c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
          c.ascending[a] = 1;
        }
      if (redraw) {
        FreeViewGdiObjects();
        DrawCurvesInViews(cursorCurve);
        // Cursors aligned on X follow the first one to its new place.
        if (!yOnly && GetAlignCursors()) AlignCursorsToFirst();
      }
    }
  }
  UpdateViews();
  for (PlotWaveform& c : Records()) c.zeroRange[0] = c.zeroRange[1] = 0;
}

int CG2DDoc::NeedsAutoScale() {
  if (recordCount <= 0 || probeMode || modelProgramDriver || optimizerRun || ScaleSwitches().plottingBlocked)
    return 0;
  for (const PlotWaveform& c : InUse(*this))
    if (Visible(c))
      for (int a = 0; a < 2; ++a)
        if (c.autoScale[a] == kAxisAutomatic || c.autoScale[a] == kAxisAutomaticKeepDirection) return 1;
  return 0;
}

void CG2DDoc::ComputeAutomaticRanges() {
  // A layout while the run still plots (a repaint when another window
  // opens or takes the focus beside the plot) scales as the run's own
  // rescales do: the axes stay automatic. Scaled as after a run, they would
  // be fixed at the few points computed so far, and the run's later
  // rescales would leave them there.
  const int saved = liveScaling;
  if (runFlag.load()) liveScaling = 1;
  if (FindDataRanges(0)) {
    UnifyGroupScalesFor(0);
    MakeNiceScales(0, 0);
  }
  ChooseAxisOwners();
  liveScaling = saved;
}

void CG2DDoc::OnSameYScales() {
  for (PlotWaveform& c : Records()) FreePlotCurveBuffers(&c);
  InvalidateViews(-1, true);
}

}  // namespace orvx
