/*
 * Passes the operating-point listing of the frequency-table sources on to the shared ListSources
 * helper, giving it the family, its title and the layout arguments.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/ftable/table3_source.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListTable3Sources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamTable3Source, -1, "Table3 Source", 12, 2);
}

}  // namespace orvx
