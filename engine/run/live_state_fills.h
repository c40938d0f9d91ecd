// The run's side of the animated parts' live states: each fill reads a
// display device of the run (its node voltages, sense-source currents,
// range and digital node states) into the part's state, and the run view
// over a context gives the painters the same values while the run is shown.
#pragma once

#include "circuit/live_states.h"

namespace orvx {

class CThread;
class CDevice;

// Each does nothing for a null device unless said otherwise; values that
// need a solution (or digital states) stay as they were without one.
void FillTrafficLightState(TrafficLightState& state, const CDevice* device, const CThread& run);
// With a null device the value becomes 0.
void FillAnalogBarState(AnalogBarState& state, const CDevice* device, const CThread& run);
// The current through the measuring branch when the part's AMPS OR VOLTS
// is "Amps", else the voltage across it.
void FillMeterState(MeterState& state, const CDevice* device, const CThread& run);
void FillMotorState(MotorState& state, const CDevice* device, const CThread& run);
// On while the LED's diode carries at least the colour's turn-on current.
void FillLedState(LedState& state, const CDevice* device, const CThread& run);
// The colour the part's page gives the node's digital state.
void FillDigitalLedState(DigitalLedState& state, const CDevice* device, const CThread& run);
// Segment i is on when its node is in state 3 (1) for an active-high part,
// when it is not for a part whose ON STATE is "Low".
void FillSevenSegmentState(SevenSegmentState& state, const CDevice* device, const CThread& run);
// The coil's branch current, its magnitude for a bidirectional relay.
void FillRelayState(RelayState& state, const CDevice* device, const CThread& run);

// Makes the live state of a display device's family (null for other
// families or when it cannot be made; the part's other state is replaced)
// and fills the state from the device.
LiveState* MakeLiveStateFor(ComponentItem* item, int family);
void FillLiveState(LiveState& state, const CDevice* device, int family, const CThread& run);

// The run values of a context while it is shown: the painters' view.
class ContextLiveRun : public ILiveRun {
 public:
  explicit ContextLiveRun(const CThread* run) : run_(run) {}
  bool Running() const override;
  bool HasSolution(const ComponentItem& item) const override;
  bool HasDigitalStates(const ComponentItem& item) const override;
  bool Fill(const ComponentItem& item, LiveState& state) const override;
  bool NodeValue(int node, double* value) const override;
  // The run has a display device of the part.
  bool Holds(const ComponentItem& item) const;

 private:
  const CDevice* DeviceOf(const ComponentItem& item, int* family) const;
  const CThread* run_;
};

// The values a run computes for its display parts while it goes on. The
// run's thread publishes them (PublishLiveValues, from its display step);
// the painters read them through PublishedLiveRun; the two meet only under
// the published values' lock, never in the run's own arrays.
bool HasDisplayParts(const CThread& run);
// Fills a fresh state per display part of the run and replaces what the
// run published before. At most one publication per interval (ms; 0
// always); whether it published.
bool PublishLiveValues(const CThread& run, int intervalMs);
// The run's published values dropped (a run's start and end).
void ForgetLiveValues(const CThread* run);
// A part's state takes the values its fill gives it from a state that
// fill made (values that need a solution or digital states only when the
// run had them).
void ApplyFilledValues(LiveState& target, const LiveState& filled, int family, bool solution, bool digital);

class PublishedLiveRun : public ILiveRun {
 public:
  explicit PublishedLiveRun(const CThread* run) : run_(run) {}
  bool Running() const override { return run_ != nullptr; }
  bool HasSolution(const ComponentItem& item) const override;
  bool HasDigitalStates(const ComponentItem& item) const override;
  bool Fill(const ComponentItem& item, LiveState& state) const override;
  // The run published values for the part.
  bool Holds(const ComponentItem& item) const;

 private:
  const CThread* run_;
};

}  // namespace orvx
