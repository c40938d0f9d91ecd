// AC routines of inductors and mutual inductances. Each inductor has a
// branch whose row reads V(a) - V(b) - j omega L I = 0, its current leaving
// node a and entering node b; a mutual inductance couples two such rows.
#include <cmath>

#include "devices/common/passive_small_signal.h"
#include "devices/inductor/inductor.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/ac_system.h"
#include "engine/devices/core_records.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

int BranchNumber(CDevice* d) {
  CBranchRecord* b = BranchOf(d);
  return b ? b->branch : 0;
}

}  // namespace

int InductorAC(SmallSignalContext& context, int flag) {
  for (CDevice* d = context.families[kFamInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* l = static_cast<CInductorRecord*>(d);
    double L = 0;
    if (const int code = PassiveACValue(context, l, *l, false, &L)) return code;
    const int a = l->node1, b = l->node2, k = BranchNumber(l);
    if (flag == 0) {
      int code = StampReal(context, a, k, 1);
      if (!code) code = StampReal(context, k, a, 1);
      if (!code) code = StampReal(context, k, b, -1);
      if (!code) code = StampReal(context, b, k, -1);
      if (!code) code = StampImag(context, k, k, -context.ac.omega * L);
      if (code) return code;
      continue;
    }
    // Stored power 1/2 V conj(I) of the branch current; the companions'
    // powers are reported with the inductor (their totals come from their
    // own families).
    ComplexValue current{};
    const ComplexValue own = CompanionPower(context, l, &current);
    context.ac.PST.re += own.re;
    context.ac.PST.im += own.im;
    ComplexValue stored = own, dissipated{};
    if (l->seriesRes) {
      const ComplexValue p = CompanionPower(context, l->seriesRes, &current);
      dissipated.re += p.re;
      dissipated.im += p.im;
    }
    if (l->parallelCap) {
      const ComplexValue p = CompanionPower(context, l->parallelCap, nullptr);
      stored.re += p.re;
      stored.im += p.im;
    }
    StoreComplex(l->ac->currentAc, current);
    StoreComplex(l->ac->dissipatedAc, dissipated);
    StoreComplex(l->ac->reactiveAc, stored);
  }
  return 0;
}

int MutualInductorAC(SmallSignalContext& context, int flag) {
  if (flag != 0) return 0;  // mutual inductances take no part in the value pass
  for (CDevice* d = context.families[kFamMutualInductor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* m = static_cast<CMutualInductorRecord*>(d);
    auto* l1 = dynamic_cast<CInductorRecord*>(m->primary);
    auto* l2 = dynamic_cast<CInductorRecord*>(m->secondary);
    if (!l1 || !l2) continue;
    double k = 0;
    if (const int code = CouplingCoefficient(context.loadContext, m, &k)) return code;
    const auto inductance = [](CInductorRecord* l) {
      return l->effectiveValue != 0 ? l->effectiveValue : l->value;
    };
    const double M = k * std::sqrt(inductance(l1) * inductance(l2));
    const int b1 = BranchNumber(l1), b2 = BranchNumber(l2);
    int code = StampImag(context, b1, b2, -context.ac.omega * M);
    if (!code) code = StampImag(context, b2, b1, -context.ac.omega * M);
    if (code) return code;
  }
  return 0;
}

}  // namespace orvx
