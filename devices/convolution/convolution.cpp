/*
 * Carries frequency-domain sources through transient runs by convolving their input history with
 * an impulse response obtained by inverse transform. StartConvolutionRun fixes each device's
 * sampling and clears its states; the first transient load then builds responses and histories
 * through PrepareFamilyResponses, which needs that sampling. After that ConvolutionSourceStep
 * turns an input into an output and its linear form, which StampControlledOutput puts into the
 * equations. Each channel holds a last and an accepted pair of input and output, and the hooks set
 * by InstallConvolutionRunHooks copy between them as time points are accepted or rejected.
 */
#include "devices/convolution/convolution.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "core/math/fourier_transform.h"
#include "core/math/guarded_math.h"
#include "devices/common/family_load.h"
#include "devices/nport/nport.h"
#include "engine/analysis/transient.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/expansion.h"
#include "expr/eval/eval_context.h"

namespace orvx {
namespace {

// The cast is unchecked: Record must be the type that the family's list holds. The next device is
// fetched after visit returns, so visit must not remove or free the one it is given.
template <class Record, class Context, class Visit>
void EachRecord(Context& t, int family, Visit visit) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    visit(*static_cast<Record*>(d));
}

template <class Context, class Visit>
void EachNPortChannel(Context& t, Visit visit) {
  EachRecord<CNPortDevice>(t, kFamNPort, [&](CNPortDevice& d) {
    for (CNPortDevice::Element& e : d.elements) visit(e.convolution);
  });
}

double Solution(const LoadContext& t, int index) {
  // A negative index wraps to a huge unsigned value, so it reads as 0 just like one past the end.
  const std::size_t i = static_cast<std::size_t>(index);
  return i < t.solution.size() ? t.solution[i] : 0;
}

bool Exceeds(const LoadContext& t, double a, double b, double tolerance) {
  return std::fabs(a - b) > t.tolerances.RELTOL * std::max(std::fabs(a), std::fabs(b)) + tolerance;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void ReleaseArrays(ConvolutionChannel& c) {
  std::vector<double>().swap(c.h);
  std::vector<double>().swap(c.X);
}

// The previous holders of the hooks (another family may have registered
// first); they run before ours.
int (*g_previousAccept)(TransientContext&) = nullptr;
void (*g_previousStepBack)(TransientContext&) = nullptr;

int AcceptConvolutionStates(TransientContext& t) {
  // A failure in the earlier hook ends the call before any of our channels accepts its last
  // values.
  if (g_previousAccept)
    if (const int code = g_previousAccept(t)) return code;
  LaplaceSyncStates(t.loadContext, 1);
  NPortSyncStates(t.loadContext, 1);
  Table3SyncStates(t.loadContext, 1);
  return 0;
}

void StepBackConvolutionStates(TransientContext& t) {
  if (g_previousStepBack) g_previousStepBack(t);
  LaplaceSyncStates(t.loadContext, 2);
  NPortSyncStates(t.loadContext, 2);
  Table3SyncStates(t.loadContext, 2);
}

}  // namespace

int SampleArrays::Allocate(int n) {
  try {
    // A negative n counts as 0, so the arrays hold at least two entries even for an empty family.
    re.assign(static_cast<std::size_t>(std::max(n, 0)) + 2, 0.0);
    im.assign(static_cast<std::size_t>(std::max(n, 0)) + 2, 0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int SampleArrays::AllocateForFamily(const CDeviceHeader& family, int (*pointsOf)(CDevice*)) {
  int largest = 0;
  // One pair of arrays is sized for the largest device, so a sampling pass can reuse it for each
  // device in turn.
  for (CDevice* d = family.First(); d; d = CDeviceHeader::Next(d)) largest = std::max(largest, pointsOf(d));
  return Allocate(largest);
}

double ControlledInputValue(const LoadContext& t, const ControlledPins& p) {
  return p.kind == 1 || p.kind == 3 ? Solution(t, p.branch)
                                    : Solution(t, p.controlPlus) - Solution(t, p.controlMinus);
}

double ControlledOutputValue(const LoadContext& t, const ControlledPins& p) {
  return p.kind >= 2 ? Solution(t, p.outputPlus) - Solution(t, p.outputMinus) : Solution(t, p.branch);
}

void DeclareControlledFamily(CDeviceHeader& header, int pass, ControlledPins (*pinsOf)(CDevice*)) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const ControlledPins p = pinsOf(d);
    // Voltage outputs tie the output nodes together through a branch, and sensed currents do the
    // same for the control nodes. Kind 3 therefore declares both pairs and kind 0 neither.
    if (p.kind >= 2) AddNodeLink(*header.owner, pass, p.outputPlus, p.outputMinus);
    if (p.kind == 1 || p.kind == 3) AddNodeLink(*header.owner, pass, p.controlPlus, p.controlMinus);
  }
}

int ReserveControlledFamily(CDeviceHeader& header, ControlledPins (*pinsOf)(CDevice*)) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const ControlledPins p = pinsOf(d);
    if (const int code = header.load->AllocDependentSourceElements(
            p.kind, p.branch, p.controlPlus, p.controlMinus, p.outputPlus, p.outputMinus))
      return code;
  }
  return 0;
}

void StampControlledOutput(LoadContext& t, const ControlledPins& p, double w, double a, double u,
                           ControlledSourceReport& report) {
  // A voltage output assigns its constant to the row of its own branch, which for kind 3 follows
  // the sense branch. A current output adds to and subtracts from node rows, because other devices
  // connected to those nodes contribute there too.
  switch (p.kind) {
    case 2:
      t.rhs[static_cast<std::size_t>(p.branch)] = a;
      break;
    case 3:
      t.rhs[static_cast<std::size_t>(p.branch) + 1] = a;
      break;
    default:
      t.rhs[static_cast<std::size_t>(p.outputPlus)] -= a;
      t.rhs[static_cast<std::size_t>(p.outputMinus)] += a;
      break;
  }
  t.StampDependentSource(p.kind, w);
  if (report.keepCurrents || report.keepPower) {
    report.current = p.kind == 2 ? Solution(t, p.branch) : p.kind == 3 ? Solution(t, p.branch + 1) : u;
    // The minus sign makes delivered power positive: 2 V across the outputs with a current of -3 A
    // counts as 6 W generated.
    report.power = -VoltageAcross(t, p.outputPlus, p.outputMinus) * report.current;
    t.powerTotals[kTotalGenerated] += report.power;
  }
}

double ConvolutionSourceStep(TransientContext& t, ConvolutionChannel& c, const ConvolutionSampling& s,
                             const ControlledPins& pins, double x, double* w, double* a) {
  // Without an operating point there is no earlier output to start from, so the solution at the
  // first time point supplies it. The test holds for each load at that time, so the value follows
  // the iterations.
  if (t.noOperatingPoint && t.time == t.caseStartTime)
    c.output0 = pins.kind >= 2 ? ControlledOutputValue(t.loadContext, pins) : 0;
  const double u =
      t.analysisKind == kAnalysisTransient ? ConvolutionOutput(c, s, PositionAt(t.time, s.dt), x) : 0;
  Linearise(c, u, x, w, a);
  return u;
}

int PrepareFamilyResponses(TransientContext& t, CDeviceHeader& header, int readyIndex,
                           int (*determine)(TransientContext&), ConvolutionChannel& (*channelOf)(CDevice*),
                           int (*pointsOf)(CDevice*)) {
  // The flag keeps the expensive determine call to one success per run, and its work waits until
  // the matrix structure is ready.
  if (!t.loadContext.matrixReady || t.impulseResponsesReady[readyIndex] ||
      t.analysisKind != kAnalysisTransient)
    return 0;
  if (const int code = determine(t)) return code;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    try {
      channelOf(d).X.assign(static_cast<std::size_t>(std::max(pointsOf(d), 0)) + 2, 0.0);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
  }
  // Set last, so a failure above leaves the family unprepared and the next load tries again.
  t.impulseResponsesReady[readyIndex] = 1;
  return 0;
}

int ConvolutionPoints(int requested, int plan) {
  const long long wanted = std::max<long long>({requested, plan, kConvolutionMinPoints});
  // Doubles from the minimum until the request is covered: 100 points with a plan of 50 become
  // 128, 5 with no plan become 8, and anything above 2^20 stops at 2^20.
  long long n = kConvolutionMinPoints;
  while (n < wanted && n < kConvolutionMaxPoints) n <<= 1;
  return static_cast<int>(n);
}

double ConvolutionStopTime(const TransientContext& t) { return t.stopTime != 0 ? t.stopTime : 1e-6; }

int ImpulseResponse(TransientContext& t, double* re, double* im, const ConvolutionSampling& sampling,
                    std::vector<double>& h, bool forbidDamping) {
  const int N = sampling.points;
  if (N < 2) return kErrOutOfMemory;
  const int half = N / 2;
  // Conjugate symmetry makes the transformed response real. The middle sample is its own mirror
  // image, so its imaginary part must be zero; for N = 8, entry 5 then copies entry 3 with the
  // imaginary sign reversed.
  im[half] = 0;
  for (int k = half + 1; k < N; ++k) {
    re[k] = re[N - k];
    im[k] = -im[N - k];
  }
  if (fouriertransform(re, im, N, kFourierInverse, t.fourierTwiddles)) return kErrOutOfMemory;
  try {
    // The two extra zeros let the interpolation in ConvolutionOutput read one entry past the
    // current one without leaving the array.
    h.assign(static_cast<std::size_t>(N) + 2, 0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const double sigma = forbidDamping ? 0 : t.expression.transientS;
  for (int n = 0; n < N; ++n) {
    // The factor N/2 in the samples, the 1/N of the transform and this 2 df combine to df times
    // the sum over the spectrum, the discrete form of the inverse Fourier integral.
    double value = 2 * sampling.df * re[n];
    if (sigma != 0) value *= limited_exp(sigma * n * sampling.dt);
    h[static_cast<std::size_t>(n)] = value;
  }
  return 0;
}

ConvolutionPosition PositionAt(double T, double dt) {
  ConvolutionPosition p;
  // Written as negated comparisons so that a NaN also ends at position 0.
  if (!(dt > 0) || !(T > 0)) return p;
  const double q = T / dt;
  // Beyond the largest response the position only needs to say so.
  if (q > 2.0 * kConvolutionMaxPoints) {
    // Converting a huge quotient to int would be undefined. This value lies past N / 2 for every
    // permitted N, so ConvolutionOutput returns 0 for it.
    p.n = p.r = 2 * kConvolutionMaxPoints + 1;
    return p;
  }
  // For T = 2.7 dt, n is 2, r is 3 and phi is 0.7.
  p.n = static_cast<int>(std::floor(q));
  p.r = static_cast<int>(std::floor(q + 0.5));
  p.phi = q - p.n;
  return p;
}

double ConvolutionOutput(ConvolutionChannel& c, const ConvolutionSampling& s, const ConvolutionPosition& p,
                         double x) {
  const int N = s.points;
  // The limit on n also bounds r to N / 2 + 1, which keeps the history write below inside X.
  if (p.n > N / 2 || c.h.size() < static_cast<std::size_t>(N) + 2 ||
      c.X.size() < static_cast<std::size_t>(N) + 2)
    return 0;
  const double area = s.dt * x;
  // Assigned, not added: repeated iterations at one time point overwrite the same slot, so the
  // history keeps the latest input.
  c.X[static_cast<std::size_t>(p.r)] = area;
  const double* h = c.h.data();
  const double* X = c.X.data();
  // The sum works on departures from the operating-point area, and output0 is added back. An input
  // that stays at its operating-point value therefore leaves the output at output0.
  const double a0 = c.inputArea0, phi = p.phi;
  double sum = 0;
  // Interpolates h at the true age of each sample: at n = 2 and phi = 0.7 the oldest input is
  // weighted by 0.3 h[2] + 0.7 h[3]. The last term of the result covers the elapsed part of the
  // present interval.
  for (int i = 0; i <= p.n; ++i) sum += ((1 - phi) * h[p.n - i] + phi * h[p.n - i + 1]) * (X[i] - a0);
  return c.output0 + sum + (area - a0) * h[0] * phi;
}

void Linearise(const ConvolutionChannel& c, double u, double x, double* w, double* a) {
  // A secant through the accepted point and the present one. From accepted (1, 2) to x = 3, u = 7
  // it gives w = 2.5 and a = -0.5, which fits both points. Equal inputs would divide by zero,
  // hence the constant form.
  if (x != c.acceptedInput) {
    *w = (u - c.acceptedOutput) / (x - c.acceptedInput);
    *a = u - *w * x;
  } else {
    *w = 0;
    *a = u;
  }
}

int SourceAndInputChanged(LoadContext& t, int kind, double newOutput, double& storedOutput, double newInput,
                          double& storedInput) {
  const WorkingTolerances& tol = t.tolerances;
  // Both comparisons and both stores happen before the return, so an output change cannot leave
  // the stored input stale. A change in both still counts as one non-converged quantity.
  const bool output = Exceeds(t, newOutput, storedOutput, kind < 2 ? tol.ABSTOL : tol.VNTOL);
  storedOutput = newOutput;
  const bool input = Exceeds(t, newInput, storedInput, kind == 0 || kind == 2 ? tol.VNTOL : tol.ABSTOL);
  storedInput = newInput;
  if (!output && !input) return 0;
  ++t.nonConverged;
  return 1;
}

int SourceChanged(LoadContext& t, int kindCode, double newValue, double& storedValue) {
  // Current outputs are judged by ABSTOL and the remaining kinds, 37 included, by VNTOL.
  const double tolerance = kindCode < 2 || kindCode == 35 ? t.tolerances.ABSTOL : t.tolerances.VNTOL;
  const bool changed = Exceeds(t, newValue, storedValue, tolerance);
  storedValue = newValue;
  if (!changed) return 0;
  ++t.nonConverged;
  return 1;
}

void SyncChannel(ConvolutionChannel& c, int mode) {
  switch (mode) {
    case 0:
      c.lastInput = c.lastOutput = c.acceptedInput = c.acceptedOutput = 0;
      break;
    case 1:
      // Linearise draws its slope from the accepted pair, so that pair must advance when a time
      // point is accepted and stay fixed during the iterations within it.
      c.acceptedInput = c.lastInput;
      c.acceptedOutput = c.lastOutput;
      break;
    case 2:
      c.lastInput = c.acceptedInput;
      c.lastOutput = c.acceptedOutput;
      break;
    default:
      break;
  }
}

void LaplaceSyncStates(LoadContext& t, int mode) {
  EachRecord<CLaplaceSourceRecord>(t, kFamLaplaceSource, [mode](auto& r) { SyncChannel(r.channel, mode); });
}
void Table3SyncStates(LoadContext& t, int mode) {
  EachRecord<CTable3SourceRecord>(t, kFamTable3Source, [mode](auto& r) { SyncChannel(r.channel, mode); });
}
void NPortSyncStates(LoadContext& t, int mode) {
  EachNPortChannel(t, [mode](ConvolutionChannel& c) { SyncChannel(c, mode); });
}

void FreeImpulseResponses(TransientContext& t) {
  EachRecord<CLaplaceSourceRecord>(t, kFamLaplaceSource, [](auto& r) { ReleaseArrays(r.channel); });
  EachRecord<CTable3SourceRecord>(t, kFamTable3Source, [](auto& r) { ReleaseArrays(r.channel); });
  // Clearing the flags makes the next transient load rebuild the responses. Otherwise
  // PrepareFamilyResponses would return early and ConvolutionOutput would give 0 for the emptied
  // arrays.
  for (std::int32_t& flag : t.impulseResponsesReady) flag = 0;
}

int ResetConvolutionStates(TransientContext& t, int keep) {
  if (keep) return 0;
  auto zero = [](ConvolutionChannel& c) { c.inputArea0 = c.output0 = 0; };
  EachRecord<CLaplaceSourceRecord>(t, kFamLaplaceSource, [&](auto& r) { zero(r.channel); });
  EachRecord<CTable3SourceRecord>(t, kFamTable3Source, [&](auto& r) { zero(r.channel); });
  EachNPortChannel(t, zero);
  return 0;
}

double PlanConvolutionSampling(TransientContext& t, int plan, double df) {
  // Old responses depend on the former N and dt, so they go before the sampling changes.
  FreeImpulseResponses(t);
  double smallest = 0;
  auto set = [&](ConvolutionSampling& s) {
    s.points = ConvolutionPoints(s.requested, plan);
    s.df = df;
    // df is shared, so devices differ in dt through N alone: 1024 points at df = 1000 Hz give
    // about 0.98 us. df must not be zero.
    s.dt = 1 / (s.points * df);
    if (smallest == 0 || s.dt < smallest) smallest = s.dt;
  };
  EachRecord<CLaplaceSourceRecord>(t, kFamLaplaceSource, [&](auto& r) {
    r.sampling.requested = r.dataPoints[0];
    set(r.sampling);
  });
  EachRecord<CTable3SourceRecord>(t, kFamTable3Source, [&](auto& r) {
    r.sampling.requested = r.dataPoints;
    set(r.sampling);
  });
  EachRecord<CNPortDevice>(t, kFamNPort, [&](CNPortDevice& d) { set(d.sampling); });
  return smallest;
}

double StartConvolutionRun(TransientContext& t, int plan, double df) {
  const double smallest = PlanConvolutionSampling(t, plan, df);
  // A later case that carries the states of the last one keeps its
  // operating-point values.
  ResetConvolutionStates(t, KeepsRunStates(t));
  // The last and accepted values are cleared even when the case keeps the operating-point values.
  LaplaceSyncStates(t.loadContext, 0);
  NPortSyncStates(t.loadContext, 0);
  Table3SyncStates(t.loadContext, 0);
  return smallest;
}

bool KeepsRunStates(const TransientContext& t) {
  const int mode = t.stateVariablesMode;
  return (mode == kStatesLeave || mode == kStatesRetrace) && t.ContinuesPreviousCase();
}

void InstallConvolutionRunHooks() {
  // Installing again (or after the hooks were reset) never chains a hook
  // to itself.
  TransientHooks& h = TranHooks();
  // Each hook is tested separately, so if just one of them was reset, that one is installed again
  // and the other keeps its saved predecessor.
  if (h.acceptHistories != AcceptConvolutionStates) {
    g_previousAccept = h.acceptHistories;
    h.acceptHistories = AcceptConvolutionStates;
  }
  if (h.stepBackHistories != StepBackConvolutionStates) {
    g_previousStepBack = h.stepBackHistories;
    h.stepBackHistories = StepBackConvolutionStates;
  }
}

}  // namespace orvx
