/*
 * Prepares resistors for loading: links generated parasitic parts to the part that owns them,
 * declares node links and allocates matrix elements. The load later follows the links to find
 * branch currents and to decide whose power is counted.
 */
#include <cstring>
#include <string_view>

#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"

namespace orvx {

// A generated part is recognised by its name and its owner's type: LS and CP on a resistor; LS, RP
// and RS on a capacitor. Parts without an owner are skipped. A second run writes the same links
// again.
void LinkPassiveParasitics(LoadContext& context) {
  for (int family :
       {static_cast<int>(kFamInductor), static_cast<int>(kFamCapacitor), static_cast<int>(kFamResistor)})
    for (CDevice* d = context.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CGeneratedFields* fields = GeneratedFieldsOf(d);
      if (!fields || !fields->owner) continue;
      const std::string_view name = fields->name;
      if (auto* r = dynamic_cast<CResistorRecord*>(fields->owner)) {
        if (name == "LS") r->MakeParasitics().seriesInductor = d;
        if (name == "CP") {
          r->MakeParasitics().parallelCap = d;
          // The owning resistor's load adds this capacitor's power to the totals, so the capacitor
          // is taken out of the accounting.
          if (auto* c = dynamic_cast<CCapacitorRecord*>(d)) c->accounted = 0;
        }
      } else if (auto* c = dynamic_cast<CCapacitorRecord*>(fields->owner)) {
        if (name == "LS") c->seriesInductor = d;
        if (name == "RP") c->parallelRes = d;
        if (name == "RS") c->seriesRes = d;
        if (name == "RP" || name == "RS")
          if (auto* r = dynamic_cast<CResistorRecord*>(d)) r->accounted = 0;
      }
    }
}

void ResistorDeclareNodeLinks(CDeviceHeader& header, int pass) {
  // The inductors' family shares this: both are two-terminal records.
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<CTwoTerminalDevice*>(d);
    // A conductance couples both nodes, so the link is declared in each direction.
    AddNodeLink(*header.owner, pass, r->node1, r->node2);
    AddNodeLink(*header.owner, pass, r->node2, r->node1);
  }
}

int ResistorSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  LinkPassiveParasitics(t);
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<CResistorRecord*>(d);
    // The first failed allocation ends set-up, leaving later resistors without elements.
    if (const int code = t.AllocPairElements(r->node1, r->node2)) return code;
  }
  return 0;
}

}  // namespace orvx
