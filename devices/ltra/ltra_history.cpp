// The lossy line's histories: the run's time points and coefficient arrays,
// the port values of every device at every stored time point, compaction of
// three points on a straight line, and the bounds the lines put on the next
// time step (delay, slope changes, maximum safe step, convolution error).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/family_load.h"
#include "devices/ltra/ltra.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/solve/guarded_load.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// The run records of the contexts that run lossy lines (one run per
// context at a time; the table itself is shared by the runs' threads).
std::mutex g_runsLock;
std::map<const CThread*, std::unique_ptr<LtraRun>>& Runs() {
  static std::map<const CThread*, std::unique_ptr<LtraRun>> runs;
  return runs;
}

template <class F>
void ForEachLossyModel(TransientContext& t, F f) {
  for (CNode* node = t.loadContext.modelLists[kModelTrn].head; node; node = node->next) {
    ModelRecord& model = *static_cast<ModelRecord*>(node);
    if (IsLossyModel(model)) f(model);
  }
}

// Grows (zero-filling new entries) to entries; false when memory runs out.
bool Grow(std::vector<double>& h, std::size_t entries) {
  try {
    if (h.size() < entries) h.resize(entries, 0.0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
bool Fresh(std::vector<double>& h, std::size_t entries) {
  try {
    std::vector<double>(entries, 0.0).swap(h);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

double At(const std::vector<double>& h, int j) {
  return j >= 0 && static_cast<std::size_t>(j) < h.size() ? h[static_cast<std::size_t>(j)] : 0.0;
}

// The delayed index of the error estimate: the last stored point more than
// td before time, searching down to index 1 at the lowest (the divided
// difference there needs the point before it), then the point before it
// on an exact tie. Early in a run, when the delay has just passed, that
// leaves index 1 rather than failing for want of a point before the start.
int DelayedIndex(const LtraRun& run, double time, double td) {
  int i = run.timeIndex;
  while (i > 1 && time - run.timePoints[static_cast<std::size_t>(i)] < td) --i;
  if (time - run.timePoints[static_cast<std::size_t>(i)] == td) --i;
  return i;
}

// The error weight of the newest interval [0, delta] of a convolution whose
// impulse response has the twice-integrated term S (S(0) = 0): the integral
// of h(s)·s·(delta - s)/2, which integration by parts turns into
// 0.5·delta·S(delta) minus the integral of S over the interval. Taking that
// last integral along the straight line from (0, 0) to (delta, S(delta))
// would give exactly 0 and leave the newest point out of the error control;
// composite Simpson over eight panels is exact for the cubic S of a short
// interval and follows S closely beyond.
template <class F>
double NewestPointWeight(double delta, F S) {
  if (!(delta > 0)) return 0;
  constexpr int kPanels = 8;
  const double h = delta / kPanels;
  double sum = S(delta);  // S(0) = 0
  for (int k = 1; k < kPanels; ++k) sum += (k % 2 ? 4 : 2) * S(k * h);
  return 0.5 * delta * S(delta) - sum * h / 3;
}

}  // namespace

LtraModelArrays& LtraRun::ArraysOf(const ModelRecord* model) {
  for (auto& [owner, arrays] : models)
    if (owner == model) return arrays;
  models.emplace_back(model, LtraModelArrays{});
  return models.back().second;
}

LtraRun& LtraRunOf(const LoadContext& t) {
  std::lock_guard<std::mutex> lock(g_runsLock);
  std::unique_ptr<LtraRun>& run = Runs()[t.owner];
  if (!run) run = std::make_unique<LtraRun>();
  return *run;
}

void LtraFree(TransientContext& t) {
  ForEachLossyModel(t, [](ModelRecord& model) { model.ModelValues[kLtraCapacity] = 0; });
  std::lock_guard<std::mutex> lock(g_runsLock);
  Runs().erase(t.loadContext.owner);
}

namespace {

// Entries for the time points still to come: the time left over the run's
// largest step, capped so that a tiny step cannot ask for an absurd array
// (the array still grows past the cap when the run needs it).
std::size_t PlannedEntries(double time, double step) {
  constexpr double kMostPlanned = 1 << 20;
  const double entries = step > 0 ? time / step + 0.5 : 0;
  return static_cast<std::size_t>(std::clamp(entries, 1.0, kMostPlanned));
}

}  // namespace

namespace {

// The accepted point and its store in the initialisation mode given (the
// driver's, which may differ from the load's).
int StoreIn(TransientContext& t, int initMode);

int AcceptTimePointIn(TransientContext& t, int initMode) {
  LtraRun& run = LtraRunOf(t.loadContext);
  try {
    if (initMode == kInitTransientStart) {
      // A fresh array for the run: room for the whole run at its largest
      // step, the index before the first entry.
      run.growthIncrement = 10;
      std::vector<double>(PlannedEntries(t.runSpan, t.TMAX), 0.0).swap(run.timePoints);
      run.timeIndex = -1;
    }
    ++run.timeIndex;
    const auto index = static_cast<std::size_t>(run.timeIndex);
    if (index >= run.timePoints.size()) {
      // The rest of the run at the largest step, at least the increment,
      // which grows by 1.4 each time.
      const std::size_t more = std::max(PlannedEntries(t.stopTime - t.time, t.TMAX),
                                        static_cast<std::size_t>(run.growthIncrement));
      run.timePoints.resize(run.timePoints.size() + more, 0.0);
      run.growthIncrement *= 1.4;
    }
    run.timePoints[index] = t.time;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return StoreIn(t, initMode);
}

int StoreIn(TransientContext& t, int initMode) {
  const LoadContext& load = t.loadContext;
  LtraRun& run = LtraRunOf(load);
  const int n = run.timeIndex;
  const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
  const double* tp = run.timePoints.data();
  bool allStraight = true;
  int failure = 0;
  ForEachLossyModel(t, [&](ModelRecord& model) {
    if (failure) return;
    double* m = model.ModelValues.data();
    LtraModelArrays& arrays = run.ArraysOf(&model);
    if (initMode == kInitTransientStart) {
      m[kLtraCapacity] = 100;
      for (std::vector<double>* h : {&arrays.h1, &arrays.h2, &arrays.h3})
        if (!Fresh(*h, 101)) failure = kErrOutOfMemory;
    }
    if (n >= m[kLtraCapacity]) {
      m[kLtraCapacity] = n + std::floor(run.growthIncrement);
      const auto entries = static_cast<std::size_t>(m[kLtraCapacity]) + 1;
      for (std::vector<double>* h : {&arrays.h1, &arrays.h2, &arrays.h3})
        if (!Grow(*h, entries)) failure = kErrOutOfMemory;
    }
    if (failure) return;
    for (CDevice* d = t.families[kFamLossyLine].First(); d && !failure; d = CDeviceHeader::Next(d)) {
      if (d->model != &model) continue;
      auto& l = *static_cast<CLossyLineRecord*>(d);
      if (initMode == kInitTransientStart) {
        l.historyCapacity = 100;
        for (std::vector<double>* h : {&l.v1, &l.i1, &l.v2, &l.i2})
          if (!Fresh(*h, 101)) failure = kErrOutOfMemory;
      }
      if (static_cast<std::size_t>(n) >= l.historyCapacity) {
        l.historyCapacity = static_cast<std::size_t>(n) + static_cast<std::size_t>(run.growthIncrement);
        if (!Grow(l.v1, l.historyCapacity + 1)) {
          ReportText(load.owner, 0, "Ltraccct...Adding a breakpoint.");
          failure = kErrOutOfMemory;
          return;
        }
        for (std::vector<double>* h : {&l.i1, &l.i2, &l.v2})
          if (!Grow(*h, l.historyCapacity + 1)) failure = kErrOutOfMemory;
      }
      if (failure) return;
      const auto k = static_cast<std::size_t>(n);
      l.v1[k] = x(l.pins[0]) - x(l.pins[1]);
      l.v2[k] = x(l.pins[2]) - x(l.pins[3]);
      l.i1[k] = x(l.branch);
      l.i2[k] = x(l.branch2);
      // The run's first point is the line's start, also when the driver's
      // first step has no first-step iteration of its own (a run that
      // continues from read state variables).
      if (initMode == kInitTransientStart && !load.useInitialConditions) {
        l.initialV1 = l.v1[k], l.initialV2 = l.v2[k];
        l.initialI1 = l.i1[k], l.initialI2 = l.i2[k];
      }
      if (t.options.TRYTOCOMPACT && n >= 2 && allStraight) {
        const double rel = m[kLtraCompactRel] / 10, abs = m[kLtraCompactAbs] / 10;
        for (const std::vector<double>* h : {&l.v1, &l.v2, &l.i1, &l.i2}) {
          if (!LtraStraightLine(tp[n - 2], At(*h, n - 2), tp[n - 1], At(*h, n - 1), tp[n], At(*h, n), rel,
                                abs)) {
            allStraight = false;
            break;
          }
        }
      }
    }
  });
  if (failure) return failure;
  if (t.options.TRYTOCOMPACT && allStraight && n >= 2) {
    for (CDevice* d = t.families[kFamLossyLine].First(); d; d = CDeviceHeader::Next(d)) {
      auto& l = *static_cast<CLossyLineRecord*>(d);
      for (std::vector<double>* h : {&l.v1, &l.v2, &l.i1, &l.i2})
        if (static_cast<std::size_t>(n) < h->size())
          (*h)[static_cast<std::size_t>(n) - 1] = (*h)[static_cast<std::size_t>(n)];
    }
    run.timePoints[static_cast<std::size_t>(n) - 1] = run.timePoints[static_cast<std::size_t>(n)];
    --run.timeIndex;
  }
  return 0;
}

}  // namespace

int LtraAcceptTimePoint(TransientContext& t) { return AcceptTimePointIn(t, t.loadContext.initMode); }
int LtraStore(TransientContext& t) { return StoreIn(t, t.loadContext.initMode); }

int LtraTruncError(TransientContext& t, const CLossyLineRecord& l, double time, double* error) {
  LtraRun& run = LtraRunOf(t.loadContext);
  const double* m = l.model->ModelValues.data();
  const int kind = static_cast<int>(m[kLtraKind]);
  const int n = run.timeIndex;
  const auto tp = [&run](int k) { return At(run.timePoints, k); };
  const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
  *error = 0;
  if (kind == kLtraRg || kind == kLtraLc) return 0;
  if (kind != kLtraRlc && kind != kLtraRc) return 1;
  // The divided differences need two stored points (with one the estimate
  // would divide 0 by 0).
  if (n < 1) return 0;
  // Second divided difference at index i from a, b, c at i-2, i-1, i (the
  // time at i is `time` when i is the present point).
  const auto second = [&](int i, double a, double b, double c) {
    const double ti = i == n + 1 ? time : tp(i);
    return ((c - b) / (ti - tp(i - 1)) - (b - a) / (tp(i - 1) - tp(i - 2))) / (ti - tp(i - 2));
  };
  const double delta = time - tp(n);
  const double present1 = second(n + 1, At(l.v1, n - 1), At(l.v1, n), x(l.pins[0]) - x(l.pins[1]));
  const double present2 = second(n + 1, At(l.v2, n - 1), At(l.v2, n), x(l.pins[2]) - x(l.pins[3]));
  if (kind == kLtraRc) {
    const double k = m[kLtraRclsq];
    const double w = NewestPointWeight(delta, [k](double s) { return LtraRCStepTerm(s, k); });
    *error = std::fabs(present1 * w) + std::fabs(present2 * w);
    return 0;
  }
  const double td = m[kLtraTd], alpha = m[kLtraAlpha], beta = m[kLtraBeta], y0 = m[kLtraY0];
  const double w1 = NewestPointWeight(delta, [beta](double s) { return LtraH1Term(s, beta); });
  double eq1 = y0 * std::fabs(present1 * w1), eq2 = y0 * std::fabs(present2 * w1);
  if (time > td) {
    const int e = DelayedIndex(run, time, td);
    if (e < 1) return kLtraErrorNoPoint;
    const double hi = time - tp(e), lo = std::max(td, tp(n) - tp(e));
    const double h2hi = LtraH2(hi, td, alpha, beta), h2lo = LtraH2(lo, td, alpha, beta);
    const double w2 = 0.5 * LtraIntLinear2(lo, hi, lo, h2lo, h2hi, lo, hi) * (time - td - tp(e)) -
                      LtraIntLinear3(lo, hi, lo, lo, h2lo, h2hi, lo, hi);
    const double h3hi = LtraH3Integral(hi, td, beta), h3lo = LtraH3Integral(lo, td, beta);
    const double w3 = 0.5 * LtraIntLinear(lo, hi, h3lo, h3hi, lo, hi) * (time - td - tp(e)) -
                      LtraIntLinear2(lo, hi, lo, h3lo, h3hi, lo, hi);
    // At the delayed index the newest entry is the present value when e = n.
    const auto delayedSecond = [&](const std::vector<double>& h, double present) {
      return second(e + 1, At(h, e - 1), At(h, e), e == n ? present : At(h, e + 1));
    };
    const double v1now = x(l.pins[0]) - x(l.pins[1]), v2now = x(l.pins[2]) - x(l.pins[3]);
    eq2 += y0 * std::fabs(delayedSecond(l.v1, v1now) * w3);
    eq1 += y0 * std::fabs(delayedSecond(l.v2, v2now) * w3);
    eq2 += std::fabs(delayedSecond(l.i1, x(l.branch)) * w2);
    eq1 += std::fabs(delayedSecond(l.i2, x(l.branch2)) * w2);
  }
  *error = eq1 + eq2;
  return 0;
}

int LtraTruncate(TransientContext& t, double* step) {
  LtraRun& run = LtraRunOf(t.loadContext);
  const int n = run.timeIndex;
  const double T = t.time;
  const auto x = [&t](int k) { return t.solution[static_cast<std::size_t>(k)]; };
  const auto tp = [&run](int k) { return At(run.timePoints, k); };
  int newtonSteps = 0;
  CDevice* device = nullptr;
  try {
    for (CNode* node = t.loadContext.modelLists[kModelTrn].head; node; node = node->next) {
      ModelRecord& model = *static_cast<ModelRecord*>(node);
      if (!IsLossyModel(model)) continue;
      const double* m = model.ModelValues.data();
      const int kind = static_cast<int>(m[kLtraKind]);
      for (device = t.families[kFamLossyLine].First(); device; device = CDeviceHeader::Next(device)) {
        if (device->model != &model) continue;
        const auto& l = *static_cast<CLossyLineRecord*>(device);
        if (kind == kLtraRlc || kind == kLtraLc) {
          const double td = m[kLtraTd];
          if (m[kLtraStepLimitKind] == kLtraStepLimitDelay) {
            *step = std::min(*step, td);
          } else if (n >= 1) {
            // A sudden change of slope of a travelling wave.
            const double a = m[kLtraAttenuation], y0 = m[kLtraY0];
            const auto slopes = [&](double vNow, double iNow, const std::vector<double>& v,
                                    const std::vector<double>& i, double* d1, double* d2) {
              const double w0 = a * (y0 * vNow + iNow), w1 = a * (y0 * At(v, n) + At(i, n)),
                           w2 = a * (y0 * At(v, n - 1) + At(i, n - 1));
              *d1 = (w0 - w1) / (T - tp(n));
              *d2 = (w1 - w2) / (tp(n) - tp(n - 1));
            };
            double d1, d2, d3, d4;
            slopes(x(l.pins[2]) - x(l.pins[3]), x(l.branch2), l.v2, l.i2, &d1, &d2);
            slopes(x(l.pins[0]) - x(l.pins[1]), x(l.branch), l.v1, l.i1, &d3, &d4);
            const double rel = m[kLtraRel], abs = m[kLtraAbs];
            if (std::fabs(d1 - d2) >= rel * std::max(std::fabs(d1), std::fabs(d2)) + abs ||
                std::fabs(d3 - d4) >= rel * std::max(std::fabs(d3), std::fabs(d4)) + abs)
              *step = std::min(*step, td);
          }
        } else if (kind != kLtraRc && kind != kLtraRg) {
          return kLtraUnsupportedKind;
        }
        if (kind == kLtraRlc && !m[kLtraNoCutSwitch]) *step = std::min(*step, m[kLtraMaxSafeStep]);
        if (m[kLtraControlKind] == kLtraControlOff) continue;
        if (kind == kLtraRg || kind == kLtraLc) continue;
        const double tolerance =
            t.options.TRTOL *
            (t.options.RELTOL * (std::fabs(l.input2) + std::fabs(l.input1)) + t.options.ABSTOL);
        double e = 0;
        if (const int code = LtraTruncError(t, l, T, &e)) return code;
        if (e < tolerance) continue;
        if (!m[kLtraNewtonSwitch]) {
          *step /= 2;
          continue;
        }
        // The time at which the estimate meets the tolerance; an estimate
        // that does not grow with the time gives no such point, and the
        // step is halved instead.
        double when = T, y = e;
        bool solved = true;
        for (;;) {
          const double delta = 0.01 * (when - tp(n));
          double ahead = 0;
          if (const int code = LtraTruncError(t, l, when + delta, &ahead)) return code;
          const double slope = (ahead - y) / delta;
          if (!(slope > 0) || !std::isfinite(slope)) {
            solved = false;
            break;
          }
          when += (tolerance - y) / slope;
          if (++newtonSteps >= 2) break;
          if (const int code = LtraTruncError(t, l, when, &y)) return code;
        }
        if (solved && when - tp(n) > 0)
          *step = std::min(*step, when - tp(n));
        else
          *step /= 2;
      }
    }
    return 0;
  } catch (CMathErrorStr& e) {
    AppendErrorStack(e, "CThread::LTRAtrunc");
    return ReportRunException(t.loadContext.errors, nullptr, e, LoadPartSource(device),
                              device ? device->part : nullptr);
  } catch (...) {
    return kErrStructuredOther;
  }
}

namespace {

bool RunsLossyLines(const TransientContext& t) {
  return t.families[kFamLossyLine].count > 0 && !t.loadContext.pseudoTransient;
}

// The driver's accepted point: the first one of a run (nothing stored yet,
// the previous run freed at the set-up) starts the time points and the
// histories, whatever initialisation mode the driver is still in.
// Whether the context's run has stored a time point (the operating point's
// loads make the record, but store nothing).
bool RunStarted(const TransientContext& t) {
  std::lock_guard<std::mutex> lock(g_runsLock);
  const auto it = Runs().find(t.loadContext.owner);
  return it != Runs().end() && !it->second->timePoints.empty();
}

int DriverAcceptTimePoint(TransientContext& t) {
  if (!RunsLossyLines(t)) return 0;
  return AcceptTimePointIn(t, RunStarted(t) ? kInitPredict : kInitTransientStart);
}

int DriverTruncate(TransientContext& t, double* step) {
  if (!RunsLossyLines(t)) return 0;
  if (!RunStarted(t)) return 0;  // no accepted point yet
  return LtraTruncate(t, step);
}

}  // namespace

const FamilyRunServices kLossyLineRunServices{
    .lineAccept = DriverAcceptTimePoint, .lineTruncate = DriverTruncate, .lineFree = LtraFree};

}  // namespace orvx
