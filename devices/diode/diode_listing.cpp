#include <string>

#include "devices/common/family_listing.h"
#include "devices/diode/diode.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListDiodes(LoadContext& t, OperatingPointListing& out) {
  out.Frame(t, t.families[kFamDiode], 1, ModelTypeDescription(1), 12, [&](CDevice* first) {
    auto f = [](CDevice* d) { return static_cast<CDiodeRecord*>(d); };
    if (!out.DynamicAC()) {
      out.ListSectionBreak(t, kStrCapacitances);
      out.ListValueRow(t, "CAP", first, [&](CDevice* d) { return f(d)->capacitance; });
      out.ListSectionBreak(t, kStrCurrents);
      out.ListValueRow(t, "ID", first, [&](CDevice* d) { return f(d)->lastCurrent; });
      out.ListSectionBreak(t, kStrResistances);
      out.ListValueRow(t, "REQ", first, [&](CDevice* d) { return Reciprocal(f(d)->lastConductance); });
      out.ListSectionBreak(t, kStrVoltages);
      out.ListNodeDifferenceRow(
          t, "VD", first, [&](CDevice* d) { return f(d)->anode; }, [&](CDevice* d) { return f(d)->cathode; });
      if (out.SingleDevice()) out.Put("\n");
    }
    out.ListPowerHeading(t, out.DynamicAC(), true);
    out.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return f(d)->powerDissipated; }, AcDissipated);
    out.ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return f(d)->powerStored; }, AcStored);
    out.ListPinCurrentHeading(t, out.DynamicAC());
    out.ListAcDcRow(
        t, "Id", first, [&](CDevice* d) { return f(d)->lastCurrent; },
        [](CDevice* d) { return AcCurrent(d, 0); });
    if (!out.DynamicAC()) {
      out.ListStateRow(t, first, true, [&](CDevice* d) { return f(d)->stateCode; });
      out.Put("\n\nDevice Variables:");
      out.ListValueRow(t, "area", first, [&](CDevice* d) { return f(d)->area; });
      out.ListValueRow(t, "ic", first, [&](CDevice* d) { return f(d)->initialVoltage; });
    }
  });
}

}  // namespace orvx
