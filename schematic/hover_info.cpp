#include "schematic/hover_info.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/pane_geometry.h"
#include "core/numbers/engineering_numbers.h"
#include "schematic/gate_function.h"
#include "schematic/hover_text.h"

namespace orvx {
namespace {

IHoverValues g_noValues;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool TypeIn(int type, std::initializer_list<const char*> names) {
  if (!IsDefinitionIndex(type)) return false;
  const char* name = ComponentTypeRow(type).name;
  for (const char* n : names)
    if (SameName(name ? name : "", n)) return true;
  return false;
}

void TrimRight(std::string* text) {
  while (!text->empty() && text->back() == ' ') text->pop_back();
}

// The node-table entry of a section with a kind and number; 0 for none.
int FindNodeEntry(const CircuitSection* s, int kind, int number) {
  if (!s || !s->nodeTable || number <= 0) return 0;
  if (number < s->nodeCount && number < s->nodeCapacity && s->nodeTable[number].kind == kind) return number;
  return 0;
}

void AppendNodeValueText(std::string* text, int section, int index, IHoverValues& v, bool digital) {
  if (!v.NodeValuesAvailable()) return;
  std::string value;
  if (!v.NodeValue(section, index, &value)) return;
  if (v.DisplayKind() == 6) *text += " AC ";
  if (!digital && v.AnalysisKind() == kAnalysisTransient) {
    static const char* const kMeasures[4] = {"Last", "RMS", "Average", "Peak"};
    const int m = v.DisplayMeasure();
    *text += kMeasures[m >= 0 && m < 4 ? m : 0];
    *text += " ";
  }
  *text += digital ? "State=" : "Voltage=";
  *text += value;
}

// The name of a node as a gate input: a node-name grid text of the view's
// level on the section, else the number.
std::string NodeNameForGate(const CCirThread& circuit, int level, int section, int node) {
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if ((text->flags & kGridTextNodeLabel) && text->labelNode == node && text->place.macroInstance == level &&
        text->place.section == section && text->block.text)
      return text->block.text;
  }
  return std::to_string(node);
}

std::vector<std::string> NodeNameTexts(const CCirThread& circuit, int level, int section, int node) {
  std::vector<std::string> names;
  for (CNode* n = circuit.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if ((text->flags & kGridTextNodeLabel) && text->labelNode == node && text->place.macroInstance == level &&
        text->place.section == section && text->block.text)
      names.emplace_back(text->block.text);
  }
  return names;
}

// The names the run's node-name table gives a node of a kind: entries of
// the view's level (any level in section 0).
std::vector<std::string> RunNodeNames(const CCirThread& circuit, int level, int section, int kind, int node) {
  const int nodeClass = kind == kNodeDigital ? kNodeClassDigital : kNodeClassAnalog;
  std::vector<std::string> names;
  for (const NodeNameEntry& e : circuit.nodeNames.entries)
    if (e.number == node && e.nodeClass == nodeClass && (section == 0 || e.instance == level))
      names.push_back(e.name);
  return names;
}

// "Node Names=" with the run's names while a run is active, else the node
// number and the node-name texts that carry it.
void AppendNodeNamesOf(std::string* text, const CCirThread& circuit, int level, int section, int kind, int node,
                       IHoverValues& v) {
  if (v.RunActive())
    AppendRunNodeNames(text, RunNodeNames(circuit, level, section, kind, node));
  else
    AppendNodeNames(text, node, NodeNameTexts(circuit, level, section, node));
}

void AppendComponentText(std::string* text, std::string* extra, const CCirThread& circuit, int level, int section,
                         ComponentItem* part, bool deviceValues, IHoverValues& v) {
  const ComponentDef* def = part->definition;
  *text += def->memo;
  if (!def->memo.empty()) *text += ":";
  *text += GetAttributeText(part, kAttrIdPart);
  *text += " " + def->name + " ";
  const int type = circuit.GetEffectiveType(part);
  if (type >= 1 && type <= 4) {
    const int valueIndex = GetValueAttributeIndex(part);
    const AttributeNode* value = valueIndex > 0 ? FindAttribute(part, valueIndex) : nullptr;
    if (value && value->value && *value->value) {
      const char* name = GetAttributeName(valueIndex);
      *text += PassiveValueLine(name ? name : "", v.ResolvePartValue(section, value->value));
    }
  }
  int gateType = -1;
  std::vector<std::string> inputs;
  if (IsDefinitionIndex(type) && ComponentTypeRow(type).digitalKind == 1) {
    gateType = type;
    for (int i = 0; i < def->data1 && i < part->nodeCount && part->nodes; ++i)
      inputs.push_back(NodeNameForGate(circuit, level, section, part->nodes[i]));
  } else if (type == kRowSubckt) {
    gateType = GateTypeFromMemo(def->memo);
    if (gateType >= 0 && !def->pins.empty()) {
      int leftmost = INT_MAX;
      for (const PinDef& pin : def->pins) leftmost = std::min(leftmost, pin.x);
      for (std::size_t i = 0; i < def->pins.size(); ++i)
        if (def->pins[i].x == leftmost && part->nodes && static_cast<int>(i) < part->nodeCount)
          inputs.push_back(NodeNameForGate(circuit, level, section, part->nodes[i]));
    }
  }
  if (gateType >= 0) {
    const std::string function = GetGateFunctionText(gateType, inputs);
    if (!function.empty()) *text += " " + function;
  }
  if (v.AnalysisKind() == kAnalysisTransient) {
    const std::vector<TerminalValues> terminals = v.Terminals(part);
    if (!terminals.empty()) {
      *text += RunValuesHeading(v.DisplayMeasure());
      const std::string currents = CurrentsText(type, terminals, v);
      *text += currents;
      if (!currents.empty()) *text += " " + PowerText(type, terminals, v);
      if (v.NodeValuesAvailable() && v.DeviceVoltagesAvailable())
        *text += DeviceVoltagesText(type, v.DeviceVoltages(part), v);
    }
  }
  if (deviceValues) {
    std::string listing = v.DeviceListing(part);
    if (!listing.empty()) {
      if (listing.front() == '\n') listing.erase(0, 1);
      *extra = "\n\nLast Values:\n" + listing;
    }
  }
}

}  // namespace

std::string IHoverValues::FormatValue(double value) { return FormatNumber(value, 4, 0, 0); }

std::vector<std::string> CurrentNames(int type) {
  if (TypeIn(type, {"NPN", "PNP", "NPNT", "PNPT"})) return {" Ib=", " Ic=", " Ie="};
  if (TypeIn(type, {"NPN4", "PNP4", "NPN4T", "PNP4T"})) return {" Is=", " Ib=", " Ic=", " Ie="};
  if (TypeIn(type, {"PMOS", "NMOS", "NMOST", "PMOST", "PJFET", "NJFET", "GaAsFET"}))
    return {" Ig=", " Id=", " Is=", " Ib="};
  if (TypeIn(type, {"Transformer"})) return {" Iin=", " Iout="};
  if (TypeIn(type, {"Tline"})) return {" Ia=", " Ib="};
  return {" I="};
}

std::vector<std::string> DeviceVoltageNames(int type) {
  if (TypeIn(type, {"Battery", "Resistor", "Inductor", "Capacitor", "ISpice", "Pulse source", "User source",
                    "Sine source", "VSpice", "NFI", "NFV", "GIofV", "FIofI", "EVofV", "HVofI", "W",
                    "SAMPLE_AND_HOLD", "ANIMATED ANALOG LED", "ANIMATED METER", "ANIMATED ANALOG BAR",
                    "ANIMATED DC MOTOR", "WAV File Source", "Diode", "IofV", "IofI", "VofV", "VofI", "LFIofV",
                    "LFIofI", "LFVofV", "LFVofI", "NTIofV", "NTIofI", "NTVofV", "NTVofI", "LTIofV", "LTIofI",
                    "LTVofV", "LTVofI", "ZLFIofV", "ZLFIofI", "ZLFVofV", "ZLFVofI", "S",
                    "ANIMATED SPST SWITCH"}))
    return {"V"};
  if (TypeIn(type, {"NPN", "PNP", "NPN4", "PNP4", "NPNT", "NPN4T", "PNPT", "PNP4T"})) return {"VBC", "VBE", "VCE"};
  if (TypeIn(type, {"PMOS", "NMOS", "NMOST", "PMOST"})) return {"VGB", "VGD", "VGS", "VDB", "VDS", "VSB"};
  if (TypeIn(type, {"PJFET", "NJFET", "GaAsFET"})) return {"VGD", "VGS", "VDS"};
  if (TypeIn(type, {"Tline"})) return {"VA", "VB"};
  if (TypeIn(type, {"Opamp"})) return {"VPM"};
  if (TypeIn(type, {"ANIMATED SPDT SWITCH"})) return {"VAC", "VBC"};
  if (TypeIn(type, {"ANIMATED DPST SWITCH"})) return {"VAB", "VCD"};
  if (TypeIn(type, {"ANIMATED RELAY"})) return {"VIN", "VOUT"};
  if (TypeIn(type, {"IGBT"})) return {"VCE", "VCG", "VGE"};
  return {};
}

std::string CurrentsText(int type, const std::vector<TerminalValues>& terminals, IHoverValues& v) {
  const std::vector<std::string> names = CurrentNames(type);
  std::string text;
  std::size_t i = 0;
  for (const TerminalValues& t : terminals) {
    if (!t.hasCurrent) continue;
    text += names[std::min(i++, names.size() - 1)] + v.FormatValue(t.current);
  }
  TrimRight(&text);
  return text;
}

std::string PowerText(int type, const std::vector<TerminalValues>& terminals, IHoverValues& v) {
  const int measure = v.DisplayMeasure();
  if (measure == 2 || (measure == 1 && v.AnalysisKind() != kAnalysisTransient)) return {};
  const bool transformer = TypeIn(type, {"Transformer"});
  std::string text;
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    const TerminalValues& t = terminals[i];
    if (t.hasSupplied && t.supplied != 0)
      text += std::string(transformer ? (i == 0 ? " PSin=" : " PSout=") : " PS=") + v.FormatValue(t.supplied);
    if (t.hasGenerated && t.generated != 0) text += " PG=" + v.FormatValue(t.generated);
    if (t.hasDissipated && t.dissipated != 0) text += " PD=" + v.FormatValue(t.dissipated);
  }
  TrimRight(&text);
  return text;
}

std::string DeviceVoltagesText(int type, const std::vector<double>& voltages, IHoverValues& v) {
  const std::vector<std::string> names = DeviceVoltageNames(type);
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < voltages.size(); ++i)
    AppendNamedValue(&text, names[i], v.FormatValue(voltages[i]));
  return text;
}

HoverInfo BuildHoverText(CircuitViewInput& input, GridPoint point, bool deviceValues, IHoverValues* values) {
  IHoverValues& v = values ? *values : g_noValues;
  HoverInfo info;
  const int p = input.PaneFromPoint(point);
  if (p < 0) return info;
  CCirThread& circuit = input.document->circuit;
  CircuitPage* page = circuit.sectionCount > 0 ? circuit.GetCurrentPageOfView(p) : nullptr;
  if (!page || page->Type != 0) return info;
  info.shown = true;
  info.pane = p;
  info.section = circuit.GetCurrentSectionOfView(p);
  const int level = input.view ? input.view->level : 1;
  const GridPoint d = input.PaneToDrawing(p, point);
  info.position = GridPositionText(RoundHalfAway(d.x / 8.0), RoundHalfAway(d.y / 8.0));
  info.result = 1;
  info.hit = input.HitTest(point, kHitNoWaitCursor, false);
  if (!info.hit.object) return info;
  std::string& text = info.text;
  std::string extra;
  CircuitSection* section = circuit.GetSection(info.section);
  if (info.hit.kind == 2) {
    const auto* grid = static_cast<const GridTextItem*>(info.hit.object);
    if (grid->flags & kGridTextFlagMarker) info.hoveredText = grid;
    if ((grid->flags & kGridTextNodeLabel) && grid->labelNode >= 0) {
      info.nodeNumber = grid->labelNode;
      info.nodeKind = grid->labelKind;
      const int entry = FindNodeEntry(section, grid->labelKind, grid->labelNode);
      if (entry > 0) AppendNodeValueText(&text, info.section, entry, v, grid->labelKind == kNodeDigital);
    }
  } else if (info.hit.kind == 1) {
    auto* item = static_cast<DrawingItem*>(info.hit.object);
    if (!circuit.IsComponentEnabled(item, info.section)) text = "Disabled: ";
    if (item->kind == kItemWire) {
      const auto* wire = static_cast<const WireItem*>(item);
      if (wire->node > 0) {
        info.nodeNumber = wire->node;
        info.nodeKind = wire->nodeKind;
        const int entry = FindNodeEntry(section, wire->nodeKind, wire->node);
        if (entry > 0) AppendNodeValueText(&text, info.section, entry, v, wire->nodeKind == kNodeDigital);
      }
    } else if (item->kind == kItemComponent && static_cast<ComponentItem*>(item)->definition) {
      AppendComponentText(&text, &extra, circuit, level, info.section, static_cast<ComponentItem*>(item),
                          deviceValues, v);
    } else if (item->kind == kItemBus) {
      // Each line with its pin name, node and (after a run) value.
      const auto* bus = static_cast<const BusItem*>(item);
      info.busNumber = 0;
      for (int i = 0; i < bus->nodeCount && bus->nodes; ++i) {
        const int node = bus->nodes[i];
        const bool digital = bus->lineClasses && bus->lineClasses[i] == 1;
        if (FindNodeEntry(section, digital ? kNodeDigital : kNodeAnalog, node) <= 0) continue;
        std::string names;
        AppendNodeNamesOf(&names, circuit, level, info.section, digital ? kNodeDigital : kNodeAnalog, node, v);
        names += " ";
        const std::string pin = bus->lineNames && bus->lineNames[i] ? bus->lineNames[i] : "";
        std::string value;
        const bool hasValue = v.NodeValuesAvailable() && v.NodeValue(info.section, node, &value);
        AppendBusLineText(&text, &pin, names, hasValue ? &value : nullptr, v.DisplayKind() == 6, digital);
      }
    }
  }
  if (info.nodeNumber >= 0)
    AppendNodeNamesOf(&text, circuit, level, info.section, info.nodeKind, info.nodeNumber, v);
  text += extra;
  return info;
}

}  // namespace orvx

namespace orvx {

void HoverFeedback::ClearHighlight(IHoverHost& host) {
  if (!highlighted) return;
  host.RefreshHover(kHintHoverUnhighlight, highlighted);
  highlighted = nullptr;
  host.RefreshHover(kHintHoverHighlight, nullptr);
}

bool HoverFeedback::UpdateHoverStatus(CircuitViewInput& input, GridPoint point, IHoverValues* values,
                                      IHoverHost& host, const HoverOptions& options) {
  const HoverInfo info = BuildHoverText(input, point, false, values);
  const bool idle = input.document->tracking == 0;
  if (idle && info.hit.object != highlighted) {
    ClearHighlight(host);
    if (info.hit.object) {
      highlighted = info.hit.object;
      host.RefreshHover(kHintHoverHighlight, nullptr);
    }
  }
  if (info.result) {
    if (options.statusHints && !info.position.empty()) {
      host.SetStatusText(kStatusPaneHover, info.position);
    }
    if (!info.text.empty()) {
      std::string prompt = info.text;
      std::replace(prompt.begin(), prompt.end(), '\n', ' ');
      std::replace(prompt.begin(), prompt.end(), '\r', ' ');
      host.SetPromptText(prompt);
    }
  } else {
    host.CancelDragTracking();
    input.previewPane = -1;
  }
  if (idle && !input.dragBusy && (options.nodeHighlight || info.nodeKind == -1))
    host.DrawNodeHighlight(info);
  return info.result != 0;
}

}  // namespace orvx
