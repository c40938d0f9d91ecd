// What a double click does to the animated parts of a circuit window, without
// a window: switches flip their STATE (and the switches of their GROUP
// follow), a digital switch flips its level, a meter's buttons change how it
// reads. During a run the change reaches the run through the host; after a
// change outside a run the host may run the analysis again.
#pragma once

#include <string>

#include "circuit/component_def.h"

namespace orvx {

class CCirDoc;
struct ComponentItem;
struct DrawingItem;

// Component types of the animated parts.
inline constexpr int kTypeDigitalSwitchPart = 128;
inline constexpr int kTypeSpstSwitchPart = 137;
inline constexpr int kTypeSpdtSwitchPart = 138;
inline constexpr int kTypeDpstSwitchPart = 139;
inline constexpr int kTypeMeterPart = 142;
// Attributes they use.
inline constexpr std::uint64_t kAttrIdAmpsVolts = 72, kAttrIdAnalogDigital = 73, kAttrIdAutoscaleSwitch = 75,
                               kAttrIdMeterInputResistance = 89, kAttrIdSwitchGroup = 90;
// Levels and strengths of a digital switch's scheduled change.
inline constexpr int kDigitalSwitchHigh = 507;
inline constexpr int kDigitalSwitchLow = 504;
inline constexpr int kDigitalSwitchStrength = 63;
// Switch requests: on, off, the other state.
inline constexpr int kSwitchOff = 0, kSwitchOn = 1, kSwitchToggle = -1;

// The trimmed GROUP name of a switch and whether a leading "!" or "NOT "
// inverts it within the group (one marker only).
struct SwitchGroup {
  std::string name;
  bool inverted = false;
};
SwitchGroup ParseSwitchGroup(const DrawingItem* component);

// The meter's five buttons (page drawing units) and its autoscale state.
struct MeterButtons {
  Rect digital{0, 0, 0, 0}, analog{0, 0, 0, 0}, volts{0, 0, 0, 0}, amps{0, 0, 0, 0}, autoscale{0, 0, 0, 0};
  int autoscaleState = 0;
};

// What the window and the run offer the animated parts; the defaults stand
// for no window, no analysis and no run.
class IAnimatedPartsHost {
 public:
  virtual ~IAnimatedPartsHost() = default;
  // The open analysis kind: -1 none, 0 transient, 1 AC, 2 DC, 5 stability.
  virtual int AnalysisKind() { return -1; }
  virtual bool RunActive() { return false; }
  virtual bool DynamicAnalysisMode() { return false; }
  // The clickable rectangle of a switch (page drawing units); false when the
  // part has no run-time display.
  virtual bool SwitchArea(const ComponentItem* /*part*/, Rect* /*area*/) { return false; }
  // The meter's buttons; false when it has no run-time display.
  virtual MeterButtons* MeterButtonsOf(ComponentItem* /*part*/) { return nullptr; }
  // The part was changed: draw it again.
  virtual void Redraw(ComponentItem* /*part*/) {}
  // A switch's new STATE reaches the run's devices (nothing without a run).
  virtual void ApplySwitchToRun(ComponentItem* /*part*/) {}
  // A digital switch's change at the run's present time: its 1-based place
  // in the run's digital-switch list, the level and the strengths; false
  // when the run keeps no such list or refuses (AC, DC, stability).
  virtual bool ScheduleDigitalSwitch(ComponentItem* /*part*/, int /*level*/, int /*strength*/) { return false; }
  // After a change outside a run: the circuit-edited recompute of the
  // dynamic analysis mode, or the analysis's START again.
  virtual void CircuitEdited() {}
  virtual bool DynamicRunShown() { return false; }
  virtual bool AutomaticRerun() { return false; }
  virtual void Rerun() {}
};

// Sets an analog switch (137-139) on, off or to its other state; a missing
// STATE is created with the on text. True when STATE changed.
bool SetSwitchState(CCirDoc& document, ComponentItem* part, int state, IAnimatedPartsHost& host);
// The same for the digital switch (128) with "1" and "0"; the change is
// scheduled in a run that keeps the switch.
bool SetDigitalSwitchState(CCirDoc& document, ComponentItem* part, int state, IAnimatedPartsHost& host);
// The switches of the source's group follow its level (inverted members the
// other way); with a target only the target follows, at the source's
// level.
void PropagateSwitchGroup(CCirDoc& document, ComponentItem* source, ComponentItem* target,
                          IAnimatedPartsHost& host);
// A double click at a page point on a component: true when an animated part
// took it (the ordinary double-click action is then skipped).
bool ClickAnimatedPart(CCirDoc& document, ComponentItem* part, GridPoint page, IAnimatedPartsHost& host);

}  // namespace orvx
