/*
 * Builds one constant descriptor for each source family and hands it out by reference. Each is a
 * function-local static, made on the first call, so later calls return the same object. The header
 * block names the state exchange, node link, load and set-up functions in that order, and the
 * remaining fields add the services a family takes part in. A field that is not named keeps its
 * default. The functions themselves are defined elsewhere; changing what a family does in a run
 * means changing either the named function or the entry here.
 */
#include "devices/sources/sources_family.h"

#include "devices/common/state_records.h"
#include "devices/sources/dependent_sources.h"
#include "devices/sources/independent_sources.h"
#include "devices/sources/node_pairs.h"
#include "devices/sources/pulse_edges.h"
#include "devices/sources/wave_sources.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& DependentSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamDependentSource,
      .name = "Dependent Source",
      .header = {SourceExchangeStates, DependentSourceNodeLinks, DependentSourceLoad, DependentSourceSetup},
      .acStamp = DependentSourcesAC,
      .opListing = ListDependentSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

// The model check passes on the result of OrderPulseModels, so a failure there reaches whoever
// runs the check. PulseShape compares the edge times one after another and needs them in ascending
// order. No other descriptor here names SourceBreakpoints or the independent source run services.
const FamilyDescriptor& PulseSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamPulseSource,
      .name = "PulseSource",
      .header = {SourceExchangeStates, PulseSourceNodeLinks, PulseSourceLoad, PulseSourceSetup},
      .modelChecks = {{CheckStep::PulseModels, [](LoadContext& c, double) { return OrderPulseModels(c); }}},
      .acStamp = PulseSourcesAC,
      .opListing = ListPulseSources,
      .breakpointSources = {SourceBreakpoints},
      .run = kIndependentSourceRunServices,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

const FamilyDescriptor& SineSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamSineSource,
      .name = "Sine source",
      .header = {SourceExchangeStates, SineSourceNodeLinks, SineSourceLoad, SineSourceSetup},
      .acStamp = SineSourcesAC,
      .opListing = ListSineSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

const FamilyDescriptor& SpiceSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamSpiceSource,
      .name = "Spice Source",
      .header = {SourceExchangeStates, SpiceSourceNodeLinks, SpiceSourceLoad, SpiceSourceSetup},
      .modelChecks = {{CheckStep::SpicePulses,
                       [](LoadContext& c, double) {
                         // AdjustSpicePulses yields no code that is used, so this step reports 0
                         // whatever it finds.
                         AdjustSpicePulses(c);
                         return 0;
                       }}},
      .acStamp = IndependentSourcesAC,
      // A PWL trigger that holds from this point on starts its source here.
      // The trigger is an expression of the run; it is evaluated on the
      // context that owns the sources.
      .acceptPoint = [](LoadContext& c) { LatchSourceTriggers(*c.transient); },
      .opListing = ListSpiceSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

// The file sources' breakpoints come before the pulse and SPICE sources'
// (the user source stands before the pulse source in the install list).
const FamilyDescriptor& UserSourceFamily() {
  // This descriptor also carries the WAV family's file listing, breakpoints and run services. The
  // load, rewind and hold functions walk both families in one call, so naming them in the WAV
  // descriptor too would do the work twice.
  static const FamilyDescriptor family{
      .family = kFamUserSource,
      .name = "User Source",
      .header = {SourceExchangeStates, WaveSourceNodeLinks, WaveSourceLoad, WaveSourceSetup},
      .acStamp = UserSourcesAC,
      .opListing = ListUserSources,
      .listDataFiles = ListWavDataFiles,
      .breakpointSources = {AddUserBreakpoints, AddWavBreakpoints},
      .run = {.loadFileSources = LoadWaveSourceFiles,
              .resetFileSources = RewindWaveSources,
              .acceptFileSources = HoldWaveSources},
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

// Shares node links, load and set-up with the user sources, because both kinds derive from
// CWaveUserSource. Only the AC stamp and the listing differ.
const FamilyDescriptor& WavSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamWavSource,
      .name = "WAV File Source",
      .header = {SourceExchangeStates, WaveSourceNodeLinks, WaveSourceLoad, WaveSourceSetup},
      .acStamp = WavSourcesAC,
      .opListing = ListWavSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

// The first two header slots are null: the DAC supplies no state exchange and no node links, only
// load and set-up.
const FamilyDescriptor& DacFamily() {
  static const FamilyDescriptor family{
      .family = kFamDac,
      .name = "DAC",
      .header = {nullptr, nullptr, DacLoad, DacSetup},
  };
  return family;
}

}  // namespace orvx
