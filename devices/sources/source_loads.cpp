// Set-up and load of the pulse, sine, SPICE-style and DAC families: each
// stamps a value computed before the load (the DAC computes its own).
#include <algorithm>
#include <cmath>

#include "devices/sources/independent_sources.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/transient.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/gen/expansion.h"
#include "engine/solve/guarded_load.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

double V(const LoadContext& t, int node) { return t.solution[static_cast<std::size_t>(node)]; }

DacCodeRefresh& CodeRefresh() {
  static DacCodeRefresh refresh = nullptr;
  return refresh;
}

// The generated power and the run's total, from the unscaled value.
template <class Record>
void BranchSourcePower(LoadContext& t, Record& s) {
  if (!s.variableMark) return;
  s.power = -(V(t, s.branch) * s.value);
  t.powerTotals[0] += s.power;
}

double DacSwitchingTime(const CDacRecord& dac) {
  // The selector picks minimum, typical or maximum; outside 1..3 it is
  // clamped so that it always names one of the three.
  const int slot = std::clamp(dac.selector, 1, 3) - 1;
  const ModelRecord* m = dac.model;
  const double time = m && static_cast<int>(m->ModelValues.size()) > slot ? m->ModelValues[slot] : 0.0;
  return std::max(time, 1e-12);
}

}  // namespace

void SetDacCodeRefresh(DacCodeRefresh refresh) { CodeRefresh() = refresh; }

double DacHalfSteps(const std::int32_t* states, int bitCount) {
  double code = 0;
  for (int k = 0; k < bitCount; ++k) {
    const double weight = std::ldexp(1.0, bitCount - k);
    if (states[k] == 1)
      code += weight;
    else if (states[k] != 0)
      code += 0.5 * weight;
  }
  return code;
}

namespace {
// A branch source's stamp places: the pulse and sine records have the same
// fields but no common record class.
template <class Record>
int BranchSourceSetup(CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<Record*>(d);
    if (int code = header.load->AllocBranchElements(s->branch, s->node1, s->node2)) return code;
  }
  return 0;
}
}  // namespace

int PulseSourceSetup(CDeviceHeader& header) { return BranchSourceSetup<CPulseSourceRecord>(header); }

int PulseSourceLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CPulseSourceHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CPulseSourceRecord*>(d);
    t.StampVoltageSource(s->branch, t.sourceFactor * s->value);
    BranchSourcePower(t, *s);
    return 0;
  });
}

int SineSourceSetup(CDeviceHeader& header) { return BranchSourceSetup<CSineSourceRecord>(header); }

int SineSourceLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CSineSourceHeader::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSineSourceRecord*>(d);
    t.StampVoltageSource(s->branch, t.sourceFactor * s->value);
    BranchSourcePower(t, *s);
    return 0;
  });
}

void SineSourceNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSineSourceRecord*>(d);
    // With RS the source drives its internal node; the plus pin is the
    // resistor's other end.
    const auto* rs = dynamic_cast<const CTwoTerminalDevice*>(s->seriesResistor);
    AddNodeLink(*header.owner, pass, s->node1, s->node2);
    AddNodeLink(*header.owner, pass, s->node1, rs ? rs->node1 : s->node1);
  }
}

int SpiceSourceSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSpiceSourceRecord*>(d);
    int code = 0;
    if (s->sourceKind == kSourceVoltageKind)
      code = t.AllocBranchElements(s->branch, s->node1, s->node2);
    else if (t.shuntsAllocated)
      code = t.AllocPairElements(s->node1, s->node2);
    if (code) return code;
  }
  return 0;
}

int SpiceSourceLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  return GuardedLoad(header, "CSpiceSourceHead::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CSpiceSourceRecord*>(d);
    const double a = t.sourceFactor * s->value;
    const bool voltage = s->sourceKind == kSourceVoltageKind;
    if (voltage) {
      t.StampVoltageSource(s->branch, a);
    } else {
      t.rhs[static_cast<std::size_t>(s->node1)] -= a;
      t.rhs[static_cast<std::size_t>(s->node2)] += a;
      t.LoadDependentSourceShunt();
    }
    if (s->variableMark || s->valueMark) {
      const double i = voltage ? V(t, s->branch) : s->value;
      s->power = -(V(t, s->node1) - V(t, s->node2)) * i;
      t.powerTotals[0] += s->power;
    }
    return 0;
  });
}

void SpiceSourceNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CSpiceSourceRecord*>(d);
    if (s->sourceKind == kSourceVoltageKind) AddNodeLink(*header.owner, pass, s->node1, s->node2);
  }
}

int DacSetup(CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CDacRecord*>(d);
    if (int code = header.load->AllocBranchElements(s->branch, s->output, s->ground)) return code;
  }
  return 0;
}

int DacLoad(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  if (t.dcSolve == 1 && CodeRefresh()) {
    for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CDacRecord*>(d);
      const double before = s->newCode;
      CodeRefresh()(*t.owner, *s);
      if (s->newCode != before) ++t.nonConverged;
    }
  }
  return GuardedLoad(header, "CDACHead::LoadDevices", [&t](CDevice* d) {
    auto* s = static_cast<CDacRecord*>(d);
    const double step = (V(t, s->reference) - V(t, s->ground)) * 0.5 / std::ldexp(1.0, s->bitCount);
    const double target = s->newCode * step;
    const double switching = DacSwitchingTime(*s);
    const double since = t.time - s->lastChange;
    double out = target;
    if (t.dcSolve == 0 && since <= switching) {
      const double from = s->previousCode * step;
      out = from + (target - from) * std::max(since, 0.0) / switching;
    }
    s->outputValue = out;
    t.StampVoltageSource(s->branch, t.sourceFactor * out);
    return 0;
  });
}

void PulseSourceNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<CPulseSourceRecord*>(d);
    AddNodeLink(*header.owner, pass, s->node1, s->node2);
  }
}

// One question about too many breakpoints per run, shared by both families.
int SourceBreakpoints(TransientContext& run) {
  int asked = 0;
  if (int code = PulseSourceBreakpoints(run, &asked)) return code;
  return SpiceSourceBreakpoints(run, &asked);
}

// The transient run: values at each time, the step the waveforms allow,
// and the triggers rewound at the start time.
const FamilyRunServices kIndependentSourceRunServices{
    .updateSourceValues = [](TransientContext& run) { return UpdateSourceValues(run, false); },
    .prepareSources =
        [](TransientContext& run) {
          if (FileSources().reset) FileSources().reset(run);
          ResetSourceTriggers(run);
          LatchSourceTriggers(run);
          return 0;
        },
    .maxSourceStep = MaxSourceStep,
    // Sources whose value reads the circuit (a PWL trigger).
    .reevaluateSources = [](TransientContext& run) { return UpdateSourceValues(run, true); },
};

}  // namespace orvx
