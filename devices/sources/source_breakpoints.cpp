// Defaults of the waveform parameters a source text leaves out, taken from
// the run's time limits, and the breakpoints that make the time steps land
// on the waveforms' corners.
#include <algorithm>
#include <string>

#include "core/errors/result_codes.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/pulse_edges.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/run/run_utilities.h"
#include "engine/run/source_value_text.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Largest time, in breakpoint units, up to which AddPeriods goes on to another period.
constexpr std::uint32_t kBreakpointCountLimit = 1000000000u;

// Adds t when it converts to a valid breakpoint; *valid tells which.
int AddTime(TransientContext& run, double t, bool* valid = nullptr) {
  std::uint32_t units = 0;
  const bool ok = run.TimeToUnits(t, &units);
  if (valid) *valid = ok;
  return ok ? run.AddBreakpoint(units, 0, 0, kBreakAnalog, 0, 0, 0) : 0;
}

bool UserStopped() { return RunKeyboard().stopFlag.load(); }

std::string NameOf(const CDevice* d) {
  const CGeneratedFields* g = dynamic_cast<const CGeneratedFields*>(d);
  return g ? g->name.str() : std::string();
}

// The corners of every period: corners[2..5] are offsets from the period
// start *base, corners[6] the period. A period that is not positive gives
// its first corners only (stepping by it would never end).
int AddPeriods(TransientContext& run, double* corners, double base, int* asked, const std::string& name) {
  if (int code = run.WarnSourcePoints(corners[6], asked, name.c_str())) return code;
  const bool periodic = corners[6] > 0;
  // The base goes in by pointer and is carried from one pass to the next; the units handed back
  // decide whether another period follows.
  for (;;) {
    // A user stop returns 0 like a normal end, so PulseSourceBreakpoints tests the flag again
    // before it goes on to the next source.
    if (UserStopped()) return 0;
    std::uint32_t units = 0;
    if (int code = run.AddPulseCorners(corners, &base, 0, 0, &units)) return code;
    if (!periodic || units == kUnitsSaturated || units > kUnitsAtEnd || units > kBreakpointCountLimit)
      return 0;
  }
}

}  // namespace

// The points include both ends of the run, so 101 points over 1 ms give a step of 10 us. Below
// three points the step is the whole length.
double SourcePrintStep(const TransientContext& run, int points) {
  const double length = run.stopTime - run.caseStartTime;
  return points < 3 ? length : length / (points - 1);
}

// Writes only slots at or past parameterCount and leaves that count as it is, so given values
// survive and a repeated call fills the same slots again.
void ApplySourceDefaults(const TransientContext& run, CIndependentSourceRecord& source, double printStep) {
  SourceDescription& d = source.description;
  double* p = d.parameters;
  const double tmax = run.stopTime;
  auto fill = [&](int slot, double value) {
    if (slot >= d.parameterCount) p[slot] = value;
  };
  switch (d.transientType) {
    case kSourceFunctionPulse:
      fill(2, printStep);
      fill(3, printStep);
      fill(4, printStep);
      fill(5, tmax);
      fill(6, tmax);
      // Needs the filled slots above. With a 10 ms stop time, both edges 0.1 ms and the width left
      // out, the period grows from 10 ms to 10.2 ms, so one pulse always fits in it.
      p[6] = std::max(p[6], p[3] + p[4] + p[5]);
      break;
    case kSourceFunctionSin:
      fill(2, tmax != 0 ? 1 / tmax : 0);
      break;
    case kSourceFunctionExp:
      fill(2, 0);
      fill(3, printStep);
      // Slot 4 builds on slot 2, which therefore has to be filled first.
      fill(4, p[2] + printStep);
      fill(5, printStep);
      break;
    case kSourceFunctionSffm:
      fill(2, tmax != 0 ? 1 / tmax : 0);
      fill(4, tmax != 0 ? 1 / tmax : 0);
      break;
    case kSourceFunctionGaussian:
      fill(3, tmax);
      break;
    default:
      break;
  }
}

int PulseSourceBreakpoints(TransientContext& run, int* asked) {
  for (CDevice* d = run.families[kFamPulseSource].First(); d; d = CDeviceHeader::Next(d)) {
    const ModelRecord* m = d->model;
    // All seven slots are copied below, so a shorter model is passed over, as is one whose P5 is
    // zero.
    if (!m || m->ModelValues.size() <= kPulP5 || m->ModelValues[kPulP5] == 0) continue;
    double corners[7];
    std::copy(m->ModelValues.begin(), m->ModelValues.begin() + 7, corners);
    if (int code = AddPeriods(run, corners, 0, asked, NameOf(d))) return code;
    if (UserStopped()) return 0;
  }
  return 0;
}

int SpiceSourceBreakpoints(TransientContext& run, int* asked) {
  // The tables come first because the PWL and NOISE cases below read their time points from them.
  if (int code = BuildSourceTables(run)) return code;
  const double printStep = SourcePrintStep(run, run.outputPoints);
  for (CDevice* d = run.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CIndependentSourceRecord*>(d);
    if (!s) continue;
    // Has to precede the switch: p points into the record, so the check and the corners see the
    // filled values.
    ApplySourceDefaults(run, *s, printStep);
    const double* p = s->description.parameters;
    int code = 0;
    switch (s->description.transientType) {
      case kSourceFunctionPulse: {
        if ((code = CheckPulseParameters(run, *s)) != 0) return code;
        bool valid = false;
        // A delay that does not convert to a valid breakpoint drops this source's corners without
        // an error, and the loop goes on to the next source.
        if ((code = AddTime(run, p[2], &valid)) != 0 || !valid) break;
        // Offsets are counted from the end of the delay. Delay 1, rise 2, fall 3, width 4 and
        // period 20 give 2, 6, 9 and 20, which with base 1 are the times 3, 7, 10 and 21.
        double corners[7] = {p[0], p[1], p[3], p[3] + p[5], p[3] + p[5] + p[4], p[6], p[6]};
        code = AddPeriods(run, corners, p[2], asked, s->name.str());
        break;
      }
      case kSourceFunctionSin:
        code = AddTime(run, p[3]);
        break;
      case kSourceFunctionExp:
        code = AddTime(run, p[2]);
        if (!code) code = AddTime(run, p[4]);
        break;
      case kSourceFunctionPwl:
      case kSourceFunctionNoise:
        code = run.AddSourceTimePoints(s->table);
        break;
      default:
        break;
    }
    if (code) return code;
  }
  return 0;
}

}  // namespace orvx
