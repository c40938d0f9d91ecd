/*
 * Loads each sample-and-hold as a voltage source that keeps its last sample between sampling
 * moments. A sample expression, when present, decides the moments; otherwise they come from the
 * period, and breakpoints steer the transient run to them. The load writes the working value,
 * which is copied to the accepted one at accepted points and back from it on a step back. The
 * sample flag stays set over repeated loads until it is cleared separately.
 */
#include "devices/sample_hold/sample_hold.h"

#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "devices/common/family_load.h"
#include "devices/convolution/convolution.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/expansion.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

// The breakpoint after an instant, at 1.1, falls just inside the 1.11 window apart from rounding,
// while the one before, at 1.3, falls outside it.
constexpr double kWindowFactor = 1.11;
constexpr double kBeforeFactor = 1.3, kAfterFactor = 1.1;
// The largest 32-bit unsigned value, since AddBreakpoint is given its time as one.
constexpr double kUnitLimit = 4294967295.0;
// The stop time is 1e9 units, so this ends the instants about 10 units after it.
constexpr double kInstantLimit = 1000000010.0;
// Bit 40 of an expression's feature flags: evaluated at every load.
constexpr unsigned long long kEveryLoadBit = 1ULL << 40;

CSampleHoldRecord& Record(CDevice* d) { return *static_cast<CSampleHoldRecord*>(d); }

template <class Context, class Visit>
void Each(Context& t, Visit visit) {
  for (CDevice* d = t.families[kFamSampleAndHold].First(); d; d = CDeviceHeader::Next(d)) visit(Record(d));
}

bool Empty(const RecordExpression& e) { return !e.compiled; }

// Without an input expression the held value stays as it is.
int SampleInput(TransientContext& t, CSampleHoldRecord& s) {
  if (Empty(s.expressions[0])) return 0;
  return EvaluateRecordExpression(t.loadContext, &s, s.expressions[0], &s.held);
}

bool AtStart(const TransientContext& t) {
  const double T = t.time, start = t.startTime;
  // The tolerance grows with the larger time: for a start at 1e-3 it is 1e-17. The 1e-15 floor
  // keeps it above zero.
  if (std::fabs(T - start) <= 1e-14 * std::max({T, start, 1e-15})) return true;
  return t.noOperatingPoint && t.time == t.caseStartTime;
}

int LoadSampleHold(TransientContext& t, CDevice* device) {
  CSampleHoldRecord& s = Record(device);
  if (!Empty(s.expressions[1])) {
    double sample = 0;
    if (const int code = EvaluateRecordExpression(t.loadContext, &s, s.expressions[1], &sample)) return code;
    // A sample expression of 0 leaves the held value alone, and the period is not consulted.
    if (sample != 0)
      if (const int code = SampleInput(t, s)) return code;
  } else if (t.loadContext.matrixReady) {
    const double period = SampleHoldPeriod(t, s);
    // The added 0.001 lets a time just before an instant count towards it: at 2.9995 periods the
    // sum is 3.0005, so k is 3 and not 2.
    const double k = std::floor(t.time / period + 0.001);
    if (std::fabs(t.time - k * period) < SampleHoldWindow(t, s)) s.sampleNow = 1;
    // The operating point and the start also sample, so the source begins from its input and not
    // from a cleared value.
    if (s.sampleNow || t.loadContext.operatingPoint || AtStart(t)) {
      if (const int code = SampleInput(t, s)) return code;
    } else if (!Empty(s.expressions[0]) && (s.expressions[0].compiled->featureFlags & kEveryLoadBit)) {
      // Its running state advances; the held value stays.
      double ignored = 0;
      if (const int code = EvaluateRecordExpression(t.loadContext, &s, s.expressions[0], &ignored))
        return code;
    }
  }
  // The source factor scales only the stamp; the held value itself is unchanged.
  t.loadContext.StampVoltageSource(s.branch, s.held * t.loadContext.sourceFactor);
  ControlledSourceReport& r = s.reported;
  if (r.keepCurrents || r.keepPower) {
    r.current = t.solution[static_cast<std::size_t>(s.branch)];
    // The minus sign makes power delivered to the circuit positive, as the generated total
    // expects.
    r.power = -VoltageAcross(t.loadContext, s.node1, s.node2) * r.current;
    t.loadContext.powerTotals[kTotalGenerated] += r.power;
  }
  return 0;
}

}  // namespace

double SampleHoldPeriod(const TransientContext& t, const CSampleHoldRecord& s) {
  if (s.period > 0) return s.period;
  // With neither a positive period nor a positive stop time, the result is 1e-6 * 0.001 = 1e-9.
  const double stop = t.stopTime > 0 ? t.stopTime : 1e-6;
  return stop * 0.001;
}

// A precision of 0 gives an empty window, because the load compares with a strict less-than.
double SampleHoldWindow(const TransientContext& t, const CSampleHoldRecord& s) {
  return kWindowFactor * s.precision * t.stopTime;
}

void SampleHoldDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const CSampleHoldRecord& s = Record(d);
    AddNodeLink(*header.owner, pass, s.node1, s.node2);
    AddNodeLink(*header.owner, pass, s.node2, s.node1);
  }
}

int SampleHoldSetup(CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const CSampleHoldRecord& s = Record(d);
    if (const int code = header.load->AllocBranchElements(s.branch, s.node1, s.node2)) return code;
  }
  return 0;
}

int SampleHoldLoad(CDeviceHeader& header) {
  return GuardedFamilyLoad(header, "CSAndHHeader::LoadDevices", LoadSampleHold);
}

int SampleAndHoldBreakpoints(TransientContext& t) {
  const double unit = t.stopTime * 1e-9;
  // Written as a negation so that a NaN stop time also leaves here.
  if (!(unit > 0)) return 0;
  const double limit = (1 + t.options.RELTOL) * t.stopTime;
  for (CDevice* d = t.families[kFamSampleAndHold].First(); d; d = CDeviceHeader::Next(d)) {
    const CSampleHoldRecord& s = Record(d);
    // Devices with a sample expression have no periodic instants to mark.
    if (!Empty(s.expressions[1])) continue;
    const double period = SampleHoldPeriod(t, s);
    const double before = std::floor(kBeforeFactor * s.precision * 1e9);
    const double after = std::floor(kAfterFactor * s.precision * 1e9);
    // Counting starts at 1 because the load samples the start itself through AtStart.
    for (long long j = 1;; ++j) {
      const double instant = t.startTime + static_cast<double>(j) * period;
      const double units = instant / unit + 0.5;
      if (units > kUnitLimit || (instant - 0.01 * period) / unit + 0.5 > kUnitLimit ||
          units > kInstantLimit || instant > limit)
        break;
      // The 0.5 added above makes this round to the nearest unit. With tstop 1e-3, start 0, period
      // 1e-4 and precision 1.5e-8, the first instant is unit 100000000 and its breakpoints are
      // 99999981 and 100000016.
      const double at = std::floor(units);
      for (double b : {at - before, at + after}) {
        // A negative time cannot be converted to the unsigned argument.
        if (b < 0) continue;
        if (const int code = t.AddBreakpoint(static_cast<std::uint32_t>(b), 0, 0, kBreakAnalog, 0, 0, 0))
          return code;
      }
    }
  }
  return 0;
}

void InitSampleAndHold(TransientContext& t, int start) {
  if (!start) return;
  // Both copies are cleared; otherwise a step back before the first accepted point would bring
  // back a value from the previous run.
  Each(t, [](CSampleHoldRecord& s) { s.held = s.acceptedHeld = 0; });
}

void RestartSampleHolds(TransientContext& t) { InitSampleAndHold(t, KeepsRunStates(t) ? 0 : 1); }

void AcceptSampleAndHold(LoadContext& t) {
  Each(t, [](CSampleHoldRecord& s) { s.acceptedHeld = s.held; });
}

// Drops samples taken since the last accepted point, so a repeated step starts from the same held
// value.
void RestoreSampleAndHold(LoadContext& t) {
  Each(t, [](CSampleHoldRecord& s) { s.held = s.acceptedHeld; });
}

void ClearSampleNowFlags(LoadContext& t) {
  Each(t, [](CSampleHoldRecord& s) { s.sampleNow = 0; });
}

}  // namespace orvx
