/*
 * Ties the sample-and-hold routines to the engine's hooks. Accepting a point saves the held values
 * and stepping back restores them, so the two hooks must stay paired.
 */
#include "devices/sample_hold/sample_hold_family.h"

#include "engine/devices/family_table.h"
#include "devices/common/state_records.h"
#include "devices/sample_hold/sample_hold.h"

namespace orvx {

// Sample-and-holds keep their held value at accepted points.
const FamilyDescriptor& SampleHoldFamily() {
  // Later calls return this same object, and the language makes its first construction safe across
  // threads.
  static const FamilyDescriptor family{
      .family = kFamSampleAndHold,
      .name = "Sample and Hold",
      .header = {SourceExchangeStates, SampleHoldDeclareNodeLinks, SampleHoldLoad, SampleHoldSetup},
      .acceptPoint = AcceptSampleAndHold,
      .stepBack = RestoreSampleAndHold,
      .opListing = ListSampleAndHolds,
      .breakpointSources = {SampleAndHoldBreakpoints},
      .run = {.clearSampleHoldFlags = ClearSampleNowFlags, .restartSampleHolds = RestartSampleHolds},
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

}  // namespace orvx
