#include "digital/path_delay.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/numbers/engineering_numbers.h"
#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "digital/digital_types.h"
#include "digital/stimulus.h"
#include "digital/timing_conversion.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

bool IsCombinational(const DigitalNetwork& net, int gate) {
  const int kind = net.GateModelKind[At(gate)];
  return kind == kKindGate || kind == kKindTristate;
}

bool IsInverting(const DigitalNetwork& net, int gate) {
  const int type = net.GateComponentType[At(gate)];
  return type >= 0 && type < kInvertingTypeCount && InvertingTypes[At(type)] != 0;
}

// The fan-out entries of a node: [first, last).
std::pair<int, int> FanoutRange(const DigitalNetwork& net, int node) {
  if (node < 1 || node > net.NodeCount) return {0, 0};
  return {net.NodeFanoutStart[At(node)], net.NodeFanoutStart[At(node) + 1]};
}

// One level of the walk: the node it stands on, the next fan-out entry to
// try, the row it extends, whether a gate was followed from here already and
// the entry that led here (-1 at the start gate).
struct Frame {
  int node;
  int next;
  int end;
  std::size_t row;
  bool followed;
  int entry;
};

}  // namespace

bool IsPathStart(const DigitalNetwork& net, int gate) {
  if (gate < 1 || gate > net.GateCount) return false;
  const int type = net.GateComponentType[At(gate)];
  const int kind = net.GateModelKind[At(gate)];
  return type == kTypeStim || type == kTypeFileStim || type == kTypeDigitalSwitch ||
         type == kTypeDigitalState || kind == kKindEdgeFlipFlop || kind == kKindGatedFlipFlop;
}

void EnumeratePathsFrom(const DigitalNetwork& net, int gate, PathTable& table) {
  if (gate < 1 || gate > net.GateCount) return;
  std::vector<char> used(net.FanoutGates.size(), 0);
  const int outputs = net.OutputCount(gate);
  for (int k = 1; k <= outputs; ++k) {
    if (table.rows.size() >= kMaxPathRows) {
      table.truncated = true;
      return;
    }
    table.rows.push_back({{gate}});
    std::vector<int> prefix{gate};
    std::vector<Frame> stack;
    auto enter = [&](int node, std::size_t row, int entry) {
      const auto [first, last] = FanoutRange(net, node);
      stack.push_back({node, first, last, row, false, entry});
    };
    enter(net.OutputNode(gate, k), table.rows.size() - 1, -1);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next >= f.end) {
        if (f.entry >= 0) {
          used[At(f.entry)] = 0;
          prefix.pop_back();
        }
        stack.pop_back();
        continue;
      }
      const int entry = f.next++;
      const int next = net.FanoutGates[At(entry)];
      if (next < 1 || next > net.GateCount || used[At(entry)] || !IsCombinational(net, next)) continue;
      std::size_t row = f.row;
      if (f.followed) {
        // A further reader of the node: a new row sharing the path so far.
        if (table.rows.size() >= kMaxPathRows) {
          table.truncated = true;
          return;
        }
        table.rows.push_back({prefix});
        row = table.rows.size() - 1;
      }
      f.followed = true;
      table.rows[row].gates.push_back(next);
      used[At(entry)] = 1;
      prefix.push_back(next);
      enter(net.OutputNode(next, 1), row, entry);
    }
  }
}

PathTable BuildPathTable(const DigitalNetwork& net, int startGate, int endGate) {
  PathTable table;
  if (startGate > 0 && endGate > 0) {
    PathTable all;
    EnumeratePathsFrom(net, startGate, all);
    table.truncated = all.truncated;
    for (DelayPathRow& row : all.rows) {
      const auto hit = std::find(row.gates.begin(), row.gates.end(), endGate);
      if (hit == row.gates.end()) continue;
      row.gates.erase(hit + 1, row.gates.end());
      const bool repeat = std::any_of(table.rows.begin(), table.rows.end(),
                                      [&](const DelayPathRow& r) { return r.gates == row.gates; });
      if (!repeat) table.rows.push_back(std::move(row));
    }
  } else if (startGate > 0) {
    EnumeratePathsFrom(net, startGate, table);
  } else {
    for (int g = 1; g <= net.GateCount && !table.truncated; ++g)
      if (IsPathStart(net, g)) EnumeratePathsFrom(net, g, table);
  }
  return table;
}

void PreparePathDelayTiming(CThread& t, DigitalNetwork& net) {
  t.stopTime = kPathDelayEndTime;
  t.digitalTimeStep = kPathDelayEndTime * 1e-9;
  ConvertDigitalTiming(net);
}

namespace {

// Steps of the gate's change to `level` from the opposite level, through
// the delay routine of its timing-model kind; 0 for kinds that have none
// on a path (delay lines, PLDs, memories, I/O models).
int GateStepDelay(DigitalNetwork& net, int gate, int level) {
  const int kind = net.GateModelKind[At(gate)];
  const int node = net.OutputNode(gate, 1);
  const int word = MakeWord(level, 0);
  const int low = net.GateLowStrength[At(gate)], high = net.GateHighStrength[At(gate)];
  net.DelaySelectInEffect = net.GateDelaySelect[At(gate)];
  switch (kind) {
    case kKindGate:
    case kKindTristate:
    case kKindNone:
      return net.GateDelaySchedule(0, low, high, node, gate, word);
    case kKindEdgeFlipFlop:
      return net.EdgeFlipFlopDelay(0, low, high, node, gate, word, kPathClock);
    case kKindGatedFlipFlop:
      return net.GatedLatchDelay(0, low, high, node, gate, word, kPathClock);
    default:
      return 0;
  }
}

}  // namespace

void ComputePathDelays(DigitalNetwork& net, PathTable& table) {
  const int savedMode = net.PathDelayMode, savedSelect = net.DelaySelectInEffect;
  net.PathDelayMode = 1;
  const double step = net.context.digitalTimeStep;
  for (DelayPathRow& row : table.rows) {
    double sums[2] = {0, 0};
    int endLevel = kLevel1;
    for (int pass = 0; pass < 2; ++pass) {
      int level = pass == 0 ? kLevel0 : kLevel1;
      for (int gate : row.gates) {
        if (gate < 1 || gate > net.GateCount) continue;
        if (IsInverting(net, gate)) level = level == kLevel0 ? kLevel1 : kLevel0;
        sums[pass] += GateStepDelay(net, gate, level);
      }
      if (pass == 0) endLevel = level;
    }
    // The first walk's path ends falling: its sum is the HL delay.
    if (endLevel != kLevel1) std::swap(sums[0], sums[1]);
    row.rise = sums[0] * step;
    row.fall = sums[1] * step;
  }
  net.PathDelayMode = savedMode;
  net.DelaySelectInEffect = savedSelect;
}

PathRowTexts FormatPathRow(CThread& t, const DigitalNetwork& net, const DelayPathRow& row, int index,
                           int precision, char format) {
  PathRowTexts texts;
  char number[16];
  std::snprintf(number, sizeof number, "%4.4d", index);
  texts.number = number;
  for (int gate : row.gates) {
    std::string name;
    const auto partName = DigitalHooks().partName;
    const void* part = gate >= 1 && gate <= net.GateCount ? net.GatePart[At(gate)] : nullptr;
    if (part && partName && partName(t, part, &name) && !name.empty())
      texts.path += name + " ";
    else
      texts.path += "##### ";
  }
  texts.rise = FormatNumber(row.rise, precision, format, kNumTrim);
  texts.fall = FormatNumber(row.fall, precision, format, kNumTrim);
  return texts;
}

}  // namespace orvx
