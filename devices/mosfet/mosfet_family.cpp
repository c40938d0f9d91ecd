#include "devices/mosfet/mosfet_family.h"

#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& MosfetFamily() {
  static const FamilyDescriptor family{
      .family = kFamMosfet,
      .name = "Mosfet",
      .header = {MosfetExchangeStates, MosfetDeclareNodeLinks, MosfetLoad, MosfetSetup},
      .modelChecks =
          {
              {CheckStep::MosfetProcessN,
               [](LoadContext& c, double T) { return CheckMosfetProcess(c, kModelTypeNmos, T); }},
              {CheckStep::MosfetProcessP,
               [](LoadContext& c, double T) { return CheckMosfetProcess(c, kModelTypePmos, T); }},
              {CheckStep::MosfetClampsN,
               [](LoadContext& c, double) {
                 ClampMosfetModels(c, kModelTypeNmos);
                 return 0;
               }},
              {CheckStep::MosfetClampsP,
               [](LoadContext& c, double) {
                 ClampMosfetModels(c, kModelTypePmos);
                 return 0;
               }},
              {CheckStep::MosfetConversionsN,
               [](LoadContext& c, double) {
                 ConvertMosfetModels(c, kModelTypeNmos);
                 return 0;
               }},
              {CheckStep::MosfetConversionsP,
               [](LoadContext& c, double) {
                 ConvertMosfetModels(c, kModelTypePmos);
                 return 0;
               }},
              {CheckStep::MosfetInstanceDefaults,
               [](LoadContext& c, double) {
                 MosfetInstanceDefaults(c);
                 return 0;
               }},
          },
      .temperatureUpdates = {{TemperatureStep::MosfetMultipliers,
                              [](LoadContext& c, double) {
                                MosfetMultipliers(c);
                                return 0;
                              }},
                             {TemperatureStep::MosfetSpiceLevels,
                              [](LoadContext& c, double T) { return MosfetTemperature(c, T); }}},
      .acStamp = MosfetAC,
      .noise = MosfetNoise,
      .noiseSourceNames = kMosfetNoiseSources,
      .truncation = LeadingStatesTruncation<3>,  // qgs, qgd, qgb
      .historyShift = MosfetAdvanceStates,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            for (int type : listing::ListedTypes(out, {3, 16})) ListMosfets(c, out, kFamMosfet, type);
          },
      .failureValues = kMosfetFailureValues,
      .acCurrentNames = kFetAcCurrentNames,
  };
  return family;
}

}  // namespace orvx
