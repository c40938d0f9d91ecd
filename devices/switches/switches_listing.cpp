#include <string>

#include "devices/common/family_listing.h"
#include "devices/switches/switches.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

namespace {

// Power, the current through the switch and its state (closed "ON", open
// "OFF", in transition "TRANS").
template <class Record>
void ListSwitchFamily(OperatingPointListing& l, LoadContext& t, int family, int type,
                      const std::string& title) {
  l.Frame(t, t.families[family], type, title, 13, [&](CDevice* first) {
    auto s = [](CDevice* d) { return static_cast<Record*>(d); };
    const bool dynamic = l.DynamicAC();
    l.ListPowerHeading(t, dynamic, dynamic);
    l.ListAcDcRow(
        t, "PD", first, [&](CDevice* d) { return s(d)->power; }, AcDissipated);
    l.ListPinCurrentHeading(t, dynamic);
    l.ListAcDcRow(
        t, "ISource", first, [&](CDevice* d) { return s(d)->current; },
        [](CDevice* d) { return AcCurrent(d); });
    if (!dynamic) l.ListStateRow(t, first, true, [&](CDevice* d) { return s(d)->state; });
  });
}

}  // namespace

void ListSwitches(LoadContext& t, OperatingPointListing& out) {
  ListSwitchFamily<CSwitchRecord>(out, t, kFamSwitch, -1, "Switch");
}

void ListWSwitches(LoadContext& t, OperatingPointListing& out) {
  ListSwitchFamily<CSwitchSWRecord>(out, t, kFamWDevice, 11, ModelTypeDescription(11));
}

void ListSSwitches(LoadContext& t, OperatingPointListing& out) {
  ListSwitchFamily<CSwitchSWRecord>(out, t, kFamSDevice, 10, ModelTypeDescription(10));
}

}  // namespace orvx
