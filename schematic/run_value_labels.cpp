/*
 * Builds the labels that show a run's currents, powers and conditions beside the parts of one
 * circuit section, and turns them into text. BuildRunValueLabels first counts the pins at each
 * node, then labels the parts in item order. Labelling uses up those counts, so the order decides
 * which of two parts in series shows their common current. Builder::Add ties each label to an
 * offset record on its part, where a user's displacement survives a rebuild. RunValueLabelText
 * applies the display switches later, so changing those needs no new build.
 */
#include "schematic/run_value_labels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "catalog/analysis_kinds.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/node_numbering.h"
#include "core/mem/mem.h"

namespace orvx {
namespace {

// A pin current of a part type: its name and pin.
struct PinCurrent {
  // Serves both as the label's text and as the key the value source is asked for.
  const char* name;
  int pin;
};

// How a component type is labelled.
struct TypeLabels {
  bool none = false;           // no label at all (ground, blank, loop-gain probe)
  bool windings = false;       // a transformer: a stored-power and a current label per winding
  bool twoPinCurrent = false;  // "I" at the part name
  bool condition = false;
  // Labelled in this order, which also fixes their slots.
  std::vector<PinCurrent> pins;
};

bool In(int type, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), type) != list.end();
}
bool Between(int type, int first, int last) { return type >= first && type <= last; }

// The first matching branch decides. A type no branch names gets no current label but still its
// power label, because only `none` stops Builder::Part; type 19 likewise has power and condition
// without a current.
TypeLabels LabelsOf(int type, int analysisKind) {
  TypeLabels t;
  if (In(type, {18, 47, 155})) {
    t.none = true;
  } else if (In(type, {1, 2, 3, 4, 11, 13, 16, 17, 21, 37, 129, 137, 154}) || Between(type, 26, 35) ||
             Between(type, 39, 46) || Between(type, 50, 53) || Between(type, 131, 134)) {
    t.twoPinCurrent = true;
  } else if (In(type, {5, 12, 115, 116, 128})) {
    t.twoPinCurrent = t.condition = true;
  } else if (type == 135) {
    t.twoPinCurrent = analysisKind != kAnalysisAC && analysisKind != kAnalysisStability;
  } else if (In(type, {6, 7, 148, 150})) {
    t.pins = {{"IB", 1}, {"IC", 0}, {"IE", 2}};
    t.condition = true;
  } else if (In(type, {36, 38, 149, 151})) {
    t.pins = {{"IS", 3}, {"IB", 1}, {"IC", 0}, {"IE", 2}};
    t.condition = true;
  } else if (In(type, {8, 9})) {
    t.pins = {{"IG", 1}, {"ID", 0}, {"IS", 2}, {"IB", 3}};
    t.condition = true;
  } else if (In(type, {24, 25, 48})) {
    t.pins = {{"IG", 1}, {"ID", 0}, {"IS", 2}};
    t.condition = true;
  } else if (type == 147) {
    t.pins = {{"IC", 0}, {"IG", 1}, {"IE", 2}};
  } else if (type == 10) {
    t.windings = true;
  } else if (type == 15) {
    t.pins = {{"IA", 0}, {"IB", 2}};
  } else if (type == 19) {
    t.condition = true;
  } else if (type == 138) {
    t.pins = {{"IA", 0}, {"IB", 1}, {"IC", 2}};
  } else if (type == 139) {
    t.pins = {{"IAB", 0}, {"ICD", 2}};
  } else if (type == 140) {
    t.pins = {{"IR", 0}, {"IY", 1}, {"IG", 2}};
  } else if (In(type, {141, 142, 143, 145})) {
    t.pins = {{"I", 0}};
  } else if (type == 144) {
    t.pins = {{"IIN", 2}, {"IOUT", 0}};
  }
  return t;
}

}  // namespace

std::vector<CurrentReferencePin> CurrentReferencePins(int type, int analysisKind) {
  const TypeLabels t = LabelsOf(type, analysisKind);
  // Winding currents are not offered as pin references, so a transformer gives an empty list, as
  // does a type without current labels.
  if (t.none || t.windings) return {};
  if (t.twoPinCurrent) return {{"I", 0}};
  std::vector<CurrentReferencePin> pins;
  for (const PinCurrent& p : t.pins) pins.push_back({p.name, p.pin});
  return pins;
}

namespace {

int PinCount(const ComponentItem* part) { return part->definition ? part->definition->PinCount() : 0; }

// The node of a pin, or -1 when the pin has none the counters cover.
int NodeOf(const ComponentItem* part, int pin, int nodeCount) {
  if (!part->nodes || pin < 0 || pin >= PinCount(part)) return -1;
  const int node = part->nodes[pin];
  // The upper bound is inclusive because the counters run from 0 to nodeCount: with nodeCount 5,
  // node 5 is valid and node 6 gives -1.
  return node >= 0 && node <= nodeCount ? node : -1;
}

// Callers cast the item to a component after this returns true, relying on the kind test. The
// section must already be a valid index, which BuildRunValueLabels checks.
bool Shown(const CCirThread& c, const DrawingItem* item, int section) {
  if (item->kind != kItemComponent || IsSwitchedOff(item->style) || item->place.macroInstance != 1 ||
      item->place.section != section)
    return false;
  const CircuitSection& s = c.sections[section];
  return item->place.page >= 0 && item->place.page < s.pageCount &&
         s.pages[item->place.page].Type == kPageSchematic;
}

// Where an attribute's text stands: its offset from the part's position.
bool AttributePoint(const ComponentItem* part, AttributeId id, GridPoint* at) {
  // On failure the output stays untouched, so callers can try several attributes in turn.
  const AttributeNode* node = FindAttribute(part, id);
  if (!node) return false;
  *at = {part->x + node->offsetX, part->y + node->offsetY};
  return true;
}

// Labels the parts of one section; CountPins must run before the first Part. A counter starts as
// the number of shown analogue pins at its node, and a 2 is set to 0 once a part there has dealt
// with the shared current. The part and slot members belong to the part being labelled and are
// reset for the next.
class Builder {
 public:
  Builder(CCirDoc& document, int section, IRunValueSource& source)
      : c_(document.circuit), section_(section), source_(source) {}

  void CountPins() {
    const CircuitSection& s = c_.sections[section_];
    nodeCount_ = std::max(0, s.nodeCount);
    counters_.assign(static_cast<std::size_t>(nodeCount_) + 1, 0);
    for (CNode* n = c_.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (!Shown(c_, item, section_)) continue;
      auto* part = static_cast<ComponentItem*>(item);
      // Parts of type 141 are not counted, so one attached where two others meet leaves that
      // counter at 2 and the pair still counts as in series.
      if (!part->definition || part->definition->type == 141) continue;
      for (int pin = 0; pin < PinCount(part); ++pin) {
        const int node = NodeOf(part, pin, nodeCount_);
        if (node >= 0 && !IsDigitalPin(part, pin)) ++counters_[static_cast<std::size_t>(node)];
      }
    }
  }

  void Part(ComponentItem* part, int analysisKind) {
    RunValueBlock dissipated, stored, generated;
    int condition = 0;
    // A part the source has no values for gets no label at all, and it leaves the counters as they
    // are.
    if (!part->definition || !source_.PartValues(part, &dissipated, &stored, &generated, &condition)) return;
    const TypeLabels t = LabelsOf(part->definition->type, analysisKind);
    if (t.none) return;
    part_ = part;
    slot_ = 0;
    if (t.twoPinCurrent) PartCurrent();
    for (const PinCurrent& p : t.pins) PinCurrentLabel(p);
    if (t.windings) Windings();
    // The power label stands at the first of the value, MODEL and PART texts.
    GridPoint at{0, 0};
    // A part with none of these texts gets no power label, and so no condition either.
    if (AttributePoint(part, static_cast<AttributeId>(GetValueAttributeIndex(part)), &at) ||
        AttributePoint(part, kAttrIdModel, &at) || AttributePoint(part, kAttrIdPart, &at)) {
      RunValueLabel label;
      // All three power bits are set even for zero values; RunValueLabelText drops the zero ones.
      label.flags = kLabelStoredPower | kLabelGeneratedPower | kLabelDissipatedPower | (t.condition ? kLabelCondition : 0);
      label.valueA = dissipated, label.valueB = generated, label.valueC = stored;
      label.condition = condition;
      label.anchor = at;
      Add(label);
    }
  }

  std::vector<RunValueLabel> labels;

 private:
  std::uint16_t& Counter(int node) { return counters_[static_cast<std::size_t>(node)]; }

  void PartCurrent() {
    GridPoint at{0, 0};
    if (!AttributePoint(part_, kAttrIdPart, &at)) return;
    // Negative coordinates are moved to 1, so an anchor at x = -3 becomes 1.
    at.x = at.x < 0 ? 1 : at.x, at.y = at.y < 0 ? 1 : at.y;
    int flags = kLabelCurrent;
    const bool twoPins = PinCount(part_) == 2;
    // The hidden label is still added, which keeps the power label after it in slot 1. The
    // counters are not touched here, so a neighbour in series can show the shared current instead.
    if (!part_->showCurrent) {
      flags = kLabelCurrent | kLabelKeptHidden;
    } else if (twoPins) {
      // Take A, B and C in series, with 2 pins at each joint. A is shown and clears the first
      // joint; B finds 0 there, is hidden and clears the second; C is then hidden too. Node 0 is
      // left out, since two pins at ground do not make a series pair.
      for (int pin = 0; pin < 2; ++pin) {
        const int node = NodeOf(part_, pin, nodeCount_);
        if (node > 0 && Counter(node) == 0) flags = kLabelCurrent | kLabelKeptHidden;
      }
      // Of two parts joined alone at a node only the first labels the
      // current they share.
      for (int pin = 0; pin < 2; ++pin) {
        // Clearing waits until both pins are tested: a part with both pins on one node would
        // otherwise clear the counter at its first pin and hide itself at its second.
        const int node = NodeOf(part_, pin, nodeCount_);
        if (node > 0 && Counter(node) == 2) Counter(node) = 0;
      }
    }
    RunValueLabel label;
    label.flags = flags;
    label.anchor = at;
    label.name = "I";
    source_.PinCurrent(part_, "I", &label.valueA);
    Add(label);
  }

  void PinCurrentLabel(const PinCurrent& p) {
    int flags = kLabelCurrent;
    if (!part_->showCurrent) {
      flags = kLabelCurrent | kLabelKeptHidden;
    } else if (PinCount(part_) == 2) {
      // Only the labelled pin's node is looked at, unlike PartCurrent, which tests both.
      const int node = NodeOf(part_, p.pin, nodeCount_);
      if (node > 0) {
        if (Counter(node) == 0) flags = kLabelCurrent | kLabelKeptHidden;
        if (Counter(node) == 2) Counter(node) = 0;
      }
    }
    RunValueLabel label;
    label.flags = flags;
    label.anchor = GetPinPos(part_, p.pin);
    label.name = p.name;
    source_.PinCurrent(part_, p.name, &label.valueA);
    Add(label);
  }

  // Where a transformer's winding currents stand: beside the middle of
  // each winding of the shape, turned with the part.
  static GridPoint WindingPoint(const PinDef& a, const PinDef& b, int rotation, bool first) {
    // Pin coordinates are scaled by 8 before halving, so odd distances stay whole. Pins at y = 0
    // and 6 have their middle at 24, and the first winding's label goes to 20.
    std::int32_t x = (b.x - a.x) * 8 / 2 + a.x * 8;
    std::int32_t y = (b.y - a.y) * 8 / 2 + a.y * 8 - (first ? 4 : 5);
    // Only a winding whose pins share an x is moved sideways. For odd rotations y also leaves the
    // middle for one of the pins: b for 1 and 5, a otherwise.
    if (a.x == b.x) {
      if (rotation % 2 != 0) {
        x += first ? 12 : -8;
        y = (rotation == 1 || rotation == 5) ? b.y * 8 : a.y * 8 + 4;
      } else {
        x += first ? 8 : (rotation == 0 ? -32 : -16);
      }
    }
    GridPoint turned{0, 0};
    // Everything above is in the unturned shape, so the offset is turned once here; Windings adds
    // the part's position.
    RotateOffset(rotation, &turned.x, &turned.y, x, y);
    return turned;
  }

  void Windings() {
    const ComponentDef* def = part_->definition;
    // Without four pins the winding labels are left out, but Part still adds the power label.
    if (PinCount(part_) < 4 || def->pins.size() < 4) return;
    const int r = part_->rotation;
    const GridPoint p = WindingPoint(def->pins[0], def->pins[1], r, true);
    const GridPoint q = WindingPoint(def->pins[2], def->pins[3], r, false);
    // The winding at pins 2 and 3 first, its current at Q; then the one at
    // pins 0 and 1, its current at P.
    const struct {
      int winding, firstPin;
      GridPoint at;
    } windings[2] = {{0, 2, q}, {1, 0, p}};
    for (const auto& w : windings) {
      RunValueBlock current, stored;
      source_.WindingValues(part_, w.winding, &current, &stored);
      RunValueLabel power;
      power.flags = kLabelStoredPower;
      power.valueC = stored;
      power.anchor = GetPinPos(part_, w.firstPin);
      Add(power);
      // Shown only where both of its nodes have shown pins (ground too),
      // whatever ShowCurrent says (its hidden bit still follows it).
      int flags = kLabelCurrent;
      const int nodes[2] = {NodeOf(part_, w.firstPin, nodeCount_), NodeOf(part_, w.firstPin + 1, nodeCount_)};
      for (const int node : nodes)
        if (node >= 0 && Counter(node) == 0) flags = kLabelCurrent | kLabelKeptHidden;
      // Ground is tested above but not cleared, so a count of 2 at node 0 does not hide later
      // labels.
      for (const int node : nodes)
        if (node > 0 && Counter(node) == 2) Counter(node) = 0;
      RunValueLabel label;
      label.flags = flags;
      label.anchor = {part_->x + w.at.x, part_->y + w.at.y};
      label.name = "I";
      label.valueA = current;
      Add(label);
    }
  }

  // Gives the label its slot among the part's records: a record with the
  // same flags and anchor keeps its place (and its user offset).
  void Add(RunValueLabel label) {
    // The hidden bits are added before the search because records are matched on the full flags.
    // The label is a copy, so the caller's flags do not change.
    ComponentItem* part = part_;
    if (!part->showPower && (label.flags & (kLabelStoredPower | kLabelGeneratedPower | kLabelDissipatedPower)))
      label.flags |= kLabelPowerHidden;
    if (!part->showCurrent && (label.flags & kLabelCurrent)) label.flags |= kLabelCurrentHidden;
    if (!part->showCondition && (label.flags & kLabelCondition)) label.flags |= kLabelConditionHidden;
    // A part has a slot per pin and one for its power label; records are
    // made as needed, never past the file's limit.
    const int wanted = std::min(PinCount(part) + 1, kMaxConditionOffsets);
    // A transformer with four pins needs all five slots: two stored powers, two currents and the
    // part's own power label.
    if (part->offsetRecordCount < wanted) {
      const auto count = static_cast<std::uint64_t>(part->offsetRecordCount);
      if (CRealloc(&part->offsetRecords, static_cast<std::uint64_t>(wanted) * sizeof(ComponentOffsetRecord),
                   count * sizeof(ComponentOffsetRecord))) {
        // The count grows only after the new records are initialised, and stays as it was if the
        // allocation fails. The search below takes a record with flags 0 as free.
        for (int k = part->offsetRecordCount; k < wanted; ++k) part->offsetRecords[k] = ComponentOffsetRecord{};
        part->offsetRecordCount = wanted;
      }
    }
    const int i = slot_;
    if (i >= part->offsetRecordCount) return;  // no room: the label is not shown
    ComponentOffsetRecord* r = part->offsetRecords;
    auto same = [&](const ComponentOffsetRecord& record) {
      return record.values[0] == label.flags && record.values[1] == label.anchor.x &&
             record.values[2] == label.anchor.y;
    };
    int found = -1;
    // Records before this slot belong to labels placed earlier in the pass, so the search starts
    // here.
    for (int k = i; k < part->offsetRecordCount && found < 0; ++k)
      if (same(r[k])) found = k;
    // A match further on is swapped in with its offset: for slot 0 and a match at 2, records 0 and
    // 2 change places.
    if (found > i) {
      std::swap(r[i], r[found]);
    } else if (found < 0 && r[i].values[0] != 0) {
      // The slot holds another label's record. Moving it to a free one keeps its offset for when
      // that label comes up again.
      for (int k = 0; k < part->offsetRecordCount; ++k)
        if (r[k].values[0] == 0) {
          std::swap(r[i], r[k]);
          break;
        }
    }
    // Only the three values used for matching are written; values 3 and 4, the offset, stay with
    // the record.
    r[i].values[0] = label.flags;
    r[i].values[1] = label.anchor.x;
    r[i].values[2] = label.anchor.y;
    label.part = part;
    label.slot = i;
    labels.push_back(std::move(label));
    ++slot_;
  }

  CCirThread& c_;
  int section_;
  IRunValueSource& source_;
  int nodeCount_ = 0;
  std::vector<std::uint16_t> counters_;
  ComponentItem* part_ = nullptr;
  int slot_ = 0;
};

std::string DefaultFormat(std::complex<double> v) {
  char text[64];
  // A real value keeps its sign and a complex one becomes its magnitude: -2 gives "-2" and 3+4i
  // gives "5".
  std::snprintf(text, sizeof text, "%g", v.imag() != 0 ? std::abs(v) : v.real());
  return text;
}

}  // namespace

std::complex<double> RunValueBlock::Select(int displayMode, int analysisKind, bool dynamicAC) const {
  // The dynamic AC value wins over everything else. The display mode matters only for a transient
  // run; other kinds give the last value whatever the mode.
  if (dynamicAC) return lastDynamicAC;
  if (analysisKind != kAnalysisTransient) return last;
  switch (displayMode) {
    case kShowRms:
      return rms;
    case kShowAverage:
      return average;
    case kShowPeak:
      return peak;
    default:
      return last;
  }
}

const char* ConditionName(int index) {
  static const char* const names[] = {"SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK", "TRANS", "SUB", "ACC"};
  // Numbers start at 1: 1 is "SAT", 10 is "ACC", and others give an empty text that callers take
  // as no condition.
  return index >= 1 && index <= 10 ? names[index - 1] : "";
}

std::vector<RunValueLabel> BuildRunValueLabels(CCirDoc& document, int section, int analysisKind,
                                               IRunValueSource& source) {
  CCirThread& c = document.circuit;
  if (section < 0 || section >= c.sectionCount) return {};
  Builder build(document, section, source);
  // The counts must be complete before any part is labelled, as a part's neighbour may come later
  // in the list.
  build.CountPins();
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (Shown(c, item, section)) build.Part(static_cast<ComponentItem*>(item), analysisKind);
  }
  return std::move(build.labels);
}

std::string RunValueLabelText(const RunValueLabel& label, const RunValueDisplay& display) {
  auto format = display.format ? display.format : DefaultFormat;
  auto value = [&](const RunValueBlock& block) {
    return block.Select(display.mode, display.analysisKind, display.dynamicAC);
  };
  // This bit empties the whole text, while the other hidden bits each suppress one kind of value.
  if (label.flags & kLabelKeptHidden) return {};
  std::string text;
  auto line = [&](const std::string& s) {
    if (!text.empty()) text += "\r\n";
    text += s;
  };
  // A current label ends here, so it has no power or condition lines.
  if (label.flags & kLabelCurrent) {
    if (display.current && !(label.flags & kLabelCurrentHidden)) line(label.name + "=" + format(value(label.valueA)));
    return text;
  }
  if (display.power && !(label.flags & kLabelPowerHidden)) {
    const struct {
      int bit;
      const char* prefix;
      const RunValueBlock& block;
    } powers[] = {{kLabelGeneratedPower, "pg=", label.valueB},
                  {kLabelDissipatedPower, "pd=", label.valueA},
                  {kLabelStoredPower, "ps=", label.valueC}};
    // A power of exactly zero gets no line: with 0 generated, 0.5 dissipated and 0 stored, the
    // default format gives just "pd=0.5".
    for (const auto& p : powers)
      if ((label.flags & p.bit) && value(p.block) != std::complex<double>{}) line(p.prefix + format(value(p.block)));
  }
  // Testing the name for emptiness keeps an unnamed condition from adding a blank line.
  if (display.condition && (label.flags & kLabelCondition) && !(label.flags & kLabelConditionHidden) &&
      *ConditionName(label.condition))
    line(ConditionName(label.condition));
  return text;
}

// Reaches the components of every section, shown or not. Labels already built carry their own
// flags, so they need a new build to show the change.
void ResetRunValueLabels(CCirDoc& document) {
  for (CNode* n = document.circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    part->showCurrent = part->showPower = part->showCondition = 1;
    for (int i = 0; i < part->offsetRecordCount; ++i) {
      std::int32_t* v = part->offsetRecords[i].values;
      // The bits are cleared in the records as well as on the part; otherwise the next build would
      // not recognise a power label's record, whose flags must match exactly.
      v[0] &= ~(kLabelPowerHidden | kLabelCurrentHidden | kLabelConditionHidden);
      v[3] = v[4] = 0;
    }
  }
}

}  // namespace orvx
