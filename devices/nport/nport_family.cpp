#include "devices/nport/nport_family.h"

#include "catalog/component_type.h"
#include "devices/convolution/convolution.h"
#include "devices/nport/nport.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// N-ports: records, node pairs, generation from Touchstone files and load.
const FamilyDescriptor& NPortFamily() {
  static const FamilyDescriptor family{
      .family = kFamNPort,
      .name = "NPort",
      .header = {nullptr, DeclareNPortNodes, NPortLoad, NPortSetup},
      .acStamp = NPortsAC,
      // A case that starts afresh clears the last and accepted values.
      .resetHistory = [](LoadContext& c) { NPortSyncStates(c, 0); },
      .generation = {GenerateOp::kNPort, GenerateNPortDevice},
  };
  return family;
}

}  // namespace orvx
