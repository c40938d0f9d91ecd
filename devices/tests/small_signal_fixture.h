// The solved circuits of the device tests in the small-signal analysis: the
// test voltage sources in the AC system and the system after an operating
// point.
#pragma once

#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"

namespace orvx::testing {

// The voltage sources of the solved circuits in the AC system: each one's
// branch, with a unit drive on the one marked.
inline const CDevice* acDriven = nullptr;
inline int UnitDriveSourceAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* v = static_cast<TestVoltageSource*>(d);
    if (const int code = StampBranch(t, v->branch, v->node1, v->node2)) return code;
    if (d == acDriven) t.rhs[2 * static_cast<std::size_t>(v->branch)] += 1;
  }
  return 0;
}

// After the operating point: the small-signal load and the AC system
// (without the load when the devices were never loaded at a bias point).
inline int SmallSignalSystem(CThread& t, bool afterOperatingPoint = true) {
  if (const int code = t.LayoutStates()) return code;
  t.initMode = kInitSmallSignal;
  if (afterOperatingPoint)
    if (const int code = t.Devices()) return code;
  t.analysisKind = kAnalysisAC;
  t.analysisMode = kModeAc;
  t.equationCount = t.EquationCount();
  t.ResizeSolveVectors();
  return BuildACSystem(t);
}

// Noise at the unknown `outPlus` (to ground) referred to the source `in`.
inline void SetNoiseOutputAndInput(CThread& t, int outPlus, const TestVoltageSource* in) {
  t.ac.noise = 1;
  t.ac.noiseOutPlus = outPlus;
  t.ac.noiseOutMinus = 0;
  t.acRun.noiseInputNodes[0] = in->node1;
  t.acRun.noiseInputNodes[1] = in->node2;
  t.ac.noiseTable.inputBranch = in->branch;
  t.ac.noiseTable.inputScale = 1;
}

}  // namespace orvx::testing
