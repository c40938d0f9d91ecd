#include "engine/run/live_state_fills.h"

#include <cmath>

#include "circuit/attributes.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

bool HasSolutionValues(const CThread& run) { return run.solution.size() > 1; }

double NodeVoltage(const CThread& run, int node) {
  return node >= 1 && static_cast<std::size_t>(node) < run.solution.size() ? run.solution[node] : 0.0;
}

double Across(const CThread& run, const CDisplayRecord& d) { return NodeVoltage(run, d.pins[0]) - NodeVoltage(run, d.pins[1]); }

double BranchCurrent(const CThread& run, const CDevice* source) {
  const auto* branch = dynamic_cast<const CBranchRecord*>(source);
  if (!branch) return 0;
  const int index = branch->branch;
  return index >= 1 && static_cast<std::size_t>(index) < run.solution.size() ? run.solution[index] : 0.0;
}

bool HasDigital(const CThread& run) { return run.digitalNodeStates.size() > 1; }

int DigitalStateOf(const CThread& run, int node) {
  return node >= 1 && static_cast<std::size_t>(node) < run.digitalNodeStates.size() ? run.digitalNodeStates[node]
                                                                                   : 0;
}

}  // namespace

void FillTrafficLightState(TrafficLightState& state, const CDevice* device, const CThread& run) {
  const auto* light = dynamic_cast<const CTrafficLightRecord*>(device);
  if (!light) return;
  if (HasSolutionValues(run)) {
    state.red = NodeVoltage(run, light->pins[0]);
    state.yellow = NodeVoltage(run, light->pins[1]);
    state.green = NodeVoltage(run, light->pins[2]);
  }
  state.threshold = light->turnOnVoltage;
}

void FillAnalogBarState(AnalogBarState& state, const CDevice* device, const CThread& run) {
  const auto* bar = dynamic_cast<const CDisplayRecord*>(device);
  if (!bar) {
    state.value = 0;
    return;
  }
  state.value = HasSolutionValues(run) ? Across(run, *bar) : 0.0;
  state.low = bar->low;
  state.high = bar->high;
}

void FillMeterState(MeterState& state, const CDevice* device, const CThread& run) {
  const auto* meter = dynamic_cast<const CDisplayRecord*>(device);
  if (!meter) return;
  if (!HasSolutionValues(run))
    state.value = 0;
  else if (meter->part && IsAmpsDisplay(meter->part))
    state.value = BranchCurrent(run, meter->sense[0]);
  else
    state.value = Across(run, *meter);
  state.low = meter->low;
  state.high = meter->high;
}

void FillMotorState(MotorState& state, const CDevice* device, const CThread& run) {
  const auto* motor = dynamic_cast<const CDisplayRecord*>(device);
  if (motor && HasSolutionValues(run)) state.voltage = Across(run, *motor);
}

void FillLedState(LedState& state, const CDevice* device, const CThread& run) {
  const auto* led = dynamic_cast<const CAnalogLedRecord*>(device);
  if (!led || !HasSolutionValues(run)) return;
  const auto* diode = dynamic_cast<const CDiodeRecord*>(led->diode);
  state.on = diode && led->litCurrent <= diode->lastCurrent ? 1 : 0;
}

void FillDigitalLedState(DigitalLedState& state, const CDevice* device, const CThread& run) {
  const auto* led = dynamic_cast<const CDisplayRecord*>(device);
  if (!led || !HasDigital(run) || !led->part) return;
  // The colour the part's page gives the node's state (0, R, F, 1, X, Z).
  const CircuitPage* page = run.GetPage(led->part->place.section, led->part->place.page);
  if (!page) return;
  const int index = DigitalStateOf(run, led->pins[0]) & 7;
  state.color = page->display.digitalColors[index < 6 ? index : 5];
}

void FillSevenSegmentState(SevenSegmentState& state, const CDevice* device, const CThread& run) {
  const auto* display = dynamic_cast<const CDisplayRecord*>(device);
  if (!display || !HasDigital(run)) return;
  const char* onState = display->part ? GetAttributeText(display->part, kAttrIdOnState) : nullptr;
  const bool active = !(onState && str_equal_nocase(str_trim_blanks(onState), "Low"));
  for (int i = 0; i < 7; ++i)
    state.segmentOn[i] = active == ((DigitalStateOf(run, display->pins[i]) & 7) == 3) ? 1 : 0;
}

void FillRelayState(RelayState& state, const CDevice* device, const CThread& run) {
  const auto* relay = dynamic_cast<const CRelayRecord*>(device);
  if (!relay) return;
  state.lin = relay->lin;
  state.ion = relay->ion;
  state.ioff = relay->ioff;
  state.ron = relay->ron;
  state.roff = relay->roff;
  if (HasSolutionValues(run)) {
    const double coil = BranchCurrent(run, relay->sense[0]);
    state.coil = relay->bidirectional ? std::fabs(coil) : coil;
  }
}

LiveState* MakeLiveStateFor(ComponentItem* item, int family) {
  switch (family) {
    case kFamTrafficLight:
      return MakeLiveState<TrafficLightState>(item);
    case kFamAnimatedMeter:
      return MakeLiveState<MeterState>(item);
    case kFamMotor:
      return MakeLiveState<MotorState>(item);
    case kFamAnalogBar:
      return MakeLiveState<AnalogBarState>(item);
    case kFamAnalogLed:
      return MakeLiveState<LedState>(item);
    case kFamLed:
      return MakeLiveState<DigitalLedState>(item);
    case kFamSevenSeg:
      return MakeLiveState<SevenSegmentState>(item);
    case kFamRelay:
      return MakeLiveState<RelayState>(item);
    default:
      return nullptr;
  }
}

void FillLiveState(LiveState& state, const CDevice* device, int family, const CThread& run) {
  switch (family) {
    case kFamTrafficLight:
      if (auto* s = dynamic_cast<TrafficLightState*>(&state)) FillTrafficLightState(*s, device, run);
      break;
    case kFamAnimatedMeter:
      if (auto* s = dynamic_cast<MeterState*>(&state)) FillMeterState(*s, device, run);
      break;
    case kFamMotor:
      if (auto* s = dynamic_cast<MotorState*>(&state)) FillMotorState(*s, device, run);
      break;
    case kFamAnalogBar:
      if (auto* s = dynamic_cast<AnalogBarState*>(&state)) FillAnalogBarState(*s, device, run);
      break;
    case kFamAnalogLed:
      if (auto* s = dynamic_cast<LedState*>(&state)) FillLedState(*s, device, run);
      break;
    case kFamLed:
      if (auto* s = dynamic_cast<DigitalLedState*>(&state)) FillDigitalLedState(*s, device, run);
      break;
    case kFamSevenSeg:
      if (auto* s = dynamic_cast<SevenSegmentState*>(&state)) FillSevenSegmentState(*s, device, run);
      break;
    case kFamRelay:
      if (auto* s = dynamic_cast<RelayState*>(&state)) FillRelayState(*s, device, run);
      break;
    default:
      break;
  }
}

// --- The run view -------------------------------------------------------------

bool ContextLiveRun::Running() const { return run_ != nullptr; }

const CDevice* ContextLiveRun::DeviceOf(const ComponentItem& item, int* family) const {
  if (!run_) return nullptr;
  for (int f : {kFamTrafficLight, kFamAnimatedMeter, kFamMotor, kFamAnalogBar, kFamAnalogLed, kFamLed, kFamSevenSeg,
                kFamRelay}) {
    for (const CDevice* d = run_->families[f].First(); d; d = CDeviceHeader::Next(d))
      if (d->part == &item) {
        *family = f;
        return d;
      }
  }
  return nullptr;
}

bool ContextLiveRun::Holds(const ComponentItem& item) const {
  int family = 0;
  return DeviceOf(item, &family) != nullptr;
}

bool ContextLiveRun::HasSolution(const ComponentItem& item) const {
  int family = 0;
  return DeviceOf(item, &family) && HasSolutionValues(*run_);
}

bool ContextLiveRun::HasDigitalStates(const ComponentItem& item) const {
  int family = 0;
  return DeviceOf(item, &family) && HasDigital(*run_);
}

bool ContextLiveRun::Fill(const ComponentItem& item, LiveState& state) const {
  int family = 0;
  const CDevice* device = DeviceOf(item, &family);
  if (!device) return false;
  FillLiveState(state, device, family, *run_);
  return true;
}

bool ContextLiveRun::NodeValue(int node, double* value) const {
  if (!run_ || node < 1 || static_cast<std::size_t>(node) >= run_->solution.size()) return false;
  *value = run_->solution[node];
  return true;
}

}  // namespace orvx
