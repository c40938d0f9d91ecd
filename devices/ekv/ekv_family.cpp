/*
 * Gathers the EKV entry points into one descriptor, through which the engine reaches the family
 * for setup, load, temperature update, small-signal stamp, noise, listing and new devices. The
 * model check runs the preparation over existing devices, while a newly generated device goes
 * through its own hook, which also makes its internal nodes.
 */
#include "devices/ekv/ekv_family.h"

#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/gen/mosfets.h"

namespace orvx {

const FamilyDescriptor& EkvFamily() {
  // Built at the first call and shared by later ones, so callers may keep the reference.
  static const FamilyDescriptor family{
      .family = kFamEkv,
      .name = "EKV",
      .header = {InstanceMosfetExchangeStates, EkvDeclareNodeLinks, EkvLoad, EkvSetup},
      .modelChecks = {{CheckStep::EkvPreparation,
                       [](LoadContext& c, double T) {
                         // the preparation creates internal nodes: it takes the whole context
                         PrepareEkvDevices(*c.owner, T);
                         return 0;
                       }}},
      .temperatureUpdates = {{TemperatureStep::Ekv, EkvUpdateTemperature}},
      .acStamp = EkvAC,
      .noise = EkvNoise,
      .noiseSourceNames = kMosfetNoiseSources,
      .truncation = LeadingStatesTruncation<3>,  // qgs, qgd, qgb
      .historyShift = EkvAdvanceStates,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            // One listing for each of the two channel types, 41 and 42.
            for (int type : listing::ListedTypes(out, {41, 42})) ListEkvs(c, out, type);
          },
      .prepareNewDevice = PrepareNewEkvDevice,
  };
  return family;
}

}  // namespace orvx
