#include <string>

#include "devices/common/family_listing.h"
#include "devices/opamp/opamp.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListOpamps(LoadContext& t, OperatingPointListing& out) {
  if (out.DynamicAC()) return;
  out.Frame(t, t.families[kFamOpamp], 0, ModelTypeDescription(0), 12, [&](CDevice* first) {
    out.ListStateRow(t, first, false, [](CDevice* d) { return OutputsOf(d) ? OutputsOf(d)->region : 0; });
  });
}

}  // namespace orvx
