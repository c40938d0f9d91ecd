/*
 * Copies results of a simulation run into the live states that draw animated parts. One path works
 * directly on the run: a part is matched to its device by address, and the device's family selects
 * the fill. The other path is for reading while the run goes on: the run's thread fills fresh
 * states and swaps them into a map under one lock, and readers copy from that map under the same
 * lock. The family number ties the stages together, so a family needs a case in the state makers,
 * the fill dispatch and the copy dispatch.
 */
#include "engine/run/live_state_fills.h"

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "circuit/attributes.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// Lookups use indexes from 1, so a vector holding just slot 0 counts as having no solution.
bool HasSolutionValues(const CThread& run) { return run.solution.size() > 1; }

// Node 0, negative nodes and nodes past the end read as 0, which makes node 0 the reference for
// differences.
double NodeVoltage(const CThread& run, int node) {
  return node >= 1 && static_cast<std::size_t>(node) < run.solution.size() ? run.solution[node] : 0.0;
}

// Signed, first pin minus second: pins at 2 V and 5 V give -3.
double Across(const CThread& run, const CDisplayRecord& d) { return NodeVoltage(run, d.pins[0]) - NodeVoltage(run, d.pins[1]); }

// Branch currents sit in the same solution vector as the node voltages, at the index the source's
// branch record holds. A null source, a missing record or an index out of range gives 0.
double BranchCurrent(const CThread& run, const CDevice* source) {
  const CBranchRecord* branch = source ? BranchOf(source) : nullptr;
  if (!branch) return 0;
  const int index = branch->branch;
  return index >= 1 && static_cast<std::size_t>(index) < run.solution.size() ? run.solution[index] : 0.0;
}

const CDisplayRecord* DisplayOf(const CDevice* device) { return device ? device->AsDisplayRecord() : nullptr; }

bool HasDigital(const CThread& run) { return run.digitalNodeStates.size() > 1; }

// An index out of range gives state 0, the same as a node that really is in state 0; callers test
// HasDigital first to tell that there are states at all.
int DigitalStateOf(const CThread& run, int node) {
  return node >= 1 && static_cast<std::size_t>(node) < run.digitalNodeStates.size() ? run.digitalNodeStates[node]
                                                                                   : 0;
}

}  // namespace

void FillTrafficLightState(TrafficLightState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* display = DisplayOf(device);
  const CTrafficLightRecord* light = display ? display->AsTrafficLight() : nullptr;
  if (!light) return;
  // Without a solution the lamps keep their last voltages. The threshold below comes from the
  // device itself, so it is set either way.
  if (HasSolutionValues(run)) {
    state.red = NodeVoltage(run, light->pins[0]);
    state.yellow = NodeVoltage(run, light->pins[1]);
    state.green = NodeVoltage(run, light->pins[2]);
  }
  state.threshold = light->turnOnVoltage;
}

void FillAnalogBarState(AnalogBarState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* bar = DisplayOf(device);
  // The range stays as it was here, since there is no record to take it from.
  if (!bar) {
    state.value = 0;
    return;
  }
  // Without a solution the bar drops to 0 instead of keeping its last value, unlike the lamps,
  // motor and LED.
  state.value = HasSolutionValues(run) ? Across(run, *bar) : 0.0;
  state.low = bar->low;
  state.high = bar->high;
}

void FillMeterState(MeterState& state, const CDevice* device, const CThread& run) {
  // Value and range both stay untouched without a device; with a device but no solution the value
  // becomes 0 and the range is still set. A meter whose part is null is read as a voltmeter.
  const CDisplayRecord* meter = DisplayOf(device);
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
  const CDisplayRecord* motor = DisplayOf(device);
  if (motor && HasSolutionValues(run)) state.voltage = Across(run, *motor);
}

void FillLedState(LedState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* display = DisplayOf(device);
  const CAnalogLedRecord* led = display ? display->AsAnalogLed() : nullptr;
  if (!led || !HasSolutionValues(run)) return;
  state.on = led->Lit() ? 1 : 0;
}

void FillDigitalLedState(DigitalLedState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* led = DisplayOf(device);
  // The part is needed as well as the states, because its section and page lead to the colour
  // table.
  if (!led || !HasDigital(run) || !led->part) return;
  // The colour the part's page gives the node's state (0, R, F, 1, X, Z).
  const CircuitPage* page = run.GetPage(led->part->place.section, led->part->place.page);
  if (!page) return;
  // The low three bits select the colour and 6 and 7 share entry 5. A stored 9 gives 9 & 7 = 1,
  // and a stored 6 gives colour 5.
  const int index = DigitalStateOf(run, led->pins[0]) & 7;
  state.color = page->display.digitalColors[index < 6 ? index : 5];
}

void FillSevenSegmentState(SevenSegmentState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* display = DisplayOf(device);
  if (!display || !HasDigital(run)) return;
  const char* onState = display->part ? GetAttributeText(display->part, kAttrIdOnState) : nullptr;
  // A part with no ON STATE text, or with text other than "Low" (blanks trimmed, case ignored), is
  // active high.
  const bool active = !(onState && str_equal_nocase(str_trim_blanks(onState), "Low"));
  // Pins 0 to 6 drive the segments of the same index. With active high, state 3 gives true ==
  // true, so 1. With "Low", state 3 gives false == true, so 0, while every other state, unknown
  // ones included, lights the segment.
  for (int i = 0; i < 7; ++i)
    state.segmentOn[i] = active == ((DigitalStateOf(run, display->pins[i]) & 7) == 3) ? 1 : 0;
}

void FillRelayState(RelayState& state, const CDevice* device, const CThread& run) {
  const CDisplayRecord* display = DisplayOf(device);
  const CRelayRecord* relay = display ? display->AsRelay() : nullptr;
  if (!relay) return;
  // The relay's parameters come from its record and are valid before there is a solution; the coil
  // current waits for one.
  state.lin = relay->lin;
  state.ion = relay->ion;
  state.ioff = relay->ioff;
  state.ron = relay->ron;
  state.roff = relay->roff;
  if (HasSolutionValues(run)) {
    const double coil = BranchCurrent(run, relay->sense[0]);
    // A bidirectional relay works on the size of the current, so -0.02 A is shown as 0.02;
    // otherwise the sign is kept.
    state.coil = relay->bidirectional ? std::fabs(coil) : coil;
  }
}

// The state type chosen for a family must be the one FillLiveState casts to for that family, or
// the later fill silently does nothing.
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

// The checked cast guards against a state made for another family: on a mismatch the state is left
// as it is. Unknown families are ignored too.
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

// Walks the device lists of the display families and compares part addresses, so a copy of the
// item does not match. The family is written only on success, and the first match wins. The cost
// grows with the number of display devices, on every call.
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
  // The device test must come first: it fails for a null run, which keeps the dereference on the
  // right from being reached.
  return DeviceOf(item, &family) && HasSolutionValues(*run_);
}

bool ContextLiveRun::HasDigitalStates(const ComponentItem& item) const {
  int family = 0;
  return DeviceOf(item, &family) && HasDigital(*run_);
}

// True means a device was found, not that new values arrived: without a solution a motor's state,
// for example, keeps its old voltage.
bool ContextLiveRun::Fill(const ComponentItem& item, LiveState& state) const {
  int family = 0;
  const CDevice* device = DeviceOf(item, &family);
  if (!device) return false;
  FillLiveState(state, device, family, *run_);
  return true;
}

// Unlike NodeVoltage, this reports a node out of range as false and leaves the output alone, so a
// caller can tell "no value" from 0 V.
bool ContextLiveRun::NodeValue(int node, double* value) const {
  if (!run_ || node < 1 || static_cast<std::size_t>(node) >= run_->solution.size()) return false;
  *value = run_->solution[node];
  return true;
}

// --- Published values ---------------------------------------------------------

namespace {

// The families that are published. One added here also needs a case in NewStateOf, otherwise its
// devices are skipped.
constexpr int kDisplayFamilies[] = {kFamTrafficLight, kFamAnimatedMeter, kFamMotor, kFamAnalogBar,
                                    kFamAnalogLed,    kFamLed,           kFamSevenSeg, kFamRelay};

// The part pointer serves as an identity to compare with. The entry owns its state, whose concrete
// type always follows from the family.
struct PublishedEntry {
  const ComponentItem* part = nullptr;
  int family = 0;
  std::unique_ptr<LiveState> state;
};
// One complete publication of a run. The two flags record what the run had at that moment, so
// readers need not look at the run to know which values count.
struct Published {
  std::vector<PublishedEntry> entries;
  bool solution = false, digital = false;
  std::int64_t atMs = 0;
};

// Must be held for every access to PublishedValues and for as long as a pointer into it is in use.
std::mutex& PublishedLock() {
  static std::mutex lock;
  return lock;
}
// Keyed by the run's address, which is not dereferenced through the map. A later run could be
// created at the same address, so old values have to be dropped with ForgetLiveValues.
std::map<const CThread*, Published>& PublishedValues() {
  static std::map<const CThread*, Published> values;
  return values;
}

// The steady clock never runs backwards, so a change of the system time cannot block or hurry
// publications.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Makes a free-standing state that belongs to no item, unlike MakeLiveStateFor. ApplyFilledValues
// relies on these exact types in its unchecked casts.
std::unique_ptr<LiveState> NewStateOf(int family) {
  switch (family) {
    case kFamTrafficLight: return std::make_unique<TrafficLightState>();
    case kFamAnimatedMeter: return std::make_unique<MeterState>();
    case kFamMotor: return std::make_unique<MotorState>();
    case kFamAnalogBar: return std::make_unique<AnalogBarState>();
    case kFamAnalogLed: return std::make_unique<LedState>();
    case kFamLed: return std::make_unique<DigitalLedState>();
    case kFamSevenSeg: return std::make_unique<SevenSegmentState>();
    case kFamRelay: return std::make_unique<RelayState>();
    default: return nullptr;
  }
}

// The result points into the publication, so it is valid only while the caller holds the lock.
const PublishedEntry* FindPublished(const Published& values, const ComponentItem& item) {
  for (const PublishedEntry& entry : values.entries)
    if (entry.part == &item) return &entry;
  return nullptr;
}

}  // namespace

bool HasDisplayParts(const CThread& run) {
  for (int f : kDisplayFamilies)
    if (run.families[f].First()) return true;
  return false;
}

bool PublishLiveValues(const CThread& run, int intervalMs) {
  const std::int64_t now = NowMs();
  {
    std::lock_guard hold(PublishedLock());
    const auto found = PublishedValues().find(&run);
    // With an interval of 100 and a last publication at 1000, a call at 1060 returns false and one
    // at 1100 goes on. A run that has not published yet is never held back.
    if (intervalMs > 0 && found != PublishedValues().end() && now - found->second.atMs < intervalMs) return false;
  }
  // Filled outside the lock: the run's arrays are this thread's own.
  Published fresh;
  fresh.solution = HasSolutionValues(run);
  fresh.digital = HasDigital(run);
  // The time was taken before the filling, so the interval runs from start to start and does not
  // grow with the filling time.
  fresh.atMs = now;
  for (int f : kDisplayFamilies)
    for (const CDevice* d = run.families[f].First(); d; d = CDeviceHeader::Next(d)) {
      // Readers look entries up by part, so a device without one could never be found.
      if (!d->part) continue;
      std::unique_ptr<LiveState> state = NewStateOf(f);
      if (!state) continue;
      FillLiveState(*state, d, f, run);
      fresh.entries.push_back({d->part, f, std::move(state)});
    }
  // The whole publication is swapped in at once: a reader sees the old set or the new one, never a
  // mixture, and waits no longer than the move and the release of the old states.
  std::lock_guard hold(PublishedLock());
  PublishedValues()[&run] = std::move(fresh);
  return true;
}

// Does nothing for a run that has not published. Afterwards the next publication goes through
// whatever its interval, as the last time is gone too.
void ForgetLiveValues(const CThread* run) {
  std::lock_guard hold(PublishedLock());
  PublishedValues().erase(run);
}

// The target may be of any type and is checked, but the filled state is cast unchecked: it must
// have been made for this family.
void ApplyFilledValues(LiveState& target, const LiveState& filled, int family, bool solution, bool digital) {
  switch (family) {
    case kFamTrafficLight:
      if (auto* to = dynamic_cast<TrafficLightState*>(&target)) {
        const auto& from = static_cast<const TrafficLightState&>(filled);
        // Without a solution the fill left its fresh state at the defaults; copying those would
        // wipe the voltages the target still shows.
        if (solution) {
          to->red = from.red;
          to->yellow = from.yellow;
          to->green = from.green;
        }
        to->threshold = from.threshold;
      }
      break;
    case kFamAnimatedMeter:
      if (auto* to = dynamic_cast<MeterState*>(&target)) {
        const auto& from = static_cast<const MeterState&>(filled);
        // Copied without asking for a solution, because the meter's fill writes a definite 0 when
        // there is none. The bar below follows the same rule.
        to->value = from.value;
        to->low = from.low;
        to->high = from.high;
      }
      break;
    case kFamMotor:
      if (auto* to = dynamic_cast<MotorState*>(&target); to && solution)
        to->voltage = static_cast<const MotorState&>(filled).voltage;
      break;
    case kFamAnalogBar:
      if (auto* to = dynamic_cast<AnalogBarState*>(&target)) {
        const auto& from = static_cast<const AnalogBarState&>(filled);
        to->value = from.value;
        to->low = from.low;
        to->high = from.high;
      }
      break;
    case kFamAnalogLed:
      if (auto* to = dynamic_cast<LedState*>(&target); to && solution) to->on = static_cast<const LedState&>(filled).on;
      break;
    case kFamLed:
      if (auto* to = dynamic_cast<DigitalLedState*>(&target); to && digital)
        to->color = static_cast<const DigitalLedState&>(filled).color;
      break;
    case kFamSevenSeg:
      if (auto* to = dynamic_cast<SevenSegmentState*>(&target); to && digital) {
        const auto& from = static_cast<const SevenSegmentState&>(filled);
        for (int i = 0; i < 7; ++i) to->segmentOn[i] = from.segmentOn[i];
      }
      break;
    case kFamRelay:
      if (auto* to = dynamic_cast<RelayState*>(&target)) {
        const auto& from = static_cast<const RelayState&>(filled);
        to->lin = from.lin;
        to->ion = from.ion;
        to->ioff = from.ioff;
        to->ron = from.ron;
        to->roff = from.roff;
        if (solution) to->coil = from.coil;
      }
      break;
    default:
      break;
  }
}

// The run pointer is just a map key here, so this can be called while the run's own thread is
// working.
bool PublishedLiveRun::Holds(const ComponentItem& item) const {
  std::lock_guard hold(PublishedLock());
  const auto found = PublishedValues().find(run_);
  return found != PublishedValues().end() && FindPublished(found->second, item);
}

bool PublishedLiveRun::HasSolution(const ComponentItem& item) const {
  std::lock_guard hold(PublishedLock());
  const auto found = PublishedValues().find(run_);
  return found != PublishedValues().end() && found->second.solution && FindPublished(found->second, item);
}

bool PublishedLiveRun::HasDigitalStates(const ComponentItem& item) const {
  std::lock_guard hold(PublishedLock());
  const auto found = PublishedValues().find(run_);
  return found != PublishedValues().end() && found->second.digital && FindPublished(found->second, item);
}

// The lock is held through the copy, since a new publication would destroy the entry being read.
// False means nothing is published for the part, and the state is unchanged.
bool PublishedLiveRun::Fill(const ComponentItem& item, LiveState& state) const {
  std::lock_guard hold(PublishedLock());
  const auto found = PublishedValues().find(run_);
  if (found == PublishedValues().end()) return false;
  const PublishedEntry* entry = FindPublished(found->second, item);
  if (!entry) return false;
  ApplyFilledValues(state, *entry->state, entry->family, found->second.solution, found->second.digital);
  return true;
}

}  // namespace orvx
