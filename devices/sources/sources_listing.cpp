/*
 * Gives each source family its operating point listing by calling the shared ListSources with that
 * family's number, heading and layout arguments.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/sources/independent_sources.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"
#include "engine/devices/source_records.h"

namespace orvx {

using namespace listing;

// The model type is passed twice, once to ListSources and once to look up the heading, so the two
// numbers must stay equal.
void ListSineSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamSineSource, 6, ModelTypeDescription(6), 13, 0);
}

void ListPulseSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamPulseSource, 5, ModelTypeDescription(5), 13, 0);
}

// With no model type to look up, -1 goes in its place and the heading is a literal.
void ListUserSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamUserSource, -1, "User Source", 13, 0);
}

void ListWavSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamWavSource, -1, "WAV File Source", 13, 0);
}

// The only family here that passes a nonzero last argument.
void ListDependentSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamDependentSource, -1, "Dependent Source", 12, 2);
}

void ListSpiceSources(LoadContext& t, OperatingPointListing& out) {
  ListSources(out, t, kFamSpiceSource, -1, "SPICE Source", 12, 0);
}

}  // namespace orvx
