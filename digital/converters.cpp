/*
 * Carries values between the analog solution and the digital network. AdcConvertEdge marks a
 * converter when its convert input rises; EvaluateAdc turns the input voltage of the marked ones
 * into a code, which ScheduleAdcOutputs puts on the network as timed output changes. The other
 * way, DacInputsChanged detects a new input sum, EvaluateDac takes it over and saves the state
 * before it, and UndoDac restores that state when time goes back. InitAdc and InitDac prepare the
 * records for a run and refuse a bit count outside the range.
 */
#include "digital/converters.h"

#include <algorithm>
#include <cmath>

#include "core/errors/result_codes.h"
#include "digital/digital_network.h"
#include "digital/digital_state.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/thread.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// A DAC without a gate or delays resolves its ramp with this switching time.
constexpr double kDefaultDacSwitching = 1e-8;

// Indexes are signed in the records; callers check the sign before the cast where a node may be 0
// or negative.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

double Voltage(const CThread& t, int node) {
  return node > 0 && At(node) < t.solution.size() ? t.solution[At(node)] : 0;
}

std::int32_t Units(const CThread& t, double time) {
  std::uint32_t units = 0;
  t.TimeToUnits(time, &units);
  // Network times are signed 32-bit numbers, so a later time is held at the largest one instead of
  // turning negative.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(units, 0x7fffffff));
}

template <class Record, class Visit>
int EachOf(CThread& t, int family, Visit visit) {
  for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d))
    if (auto* r = DeviceCast<Record>(d))
      if (const int code = visit(*r)) return code;
  // Reached only when no visit returned a code; the first code that is not 0 ends the walk.
  return 0;
}

// Keeps the selector in 1 to 3, so selector - 1 is a valid offset into a group of three delays.
int Selector(int s) { return std::clamp(s, 1, 3); }

// Delay `slot` of the gate's array (0 when it has none).
std::int32_t Delay(const DigitalNetwork& net, int gate, std::size_t slot) {
  if (gate < 1 || At(gate) >= net.GateDelays.size()) return 0;
  const std::vector<std::int32_t>& d = net.GateDelays[At(gate)];
  return slot < d.size() ? d[slot] : 0;
}

// A word written straight into the node in the operating point.
void WriteNow(DigitalNetwork& net, int gate, int node, int word) {
  if (node <= 0 || node > net.NodeCount) return;
  net.SetOutputBoth(gate, node, word, true);
  auto& state = net.NodeState[At(node)];
  // An unchanged word leaves the changed-node list alone, so it causes no further evaluation of
  // the network.
  if (state == word) return;
  // The projected state is set along with the present one, so that the two agree after a write
  // without delay.
  state = net.NodeProjected[At(node)] = static_cast<std::int16_t>(word);
  net.AddChangedNode(node);
}

bool Valid(int bits) { return bits >= 0 && bits <= kMaxConverterBits; }

}  // namespace

// Rounds to the nearest of 2^bits steps. With 8 bits and a span of 5, an input of 2.5 gives
// floor(128.5) = 128; an input of 5 gives 256, which is over range and held at 255.
std::int32_t AdcCode(double input, double span, int bits, bool* overRange) {
  const double full = std::ldexp(1.0, bits);
  *overRange = false;
  // Avoids the division by zero: a span of 0 gives the full code without the over-range flag.
  if (span == 0) return static_cast<std::int32_t>(full - 1);
  const double code = std::floor(input * full / span + 0.5);
  // The range tests come before the cast, since converting a double that does not fit the integer
  // type is undefined.
  if (!(code >= 0)) {  // NaN too
    *overRange = true;
    return 0;
  }
  if (code > full - 1) {
    *overRange = true;
    return static_cast<std::int32_t>(full - 1);
  }
  return static_cast<std::int32_t>(code);
}

void AdcConvertEdge(CThread& t, int gate) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return;
  const int pin = net->GatePins[At(net->PinStart(gate))];
  // A pin number can be negative; its magnitude is the node.
  const int node = pin < 0 ? -pin : pin;
  EachOf<AdcDevice>(t, kFamAdc, [&](AdcDevice& adc) {
    if (adc.gate != gate) return 0;
    // Assigned at each call, so the mark reflects the latest look at the gate: only a settled 0
    // followed by a settled 1 sets it.
    adc.convert = node > 0 && SettledLevel(net->NodeState[At(node)]) == kLevel1 &&
                  SettledLevel(net->NodePrevious[At(node)]) == kLevel0;
    return 0;
  });
}

// Schedules one conversion. At time 1000 with tpcs 10, tpsd 20 and tpds 5, status rises and the
// data turn unknown at 1010, the code appears at 1030 and status falls at 1035. With tpsd 0 there
// is no unknown phase: a changed code appears at 1010 and status falls at 1015.
int ScheduleAdcOutputs(CThread& t, AdcDevice& adc, bool changed, bool overRange) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  const int g = adc.gate;
  const int low = net->GateDriveLow[At(g)], high = net->GateDriveHigh[At(g)];
  const auto s = At(Selector(adc.selector) - 1);
  // The delay array holds three groups of three, and the selector picks the same place in each:
  // selector 2 reads slots 1, 4 and 7.
  const std::int32_t tpcs = Delay(*net, g, s), tpsd = Delay(*net, g, 3 + s), tpds = Delay(*net, g, 6 + s);
  const int zero = MakeWord(kLevel0, low), one = MakeWord(kLevel1, high), unknown = MakeWord(kLevelX, high);
  // The operating point has no time to schedule in, so the words are written at once.
  if (t.operatingPoint) {
    WriteNow(*net, g, adc.statusNode, zero);
    WriteNow(*net, g, adc.overRangeNode, unknown);
    if (tpsd > 0)
      for (int node : adc.dataNodes) WriteNow(*net, g, node, unknown);
    return 0;
  }
  // Takes a 64-bit time so that the sum of the present time and the delays can't overflow before
  // it is limited. An output without a node is skipped.
  auto schedule = [&](std::int64_t when, int node, int word) {
    if (node <= 0) return 0;
    const int at = static_cast<int>(std::min<std::int64_t>(when, 0x7fffffff));
    // The load delays of the output that drives the node.
    for (int k = 1; k <= net->OutputCount(g); ++k)
      if (net->OutputNode(g, k) == node) net->OutputOrdinal = k;
    return net->ScheduleOutputChange(at, low, high, node, g, word);
  };
  std::int64_t t1 = static_cast<std::int64_t>(Units(t, t.time)) + tpcs;
  if (const int code = schedule(t1, adc.statusNode, one)) return code;
  // Captures t1 by reference: the code is written at the value t1 has when this is called, after
  // tpsd has been added.
  auto writeCode = [&] {
    for (std::size_t i = 0; i < adc.dataNodes.size(); ++i)
      if (const int code = schedule(t1, adc.dataNodes[i], (adc.code >> i) & 1 ? one : zero)) return code;
    // The over-range output carries the low-drive strength for both levels.
    return schedule(t1, adc.overRangeNode, MakeWord(overRange ? kLevel1 : kLevel0, low));
  };
  if (tpsd > 0) {
    for (int node : adc.dataNodes)
      if (const int code = schedule(t1, node, unknown)) return code;
    if (const int code = schedule(t1, adc.overRangeNode, unknown)) return code;
    t1 += tpsd;
    if (const int code = writeCode()) return code;
  } else if (changed) {
    if (const int code = writeCode()) return code;
  }
  return schedule(t1 + tpds, adc.statusNode, zero);
}

int EvaluateAdc(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  // Without converters the changed-node list is not this pass's to empty.
  if (!net || t.families[kFamAdc].First() == nullptr) return 0;
  // In the operating point every converter is evaluated, with or without an edge.
  const bool op = t.operatingPoint != 0;
  // Emptied first, so that the test after the loop sees only changes made by this pass.
  if (op) net->ChangedLast = -1;
  if (const int code = EachOf<AdcDevice>(t, kFamAdc, [&](AdcDevice& adc) {
        if (!op && !adc.convert) return 0;
        // Cleared before the conversion, so one edge converts once.
        adc.convert = 0;
        if (!Valid(adc.bitCount)) return kErrAlreadyReported;
        bool overRange = false;
        adc.code =
            AdcCode(Voltage(t, adc.inputNode) - Voltage(t, adc.groundNode),
                    Voltage(t, adc.referenceNode) - Voltage(t, adc.groundNode), adc.bitCount, &overRange);
        const int scheduled = ScheduleAdcOutputs(t, adc, adc.code != adc.previousCode, overRange);
        // Updated only after the scheduling call, whose argument compares the new code with the
        // old one.
        adc.previousCode = adc.code;
        return scheduled;
      }))
    return code;
  int result = 0;
  if (net->ChangedLast >= 0) {
    result = net->evaluate(Units(t, t.time));
    net->SavePreviousStates();
  }
  return result;
}

int InitAdc(CThread& t, int freshStart) {
  return EachOf<AdcDevice>(t, kFamAdc, [&](AdcDevice& adc) {
    if (!Valid(adc.bitCount)) return kErrAlreadyReported;
    adc.convert = 0;
    // A continued run keeps its codes, so the first conversion is compared with the last code of
    // the run before.
    if (freshStart) adc.code = adc.previousCode = 0;
    return 0;
  });
}

// The sum is in half steps of the lowest bit, so that an unknown level stays a whole number.
// inputs[0] weighs most: four bits 1, 0, X, 1 give 16 + 0 + 2 + 2 = 20, which is a code of 10.
std::int64_t DacInputSum(const DigitalNetwork& net, const CDacRecord& dac) {
  const int n = std::clamp(dac.bitCount, 0, kMaxConverterBits);
  std::int64_t sum = 0;
  for (int j = 0; j < n && At(j) < dac.inputs.size(); ++j) {
    const int node = dac.inputs[At(j)];
    if (node <= 0 || At(node) >= net.NodeState.size()) continue;
    // 'R' is not yet '1'; an 'X' counts half its bit.
    const int level = net.Level(node);
    if (level == kLevel1)
      sum += std::int64_t{1} << (n - j);
    else if (level == kLevelX)
      sum += std::int64_t{1} << (n - 1 - j);
  }
  return sum;
}

int DacInputsChanged(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  const bool op = t.operatingPoint != 0;
  if (op) net->InterfaceChanged = 1;
  return EachOf<CDacRecord>(t, kFamDac, [&](CDacRecord& dac) {
    const double sum = static_cast<double>(DacInputSum(*net, dac));
    // newCode holds a whole sum in a double, so the exact comparison is reliable.
    if (sum == dac.newCode) return 0;
    net->InterfaceChanged = 1;
    // The operating point takes the sum at once and asks for another iteration. In a transient run
    // newCode is left alone, because EvaluateDac finds the change by comparing with it.
    if (op) {
      dac.newCode = sum;
      ++t.nonConverged;
    }
    return 0;
  });
}

// Takes over the present sum without touching the previous code or the change time, so no new ramp
// is recorded.
void RefreshDacCode(CThread& t, CDacRecord& dac) {
  if (const DigitalNetwork* net = NetworkOf(t)) dac.newCode = static_cast<double>(DacInputSum(*net, dac));
}

int EvaluateDac(CThread& t) {
  DigitalNetwork* net = NetworkOf(t);
  if (!net) return 0;
  const bool op = t.operatingPoint != 0;
  return EachOf<CDacRecord>(t, kFamDac, [&](CDacRecord& dac) {
    const double sum = static_cast<double>(DacInputSum(*net, dac));
    // An unchanged sum must not shift the history, or the previous code and the change time would
    // be lost.
    if (sum == dac.newCode && !op) return 0;
    const int g = dac.gate;
    const bool timed = g >= 1 && At(g) < net->GateDelays.size() && !net->GateDelays[At(g)].empty();
    // The gate's delay is counted in digital time units; digitalTimeStep turns it into analog
    // time.
    const double tsw =
        timed ? Delay(*net, g, At(Selector(dac.selector) - 1)) * t.digitalTimeStep : kDefaultDacSwitching;
    net->InterfaceChanged = 1;
    // The first three assignments save what UndoDac needs and must come before the next three
    // overwrite it. With newCode 10 and previousCode 4, a sum of 12 saves 10 and 4, then leaves
    // previousCode 10 and newCode 12.
    dac.previousChange = dac.lastChange;
    dac.previousCodeBeforeChange = dac.previousCode;
    dac.codeBeforeChange = dac.newCode;
    dac.previousCode = dac.newCode;
    dac.newCode = sum;
    dac.lastChange = t.time;
    // The operating point has no ramp and needs no breakpoint.
    if (op) return 0;
    // A time point where the ramp ends.
    std::uint32_t units = 0;
    t.TimeToUnits(t.time + tsw, &units);
    return t.AddBreakpoint(units, 0, 0, kBreakAnalog, 0, 0, 0);
  });
}

// Takes back a change made later than the given time. One earlier state is kept per converter, so
// a call goes back by one change; a change exactly at that time stays.
void UndoDac(CThread& t, double time) {
  EachOf<CDacRecord>(t, kFamDac, [&](CDacRecord& dac) {
    if (dac.lastChange > time) {
      dac.newCode = dac.codeBeforeChange;
      dac.previousCode = dac.previousCodeBeforeChange;
      dac.lastChange = dac.previousChange;
    }
    return 0;
  });
}

int InitDac(CThread& t, int freshStart) {
  const double last = t.lastTimePoint;
  return EachOf<CDacRecord>(t, kFamDac, [&](CDacRecord& dac) {
    if (!Valid(dac.bitCount)) return kErrAlreadyReported;
    if (freshStart) {
      dac.newCode = dac.previousCode = dac.previousCodeBeforeChange = 0;
      dac.lastChange = dac.previousChange = last;
    } else {
      // A run that continues from the last one's states starts its clock again.
      if (dac.lastChange > last) dac.lastChange -= t.stopTime;
      // The saved change time would still be on the old run's clock, so it is set to the shifted
      // one.
      dac.previousChange = dac.lastChange;
    }
    return 0;
  });
}

}  // namespace orvx
