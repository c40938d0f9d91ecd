#include <string>

#include "devices/common/family_listing.h"
#include "devices/igbt/igbt.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListIgbts(LoadContext& t, OperatingPointListing& out) {
  out.Frame(t, t.families[kFamIgbt], -1, ModelTypeDescription(43), 13, [&](CDevice* first) {
    auto g = [](CDevice* d) { return static_cast<CIgbtRecord*>(d); };
    auto q = [&](const char* name) { return [&, name](CDevice* d) { return Quantity(t, d, name); }; };
    const bool dynamic = out.DynamicAC();
    if (!out.SingleDevice()) out.Put("\n");
    out.ListPowerHeading(t, dynamic, dynamic);
    out.ListAcDcRow(t, "PD", first, q("PD"), AcDissipated);
    out.Put("\n\nExternal voltages and currents:");
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      out.ListSectionBreak(t, heading);
      for (const char* name : names) out.ListValueRow(t, name, first, q(name));
    };
    rows(kStrCapacitances, {"CGS", "CDS", "CDG", "CEB", "CCER", "CMULT"});
    rows(kStrCurrents, {"IC", "IBSS", "ICSS", "IMULT", "IMOS", "IT"});
    rows(kStrCharges, {"QGS", "QDS", "QDG", "QEB", "QCER", "QMULT"});
    // Pins: collector, gate, emitter.
    auto pin = [&](int k) { return [&, k](CDevice* d) { return g(d)->pins[k]; }; };
    out.ListSectionBreak(t, kStrExternalVoltages);
    out.ListNodeDifferenceRow(t, "VCE", first, pin(0), pin(2));
    out.ListNodeDifferenceRow(t, "VGE", first, pin(1), pin(2));
    out.ListNodeDifferenceRow(t, "VCG", first, pin(0), pin(1));
    rows(kStrInternalVoltages, {"VAE", "VDS", "VEB"});
    auto given = [&](int bit) { return [&, bit](CDevice* d) { return (g(d)->given >> bit & 1) != 0; }; };
    out.ListDeviceVariables(t, first,
                            {{"area", [&](CDevice* d) { return g(d)->area; }, given(0)},
                             {"wb", [&](CDevice* d) { return g(d)->wb; }, given(1)},
                             {"agd", [&](CDevice* d) { return g(d)->agd; }, given(2)},
                             {"kp", [&](CDevice* d) { return g(d)->kp; }, given(3)},
                             {"tau", [&](CDevice* d) { return g(d)->tau; }, given(4)},
                             {"vgs", [&](CDevice* d) { return g(d)->initial[0]; }, nullptr},
                             {"vae", [&](CDevice* d) { return g(d)->initial[1]; }, nullptr},
                             {"vds", [&](CDevice* d) { return g(d)->initial[2]; }, nullptr},
                             {"veb", [&](CDevice* d) { return g(d)->initial[3]; }, nullptr}});
  });
}

}  // namespace orvx
