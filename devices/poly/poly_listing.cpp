#include <string>

#include "devices/common/family_listing.h"
#include "devices/poly/poly_source.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListSpicePolys(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamSpicePoly, -1, "SPICE Poly", 12, 0);
}

}  // namespace orvx
