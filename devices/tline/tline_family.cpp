/*
 * Ties the lossless line's functions into one descriptor, through which the engine calls them for
 * setup, load, checks, small-signal analysis and transient runs.
 */
#include "devices/tline/tline_family.h"

#include "devices/common/state_records.h"
#include "devices/ltra/ltra.h"
#include "devices/tline/tline.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The static is built on the first call, so every caller gets a reference to the same object,
// valid for the rest of the run.
const FamilyDescriptor& TransmissionLineFamily() {
  static const FamilyDescriptor family{
      .family = kFamTransmissionLine,
      .name = "Transmission Line",
      .header = {TransmissionLineExchangeStates, TransmissionLineDeclareNodeLinks, TransmissionLineLoad,
                 TransmissionLineSetup},
      // The lossless and the lossy lines' check is one step, the last.
      .modelChecks = {{CheckStep::TransmissionLines,
                       [](LoadContext& c, double) {
                         // The first code that is not 0 ends the step: LtraCheck runs only after
                         // LtraDeviceValues has succeeded.
                         if (const int code = CheckTransmissionLineDelays(c)) return code;
                         if (const int code = LtraDeviceValues(c)) return code;
                         return LtraCheck(c);
                       }}},
      .acStamp = TransmissionLineAC,
      .opListing = ListTransmissionLines,
      .run = {.lineStartTransient = TransmissionLineStartTransient,
              .lineAcceptTimePoint = TransmissionLineAcceptTimePoint,
              .lineShiftHistory = TransmissionLineShiftHistory},
  };
  return family;
}

}  // namespace orvx
