// The live states of the animated parts: what a meter, bar, LED, display,
// traffic light, motor, relay or switch shows of a run between paints. A
// component owns at most one (its display object); the run start makes and
// fills them, the painters read and refresh them, and the schematic's click
// handling uses the label and switch rectangles the painters store.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "circuit/drawing_item.h"

namespace orvx {

// Component-type rows of the animated parts.
inline constexpr int kTypeDigitalLed = 125;
inline constexpr int kTypeSevenSegment = 127;
inline constexpr int kTypeDigitalSwitch = 128;
inline constexpr int kTypeSpstSwitch = 137;
inline constexpr int kTypeSpdtSwitch = 138;
inline constexpr int kTypeDpstSwitch = 139;
inline constexpr int kTypeTrafficLight = 140;
inline constexpr int kTypeAnalogLed = 141;
inline constexpr int kTypeAnimatedMeter = 142;
inline constexpr int kTypeAnalogBar = 143;
inline constexpr int kTypeRelay = 144;
inline constexpr int kTypeDcMotor = 145;

// The component-type row of a component (-1 without a definition).
int ComponentTypeOf(const ComponentItem* item);

class LiveState : public CircuitObject {
 public:
  // Back to the values the state is created with.
  virtual void Reset() = 0;
};

class LedState : public LiveState {
 public:
  void Reset() override { *this = LedState(); }
  std::int32_t on = 1;
};

class DigitalLedState : public LiveState {
 public:
  void Reset() override { *this = DigitalLedState(); }
  std::uint32_t color = 0;
};

class SevenSegmentState : public LiveState {
 public:
  void Reset() override { *this = SevenSegmentState(); }
  std::uint8_t segmentOn[7] = {1, 1, 1, 1, 1, 1, 1};  // a to g
};

class TrafficLightState : public LiveState {
 public:
  void Reset() override { *this = TrafficLightState(); }
  double red = 0, yellow = 0, green = 0;  // lamp node voltages
  double threshold = 0;                   // turn-on voltage
};

class AnalogBarState : public LiveState {
 public:
  void Reset() override { *this = AnalogBarState(); }
  double value = 0, low = 0, high = 0;
};

// A rectangle in device units; empty until drawn.
struct LiveRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Empty() const { return right <= left || bottom <= top; }
};

class MeterState : public LiveState {
 public:
  void Reset() override { *this = MeterState(); }
  double value = 0, low = 0, high = 20.0;
  std::string scale;
  LiveRect digitalRect, analogRect, voltsRect, ampsRect, autoscaleRect;
  std::int32_t autoscale = 1;
};

class MotorState : public LiveState {
 public:
  void Reset() override { *this = MotorState(); }
  double rpspv = 0;         // revolutions per second per volt
  double voltage = 0;
  double angle = 0;         // degrees
  double lastPaintTime = 0; // seconds since the system started
};

class RelayState : public LiveState {
 public:
  void Reset() override { *this = RelayState(); }
  double lin = 0, ion = 0, ioff = 0, ron = 0, roff = 0;
  double coil = 0;
  // The contact is at rest while the coil is at most halfway between the
  // release and the pull-in values.
  bool Energised() const { return coil > (ion + ioff) / 2; }
};

class SwitchHitState : public LiveState {
 public:
  void Reset() override { *this = SwitchHitState(); }
  LiveRect rect;  // the switch body
};

// The component's live state when it is of the kind, else null.
template <class State>
State* LiveStateOf(const ComponentItem* item) {
  return item ? dynamic_cast<State*>(item->DisplayObject()) : nullptr;
}
// Replaces the component's display object by the state (the old one
// deleted); the state is the component's from now on.
void SetLiveState(ComponentItem* item, LiveState* state);
// The state of the kind, made (replacing whatever the component had) when
// it has none of that kind; null when it cannot be made.
template <class State>
State* MakeLiveState(ComponentItem* item) {
  if (State* existing = LiveStateOf<State>(item)) return existing;
  auto* created = new (std::nothrow) State;
  if (created) SetLiveState(item, created);
  return created;
}

// The motor's rotor angle after `elapsed` seconds at the state's voltage:
// Rpspv x V x 360 degrees per second, brought back into range (the integer
// part, saturating, modulo 360) whenever it leaves 0..360 or is no number.
double AdvanceMotorAngle(double angle, double rpspv, double voltage, double elapsed);

}  // namespace orvx

namespace orvx {

// What a run shows of the animated parts while it is displayed; the
// painters read it and never a run's arrays directly. The default has no
// run: nothing is running and no part has run values.
class ILiveRun {
 public:
  virtual ~ILiveRun() = default;
  // An analysis is running.
  virtual bool Running() const { return false; }
  // The part's run device exists and the run has a solution (digital
  // states) for it.
  virtual bool HasSolution(const ComponentItem&) const { return false; }
  virtual bool HasDigitalStates(const ComponentItem&) const { return false; }
  // Fills a state of the part's kind from its run device; false without
  // one (the state is then untouched).
  virtual bool Fill(const ComponentItem&, LiveState&) const { return false; }
  // The present value of a node; false when the run has none.
  virtual bool NodeValue(int /*node*/, double* /*value*/) const { return false; }
  // The present value of a part's pin current by the run's name for it (I,
  // IB, IC ...); false while the run has no value of it to show.
  virtual bool PinCurrentValue(const ComponentItem&, const char* /*name*/, double* /*value*/) const {
    return false;
  }
};

}  // namespace orvx
