/*
 * Measures loop gain through an injecting probe and derives gain and phase margins from it. The
 * hooks registered at the end tie the code to the AC run: set-up empties the stored branches and
 * binds the named probe, each sampled point adds one set of values to the current branch, and the
 * finish step pairs the branches and fills one record for each. Samples are kept in the document's
 * stabilityBranches, which pairing, margins and branch stepping all read. Binding must come before
 * sampling, since a point without a probe is skipped silently.
 */
#include "engine/analysis/stability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/ac_system.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/stability_probe.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

ComplexValue Mul(ComplexValue a, ComplexValue b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
ComplexValue Add(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }
ComplexValue Sub(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }
ComplexValue Scale(ComplexValue a, double s) { return {a.re * s, a.im * s}; }
ComplexValue Div(ComplexValue a, ComplexValue b) {
  const double d = b.re * b.re + b.im * b.im;
  if (d == 0) return {0, 0};  // an unsolved point: no loop gain rather than a division fault
  // Multiplies by the conjugate of b, which makes the denominator the real number d.
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// A missing source or branch record gives 0, which Unknown reads as a zero value in a DC solution.
int BranchUnknown(CDevice* source) {
  const CBranchRecord* b = source ? BranchOf(source) : nullptr;
  return b ? b->branch : 0;
}

// Any text other than the Tian choice, an empty one included, selects the Middlebrook formulas.
bool TianMethod(CG2DDoc& document) {
  return document.LimitFieldText(kLimitFieldProbeMethod) == kProbeMethodTian;
}

// The value of an unknown at the present point: complex in an AC solution,
// real (imaginary 0) in a DC one.
ComplexValue Unknown(const CThread& t, int unknown, bool ac) {
  if (ac) return SolutionValue(t, unknown);
  // Index 0 and below hold no solved value, so they read as zero, as does an index past the end.
  if (unknown <= 0 || static_cast<std::size_t>(unknown) >= t.solution.size()) return {};
  return {t.solution[static_cast<std::size_t>(unknown)], 0};
}

// The logarithm is used only when all three positions are positive; otherwise the step is linear.
// From x = 10 to 1000 with y from 0 to -40, the value at 100 is -20 in log mode. Two equal
// positions give y1 and avoid a division by zero.
double Interpolate(double x1, double x2, double y1, double y2, double at, bool logX) {
  if (logX && x1 > 0 && x2 > 0 && at > 0) {
    x1 = std::log(x1);
    x2 = std::log(x2);
    at = std::log(at);
  }
  return x2 == x1 ? y1 : y1 + (y2 - y1) * (at - x1) / (x2 - x1);
}

// The branch of the same case in the other injection mode (-1: none).
int PartnerBranch(const CG2DDoc& document, int branch) {
  const auto& branches = document.stabilityBranches;
  if (branch < 0 || branch >= static_cast<int>(branches.size())) return -1;
  int h = 0, c = 0;
  LoopGainBranches(branch, branches[static_cast<std::size_t>(branch)].loopGain, LoopGainStride(document), &h, &c);
  // h and c count from 1 while the vector counts from 0, hence the subtraction. With stride 3,
  // branch 4 in mode 2 gives h = 2 and c = 5, so its partner is branch 1. The range test covers a
  // run that ended before the second mode was solved.
  const int partner = branches[static_cast<std::size_t>(branch)].loopGain == 2 ? h - 1 : c - 1;
  return partner >= 0 && partner < static_cast<int>(branches.size()) ? partner : -1;
}

// Out of range gives 0, which is neither injection mode.
int LoopGainOf(const CG2DDoc& document, int branch) {
  const auto& branches = document.stabilityBranches;
  if (branch < 0 || branch >= static_cast<int>(branches.size())) return 0;
  return static_cast<int>(branches[static_cast<std::size_t>(branch)].loopGain);
}

}  // namespace

StabilityRunHooks& StabilityHooks() {
  // The one shared instance is built on the first call, so it is usable whatever order other
  // static objects are constructed in.
  static StabilityRunHooks hooks;
  return hooks;
}

// ---- set-up

int SetupStabilityRun(CG2DDoc& document) {
  document.ResetRunMarkers();
  ParamRef& row = document.stepRecords[kLoopGainStepRow];
  // Resetting the whole record first keeps limits or flags of an earlier step definition from
  // leaking into this one. The value list then makes each case run in both injection modes.
  row = ParamRef{};
  row.name = kLoopGainStepName;
  row.flags = kLoopGainStepFlags;
  row.fromText = kLoopGainStepValues;
  if (StabilityHooks().setupPlots)
    if (const int code = StabilityHooks().setupPlots(document)) return code;
  // An empty hook counts as success. The limits open only if the plots and the window were both
  // set up without an error.
  int code = StabilityHooks().setupAnalysisWindow ? StabilityHooks().setupAnalysisWindow(document) : 0;
  if (!code && !document.probeMode) document.OpenLimit();
  return code;
}

int StabilityAnalysis(CG2DDoc& document) {
  // Must be settled before ACAnalysis starts, which runs with the chosen method.
  if (document.chosenMethod == kSweepAuto) document.chosenMethod = kSweepLog;
  document.bodeTextsPlaced = 0;
  document.nyquistTextsPlaced = 0;
  return document.ACAnalysis(kAnalysisStability);
}

// ---- the probe

bool HasLoopGainProbe(CThread& context) { return context.families[kFamLoopGainProbe].First() != nullptr; }

int BindLoopGainProbe(CG2DDoc& document, CThread& context) {
  const std::string name = document.LimitFieldText(kLimitFieldProbeName);
  // Shows the message on the probe name field and returns the code that says so, giving every
  // failure below the same exit.
  auto fail = [&](int message) {
    ShowRunErrorCode(&context, 1, -1, kLimitFieldProbeName, name.c_str(), message);
    return kErrAlreadyReported;
  };
  if (name.empty()) return fail(kMsgNoProbeName);
  // Cleared before the search, so a name that is not found cannot leave the probe of an earlier
  // generation bound.
  context.loopGain.probe = nullptr;
  context.loopGain.tian = TianMethod(document) ? 1 : 0;
  for (const auto& [part, binding] : context.generation.partBindings) {
    // Unnamed bindings are passed over and letter case is ignored. The first part with a matching
    // name decides the result: if it is no usable probe, the search ends with the message instead
    // of trying further parts.
    if (!binding.named || !str_equal_nocase(GetScopedPartName(&context, part), name)) continue;
    CLoopGainProbeRecord* probe = binding.device ? binding.device->AsLoopGainProbeRecord() : nullptr;
    // A probe that does not inject was made for another name: the circuit
    // has no loop broken where the limits say.
    if (!probe || !probe->active || !probe->voltageInjection || !probe->currentInjection || !probe->sense)
      return fail(kMsgProbeNotFound);
    context.loopGain.probe = probe;
    return 0;
  }
  return fail(kMsgProbeNotFound);
}

// Expects the solution of the present point and the probe already bound. The context receives the
// newest values even without a current branch, but the document keeps them only for a branch of 0
// or higher.
int LoopGainTian(CG2DDoc& document, CThread& context, bool skip) {
  if (skip) return 0;
  LoopGainBase& lg = context.loopGain;
  const CLoopGainProbeRecord* probe = lg.probe;
  if (!probe) return 0;
  const bool ac = context.analysisKind == kAnalysisAC || context.analysisKind == kAnalysisStability;
  const ComplexValue a = Unknown(context, probe->injectionNode, ac);
  const ComplexValue b = Unknown(context, probe->pin1, ac);
  const ComplexValue first = Unknown(context, BranchUnknown(probe->voltageInjection), ac);
  const ComplexValue second = Unknown(context, BranchUnknown(probe->sense), ac);
  lg.vOl = a;
  lg.iVinj = first;
  // Mode 1 stores the current ratio and any other mode the voltage ratio -B/A. With A = -0.5 and B
  // = 1.5, mode 2 stores 3. Div turns a zero denominator into 0.
  lg.middlebrook = lg.value != 1 ? Div(b, ComplexValue{-a.re, -a.im}) : Div(first, second);
  const int branch = context.currentBranch;
  if (branch < 0) return 0;
  try {
    auto& branches = document.stabilityBranches;
    // Branches are added as the run reaches them; the references into the vector are taken after
    // the resize, which may move its elements.
    if (static_cast<int>(branches.size()) <= branch) branches.resize(static_cast<std::size_t>(branch) + 1);
    StabilityBranchValues& values = branches[static_cast<std::size_t>(branch)];
    values.loopGain = lg.value;
    // The four vectors run in parallel: index i must mean the same point in each, because
    // BranchLoopGain reads them with one index. Points are appended, so stored branches have to be
    // cleared before a new run.
    values.frequency.push_back(context.ac.frequency);
    values.vOl.push_back(lg.vOl);
    values.iVinj.push_back(lg.iVinj);
    values.middlebrook.push_back(lg.middlebrook);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

// ---- the loop-gain expression

int LoopGainStride(const CG2DDoc& document) {
  // Never less than 1, since a stride of 0 would make a branch its own partner.
  return document.monteCarloActive ? std::max(1, static_cast<int>(document.monteCarloRuns)) : 1;
}

// Both modes of a case must yield the same pair. With stride 1, branch 0 in mode 1 and branch 1 in
// mode 2 both give h = 1 and c = 2.
void LoopGainBranches(int branch, double loopGainValue, int stride, int* h, int* c) {
  *h = loopGainValue == 2 ? branch - stride + 1 : branch + 1;
  *c = *h + stride;
}

// The order of the numbers has to match the placeholders in the format strings, six for Tian and
// four for Middlebrook. For h = 1 and c = 2 the Middlebrook text begins
// (MIDDLEBROOK@1*MIDDLEBROOK@2-1).
std::string LoopGainExpressionText(bool tian, int h, int c) {
  char text[400];
  if (tian)
    std::snprintf(text, sizeof text, kTianExpression, h, c, h, c, h, c);
  else
    std::snprintf(text, sizeof text, kMiddlebrookExpression, h, c, h, c);
  return text;
}

// Takes the branch from the context, so the caller sets currentBranch first. The result replaces
// the expression held before.
int LoopGainExpression(CThread& context, double loopGainValue) {
  CG2DDoc* document = context.runPlotDocument;
  if (!document) return kErrInvalidArgument;
  int h = 0, c = 0;
  LoopGainBranches(context.currentBranch, loopGainValue, LoopGainStride(*document), &h, &c);
  const std::string text = LoopGainExpressionText(TianMethod(*document), h, c);
  try {
    auto expression = std::make_shared<CRPNHeader>();
    std::string error;
    const int code = expression->CompileText(&context, text, nullptr, nullptr, context.currentBranch, -1, -1,
                                             &error, 0);
    context.loopGain.text = text;
    context.loopGain.expression = std::move(expression);
    return code;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// The arguments are not interchangeable: x adds V1 of the first mode to I2 of the second. With V1
// = 0.5 and the other three 0, x is 0.5 and the result is -1/(1-2) = 1.
ComplexValue TianLoopGain(ComplexValue vOl1, ComplexValue iVinj1, ComplexValue vOl2, ComplexValue iVinj2) {
  // -1/(1-1/(2*(I1*V2-V1*I2)+V1+I2))
  const ComplexValue x = Add(Add(Scale(Sub(Mul(iVinj1, vOl2), Mul(vOl1, iVinj2)), 2), vOl1), iVinj2);
  const ComplexValue one{1, 0};
  return Div(ComplexValue{-1, 0}, Sub(one, Div(one, x)));
}

// Symmetric in its arguments, so the order of the two ratios does not matter. Ratios of 3 and 3
// give (9-1)/(3+3+2) = 1.
ComplexValue MiddlebrookLoopGain(ComplexValue m1, ComplexValue m2) {
  return Div(Sub(Mul(m1, m2), ComplexValue{1, 0}), Add(Add(m1, m2), ComplexValue{2, 0}));
}

bool BranchLoopGain(const CG2DDoc& document, int branch, bool tian, std::vector<double>* frequency,
                    std::vector<ComplexValue>* loopGain) {
  const int partner = PartnerBranch(document, branch);
  if (partner < 0) return false;
  const bool second = LoopGainOf(document, branch) == 2;
  // Whichever mode the caller's branch belongs to, one becomes mode 1 and two mode 2, so both
  // branches of a case give the same curve.
  const StabilityBranchValues& one = document.stabilityBranches[static_cast<std::size_t>(second ? partner : branch)];
  const StabilityBranchValues& two = document.stabilityBranches[static_cast<std::size_t>(second ? branch : partner)];
  // The two runs of a case sweep the same frequencies; should they part,
  // the loop gain ends where they do rather than mixing points.
  std::size_t n = 0;
  // The tolerance is relative: at 1 MHz the two frequencies may differ by 0.001 Hz. Two zero
  // frequencies also match, because the comparison admits equality.
  const std::size_t common = std::min(one.frequency.size(), two.frequency.size());
  while (n < common && std::fabs(one.frequency[n] - two.frequency[n]) <= 1e-9 * std::fabs(one.frequency[n])) ++n;
  if (n == 0) return false;
  frequency->assign(one.frequency.begin(), one.frequency.begin() + static_cast<std::ptrdiff_t>(n));
  loopGain->resize(n);
  for (std::size_t i = 0; i < n; ++i)
    (*loopGain)[i] = tian ? TianLoopGain(one.vOl[i], one.iVinj[i], two.vOl[i], two.iVinj[i])
                          : MiddlebrookLoopGain(one.middlebrook[i], two.middlebrook[i]);
  return true;
}

// ---- crossings

bool FindCrossing(const std::vector<double>& x, const std::vector<double>& y, double level, bool logX,
                  double* at) {
  // Needs at least two points; the shorter vector sets the limit.
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 1; i < n; ++i) {
    const double a = y[i - 1] - level, b = y[i] - level;
    // A segment with an infinite or undefined end is skipped, so the search goes on behind it.
    if (!std::isfinite(a) || !std::isfinite(b)) continue;
    if (a == 0) {
      *at = x[i - 1];
      return true;
    }
    // Equal signs mean no crossing, unless the segment ends exactly on the level. In that case t
    // becomes 1 and the end point is returned.
    if ((a < 0) == (b < 0) && b != 0) continue;
    // The fraction of the segment before the crossing. From 10 dB at 100 Hz to -10 dB at 10 kHz, t
    // is 0.5, which is 1 kHz on a logarithmic axis.
    const double t = a / (a - b);
    if (logX && x[i - 1] > 0 && x[i] > 0)
      *at = std::exp(std::log(x[i - 1]) + t * (std::log(x[i]) - std::log(x[i - 1])));
    else
      *at = x[i - 1] + t * (x[i] - x[i - 1]);
    return true;
  }
  return false;
}

bool ValueAtX(const std::vector<double>& x, const std::vector<double>& y, double at, bool logX, double* value) {
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 1; i < n; ++i) {
    // Ordering the ends lets the same test serve falling as well as rising sweeps.
    const double lo = std::min(x[i - 1], x[i]), hi = std::max(x[i - 1], x[i]);
    if (at < lo || at > hi) continue;
    *value = Interpolate(x[i - 1], x[i], y[i - 1], y[i], at, logX);
    return true;
  }
  // A single point forms no segment, so only an exact match can answer.
  if (n == 1 && x[0] == at) {
    *value = y[0];
    return true;
  }
  return false;
}

bool UnitCircleCrossing(const std::vector<double>& re, const std::vector<double>& im, double* pmRe,
                        double* pmIm, double rayEnd[2]) {
  const std::size_t n = std::min(re.size(), im.size());
  for (std::size_t i = 1; i < n; ++i) {
    // Compares the squared magnitude with 1, which needs no square root. A point exactly on the
    // circle counts as inside.
    const bool above0 = re[i - 1] * re[i - 1] + im[i - 1] * im[i - 1] > 1;
    const bool above1 = re[i] * re[i] + im[i] * im[i] > 1;
    if (above0 == above1) continue;
    double x1 = re[i - 1], y1 = im[i - 1], x2 = re[i], y2 = im[i];
    // Puts the left end first so that the range test on the root below can compare against x1 and
    // x2 directly.
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (x1 == x2) {
      *pmRe = x1;
      *pmIm = y1 >= 0 ? 1 : -1;
    } else {
      const double dx = x2 - x1, dy = y2 - y1;
      // Coefficients of a*t^2 + b*t + (x1^2 + y1^2 - 1) = 0, the points of the line at distance 1
      // from the origin. The maximum with 0 absorbs a slightly negative discriminant caused by
      // rounding.
      const double a = dx * dx + dy * dy;
      const double b = 2 * (dy * y1 + dx * x1);
      const double root = std::sqrt(std::max(0.0, b * b - 4 * a * (x1 * x1 + y1 * y1 - 1)));
      double t = (-b - root) / (2 * a);
      const double x = x1 + t * dx;
      // The line can meet the circle twice; if the smaller root lies outside the segment, the
      // larger one is taken.
      if (x < x1 || x > x2) t = (root - b) / (2 * a);
      *pmRe = x1 + t * dx;
      *pmIm = y1 + t * dy;
    }
    if (*pmRe == 0) {
      rayEnd[0] = 0;
      rayEnd[1] = y1 > 0 ? 2 : -2;
    } else {
      const double r = *pmIm / *pmRe;
      // Solves x^2 * (1 + r^2) = 4, which puts the ray's end at distance 2. For a crossing at
      // (0.6, 0.8), r is 4/3 and the root is 1.2.
      double x = std::sqrt(4 / (r * r + 1));
      if (x1 < 0) x = -x;
      rayEnd[0] = x;
      rayEnd[1] = r * x;
    }
    return true;
  }
  return false;
}

std::vector<double> UnwrappedPhase(const std::vector<ComplexValue>& values) {
  std::vector<double> phase(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // atan2 jumps by 360 degrees at the negative real axis, so each phase is shifted by whole
    // turns until it lies within 180 degrees of its predecessor. Phases of 170 and then -170
    // become 170 and 190.
    double p = std::atan2(values[i].im, values[i].re) * kDegreesPerRadian;
    if (i > 0) {
      while (p - phase[i - 1] > 180) p -= 360;
      while (p - phase[i - 1] < -180) p += 360;
    }
    phase[i] = p;
  }
  return phase;
}

// ---- margins

double EvaluateScalar(CThread& context, const std::string& text, int branch) {
  try {
    // A local expression, so the compiled loop-gain expression kept in the context stays
    // untouched.
    CRPNHeader expression;
    std::string error;
    if (expression.CompileText(&context, text, nullptr, nullptr, branch, -1, -1, &error, 0) || !error.empty())
      return 0;
    ComplexValue value{};
    if (expression.gettotal(&context.threadRecord, &value)) return 0;
    // An infinite or undefined result also becomes 0, which ComputeStabilityMargins takes as the
    // sign to use its own crossings.
    return std::isfinite(value.re) ? value.re : 0;
  } catch (...) {
    return 0;
  }
}

void ComputeStabilityMargins(CG2DDoc& document, int branch) {
  if (branch < 0) return;
  auto& records = document.stabilityRecords;
  if (static_cast<int>(records.size()) <= branch) records.resize(static_cast<std::size_t>(branch) + 1);
  StabilityRecord& r = records[static_cast<std::size_t>(branch)];
  // Starts from an empty record, so when the branch has no usable pair the early return below
  // leaves no crossings or margins of an earlier run.
  r = StabilityRecord{};
  // The first Nyquist curve with points in the branch carries the markers
  // of its crossings.
  bool marked = false;
  for (PlotWaveform& curve : document.Records()) {
    curve.nyquistMarker = 0;
    const auto b = static_cast<std::size_t>(branch);
    const bool points = b < curve.firstPoint.size() && b < curve.lastPoint.size() &&
                        curve.firstPoint[b] >= 0 && curve.lastPoint[b] >= curve.firstPoint[b];
    if (curve.nyquist && points && !marked) {
      curve.nyquistMarker = 1;
      marked = true;
    }
  }
  std::vector<double> f;
  std::vector<ComplexValue> loop;
  if (!BranchLoopGain(document, branch, TianMethod(document), &f, &loop)) return;
  std::vector<double> db(loop.size()), re(loop.size()), im(loop.size());
  for (std::size_t i = 0; i < loop.size(); ++i) {
    // The floor keeps the logarithm finite: a gain of zero becomes -6000 dB, and FindCrossing
    // would skip a segment with an infinite end.
    db[i] = 20 * std::log10(std::max(std::hypot(loop[i].re, loop[i].im), 1e-300));
    re[i] = loop[i].re;
    im[i] = loop[i].im;
  }
  // The search for -180 needs the continuous phase, since the raw angle wraps just there.
  const std::vector<double> phase = UnwrappedPhase(loop);
  const bool logX = document.activeMethod == kSweepLog || document.activeMethod == kSweepAuto;

  // Bode: FP where the gain crosses 0 dB, FG where the phase crosses -180.
  if (FindCrossing(f, db, 0, logX, &r.fp)) r.fpFound = 1;
  if (FindCrossing(f, phase, -180, logX, &r.fg)) r.fgFound = 1;
  // Nyquist: the real-axis crossing, then the unit circle.
  for (std::size_t i = 1; i < loop.size(); ++i) {
    const double a = im[i - 1], b = im[i];
    if (a == 0 || (a < 0) != (b < 0)) {
      // Equal values get this far only when both are zero; t = 0 then avoids 0/0 and picks the
      // first point.
      const double t = a == b ? 0 : a / (a - b);
      r.gmRe = re[i - 1] + t * (re[i] - re[i - 1]);
      r.realAxisFound = 1;
      break;
    }
  }
  if (UnitCircleCrossing(re, im, &r.pmRe, &r.pmIm, r.rayEnd)) r.unitCircleFound = 1;
  // Each value is read at the other curve's crossing, and only if that crossing exists.
  if (r.fgFound) ValueAtX(f, db, r.fg, logX, &r.dbAtFg);
  if (r.fpFound) ValueAtX(f, phase, r.fp, logX, &r.phaseAtFp);

  // The margins are the performance functions' values when those can be
  // evaluated; otherwise they follow from the crossings found.
  CThread* context = document.runContext;
  r.gainMargin = context ? EvaluateScalar(*context, "Gain_Margin(dB(LoopGain))", branch) : 0;
  r.phaseMargin = context ? EvaluateScalar(*context, "Phase_Margin(dB(LoopGain))", branch) : 0;
  // With -12 dB where the phase reaches -180, the gain margin is 12 dB.
  if (r.gainMargin == 0 && r.fgFound) r.gainMargin = -r.dbAtFg;
  // A phase of -135 degrees at 0 dB gives a margin of 45 degrees.
  if (r.phaseMargin == 0 && r.fpFound) r.phaseMargin = r.phaseAtFp + 180;
}

int FinishStabilityRun(CG2DDoc& document, CThread& context) {
  const int branches = static_cast<int>(document.stabilityBranches.size());
  // LoopGainExpression works on the context's current branch, so the loop moves it through all
  // branches and restores it afterwards.
  const int saved = context.currentBranch;
  for (int b = 0; b < branches; ++b) {
    context.currentBranch = b;
    LoopGainExpression(context, document.stabilityBranches[static_cast<std::size_t>(b)].loopGain);
  }
  context.currentBranch = saved;
  try {
    // One fresh record for each branch, replacing the records of an earlier run.
    document.stabilityRecords.assign(static_cast<std::size_t>(branches), StabilityRecord{});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int b = 0; b < branches; ++b) ComputeStabilityMargins(document, b);
  return 0;
}

// ---- branch stepping

int NextStabilityBranch(const CG2DDoc& document, int* index) {
  // Wraps to 0 past the end, so the returned change can be negative. With four branches in
  // alternating modes, index 0 moves to 2 and returns 2; index 2 moves to 0 and returns -2.
  const int old = *index;
  const int count = static_cast<int>(document.stabilityBranches.size());
  int i = old + 1;
  while (i < count && LoopGainOf(document, i) == 2) ++i;
  *index = i < count ? i : 0;
  return *index - old;
}

// With six branches and stride 3, stepping back from 0 starts at 6 - 3 - 1 = 2, the last mode-1
// branch. The lower limit of 0 covers lists shorter than one full case.
int PreviousStabilityBranch(const CG2DDoc& document, int* index) {
  const int old = *index;
  const int count = static_cast<int>(document.stabilityBranches.size());
  int i = old - 1;
  while (i >= 0 && LoopGainOf(document, i) == 2) --i;
  if (i < 0) {
    // Before the first: the last branch of injection mode 1 (the mode-2
    // branches of the last case end the list).
    i = std::max(0, count - LoopGainStride(document) - 1);
    while (i > 0 && LoopGainOf(document, i) == 2) --i;
  }
  *index = i;
  return *index - old;
}

void FreeACDataOfDocument(CG2DDoc& document) {
  if (CThread* context = GetDocThread(document.ownerDoc)) {
    FreeACSystem(*context);
    // The probe pointer is dropped together with the AC system, so a later LoopGainTian call does
    // nothing until a probe is bound again.
    context->loopGain.probe = nullptr;
  }
  // Swapping with an empty vector gives the memory back, which clear alone need not do.
  std::vector<StabilityBranchValues>().swap(document.stabilityBranches);
}

// ---- services

void InstallStabilityRun() {
  ACRunHooks& ac = ACHooks();
  ac.stabilitySetup = [](CG2DDoc& document) {
    // Sampling only appends, so the old branches must go before the first point of the new run.
    document.stabilityBranches.clear();
    document.stabilityRecords.clear();
    CThread* context = GetDocThread(document.ownerDoc);
    return context ? BindLoopGainProbe(document, *context) : kErrInvalidArgument;
  };
  ac.loopGainProbe = [](CThread& context) {
    return context.runPlotDocument ? BindLoopGainProbe(*context.runPlotDocument, context) : 0;
  };
  ac.loopGainPoint = [](CThread& context) {
    return context.runPlotDocument ? LoopGainTian(*context.runPlotDocument, context, false) : 0;
  };
  ac.finishStability = [](CG2DDoc& document, CThread& context) { return FinishStabilityRun(document, context); };
  LifecycleHooks().stabilityPrecondition = [](CThread& context) { return HasLoopGainProbe(context); };
  // Generation makes the probe named in the stability limits inject.
  SetStabilitySettingsProvider([](CThread& context) -> StabilityProbeSettings* {
    CCTDoc* circuit = context.ownerDocument;
    // The run's own plot document comes first if it is a stability one; otherwise the circuit's
    // stability document supplies the settings, and without either there are none.
    CG2DDoc* plot = context.runPlotDocument && context.runPlotDocument->analysisKind == kAnalysisStability
                        ? context.runPlotDocument
                        : circuit ? circuit->analysisDocs[kAnalysisStability] : nullptr;
    if (!plot) return nullptr;
    // The settings live in the context, so the returned pointer remains usable after this function
    // ends; the next call for the same context overwrites them.
    StabilityProbeSettings& s = context.loopGain.settings;
    s.probeName = plot->LimitFieldText(kLimitFieldProbeName);
    s.method = plot->LimitFieldText(kLimitFieldProbeMethod);
    return &s;
  });
}

}  // namespace orvx
