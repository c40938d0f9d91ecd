// Builds small schematics in code for the node and part tests: parts from
// definitions the builder owns, wires, ties, labels and bus connectors, all
// placed by grid point on a page of a section. The parts point at the
// builder's definitions: keep the builder as long as the circuit is used.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/mem/mem.h"
#include "core/str/str.h"

namespace orvx::testing_support {

class SchematicBuilder {
 public:
  explicit SchematicBuilder(CCirThread& circuit) : c_(circuit) {}

  // A definition of the type with pins at grid offsets, named A, B, C ...
  ComponentDef* Def(int type, std::initializer_list<std::pair<int, int>> pins, int inputPins = 0) {
    ComponentDef& def = defs_.emplace_back();
    def.name = "Def" + std::to_string(defs_.size());
    def.type = type;
    def.inputPins = inputPins;
    char name = 'A';
    for (auto [x, y] : pins) def.pins.push_back(PinDef{std::string(1, name++), "", x, y, 'a'});
    return &def;
  }

  DrawingItem* Part(const ComponentDef* def, int gx, int gy, int page = 0, int section = 0, int rotation = 0,
                    const char* part = nullptr) {
    ComponentItem* item = c_.NewComponent();
    item->definition = def;
    item->x = gx * 8;
    item->y = gy * 8;
    item->rotation = static_cast<std::int16_t>(rotation);
    item->place.page = page;
    item->place.section = section;
    if (part) c_.SetAttribute(item, kAttrIdPart, part, false);
    return item;
  }

  DrawingItem* Resistor(int gx, int gy, int page = 0, int section = 0, const char* part = nullptr) {
    if (!resistor_) {
      resistor_ = Def(2, {{0, 0}, {4, 0}});
      resistor_->name = "Resistor";
    }
    return Part(resistor_, gx, gy, page, section, 0, part);
  }

  // The divider several run tests share: source V1 (a two-pin part of the
  // given type, value `source`) at (10,10)-(10,14), R1 from (10,10) and R2
  // from (14,10) in series, R2's far end wired back to the grounded foot of
  // V1, numbered as a batch run numbers it. Empty value texts are not set.
  // Returns the two resistors.
  std::pair<DrawingItem*, DrawingItem*> Divider(int sourceType, const char* source, const char* r1,
                                                const char* r2) {
    DrawingItem* v1 = Part(Def(sourceType, {{0, 0}, {0, 4}}), 10, 10, 0, 0, 0, "V1");
    SetAttribute(v1, kAttrIdValue, source);
    DrawingItem* first = Resistor(10, 10, 0, 0, "R1");
    DrawingItem* second = Resistor(14, 10, 0, 0, "R2");
    if (*r1) SetAttribute(first, kAttrIdResistance, r1);
    if (*r2) SetAttribute(second, kAttrIdResistance, r2);
    Wire(18, 10, 18, 14);
    Wire(10, 14, 18, 14);
    Ground(10, 14);
    c_.numbering.batchMode = 1;
    c_.renumberFlag = 1;
    return {first, second};
  }

  DrawingItem* Ground(int gx, int gy, int page = 0) {
    if (!ground_) ground_ = Def(18, {{0, 0}});
    return Part(ground_, gx, gy, page);
  }

  DrawingItem* Tie(int gx, int gy, const char* name, int page = 0) {
    if (!tie_) tie_ = Def(23, {{0, 0}});
    return Part(tie_, gx, gy, page, 0, 0, name);
  }

  DrawingItem* Wire(int x1, int y1, int x2, int y2, int page = 0, int section = 0) {
    WireItem* w = c_.NewWire();
    w->x = x1 * 8;
    w->y = y1 * 8;
    w->endX = x2 * 8;
    w->endY = y2 * 8;
    w->place.page = page;
    w->place.section = section;
    return w;
  }

  GridTextItem* Label(const char* text, int gx, int gy, int page = 0, int section = 0) {
    GridTextItem* t = c_.NewGridText();
    t->block.text = str_dup(text);
    t->x = gx * 8;
    t->y = gy * 8;
    t->place.page = page;
    t->place.section = section;
    if (IsNodeName(text)) t->flags |= kGridTextNodeLabel;
    return t;
  }

  DrawingItem* Bus(int gx, int gy, std::initializer_list<const char*> lines, int page = 0) {
    BusItem* bus = c_.NewBus();
    bus->x = gx * 8;
    bus->y = gy * 8;
    bus->place.page = page;
    bus->spacing = 1;
    bus->nodePlacement = kBusPlacementTop;
    bus->nodeCount = static_cast<std::int32_t>(lines.size());
    bus->lineNames = static_cast<char**>(alloc1(lines.size(), sizeof(char*)));
    bus->lineClasses = static_cast<std::int32_t*>(alloc1(lines.size(), sizeof(std::int32_t)));
    int i = 0;
    for (const char* line : lines) bus->lineNames[i++] = str_dup(line);
    return bus;
  }

  // Moves an item made by the builder into a macro instance.
  template <class Item>
  Item* InInstance(Item* item, int instance) {
    item->place.macroInstance = instance;
    if (!c_.instances[instance].firstItem) c_.instances[instance].firstItem = item;
    return item;
  }

  // Numbers every section as a batch run would.
  int Number() {
    c_.numbering.batchMode = 1;
    c_.renumberFlag = 1;
    return c_.UpDateTheNodes(true, false, 1, -1);
  }

  static std::string Nodes(const DrawingItem* item) {
    std::string text;
    for (int i = 0; item->nodes && i < item->nodeCount; ++i) {
      if (i) text += ",";
      text += std::to_string(item->nodes[i]);
    }
    return text;
  }

 private:
  CCirThread& c_;
  std::deque<ComponentDef> defs_;
  ComponentDef* resistor_ = nullptr;
  ComponentDef* ground_ = nullptr;
  ComponentDef* tie_ = nullptr;
};

}  // namespace orvx::testing_support
