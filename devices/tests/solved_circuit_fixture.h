// Circuits of hand-made records solved by the engine: the solve tests'
// voltage source, the model check and temperature update, an operating
// point from the junction pass, node voltages, and the listed models and
// devices of one circuit cleared for the next.
#pragma once

#include <initializer_list>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {

// A trapezoidal input of the transient tests: low until t1, rising to high
// at t2, high until t3, falling to low at t4 (times in seconds).
inline double TrapezoidInput(double time, double low, double high, double t1, double t2, double t3, double t4) {
  if (time <= t1) return low;
  if (time <= t2) return low + (high - low) * (time - t1) / (t2 - t1);
  if (time <= t3) return high;
  if (time <= t4) return low + (high - low) * (t4 - time) / (t4 - t3);
  return low;
}

class SolvedCircuitTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SetStampCheck(true);
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    t.options.PIVREL = 1e-3;
    t.options.PIVTOL = 1e-13;
  }
  // The test's tear-down: also unregisters the families' operations and
  // history shifts the test installed.
  void TearDownCircuit(std::initializer_list<int> families) {
    ClearCircuit();
    RegisterFamilyOperations(kFamSpiceSource, {});
    for (int f : families) {
      RegisterFamilyOperations(f, {});
      SolveHooks().familyHistoryShift[f] = nullptr;
    }
    SolveHooks().failureValues = nullptr;
    DeviceTest::TearDown();
  }
  // Devices and models of the last circuit gone.
  void ClearCircuit() {
    for (auto [type, m] : listed) t.modelLists[type].Unlink(m);
    listed.clear();
    t.FreeDevices(0);
    models.clear();
  }
  TestVoltageSource* V(int a, int b, double value) {
    auto* v = Add(kFamSpiceSource, new TestVoltageSource);
    v->node1 = a;
    v->node2 = b;
    v->value = value;
    return v;
  }
  int Prepare(double T = 27) {
    if (const int code = t.modchk(T)) return code;
    return t.tmpupd(&T);
  }
  int OperatingPoint(int nodes) {
    t.nodeCount = nodes;
    t.operatingPoint = 1;
    t.analysisMode = kModeDc;
    t.dcForm = 1;
    t.FreeAnalysisMatrices();
    if (const int code = t.SetUp(1, &t.dcMatrix[0], &t.elementHandles)) return code;
    t.initMode = kInitJunction;
    return t.iter8(200, 0);
  }
  double Node(int n) const { return t.solution[static_cast<std::size_t>(n)]; }
  // A transient of fixed steps dt from the operating point just solved: the
  // operating point is the start and both earlier points of the history.
  int StartFixedStepTransient(double dt) {
    if (const int code = t.LayoutStates()) return code;
    t.operatingPoint = 0;
    t.analysisMode = kModeTransient;
    t.dcForm = 0;
    t.dt = dt;
    for (double& s : t.stepSizes) s = dt;
    t.integrationOrder = 1;
    t.ComputeIntegrationCoefficients();
    const std::vector<double> start = t.solution;
    if (const int code = t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles)) return code;
    t.solution = start;
    t.ShiftMosHistory();
    t.ShiftMosHistory();
    t.initMode = kInitTransientStart;
    return 0;
  }
  // V(node) at the operating point just solved and after each fixed step dt
  // up to stop, drive(time) setting the sources first; empty (with a
  // failure recorded) when the start or a step fails.
  template <class Drive>
  std::vector<double> FixedStepWaveform(double dt, double stop, int node, Drive drive) {
    if (const int code = StartFixedStepTransient(dt)) {
      ADD_FAILURE() << "transient start " << code;
      return {};
    }
    std::vector<double> values = {Node(node)};
    for (int step = 1; step * dt <= stop + dt / 2; ++step) {
      t.time = step * dt;
      drive(t.time);
      if (const int code = t.iter8(50, 0)) {
        ADD_FAILURE() << "step " << step << " code " << code;
        return {};
      }
      values.push_back(Node(node));
      AcceptFixedStep();
    }
    return values;
  }
  // After an accepted fixed step: histories shifted, second order from now.
  void AcceptFixedStep() {
    t.ShiftStateHistory();
    t.ShiftMosHistory();
    t.integrationOrder = 2;
    t.ComputeIntegrationCoefficients();
    t.initMode = kInitPredict;
  }
};

}  // namespace orvx::testing
