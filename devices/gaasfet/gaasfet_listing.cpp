/*
 * Lists the operating point of one model type's devices by handing the family's device list to the
 * shared field-effect listing, with a callback for the drain-source capacitance.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListGaAsFets(LoadContext& t, OperatingPointListing& out, int type) {
  ListFetFamily<CGaAsFetRecord>(out, t, t.families[kFamGaAsFet], type,
                                [](CDevice* d) { return static_cast<CGaAsFetRecord*>(d)->cds; });
}

}  // namespace orvx
