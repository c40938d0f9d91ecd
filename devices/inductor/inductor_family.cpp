#include "devices/inductor/inductor_family.h"

#include "core/errors/result_codes.h"
#include "devices/common/state_records.h"
#include "devices/inductor/inductor.h"
#include "devices/resistor/resistor.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

const FamilyDescriptor& InductorFamily() {
  static const FamilyDescriptor family{
      .family = kFamInductor,
      .name = "Inductor",
      .header = {InductorExchangeStates, ResistorDeclareNodeLinks, InductorLoad, InductorSetup},
      .temperatureUpdates = {{TemperatureStep::Inductors,
                              [](LoadContext& c, double T) {
                                InductorUpdateTemperature(c, T);
                                return 0;
                              }}},
      .acStamp = InductorAC,
      .truncation = InductorTruncation,
      // A core's magnetisation moves from the last accepted point; a case
      // that starts afresh clears it (else each case began where the one
      // before it ended).
      .acceptPoint = [](LoadContext& c) { ShiftCoreStates(c, 1); },
      .stepBack = [](LoadContext& c) { ShiftCoreStates(c, 2); },
      .resetHistory = [](LoadContext& c) { ShiftCoreStates(c, 0); },
      .opListing = ListInductors,
      .powerScaledBlock = 0,
  };
  return family;
}

const FamilyDescriptor& MutualInductorFamily() {
  static const FamilyDescriptor family{
      .family = kFamMutualInductor,
      .name = "Mutual Inductor",
      .header = {MutualInductorExchangeStates, nullptr, nullptr, nullptr},
      .acStamp = MutualInductorAC,
      // The small-signal system reads coupling coefficients the way the
      // transient load does (expressions, cores, the +-1 limits and 10836).
      .coupling =
          [](LoadContext& context, CDevice* mutual, double* k) {
            auto* record = dynamic_cast<CMutualInductorRecord*>(mutual);
            return record ? EvaluateCoupling(context, *record, k) : kErrInvalidArgument;
          },
  };
  return family;
}

}  // namespace orvx
