/*
 * Prints the operating-point listing of MOSFETs, one frame for a family and model type. Each row
 * pairs a label with a small accessor that reads one value from a device, and the calls run in the
 * order in which sections are to appear. SPICE-level and BSIM3 devices are read straight from the
 * record fields that a load leaves behind, so the listing reflects the last load. BSIM4 devices
 * are asked for most quantities by name and read from an indexed value array for their instance
 * variables.
 */
#include <cstring>
#include <string>

#include "devices/common/family_listing.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

// The family must hold CMosfetRecord devices, because the accessors cast without a check; BSIM4
// devices are of another class and go through ListBsim4s. The bias-dependent sections and device
// variables are skipped when DynamicAC() is true, while power and pin currents are listed in both
// cases.
void ListMosfets(LoadContext& t, OperatingPointListing& out, int family, int type) {
  out.Frame(t, t.families[family], type, ModelTypeDescription(type), 12, [&](CDevice* first) {
    auto m = [](CDevice* d) { return static_cast<CMosfetRecord*>(d); };
    // Turns a node member into an accessor. The member pointer is copied into the inner lambda
    // because the parameter p is gone once pin returns.
    auto pin = [&](int CMosfetRecord::*p) { return [&, p](CDevice* d) { return m(d)->*p; }; };
    const bool bsim3 = family == kFamBsim3;
    if (!out.DynamicAC()) {
      out.ListSectionBreak(t, kStrCapacitances);
      // The SPICE-level load writes capbd and capbs only while charge storage is on; otherwise
      // they keep their earlier values.
      out.ListValueRow(t, "CBD", first, [&](CDevice* d) { return m(d)->capbd; });
      out.ListValueRow(t, "CBS", first, [&](CDevice* d) { return m(d)->capbs; });
      out.ListValueRow(t, "CGSOVL", first, [&](CDevice* d) { return m(d)->gateSourceOverlapCap; });
      out.ListValueRow(t, "CGDOVL", first, [&](CDevice* d) { return m(d)->gateDrainOverlapCap; });
      out.ListValueRow(t, "CGBOVL", first, [&](CDevice* d) { return m(d)->gateBulkOverlapCap; });
      // The load stores capgs, capgd and capgb with the overlap already added, so it is taken off
      // to leave the intrinsic part. With capgs0 = capgs1 = 2 fF and an overlap of 0.5 fF, capgs
      // is 4.5 fF and the row shows 4 fF.
      out.ListValueRow(t, "CGS", first, [&](CDevice* d) { return m(d)->capgs - m(d)->gateSourceOverlapCap; });
      out.ListValueRow(t, "CGD", first, [&](CDevice* d) { return m(d)->capgd - m(d)->gateDrainOverlapCap; });
      out.ListValueRow(t, "CGB", first, [&](CDevice* d) { return m(d)->capgb - m(d)->gateBulkOverlapCap; });
      out.ListSectionBreak(t, kStrConductances);
      // With negative vds the SPICE-level load evaluates the equations with drain and source
      // exchanged, so gm then refers to the gate-drain voltage.
      out.ListValueRow(t, "GM", first, [&](CDevice* d) { return m(d)->gm; });
      out.ListValueRow(t, "GDS", first, [&](CDevice* d) { return m(d)->gds; });
      out.ListValueRow(t, "GMBS", first, [&](CDevice* d) { return m(d)->gmbs; });
      if (bsim3) {
        out.ListValueRowIfListed(t, "gbd", first, [&](CDevice* d) { return m(d)->gbd; });
        out.ListValueRowIfListed(t, "gbs", first, [&](CDevice* d) { return m(d)->gbs; });
      }
      out.ListSectionBreak(t, kStrCurrents);
      // In the SPICE-level load cd is not multiplied by the polarity, whereas the pin current "Id"
      // is. A p-channel device with cd = 1 mA and no gate charge current or drain-source shunt
      // gives ID = 1 mA but Id = -1 mA.
      out.ListValueRow(t, "ID", first, [&](CDevice* d) { return m(d)->cd; });
      if (bsim3) {
        out.ListSectionBreak(t, kStrCharges);
        out.ListValueRowIfListed(t, "qb", first, [&](CDevice* d) { return m(d)->b3.qbulk; });
        out.ListValueRowIfListed(t, "qd", first, [&](CDevice* d) { return m(d)->b3.qdrn; });
        out.ListValueRowIfListed(t, "qg", first, [&](CDevice* d) { return m(d)->b3.qgate; });
      }
      out.ListSectionBreak(t, kStrVoltages);
      // These rows take terminal node numbers, not the record's vgs, vds and vbs, which the
      // SPICE-level load measures at the inner nodes and multiplies by the polarity.
      out.ListNodeDifferenceRow(t, "VGS", first, pin(&CMosfetRecord::gate), pin(&CMosfetRecord::source));
      out.ListNodeDifferenceRow(t, "VDS", first, pin(&CMosfetRecord::drain), pin(&CMosfetRecord::source));
      out.ListNodeDifferenceRow(t, "VBS", first, pin(&CMosfetRecord::bulk), pin(&CMosfetRecord::source));
      out.ListNodeDifferenceRow(t, "VGB", first, pin(&CMosfetRecord::gate), pin(&CMosfetRecord::bulk));
      out.ListNodeDifferenceRow(t, "VGD", first, pin(&CMosfetRecord::gate), pin(&CMosfetRecord::drain));
      out.ListNodeDifferenceRow(t, "VDB", first, pin(&CMosfetRecord::drain), pin(&CMosfetRecord::bulk));
      // The SPICE-level load stores von and vdsat multiplied by the polarity: an equation result
      // of 0.7 V is listed as -0.7 V for a p-channel device.
      out.ListValueRow(t, "VTH", first, [&](CDevice* d) { return m(d)->von; });
      out.ListValueRow(t, "VDSAT", first, [&](CDevice* d) { return m(d)->vdsat; });
      if (bsim3) {
        // The BSIM3 evaluation's own terminal voltages (in its mode).
        out.ListSectionBreak(t, kStrInternalVoltages);
        out.ListValueRowIfListed(t, "vbs", first, [&](CDevice* d) { return m(d)->vbs; });
        out.ListValueRowIfListed(t, "vds", first, [&](CDevice* d) { return m(d)->vds; });
        out.ListValueRowIfListed(t, "vgs", first, [&](CDevice* d) { return m(d)->vgs; });
      }
      if (out.SingleDevice()) out.Put("\n");
    }
    out.ListPowerHeading(t, out.DynamicAC(), true);
    // The SPICE-level load computes dissipated and reactivePower only for devices with a nonzero
    // variableMark, and a bypassed device keeps the values of its last evaluation.
    out.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return m(d)->dissipated; }, AcDissipated);
    out.ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return m(d)->reactivePower; }, AcStored);
    out.ListPinCurrentHeading(t, out.DynamicAC());
    // Small-signal terminal order: gate, drain, source, bulk.
    auto ac = [](int k) { return [k](CDevice* d) { return AcCurrent(d, k); }; };
    out.ListAcDcRow(
        t, "Ig", first, [&](CDevice* d) { return m(d)->gateCurrent; }, ac(0));
    out.ListAcDcRow(
        t, "Id", first, [&](CDevice* d) { return m(d)->drainCurrent; }, ac(1));
    // The SPICE-level load derives the source current from the other three, so the four DC values
    // sum to zero: Ig = 1 uA, Id = 10 uA and Ib = -1 uA give Is = -10 uA.
    out.ListAcDcRow(
        t, "Is", first, [&](CDevice* d) { return m(d)->sourceCurrent; }, ac(2));
    out.ListAcDcRow(
        t, "Ib", first, [&](CDevice* d) { return m(d)->bulkCurrent; }, ac(3));
    if (!out.DynamicAC()) {
      // In the SPICE-level load the region is 1 for saturation, 3 for cut-off and 6 for linear; 4
      // replaces these when the dissipation exceeds a positive power limit.
      out.ListStateRow(t, first, true, [&](CDevice* d) { return m(d)->region; });
      out.Put("\n\nDevice Variables:");
      // The instance values with their given bits (L, W, AD, AS, PD, PS,
      // NRD, NRS); a single device shows only the given ones.
      const struct {
        const char* name;
        double CMosfetRecord::*value;
        // Bit index into the record's given mask; a negative value means the variable has no such
        // bit and is listed regardless.
        int givenBit;
      } variables[] = {
          {"m", &CMosfetRecord::m, -1},     {"l", &CMosfetRecord::l, 0},     {"w", &CMosfetRecord::w, 1},
          {"ad", &CMosfetRecord::ad, 2},    {"as", &CMosfetRecord::as, 3},   {"pd", &CMosfetRecord::pd, 4},
          {"ps", &CMosfetRecord::ps, 5},    {"nrd", &CMosfetRecord::nrd, 6}, {"nrs", &CMosfetRecord::nrs, 7},
          {"nrb", &CMosfetRecord::nrb, -2}, {"nrg", &CMosfetRecord::nrg, -2}};
      for (const auto& v : variables) {
        // The null test must come first, since the mask is read through the same pointer. With
        // given = 3 a single device lists l and w but skips ad through nrs, while m, nrb and nrg
        // still appear.
        if (out.SingleDevice() && v.givenBit >= 0 && !(m(out.SingleDevice())->given & (1 << v.givenBit)))
          continue;
        out.ListValueRow(t, v.name, first, [&](CDevice* d) { return m(d)->*v.value; });
      }
      // These are the initial-condition values in the order vds, vgs, vbs, not the solved bias,
      // although BSIM3 frames use the same labels for internal voltages above.
      out.ListValueRow(t, "vds", first, [&](CDevice* d) { return m(d)->initial[0]; });
      out.ListValueRow(t, "vgs", first, [&](CDevice* d) { return m(d)->initial[1]; });
      out.ListValueRow(t, "vbs", first, [&](CDevice* d) { return m(d)->initial[2]; });
      if (bsim3) {
        out.ListValueRowIfListed(t, "nqsmod", first, [&](CDevice* d) { return m(d)->nqsMode; });
        out.ListValueRowIfListed(t, "acnqsmod", first, [&](CDevice* d) { return m(d)->acNqsMode; });
      }
    }
  });
}

// Unlike ListMosfets this does not branch on DynamicAC() and lists no power or pin-current rows.
void ListBsim4s(LoadContext& t, OperatingPointListing& out, int type) {
  out.Frame(t, t.families[kFamBsim4], type, ModelTypeDescription(type), 12, [&](CDevice* first) {
    // Each name serves both as the row label and as the key given to Quantity, so its spelling
    // matters beyond the printout.
    auto rows = [&](int heading, std::initializer_list<const char*> names) {
      out.ListSectionBreak(t, heading);
      for (const char* name : names) {
        // The "cbd" row shows the bulk-drain junction current.
        const char* quantity = std::strcmp(name, "cbd") == 0 ? "ibd" : name;
        // The pointer is captured by value because quantity is local to one loop iteration.
        out.ListValueRow(t, name, first, [&, quantity](CDevice* d) { return Quantity(t, d, quantity); });
      }
    };
    rows(kStrCapacitances, {"capbd", "capbs", "cbb", "cbd", "cbg", "cbs", "cdb", "cdd", "cdg", "cds", "cgb",
                            "cgd", "cgg", "cgs", "csb", "csd", "csg", "css"});
    rows(kStrConductances, {"gds", "gm", "gmbs"});
    rows(kStrCurrents, {"ibd", "ibs", "id", "igb", "igcd", "igcs", "igd", "igidl", "igisl", "igs", "isub"});
    rows(kStrCharges, {"qb", "gcrg", "qd", "qdef", "qg", "qs", "gtau"});
    rows(kStrVoltages, {"vbs", "vds", "vdsat", "vgs", "vth"});
    auto b = [](CDevice* d) { return static_cast<CBSim4Device*>(d); };
    // Builds an accessor for one slot of the device's value array; the index is copied because it
    // would not outlive the call.
    auto value = [&](int i) { return [&, i](CDevice* d) { return b(d)->values[i]; }; };
    // No given-bit test is made here, even for a single device. The last three entries read
    // initial[] in the same vds, vgs, vbs order as ListMosfets.
    out.ListDeviceVariables(t, first,
                            {{"l", value(kB4L), nullptr},
                             {"w", value(kB4W), nullptr},
                             {"nf", value(kB4NF), nullptr},
                             {"sa", value(kB4SA), nullptr},
                             {"sb", value(kB4SB), nullptr},
                             {"sd", value(kB4SD), nullptr},
                             {"sca", value(kB4SCA), nullptr},
                             {"scb", value(kB4SCB), nullptr},
                             {"scc", value(kB4SCC), nullptr},
                             {"sc", value(kB4SC), nullptr},
                             {"ad", value(kB4AD), nullptr},
                             {"as", value(kB4AS), nullptr},
                             {"nrd", value(kB4NRD), nullptr},
                             {"nrs", value(kB4NRS), nullptr},
                             {"pd", value(kB4PD), nullptr},
                             {"ps", value(kB4PS), nullptr},
                             {"min", value(kB4MIN), nullptr},
                             {"rbdb", value(kB4RBDB), nullptr},
                             {"rbsb", value(kB4RBSB), nullptr},
                             {"rbpb", value(kB4RBPB), nullptr},
                             {"rbps", value(kB4RBPS), nullptr},
                             {"rbpd", value(kB4RBPD), nullptr},
                             {"delvto", value(kB4DELVTO), nullptr},
                             {"xgw", value(kB4XGW), nullptr},
                             {"ngcon", value(kB4NGCON), nullptr},
                             {"vds", [&](CDevice* d) { return b(d)->initial[0]; }, nullptr},
                             {"vgs", [&](CDevice* d) { return b(d)->initial[1]; }, nullptr},
                             {"vbs", [&](CDevice* d) { return b(d)->initial[2]; }, nullptr}});
  });
}

}  // namespace orvx
