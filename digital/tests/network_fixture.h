// A digital network built by hand: gates listed with their inputs, extra
// pin entries, outputs and delays; the fixture fills the flat arrays (pin
// lists, fan-out and driver rows, output slots) as the set-up would, on a
// transient context whose time unit is 1 ps.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "digital/digital_network.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/devices/modes.h"
#include "engine/run/run_utilities.h"

namespace orvx::testing {

struct GateSpec {
  int type = kTypeBuf;
  int kind = kKindGate;
  std::vector<int> inputs;
  std::vector<int> extra;  // entries between the inputs and the outputs
  std::vector<int> outputs;
  std::vector<int> delays;
  int select = 1;
  int low = 40, high = 40;
};

struct PendingEvent {
  std::uint32_t time;
  int node, gate, word;
  bool operator==(const PendingEvent&) const = default;
};

inline void PrintTo(const PendingEvent& e, std::ostream* os) {
  *os << "{t=" << e.time << " node=" << e.node << " gate=" << e.gate << " word=" << e.word << "}";
}

class DigitalNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunKeyboard();
    t.analysisKind = kAnalysisTransient;
    t.analysisMode = kModeTransient;
    t.digitalTimeStep = 1e-12;
    t.options.ITL1 = 100;
    t.options.DIGOVRDRV = 3;
    t.options.DIGDRVF = 2;
    t.options.DIGDRVZ = 20000;
  }
  void TearDown() override {
    t.breakpoints.Clear();
    if (output) std::fclose(output);
    t.outputFile = nullptr;
    ResetRunKeyboard();
  }

  DigitalNetwork& Build(int nodes, const std::vector<GateSpec>& gates) { return Build(t, nodes, gates); }
  static DigitalNetwork& Build(CThread& context, int nodes, const std::vector<GateSpec>& gates) {
    context.digitalNetwork = std::make_shared<DigitalNetwork>(context);
    DigitalNetwork& n = *context.digitalNetwork;
    int pins = 0, slots = 0;
    for (const GateSpec& g : gates) {
      pins += static_cast<int>(g.inputs.size() + g.extra.size() + g.outputs.size()) + 1;
      slots += static_cast<int>(g.outputs.size());
    }
    EXPECT_EQ(n.Allocate(nodes, static_cast<int>(gates.size()), pins, slots), 0);
    std::vector<std::vector<int>> readers(static_cast<std::size_t>(nodes) + 1), drivers(readers);
    int at = 0, outputs = 0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
      const GateSpec& g = gates[i];
      const int gate = static_cast<int>(i) + 1;
      const auto gi = static_cast<std::size_t>(gate);
      n.GatePinStart[gi] = static_cast<std::int16_t>(at);
      for (int v : g.inputs) {
        n.GatePins[static_cast<std::size_t>(at++)] = static_cast<std::int16_t>(v);
        const int node = v < 0 ? -v : v;
        auto& row = readers[static_cast<std::size_t>(node)];
        if (node > 0 && (row.empty() || row.back() != gate)) row.push_back(gate);
      }
      for (int v : g.extra) n.GatePins[static_cast<std::size_t>(at++)] = static_cast<std::int16_t>(v);
      for (int v : g.outputs) {
        n.GatePins[static_cast<std::size_t>(at++)] = static_cast<std::int16_t>(v);
        drivers[static_cast<std::size_t>(v)].push_back(gate);
      }
      n.GatePins[static_cast<std::size_t>(at++)] = static_cast<std::int16_t>(g.outputs.size());
      outputs += static_cast<int>(g.outputs.size());
      n.GateOutputEnd[gi] = static_cast<std::int16_t>(outputs);
      n.GateComponentType[gi] = static_cast<std::int16_t>(g.type);
      n.GateModelKind[gi] = static_cast<std::int16_t>(g.kind);
      n.GateDelays[gi] = std::vector<std::int32_t>(g.delays.begin(), g.delays.end());
      n.GateDelaySelect[gi] = static_cast<std::int16_t>(g.select);
      n.GateLowStrength[gi] = n.GateDriveLow[gi] = static_cast<std::uint8_t>(g.low);
      n.GateHighStrength[gi] = n.GateDriveHigh[gi] = static_cast<std::uint8_t>(g.high);
    }
    n.GatePinStart[gates.size() + 1] = static_cast<std::int16_t>(at);
    // Every node gets at least one slot in both rows.
    for (int node = 1; node <= nodes; ++node) {
      const auto nd = static_cast<std::size_t>(node);
      n.NodeFanoutStart[nd] = static_cast<std::int16_t>(n.FanoutGates.size());
      n.NodeDriverStart[nd] = static_cast<std::int16_t>(n.DriverGates.size());
      if (readers[nd].empty()) n.FanoutGates.push_back(0);
      for (int g : readers[nd]) n.FanoutGates.push_back(static_cast<std::int16_t>(g));
      if (drivers[nd].empty()) {
        n.DriverGates.push_back(0);
        n.DriverTypes.push_back(0);
      }
      for (int g : drivers[nd]) {
        n.DriverGates.push_back(static_cast<std::int16_t>(g));
        n.DriverTypes.push_back(static_cast<std::int16_t>(gates[static_cast<std::size_t>(g) - 1].type));
      }
    }
    n.NodeFanoutStart[static_cast<std::size_t>(nodes) + 1] = static_cast<std::int16_t>(n.FanoutGates.size());
    n.NodeDriverStart[static_cast<std::size_t>(nodes) + 1] = static_cast<std::int16_t>(n.DriverGates.size());
    n.FanoutGates.push_back(0);  // the spare entry past the last row
    n.DriverGates.push_back(0);
    n.DriverTypes.push_back(0);
    return n;
  }

  // Sets a node's word everywhere the engine keeps it (present, projected,
  // previous) as a settled operating point leaves it.
  void SetNode(int node, int word) {
    DigitalNetwork& n = *t.digitalNetwork;
    const auto nd = static_cast<std::size_t>(node);
    n.NodeState[nd] = n.NodeProjected[nd] = n.NodePrevious[nd] = static_cast<std::int16_t>(word);
  }
  // The word a gate drives on its output, as after a settle.
  void SetOutput(int gate, int node, int word) {
    t.digitalNetwork->SetOutputBoth(gate, node, word, true);
    SetNode(node, word);
  }
  // A node changed now: its word set and listed for the evaluation.
  void Change(int node, int word) {
    DigitalNetwork& n = *t.digitalNetwork;
    n.NodeState[static_cast<std::size_t>(node)] = static_cast<std::int16_t>(word);
    ASSERT_EQ(n.AddChangedNode(node), 0);
  }
  // One final (timed) evaluation pass at `time` of the nodes changed.
  int EvaluateAt(int time) {
    DigitalNetwork& n = *t.digitalNetwork;
    n.DigitalTime = time;
    n.TimingActive = 1;
    return n.evaluate(time);
  }
  // A new time point: the list of changed nodes starts empty.
  void NewPoint(int time) {
    DigitalNetwork& n = *t.digitalNetwork;
    n.ChangedLast = -1;
    n.DigitalTime = time;
  }

  std::vector<PendingEvent> Events() const { return Events(t); }
  static std::vector<PendingEvent> Events(const CThread& context) {
    std::vector<PendingEvent> events;
    for (const TimeBreakpoint* b = context.breakpoints.First(); b; b = BreakpointList::Next(b))
      if (b->breakKind == kBreakDigitalEvent) events.push_back({b->time, b->firstId, b->secondId, b->value});
    return events;
  }

  // The numeric output, kept in a temporary file.
  void OpenOutput() {
    output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    t.outputFile = output;
  }
  std::string OutputText() {
    std::string text;
    std::fflush(output);
    std::rewind(output);
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, output)) > 0) text.append(buffer, n);
    return text;
  }

  static int W(int level, int strength = 40) { return MakeWord(level, strength); }

  CThread t;
  std::FILE* output = nullptr;
};

}  // namespace orvx::testing
