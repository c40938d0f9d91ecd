/*
 * Prints the operating-point tables of the bipolar devices of one model type. The values come from
 * the records as the last load left them, plus the phasor results of the small-signal power pass.
 * Each row passes the first device and a small reader function to the listing object, which
 * handles the layout. A dynamic small-signal listing is limited to power and terminal currents;
 * otherwise gains, capacitances, voltages, region and device variables are printed as well.
 */
#include <algorithm>
#include <numbers>
#include <string>

#include "devices/bjt/bjt.h"
#include "devices/common/family_listing.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListBipolars(LoadContext& t, OperatingPointListing& out, int type) {
  out.Frame(t, t.families[kFamBipolar], type, ModelTypeDescription(type), 12, [&](CDevice* first) {
    auto q = [](CDevice* d) { return static_cast<CBipolarRecord*>(d); };
    // Builds a reader for one terminal's node number from a member pointer. pin is copied because
    // it is gone once the outer lambda returns, while q lives as long as the callback.
    auto node = [&](int CBipolarRecord::*pin) { return [&, pin](CDevice* d) { return q(d)->*pin; }; };
    if (!out.DynamicAC()) {
      out.ListSectionBreak(t, kStrCurrentGains);
      // A device without base current shows 0 instead of dividing by zero; cc = 1e-3 and cb = 1e-5
      // give 100.
      out.ListValueRow(t, "BETADC", first,
                       [&](CDevice* d) { return q(d)->cb == 0 ? 0 : q(d)->cc / q(d)->cb; });
      out.ListValueRow(t, "BETAAC", first,
                       [&](CDevice* d) { return q(d)->gpi == 0 ? 0 : q(d)->gm / q(d)->gpi; });
      out.ListSectionBreak(t, kStrCapacitances);
      out.ListValueRow(t, "CPI", first, [&](CDevice* d) { return q(d)->capbe; });
      out.ListValueRow(t, "CMU", first, [&](CDevice* d) { return q(d)->capbc; });
      out.ListValueRow(t, "CBX", first, [&](CDevice* d) { return q(d)->capbx; });
      out.ListValueRow(t, "CJS", first, [&](CDevice* d) { return q(d)->capcs; });
      out.ListSectionBreak(t, kStrConductances);
      out.ListValueRow(t, "GM", first, [&](CDevice* d) { return q(d)->gm; });
      out.ListSectionBreak(t, kStrCurrents);
      out.ListValueRow(t, "IB", first, [&](CDevice* d) { return q(d)->cb; });
      out.ListValueRow(t, "IC", first, [&](CDevice* d) { return q(d)->cc; });
      out.ListSectionBreak(t, kStrResistances);
      out.ListValueRow(t, "RPI", first, [&](CDevice* d) { return Reciprocal(q(d)->gpi); });
      out.ListValueRow(t, "RX", first, [&](CDevice* d) { return Reciprocal(q(d)->gx); });
      out.ListValueRow(t, "RO", first, [&](CDevice* d) { return Reciprocal(q(d)->go); });
      out.ListSectionBreak(t, kStrVoltages);
      // These differences use the outer terminals, so they include the drops across the series
      // resistances and can differ from the inner junction voltages by which the load picks the
      // region.
      out.ListNodeDifferenceRow(t, "VBE", first, node(&CBipolarRecord::base), node(&CBipolarRecord::emitter));
      out.ListNodeDifferenceRow(t, "VBC", first, node(&CBipolarRecord::base),
                                node(&CBipolarRecord::collector));
      out.ListNodeDifferenceRow(t, "VCE", first, node(&CBipolarRecord::collector),
                                node(&CBipolarRecord::emitter));
      out.ListSectionBreak(t, kStrFrequency);
      out.ListValueRow(t, "FT", first, [&](CDevice* d) {
        // The floor keeps FT finite for a device without capacitances and matches the one in the
        // load. gm = 0.04 with 1e-12 in total gives about 6.4e9.
        const double c = std::max(q(d)->capbe + q(d)->capbc + q(d)->capbx, 1e-20);
        return q(d)->gm / (2 * std::numbers::pi * c);
      });
      if (out.SingleDevice()) out.Put("\n");
    }
    out.ListPowerHeading(t, out.DynamicAC(), true);
    // Generated power has no DC reader, hence the null pointer, and the row is left out of a
    // listing without small-signal results.
    if (out.DynamicAC()) out.ListAcDcRow(t, "PG", first, nullptr, AcGenerated);
    out.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return q(d)->dissipated; }, AcDissipated);
    out.ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return q(d)->reactivePower; }, AcStored);
    out.ListPinCurrentHeading(t, out.DynamicAC());
    // Small-signal terminal order: collector, base, emitter, substrate.
    auto ac = [](int k) { return [k](CDevice* d) { return AcCurrent(d, k); }; };
    // Rows run base, collector, emitter, substrate, so the slots are read in the order 1, 0, 2, 3.
    // The load refreshes the DC currents only for devices marked for values or power.
    out.ListAcDcRow(
        t, "Ib", first, [&](CDevice* d) { return q(d)->baseCurrent; }, ac(1));
    out.ListAcDcRow(
        t, "Ic", first, [&](CDevice* d) { return q(d)->collectorCurrent; }, ac(0));
    out.ListAcDcRow(
        t, "Ie", first, [&](CDevice* d) { return q(d)->emitterCurrent; }, ac(2));
    out.ListAcDcRow(
        t, "Is", first, [&](CDevice* d) { return q(d)->substrateCurrent; }, ac(3));
    if (!out.DynamicAC()) {
      // The load sets the region together with the power, so it is current only for devices whose
      // power was requested.
      out.ListStateRow(t, first, true, [&](CDevice* d) { return q(d)->region; });
      out.Put("\n\nDevice Variables:");
      out.ListValueRow(t, "area", first, [&](CDevice* d) { return q(d)->area; });
      // The lower-case vbe and vce are the device's initial conditions, not the solved voltages of
      // the VBE and VCE rows.
      out.ListValueRow(t, "vbe", first, [&](CDevice* d) { return q(d)->initialVbe; });
      out.ListValueRow(t, "vce", first, [&](CDevice* d) { return q(d)->initialVce; });
    }
  });
}

}  // namespace orvx
