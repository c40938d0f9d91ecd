#include "devices/mosfet/mosfet_family.h"

#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"

namespace orvx {

const FamilyDescriptor& MosfetFamily() {
  static const FamilyDescriptor family{
      .family = kFamMosfet,
      .name = "Mosfet",
      .header = {MosfetExchangeStates, MosfetDeclareNodeLinks, MosfetLoad, MosfetSetup},
      .modelChecks =
          {
              {CheckStep::MosfetProcessN,
               [](CThread& c, double T) { return CheckMosfetProcess(c, kModelTypeNmos, T); }},
              {CheckStep::MosfetProcessP,
               [](CThread& c, double T) { return CheckMosfetProcess(c, kModelTypePmos, T); }},
              {CheckStep::MosfetClampsN,
               [](CThread& c, double) {
                 ClampMosfetModels(c, kModelTypeNmos);
                 return 0;
               }},
              {CheckStep::MosfetClampsP,
               [](CThread& c, double) {
                 ClampMosfetModels(c, kModelTypePmos);
                 return 0;
               }},
              {CheckStep::MosfetConversionsN,
               [](CThread& c, double) {
                 ConvertMosfetModels(c, kModelTypeNmos);
                 return 0;
               }},
              {CheckStep::MosfetConversionsP,
               [](CThread& c, double) {
                 ConvertMosfetModels(c, kModelTypePmos);
                 return 0;
               }},
              {CheckStep::MosfetInstanceDefaults,
               [](CThread& c, double) {
                 MosfetInstanceDefaults(c);
                 return 0;
               }},
          },
      .temperatureUpdates = {{TemperatureStep::MosfetMultipliers,
                              [](CThread& c, double) {
                                MosfetMultipliers(c);
                                return 0;
                              }},
                             {TemperatureStep::MosfetSpiceLevels,
                              [](CThread& c, double T) { return MosfetTemperature(c, T); }}},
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
