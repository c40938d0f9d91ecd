/*
 * Supplies the inductor rows of the operating-point listing by handing the shared passive lister a
 * set of accessors. It reads records and the solution vector when called, and pairs the initial
 * condition with a test of whether one was given.
 */
#include <string>

#include "devices/common/family_listing.h"
#include "devices/inductor/inductor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/devices/operating_point_listing.h"

namespace orvx {

using namespace listing;

void ListInductors(LoadContext& t, OperatingPointListing& out) {
  auto l = [](CDevice* d) { return static_cast<CInductorRecord*>(d); };
  // The current of the inductor's branch, else what its load kept.
  auto current = [&](CDevice* d) {
    const std::size_t b = static_cast<std::size_t>(l(d)->branch);
    // Branch 0 has no unknown, and a negative number turns huge in the cast, so both fail here.
    return b > 0 && b < t.solution.size() ? t.solution[b] : OutCurrent(d);
  };
  ListPassives(out, t, kFamInductor, 13, "PS", OutPS, "Il", current,
               {{"ic", [l](CDevice* d) { return l(d)->instance.Get(PassiveInstance::kInitial); },
                 [l](CDevice* d) { return l(d)->instance.initialGiven != 0; }}});
}

}  // namespace orvx
