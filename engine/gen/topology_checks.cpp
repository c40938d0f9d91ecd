/*
 * Searches the circuit for nodes with too few connections, loops of voltage-defining elements and
 * nodes without a DC path to ground. CheckNodeConnections counts the pins of drawn parts, whereas
 * the other two work on devices and need the device families to be filled first. A netlist export
 * skips all three checks. Only the ground check can change the circuit, by tying unreached nodes
 * to ground through resistors. FindPartOnNode leads from a node number back to a drawn part, so
 * that a message can point at something visible.
 */
#include "engine/gen/topology_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/node_names.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/source_records.h"
#include "engine/gen/display_parts.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/sources.h"
#include "engine/gen/switches.h"

namespace orvx {
namespace {

// The cast is unchecked, so callers must pass only items of kind kItemComponent. A part without a
// definition gives type 0.
int TypeOf(const DrawingItem* item) {
  const auto* part = static_cast<const ComponentItem*>(item);
  return part->definition ? part->definition->type : 0;
}

// Types whose single pin on a node still defines its voltage.
bool IsVoltageSourceType(int type) {
  switch (type) {
    case kTypeBattery:
    case kTypePulseSource:
    case kTypeUserSource:
    case kTypeSineSource:
    case kTypeVSpice:
    case kTypeNfv:
    case kTypeAnalogState:
    case kTypeWavSource:
      return true;
    default:
      return false;
  }
}

std::string NodeText(const CThread& context, int node) {
  const char* name = context.GetNodeFullName(node, 1, kNodeClassAnalog);
  return name && *name ? std::string(name) : std::to_string(node);
}

// The component a device stands for: its own part, else its owner's.
DrawingItem* PartOfDevice(CDevice* device) {
  // The limit of 16 steps ends the walk even if owners were to refer back to each other.
  for (int depth = 0; device && depth < 16; ++depth) {
    if (device->part) return device->part;
    CGeneratedFields* fields = GeneratedFieldsOf(device);
    device = fields ? fields->owner : nullptr;
  }
  return nullptr;
}

// One voltage-defining branch of the circuit: its two nodes and device.
struct VoltageElement {
  int a, b;
  CDevice* device;
};

// The pairs the records of one family hold a voltage across (`which` as
// CDevice::VoltagePair takes it).
void CollectFamily(CThread& context, int family, int which, std::vector<VoltageElement>& out) {
  for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
    std::int32_t plus = 0, minus = 0;
    // A record whose VoltagePair answers false holds no voltage across the asked pair and is left
    // out.
    if (d->VoltagePair(which, &plus, &minus)) out.push_back({plus, minus, d});
  }
}

// The voltage-defining elements in the order the loop search numbers them.
std::vector<VoltageElement> VoltageElements(CThread& context) {
  // CheckVoltageLoops gives the element at index k the number k + 1 and tries the elements in this
  // order, so a change here can change which part is named for a loop.
  std::vector<VoltageElement> e;
  CollectFamily(context, kFamSineSource, 0, e);
  CollectFamily(context, kFamPulseSource, 0, e);
  CollectFamily(context, kFamSpiceSource, 0, e);
  CollectFamily(context, kFamUserSource, 0, e);
  CollectFamily(context, kFamWavSource, 0, e);
  // The controlled sources' outputs, then the branches F and H sense their
  // control current through.
  CollectFamily(context, kFamDependentSource, 0, e);
  CollectFamily(context, kFamDependentSource, 1, e);
  CollectFamily(context, kFamSpicePoly, 0, e);
  CollectFamily(context, kFamLaplaceSource, 0, e);
  CollectFamily(context, kFamTable3Source, 0, e);
  CollectFamily(context, kFamFunctionSource, 0, e);
  CollectFamily(context, kFamTableSource, 0, e);
  return e;
}

bool HasPinOn(const DrawingItem* item, int node) {
  for (int i = 0; item->nodes && i < item->nodeCount; ++i)
    if (item->nodes[i] == node) return true;
  return false;
}

}  // namespace

DrawingItem* FindPartOnNode(CThread& context, int node) {
  const int section = context.generation.currentSection;
  for (CNode* n = context.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Only parts placed directly in the circuit (macro instance 1) qualify in this loop, and they
    // must be bound to a device. For other nodes the loop below looks for the owner of an instance
    // with a pin on the node; a node on no such pin gives null.
    if (item->kind != kItemComponent || item->place.macroInstance != 1) continue;
    if (!context.IsComponentEnabled(item, section) || !HasPinOn(item, node)) continue;
    const PartBinding* binding = FindPartBinding(context, item);
    if (binding && binding->device) return item;
  }
  for (int i = 2; context.instances && i < context.instanceCount; ++i) {
    DrawingItem* owner = context.instances[i].owner;
    if (owner && HasPinOn(owner, node)) return owner;
  }
  return nullptr;
}

int CheckNodeConnections(CThread& context, int checkFlag) {
  if (context.generation.netlistExport) return 0;
  const int n = context.nodeCount;
  if (n <= 0) return 0;
  // Node numbers index the vectors directly; index 0 is ground and stays unused.
  std::vector<int> counts(static_cast<std::size_t>(n) + 1, 0);
  std::vector<DrawingItem*> last(static_cast<std::size_t>(n) + 1, nullptr);
  const int section = context.generation.currentSection;
  for (CNode* node = context.items.head; node; node = node->next) {
    auto* item = static_cast<DrawingItem*>(node);
    if (item->kind != kItemComponent || !context.IsComponentEnabled(item, section)) continue;
    const int type = TypeOf(item);
    if (type == kTypeMacroSymbol || type == kTypeSubcircuitSymbol) continue;
    for (int pin = 0; item->nodes && pin < item->nodeCount; ++pin) {
      const int at = item->nodes[pin];
      if (at <= 0 || at > n) continue;  // ground, or a pin on no node
      const std::size_t i = static_cast<std::size_t>(at);
      // Set before the digital output test, so a node that holds nothing but digital output
      // interfaces ends with a part but a count of 0. Two such interfaces on node 7 give 0 and are
      // reported when checkFlag is 0; a resistor added there makes it 1 and no message follows.
      last[i] = item;
      if (type == kTypeDigitalOutputInterface && !checkFlag) continue;
      ++counts[i];
      // Motors and the timer's first three pins count twice: their inner
      // devices join the pin to more than one element.
      if (type == kTypeDcMotor || (type == kTypeTimer && pin < 3)) ++counts[i];
    }
  }
  for (int at = 1; at <= n; ++at) {
    const std::size_t i = static_cast<std::size_t>(at);
    DrawingItem* part = last[i];
    int message = 0;
    // The lowest-numbered node at fault ends the check. A part with both pins on one node counts
    // twice, so it does not pass for a single connection.
    if (checkFlag && counts[i] == 1 && part && !IsVoltageSourceType(TypeOf(part)))
      message = kMsgSingleConnection;
    else if (!checkFlag && counts[i] == 0 && part && TypeOf(part) == kTypeDigitalOutputInterface)
      message = kMsgOutputPinsOnly;
    if (!message) continue;
    ReportMessage(&context, 0, "NE", part, message, NodeText(context, at).c_str());
    SetErrorLocation(context, part, nullptr, true);
    return kErrAlreadyReported;
  }
  return 0;
}

int CheckVoltageLoops(CThread& context, int nodeCount) {
  if (context.generation.netlistExport) return 0;
  const std::vector<VoltageElement> elements = VoltageElements(context);
  if (elements.size() < 2) return 0;
  // An element may name a node above nodeCount, so the arrays are sized by the highest number in
  // use.
  int top = std::max(nodeCount, 0);
  for (const VoltageElement& e : elements) top = std::max({top, e.a, e.b});
  const std::size_t size = static_cast<std::size_t>(top) + 1;
  std::vector<std::uint8_t> marked(size, 0);
  for (const VoltageElement& e : elements)
    if (e.a >= 0 && e.b >= 0) marked[static_cast<std::size_t>(e.a)] = marked[static_cast<std::size_t>(e.b)] = 1;
  // From each touched node, label the nodes reached through voltage
  // elements with the number of the element that reached them; an element
  // whose far node is labelled already closes a loop.
  std::vector<int> label(size, 0);
  for (std::size_t start = 0; start < size; ++start) {
    if (!marked[start]) continue;
    std::fill(label.begin(), label.end(), 0);
    // Label 0 means not reached, -1 the start before an element leaves it, and k + 1 reached
    // through element k. Take two sources, both from node 1 to node 0, and start 0: the first
    // changes label[0] from -1 to 1 and sets label[1] to 1. The second then finds both ends
    // labelled, which is a loop.
    label[start] = -1;
    // Passes repeat until no label is added, because the list order need not follow the wiring.
    // With element 2-3 listed ahead of 0-2, start 0 reaches node 3 only in the second pass.
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t k = 0; k < elements.size(); ++k) {
        const VoltageElement& e = elements[k];
        if (e.a < 0 || e.b < 0) continue;
        const int number = static_cast<int>(k) + 1;
        int& a = label[static_cast<std::size_t>(e.a)];
        int& b = label[static_cast<std::size_t>(e.b)];
        // An element that has already labelled one of its ends is used up. Without this test the
        // next pass would find both its ends labelled and take the single element for a loop.
        if (a == number || b == number) continue;
        int* target = nullptr;
        if (a == -1) {
          a = number;
          target = &b;
        } else if (b == -1) {
          b = number;
          target = &a;
        } else if (a == 0 && b == 0) {
          continue;
        } else {
          // At least one end is labelled here. The unlabelled end becomes the target; if both are
          // labelled, b is chosen and its nonzero label shows the loop.
          target = a == 0 ? &a : &b;
        }
        if (*target != 0) {
          // When this call answers true, the error is returned without a message from here.
          if (GenerationServices().NoteTransferFunctionLoop(context)) return kErrAlreadyReported;
          DrawingItem* part = PartOfDevice(e.device);
          if (part) {
            ReportMessage(&context, 0, "NE", part, kMsgVoltageLoop);
            SetErrorLocation(context, part, nullptr, true);
          } else {
            ReportMessage(&context, 0, "LE", 1, kMsgVoltageLoop);
          }
          return kErrAlreadyReported;
        }
        *target = number;
        changed = true;
      }
    }
  }
  return 0;
}

int CheckPathToGround(CThread& context, int nodeCount) {
  GenerationState& g = context.generation;
  if (g.netlistExport || nodeCount <= 0) return 0;
  IGenerationServices& services = GenerationServices();
  // The DC-conducting node pairs every family declares.
  g.nodeLinkStarts.clear();
  g.nodeLinks.clear();
  context.DeclareAllNodeLinks(0);
  PrepareNodeLinks(context);
  context.DeclareAllNodeLinks(1);

  const std::size_t size = static_cast<std::size_t>(nodeCount) + 1;
  std::vector<std::uint8_t> reached(size, 0);
  // Nodes are taken from the back, but the order does not matter, as only the set of reached nodes
  // counts. Each node is marked when it is queued, so it enters once and the walk ends even with
  // cycles.
  std::vector<int> queue{0};
  reached[0] = 1;
  while (!queue.empty()) {
    const int node = queue.back();
    queue.pop_back();
    const std::int32_t* next = NodeNeighbours(context, node);
    // A neighbour list ends with -1, and a null list is treated as empty. Numbers above nodeCount
    // are passed over.
    for (; next && *next != -1; ++next) {
      if (*next < 0 || static_cast<std::size_t>(*next) >= size || reached[static_cast<std::size_t>(*next)])
        continue;
      reached[static_cast<std::size_t>(*next)] = 1;
      queue.push_back(*next);
    }
  }
  // Nothing reads the links after the walk: their room goes back before the
  // matrix is set up and ordered, the run's peak.
  std::vector<std::int32_t>().swap(g.nodeLinkStarts);
  std::vector<std::int32_t>().swap(g.nodeLinks);

  const bool dynamic = services.DynamicAcDcMode(context);
  // The dynamic mode repairs whatever the setting says, but returns further down before any
  // warning is shown.
  const bool repair = services.AddDcPathToGround() || dynamic;
  int result = 0, found = 0;
  std::string list;
  DrawingItem* lastPart = nullptr;
  for (int node = 1; node <= nodeCount; ++node) {
    if (reached[static_cast<std::size_t>(node)]) continue;
    DrawingItem* part = FindPartOnNode(context, node);
    if (part) lastPart = part;
    // The text names at most kListedNodes nodes, while `found` goes on counting and later chooses
    // between the singular and plural message.
    if (found < kListedNodes) {
      if (found) list += ", ";
      list += NodeText(context, node);
    }
    ++found;
    if (repair) {
      const PartBinding* binding = part ? FindPartBinding(context, part) : nullptr;
      int code = 0;
      // Each unreached node gets its own resistor to node 0, since `reached` is not updated here.
      // If nodes 4 and 5 are joined only to each other, both get one.
      AddAuxResistor(context, context.options.R_NODE_GND, node, 0, &code, binding ? binding->device : nullptr,
                     "int");
      if (code) return code;
    } else {
      result = kErrAlreadyReported;
    }
  }
  if (!found || dynamic) return result;
  const int message = repair ? (found == 1 ? kMsgDcPathAdded : kMsgDcPathsAdded)
                             : (found == 1 ? kMsgNoDcPath : kMsgNoDcPaths);
  if (repair) {
    // A missing switch counts as switched on. Once pathToGroundShown is set, later calls still add
    // the resistors but show no warning.
    int* shown = services.WarningSwitch("Add DC Path To Ground Warning");
    if ((!shown || *shown) && !g.pathToGroundShown) {
      services.ShowErrorWindow(context);
      if (lastPart)
        ReportMessage(&context, 0, "CNE", shown, lastPart, message, list.c_str());
      else
        ReportMessage(&context, 0, "CLE", shown, 1, message, list.c_str());
      g.pathToGroundShown = 1;
    }
    return result;
  }
  // The message points at the part found for the highest-numbered unreached node that has one;
  // without such a part it is reported with no part to select.
  if (lastPart) {
    ReportMessage(&context, 0, "NE", lastPart, message, list.c_str());
    SetErrorLocation(context, lastPart, nullptr, true);
  } else {
    ReportMessage(&context, 0, "LE", 1, message, list.c_str());
  }
  return result;
}

}  // namespace orvx
