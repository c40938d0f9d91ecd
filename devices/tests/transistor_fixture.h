// What the bipolar, JFET and GaAsFET tests share: models with given
// parameters, the solve tests' voltage source, the model check and
// temperature update at 27 degrees, an operating point from the junction
// pass, and the scale that gives the reference simulator's decks our kT/q.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devices/common/device_constants.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/modes.h"

namespace orvx::testing {

// A model parameter: slot, the reference simulator's name, value.
struct Param {
  int slot;
  const char* name;
  double value;
};

// The reference simulator uses newer values of the Boltzmann constant and
// the electron charge: an emission coefficient times this gives the same
// N*kT/q on both sides (ours to theirs; its inverse the other way).
inline const double kEmissionScale = (kBoltzmann / kCharge) / (1.38064852e-23 / 1.6021766208e-19);

class TransistorTest : public SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    t.options.CHGTOL = 1e-14;
    t.options.TRTOL = 7;
  }
  void TearDown() override { TearDownCircuit({kFamBipolar, kFamJfet, kFamGaAsFet}); }
  ModelRecord* ModelWith(int type, const std::vector<Param>& params) {
    ModelRecord* m = ListedModel(type);
    for (const Param& p : params) Give(m, p.slot, p.value);
    return m;
  }
  // Fixed trapezoidal steps of dt up to stop from the operating point just
  // solved (the starting point and the accepted history); drive(time) sets
  // the sources before each step. The voltage of `node` at every point,
  // time 0 first; empty (after a failure) when a step did not converge.
  std::vector<double> TransientFromOperatingPoint(double dt, double stop, int node,
                                                  const std::function<void(double)>& drive) {
    if (t.LayoutStates() != 0) return {};
    t.options.integrationMethod = kMethodTrapezoidal;
    t.operatingPoint = 0;
    t.analysisMode = kModeTransient;
    t.dcForm = 0;
    t.dt = dt;
    for (double& s : t.stepSizes) s = dt;
    t.integrationOrder = 1;
    t.ComputeIntegrationCoefficients();
    const std::vector<double> start = t.solution;
    if (t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles) != 0) return {};
    t.solution = start;
    t.SetAcceptedSolution();
    t.PushAcceptedSolution();
    std::vector<double> values = {Node(node)};
    t.initMode = kInitTransientStart;
    for (int step = 1; step * dt <= stop + dt / 2; ++step) {
      t.time = step * dt;
      drive(t.time);
      if (t.iter8(50, 0) != 0) {
        ADD_FAILURE() << "step " << step;
        return {};
      }
      values.push_back(Node(node));
      t.ShiftStateHistory();
      t.PushAcceptedSolution();
      t.integrationOrder = 2;
      t.ComputeIntegrationCoefficients();
      t.initMode = kInitPredict;
    }
    return values;
  }
  // The tolerances the reference comparisons run at on both sides.
  void TightTolerances() {
    t.options.RELTOL = 1e-6;
    t.options.VNTOL = 1e-9;
    t.options.ABSTOL = 1e-15;
  }
  // Records our value minus the reference's under the key.
  void RecordDifference(const std::string& key, double difference) {
    char value[32];
    std::snprintf(value, sizeof value, "%.3g", difference);
    RecordProperty(key, value);
  }
};

// The reference's .model line for the parameters (emission coefficients
// scaled by kEmissionScale).
inline std::string BipolarModelLine(const char* name, const char* type, const std::vector<Param>& params) {
  std::string line = std::string(".model ") + name + " " + type + "(";
  bool nf = false, nr = false, ne = false, nc = false;
  for (const Param& p : params) {
    double value = p.value;
    const std::string key = p.name;
    if (key == "nf" || key == "nr" || key == "ne" || key == "nc") {
      value *= kEmissionScale;
      nf |= key == "nf";
      nr |= key == "nr";
      ne |= key == "ne";
      nc |= key == "nc";
    }
    char item[80];
    std::snprintf(item, sizeof item, " %s=%.17g", p.name, value);
    line += item;
  }
  // Emission coefficients not given: their defaults (NF, NR 1, NE 1.5,
  // NC 2), scaled as well.
  const std::pair<bool, std::pair<const char*, double>> defaults[4] = {
      {nf, {"nf", 1}}, {nr, {"nr", 1}}, {ne, {"ne", 1.5}}, {nc, {"nc", 2}}};
  for (const auto& [given, d] : defaults)
    if (!given) {
      char item[80];
      std::snprintf(item, sizeof item, " %s=%.17g", d.first, d.second * kEmissionScale);
      line += item;
    }
  return line + ")\n";
}

// The reference's option line and analysis for the operating-point decks.
inline constexpr const char* kReferenceOptions = ".options reltol=1e-6 vntol=1e-9 abstol=1e-15\n.op\n.end\n";
// Agreement asked of node voltages of operating points.
inline constexpr double kAgreement = 1e-5;

}  // namespace orvx::testing
