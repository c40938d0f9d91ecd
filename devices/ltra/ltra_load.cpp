// Load of the lossy line: the element layout by analysis mode and line
// kind, the per-model coefficient update on the first
// iteration of a time point, and the history terms of the two branch
// equations (the convolutions of the stored port values with the
// coefficients, and the travelling wave from the delayed point).
#include <cmath>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "devices/common/family_load.h"
#include "devices/ltra/ltra.h"
#include "devices/ltra/ltra_stamps.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "engine/solve/guarded_load.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

using ltra_layout::DcLayout;
using ltra_layout::ForEachLtraElement;
using ltra_layout::KnownKind;

// An index outside the vector reads as 0, so a coefficient list shorter than the history simply
// ends the sum early.
double At(const std::vector<double>& h, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < h.size() ? h[static_cast<std::size_t>(j)] : 0.0;
}

// Σ over j = top..1 of (h[j] - h0)·c[j], skipping zero coefficients.
double Convolve(const std::vector<double>& h, double h0, const std::vector<double>& c, int top) {
  // Index 0 is never used. With h = {1, 3, 4}, h0 = 1, c = {9, 0.5, 0} and top = 2, j = 2 is
  // skipped and j = 1 gives (3 - 1)·0.5 = 1.
  double sum = 0;
  for (int j = top; j >= 1; --j) {
    const double cj = At(c, j);
    if (cj != 0) sum += (At(h, j) - h0) * cj;
  }
  return sum;
}

// The history terms of one device on the first iteration of a time point.
void HistoryTerms(LtraRun& run, const ModelRecord& model, CLossyLineRecord& l, const double* m,
                  bool delayPassed, int delayedIndex) {
  const int kind = static_cast<int>(m[kLtraKind]), n = run.timeIndex;
  const LtraModelArrays& c = run.ArraysOf(&model);
  const double y0 = m[kLtraY0];
  const double V1 = l.initialV1, I1 = l.initialI1, V2 = l.initialV2, I2 = l.initialI2;
  // The sums are rebuilt from zero here and then stay on the device, because the later iterations
  // of the time point add the same two values to the right-hand side again.
  l.input1 = l.input2 = 0;
  const int interpolation = static_cast<int>(m[kLtraInterpolation]);
  // Uses the interpolation factors UpdateModel has just stored in m, so both must belong to the
  // same time point and delayed index.
  const auto delayed = [&](const std::vector<double>& h) {
    return LtraInterpolate(m, interpolation, h, delayedIndex);
  };
  if (kind == kLtraRlc || kind == kLtraRc) {
    const double factor = kind == kLtraRlc ? y0 : 1.0;
    // The matrix multiplies the first coefficient by the whole present voltage, while the
    // convolution counts deviations from the initial value. Subtracting H1First·V1 removes that
    // excess. For an RC line resting at V1 = V2 = 2 without current, first coefficients h1 = 5 and
    // h3 = 3 give input1 = 10 - 6 = 4, which matches the stamped 5·2 - 3·2.
    const double s1 = Convolve(l.v1, V1, c.h1, n) + m[kLtraH1Integral] * V1 - m[kLtraH1First] * V1;
    const double s2 = Convolve(l.v2, V2, c.h1, n) + m[kLtraH1Integral] * V2 - m[kLtraH1First] * V2;
    l.input1 -= factor * s1;
    l.input2 -= factor * s2;
  }
  if (kind == kLtraRc) {
    l.input1 += Convolve(l.i2, I2, c.h2, n) + m[kLtraH2Integral] * I2 - m[kLtraH2First] * I2;
    l.input2 += Convolve(l.i1, I1, c.h2, n) + m[kLtraH2Integral] * I1 - m[kLtraH2First] * I1;
    l.input1 += Convolve(l.v2, V2, c.h3, n) + m[kLtraH3Integral] * V2 - m[kLtraH3First] * V2;
    l.input2 += Convolve(l.v1, V1, c.h3, n) + m[kLtraH3Integral] * V1 - m[kLtraH3First] * V1;
    return;
  }
  // Until the delay has passed, nothing sent from the far end has arrived, so the wave carries the
  // initial values.
  double v1d = V1, i1d = I1, v2d = V2, i2d = I2;
  if (delayPassed) {
    v1d = delayed(l.v1), i1d = delayed(l.i1), v2d = delayed(l.v2), i2d = delayed(l.i2);
  }
  if (kind == kLtraRlc) {
    // The h2 and h3 sums stop at the index LtraRLCCoefficients stored, not at n. Their first
    // coefficients multiply delayed values that are already known, so these products belong here
    // and not in the matrix, unlike those of an RC line.
    const int a = static_cast<int>(m[kLtraAuxIndex]);
    double t1 = 0, t2 = 0, u1 = 0, u2 = 0;
    if (delayPassed) {
      t1 = (i2d - I2) * m[kLtraH2First] + Convolve(l.i2, I2, c.h2, a);
      t2 = (i1d - I1) * m[kLtraH2First] + Convolve(l.i1, I1, c.h2, a);
      u1 = (v2d - V2) * m[kLtraH3First] + Convolve(l.v2, V2, c.h3, a);
      u2 = (v1d - V1) * m[kLtraH3First] + Convolve(l.v1, V1, c.h3, a);
    }
    l.input1 += t1 + m[kLtraH2Integral] * I2;
    l.input2 += t2 + m[kLtraH2Integral] * I1;
    l.input1 += y0 * (u1 + m[kLtraH3Integral] * V2);
    l.input2 += y0 * (u2 + m[kLtraH3Integral] * V1);
  }
  // The travelling wave.
  const double att = m[kLtraAttenuation];
  // Each end receives the wave of the opposite port. For an RLC line at rest with attenuation 0.8,
  // H2Integral is 0.2 and H3Integral is -0.8: the current parts add up to 0.2·I2 + 0.8·I2 = I2,
  // and the two y0·V2 parts cancel.
  l.input1 += att * (y0 * v2d + i2d);
  l.input2 += att * (y0 * v1d + i1d);
}

// The coefficients of one model for the present time point and the delayed
// index with its interpolation factors; 0 or the failure's code.
int UpdateModel(const LoadContext& t, LtraRun& run, ModelRecord& model, bool* delayPassed,
                int* delayedIndex) {
  double* m = model.ModelValues.data();
  const int kind = static_cast<int>(m[kLtraKind]);
  const int n = run.timeIndex;
  const double* tp = run.timePoints.data();
  const double now = t.time, td = m[kLtraTd];
  *delayPassed = (kind == kLtraRlc || kind == kLtraLc) && td < now;
  LtraModelArrays& arrays = run.ArraysOf(&model);
  std::vector<double>* lists[3] = {&arrays.h1, &arrays.h2, &arrays.h3};
  const int capacity = static_cast<int>(m[kLtraCapacity]);
  // The first coefficients are worked on in a copy and written back only after success, so a
  // failing update leaves the model's three values as they were.
  double first[3] = {m[kLtraH1First], m[kLtraH2First], m[kLtraH3First]};
  int code = 0;
  if (kind == kLtraRlc)
    code = LtraRLCCoefficients(first, lists, capacity, td, m[kLtraAlpha], m[kLtraBeta], now, tp, n,
                               m[kLtraChopTolerance], &m[kLtraAuxIndex]);
  else if (kind == kLtraRc)
    code = LtraRCCoefficients(first, lists, capacity, m[kLtraCByR], m[kLtraRclsq], now, tp, n,
                              m[kLtraChopTolerance]);
  else if (!KnownKind(kind))
    return kLtraUnsupportedKind;
  if (code) return code;
  if (kind == kLtraRlc || kind == kLtraRc) {
    m[kLtraH1First] = first[0];
    m[kLtraH2First] = first[1];
    m[kLtraH3First] = first[2];
  }
  if (!*delayPassed) return 0;
  // Finds the latest stored point strictly before now - td. With points {0, 4, 6, 9}, now = 10 and
  // td = 3 the target is 7 and i becomes 2. If even point n lies before the target, i steps back
  // to n - 1 so that tp[i + 1] stays within the stored points.
  int i = n;
  while (i >= 0 && !(now - td > tp[i])) --i;
  if (i == n) i = n - 1;
  if (i < 0) return kLtraDelayedBeforeHistory;
  *delayedIndex = i;
  const double when = now - td;
  const int interpolation = static_cast<int>(m[kLtraInterpolation]);
  // The quadratic factors need a point before i. At i = 0 there is none, so the linear factors are
  // computed then whatever the interpolation setting.
  if (i > 0 && (interpolation == kLtraQuadratic || interpolation == kLtraMixed))
    LtraQuadraticFactors(when, tp[i - 1], tp[i], tp[i + 1], &m[kLtraQuad1], &m[kLtraQuad2], &m[kLtraQuad3]);
  if (i == 0 || interpolation == kLtraLinear || interpolation == kLtraMixed)
    LtraLinearFactors(when, tp[i], tp[i + 1], &m[kLtraLin2], &m[kLtraLin3]);
  return 0;
}

int LoadModel(LoadContext& t, LtraRun& run, ModelRecord& model) {
  double* m = model.ModelValues.data();
  const int kind = static_cast<int>(m[kLtraKind]);
  const bool dc = t.analysisMode == kModeDc;
  // The per-model work and the history terms wait for a loaded matrix (the
  // set-up's structure pass only walks the elements).
  const bool ready = t.matrixReady != 0;
  // Later iterations skip the update and reuse the model's coefficients and each line's input1 and
  // input2.
  const bool firstIteration = ready && (t.initMode == kInitTransientStart || t.initMode == kInitPredict);
  bool delayPassed = false;
  int delayedIndex = 0;
  if (!ready) {
    if (!KnownKind(kind)) return kLtraUnsupportedKind;
  } else if (dc) {
    // Recomputed at each DC load because LtraLoad evaluates device expressions first, which may
    // have changed the model's R or G.
    if (kind == kLtraRg)
      LtraRGCoefficients(m);
    else if (!KnownKind(kind))
      return kLtraUnsupportedKind;
  } else if (firstIteration) {
    try {
      if (const int code = UpdateModel(t, run, model, &delayPassed, &delayedIndex)) return code;
    } catch (CMathErrorStr& e) {
      AppendErrorStack(e, "CltraHeader::LoadDevices");
      return ReportRunException(t.errors, nullptr, e, std::string(), nullptr);
    }
  }
  const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
  for (CDevice* d = t.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d)) {
    if (d->model != &model) continue;
    auto& line = *static_cast<CLossyLineRecord*>(d);
    if (DcLayout(t, line, kind)) {
      // Stamp receives only the value; the row and column are dropped. The walk must therefore
      // visit the elements in exactly the order the set-up reserved them, or values land in the
      // wrong places.
      ForEachLtraElement(t, line, m, [&t](int, int, double v) { t.Stamp(v); });
      line.input1 = line.input2 = 0;
      continue;
    }
    if (!KnownKind(kind)) return kLtraUnsupportedKind;
    // The solution held at the start of the transient becomes the reference for the deviations, so
    // this must come before HistoryTerms. With useInitialConditions set, the values already on the
    // line are kept.
    if (t.initMode == kInitTransientStart && !t.useInitialConditions) {
      line.initialV1 = x(line.pins[0]) - x(line.pins[1]);
      line.initialV2 = x(line.pins[2]) - x(line.pins[3]);
      line.initialI1 = x(line.branch);
      line.initialI2 = x(line.branch2);
    }
    ForEachLtraElement(t, line, m, [&t](int, int, double v) { t.Stamp(v); });
    if (firstIteration) HistoryTerms(run, model, line, m, delayPassed, delayedIndex);
    t.rhs[static_cast<std::size_t>(line.branch)] += line.input1;
    t.rhs[static_cast<std::size_t>(line.branch2)] += line.input2;
  }
  return 0;
}

}  // namespace

// Expressions are evaluated first because they write into the model values that LoadModel reads.
// The first non-zero code ends the load before the reported values are touched.
int LtraLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  if (const int code = LtraCalcRPN(header)) return code;
  LtraRun& run = LtraRunOf(t);
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    // This call also grows ModelValues to the full slot count, which LoadModel relies on when it
    // indexes the array.
    if (!IsLossyModel(model)) continue;
    if (const int code = LoadModel(t, run, model)) return code;
  }
  // Reported values.
  if (header.valueMark || header.variableMark) {
    const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (!d->valueMark && !d->variableMark) continue;
      auto& line = *static_cast<CLossyLineRecord*>(d);
      // Sums voltage times branch current over both ports. With 5 V and 0.2 A at the first and 4 V
      // and -0.2 A at the second, the line dissipates 1.0 - 0.8 = 0.2 W.
      const double power = (x(line.pins[2]) - x(line.pins[3])) * x(line.branch2) +
                           (x(line.pins[0]) - x(line.pins[1])) * x(line.branch);
      line.stateValues->dissipated = power;
      t.powerTotals[kTotalDissipated] += power;
      line.stateValues->current = x(line.branch);
      line.stateValues->own[0] = x(line.branch2);
    }
  }
  return 0;
}

}  // namespace orvx
