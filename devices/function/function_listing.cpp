/*
 * Passes the operating-point listing of the function sources on to the shared ListSources helper,
 * giving it the family, its title and the layout arguments.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/function/function_source.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListFunctionSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamFunctionSource, -1, "Function Source", 12, 0);
}

}  // namespace orvx
