/*
 * Binds the bipolar routines into one constant descriptor through which the engine can reach the
 * family without naming its functions. Model checks and temperature updates are tagged with a step
 * per model type, while load, set-up, small-signal, noise and listing each have a single entry.
 * The conversion step relies on the clamp step having run, since it computes depletion
 * coefficients from the clamped grading values.
 */
#include "devices/bjt/bjt_family.h"

#include "devices/bjt/bjt.h"
#include "devices/common/family_listing.h"
#include "devices/common/family_load.h"
#include "devices/common/state_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// The noise sources of a record, in the order of its noise values.
constexpr const char* kBipolarNoiseSources[] = {"RB", "RC", "RE", "IBSN", "IC", "IBFN", nullptr};

// The phasor terminal currents, in slot order.
constexpr const char* kBipolarAcCurrentNames[] = {"IC", "IB", "IE", "IS", nullptr};

// The step lambdas use the comma operator to turn void routines into ones that return 0, so these
// steps report no failure. Designated initializers must stay in the member order of
// FamilyDescriptor. Truncation watches the three leading charge groups of the state block, at
// offsets 0, 4 and 8 in the load, so reordering those groups would change which charges control
// the time step.
const FamilyDescriptor& BipolarFamily() {
  // Each step once per model type, in the order NPN, PNP, LPNP.
  static const FamilyDescriptor family{
      .family = kFamBipolar,
      .name = "Bipolar",
      .header = {BipolarExchangeStates, BipolarDeclareNodeLinks, BipolarLoad, BipolarSetup},
      .modelChecks =
          {
              {CheckStep::BipolarClampsNpn,
               [](LoadContext& c, double) { return ClampBipolarModels(c, kModelNpn), 0; }},
              {CheckStep::BipolarClampsPnp,
               [](LoadContext& c, double) { return ClampBipolarModels(c, kModelPnp), 0; }},
              {CheckStep::BipolarClampsLpnp,
               [](LoadContext& c, double) { return ClampBipolarModels(c, kModelLpnp), 0; }},
              {CheckStep::BipolarMultiplesNpn,
               [](LoadContext& c, double) { return MultiplyBipolarLeakage(c, kModelNpn), 0; }},
              {CheckStep::BipolarMultiplesPnp,
               [](LoadContext& c, double) { return MultiplyBipolarLeakage(c, kModelPnp), 0; }},
              {CheckStep::BipolarMultiplesLpnp,
               [](LoadContext& c, double) { return MultiplyBipolarLeakage(c, kModelLpnp), 0; }},
              {CheckStep::BipolarConductancesNpn,
               [](LoadContext& c, double) { return ConvertBipolarModels(c, kModelNpn), 0; }},
              {CheckStep::BipolarConductancesPnp,
               [](LoadContext& c, double) { return ConvertBipolarModels(c, kModelPnp), 0; }},
              {CheckStep::BipolarConductancesLpnp,
               [](LoadContext& c, double) { return ConvertBipolarModels(c, kModelLpnp), 0; }},
          },
      .temperatureUpdates =
          {
              {TemperatureStep::BipolarModelsNpn,
               [](LoadContext& c, double T) { return BipolarModelTemperature(c, kModelNpn, T), 0; }},
              {TemperatureStep::BipolarModelsPnp,
               [](LoadContext& c, double T) { return BipolarModelTemperature(c, kModelPnp, T), 0; }},
              {TemperatureStep::BipolarModelsLpnp,
               [](LoadContext& c, double T) { return BipolarModelTemperature(c, kModelLpnp, T), 0; }},
              {TemperatureStep::BipolarDevices,
               [](LoadContext& c, double) { return BipolarDeviceTemperature(c), 0; }},
          },
      .acStamp = BipolarAC,
      .noise = BipolarNoise,
      .noiseSourceNames = kBipolarNoiseSources,
      .truncation = LeadingStatesTruncation<3>,  // qbe, qbc, qcs
      .opListing =
          [](LoadContext& c, OperatingPointListing& out) {
            // Each type number returned gets its own ListBipolars call, and with it its own frame
            // and type description; an empty result lists nothing.
            for (int type : listing::ListedTypes(out, {2, 15, 38})) ListBipolars(c, out, type);
          },
      .failureValues = kBipolarFailureValues,
      .acCurrentNames = kBipolarAcCurrentNames,
  };
  // The descriptor is built on the first call and lives until the program ends, so callers may
  // keep the reference. The name arrays it points to have static lifetime too.
  return family;
}

}  // namespace orvx
