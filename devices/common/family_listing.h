// What the families' operating-point listings share: where a record keeps
// its pins, its DC and dynamic-AC currents and powers, the rows of the
// source-like families and of the junction FETs, and the model types a
// family lists.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/math/complex_value.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

class CDevice;
struct LoadContext;

namespace listing {

inline double Reciprocal(double v) { return v == 0 ? 0 : 1 / v; }

inline std::string ModelTypeDescription(int type) {
  const char* d = ModelTypeRow(type).Description;
  return d ? d : "";
}

// The model types a family's listing walks: all of types in report order,
// or in single-device mode the device's own (the first of types when it
// has no model).
std::vector<int> ListedTypes(const OperatingPointListing& listing, std::initializer_list<int> types);

// A quantity of a device by the name its listing row shows.
double Quantity(LoadContext& context, CDevice* device, const char* name);

// Node of pin 1-4 of a record: the two-terminal pins, the output pair of
// the controlled and table sources as pins 3 and 4; 0 for a pin the record
// does not have.
int PinNode(CDevice* device, int pin);

// The current a source-like record drives: its branch's current when it has
// a branch of its own (into its + terminal), else what its load kept.
double SourceCurrent(LoadContext& context, CDevice* device);
bool SourceHasBranch(CDevice* device);

// The DC and dynamic-AC outputs of a record, wherever its family keeps them
// (the loaded outputs, the state record's values or the small-signal
// fields); zero when it keeps none.
ComplexValue AcCurrent(CDevice* device, int terminal = 0);
ComplexValue AcDissipated(CDevice* device);
ComplexValue AcStored(CDevice* device);
ComplexValue AcGenerated(CDevice* device);
double StoredPower(CDevice* device);
double GeneratedPower(CDevice* device);
double OutCurrent(CDevice* device);
double OutPD(CDevice* device);
double OutPS(CDevice* device);

// The "V" row over pins nodeA and nodeB (left out in dynamic AC mode).
void ListBranchVoltageRow(OperatingPointListing& listing, LoadContext& context, CDevice* first, int nodeA,
                          int nodeB);

// The two-terminal passives: "V" over their pins, the dissipated or stored
// power, the current and (left out in dynamic AC mode) the instance values.
void ListPassives(OperatingPointListing& listing, LoadContext& context, int family, int type,
                  const char* powerLabel, const OperatingPointListing::Value& power, const char* currentLabel,
                  const OperatingPointListing::Value& current,
                  const std::vector<DeviceVariableRow>& variables);

// Sources and source-like families: "V" over pins 1-2 (or 3-4 with
// nodeOffset 2), the generated power and the current.
void ListSources(OperatingPointListing& listing, LoadContext& context, int family, int type,
                 const std::string& title, int labelWidth, int nodeOffset);

}  // namespace listing
}  // namespace orvx

namespace orvx::listing {

// JFETs and GaAsFETs share their rows; the GaAsFET adds CDS (cds null:
// no such row).
template <class Record>
void ListFetFamily(OperatingPointListing& l, LoadContext& t, const CDeviceHeader& family, int type,
                   const OperatingPointListing::Value& cds) {
  l.Frame(t, family, type, ModelTypeDescription(type), 12, [&](CDevice* first) {
    auto j = [](CDevice* d) { return static_cast<Record*>(d); };
    auto pin = [&](int Record::*p) { return [&, p](CDevice* d) { return j(d)->*p; }; };
    const bool dynamic = l.DynamicAC();
    if (!dynamic) {
      l.ListSectionBreak(t, kStrCapacitances);
      l.ListValueRow(t, "CGS", first, [&](CDevice* d) { return j(d)->capgs; });
      l.ListValueRow(t, "CGD", first, [&](CDevice* d) { return j(d)->capgd; });
      if (cds) l.ListValueRow(t, "CDS", first, cds);
      l.ListSectionBreak(t, kStrConductances);
      l.ListValueRow(t, "GM", first, [&](CDevice* d) { return j(d)->gm; });
      l.ListValueRow(t, "GDS", first, [&](CDevice* d) { return j(d)->gds; });
      l.ListSectionBreak(t, kStrCurrents);
      l.ListValueRow(t, "ID", first, [&](CDevice* d) { return j(d)->cd; });
      l.ListSectionBreak(t, kStrVoltages);
      l.ListNodeDifferenceRow(t, "VGS", first, pin(&Record::gate), pin(&Record::source));
      l.ListNodeDifferenceRow(t, "VDS", first, pin(&Record::drain), pin(&Record::source));
      l.ListNodeDifferenceRow(t, "VGD", first, pin(&Record::gate), pin(&Record::drain));
      if (l.SingleDevice()) l.Put("\n");
    }
    l.ListPowerHeading(t, dynamic, true);
    l.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return j(d)->dissipated; }, AcDissipated);
    l.ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return j(d)->reactivePower; }, AcStored);
    l.ListPinCurrentHeading(t, dynamic);
    // Small-signal terminal order: gate, drain, source.
    auto ac = [](int k) { return [k](CDevice* d) { return AcCurrent(d, k); }; };
    l.ListAcDcRow(
        t, "Ig", first, [&](CDevice* d) { return j(d)->gateCurrent; }, ac(0));
    l.ListAcDcRow(
        t, "Id", first, [&](CDevice* d) { return j(d)->drainCurrent; }, ac(1));
    l.ListAcDcRow(
        t, "Is", first, [&](CDevice* d) { return j(d)->sourceCurrent; }, ac(2));
    if (!dynamic) {
      l.ListStateRow(t, first, true, [&](CDevice* d) { return j(d)->region; });
      l.Put("\n\nDevice Variables:");
      l.ListValueRow(t, "area", first, [&](CDevice* d) { return j(d)->area; });
      l.ListValueRow(t, "vds", first, [&](CDevice* d) { return j(d)->initialVds; });
      l.ListValueRow(t, "vgs", first, [&](CDevice* d) { return j(d)->initialVgs; });
    }
  });
}

}  // namespace orvx::listing
