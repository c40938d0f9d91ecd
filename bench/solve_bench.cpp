// Speed of the analog solve core: one Newton loop (load passes through the
// element handles, refactor and substitution) on a resistor ladder driven
// by a voltage source, for ladders of several lengths.
#include <benchmark/benchmark.h>

#include "engine/context/thread.h"
#include "engine/devices/core_records.h"

namespace orvx {
namespace {

// Builds a resistor ladder from minimal device types and times repeated Newton solves on it. Each
// family registers a set-up callback, which allocates matrix elements for its devices, and a load
// callback, which stamps their values on every pass. Both walk the family's device list and reach
// the thread through the header's owner. Registration and device creation have to come before
// SetUp, and SetUp before the timed loop.
class Conductance : public CTwoTerminalDevice {
 public:
  double g = 1e-3;
};

class Source : public CTwoTerminalDevice, public CBranchRecord {
 public:
  Source() { recordKind = 30; }
  double value = 1;
};

int ConductanceSetup(CDeviceHeader& h) {
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<Conductance*>(d);
    if (int code = h.owner->AllocPairElements(r->node1, r->node2)) return code;
  }
  return 0;
}

int ConductanceLoad(CDeviceHeader& h) {
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    const double g = static_cast<Conductance*>(d)->g;
    // Stamp is given no position, so these four values must keep the order in which the set-up
    // callback allocated the pair's elements.
    for (double v : {-g, -g, g, g}) h.owner->Stamp(v);
  }
  return 0;
}

int SourceSetup(CDeviceHeader& h) {
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<Source*>(d);
    if (int code = h.owner->AllocBranchElements(s->branch, s->node1, s->node2)) return code;
  }
  return 0;
}

int SourceLoad(CDeviceHeader& h) {
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = static_cast<Source*>(d);
    h.owner->StampVoltageSource(s->branch, s->value);
  }
  return 0;
}

void LadderOperatingPoint(benchmark::State& state) {
  RegisterFamilyOperations(kFamResistor, {nullptr, nullptr, ConductanceLoad, ConductanceSetup});
  RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
  const int nodes = static_cast<int>(state.range(0));
  CThread t;
  t.options.RELTOL = 1e-3;
  t.options.VNTOL = 1e-6;
  t.options.ABSTOL = 1e-12;
  auto add = [&t](int family, CDevice* d) {
    d->header = &t.families[family];
    t.families[family].AddDevice(d);
  };
  auto* source = new Source;
  source->node1 = 1;
  add(kFamSpiceSource, source);
  // Each pass adds one series and one shunt conductance: 10 nodes give 9 passes and 18
  // conductances. The shunt's node2 keeps its default.
  for (int n = 1; n < nodes; ++n) {
    auto* series = new Conductance;
    series->node1 = n;
    series->node2 = n + 1;
    add(kFamResistor, series);
    auto* shunt = new Conductance;
    shunt->node1 = n + 1;
    add(kFamResistor, shunt);
  }
  t.nodeCount = nodes;
  t.operatingPoint = 1;
  t.analysisMode = 1;
  t.statusDisplay = 0;
  t.noKeyPolling = 1;
  if (t.SetUp(1, &t.dcMatrix[0], &t.elementHandles) != 0) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    // Set again before every solve, so that each timed call starts in the same mode.
    t.initMode = 1;
    benchmark::DoNotOptimize(t.iter8(100, 0));
  }
  // The 3 is a fixed factor, not a count taken from iter8, so the item rate depends on it while
  // the measured time does not.
  state.SetItemsProcessed(state.iterations() * 3);  // loads per loop
  RegisterFamilyOperations(kFamResistor, {});
  RegisterFamilyOperations(kFamSpiceSource, {});
}
BENCHMARK(LadderOperatingPoint)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace orvx
