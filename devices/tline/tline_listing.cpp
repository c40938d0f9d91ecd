/*
 * Lists the lossless lines at the operating point: stored power, the two port currents and the
 * given parameters, each row filled by a small function that reads one value from a device.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/tline/tline.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"
#include "engine/devices/source_records.h"

namespace orvx {

using namespace listing;

void ListTransmissionLines(LoadContext& t, OperatingPointListing& out) {
  out.Frame(t, t.families[kFamTransmissionLine], 7, "Transmission Line", 13, [&](CDevice* first) {
    auto l = [](CDevice* d) { return static_cast<CIdealLineRecord*>(d); };
    const bool dynamic = out.DynamicAC();
    out.ListPowerHeading(t, dynamic, dynamic);
    out.ListAcDcRow(
        t, "PS", first, [&](CDevice* d) { return l(d)->reactivePower; }, AcStored);
    out.ListPinCurrentHeading(t, dynamic);
    out.ListAcDcRow(
        t, "Input", first, [&](CDevice* d) { return l(d)->current; },
        [](CDevice* d) { return AcCurrent(d); });
    // The small-signal pass stores only port 1's current, so the AC part of this row is filled
    // with zeros.
    out.ListAcDcRow(
        t, "Output", first, [&](CDevice* d) { return l(d)->current2; },
        [](CDevice*) { return ComplexValue{}; });
    // Builds the test for whether a parameter was given. The member pointer is captured by value
    // because it is a parameter of this lambda and ends when the call returns, while the test is
    // called later.
    auto given = [&](std::int32_t CIdealLineRecord::*flag) {
      return [&, flag](CDevice* d) { return l(d)->*flag != 0; };
    };
    out.ListDeviceVariables(
        t, first,
        {{"z0", [&](CDevice* d) { return l(d)->zo; }, given(&CIdealLineRecord::zoGiven)},
         {"td", [&](CDevice* d) { return l(d)->td; }, given(&CIdealLineRecord::tdGiven)},
         {"f", [&](CDevice* d) { return l(d)->f; }, given(&CIdealLineRecord::fGiven)},
         {"nl", [&](CDevice* d) { return l(d)->nl; }, given(&CIdealLineRecord::nlGiven)}});
  });
}

}  // namespace orvx
