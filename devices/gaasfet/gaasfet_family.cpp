/*
 * Collects the family's routines in one descriptor, through which the engine reaches them without
 * naming them. The small lambdas adapt functions to the signatures of the check, temperature and
 * listing tables. Clamping is a check step of its own, ahead of the one that prepares the models
 * and tests their divisors.
 */
#include "devices/gaasfet/gaasfet_family.h"

#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/state_records.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The noise sources of a record, in the order of its noise values.
constexpr const char* kGaAsFetNoiseSources[] = {"RD", "RS", "RG", "ID", "FN", nullptr};

const FamilyDescriptor& GaAsFetFamily() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and callers share one object.
  static const FamilyDescriptor family{
      .family = kFamGaAsFet,
      .name = "GaAsFET",
      .header = {JunctionFetExchangeStates, GaAsFetDeclareNodeLinks, GaAsFetLoad, GaAsFetSetup},
      .modelChecks = {{CheckStep::GaAsFetClamps,
                       [](LoadContext& c, double) {
                         ClampGaAsFetModels(c);
                         // Clamping corrects values and refuses none, so this step reports
                         // success.
                         return 0;
                       }},
                      {CheckStep::GaAsFetConductances,
                       [](LoadContext& c, double) {
                         PrepareGaAsFetModels(c);
                         // The check's code is the step's result, so a refused divisor reaches the
                         // caller of the step.
                         return CheckGaAsFetDivisors(c);
                       }}},
      .temperatureUpdates = {{TemperatureStep::GaAsFets,
                              [](LoadContext& c, double T) {
                                GaAsFetUpdateTemperature(c, T);
                                return 0;
                              }}},
      .acStamp = GaAsFetAC,
      .noise = GaAsFetNoise,
      .noiseSourceNames = kGaAsFetNoiseSources,
      .truncation = LeadingStatesTruncation<3>,  // qgs, qgd, qds
      .historyShift = ParkerSkellernAdvance,
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            // Devices are listed one model type at a time, as ListGaAsFets takes a single type.
            for (int type : listing::ListedTypes(out, {9, 112})) ListGaAsFets(c, out, type);
          },
      .failureValues = kGaAsFetFailureValues,
  };
  return family;
}

}  // namespace orvx
