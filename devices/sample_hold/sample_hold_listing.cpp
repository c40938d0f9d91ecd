/*
 * Lists the sample-and-holds at the operating point by handing the family to the listing shared
 * with other sources, with no columns of its own.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/sample_hold/sample_hold.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"
#include "engine/devices/source_records.h"

namespace orvx {

using namespace listing;

void ListSampleAndHolds(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamSampleAndHold, -1, "Sample and Hold", 13, 0);
}

}  // namespace orvx
