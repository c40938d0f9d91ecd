/*
 * Fills the "Ltra" frame of an operating-point listing from the lossy lines in the load context's
 * family table. The rows are given small callbacks that take a device and return one number: port
 * currents come from the solution vector, line parameters from the values kept on the device
 * record.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/ltra/ltra.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"
#include "engine/devices/source_records.h"

namespace orvx {

using namespace listing;

void ListLossyLines(LoadContext& t, OperatingPointListing& out) {
  out.Frame(t, t.families[kFamLossyLine], 7, "Ltra", 13, [&](CDevice* first) {
    auto l = [](CDevice* d) { return static_cast<CLossyLineRecord*>(d); };
    // An index of 0 or less, or one past the end of the solution, lists as 0.0, so a line without
    // usable branch rows can still be shown.
    auto branchCurrent = [&](int b) {
      return b > 0 && static_cast<std::size_t>(b) < t.solution.size()
                 ? t.solution[static_cast<std::size_t>(b)]
                 : 0.0;
    };
    const bool dynamic = out.DynamicAC();
    out.ListPowerHeading(t, dynamic, dynamic);
    out.ListAcDcRow(t, "PS", first, StoredPower, AcStored);
    out.ListPinCurrentHeading(t, dynamic);
    out.ListAcDcRow(
        t, "Input", first, [&](CDevice* d) { return branchCurrent(l(d)->branch); },
        [](CDevice* d) { return AcCurrent(d); });
    // Only the DC side reads the second branch; the AC callback returns complex zero whatever the
    // device.
    out.ListAcDcRow(
        t, "Output", first, [&](CDevice* d) { return branchCurrent(l(d)->branch2); },
        [](CDevice*) { return ComplexValue{}; });
    out.ListDeviceVariables(t, first,
                            {{"r", [&](CDevice* d) { return l(d)->values[kLineR]; }, nullptr},
                             {"l", [&](CDevice* d) { return l(d)->values[kLineL]; }, nullptr},
                             {"c", [&](CDevice* d) { return l(d)->values[kLineC]; }, nullptr},
                             {"g", [&](CDevice* d) { return l(d)->values[kLineG]; }, nullptr},
                             {"len", [&](CDevice* d) { return l(d)->length; },
                              [&](CDevice* d) { return l(d)->lengthGiven != 0; }}});
  });
}

}  // namespace orvx
