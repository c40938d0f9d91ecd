// Matrix set-up and load of the lossy line: the element layout by analysis
// mode and line kind, the per-model coefficient update on the first
// iteration of a time point, and the history terms of the two branch
// equations (the convolutions of the stored port values with the
// coefficients, and the travelling wave from the delayed point).
#include <cmath>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "devices/common/family_load.h"
#include "devices/ltra/ltra.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/solve/guarded_load.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// The DC layout applies in DC mode and for RG lines in every mode. The set-up
// decides it once per matrix and keeps it on the device: the matrices of
// the operating point and of the time steps are set up in their own modes,
// and a load in another mode (an operating point solved again in the
// matrix of the time steps, say) still walks the elements that matrix
// reserved. A matrix the device was never set up in goes by the mode.
bool DcLayout(const CThread& t, const CLossyLineRecord& line, int kind) {
  if (kind == kLtraRg) return true;
  for (const CLossyLineRecord::ReservedLayout& r : line.reserved)
    if (r.handles && r.handles == t.handleList) return r.dc;
  return t.analysisMode == 1;
}

// The set-up's decision for the matrix being set up.
void ReserveLayout(const CThread& t, CLossyLineRecord& line) {
  CLossyLineRecord::ReservedLayout* slot = nullptr;
  for (CLossyLineRecord::ReservedLayout& r : line.reserved)
    if (r.handles == t.handleList) slot = &r;
  if (!slot) {
    line.reserved[1] = line.reserved[0];
    slot = &line.reserved[0];
  }
  slot->handles = t.handleList;
  slot->dc = t.analysisMode == 1;
}

// The elements of one device with their values, in layout order.
template <class F>
void ForEachLtraElement(const CThread& t, const CLossyLineRecord& line, const double* m, F f) {
  const int P1 = line.pins[0], N1 = line.pins[1], P2 = line.pins[2], N2 = line.pins[3];
  const int B1 = line.branch, B2 = line.branch2;
  const int kind = static_cast<int>(m[kLtraKind]);
  const bool dcLayout = DcLayout(t, line, kind);
  if (kind == kLtraRg) {
    const double c = m[kLtraRgCosh], r = m[kLtraRgR], g = m[kLtraRgG], gm = 1 + t.options.GMIN;
    f(B1, P1, 1.0), f(B1, N1, -1.0), f(B1, P2, -c), f(B1, N2, c), f(B1, B2, gm * r);
    f(B2, B2, c), f(B2, P2, -gm * g), f(B2, N2, gm * g), f(B2, B1, 1.0);
    f(P1, B1, 1.0), f(N1, B1, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    return;
  }
  if (dcLayout) {
    const double rLen = m[kLtraR] * m[kLtraLen];
    const double last = t.dcForm && rLen <= 0 ? -0.1 * t.options.GMIN : -rLen;
    f(P1, B1, 1.0), f(N1, B1, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    f(B1, B1, 1.0), f(B1, B2, 1.0), f(B2, P1, 1.0), f(B2, P2, -1.0), f(B2, B1, last);
    return;
  }
  const double y0 = m[kLtraY0];
  const auto lc = [&] {
    f(B1, P1, y0), f(B1, N1, -y0), f(B1, B1, -1.0), f(P1, B1, 1.0), f(N1, B1, -1.0);
    f(B2, P2, y0), f(B2, N2, -y0), f(B2, B2, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
  };
  if (kind == kLtraLc) {
    lc();
  } else if (kind == kLtraRlc) {
    const double h = y0 * m[kLtraH1First];
    f(B1, P1, h), f(B1, N1, -h), f(B2, P2, h), f(B2, N2, -h);
    lc();
  } else if (kind == kLtraRc) {
    const double h1 = m[kLtraH1First], h2 = m[kLtraH2First], h3 = m[kLtraH3First];
    f(B1, B1, -1.0), f(P1, B1, 1.0), f(N1, B1, -1.0), f(B2, B2, -1.0), f(P2, B2, 1.0), f(N2, B2, -1.0);
    f(B1, P1, h1), f(B1, N1, -h1), f(B2, P2, h1), f(B2, N2, -h1);
    f(B1, B2, -h2), f(B2, B1, -h2);
    f(B1, P2, -h3), f(B1, N2, h3), f(B2, P1, -h3), f(B2, N1, h3);
  }
}

bool KnownKind(int kind) { return kind >= kLtraRlc && kind <= kLtraLc; }

double At(const std::vector<double>& h, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < h.size() ? h[static_cast<std::size_t>(j)] : 0.0;
}

// Σ over j = top..1 of (h[j] - h0)·c[j], skipping zero coefficients.
double Convolve(const std::vector<double>& h, double h0, const std::vector<double>& c, int top) {
  double sum = 0;
  for (int j = top; j >= 1; --j) {
    const double cj = At(c, j);
    if (cj != 0) sum += (At(h, j) - h0) * cj;
  }
  return sum;
}

// The history terms of one device on the first iteration of a time point.
void HistoryTerms(LtraRun& run, const ModelRecord& model, CLossyLineRecord& l, const double* m, bool delayPassed,
                  int delayedIndex) {
  const int kind = static_cast<int>(m[kLtraKind]), n = run.timeIndex;
  const LtraModelArrays& c = run.ArraysOf(&model);
  const double y0 = m[kLtraY0];
  const double V1 = l.initialV1, I1 = l.initialI1, V2 = l.initialV2, I2 = l.initialI2;
  l.input1 = l.input2 = 0;
  const int interpolation = static_cast<int>(m[kLtraInterpolation]);
  const auto delayed = [&](const std::vector<double>& h) { return LtraInterpolate(m, interpolation, h, delayedIndex); };
  if (kind == kLtraRlc || kind == kLtraRc) {
    const double factor = kind == kLtraRlc ? y0 : 1.0;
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
  double v1d = V1, i1d = I1, v2d = V2, i2d = I2;
  if (delayPassed) {
    v1d = delayed(l.v1), i1d = delayed(l.i1), v2d = delayed(l.v2), i2d = delayed(l.i2);
  }
  if (kind == kLtraRlc) {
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
  l.input1 += att * (y0 * v2d + i2d);
  l.input2 += att * (y0 * v1d + i1d);
}

// The coefficients of one model for the present time point and the delayed
// index with its interpolation factors; 0 or the failure's code.
int UpdateModel(CThread& t, LtraRun& run, ModelRecord& model, bool* delayPassed, int* delayedIndex) {
  double* m = model.ModelValues.data();
  const int kind = static_cast<int>(m[kLtraKind]);
  const int n = run.timeIndex;
  const double* tp = run.timePoints.data();
  const double now = t.time, td = m[kLtraTd];
  *delayPassed = (kind == kLtraRlc || kind == kLtraLc) && td < now;
  LtraModelArrays& arrays = run.ArraysOf(&model);
  std::vector<double>* lists[3] = {&arrays.h1, &arrays.h2, &arrays.h3};
  const int capacity = static_cast<int>(m[kLtraCapacity]);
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
  int i = n;
  while (i >= 0 && !(now - td > tp[i])) --i;
  if (i == n) i = n - 1;
  if (i < 0) return kLtraDelayedBeforeHistory;
  *delayedIndex = i;
  const double when = now - td;
  const int interpolation = static_cast<int>(m[kLtraInterpolation]);
  if (i > 0 && (interpolation == kLtraQuadratic || interpolation == kLtraMixed))
    LtraQuadraticFactors(when, tp[i - 1], tp[i], tp[i + 1], &m[kLtraQuad1], &m[kLtraQuad2], &m[kLtraQuad3]);
  if (i == 0 || interpolation == kLtraLinear || interpolation == kLtraMixed)
    LtraLinearFactors(when, tp[i], tp[i + 1], &m[kLtraLin2], &m[kLtraLin3]);
  return 0;
}

int LoadModel(CThread& t, LtraRun& run, ModelRecord& model) {
  double* m = model.ModelValues.data();
  const int kind = static_cast<int>(m[kLtraKind]);
  const bool dc = t.analysisMode == 1;
  // The per-model work and the history terms wait for a loaded matrix (the
  // set-up's structure pass only walks the elements).
  const bool ready = t.matrixReady != 0;
  const bool firstIteration = ready && (t.initMode == 5 || t.initMode == 6);
  bool delayPassed = false;
  int delayedIndex = 0;
  if (!ready) {
    if (!KnownKind(kind)) return kLtraUnsupportedKind;
  } else if (dc) {
    if (kind == kLtraRg)
      LtraRGCoefficients(m);
    else if (!KnownKind(kind))
      return kLtraUnsupportedKind;
  } else if (firstIteration) {
    try {
      if (const int code = UpdateModel(t, run, model, &delayPassed, &delayedIndex)) return code;
    } catch (CMathErrorStr& e) {
      AppendErrorStack(e, "CltraHeader::LoadDevices");
      return ReportRunException(t, nullptr, e, std::string(), nullptr);
    }
  }
  const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
  for (CDevice* d = t.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d)) {
    if (d->model != &model) continue;
    auto& line = *static_cast<CLossyLineRecord*>(d);
    if (DcLayout(t, line, kind)) {
      ForEachLtraElement(t, line, m, [&t](int, int, double v) { t.Stamp(v); });
      line.input1 = line.input2 = 0;
      continue;
    }
    if (!KnownKind(kind)) return kLtraUnsupportedKind;
    if (t.initMode == 5 && !t.useInitialConditions) {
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

bool LtraModelUsed(CDeviceHeader& header, const ModelRecord& model) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d))
    if (d->model == &model) return true;
  return false;
}

int LtraSetup(CDeviceHeader& header) {
  CThread& t = *header.owner;
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    const double* m = model.ModelValues.data();
    if (!KnownKind(static_cast<int>(m[kLtraKind]))) {
      if (LtraModelUsed(header, model)) return kLtraUnsupportedKind;
      continue;
    }
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (d->model != &model) continue;
      auto& line = *static_cast<CLossyLineRecord*>(d);
      ReserveLayout(t, line);
      if (const int code = ReserveTableElements(
              t, [&](auto f) { ForEachLtraElement(t, line, m, f); }))
        return code;
    }
  }
  return 0;
}

int LtraLoad(CDeviceHeader& header) {
  CThread& t = *header.owner;
  if (const int code = LtraCalcRPN(header)) return code;
  LtraRun& run = LtraRunOf(t);
  for (CNode* node = t.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (!IsLossyModel(model)) continue;
    if (const int code = LoadModel(t, run, model)) return code;
  }
  // Reported values.
  if (header.valueMark || header.variableMark) {
    const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      if (!d->valueMark && !d->variableMark) continue;
      auto& line = *static_cast<CLossyLineRecord*>(d);
      const double power = (x(line.pins[2]) - x(line.pins[3])) * x(line.branch2) +
                           (x(line.pins[0]) - x(line.pins[1])) * x(line.branch);
      line.stateValues.dissipated = power;
      t.powerTotals[kTotalDissipated] += power;
      line.stateValues.current = x(line.branch);
      line.stateValues.own[0] = x(line.branch2);
    }
  }
  return 0;
}

}  // namespace orvx
