// Set-up of the inductors: the links to their RS and CP companions, the
// branch rows of each inductor that the matrix holds, then the couplings'.
#include <utility>

#include "devices/inductor/inductor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

CInductorRecord* AsInductor(CDevice* d) { return static_cast<CInductorRecord*>(d); }

// Points inductors at the RS and CP devices generation made for them.
void LinkInductorParasitics(LoadContext& t) {
  for (int family : {static_cast<int>(kFamResistor), static_cast<int>(kFamCapacitor)})
    for (CDevice* d = t.families[family].First(); d; d = CDeviceHeader::Next(d)) {
      CGeneratedFields* fields = GeneratedFieldsOf(d);
      auto* l = fields ? dynamic_cast<CInductorRecord*>(fields->owner) : nullptr;
      if (!l) continue;
      if (fields->name == "RS") {
        l->seriesRes = d;
        if (auto* r = dynamic_cast<CResistorRecord*>(d)) r->accounted = 0;
      } else if (fields->name == "CP") {
        l->parallelCap = d;
        if (auto* c = dynamic_cast<CCapacitorRecord*>(d)) c->accounted = 0;
      }
    }
}

int SetupInductors(LoadContext& t) {
  for (CDevice* d = t.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    CInductorRecord* l = AsInductor(d);
    l->reserved = 0;
    if (HasCompanion(*l) || HeldByInitialCondition(t, *l)) continue;
    const int br = l->branch, p = l->node1, m = l->node2;
    for (auto [r, c] : {std::pair{br, br}, {p, br}, {br, p}, {br, m}, {m, br}})
      if (const int code = t.AllocMatrixElement(r, c)) return code;
    l->reserved = 1;
  }
  return 0;
}

}  // namespace

int InductorSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  LinkInductorParasitics(t);
  if (const int code = SetupInductors(t)) return code;
  return SetupMutuals(t);
}

}  // namespace orvx
