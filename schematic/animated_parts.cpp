#include "schematic/animated_parts.h"

#include <cctype>
#include <cstring>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/str/str.h"

namespace orvx {
namespace {

int TypeOf(const ComponentItem* part) { return part && part->definition ? part->definition->type : -1; }

bool IsAnalogSwitch(int type) { return type >= kTypeSpstSwitchPart && type <= kTypeDpstSwitchPart; }
bool IsSwitch(int type) { return type == kTypeDigitalSwitchPart || IsAnalogSwitch(type); }

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  std::size_t first = 0, last = s.size();
  while (first < last && std::isspace(static_cast<unsigned char>(s[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1]))) --last;
  return s.substr(first, last - first);
}

const char* StateText(const ComponentItem* part) {
  const AttributeNode* node = FindAttribute(part, kAttrIdState);
  return node && node->value ? node->value : nullptr;
}

bool Contains(const Rect& r, GridPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Stores a new STATE text: the nodes are numbered again at the next view
// update and the file is marked changed.
void StoreState(CCirDoc& document, ComponentItem* part, const char* text) {
  document.circuit.renumberFlag = 1;
  document.modified = true;
  document.circuit.SetAttribute(part, kAttrIdState, text, true);
  part->attributesDirty = part->boundsDirty = 1;
}

// A switch conducts (its level is high) when STATE is "1", "Closed" or "Up".
bool LevelOf(const ComponentItem* part) {
  const char* state = StateText(part);
  return state && (EqualNoCase(state, "1") || EqualNoCase(state, "Closed") || EqualNoCase(state, "Up"));
}

}  // namespace

SwitchGroup ParseSwitchGroup(const DrawingItem* component) {
  SwitchGroup group;
  std::string name = Trimmed(GetAttributeText(component, kAttrIdSwitchGroup));
  if (!name.empty() && name[0] == '!') {
    group.inverted = true;
    name = Trimmed(name.c_str() + 1);
  } else if (name.size() >= 4 && EqualNoCase(name.substr(0, 4).c_str(), "NOT ")) {
    group.inverted = true;
    name = Trimmed(name.c_str() + 4);
  }
  group.name = name;
  return group;
}

bool SetSwitchState(CCirDoc& document, ComponentItem* part, int state, IAnimatedPartsHost& host) {
  const int type = TypeOf(part);
  if (!IsAnalogSwitch(type)) return false;
  const char* on = type == kTypeSpdtSwitchPart ? "Up" : "Closed";
  const char* off = type == kTypeSpdtSwitchPart ? "Down" : "Open";
  const char* current = StateText(part);
  const char* value = on;
  if (current) {
    if (state == kSwitchOff || (state == kSwitchToggle && EqualNoCase(current, on))) value = off;
    if (std::strcmp(value, current) == 0) return false;
  }
  StoreState(document, part, value);
  host.ApplySwitchToRun(part);
  host.Redraw(part);
  return true;
}

bool SetDigitalSwitchState(CCirDoc& document, ComponentItem* part, int state, IAnimatedPartsHost& host) {
  if (TypeOf(part) != kTypeDigitalSwitchPart) return false;
  const char* current = StateText(part);
  const char* value = "1";
  if (current && (state == kSwitchOff || (state == kSwitchToggle && std::strcmp(current, "1") == 0))) value = "0";
  if (current && std::strcmp(value, current) == 0) return false;
  StoreState(document, part, value);
  host.Redraw(part);
  if (!host.DynamicAnalysisMode())
    host.ScheduleDigitalSwitch(part, GetStateAttribute(part) == 1 ? kDigitalSwitchHigh : kDigitalSwitchLow,
                               kDigitalSwitchStrength);
  return true;
}

void PropagateSwitchGroup(CCirDoc& document, ComponentItem* source, ComponentItem* target,
                          IAnimatedPartsHost& host) {
  const SwitchGroup group = ParseSwitchGroup(source);
  if (group.name.empty() && !target) return;
  bool level = LevelOf(source);
  if (!target && group.inverted) level = !level;
  CCirThread& c = document.circuit;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == source || item->kind != kItemComponent || !c.IsComponentEnabled(item, -1)) continue;
    if (item->place.macroInstance == 1 && item->place.section >= 0 && item->place.section < c.sectionCount) {
      const CircuitSection& s = c.sections[item->place.section];
      if (item->place.page < 0 || item->place.page >= s.pageCount || s.pages[item->place.page].Type != kPageSchematic)
        continue;
    }
    auto* member = static_cast<ComponentItem*>(item);
    const int type = TypeOf(member);
    if (!IsSwitch(type)) continue;
    const SwitchGroup other = ParseSwitchGroup(member);
    const bool sameGroup = !group.name.empty() && EqualNoCase(other.name.c_str(), group.name.c_str());
    if (!sameGroup && member != target) continue;
    const bool memberLevel = (other.inverted && !target) ? !level : level;
    const int state = memberLevel ? kSwitchOn : kSwitchOff;
    if (type == kTypeDigitalSwitchPart)
      SetDigitalSwitchState(document, member, state, host);
    else
      SetSwitchState(document, member, state, host);
  }
}

bool ClickAnimatedPart(CCirDoc& document, ComponentItem* part, GridPoint page, IAnimatedPartsHost& host) {
  if (!part || part->kind != kItemComponent || !part->definition) return false;
  const int type = TypeOf(part);
  bool changed = false;  // a change the circuit's values depend on
  bool handled = false;
  if (type == kTypeMeterPart) {
    MeterButtons* buttons = host.MeterButtonsOf(part);
    if (!buttons) return false;
    CCirThread& c = document.circuit;
    if (Contains(buttons->digital, page)) {
      c.SetAttribute(part, kAttrIdAnalogDigital, "Digital", true);
      handled = true;
    } else if (Contains(buttons->analog, page)) {
      c.SetAttribute(part, kAttrIdAnalogDigital, "Analog", true);
      handled = true;
    } else if (Contains(buttons->volts, page) || Contains(buttons->amps, page)) {
      handled = true;
      // What the meter reads changes the circuit: only between analyses.
      const char* reading = Contains(buttons->volts, page) ? "Volts" : "Amps";
      if (host.AnalysisKind() == -1 && !EqualNoCase(GetAttributeText(part, kAttrIdAmpsVolts), reading)) {
        c.SetAttribute(part, kAttrIdMeterInputResistance, "", true);
        c.SetAttribute(part, kAttrIdAmpsVolts, reading, true);
        document.circuit.renumberFlag = 1;
        changed = true;
      }
    } else if (Contains(buttons->autoscale, page)) {
      const char* now = FindAttribute(part, kAttrIdAutoscaleSwitch) ? GetAttributeText(part, kAttrIdAutoscaleSwitch)
                                                                    : nullptr;
      const bool turnOn = !now || !EqualNoCase(now, "On");
      c.SetAttribute(part, kAttrIdAutoscaleSwitch, turnOn ? "On" : "Off", true);
      buttons->autoscaleState = turnOn ? 1 : 0;
      handled = true;
    }
    if (handled) {
      document.modified = true;
      part->attributesDirty = part->boundsDirty = 1;
      host.Redraw(part);
    }
    if (!changed) return handled;
  } else if (IsSwitch(type)) {
    Rect area{0, 0, 0, 0};
    if (!host.SwitchArea(part, &area) || !Contains(area, page)) return false;
    if (type == kTypeDigitalSwitchPart)
      SetDigitalSwitchState(document, part, kSwitchToggle, host);
    else
      SetSwitchState(document, part, kSwitchToggle, host);
    PropagateSwitchGroup(document, part, nullptr, host);
    handled = changed = true;
  } else {
    return false;
  }
  // A change outside a run shows at once: recomputed in the dynamic
  // analysis mode, or the shown analysis runs again when the user asked
  // for that.
  if (changed && !host.RunActive()) {
    if (host.DynamicAnalysisMode())
      host.CircuitEdited();
    else if (host.DynamicRunShown() && host.AutomaticRerun())
      host.Rerun();
  }
  return handled;
}

}  // namespace orvx
