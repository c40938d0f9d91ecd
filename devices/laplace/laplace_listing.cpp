/*
 * Lists the Laplace sources at the operating point by handing the family index and its title to
 * the common ListSources routine.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/laplace/laplace_source.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListLaplaceSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamLaplaceSource, -1, "Laplace Source", 12, 2);
}

}  // namespace orvx
