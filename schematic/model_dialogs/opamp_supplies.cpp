/*
 * Gives a LEVEL 3 op-amp its supplies by scanning the circuit's items twice: once to stop if
 * another enabled part already shares a supply node, once to look for batteries whose labels can
 * be reused. Both scans compare node numbers, so the section is numbered before either runs. No
 * wire is drawn between the batteries and the op-amp: the same label text at both ends is what
 * ties them together. Nothing is added to the circuit's parts or texts until both scans are done.
 */
#include "schematic/model_dialogs/opamp_supplies.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/str/str.h"
#include "schematic/model_dialogs/model_grid.h"

namespace orvx {

namespace {

constexpr int kBatteryType = 1;

// The node of a pin, or -1 for a part without a definition or nodes and for a pin out of range.
// Callers must test for that -1 before comparing, or two unconnected pins would look joined.
int PinNode(const ComponentItem& item, int pin) {
  const int pins = item.definition ? item.definition->PinCount() : 0;
  return item.nodes && pin >= 0 && pin < pins ? item.nodes[pin] : -1;
}

// Compares values, not spelling, so "15" and "15.0" match while "15" and "-15" do not. A null or
// empty text, or an `a` that does not begin with a number, matches nothing.
bool SameNumber(const char* a, const std::string& b) {
  if (!a || b.empty()) return false;
  char* end = nullptr;
  const double x = std::strtod(a, &end);
  if (end == a) return false;
  const double y = std::strtod(b.c_str(), &end);
  return x == y;
}

// The label text of a grid text on the node that contains the name, "".
std::string LabelOnNode(const CCirThread& circuit, int node, std::string_view name) {
  // The first label in list order wins. The name may stand anywhere in the text and its case
  // counts, so for "VC" both "VC1" and "VCC" are taken, but "vc" is not.
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->labelNode == node && node >= 0 && text->block.text &&
        std::string_view(text->block.text).find(name) != std::string_view::npos)
      return text->block.text;
  }
  return {};
}

// Unlike LabelOnNode this compares the whole text, ignoring case and outer blanks, and looks at
// the texts of all sections and pages, so a new label name is unique in the circuit.
bool TextInUse(const CCirThread& circuit, const std::string& name) {
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->block.text && str_equal_nocase(str_trim_blanks(text->block.text), name)) return true;
  }
  return false;
}

// The label gets its own copy of the name. Null when no text could be made, which the caller uses
// to leave it out of the count.
GridTextItem* AddLabel(CCirThread& circuit, const std::string& name, int x, int y, int section, int page) {
  GridTextItem* text = circuit.NewGridText();
  if (!text) return nullptr;
  text->block.text = str_dup(name.c_str());
  text->block.justifyH = 2;
  text->x = x;
  text->y = y;
  text->place.section = section;
  text->place.page = page;
  text->UpdateFlags();
  return text;
}

// The part keeps the definition's pointer, not a copy, so the definition must outlive it. The
// default attributes go in here; the caller then overwrites the ones it needs.
ComponentItem* AddPart(CCirThread& circuit, const ComponentDef* def, int x, int y, int rotation, int section,
                       int page) {
  ComponentItem* item = circuit.NewComponent();
  if (!item) return nullptr;
  item->definition = def;
  item->x = x;
  item->y = y;
  item->rotation = static_cast<std::int16_t>(rotation);
  item->place.section = section;
  item->place.page = page;
  item->place.macroInstance = 1;
  circuit.AddAllDefaultAttributes(item);
  return item;
}

// The right edge of the parts already on a page (drawing units), 0 none.
int RightEdge(const CCirThread& circuit, int section, int page) {
  // Measures the items' x positions, not their widths, which is why the caller adds a gap: with
  // the rightmost item at 200 the first battery stands at 248 and the second at 312.
  int right = 0;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->place.section == section && item->place.page == page) right = std::max(right, item->x);
  }
  return right;
}

}  // namespace

int AddOpampSupplies(CCirThread& circuit, ComponentItem& opamp, const ModelGrid& grid,
                     const OpampSupplyServices& services) {
  const int level = grid.texts.empty() ? 1 : GridLevel(grid.texts.front());
  // The VCC text has the highest index used here, 12, so this one test (at least 13 texts) covers
  // the VEE text at 11 as well.
  if (level != 3 || grid.Count() <= kOpampVccText || (services.enabled && !services.enabled())) return 0;
  const int section = opamp.place.section;
  if (services.clearDevicePlot) services.clearDevicePlot();
  circuit.renumberFlag = 1;
  // PinNode reads the node numbers stored in the parts, so this must come before the supply pins
  // are looked up.
  circuit.UpDateTheNodes(true, false, 1, section);
  // Supplies are there when another part is on a supply pin's node.
  const int vccNode = PinNode(opamp, kOpampVccPin), veeNode = PinNode(opamp, kOpampVeePin);
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item == &opamp || item->kind != kItemComponent || !circuit.IsComponentEnabled(item, section))
      continue;
    const auto* other = static_cast<const ComponentItem*>(item);
    for (int p = 0; other->definition && p < other->definition->PinCount(); ++p) {
      const int node = PinNode(*other, p);
      // One shared pin is enough: an op-amp with only VCC connected gets no supplies at all.
      // Without the test for a negative node, any part with an unconnected pin would match an
      // unconnected supply pin.
      if (node >= 0 && (node == vccNode || node == veeNode)) return 0;
    }
  }
  const std::string& vcc = grid.texts[kOpampVccText];
  const std::string& vee = grid.texts[kOpampVeeText];
  // Batteries of the model's supplies whose nodes are labelled already.
  std::string vcLabel, veLabel;
  for (CNode* n = circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.section != section) continue;
    const auto* battery = static_cast<const ComponentItem*>(item);
    if (!battery->definition || battery->definition->type != kBatteryType) continue;
    const char* value = GetAttributeText(battery, kAttrIdValue);
    // Only pin 0 of the battery is looked at, and once a label is found later batteries cannot
    // replace it.
    if (vcLabel.empty() && SameNumber(value, vcc)) vcLabel = LabelOnNode(circuit, PinNode(*battery, 0), "VC");
    if (veLabel.empty() && SameNumber(value, vee)) veLabel = LabelOnNode(circuit, PinNode(*battery, 0), "VE");
  }
  // Half a pair does not count: when only one label was found it is dropped below and two new
  // batteries are made.
  const bool reuse = !vcLabel.empty() && !veLabel.empty();
  int page = -1;
  if (!reuse) {
    // The page is settled before the user is told anything, so a section that can take no page
    // ends without a message.
    page = circuit.FindOrAddPage(section, kPageSchematic, "Power Supplies");
    if (page < 0) return 0;
  }
  if (services.warn) services.warn();
  int added = 0;
  if (!reuse) {
    vcLabel = "VC", veLabel = "VE";
    // Both names move on together to keep one number: if "VE" is taken and "VC" is free, the pair
    // becomes "VC1" and "VE1".
    for (int k = 1; TextInUse(circuit, vcLabel) || TextInUse(circuit, veLabel); ++k) {
      vcLabel = "VC" + std::to_string(k);
      veLabel = "VE" + std::to_string(k);
    }
    const auto find = [&](const char* name) -> const ComponentDef* {
      return services.findDefinition ? services.findDefinition(name) : FindComponentDef(name);
    };
    const ComponentDef* batteryDef = find("Battery");
    const ComponentDef* groundDef = find("Ground");
    if (!batteryDef || !groundDef) return 0;
    int x = RightEdge(circuit, section, page) + 48;
    // The table holds references, so the label names must be final before the loop uses it.
    const struct {
      const std::string& label;
      const std::string& value;
    } supplies[] = {{vcLabel, vcc}, {veLabel, vee}};
    for (const auto& supply : supplies) {
      // Battery and ground share one position and differ in rotation; the label has the same x. An
      // item that cannot be made is skipped and the rest still go in.
      if (ComponentItem* battery = AddPart(circuit, batteryDef, x, 80, 3, section, page)) {
        char name[64] = "";
        circuit.MakePartName(section, name, sizeof name, batteryDef->type);
        circuit.SetAttribute(battery, kAttrIdPart, name, true);
        if (AttributeNode* value = circuit.SetAttribute(battery, kAttrIdValue, supply.value.c_str(), true))
          value->displayFlags |= kAttrShowValue;
        ++added;
      }
      if (AddPart(circuit, groundDef, x, 80, 7, section, page)) ++added;
      if (AddLabel(circuit, supply.label, x, 32, section, page)) ++added;
      x += 64;
    }
  }
  // The same names on the op-amp's supply pins.
  const struct {
    int pin;
    const std::string& label;
  } pins[] = {{kOpampVccPin, vcLabel}, {kOpampVeePin, veLabel}};
  for (const auto& p : pins) {
    // Pin positions come in grid steps and labels take drawing units, 8 to a step: a pin at (10,
    // 5) gets its label at (80, 40). The label goes on the op-amp's own page.
    const GridPoint at = GetPinGridPos(&opamp, p.pin);
    if (AddLabel(circuit, p.label, at.x * 8, at.y * 8, section, opamp.place.page)) ++added;
  }
  // With everything made this is 8 for a new pair (three items per supply and two pin labels) and
  // 2 when batteries were reused.
  return added;
}

}  // namespace orvx
