// Windings on a magnetic core: the core's field H and magnetisation M
// follow a hysteresis model (anhysteretic curve MS*H/(|H| + A), domain-wall
// pinning K and flexing C), with an optional air gap; each winding gets
// back an inductance from the chord slope and a flux from H + M.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "devices/common/family_load.h"
#include "devices/inductor/inductor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/couplings.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Turns the currents of coupled windings into one applied field per core, solves the core for H
// and M, and returns an inductance and a flux to its windings. UpdateCoreMutuals drives this on
// each load and needs the constants of PrepareCore. Present values belong to the running
// iteration; the last ones describe the accepted point from which the hysteresis continues.
// ShiftCoreStates moves values between the two sets, and the history functions at the end copy
// them out and in.
constexpr double kCoreDefaults[7] = {1, 1, 0, 400000, 25, 0.001, 25};

// The fallback works slot by slot, so a short value list still supplies the slots it has.
double CoreParam(const CCoreRecord& core, int slot) {
  const std::size_t s = static_cast<std::size_t>(slot);
  return core.model && core.model->ModelValues.size() > s ? core.model->ModelValues[s] : kCoreDefaults[s];
}

CCoreRecord* CoreOf(CDevice* winding) {
  auto* w = static_cast<CInductorRecord*>(winding);
  return w ? static_cast<CCoreRecord*>(w->core) : nullptr;
}

double BranchCurrent(const LoadContext& t, const CInductorRecord& w) {
  const std::size_t b = static_cast<std::size_t>(w.branch);
  return w.branch > 0 && b < t.solution.size() ? t.solution[b] : 0;
}

// What the expressions' field operands read (B, H, M and the loop's
// terms): the core's present values and those of the last accepted point.
void PublishCoreState(CCoreRecord& c) {
  CoreState& s = c.exprState;
  s.M = c.M;
  s.MANL = c.lastAnhysteretic;
  s.MAN = c.anhysteretic;
  s.ML = c.lastM;
  s.HL = c.lastH;
  s.DMDH = c.slope;
  s.HI = c.H;
  s.HIL = c.lastH;
  s.H = c.H;
}

// Solves a winding's core once per load and tests its field for change.
void SolveOnce(LoadContext& t, CCoreRecord* core) {
  if (!core || core->solved) return;
  SolveCore(t, *core);
  core->solved = 1;
  // The test must come before memoryH takes the new value, or the field would be compared with
  // itself.
  if (CoreValueChanged(t, core->memoryH, core->H)) t.RecordDeviceFailure(core, kFailCoreH, core->H);
  core->memoryH = core->H;
}

int UpdateCoreMutual(LoadContext& t, CDevice* d) {
  auto& m = *static_cast<CMutualInductorRecord*>(d);
  SolveOnce(t, CoreOf(m.primary));
  // A core reached only through second windings is solved as well.
  SolveOnce(t, CoreOf(m.secondary));
  if (!CoreOf(m.primary) && !CoreOf(m.secondary)) return 0;
  double K = 0;
  if (const int code = EvaluateCoupling(t, m, &K)) return code;
  CoreWindingUpdate(t, static_cast<CInductorRecord*>(m.primary), K);
  CoreWindingUpdate(t, static_cast<CInductorRecord*>(m.secondary), K);
  return 0;
}

}  // namespace

// Must run before the first solve and again after a parameter change. With C = 0.25, flexing is
// 0.2 and pinning 1.25 K. A path of zero would divide by zero.
void PrepareCore(CCoreRecord& core) {
  const double C = CoreParam(core, kCoreC), K = CoreParam(core, kCoreK);
  core.flexing = C / (C + 1);
  core.pinning = (C + 1) * K;
  core.pathLength = CoreParam(core, kCorePath) * 0.01;
  core.area = CoreParam(core, kCoreArea) * 1e-4;
  core.muArea = kMu0 * core.area;
  core.muAreaPerPath = core.muArea / core.pathLength;
}

// Counts the non-convergence itself; callers only add the failure record. With RELTOL 1e-3 the
// tolerance is 1e-6, so 100 against 100.001 differs by 1e-3, above about 1e-4, and counts as
// changed.
int CoreValueChanged(LoadContext& t, double a, double b) {
  const double tolerance = t.options.RELTOL * 0.001;
  if (std::fabs(a - b) > std::max(std::fabs(a), std::fabs(b)) * tolerance + 1e-20) {
    ++t.nonConverged;
    return 1;
  }
  return 0;
}

void SolveCore(LoadContext& t, CCoreRecord& core) {
  if (!t.matrixReady) return;
  const double tolerance = t.options.RELTOL * 0.001;
  const double gap = CoreParam(core, kCoreGap), path = CoreParam(core, kCorePath);
  const double MS = CoreParam(core, kCoreMs), A = CoreParam(core, kCoreA), K = CoreParam(core, kCoreK);
  const bool gapped = gap > 0;
  const double f = gapped ? path / gap : 0;
  // Without a gap H is the applied field and one pass settles M. With a gap H is iterated from 0;
  // e holds the previous estimate and g its relative change.
  double H = gapped ? 0 : core.applied, e = 0, g = 1;
  double M = core.M;
  int passes = 0;
  // A pass limit of our own: the user's transient iteration limit stays.
  while (g > tolerance && passes < kCorePassLimit) {
    ++passes;
    const double Man = MS * H / (std::fabs(H) + A);
    core.anhysteretic = Man;
    // The derivative dMan/dH: at H = A, Man is MS/2 and this is MS/(4A).
    const double sAn = MS * A / ((std::fabs(H) + A) * (std::fabs(H) + A));
    if (K != 0) {
      const double dH = H - core.lastH;
      const double dk = dH < 0 ? -core.pinning : core.pinning;
      const double sRev = sAn * core.flexing;
      // An implicit step from the accepted point, M = lastM + dH * ((Man - M) / dk + sRev), solved
      // for M. dk follows the sign of dH, so with positive pinning their sum cannot cancel.
      M = dk + dH != 0 ? ((sRev * dk + Man) * dH + dk * core.lastM) / (dk + dH) : Man;
      double irreversible = dk != 0 ? (Man - M) / dk : 0;
      // After the field turns, M can still lie beyond Man, and the pinning term would move it
      // against the field. Only the reversible part is kept then.
      if (irreversible < 0) {
        M = sRev * dH + core.lastM;
        irreversible = 0;
      }
      core.slope = irreversible + sRev;
    } else {
      core.slope = sAn;
    }
    g = 0;
    if (gapped && K != 0) {
      // Newton step towards the H where M = (applied - H) * f + H, with o as the derivative. For f
      // = 1000, applied = 10 and H, M and slope at 0, Hn is 10000 / 999, about 10.01.
      const double o = f + core.slope - 1;
      if (o != 0) {
        const double Hn = H - (M - (core.applied - H) * f - H) / o;
        if (Hn != 0) {
          g = std::fabs(e - Hn) / std::max({std::fabs(e), std::fabs(Hn), t.options.ABSTOL});
          e = Hn;
          H = Hn;
        }
      }
    }
  }
  core.M = M;
  if (g > tolerance) {
    ++t.nonConverged;
    t.RecordDeviceFailure(&core, kFailCoreSolve, 0);
    PublishCoreState(core);
    return;  // H keeps its value
  }
  if (t.iteration > 0 || t.dcSolve) {
    if (t.initMode != kInitFixed && CoreValueChanged(t, M, core.memoryM))
      t.RecordDeviceFailure(&core, kFailCoreM, core.memoryM);
    const double r = MS != 0 ? std::fabs((M - core.lastM) / MS) : 0;
    // r is the change of M since the accepted point as a share of MS. With RELTOL 1e-3 the
    // numerator is 0.01 / 8 = 0.00125: r = 0.005 gives 0.25, while r = 0.01 gives 0.125 and is
    // raised to 0.2.
    if (t.nonConverged == 0 && r != 0) {
      const double numerator = t.options.RELTOL != 0 ? 0.01 * std::pow(2.0, std::log10(t.options.RELTOL))
                                                     : 0.01 * std::pow(2.0, -50);
      t.loadStepLimit[0] = std::min(t.loadStepLimit[0], std::max(numerator / r, 0.2));
    }
  }
  // The secant over the whole step feeds the inductance; an unchanged applied field would divide
  // by zero, so the accepted chord stays.
  core.chord = core.applied != core.lastApplied ? (M - core.lastM) / (core.applied - core.lastApplied)
                                                : core.lastChord;
  core.H = H;
  core.memoryM = M;
  PublishCoreState(core);
}

void CoreWindingUpdate(LoadContext& t, CInductorRecord* w, double K) {
  // A winding in several couplings is updated by the first one only, so its flux carries that
  // coupling's K.
  if (!w || !w->core || w->windingUpdated) return;
  w->windingUpdated = 1;
  auto& core = *static_cast<CCoreRecord*>(w->core);
  if (w->instance.initialGiven &&
      (t.pseudoTransient || (t.useInitialConditions && t.initMode == kInitTransientStart))) {
    const double H = w->turns / core.pathLength * w->instance.Get(PassiveInstance::kInitial);
    core.H = core.lastH = core.applied = core.lastApplied = H;
    core.M = core.lastM = w->effectiveValue * w->instance.Get(PassiveInstance::kInitial) / (core.area * kMu0);
    PublishCoreState(core);
    return;
  }
  const double L = (core.chord + 1) * core.muAreaPerPath * w->turns * w->turns;
  w->effectiveValue = w->baseValue = L;
  w->flux = (core.H + core.M) * w->turns * core.muArea * K;
  const std::size_t h = static_cast<std::size_t>(w->firstState);
  // A negative firstState converts to a huge index and fails this test, as any index does when
  // state is empty.
  if (h < t.state.size()) t.state[h] = w->flux;
}

// The sums must be complete before the load at the end, because a core is solved at its first
// coupling and not again in that load.
int UpdateCoreMutuals(LoadContext& t) {
  CDeviceHeader& mutuals = t.families[kFamMutualInductor];
  // Every core reached by any winding starts its sum afresh, so that a core
  // met only through second windings does not keep adding up.
  for (CDevice* d = mutuals.First(); d; d = CDeviceHeader::Next(d)) {
    auto& m = *static_cast<CMutualInductorRecord*>(d);
    for (CDevice* w : {m.primary, m.secondary})
      if (CCoreRecord* core = CoreOf(w)) {
        auto* winding = static_cast<CInductorRecord*>(w);
        winding->fieldContributed = winding->windingUpdated = 0;
        core->solved = 0;
        core->applied = 0;
      }
  }
  for (CDevice* d = mutuals.First(); d; d = CDeviceHeader::Next(d)) {
    auto& m = *static_cast<CMutualInductorRecord*>(d);
    for (CDevice* w : {m.primary, m.secondary})
      if (CCoreRecord* core = CoreOf(w)) {
        auto* winding = static_cast<CInductorRecord*>(w);
        // A winding coupled to two others appears in two mutuals, but its current may enter the
        // sum only once.
        if (winding->fieldContributed) continue;
        core->applied += winding->turns / core->pathLength * BranchCurrent(t, *winding);
        winding->fieldContributed = 1;
      }
  }
  return GuardedFamilyLoad(mutuals, "CMutualInductorHeader::UpdateCoreMutuals", UpdateCoreMutual);
}

void ShiftCoreStates(LoadContext& t, int kind) {
  for (CDevice* d = t.families[kFamCore].First(); d; d = CDeviceHeader::Next(d)) {
    auto& c = *static_cast<CCoreRecord*>(d);
    switch (kind) {
      case 0:
        c.anhysteretic = c.M = c.H = c.applied = c.slope = 0;
        c.lastAnhysteretic = c.lastM = c.lastH = c.lastApplied = c.lastSlope = c.lastChord = 0;
        c.memoryM = 0;
        break;
      case 1:
      case 2: {
        // Save the present values at an accepted point, or take the saved
        // ones back after a rejected step; the M memory follows either way.
        double* present[6] = {&c.H, &c.M, &c.applied, &c.anhysteretic, &c.slope, &c.chord};
        // Entry i must stay the partner of entry i in the array above.
        double* last[6] = {&c.lastH,     &c.lastM,    &c.lastApplied, &c.lastAnhysteretic,
                           &c.lastSlope, &c.lastChord};
        for (int i = 0; i < 6; ++i) {
          if (kind == 1)
            *last[i] = *present[i];
          else
            *present[i] = *last[i];
        }
        c.memoryM = c.lastM;
        break;
      }
      default:
        break;
    }
    PublishCoreState(c);
  }
}

int CoreHistoryCount(LoadContext& t) { return PackCoreStates(t, nullptr, 2) / 6; }

// The index counts couplings whose primary winding has a core, so a core shared by two couplings
// has two indices. An index past the end changes nothing.
void TransferCoreHistory(LoadContext& t, int index, double values[6], int direction) {
  int at = 0;
  for (CDevice* d = t.families[kFamMutualInductor].First(); d; d = CDeviceHeader::Next(d)) {
    CCoreRecord* core = CoreOf(static_cast<CMutualInductorRecord*>(d)->primary);
    if (!core || at++ != index) continue;
    double* fields[6] = {&core->anhysteretic, &core->lastApplied, &core->lastH,
                         &core->lastM,        &core->lastSlope,   &core->lastChord};
    for (int i = 0; i < 6; ++i) {
      if (direction == 0) values[i] = *fields[i];
      if (direction == 1) *fields[i] = values[i];
    }
    return;
  }
}

// Direction 0 fills the array, 1 reads it back and 2 only counts. The result is in doubles, six
// per coupling counted. With 20 equations the block starts at element 70.
int PackCoreStates(LoadContext& t, double* array, int direction) {
  int count = 0;
  double* at = array ? array + 3 * static_cast<std::ptrdiff_t>(t.equationCount) + 10 : nullptr;
  for (CDevice* d = t.families[kFamMutualInductor].First(); d; d = CDeviceHeader::Next(d)) {
    CCoreRecord* core = CoreOf(static_cast<CMutualInductorRecord*>(d)->primary);
    if (!core) continue;
    double* values[6] = {&core->anhysteretic, &core->lastApplied, &core->lastH,
                         &core->lastM,        &core->lastSlope,   &core->lastChord};
    if (at && direction != 2)
      for (double* v : values) {
        if (direction == 0) *at = *v;
        if (direction == 1) *v = *at;
        ++at;
      }
    count += 6;
  }
  return count;
}

}  // namespace orvx
