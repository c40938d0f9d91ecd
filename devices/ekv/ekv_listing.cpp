/*
 * Writes the operating-point listing of the EKV devices of one model type, section by section.
 * Most rows are looked up by name through Quantity; bulk, gate and source current and total power
 * are worked out here from those quantities and the state vector. These derived values build on
 * one another: the source current closes the balance of the others, and the power uses the
 * resulting currents. The analysis kind decides which of their terms count.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

// Each accessor below takes a device and returns one number; the frame hands over the first
// device, and each row is written from that device and an accessor.
void ListEkvs(LoadContext& t, OperatingPointListing& out, int type) {
  out.Frame(t, t.families[kFamEkv], type, ModelTypeDescription(type), 24, [&](CDevice* first) {
    auto e = [](CDevice* d) { return static_cast<CEkvRecord*>(d); };
    // The name is captured by value because the accessor outlives this call; the rest is captured
    // by reference and lives until the frame's callback ends.
    auto q = [&](const char* name) { return [&, name](CDevice* d) { return Quantity(t, d, name); }; };
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      out.ListSectionBreak(t, heading);
      for (const char* name : names) out.ListValueRow(t, name, first, q(name));
    };
    // The derived currents and power: from the gate charge currents in the
    // state vector (entries 0, 4 and 8 past the device's first state); all
    // zero in small-signal runs.
    const bool smallSignal = t.analysisKind == kAnalysisAC || t.analysisKind == kAnalysisStability;
    // The gate share enters the source current and the power in these analyses alone, and not
    // while the bias is still the initial one.
    const bool timeDomain =
        (t.analysisKind == kAnalysisTransient || t.analysisKind == kAnalysisHmDistortion ||
         t.analysisKind == kAnalysisImDistortion) &&
        t.initMode != kInitJunction;
    auto charge = [&](CDevice* d) {
      double sum = 0;
      for (int k : {0, 4, 8}) {
        const std::size_t i = static_cast<std::size_t>(d->firstState + k);
        // An index past the end of the state vector adds nothing.
        if (i < t.state.size()) sum += t.state[i];
      }
      return sum;
    };
    // The gate-bulk entry by itself, which is also the third term of the sum above.
    auto c8 = [&](CDevice* d) {
      const std::size_t i = static_cast<std::size_t>(d->firstState + 8);
      return i < t.state.size() ? t.state[i] : 0.0;
    };
    // Both junction currents less the gate-bulk entry, since that part enters the bulk from the
    // gate side.
    auto ib = [&](CDevice* d) {
      return smallSignal ? 0.0 : Quantity(t, d, "Ibd") + Quantity(t, d, "Ibs") - c8(d);
    };
    // Also zero when t.dcSolve is 1, a case the bulk and source currents do not test.
    auto ig = [&](CDevice* d) { return smallSignal || t.dcSolve == 1 ? 0.0 : charge(d); };
    // Taken from the balance, not looked up: Id = 1 mA and ib = -1 µA without a gate share give
    // -0.999 mA.
    auto is = [&](CDevice* d) {
      return smallSignal ? 0.0 : -Quantity(t, d, "Id") - ib(d) - (timeDomain ? charge(d) : 0.0);
    };
    // The sum of node voltage times terminal current, with pins in the order drain, gate, source,
    // bulk. Drain at 5 V carrying 1 mA, with the other terminals at 0 V, gives 5 mW.
    auto power = [&](CDevice* d) {
      if (smallSignal) return 0.0;
      const auto* r = e(d);
      double p = ib(d) * out.NodeVoltage(t, r->pins[3]) +
                 Quantity(t, d, "Id") * out.NodeVoltage(t, r->pins[0]) +
                 is(d) * out.NodeVoltage(t, r->pins[2]);
      if (timeDomain) p += charge(d) * out.NodeVoltage(t, r->pins[1]);
      return p;
    };
    // With an empty state vector the derived rows are left out altogether, not listed as zeros.
    const bool withStates = !t.state.empty();
    auto derived = [&](const char* name, const OperatingPointListing::Value& v) {
      if (withStates) out.ListValueRowIfListed(t, name, first, v);
    };
    rows(kStrCapacitances, {"Cbd(at v=0)", "Cbdsw(at v=0)", "Cbs(at v=0)", "Cbssw(at v=0)"});
    rows(kStrConductances, {"gbd", "gbs", "gds", "gm", "gmb", "gms"});
    out.ListSectionBreak(t, kStrCurrents);
    derived("ib", ib);
    for (const char* name : {"Ibd", "Ibs", "Id", "If"}) out.ListValueRow(t, name, first, q(name));
    derived("ig", ig);
    for (const char* name : {"ir", "irprime"}) out.ListValueRow(t, name, first, q(name));
    derived("is", is);
    out.ListValueRow(t, "isub", first, q("isub"));
    out.ListSectionBreak(t, 0);
    out.ListValueRow(t, "n_slope", first, q("n_slope"));
    out.ListSectionBreak(t, kStrPower);
    derived("power", power);
    rows(kStrCharges, {"qbd", "qbs"});
    rows(kStrResistances, {"rd", "rs", "rg", "rb"});
    out.ListSectionBreak(t, 0);
    for (const char* name :
         {"taf", "tau",   "tcbd", "tcbs", "tcj",  "tcjsw", "tibb", "tis",  "tjs",    "tjsw", "tkp",
          "tpb", "tpbsw", "tphi", "trd",  "trdc", "trs",   "trsc", "trsh", "tucrit", "tvto"})
      out.ListValueRow(t, name, first, q(name));
    rows(kStrVoltages, {"vcrit_drain", "vcrit_source", "vbd", "vbs", "vds", "vdsat", "vgeff", "vgprime",
                        "vgs", "vgstar", "vp", "vth"});
    // Reads an instance slot directly, as the preparation left it with defaults filled in.
    auto value = [&](int i) { return [&, i](CDevice* d) { return e(d)->values[i]; }; };
    // Plain names show the instance values and the (eff) names the effective ones, so l(eff)
    // includes the length correction and the series count. The vds, vgs and vbs here are the
    // device's initial conditions; the present bias is in the voltage section above.
    out.ListDeviceVariables(t, first,
                            {{"l", value(kEkvL), nullptr},
                             {"l(eff)", [&](CDevice* d) { return e(d)->leff; }, nullptr},
                             {"w", value(kEkvW), nullptr},
                             {"w(eff)", [&](CDevice* d) { return e(d)->weff; }, nullptr},
                             {"ad", value(kEkvAD), nullptr},
                             {"ad(eff)", q("ad(eff)"), nullptr},
                             {"as", value(kEkvAS), nullptr},
                             {"as(eff)", q("as(eff)"), nullptr},
                             {"pd", value(kEkvPD), nullptr},
                             {"pd(eff)", q("pd(eff)"), nullptr},
                             {"ps", value(kEkvPS), nullptr},
                             {"ps(eff)", q("ps(eff)"), nullptr},
                             {"nrd", value(kEkvNRD), nullptr},
                             {"nrs", value(kEkvNRS), nullptr},
                             {"vds", [&](CDevice* d) { return e(d)->initial[0]; }, nullptr},
                             {"vgs", [&](CDevice* d) { return e(d)->initial[1]; }, nullptr},
                             {"vbs", [&](CDevice* d) { return e(d)->initial[2]; }, nullptr},
                             {"np", value(kEkvNP), nullptr},
                             {"ns", value(kEkvNS), nullptr},
                             {"nrb", value(kEkvNRB), nullptr},
                             {"nrg", value(kEkvNRG), nullptr},
                             {"scale", value(kEkvSCALE), nullptr},
                             {"geo", value(kEkvGEO), nullptr},
                             {"temp", value(kEkvTEMP), nullptr}});
  });
}

}  // namespace orvx
