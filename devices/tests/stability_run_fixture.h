// Whole stability runs of hand-built loops: transconductance stages broken
// by a loop-gain probe, run with the LOOP_GAIN step record through the AC
// entry of the plot document.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "devices/tests/ac_run_fixture.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stability.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/core_records.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
// The SPICE-style source family's operations (their header's analysis
// numbers clash with the circuit file's).
int SpiceSourceSetup(CDeviceHeader& header);
int SpiceSourceLoad(CDeviceHeader& header);
void SpiceSourceNodeLinks(CDeviceHeader& header, int pass);
int IndependentSourcesAC(SmallSignalContext& context, int flag);
}  // namespace orvx

namespace orvx::testing {

class StabilityRunFixture : public AcRunFixture {
 protected:
  void SetUp() override {
    AcRunFixture::SetUp();
    RegisterFamilyOperations(kFamSpiceSource,
                             {nullptr, SpiceSourceNodeLinks, SpiceSourceLoad, SpiceSourceSetup});
    RegisterACRoutine(kFamSpiceSource, IndependentSourcesAC);
    InstallStabilityRun();
    plot.fields[kLimitFieldProbeName] = "LG1";
    plot.fields[kLimitFieldProbeMethod] = "Tian";
    plot.paramRowsInUse = 51;
  }
  void TearDown() override {
    ACHooks() = ACRunHooks{};
    LifecycleHooks().stabilityPrecondition = nullptr;
    SetStabilitySettingsProvider(nullptr);
    plot.RestoreSteps(t);
    TearDownRun({kFamResistor, kFamCapacitor, kFamDependentSource});
  }

  CSpiceSourceRecord* Source(int kind, int a, int b, CDevice* owner) {
    auto* s = Add(kFamSpiceSource, new CSpiceSourceRecord);
    s->sourceKind = s->recordKind = kind;
    s->node1 = a;
    s->node2 = b;
    s->owner = owner;
    return s;
  }
  // The probe as generation makes the active one: "_ol" joined to pin 1
  // by Vinj, to ground by Iinj and to pin 2 by Vol.
  void Probe(int pin1, int pin2, int injectionNode) {
    auto* p = Add(kFamLoopGainProbe, new CLoopGainProbeRecord);
    p->pin1 = pin1;
    p->pin2 = pin2;
    p->injectionNode = injectionNode;
    p->active = 1;
    auto* vinj = Source(30, injectionNode, pin1, p);
    auto* iinj = Source(11, 0, injectionNode, p);
    vinj->injection = iinj->injection = 1;
    p->voltageInjection = vinj;
    p->currentInjection = iinj;
    p->sense = Source(30, injectionNode, pin2, p);
    ComponentItem* part = t->NewComponent();
    SetAttribute(part, kAttrIdPart, "LG1");
    PartBinding& binding = t->generation.partBindings[part];
    binding.device = p;
    binding.named = true;
  }
  void C(int a, int b, double v) { TwoTerminal<CCapacitorRecord>(kFamCapacitor, a, b, v); }
  // A transconductance: gm V(cp) into node `into` (a negative gm takes it out).
  void G(int cp, int into, double gm) {
    auto* g = Add(kFamDependentSource, new CDependentSourceRecord);
    g->recordKind = 26;
    g->controlPlus = cp;
    g->controlMinus = 0;
    g->outputPlus = 0;
    g->outputMinus = into;
    g->gain = gm;
  }

  // Runs the stability analysis over the reference's frequencies.
  void Run(const std::string& method, int nodes, int points, double from, double to) {
    plot.fields[kLimitFieldProbeMethod] = method;
    t->nodeCount = nodes;
    plot.node = 1;
    char line[80];
    std::snprintf(line, sizeof line, "%.17g,%.17g", to, from);
    plot.fields[0] = line;
    plot.fields[1] = std::to_string(points);
    plot.chosenMethod = kSweepAuto;  // the stability run makes it logarithmic
    ASSERT_EQ(SetupStabilityRun(plot), 0);
    ASSERT_EQ(plot.SetupSteps(t, 0), 0);
    ASSERT_EQ(plot.stepCases, 2);
    ASSERT_EQ(StabilityAnalysis(plot), 0);
    EXPECT_EQ(plot.chosenMethod, kSweepLog);
  }
};

}  // namespace orvx::testing
