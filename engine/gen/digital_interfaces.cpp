/*
 * Splits nodes that join digital and analog pins and places an interface subcircuit between the
 * two sides. Run marks the net groups by the kinds of pins on them, InsertNodeInterface moves the
 * digital pins of a mixed group to a new node, and CreateInterfaceDevice adds the Subckt item that
 * links old and new node, plus a power supply where the I/O model names one. The generated node
 * table must be filled and its net groups set beforehand. Pin lists are collected before the first
 * insertion, so items made by the pass are not treated themselves.
 */
#include "engine/gen/digital_interfaces.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/node_numbering.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/device_lines.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_table.h"
#include "engine/gen/part_kinds.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

constexpr int kIoModel = 31;

using PinRef = std::pair<ComponentItem*, int>;

AttributeId Attr(const char* name) { return LookupAttributeIndex(name); }

// Macro and subcircuit calls are left out of the pin scan, so their pins do not mark a group as
// analog or digital.
bool IsInstance(const ComponentItem& item) {
  const int type = item.definition ? item.definition->type : 0;
  return type == kRowMacro || type == kRowSubckt;
}

// Needs a definition on the item. Class 1 is digital by type, class 2 is decided by the
// definition's own pin, and other classes count as analog.
bool IsDigitalPin(const ComponentItem& item, int pin) {
  const int type = item.definition->type;
  const int kind = PinClassOf(type, pin);
  return kind == 1 || (kind == 2 && item.definition->IsDigitalKindPin(pin));
}

// Ground, node numbers outside the table and nodes with a negative group all fall into group 0, so
// the result can index the per-group vectors of Run.
int GroupOf(const CThread& context, int node) {
  if (node <= 0 || node >= context.generatedNodes.used) return 0;
  return std::max(0, context.generatedNodes.entries[static_cast<std::size_t>(node)].netGroup);
}

std::string PartName(const CThread& context, const ComponentItem& item) {
  std::string scoped = GetScopedPartName(&context, &item);
  return scoped.empty() ? std::string(GetAttributeText(&item, kAttrIdPart)) : scoped;
}

// A new Subckt item of the pass in the scope with its generated definition.
ComponentItem* NewInterfaceItem(CThread& context, int scope, int pins, ComponentDef*& definition) {
  definition = MakeAnonymousDefinition(context, kRowSubckt);
  if (!definition || definition->SetPinCount(pins)) return nullptr;
  ComponentItem* item = NewDevicePart(context, scope, false);
  if (!item) return nullptr;
  item->place.macroInstance = scope;
  // This place kind sets generated items apart; the supply search in CreateInterfaceDevice skips
  // them by it.
  item->place.placeKind = kPlaceInterface;
  item->definition = definition;
  if (!SizeNodeArray(item, pins)) return nullptr;
  if (!SetAttribute(item, kAttrIdPart, definition->name.c_str())) return nullptr;
  return item;
}

int NodeNamed(CThread& context, ComponentItem& item, std::string name, int scope, int& node) {
  return AddNode(context, &item, name, node, scope, -1, 0);
}

// State of one pass. pins stays empty unless Run finds a mixed group, so InsertNodeInterface may
// index it only after that.
struct Pass {
  CThread& context;
  std::vector<std::vector<PinRef>> pins;  // per group

  // The interface item between the analog node and the new digital node.
  int CreateInterfaceDevice(ComponentItem& digital, int analogNode, int digitalNode, int direction,
                            const std::string& description) {
    if (IsInstance(digital)) return 0;
    const int scope = digital.place.macroInstance;
    const std::string groundName = GetAttributeText(&digital, Attr("GROUND NODE"));
    if (groundName.empty()) return ReportLineItem(context, digital, kMsgNoGroundNode);
    const std::string powerName = GetAttributeText(&digital, Attr("POWER NODE"));
    if (powerName.empty()) return ReportLineItem(context, digital, kMsgNoPowerNode);
    int power = 0, ground = 0;
    // Both supply names are looked up in the digital part's own scope, so parts in different macro
    // instances can use different supplies.
    if (const int r = NodeNamed(context, digital, powerName, scope, power)) return r;
    if (const int r = NodeNamed(context, digital, groundName, scope, ground)) return r;

    // The I/O model and its level.
    const int entry = AttachPartModel(context, &digital, static_cast<int>(Attr("I/O MODEL")));
    if (entry < 0) return kErrAlreadyReported;
    int result = 0;
    // The record is temporary. Texts and numbers needed from it are copied out before
    // FreeTemporaryModel below, and no return lies between binding and freeing.
    ModelRecord* model = BindTemporaryModel(context, entry, &result);
    if (!model) return result ? result : kErrAlreadyReported;
    // A missing, zero or negative IO_LEVEL falls back to the DIGIOLVL option, and the result is
    // held to 1 to 4. With IO_LEVEL 0, DIGIOLVL 2 and direction 1 the subcircuit name is read from
    // the model parameter ATOD2.
    int level = std::atoi(GetAttributeText(&digital, Attr("IO_LEVEL")));
    if (level <= 0) level = context.options.DIGIOLVL;
    level = std::clamp(level, 1, 4);
    const std::string interfaceName =
        model->Text(ModelParamIndex(kIoModel, (direction == 1 ? "ATOD" : "DTOA") + std::to_string(level)));
    // A parameter that is unknown or lies beyond the stored values reads as 0.
    auto value = [&](const char* name) {
      const int index = ModelParamIndex(kIoModel, name);
      return index >= 0 && static_cast<std::size_t>(index) < model->ModelValues.size()
                 ? model->ModelValues[static_cast<std::size_t>(index)]
                 : 0.0;
    };
    // The load follows the direction: INLD when the digital side only receives, OUTLD when it
    // drives.
    const double load = value(direction == 1 ? "INLD" : "OUTLD"), high = value("DRVH"), low = value("DRVL");
    const std::string supply = model->Text(ModelParamIndex(kIoModel, "DIGPOWER"));
    FreeTemporaryModel(model);

    ComponentDef* definition = nullptr;
    ComponentItem* item = NewInterfaceItem(context, scope, 4, definition);
    if (!item) return kErrOutOfMemory;
    const bool toDigital = direction == 1;
    // Pin 0 is the driving side: the order is A, D, PWR, GND towards digital and D, A, PWR, GND
    // towards analog. The node assignments below must keep the same order.
    definition->SetPin(0, toDigital ? 'a' : 'd', toDigital ? "A" : "D", nullptr);
    definition->SetPin(1, toDigital ? 'd' : 'a', toDigital ? "D" : "A", nullptr);
    definition->SetPin(2, 'a', "PWR", nullptr);
    definition->SetPin(3, 'a', "GND", nullptr);
    item->nodes[0] = toDigital ? analogNode : digitalNode;
    item->nodes[1] = toDigital ? digitalNode : analogNode;
    item->nodes[2] = power;
    item->nodes[3] = ground;
    if (!SetAttribute(item, kAttrIdName, interfaceName.c_str())) return kErrOutOfMemory;
    // An exported netlist names the supply nodes by texts of the scope and
    // passes only the parameters the interface subcircuit declares.
    const bool exporting = context.generation.netlistExport != 0;
    if (exporting)
      for (const std::string* node : {&powerName, &groundName}) {
        GridTextItem* text = AddGridText(context, *node, scope);
        if (!text) return kErrOutOfMemory;
        text->place.placeKind = kPlaceInterface;
        text->place.macroInstance = scope;
      }
    std::optional<std::string> declared;
    if (exporting) declared = GetSubcktText(context, *item, kAttrIdParams, nullptr);
    std::string params;
    char field[64];
    // The three parameters go through one filter. When exporting, a parameter the subcircuit does
    // not declare is dropped, and without any declaration text all three are. The blank put before
    // the text lets HasWord find a name at its very start.
    auto add = [&](const char* format, std::string_view word, double v) {
      if (exporting && (!declared || !HasWord(" " + *declared, word))) return;
      std::snprintf(field, sizeof field, format, v);
      params += field;
    };
    add("CAPACITANCE=%g", "CAPACITANCE", load);
    add(" DRVH=%g", "DRVH", high);
    add(" DRVL=%g", "DRVL", low);
    // The later fields begin with a blank, which would lead the text if CAPACITANCE was dropped.
    params = std::string(str_trim_blanks(params));
    if (!SetAttribute(item, kAttrIdParams, params.c_str()) ||
        !SetAttribute(item, Attr("JUCTION"), description.c_str()))
      return kErrOutOfMemory;

    // One power supply per DIGPOWER name.
    if (supply.empty()) return 0;
    // The list lives in the generation and not in the pass, so a supply name placed once is not
    // placed again while the list stands.
    std::vector<std::string>& placed = context.generation.digitalPowerNames;
    if (std::find(placed.begin(), placed.end(), supply) != placed.end()) return 0;
    // A subcircuit call already in the circuit under the supply's name, upper or lower case,
    // serves as the supply, and no second one is made.
    for (CNode* n = context.items.head; n; n = n->next) {
      auto* other = static_cast<DrawingItem*>(n);
      if (other->kind != kItemComponent) continue;
      auto* part = static_cast<ComponentItem*>(other);
      if (part->definition && part->definition->type == kRowSubckt &&
          str_equal_nocase(GetAttributeText(part, kAttrIdName), supply) &&
          part->place.placeKind != kPlaceInterface)
        return 0;
    }
    placed.push_back(supply);
    ComponentItem* power_item = NewInterfaceItem(context, scope, 1, definition);
    if (!power_item) return kErrOutOfMemory;
    definition->SetPin(0, 'a', "GND", nullptr);
    // The supply item has a single pin, tied to ground.
    power_item->nodes[0] = 0;
    return SetAttribute(power_item, kAttrIdName, supply.c_str()) ? 0 : kErrOutOfMemory;
  }

  int InsertNodeInterface(int entry, int group, int direction, const std::string& description) {
    const GeneratedNode& node = context.generatedNodes.entries[static_cast<std::size_t>(entry)];
    // Name and scope are copied because NodeNamed below adds entries to the table that node refers
    // into.
    const std::string name = node.name;
    const int scope = node.scope;
    if (name.size() > kMaxInterfaceNodeName) {
      ReportMessage(&context, 0, "E", kMsgInterfaceNodeTooLong, name.c_str());
      return kErrAlreadyReported;
    }
    // Inside a macro instance the part up to the last dot is dropped, since the scope is passed
    // separately: X1.OUT in scope 2 becomes OUT and then OUT$ATOD.
    std::string plain = name;
    if (scope > 1)
      if (const std::size_t dot = plain.rfind('.'); dot != std::string::npos) plain = plain.substr(dot + 1);
    const std::string newName = plain + (direction == 1 ? "$ATOD" : "$DTOA");
    // Stays negative until the first digital pin is moved. Later digital pins of the group share
    // that node and its one interface item.
    int newNode = -1;
    for (const PinRef& ref : pins[static_cast<std::size_t>(group)]) {
      ComponentItem& item = *ref.first;
      const int pin = ref.second;
      // An exported netlist keeps its subcircuits as calls: only the top
      // level's parts are split off.
      if (context.generation.netlistExport && item.place.macroInstance != 1) continue;
      const int type = item.definition->type;
      const bool digital = IsDigitalPin(item, pin);
      // Digital input and output parts may not sit on a mixed group; either of their sides ends
      // the pass with a message.
      if (type == kRowDigitalInput || type == kRowDigitalOutput)
        return ReportLineItem(context, item, digital ? kMsgInterfaceDigitalPin : kMsgInterfaceAnalogPin,
                              ComponentTypeRow(type).name, name);
      if (!digital) continue;
      if (direction == 2) {
        // Marks the digital part as driving an analog node; the attribute is flagged transient.
        AttributeNode* flag = SetAttribute(&item, Attr(" ISDTOA "), "TRUE");
        if (!flag) return kErrOutOfMemory;
        flag->displayFlags |= kAttrTransient;
      }
      // Read before the pin is moved, because the interface item still needs the old node for its
      // analog side. Analog pins of the group stay on it.
      const int analogNode = item.nodes[pin];
      const bool first = newNode < 0;
      if (first)
        if (const int r = NodeNamed(context, item, newName, scope, newNode)) return r;
      item.nodes[pin] = newNode;
      if (first)
        if (const int r = CreateInterfaceDevice(item, analogNode, newNode, direction,
                                                description + "\n'" + newName + "'"))
          return r;
    }
    return 0;
  }

  int Run() {
    const GeneratedNodeTable& table = context.generatedNodes;
    // Entry 0 is ground, so a table with one entry has nothing to split.
    if (table.used <= 1) return 0;
    int groups = 0;
    for (int i = 0; i < table.used; ++i)
      groups = std::max(groups, table.entries[static_cast<std::size_t>(i)].netGroup);
    if (groups <= 0) return 0;
    // From the highest group number to a count: a highest group of 7 needs 8 slots, with slot 0
    // for ground.
    ++groups;
    // mark collects bits, 1 for an analog pin and 2 for a digital one, so 3 means a mixed group.
    // direction is 1 for analog to digital and 2 for digital to analog.
    std::vector<int> mark, direction;
    // The first pin of each group: the part a constant node's message names.
    // The groups' whole pin lists are made only when a group joins digital
    // and analog pins (an analog circuit has none, and a list per node).
    std::vector<PinRef> firstPin;
    bool interfaces = false;
    const auto forEachPin = [this](auto body) {
      for (CNode* n = context.items.head; n; n = n->next) {
        auto* drawn = static_cast<DrawingItem*>(n);
        if (drawn->kind != kItemComponent) continue;
        auto* item = static_cast<ComponentItem*>(drawn);
        if (!item->definition || IsInstance(*item) || !item->nodes) continue;
        for (int pin = 0; pin < item->nodeCount; ++pin) body(item, pin, GroupOf(context, item->nodes[pin]));
      }
    };
    try {
      mark.assign(static_cast<std::size_t>(groups), 0);
      direction.assign(static_cast<std::size_t>(groups), 1);
      firstPin.assign(static_cast<std::size_t>(groups), PinRef{nullptr, 0});
      forEachPin([&](ComponentItem* item, int pin, int group) {
        if (!firstPin[static_cast<std::size_t>(group)].first)
          firstPin[static_cast<std::size_t>(group)] = {item, pin};
        if (IsDigitalPin(*item, pin)) {
          // Ground counts as analog by itself, so one digital pin on it already makes group 0
          // mixed.
          mark[static_cast<std::size_t>(group)] |= group == 0 ? 3 : 2;
          // Pins from InputPinCount on are outputs. One digital output turns the whole group to
          // digital to analog, and later input pins do not turn it back.
          if (pin >= item->definition->InputPinCount()) direction[static_cast<std::size_t>(group)] = 2;
        } else {
          mark[static_cast<std::size_t>(group)] |= 1;
        }
      });
      interfaces = std::find(mark.begin(), mark.end(), 3) != mark.end();
      if (interfaces) {
        pins.assign(static_cast<std::size_t>(groups), {});
        forEachPin([&](ComponentItem* item, int pin, int group) {
          pins[static_cast<std::size_t>(group)].push_back({item, pin});
        });
      }
    } catch (const std::bad_alloc&) {
      ReportMessage(&context, 0, "E", kErrOutOfMemory);
      return kErrAlreadyReported;
    }
    // Nodes the pass makes come after these and are not visited.
    const int used = table.used;
    std::vector<std::vector<int>> names;  // the node-table entries of each group
    if (interfaces && !BuildNodeGroupLists(table, groups, names)) {
      ReportMessage(&context, 0, "E", kErrOutOfMemory);
      return kErrAlreadyReported;
    }
    for (int entry = 0; entry < used; ++entry) {
      const GeneratedNode& node = table.entries[static_cast<std::size_t>(entry)];
      const int group = entry == 0 ? 0 : std::max(0, node.netGroup);
      if (group >= groups) continue;
      const int m = mark[static_cast<std::size_t>(group)];
      // Clearing the mark makes the group's first table entry the one that handles it; its other
      // names are passed over when their turn comes.
      mark[static_cast<std::size_t>(group)] = 0;
      if (m == 1 &&
          (node.name == "$D_HI" || node.name == "$D_LO" || node.name == "$D_X" || node.name == "$D_NC")) {
        // firstPin is set here, because a mark of 1 can only come from a visited pin.
        ComponentItem& item = *firstPin[static_cast<std::size_t>(group)].first;
        return ReportLineItem(context, item, kMsgConstantNodeAnalogOnly, node.name);
      }
      if (m != 3) continue;
      // The description: the node and its other names, the digital parts.
      std::string others, parts;
      for (const int e : names[static_cast<std::size_t>(group)]) {
        const GeneratedNode& other = table.entries[static_cast<std::size_t>(e)];
        if (e != entry && !other.name.empty()) others += (others.empty() ? "'" : ",'") + other.name.str() + "'";
      }
      for (const PinRef& ref : pins[static_cast<std::size_t>(group)])
        if (IsDigitalPin(*ref.first, ref.second))
          parts += (parts.empty() ? "'" : ",'") + PartName(context, *ref.first) + "'";
      // For a node OUT also named X1.IN with digital part U1 this gives 'OUT' (aka 'X1.IN') and
      // 'U1' on the next line. InsertNodeInterface adds the new node's name as a last line.
      std::string description = "'" + node.name.str() + "'";
      if (!others.empty()) description += " (aka " + others + ")";
      description += "\n" + parts;
      if (const int r =
              InsertNodeInterface(entry, group, direction[static_cast<std::size_t>(group)], description))
        return r;
    }
    return 0;
  }
};

}  // namespace

// The word must follow a blank or colon and be followed by a blank, semicolon or equals sign. A
// match at the very start or end of the text does not count: DRVH is found in " DRVH=1" but not in
// "DRVH=1".
bool HasWord(std::string_view text, std::string_view word) {
  const std::size_t at = text.find(word);
  if (at == std::string_view::npos || word.empty()) return false;
  const bool before = at > 0 && (text[at - 1] == ' ' || text[at - 1] == ':');
  const std::size_t end = at + word.size();
  const bool after = end < text.size() && (text[end] == ' ' || text[end] == ';' || text[end] == '=');
  return before && after;
}

// Returns 0 when there was nothing to split or all mixed groups were handled, otherwise the first
// failure's code. Interfaces inserted before a failure remain in the circuit.
int InsertDigitalInterfaces(CThread& context) {
  Pass pass{context, {}};
  return pass.Run();
}

}  // namespace orvx
