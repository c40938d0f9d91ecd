#include "devices/diode/diode_family.h"

#include "devices/common/family_load.h"
#include "devices/common/state_records.h"
#include "devices/diode/diode.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The noise sources of a record, in the order of its noise values.
constexpr const char* kDiodeNoiseSources[] = {"RS", "ID", "FN", nullptr};

// The phasor terminal currents, in slot order.
constexpr const char* kDiodeAcCurrentNames[] = {"I", nullptr};

const FamilyDescriptor& DiodeFamily() {
  static const FamilyDescriptor family{
      .family = kFamDiode,
      .name = "Diode",
      .header = {DiodeExchangeStates, DiodeDeclareNodeLinks, DiodeLoad, DiodeSetup},
      .modelChecks = {{CheckStep::DiodeClamps,
                       [](LoadContext& c, double) {
                         ClampDiodeModels(c);
                         return 0;
                       }},
                      {CheckStep::DiodeCoefficients,
                       [](LoadContext& c, double) {
                         PrepareDiodeModels(c);
                         return 0;
                       }}},
      .temperatureUpdates = {{TemperatureStep::Diodes,
                              [](LoadContext& c, double T) {
                                DiodeUpdateTemperature(c, T);
                                return 0;
                              }}},
      .acStamp = DiodeAC,
      .noise = DiodeNoise,
      .noiseSourceNames = kDiodeNoiseSources,
      .truncation = FirstStateTruncation,
      .opListing = ListDiodes,
      .acCurrentNames = kDiodeAcCurrentNames,
  };
  return family;
}

}  // namespace orvx
