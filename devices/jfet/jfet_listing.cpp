/*
 * Lists the JFETs of one model type by passing the family's table and the type to the listing
 * template for field-effect devices.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/jfet/jfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListJfets(LoadContext& t, OperatingPointListing& out, int type) {
  ListFetFamily<CJfetRecord>(out, t, t.families[kFamJfet], type, nullptr);
}

}  // namespace orvx
