#include "devices/jfet/jfet_family.h"

#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/small_signal.h"
#include "devices/common/state_records.h"
#include "devices/jfet/jfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The noise sources of a record, in the order of its noise values.
constexpr const char* kJfetNoiseSources[] = {"RD", "RS", "ID", "FN", nullptr};

const FamilyDescriptor& JfetFamily() {
  static const FamilyDescriptor family{
      .family = kFamJfet,
      .name = "Jfet",
      .header = {JunctionFetExchangeStates, JfetDeclareNodeLinks, JfetLoad, JfetSetup},
      .modelChecks =
          {
              {CheckStep::JfetClampsNjf,
               [](LoadContext& c, double) { return ClampJfetModels(c, kModelTypeNjf), 0; }},
              {CheckStep::JfetClampsPjf,
               [](LoadContext& c, double) { return ClampJfetModels(c, kModelTypePjf), 0; }},
              {CheckStep::JfetConductancesNjf,
               [](LoadContext& c, double) { return ConvertJfetModels(c, kModelTypeNjf), 0; }},
              {CheckStep::JfetConductancesPjf,
               [](LoadContext& c, double) { return ConvertJfetModels(c, kModelTypePjf), 0; }},
          },
      .temperatureUpdates =
          {
              {TemperatureStep::JfetModelsNjf,
               [](LoadContext& c, double T) { return JfetModelTemperature(c, kModelTypeNjf, T), 0; }},
              {TemperatureStep::JfetModelsPjf,
               [](LoadContext& c, double T) { return JfetModelTemperature(c, kModelTypePjf, T), 0; }},
              {TemperatureStep::JfetDevices,
               [](LoadContext& c, double) { return JfetDeviceTemperature(c), 0; }},
          },
      .acStamp = JfetAC,
      .noise = JfetNoise,
      .noiseSourceNames = kJfetNoiseSources,
      // The transistor families' charges limit the step as the capacitors' do
      // (without them a gate or base charge was integrated over steps as long
      // as the maximum step, and the Newton iteration failed where it moved
      // fast).
      .truncation = LeadingStatesTruncation<2>,  // qgs, qgd
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            for (int type : listing::ListedTypes(out, {4, 17})) ListJfets(c, out, type);
          },
      .failureValues = kJfetFailureValues,
      .acCurrentNames = kFetAcCurrentNames,
  };
  return family;
}

}  // namespace orvx
